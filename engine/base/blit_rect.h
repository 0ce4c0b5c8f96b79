// The clipping of a blit rectangle to its destination.
#pragma once

#include <cstdint>

// Clips a blit of width x height pixels from (srcX, srcY) to (dstX, dstY) to a destination of
// destWidth x destHeight: a negative destination corner moves the source corner by as much and
// becomes 0; the right and bottom edges are limited to the destination's size. A rectangle wholly
// outside comes back with a width or height of 0 or less, which the caller skips.
void qvu_ClipBlitRect(int16_t* srcX, int16_t* srcY, int16_t* width, int16_t* height, int16_t* dstX, int16_t* dstY,
                      int16_t destWidth, int16_t destHeight);
