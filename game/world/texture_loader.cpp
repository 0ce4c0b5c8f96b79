/*
 * Loads the texture pictures of the common and level folders into the engine's texture table and
 * releases them again, and keeps ids of composite materials for quick reuse. Level textures take
 * the ids above gFirstLevelTextureId, so that bound must be set before LoadLevelTextures;
 * gHighestLevelTextureId then marks the end of the range that ReleaseLevelTextures walks. The
 * level bitmaps stay owned by gLevelBitmapList for as long as their textures are in use. Composite
 * rows are built on first request from gCompositeBaseMaterials, which therefore has to be filled
 * beforehand.
 */
#include "game/world/texture_loader.h"

#include <cstdio>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/game_hooks.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/data/texture_modes.h"
#include "engine/data/asset_lists.h"
#include "game/world/advert_slot_textures.h"
#include "game/racer/level_object.h"
#include "game/world/world_hooks.h"
#include "game/world/data_archives.h"
#include "game/world/level_archive.h"
#include "game/world/picture_loader_common.h"

int16_t gHighestCommonTextureId = 0;
int16_t gHighestSpriteId = 0;
// Level file number p, counted from 0, gets this id + 1 + p: with 200 here, the first file becomes
// texture 201.
int16_t gFirstLevelTextureId = 0;
int16_t gHighestLevelTextureId = 0;
int16_t gSkyMaxTextureId = 0;
// Stays -1 when no level texture has "infinite_terrain" in its name.
int16_t gInfiniteTerrainTextureId = -1;
int32_t gInfiniteTerrainMaterialId = -1;
// Owns its nodes and their decoded pictures; freeLevelBitmapList releases both.
LevelBitmapNode* gLevelBitmapList = nullptr;
int32_t gCompositeMaterialRow[kCompositeRowLength] = {};
int32_t gCompositeBaseMaterials[kCompositeCacheColumns] = {};

namespace {

constexpr int32_t kCompositeRowMaterial = 16;
constexpr int16_t kCompositeRowFirstTexture = 22;

// One row per key. A 0 in the first column means that the row has not been built yet.
int32_t gCompositeMaterialCache[kCompositeCacheRows][kCompositeCacheColumns] = {};

}  // namespace

namespace {

constexpr int16_t kFirstPictureTexture = 1023;

// Textures of these modes may come up a second time under the same name and then replace the
// earlier definition; for other modes a repeated name is fatal.
bool isRedefinableMode(int16_t mode) { return mode == qv_TexModeSolidHalf || mode == qv_TexModeAlphaHalf; }

void freeLevelBitmapList() {
  while (gLevelBitmapList != nullptr) {
    LevelBitmapNode* node = gLevelBitmapList;
    // The head moves on before the node is deleted, because next can't be read afterwards.
    gLevelBitmapList = node->next;
    qvu_FreeDecodedPicture(&node->picture);
    delete node;
  }
}

// Nodes go to the tail, so the list keeps the loading order.
LevelBitmapNode* appendLevelBitmap() {
  LevelBitmapNode* node = new LevelBitmapNode{};
  LevelBitmapNode** tail = &gLevelBitmapList;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = node;
  return node;
}

}  // namespace

// Searches upwards from kFirstPictureTexture for the first inactive id. Returns -1 when none is
// free or creation fails, and raises no overflow error of its own, unlike qv_GetNewLevelTexture.
int16_t GetNewTextureFromLast() {
  const int32_t count = qv_GetTextureCount();
  for (int32_t id = kFirstPictureTexture; id < count && id <= INT16_MAX; ++id) {
    if (qv_IsTextureActive(static_cast<int16_t>(id))) continue;
    if (!qv_NewTexture(static_cast<int16_t>(id)) || gErrorCode != 0) return -1;
    return static_cast<int16_t>(id);
  }
  return -1;
}

void LoadCommonTextures() {
  const int32_t count = qvu_SetCurrentExtFolder(gFolderCommonTextures);
  fatalOnEngineError("qv_SetCurrentExtFolder error");
  for (int32_t position = 0; position < count; ++position) {
    char name[qvu_kExtFileNameMax + 1] = {};
    const int32_t number = readLoaderEntry(position, name);
    uint8_t* data = nullptr;
    int32_t length = 0;
    qvu_LoadExtFileData(position, &data, &length);
    fatalOnLoadError(data);
    LoaderPicture picture;
    decodeLoaderPicture(data, length, &picture);
    // Every common texture is reduced, whatever the setting says for pictures.
    const uint8_t reduceSetting = gPictureReduceToPalette;
    // The global setting is forced for this one call and put back before the result is looked at,
    // so a failed reduction can't leave it changed.
    gPictureReduceToPalette = 1;
    const bool reduced = reduceLoaderPicture(&picture);
    gPictureReduceToPalette = reduceSetting;
    if (!reduced) return;
    int16_t mode = takeTextureNameAndMode(name);
    int16_t id = qv_GetTextureIDFromName(name);
    fatalOnEngineError("qv_GetTextureIDFromName error");
    // A known name keeps its id and is defined anew below; only an unknown name needs a new table
    // entry.
    if (id >= 0) {
      if (!isRedefinableMode(mode)) FatalClientError("Duplicate texture name error");
    } else {
      // A number from the folder entry fixes the texture id; a negative one lets the engine choose
      // a free id.
      if (number >= 0) {
        if (number > INT16_MAX || !qv_NewTexture(static_cast<int16_t>(number)) || gErrorCode != 0) {
          FatalClientError("qv_NewTexture error 1");
        }
        id = static_cast<int16_t>(number);
      } else {
        id = qv_GetNewTexture();
        if (id < 0 || gErrorCode != 0) FatalClientError("qv_GetNewTexture error");
      }
      qvu_PreprocessPalette(&mode, static_cast<int16_t>(picture.decoded.depth), picture.decoded.palette,
                            picture.decoded.colourCount, picture.firstPixel());
      fatalOnEngineError("qvu_PreprocessPalette error");
    }
    const qvu_DecodedPicture& p = picture.decoded;
    qv_DefineTexture(id, p.bitmap, p.width, p.height, p.rowBytes, static_cast<int16_t>(p.depth), p.palette,
                     p.colourCount, name, mode);
    fatalOnEngineError("qv_DefineTexture Error");
    if (id > gHighestCommonTextureId) gHighestCommonTextureId = id;
  }
}

void LoadLevelTextures() {
  resetAdvertSlotTextures();
  const int32_t count = qvu_SetCurrentExtFolder(gFolderTextures);
  fatalOnEngineError("qv_SetCurrentExtFolder error");
  gInfiniteTerrainTextureId = -1;
  gHighestLevelTextureId = gFirstLevelTextureId;
  for (int32_t position = 0; position < count; ++position) {
    char name[qvu_kExtFileNameMax + 1] = {};
    qvu_GetExtFileName(position, name);
    fatalOnEngineError("qvu_GetExtFileName error");
    // The id follows from the file's position, not from a count of new textures, so a file that
    // redefines an existing name leaves its own id unused.
    const int32_t target = gFirstLevelTextureId + 1 + position;
    if (target > INT16_MAX) FatalClientError("qv_NewTexture error 3");
    if (std::strncmp(name, kAdvertBillboardPrefix, 12) == 0) {
      // The digit after the whole prefix names the billboard; only digits with a slot count.
      const size_t prefixLength = std::strlen(kAdvertBillboardPrefix);
      if (std::strlen(name) > prefixLength) {
        const int32_t billboard = name[prefixLength] - '0';
        if (billboard >= 0 && billboard < kAdvertSlotTableSize) {
          setAdvertSlotTexture(billboard, static_cast<int16_t>(target));
        }
      }
    }
    uint8_t* data = nullptr;
    int32_t length = 0;
    qvu_LoadExtFileData(position, &data, &length);
    fatalOnLoadError(data);
    LevelBitmapNode* node = appendLevelBitmap();
    LoaderPicture picture;
    decodeLoaderPicture(data, length, &picture);
    node->picture = picture.decoded;  // the list keeps the bitmap until the teardown
    // Emptying the local picture leaves the list node as the one holder of the bitmap, so it is
    // freed once, by freeLevelBitmapList.
    picture.decoded = {};
    const qvu_DecodedPicture& p = node->picture;
    int16_t mode = takeTextureNameAndMode(name);
    int16_t id = qv_GetTextureIDFromName(name);
    fatalOnEngineError("qv_GetTextureIDFromName error");
    if (id < 0) {
      id = static_cast<int16_t>(target);
      if (!qv_NewTexture(id) || gErrorCode != 0) FatalClientError("qv_NewTexture error 3");
      qvu_PreprocessPalette(&mode, static_cast<int16_t>(p.depth), p.palette, p.colourCount,
                            p.bitmap != nullptr ? p.bitmap[0] : 0);
      fatalOnEngineError("qvu_PreprocessPalette error");
    } else if (!isRedefinableMode(mode)) {
      FatalClientError("Duplicate texture name error");
    }
    // Any name containing this text matches; if several do, the last one loaded is kept.
    if (std::strstr(name, "infinite_terrain") != nullptr) gInfiniteTerrainTextureId = id;
    qv_DefineTexture(id, p.bitmap, p.width, p.height, p.rowBytes, static_cast<int16_t>(p.depth), p.palette,
                     p.colourCount, name, mode);
    fatalOnEngineError("qv_DefineTexture Error");
    worldAdvanceProgressBar(10);
    if (id > gHighestLevelTextureId) gHighestLevelTextureId = id;
  }
  // Reset first, so that a level without such a texture does not keep the material of the previous
  // one.
  gInfiniteTerrainMaterialId = -1;
  if (gInfiniteTerrainTextureId >= 0) {
    gInfiniteTerrainMaterialId = qv_InsertCompositeMaterial(11, gInfiniteTerrainTextureId);
    fatalOnEngineError("qv_InsertCompositeMaterial of infinte terrain Error");
  }
  gSkyMaxTextureId = gHighestLevelTextureId;
  // The sky textures are defined by the engine call, which hands back no ids, so the loop below
  // finds them by name from sky01.bmp to sky64.bmp.
  qvu_DefineTextures("sky");
  fatalOnEngineError("qvu_DefineTextures error");
  for (int n = 1; n <= 64; ++n) {
    char skyName[20];  // room for any int
    std::snprintf(skyName, sizeof skyName, "sky%02d.bmp", n);
    const int16_t id = qv_GetTextureIDFromName(skyName);
    // A missing name gives a negative id and fails this test. Raising the highest level id here
    // brings the sky textures into the range that ReleaseLevelTextures covers.
    if (id > gHighestLevelTextureId) {
      gHighestLevelTextureId = id;
      gSkyMaxTextureId = id;
    }
  }
}

// Goes up to and including gFirstLevelTextureId; the level textures above it are left to
// ReleaseLevelTextures.
void ReleaseAllTextures() {
  for (int32_t id = 0; id <= gFirstLevelTextureId && id < qv_GetTextureCount(); ++id) {
    if (!qv_IsTextureActive(static_cast<int16_t>(id))) continue;
    qv_ReleaseTextureBitmap(static_cast<int16_t>(id));
    qv_ReleaseTexture(static_cast<int16_t>(id));
  }
}

void ReleaseLevelTextures() {
  for (int32_t id = gFirstLevelTextureId + 1; id <= gHighestLevelTextureId && id < qv_GetTextureCount(); ++id) {
    if (!qv_IsTextureActive(static_cast<int16_t>(id))) continue;
    qv_ReleaseTextureBitmap(static_cast<int16_t>(id));
    qv_ReleaseTexture(static_cast<int16_t>(id));
    // The error is cleared for each texture, so one failed release does not show up as a failure
    // of the next.
    if (gErrorCode != 0) qv_ClearError();
  }
  // The bitmaps go only after the textures defined from them have been released.
  freeLevelBitmapList();
  // With the upper bound back at the lower one, a second call finds no ids to release.
  gHighestLevelTextureId = gFirstLevelTextureId;
  gInfiniteTerrainTextureId = -1;
}

int16_t qv_GetNewLevelTexture() {
  if (!qv_IsInitialized()) {
    qv_Error(qv_QARVWasntInitialized);
    return -1;
  }
  const int32_t count = qv_GetTextureCount();
  // Ids are 16-bit, so the search ends at INT16_MAX even if the table is larger.
  for (int32_t id = gFirstLevelTextureId; id >= 0 && id < count && id <= INT16_MAX; ++id) {
    if (qv_IsTextureActive(static_cast<int16_t>(id))) continue;
    if (!qv_NewTexture(static_cast<int16_t>(id)) || gErrorCode != 0) return -1;
    return static_cast<int16_t>(id);
  }
  // Reached only when every id searched was active; a failed qv_NewTexture returns -1 above
  // without this error.
  qv_ErrorInt(qv_TextureOverflow, count);
  return -1;
}

// Entry i combines the fixed row material with texture 22 + i, so entry 3 uses texture 25.
void BuildCompositeMaterialRow() {
  for (int i = 0; i < kCompositeRowLength; ++i) {
    gCompositeMaterialRow[i] =
        qv_InsertCompositeMaterial(kCompositeRowMaterial, static_cast<int16_t>(kCompositeRowFirstTexture + i));
  }
}

// Needed after a change to gCompositeBaseMaterials, since rows already built keep the ids made
// from the old values.
void ClearCompositeMaterialCache() {
  for (auto& row : gCompositeMaterialCache) {
    for (int32_t& id : row) id = 0;
  }
}

// The key doubles as the texture id for the whole row. The result points into the cache itself, so
// clearing the cache also zeroes rows that callers still hold; a key out of range gives null.
const int32_t* GetCompositeMaterialRow(int32_t key) {
  if (key < 0 || key >= kCompositeCacheRows) return nullptr;
  int32_t* row = gCompositeMaterialCache[key];
  if (row[0] == 0) {
    for (int i = 0; i < kCompositeCacheColumns; ++i) {
      row[i] = qv_InsertCompositeMaterial(gCompositeBaseMaterials[i], static_cast<int16_t>(key));
    }
  }
  return row;
}

// Belongs after the release functions: with both level bounds at 0, ReleaseLevelTextures has no
// ids left to walk, and the engine's texture entries are not released here.
void resetTextureLoaderState() {
  freeLevelBitmapList();
  ClearCompositeMaterialCache();
  for (int32_t& id : gCompositeMaterialRow) id = 0;
  for (int32_t& id : gCompositeBaseMaterials) id = 0;
  gHighestCommonTextureId = 0;
  gHighestSpriteId = 0;
  gFirstLevelTextureId = 0;
  gHighestLevelTextureId = 0;
  gSkyMaxTextureId = 0;
  gInfiniteTerrainTextureId = -1;
  gInfiniteTerrainMaterialId = -1;
}
