// The software renderer's texture table (renderer kind 1): what it keeps in a gTextureTab slot so
// that the span loops read ready values, and the back-end entries that define, release, refresh, read
// and overwrite textures.
//
// A slot after definition (names of engine/data/texture_table.h):
//   bitmap[sizeClass]  the texture's own level, packed rows of width texels: 8-bit indexes (mode 0, 6),
//                      8-bit levels (scale 0..63, darken 0..32), 8-bit packed slopes (bump:
//                      ((a + 8) << 4) | (b + 8)), 32-bit floats (z-texels: 1 / (65535 - grey)), 16-bit
//                      pixels of the current port, 32-bit ARGBTexel texels, or for a solid/alpha pair
//                      16-bit texels of opacity 0..16 (high byte) and colour index (low byte);
//   bitmap[k > sizeClass]  mip-map levels down to 8 inside the one block texMipMapsPtr;
//   orgPlt             an 8-bit texture's colours (colorCount of them; 256 for the first map of a
//                      pair, zeroed until the colour map fills them);
//   lumNFogTabs        an 8-bit texture's luminance-and-fog rows when the port has no real-time cache;
//   alphaPlt           an alpha texture's AlphaPltEntry palette, or an add texture's packed colours;
//   renderShortA/B     the light level the alpha (or add) palette should have / was built for;
//   renderLong         the palette row expRGBPlt was built from (-1: rebuild before use);
//   expRGBPlt          the packed form of that row.
// Every buffer is the slot's until the release frees it; a definition over a defined slot (other than
// the second map of a pair) frees what the earlier definition built first.
#pragma once

#include <cstdint>

struct qv_TextureInfo;
struct qvu_PaletteEntry;

// Defines texture `id` from a definition record (modes: texture_table.h; 1 colour map and 2 opacity
// map of a pair, merged into mode 3 in either order). Refusals, with the id unless said: 106 null
// record; 502 / 501 colour port; 800 id outside the table; 801 unused slot; 811 no bitmap; 803 / 804
// a side outside 1..1024 or, unless a sprite, not a power of two; 813 with the count, an 8-bit
// texture of fewer than 1 or more than 256 colours; 825 a map of a pair not 8-bit; 821 a second map
// the slot cannot take; 847 a side below 4 (not sprites); 820, 823, 829, 843, 849 scale, darken, add,
// bump and z-texel textures that are not 8-bit; 851 with the depth, a depth other than 8, 16, 32;
// 809 mip-maps over a port of colour reduction mode 2. Texel indexes at or above the colour count are
// stored as 0. Marks the port's real-time cache dirty.
bool qv_Soft_DefineTexture_LL(int16_t id, qv_TextureInfo* info);
// Merges an 8-bit map into the slot's 16-bit pair bitmap at its level, scaled to texture width x
// height by nearest texel: mode 1 writes colour indexes into the low bytes (and takes the palette as
// the slot's colours, with their luminance-and-fog table), mode 2 the opacity of each grey
// ((16 (grey + 2048)) / 65535, at most 16) into the high bytes.
void FillSolidOrAlphaMap(int16_t id, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                         int32_t sourceRowBytes, const qvu_PaletteEntry* palette, int32_t colorCount, int16_t mode,
                         int32_t textureWidth, int32_t textureHeight);
// 801 for an unused slot. Frees the own level, the palettes, the mip-map block and the tables; marks
// the port's cache dirty and the slot unused.
void qv_Soft_ReleaseTexture_LL(int16_t id);
// 801 for an unused slot. With flags bit value 2: the alpha rule again from orgPlt, the alpha palette
// rebuilt (forced when the texture is alpha) and the expanded palette marked for rebuilding.
void qv_Soft_RefreshTexturePalette(int16_t id, int32_t flags);
// The texel at (x, y) as red, green, blue, alpha: 106 null out, 800, 801; textures wrap, sprites
// answer nothing outside. Depths 16 and 32: mode 0 only (else 1242), alpha 0 for the key value;
// depth 8 by mode (0, 6 palette colour; 3 colour and opacity x 255 >> 4; 5 and 7 grey levels; 9
// black; 10 grey (65535 - 1 / texel) >> 8); 826 / 827 for a lone map of a pair; others 1242.
bool qv_Soft_GetTexel(int16_t id, int32_t x, int32_t y, uint8_t colour[4]);
// Copies a bitmap into the own level of texture `id` (copy width x copy height texels): 106 null
// source or no level; 800; same size: 16-bit sources copied, 32-bit 0xRRGGBBAA colours converted (a
// 32-bit texture also gets the weight (((a & 248) >> 3) << 5) / 31); other sizes: 16-bit sources
// scaled by nearest texel into a 16-bit texture. 850 with the depth for anything else.
bool qv_Soft_BitmapToTexture_LL(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes,
                                int16_t depth, int32_t valueA, int32_t valueB, int32_t textureWidth,
                                int32_t textureHeight);

// ---- Levels (soft_texture_levels.cpp) ----------------------------------------------------------------
// Builds the mip-map levels below the texture's own down to level 8 (none for sprites, pairs and
// 32-bit textures): 801, 502, 501, 809.
void qv_Soft_BuildMipMaps(int16_t id);
// Halves a 16-bit texture's levels channel by channel (truncating): 502, 501, 807 for a missing level.
void qv_Soft_MipMap16(int16_t id);
// The index among `count` colours nearest to a colour (channels compared at 8 bits, squared
// distance, the lower index on a tie): 106 for null colours; 0 for a count of 0.
int32_t qv_Soft_NearestTextureColor(const qvu_PaletteEntry* colours, int32_t count, uint16_t red, uint16_t green,
                                    uint16_t blue);
