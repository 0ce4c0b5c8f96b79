// The sample venue loaded as the race start loads it (textures, terrain, shapes, level objects, level
// info), with the level resources set up (grid, scenery system): the fixture of the scenery,
// checkpoint and level resource tests. The teardown releases what the race teardown releases.
#pragma once

#include <cstring>

#include "engine/base/errors.h"
#include "engine/scene/world.h"
#include "game/shell/engine_setup.h"
#include "game/world/collision_grid.h"
#include "game/world/data_archives.h"
#include "game/world/frustum.h"
#include "game/world/level_catalogue.h"
#include "game/world/level_load.h"
#include "game/world/level_resources.h"
#include "game/world/scenery.h"
#include "game/world/shape_table.h"
#include "game/world/texture_loader.h"
#include "tests/game/support/world_fixture.h"

namespace world_testing {

class VenueContent : public WorldFixture {
 protected:
  void TearDown() override {
    releaseLevelResources();
    WorldFixture::TearDown();
  }
  // Loads "Bear Junction"; with `resources`, setUpLevelResources too.
  void loadVenue(bool resources = true) {
    mountSampleDataInScratch();
    loadCommonAssets();
    scanLevelFolder();
    buildLevelTable();
    ASSERT_EQ(gErrorCode, 0);
    std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
    gFirstLevelTextureId = 100;
    gFirstLevelShapeSlot = 40;
    createGameWorld();
    gGameWorld.mapType = kWorldMap2D;
    gGameWorld.mapBlockSize = 2048;
    loadVenueForRace();
    ASSERT_EQ(gErrorCode, 0);
    if (resources) {
      ASSERT_TRUE(setUpLevelResources());
      ASSERT_NE(gSceneryObjects, nullptr);
      ASSERT_NE(gCollisionGrid, nullptr);
    }
  }
  // The scenery of the venue: every variant, then the placement files.
  void loadScenery() {
    gSceneryObjects->load("");
    ASSERT_EQ(gErrorCode, 0);
    gSceneryObjects->loadGPS("GPS");
    ASSERT_EQ(gErrorCode, 0);
  }
};

}  // namespace world_testing
