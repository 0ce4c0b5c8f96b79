// Palette brightness: the scaling that qvu_SetPaletteBrightness applies to an 8-bit colour port's
// palette before handing it to the display.
#pragma once

#include <cstdint>

struct qvu_PaletteEntry;

// Scales `count` entries: each of red, green and blue becomes (value x f) >> 8 in unsigned 32-bit
// arithmetic, f = percent x 256 / 100 truncated (a negative percent counts as 0), values above 0xFFFF
// becoming 0xFFFF. The fourth value is copied as it is. 106 for a null palette.
void qvu_ScalePaletteBrightness(const qvu_PaletteEntry* in, qvu_PaletteEntry* out, int32_t count, int32_t percent);
