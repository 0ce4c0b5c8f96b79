// Engine utilities beside the video driver switch: the display palette's brightness and black
// palettes.
#pragma once

#include <cstdint>

struct qv_ColorPort;


// Scales an 8-bit colour port's 256 palette entries by `percent` (qvu_ScalePaletteBrightness) and
// hands them to the display palette from index 0 on. 100 engine not started, 106 null; other depths
// are left alone.
void qvu_SetPaletteBrightness(qv_ColorPort* colorPort, int32_t percent);

// Hands 256 black entries to the display palette; the second form makes entry 0 white.
void qvu_SetBlackPalette();
void qvu_SetBlackPaletteWhiteFirst();
