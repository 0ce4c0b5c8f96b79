// Textures of the OpenGL back end: texture slot n of the texture table is OpenGL texture n + 1.
// Every picture is uploaded as RGBA bytes (8-bit pictures through their palette, expanded here);
// sprite textures are padded to powers of two, others must have power-of-two sides; no side may
// exceed 256. Mipmaps are built by GLU. Without a started video the slot is filled as usual and
// nothing is uploaded.
#pragma once

#include <cstdint>

struct qv_TextureInfo;
struct qvu_PaletteEntry;

// The back end's entry of a slot to its start values (not merged, scales 1, no size or format).
void qv_OGL_InitTextureEntry(int32_t id);

// Defines the pixels of a claimed slot: 106 null info, 502/501 no created colour port, 811 no bitmap,
// 800/801 slot, 803/804 sides below 1 (or not powers of two for a non-sprite), 2109 a side above 256,
// 825 a solid or alpha half not 8-bit, 838/839 a half whose padded size differs from the other's,
// 2106 an OpenGL error. The first half of a solid/alpha pair makes the texture, the second is merged
// into it (the slot's mode becomes 3).
bool qv_OGL_DefineTexture_LL(int16_t id, qv_TextureInfo* info);
// 800, 801; deletes the texture, resets the entry and marks the slot unused.
void qv_OGL_ReleaseTexture_LL(int16_t id);
// 800, 801; repeat (non-zero) or clamp to the edge in both directions.
void qv_OGL_SetTextureWrap(int16_t id, int32_t repeat);
// Replaces the top-left part of a texture by a 16- or 32-bit bitmap (106, 800, 801), cut to the
// padded size; a mipmapped texture falls back to GL_NEAREST (its mipmaps are stale).
bool qv_OGL_BitmapToTexture_LL(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes,
                               int16_t depth, int32_t valueA, int32_t valueB, int32_t copyWidth, int32_t copyHeight);
// Texel (x, y) of level 0 as red, green, blue, alpha (106, 800, 801; 803/804 for a texel outside the
// picture). Level 0 is read back once per texture and kept until that texture changes.
bool qv_OGL_GetTexel(int16_t id, int32_t x, int32_t y, uint8_t colour[4]);
// Nothing: palettes are expanded at definition.
void qv_OGL_RefreshTexturePalette(int16_t id, int32_t argument);

// Converts a picture into RGBA bytes: depth 32 copied as it is; depth 16 (1-5-5-5) to channels x 8
// with alpha 255; depth 8 through the palette's high bytes (alpha included), or the index bytes
// themselves with `indexOutput`. With `flip` the first source row becomes the last. 106 for null
// pointers (and a null palette of an 8-bit picture), 2113 for another depth.
bool ConvertBitmap(const void* source, const qvu_PaletteEntry* palette, int32_t width, int32_t height,
                   int32_t sourceRowBytes, int16_t depth, uint8_t* destination, int32_t destinationRowBytes, bool flip,
                   bool indexOutput);

// The smallest power of two at or above n (1 for n below 2).
int32_t qv_OGL_NextPowerOfTwo(int32_t n);
