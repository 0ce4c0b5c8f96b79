// The sample venue loaded as the race start loads it (textures, terrain, shapes, level objects, level
// info), with the level resources set up (grid, scenery system): the fixture of the scenery,
// checkpoint and level resource tests. The teardown releases what the race teardown releases.
#pragma once

#include "engine/base/errors.h"
#include "game/world/collision_grid.h"
#include "game/world/frustum.h"
#include "game/world/level_resources.h"
#include "game/world/scenery.h"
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
    loadSampleVenueForRace();
    if (HasFatalFailure()) return;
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
