/*
 * Builds the race world of a venue and takes it down again. loadVenueForRace first calls
 * releaseVenueWorld, so a further race does not start on top of the previous venue, then mounts
 * the archive and brings in textures, terrain, shapes, objects and level info in a fixed order.
 * Engine errors while the terrain is built end the program, whereas FreeTerrainGenerator clears
 * those it meets.
 */
#include "game/world/level_load.h"

#include <cstdlib>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/game_hooks.h"
#include "engine/scene/generator.h"
#include "engine/scene/world.h"
#include "game/racer/level_object.h"
#include "game/world/world_hooks.h"
#include "game/shell/engine_setup.h"
#include "game/world/frustum.h"
#include "game/world/level_archive.h"
#include "game/world/level_info.h"
#include "game/world/level_objects.h"
#include "game/world/particles.h"
#include "game/world/picture_loader_common.h"
#include "game/world/shape_table.h"
#include "game/world/texture_loader.h"

qvu_HeightGen gLevelHeightGen = {};
qv_Generator gTerrainGenerator = {};

void TerrainGeneratorProc(qv_Generator* generator) {
  qvu_DoHeightGen(generator, &gLevelHeightGen);
  fatalOnEngineError("qvu_DoHeightGen error");
}

void InitTerrainGenerator() {
  qvu_SetCurrentExtFolder(gFolderTerrain);
  fatalOnEngineError("qv_SetCurrentExtFolder error");
  qvu_InitHeightGen(&gLevelHeightGen);
  fatalOnEngineError("qvu_InitHeightGen error");
  qv_InitGenerator(&gTerrainGenerator);
  fatalOnEngineError("qv_InitGenerator error");
  // The tile span is known only after qvu_InitHeightGen has read the description from the selected
  // terrain folder.
  gTerrainGenerator.blockSize = gLevelHeightGen.tileSpan;
  gTerrainGenerator.proc = TerrainGeneratorProc;
  qv_NewGenerator(&gTerrainGenerator);
  fatalOnEngineError("qv_NewGenerator error");
  qv_AttachGeneratorToWorld(&gGameWorld, &gTerrainGenerator);
  fatalOnEngineError("qv_AttachGeneratorToWorld error");

  uint8_t* data = nullptr;
  int32_t length = 0;
  qvu_LoadExtFileDataFromID(static_cast<int32_t>(LevelArchiveFileId::kTerrainColourMap), &data, &length);
  if (gErrorCode != 0) {
    std::free(data);
    FatalClientError("qvu_LoadFileData for ZidaRir error");
  }
  LoaderPicture colourMap;
  decodeLoaderPicture(data, length, &colourMap);
  readHeightData(&gLevelHeightGen);
  fatalOnEngineError("readHeightData error");

  qvu_HeightGen& h = gLevelHeightGen;
  qvu_DecodedPicture& map = colourMap.decoded;
  h.colourMap = map.bitmap;
  h.colourMapPalette = map.palette;
  h.colourMapColours = map.colourCount;
  h.colourMapWidth = map.width;
  h.colourMapHeight = map.height;
  // Row length in pixels, not bytes: at depth 16 a row of 512 bytes gives 512 / 2 = 256. At depth
  // 8 or less the byte count is taken as it is.
  h.colourMapRowLength = map.depth > 8 ? map.rowBytes / (map.depth / 8) : map.rowBytes;
  h.colourMapDepth = static_cast<int16_t>(map.depth);
  map.bitmap = nullptr;  // the description owns them now
  map.palette = nullptr;
  h.width = h.height = h.depth = h.gridSize;
  h.firstTile = 1;
  h.setting3 = 0;
  h.setting0 = 11;
  h.setting1 = 2;
  h.setting5 = 5;
  h.setting4 = 8 * h.tileSpan;
  // Works from the finished description, so the colour map and the settings above must be filled
  // in first.
  qvu_NewHeightGen(&gLevelHeightGen);
  fatalOnEngineError("qvu_NewHeightGen error");
}

void FreeTerrainGenerator() {
  // Only a live field is released: the first race start has none, and releasing a record that is not
  // live is an engine error that would end the program.
  if (gLevelHeightGen.state == kHeightGenLive) qvu_FreeHeightGen(&gLevelHeightGen);
  if (gTerrainGenerator.state == kGeneratorAttached && gGameWorld.state == 34) {
    qv_DetachGeneratorFromWorld(&gGameWorld, &gTerrainGenerator);
  }
  // An error left pending here would be taken by the next fatalOnEngineError for its own.
  if (gErrorCode != 0) qv_ClearError();
  gTerrainGenerator = {};
}

// Level objects go before the shapes because their instances point into the shape slots' records.
void releaseVenueWorld() {
  FreeTerrainGenerator();
  ClearBackdropInstance();
  FreeLevelObjects();
  UnloadLevelShapes();
  ReleaseLevelTextures();
  releaseParticleEmitters();
}

void loadVenueForRace(void (*afterShapes)()) {
  releaseVenueWorld();
  OpenLevelArchive();
  LoadLevelTextures();
  InitNewGameStub();
  worldAdvanceProgressBar(6);
  InitTerrainGenerator();
  worldAdvanceProgressBar(24);
  LoadLevelShapes();
  if (afterShapes != nullptr) afterShapes();
  gViewFrustum.init(gGameViewPort);
  CreateLevelObjects();
  worldAdvanceProgressBar(16);
  CreateBackdropInstance(gFirstLevelShapeSlot);
  qv_WorldDone(&gGameWorld);
  fatalOnEngineError("qv_WorldDone error");
  OpenLevelArchive();
  // The result is not used: a rejected line does not stop the race start, while a fatal one ends
  // the program inside the call.
  readLevelInfo();
  LoadAdvertPictures();
}
