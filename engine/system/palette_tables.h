// Palette tables of the engine utilities: the engine's built-in 256-colour palette, the inverse
// colour table for dithering with pairs of palette colours, and a run of materials coloured from the
// built-in palette.
#pragma once

#include <cstdint>

struct qvu_PaletteEntry;

// The built-in palette: a 6 x 6 x 6 colour cube (entries 0 to 215, red slowest, each channel 0, 0x3333,
// ... 0xFFFF) followed by a ramp of 40 greys from black to white (entries 216 to 255); alpha 0xFFFF.
const qvu_PaletteEntry* qvu_BuiltInPalette();

// A table of 32768 unsigned 16-bit entries indexed by a 15-bit colour (red in bits 10 to 14, green in 5
// to 9, blue in 0 to 4): entry i x 256 + j names the pair of palette entries (i, j), j <= i, whose
// mean colour ((channel i + channel j) >> 12 per channel) lies nearest, the first pair in the walk i
// = 0..255, j = 0..i on ties. The table (std::malloc, 65536 bytes; the caller frees it) and its size
// come back through the out-arguments. 106 for a null argument, 153 without memory.
void qvu_BuildInverseColorTable(const qvu_PaletteEntry* palette, uint16_t** table, int32_t* size);

// Claims the 256 materials first .. first + 255 and gives material first + i the colour of built-in
// palette entry i (the high bytes of its four values) with emission 0 %, ambient 80 %, diffuse 100 %
// and specular 20 %. Stops at the first error.
void qvu_DefinePaletteMaterials(int32_t first);
