#include "engine/base/vram.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/color_bits.h"
#include "engine/base/video_mode.h"

namespace {

qvu_VRAMRecord initialRecord() {
  qvu_VRAMRecord record{};
  record.totalVideoMemory = -1;
  record.freeVideoMemory = -1;
  std::strcpy(record.driverName, "[not set]");
  return record;
}

}  // namespace

qvu_VRAMRecord qvu_VRAM = initialRecord();

void qvu_ResetVRAMRecord() { qvu_VRAM = initialRecord(); }

void qvu_InitVRAMDefaults(const qvu_VideoMode* mode) {
  QV_TRACE("qvu_InitVRAMDefaults");
  QV_REQUIRE_PTRS(, mode);
  if (mode->driver == qv_kRendererSoftware) return;
  qvu_VRAM.width = mode->width;
  qvu_VRAM.height = mode->height;
  qvu_VRAM.depth = mode->depth;
  qvu_VRAM.redMask = 0x7C00;
  qvu_VRAM.greenMask = 0x03E0;
  qvu_VRAM.blueMask = 0x001F;
  QV_CALL(qvu_CalcVRAMColorBits(&qvu_VRAM), );
  qvu_VRAM.offscreen = mode->offscreen;
  qvu_VRAM.offscreenWidth = mode->offscreen ? mode->width : int16_t{0};
  qvu_VRAM.offscreenHeight = mode->offscreen ? mode->height : int16_t{0};
  qvu_VRAM.valid = 1;
}

void qvu_ExitSoftwareVRAM() {
  // No software video layer runs yet: nothing to put back or release.
  QV_TRACE("qvu_ExitSoftwareVRAM");
}
