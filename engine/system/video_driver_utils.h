// Engine utilities beside the video driver switch: the blit-rectangle clipper, the display palette's
// brightness and black palettes.
#pragma once

#include <cstdint>

struct qv_ColorPort;

// Clips a blit of width x height pixels from (srcX, srcY) to (dstX, dstY) to a destination of
// destWidth x destHeight: a negative destination corner moves the source corner by as much and
// becomes 0; the right and bottom edges are limited to the destination's size. A rectangle wholly
// outside comes back with a width or height of 0 or less, which the caller skips.
void qvu_ClipBlitRect(int16_t* srcX, int16_t* srcY, int16_t* width, int16_t* height, int16_t* dstX, int16_t* dstY,
                      int16_t destWidth, int16_t destHeight);

// Scales an 8-bit colour port's 256 palette entries by `percent` (qvu_ScalePaletteBrightness) and
// hands them to the display palette from index 0 on. 100 engine not started, 106 null; other depths
// are left alone.
void qvu_SetPaletteBrightness(qv_ColorPort* colorPort, int32_t percent);

// Hands 256 black entries to the display palette; the second form makes entry 0 white.
void qvu_SetBlackPalette();
void qvu_SetBlackPaletteWhiteFirst();
