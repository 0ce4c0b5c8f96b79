// TEMPORARY STAND-IN for the software renderer's texture table (defining and releasing textures under
// renderer kind 1), which the textured-spans issue replaces with the copies of the bitmaps, palettes
// and mipmaps the span loops read. Until then defining keeps only the slot's size, depth, colour count
// and mode (what the engine's own checks read back) and an 8-bit texture's luminance-and-fog table;
// releasing frees that table and marks the slot unused.
#pragma once

#include <cstdint>

struct qv_TextureInfo;

bool qv_Soft_DefineTexture_LL(int16_t id, qv_TextureInfo* info);
void qv_Soft_ReleaseTexture_LL(int16_t id);
