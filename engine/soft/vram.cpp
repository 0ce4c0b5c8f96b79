/*
 * Keeps the global record of the display mode and gives the driver layer its callbacks. The record
 * starts, and after a reset stands again, with both memory sizes at -1; qvu_InitVRAMDefaults fills
 * it from a video mode. The callbacks are local wrappers that forward to the qvu_ functions.
 */
#include "engine/soft/vram.h"

#include <cstring>

#include "engine/core/errors.h"
#include "engine/core/prefs.h"
#include "engine/render/color_bits.h"
#include "engine/render/random_gen.h"
#include "engine/render/video_mode.h"
#include "engine/scene/driver_procs.h"
#include "engine/soft/soft_video.h"

namespace {

qvu_VRAMRecord initialRecord() {
  qvu_VRAMRecord record{};
  record.totalVideoMemory = -1;
  record.freeVideoMemory = -1;
  std::strcpy(record.driverName, "[not set]");
  return record;
}

uint8_t vramAccessProc(uint8_t wantedState) { return qvu_VRAMAccess(wantedState); }

int32_t swapScreenBufferProc(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h) {
  return qvu_SwapScreenBuffer(a, b, c, d, e, f, g, h);
}

}  // namespace

qvu_VRAMRecord qvu_VRAM = initialRecord();

void qvu_ResetVRAMRecord() { qvu_VRAM = initialRecord(); }

void qvu_InitVRAMDefaults(const qvu_VideoMode* mode) {
  QV_TRACE("qvu_InitVRAMDefaults");
  QV_REQUIRE_PTRS(, mode);
  // For the software renderer the record is left exactly as it was, valid flag included.
  if (mode->driver == qv_kRendererSoftware) return;
  qvu_VRAM.width = mode->width;
  qvu_VRAM.height = mode->height;
  qvu_VRAM.depth = mode->depth;
  // Five bits a channel: red in bits 10 to 14, green 5 to 9, blue 0 to 4. The masks are set before
  // the record goes to qvu_CalcVRAMColorBits.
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

void qvu_InstallDriverProcs() {
  QV_TRACE("qvu_InstallDriverProcs");
  qv_SetVRAMAccessProc(vramAccessProc);
  qv_SetRandomProc(qvu_RandomRange);
  if (qv_AppPrefs.rendererKind == qv_kRendererSoftware) qv_SetSwapScreenBufferProc(swapScreenBufferProc);
}
