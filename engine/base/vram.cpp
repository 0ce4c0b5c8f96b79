/*
 * Holds the one shared display record, which starts unset, can be put back to that state, and is
 * filled from a mode when the driver is not the software one. Readers get a copy, and only once
 * the record is marked valid, so a fill has to come before the first read.
 */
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
  // The driver name, the memory sizes and the exclusive flag are not touched here and keep their
  // earlier values.
  qvu_VRAM.baseAddress = nullptr;
  qvu_VRAM.rowBytes = 0;
  qvu_VRAM.width = mode->width;
  qvu_VRAM.height = mode->height;
  qvu_VRAM.depth = mode->depth;
  qvu_VRAM.redMask = 0x7C00;
  qvu_VRAM.greenMask = 0x03E0;
  qvu_VRAM.blueMask = 0x001F;
  qvu_VRAM.paletteOK = 1;
  // Runs after the masks are set, since the bit counts belong to them: 0x7C00 covers five bits.
  QV_CALL(qvu_CalcVRAMColorBits(&qvu_VRAM), );
  qvu_VRAM.offscreen = mode->offscreen;
  qvu_VRAM.offscreenWidth = 0;
  qvu_VRAM.offscreenHeight = 0;
  qvu_VRAM.valid = 1;
}

void qvu_GetVRAM(qvu_VRAMRecord* destination) {
  QV_TRACE("qvu_GetVRAM");
  QV_REQUIRE_PTRS(, destination);
  QV_REQUIRE(qvu_VRAM.valid != 0, qvu_VRAMWasntInitialized, );
  *destination = qvu_VRAM;
}

bool qvu_CheckVRAMSize(const qvu_VRAMRecord* record) {
  QV_TRACE("qvu_CheckVRAMSize");
  QV_REQUIRE_PTRS(false, record);
  return false;
}
