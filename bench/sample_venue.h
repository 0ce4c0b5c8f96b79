// The sample venue loaded for a race on the engine's test back end, for the benchmarks that run on it.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/math_tables.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/data/asset_lists.h"
#include "engine/data/ext_files.h"
#include "engine/scene/world.h"
#include "engine/system/engine_start.h"
#include "engine/testkit/test_back_end.h"
#include "game/shell/engine_setup.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"
#include "game/world/level_load.h"
#include "game/world/shape_table.h"
#include "game/world/sprite_loader.h"
#include "game/world/texture_loader.h"
#include "platform/paths.h"

inline std::string sampleRoot() {
  if (const char* root = std::getenv("RACING_SAMPLE_ROOT")) return root;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "gameroot").string();
}

// On a started engine whose game root holds the sample archives: the common assets, the level table
// and the emptied game world set up for the sample venue. The caller then sets up gGameViewPort and
// calls loadVenueForRace.
inline void loadCommonAssetsAndWorld() {
  qvu_AddMergedFile(qvu_kExtStreamMergedDisk, "data.mrg");
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, "LEVELS");
  RegisterCommonDataFolders(false);
  LoadCommonTextures();
  LoadCommonSprites(false);
  qvu_DefineMaterialsAndEnvMaps("commonmaterials", 1);
  LoadCommonShapes();
  scanLevelFolder();
  buildLevelTable();
  std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
  gFirstLevelTextureId = 100;
  qv_InitWorld(&gGameWorld);
  qv_NewWorld(&gGameWorld);
  gGameWorld.mapType = kWorldMap2D;
  gGameWorld.mapBlockSize = 2048;
}

// The engine on the test back end with the venue loaded for a race and its collision built.
inline bool loadSampleVenue() {
  platform::setGameRoot(sampleRoot());
  // The engine start builds its own tables and memory; what the plain passes started goes first.
  if (qv_IsMathInitialized()) qv_ExitMath();
  if (qv_IsMemStarted()) qv_ExitMem();
  gErrorProc = nullptr;
  qv_ResetAppPrefs();
  qv_AppPrefs.maxTextures = 2050;
  qv_AppPrefs.maxMaterials = 60000;
  qv_AppPrefs.maxShapeDots = 30000;
  qv_AppPrefs.maxShapePrims = 10000;
  qv_AppPrefs.procPrimBufferSize = 2048000;
  qv_AppPrefs.maxProjDots = 40000;
  qv_AppPrefs.maxVisShapes = 10000;
  qv_AppPrefs.maxProjPrims = 15000;
  qv_AppPrefs.collisionBufferSize = 0;
  qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
  qv_UseTestBackEnd(qv_kRendererOpenGL);
  const qv_AppPrefsRecord prefs = qv_AppPrefs;
  qv_SetAppPrefs(&prefs);
  qv_InitQARV();
  qvu_InitExtFiles();
  loadCommonAssetsAndWorld();
  qv_InitViewPort(&gGameViewPort);
  gGameViewPort.width = 320;
  gGameViewPort.height = 240;
  gGameViewPort.world = &gGameWorld;
  loadVenueForRace();
  return gErrorCode == 0;
}
