// The race start's venue load on the sample data, as far as the race world goes: textures, terrain
// generator, shapes, frustum, level objects, backdrop, world done, archive mounted anew; then a second
// load of the same venue after the release.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/data/texture_table.h"
#include "engine/scene/generator.h"
#include "engine/scene/instance.h"
#include "engine/scene/world.h"
#include "game/world/advert_slot_textures.h"
#include "game/racer/level_object.h"
#include "game/shell/engine_setup.h"
#include "game/world/frustum.h"
#include "game/world/level_archive.h"
#include "game/world/camera_path_tables.h"
#include "game/world/glow_quads.h"
#include "game/world/level_catalogue.h"
#include "game/world/particles.h"
#include "game/world/level_load.h"
#include "game/world/level_objects.h"
#include "game/world/shape_table.h"
#include "game/world/texture_loader.h"
#include "tests/game/support/world_fixture.h"

namespace {

using world_testing::WorldFixture;

class VenueLoad : public WorldFixture {
 protected:
  void prepare() {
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
  }
  int32_t countObjects() const {
    int32_t n = 0;
    for (LevelObject* o = gLevelObjects; o != nullptr; o = o->next) ++n;
    return n;
  }
};

TEST_F(VenueLoad, SampleVenueLoadsInRaceStartOrder) {
  prepare();
  loadVenueForRace();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gFolderMode, 1);
  EXPECT_GE(gLevelArchiveStream, 0);
  EXPECT_STREQ(gLevelArchivePath, "Levels\\Bear Junction.mrg");
  EXPECT_EQ(qv_GetTextureIDFromName("PineNeedles"), 103);
  EXPECT_EQ(advertSlotTexture(3), 106);
  // Terrain generator: tiles of 16 cells of 128.
  EXPECT_EQ(gLevelHeightGen.state, 34);
  EXPECT_EQ(gLevelHeightGen.tileSpan, 2048);
  EXPECT_EQ(gLevelHeightGen.width, 129);
  EXPECT_EQ(gLevelHeightGen.firstTile, 1);
  EXPECT_EQ(gTerrainGenerator.state, kGeneratorAttached);
  EXPECT_EQ(gTerrainGenerator.blockSize, 2048);
  EXPECT_EQ(gLastLevelShapeSlot, 47);
  EXPECT_EQ(countObjects(), 8);
  EXPECT_EQ(gBackdrop, &gBackdropInstance);
  EXPECT_EQ(gViewFrustum.valid, 1);
  EXPECT_EQ(gGameWorld.done, 1);
  // 37 textures (6 of the venue, 30 HUD digits, the venue map) x 10, then 6 after the stub, 1 per
  // terrain tile texture (8 x 8), 24 after the terrain and 16 after the objects.
  EXPECT_EQ(world_testing::loadingBarUnits(), 480);
  // The level info: the camera bounds inside the 16384-unit extent, the smoke emitter, the lamp.
  EXPECT_EQ(gCameraBounds[1], 16284.0f);
  EXPECT_EQ(particleEmitterCount(), 1);
  EXPECT_EQ(gGlowQuadCount, 1);
  // Every start slot's path: its four points and the two that close it.
  for (const CameraPath& path : gStartPaths) EXPECT_EQ(path.count, 5);
  EXPECT_EQ(gCameraPathsChanged, 1);
}

TEST_F(VenueLoad, SecondLoadReleasesThePreviousVenueFirst) {
  prepare();
  loadVenueForRace();
  ASSERT_EQ(gErrorCode, 0);
  const int32_t stream = gLevelArchiveStream;
  // The race teardown and the next race start make a new world.
  releaseVenueWorld();
  EXPECT_EQ(gLevelObjects, nullptr);
  EXPECT_EQ(gExtShapeSlots[41].inUse, 0);
  EXPECT_FALSE(qv_IsTextureActive(101));
  qv_ReleaseWorld(&gGameWorld);
  createGameWorld();
  gGameWorld.mapType = kWorldMap2D;
  gGameWorld.mapBlockSize = 2048;
  loadVenueForRace();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gLevelArchiveStream, stream);
  EXPECT_EQ(countObjects(), 8);
  EXPECT_EQ(qv_GetTextureIDFromName("Snowfield"), 101);
}

TEST_F(VenueLoad, UnlistedLevelEndsAtTheFirstFolderSelection) {
  prepare();
  std::strcpy(gLevelFolderPath, "LEVELS\\..\\data");
  const std::string message = fatalMessage([] { loadVenueForRace(); });
  EXPECT_EQ(message, "qv_SetCurrentExtFolder error");
  EXPECT_EQ(gLevelArchiveStream, -1);
}

}  // namespace
