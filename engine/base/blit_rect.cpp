/*
 * Clips a blit rectangle in place, through the caller's pointers, against a destination whose
 * corner is (0, 0).
 */
#include "engine/base/blit_rect.h"

#include "engine/base/errors.h"

void qvu_ClipBlitRect(int16_t* srcX, int16_t* srcY, int16_t* width, int16_t* height, int16_t* dstX, int16_t* dstY,
                      int16_t destWidth, int16_t destHeight) {
  QV_TRACE("qvu_ClipBlitRect");
  QV_REQUIRE_PTRS(, srcX, srcY, width, height, dstX, dstY);
  // Both far edges are taken before the corner moves, so a cut at the left or top also shortens
  // the size: dstX -10 with width 50 gives right 40, then dstX 0, srcX 10 higher and width 40.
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
