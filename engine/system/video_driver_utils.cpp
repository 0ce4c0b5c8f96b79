#include "engine/system/video_driver_utils.h"

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/data/palette_utils.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_layer_standin.h"

void qvu_ClipBlitRect(int16_t* srcX, int16_t* srcY, int16_t* width, int16_t* height, int16_t* dstX, int16_t* dstY,
                      int16_t destWidth, int16_t destHeight) {
  QV_TRACE("qvu_ClipBlitRect");
  QV_REQUIRE_PTRS(, srcX, srcY, width, height, dstX, dstY);
  int32_t right = *dstX + *width;
  int32_t bottom = *dstY + *height;
  if (*dstX < 0) {
    *srcX = static_cast<int16_t>(*srcX - *dstX);
    *dstX = 0;
  }
  if (*dstY < 0) {
    *srcY = static_cast<int16_t>(*srcY - *dstY);
    *dstY = 0;
  }
  if (right > destWidth) right = destWidth;
  if (bottom > destHeight) bottom = destHeight;
  *width = static_cast<int16_t>(right - *dstX);
  *height = static_cast<int16_t>(bottom - *dstY);
}

namespace {

void setBlack(bool whiteFirst) {
  qvu_PaletteEntry entries[256] = {};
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
    entries[i] = qvu_PaletteEntry{entry.red, entry.green, entry.blue, entry.spare};
  }
  QV_CALL(qvu_ScalePaletteBrightness(entries, entries, 256, percent), );
  qvu_SetPaletteEntries(0, 256, entries);
}
