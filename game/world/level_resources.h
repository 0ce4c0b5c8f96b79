// What every race start sets up after the venue's shapes are loaded: the HUD's digit textures, the
// race's collision grid and scenery system (made when missing, kept when still there), and the random
// table of the snowfall; the per-frame scenery update; and small routines beside them (the front end's
// line-height snap, and two shape-table routines that nothing calls).
#pragma once

#include <cstdint>

class MDSSystem;

// The HUD's texture number per character code (the digits and the ten characters from '&' to '/' are
// filled here) and per large digit; -1 where no texture of that name is defined.
inline constexpr int kHudGlyphCodes = 256;
extern int32_t gHudGlyphTextures[kHudGlyphCodes];
extern int32_t gHudLargeDigitTextures[10];
// The race's scenery system, none between races.
extern MDSSystem* gSceneryObjects;
// Random whole numbers 0 to 10 for the snowfall, refilled at every race start.
inline constexpr int kSnowRandomTableSize = 65536;
extern float gSnowRandomTable[kSnowRandomTableSize];

// "s0.jpg" .. "s9.jpg" for '0' .. '9', "xl0.jpg" .. "xl9.jpg" for the large digits, "m0.jpg" ..
// "m9.jpg" for codes 38 to 47; the collision grid (terrain extent square, 100 x 100 cells, depth 10)
// and the scenery system (4 levels of detail, 30 ORG shapes, 1300 objects) when their pointers are
// empty; the snow table. Always true.
bool setUpLevelResources();
// The scenery system's per-frame pass, when there is one.
void updateSceneryObjects();
// The race teardown's part: the scenery system destroyed and the grid freed, both pointers emptied.
void releaseLevelResources();

// The largest odd multiple of 8 that fits (bottom - top): n = (bottom - top) / 8; 8 n for odd n,
// 8 (n - 1) for even n (so -8 when n is 0).
int16_t snapToLineHeight(int16_t top, int16_t bottom);

// The first external shape slot in use whose name equals `name` exactly; -1 when none.
int32_t findExtShapeByName(const char* name);
// Writes an external shape slot back into shape data (a new buffer the caller frees, and its size);
// `flags` as the shape data writer takes them. A slot outside 0 to 1499 or not in use: engine error
// 106 and false.
bool makeShapeDataFromSlot(int32_t slot, uint8_t** data, int32_t* size, uint32_t flags);
