/*
 * Builds complete 256-entry palettes on the stack, either black or scaled from a colour port, and
 * hands each to the display palette in one call.
 */
#include "engine/system/video_driver_utils.h"

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/data/palette_utils.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_video.h"

namespace {

void setBlack(bool whiteFirst) {
  qvu_PaletteEntry entries[256] = {};
  // Channels are 16 bits wide here, so full white is 0xFFFF and not 0xFF.
  if (whiteFirst) entries[0] = qvu_PaletteEntry{0xFFFF, 0xFFFF, 0xFFFF, 0};
  qvu_SetPaletteEntries(0, 256, entries);
}

}  // namespace

void qvu_SetBlackPalette() {
  QV_TRACE("qvu_SetBlackPalette");
  setBlack(false);
}

void qvu_SetBlackPaletteWhiteFirst() {
  QV_TRACE("qvu_SetBlackPaletteWhiteFirst");
  setBlack(true);
}

void qvu_SetPaletteBrightness(qv_ColorPort* colorPort, int32_t percent) {
  QV_TRACE("qvu_SetPaletteBrightness");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, colorPort);
  if (colorPort->depth != 8 || colorPort->colorPalette == nullptr) return;
  qvu_PaletteEntry entries[256];
  for (int i = 0; i < 256; ++i) {
    const qv_PaletteEntry& entry = colorPort->colorPalette[i];
    // The port's entries and the display's are different types, hence the copy field by field.
    // Scaling then works in place on the copy, and the port keeps its original colours.
    entries[i] = qvu_PaletteEntry{entry.red, entry.green, entry.blue, entry.spare};
  }
  QV_CALL(qvu_ScalePaletteBrightness(entries, entries, 256, percent), );
  qvu_SetPaletteEntries(0, 256, entries);
}
