// The height field's operations nothing in the game calls: an empty query, the edge set-up and the
// loader of terrain file 9's texture.
#include <cstdint>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/data/ext_files.h"
#include "engine/data/texture_modes.h"
#include "engine/data/texture_table.h"
#include "game/world/level_archive.h"
#include "game/world/picture_loader_common.h"
#include "game/world/terrain.h"
#include "game/world/terrain_hooks.h"

namespace {

constexpr int32_t kTerrainTextureFile = 9;

}  // namespace

float terrainEmptyQuery(float, float) { return 0.0f; }

// The arguments are checked before the first write, so a refused call changes nothing; a null edge
// is refused too.
bool setUpTerrainEdge(TerrainEdge* edge, float slope, float start, int32_t kind) {
  if (edge == nullptr || (kind != 0 && kind != 2 && kind != 3)) return false;
  edge->slope = slope;
  edge->start = start;
  edge->kind = kind;
  return true;
}

// Leaves the terrain folder selected, also when it returns -1. No texture id is taken until the
// file has been found and decoded.
int16_t loadTerrainFileNineTexture() {
  const int32_t count = qvu_SetCurrentExtFolder(gFolderTerrain);
  fatalOnEngineError("qv_SetCurrentExtFolder error");
  int32_t position = -1;
  // `position` is the entry's index in the folder, not its file number; the first match ends the
  // search.
  for (int32_t i = 0; i < count && position < 0; ++i) {
    if (qvu_GetExtFileID(i) == kTerrainTextureFile) position = i;
  }
  if (position < 0) return -1;
  char name[qvu_kExtFileNameMax + 1] = {};
  readLoaderEntry(position, name);
  uint8_t* data = nullptr;
  int32_t length = 0;
  qvu_LoadExtFileData(position, &data, &length);
  fatalOnLoadError(data);
  LoaderPicture picture;
  decodeLoaderPicture(data, length, &picture);
  int16_t mode = takeTextureNameAndMode(name);
  const int32_t next = terrainTileTextureBase() + 1;
  // The sum is kept in 32 bits so that a counter at 32767 gives 32768 and is caught here, before
  // the cast to int16_t could change it and before a texture is requested.
  if (next > INT16_MAX || !qv_NewTexture(static_cast<int16_t>(next)) || gErrorCode != 0) {
    FatalClientError("qv_NewTexture error 9");
  }
  const int16_t id = static_cast<int16_t>(next);
  const qvu_DecodedPicture& p = picture.decoded;
  // The mode is passed by address, so this step must come before qv_DefineTexture, which takes its
  // final value.
  qvu_PreprocessPalette(&mode, static_cast<int16_t>(p.depth), p.palette, p.colourCount, picture.firstPixel());
  fatalOnEngineError("qvu_PreprocessPalette error");
  qv_DefineTexture(id, p.bitmap, p.width, p.height, p.rowBytes, static_cast<int16_t>(p.depth), p.palette,
                   p.colourCount, name, mode);
  fatalOnEngineError("qv_DefineTexture Error");
  // Reached only once the texture is defined, so a failed load does not move the counter.
  terrainKeepHighestTexture(id);
  return id;
}
