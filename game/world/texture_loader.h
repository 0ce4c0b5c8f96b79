// The texture loaders and the texture-id bands.
//
// Bands, in the order they are filled:
//   common textures    the file's number (a file without one: the first free id);
//   common sprites     number + gHighestCommonTextureId (sprite_loader.h);
//   menu graphics      above gHighestSpriteId; their highest id becomes gFirstLevelTextureId;
//   level textures     gFirstLevelTextureId + 1 + the file's position in the venue's "textures";
//   sky                the venue's "sky" pictures, above the level textures (gHighestLevelTextureId
//                      is raised to the highest "skyNN.bmp");
//   terrain tiles      above gHighestLevelTextureId;
//   pictures           from 1023 upward (GetNewTextureFromLast, picture_loader.h).
// Other code computes a common sprite's id as its number + gHighestCommonTextureId.
#pragma once

#include <cstdint>

#include "engine/data/picture_decode_pixels.h"

extern int16_t gHighestCommonTextureId;
extern int16_t gHighestSpriteId;
extern int16_t gFirstLevelTextureId;
extern int16_t gHighestLevelTextureId;
extern int16_t gSkyMaxTextureId;
// The level texture whose name contains "infinite_terrain" (-1 none) and its composite material with
// material 11 (-1 none).
extern int16_t gInfiniteTerrainTextureId;
extern int32_t gInfiniteTerrainMaterialId;

// The decoded level pictures, one node per level texture in load order; freed by the race teardown.
struct LevelBitmapNode {
  qvu_DecodedPicture picture;
  LevelBitmapNode* next;
};
extern LevelBitmapNode* gLevelBitmapList;

// The first texture number from 1023 upward that is not in use, claimed; -1 when none is free.
int16_t GetNewTextureFromLast();

// "commontextures" by position: each picture reduced to 8 bits and defined under its name with its
// number as id (without a number, the first free id); a name already defined must be mode 1 or 2
// ("Duplicate texture name error" otherwise) and is redefined in place. Tracks gHighestCommonTextureId.
void LoadCommonTextures();

// The venue's "textures" by position (ids gFirstLevelTextureId + 1 + position, never reduced), the
// billboard slots of "ReklamCompany<digit>" pictures (digits 0 to 7), the infinite-terrain texture
// and material, then the "sky" folder. Advances the loading bar by 10 per file.
void LoadLevelTextures();

// Replaces billboard textures with the "ReklamCompany<digit>.jpg" pictures downloaded into the level
// folder (the first 64000 bytes of each). A picture that cannot be read or decoded is skipped. -1 when
// no candidate file exists, else the number of billboards replaced.
int32_t LoadAdvertPictures();

// Every active texture from 0 up to and including gFirstLevelTextureId: bitmap and texture released.
void ReleaseAllTextures();
// The race teardown's part for the level textures: those from gFirstLevelTextureId + 1 up to
// gHighestLevelTextureId released, the level bitmap list freed.
void ReleaseLevelTextures();

// ---- Routines nothing in the game calls ------------------------------------------------------------------

// Claims the first free texture slot from gFirstLevelTextureId upward and returns its id; -1 with engine
// error 100 when the engine is not running, or 800 (the table size as parameter) when no slot is free.
int16_t qv_GetNewLevelTexture();

// The composites of material 16 with each of the textures 22 to 51 (qv_InsertCompositeMaterial), kept
// in gCompositeMaterialRow by BuildCompositeMaterialRow.
constexpr int kCompositeRowLength = 30;
extern int32_t gCompositeMaterialRow[kCompositeRowLength];
void BuildCompositeMaterialRow();
// A cache of 1024 rows of 10 composite materials, one row per key (a texture id 0 to 1023): the
// composites of the 10 materials of gCompositeBaseMaterials (filled by whoever uses the cache), each
// with the key. A row whose first id is 0 is not filled yet; GetCompositeMaterialRow fills it on first
// use and returns it, or null for a key outside 0 to 1023. ClearCompositeMaterialCache zeroes it.
constexpr int kCompositeCacheRows = 1024;
constexpr int kCompositeCacheColumns = 10;
extern int32_t gCompositeBaseMaterials[kCompositeCacheColumns];
void ClearCompositeMaterialCache();
const int32_t* GetCompositeMaterialRow(int32_t key);

// Back to the state at program start (nothing is released).
void resetTextureLoaderState();
