// TEMPORARY STAND-IN: see soft_layer_standin.h.
#include "engine/soft/soft_layer_standin.h"

#include <cstdlib>

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/base/video_mode.h"
#include "engine/base/vram.h"

namespace {
// Holds the display palette and fills the display record from a video mode, while the mode list it
// hands out is empty. The palette setter writes only at a display depth of 8, so the record must
// be filled before it.
qvu_PaletteEntry gDisplayPalette[256] = {};
}

void qvu_InitSoftwareVRAM(qvu_VideoMode* mode) {
  QV_TRACE("qvu_InitSoftwareVRAM");
  QV_REQUIRE_PTRS(, mode);
  qvu_VRAM.width = mode->width;
  qvu_VRAM.height = mode->height;
  qvu_VRAM.depth = mode->depth;
  qvu_VRAM.exclusive = mode->exclusive;
  qvu_VRAM.valid = 1;
}

void qvu_GetQARVSoftResolutions(qvu_VideoMode** list, int32_t* count) {
  QV_TRACE("qvu_GetQARVSoftResolutions");
  QV_REQUIRE_PTRS(, list, count);
  auto* fresh = static_cast<qvu_VideoMode*>(std::calloc(1, sizeof(qvu_VideoMode)));
  // The caller's list and count are written only after this test, so a failed allocation leaves
  // them as they were.
  QV_REQUIRE(fresh != nullptr, qv_OutOfMemory, );
  *list = fresh;
  *count = 0;
}

void qvu_SetPaletteEntries(int16_t first, int16_t count, const qvu_PaletteEntry* entries) {
  QV_TRACE("qvu_SetPaletteEntries");
  QV_REQUIRE_PTRS(, entries);
  if (qvu_VRAM.depth != 8) return;
  for (int32_t i = 0; i < count; ++i) {
    // Source and target advance together: first 250 with count 10 stores entries 0 to 5 at 250 to
    // 255 and drops four.
    const int32_t index = first + i;
    if (index >= 0 && index < 256) gDisplayPalette[index] = entries[i];
  }
}

const qvu_PaletteEntry* qvu_DisplayPalette() { return gDisplayPalette; }

void qvu_DDKillVRAM() { QV_TRACE("qvu_DDKillVRAM"); }
void qvu_DDRestoreVRAM() { QV_TRACE("qvu_DDRestoreVRAM"); }
