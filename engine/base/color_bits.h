// Channel masks of packed pixels.
#pragma once

#include <cstdint>

struct qvu_VRAMRecord;

// Sets the red, green and blue bit counts of the display record from its masks, each the length of
// the run of one-bits from the mask's highest set bit down. 106 for null.
void qvu_CalcVRAMColorBits(qvu_VRAMRecord* vram);
// Turns three bit counts into the masks of a packed pixel with blue lowest:
// blue = 2^B - 1, green = (2^G - 1) << B, red = (2^R - 1) << (G + B). 106 for a null pointer.
void qvu_CalcColorMasks(int32_t* redBits, int32_t* greenBits, int32_t* blueBits);
