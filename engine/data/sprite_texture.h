// Sprite, bump and z-map textures: special uses of ordinary gTextureTab slots.
//
// Sprites are screen-facing pictures whose pixels of one key value are transparent; under the
// software renderer each sprite also gets its opaque spans per row. Bump textures are grey height
// maps shaded with the engine's bump nipple (a 32 x 32 8-bit texture in mode 5) after the heights are
// turned into surface normals. Z-map textures (mode 10) are grey textures paired with another one.
#pragma once

#include <cstdint>

struct qvu_PaletteEntry;  // red, green, blue, alpha: 16 bits each (engine/data/picture_decode.h)

// A key position with bit 15 set means "no key".
constexpr int16_t qv_kNoSpriteKey = static_cast<int16_t>(0x8000);
// Ends a row's list in a sprite span mask.
constexpr int16_t qv_kSpanEnd = 0x7000;

// The engine's bump-nipple texture, -1 none.
extern int32_t gBumpNippleTexture;

// Defines a sprite texture in a claimed slot. 106 for a null bitmap or key colour; 800 and 801
// (without parameter); 833 width / 834 height outside 1 to 1024, and the same codes with the key
// position when the key pixel lies outside the bitmap. With a key, the key value is the pixel at
// (keyX, keyY); for an 8-bit sprite in mode 0 or 6 the key's palette entry receives the key colour's
// red, green and blue bytes and alpha 0 (the caller's palette is changed). The mode is not checked.
bool qv_DefineSpriteTexture(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes, int16_t depth,
                            qvu_PaletteEntry* palette, int16_t colorCount, int16_t keyX, int16_t keyY,
                            const uint8_t* keyColor, const char* name, int16_t mode);
// Turns a defined texture into a sprite without key (nothing when it already is one).
bool qv_MakeSpriteTexture(int16_t id);
// Under the software renderer: the span mask of every row from -(width / 2) to width / 2.
bool qv_CreateDummySpriteMask(int16_t id);
// Frees a slot's span mask, if any (the slot owns it).
void qv_FreeSpriteSpanMask(int16_t id);

// Builds a span mask for `height` rows of 8-, 16- or 32-bit pixels: one pointer per row followed by
// the rows' lists (x positions from -(width / 2), alternately where an opaque run starts and ends,
// closed by qv_kSpanEnd); a row without opaque pixels has a null pointer. One std::malloc block, or
// null when it cannot be allocated.
int16_t** qv_BuildSpriteSpanMask(const void* bitmap, int32_t width, int32_t height, int32_t rowBytes, int16_t depth,
                                 uint32_t key);

// The texture must be 32 x 32 x 8 bits (844 with the offending value) in mode 5 (845 with the mode).
bool qv_SetBumpNipple(int16_t id);

// One normalised vector of three floats per grey pixel, row after row: the sum of the six triangle
// normals around the pixel (neighbours wrap at the edges). 106 for a null input or output.
bool qv_ConvertGrayToVectorMap(const uint8_t* grey, int32_t width, int32_t height, int32_t rowBytes, float* out,
                               float spacing, float heightScale);

// Pairs a texture with a z-map texture (mode 10, else 848 with the first texture's mode).
bool qv_SetTextureZMapTexture(int16_t id, int16_t zId);
