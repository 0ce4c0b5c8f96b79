// The collision objects of the sample venue: the level objects' meshes (all triangles, none dropped),
// a racer's sled mesh from common shape 39, rays onto the lodge's roof and into a rock, and the race
// start's build and the race teardown in their order, twice in a row.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/errors.h"
#include "engine/scene/world.h"
#include "game/shell/engine_setup.h"
#include "game/world/collision_queries.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/level_load.h"
#include "game/world/level_objects.h"
#include "game/world/shape_table.h"
#include "game/world/terrain.h"
#include "game/world/texture_loader.h"
#include "tests/game/support/world_fixture.h"
#include "tests/game/world/collision_test_support.h"
#include "tools/samplegen/bear_junction_terrain.h"

namespace {

using namespace collision_testing;
using world_testing::WorldFixture;

class VenueCollision : public WorldFixture {
 protected:
  void TearDown() override {
    resetCollisionWorld();
    WorldFixture::TearDown();
  }
  void prepare() {
    mountSampleDataInScratch();
    loadCommonAssets();
    LoadCommonShapes();
    scanLevelFolder();
    buildLevelTable();
    ASSERT_EQ(gErrorCode, 0);
    ASSERT_EQ(gFirstLevelShapeSlot, 377);
    std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
    gFirstLevelTextureId = 100;
    newWorld();
  }
  void newWorld() {
    createGameWorld();
    gGameWorld.mapType = kWorldMap2D;
    gGameWorld.mapBlockSize = 2048;
  }
  static int countObjects(uint32_t flag) {
    int n = 0;
    for (CollisionObject* o = gCollisionObjects; o != nullptr; o = o->next) n += (o->classFlags & flag) == flag ? 1 : 0;
    return n;
  }
  static const CollisionObject* objectAt(float x, float y) {
    for (CollisionObject* o = gCollisionObjects; o != nullptr; o = o->next) {
      if ((o->classFlags & CO_RACER) == 0 && engineBoxMin(o->engineBounds, 0) <= x && engineBoxMax(o->engineBounds, 0) >= x &&
          engineBoxMin(o->engineBounds, 1) <= y && engineBoxMax(o->engineBounds, 1) >= y) {
        return o;
      }
    }
    return nullptr;
  }
};

TEST_F(VenueCollision, LevelObjectsAndSledsCollideAndTearDownTwice) {
  prepare();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    loadVenueForRace();
    ASSERT_EQ(gErrorCode, 0);
    // Lodge, first pine, billboard, both rocks and the snow ramp; no level object was dropped.
    EXPECT_EQ(countObjects(0), 6);
    EXPECT_EQ(countObjects(CO_LAYER_B), 6);
    int levelObjects = 0;
    for (LevelObject* o = gLevelObjects; o != nullptr; o = o->next) ++levelObjects;
    EXPECT_EQ(levelObjects, 8);
    TestRacer racer(0);
    coCreateRacerObject(racer.get());
    ASSERT_EQ(gCollisionObjects->owner, racer.get());
    EXPECT_EQ(gCollisionObjects->classFlags, CO_RACER);
    EXPECT_EQ(gCollisionObjects->buildKind, kCollisionKindRacer);
    EXPECT_GT(gCollisionObjects->triangleCount, 40);
    EXPECT_LT(engineBoxMin(gCollisionObjects->engineBounds, 2), -20.0f);  // the skis, in the sled's frame
    coClearContactTable();
    coAllocContactBuffers();
    coBuildRecursiveBoundingBoxes();
    EXPECT_EQ(gRacerCollisionRoots[0], racer->collisionRoot);

    // Straight down onto the lodge's roof, beside its ridge.
    const Vector3 above{8300.0f, 9500.0f, 6000.0f}, below{8300.0f, 9500.0f, -2000.0f};
    float fraction = 0;
    Vector3 normal;
    ASSERT_TRUE(CollideSegmentWithObjects(above, below, 1, 1, 0, 0, CO_LAYER_B, nullptr, 0, &fraction, &normal, nullptr));
    const float roofZ = above.z + (below.z - above.z) * fraction;
    const float ground = terrainHeightUnder(Vector3{8300.0f, 9500.0f, 0.0f});
    EXPECT_GT(roofZ, ground + 650.0f);
    EXPECT_LT(roofZ, ground + 1250.0f);
    EXPECT_GT(normal.z, 0.5f);
    EXPECT_GT(normal.x, 0.0f);  // the east slope
    // Sideways into the west rock (a sub-object of a shape of two, placed where it is drawn): from 250
    // west of its west face, over 1000.
    const samplegen::bear_junction::Box& west = samplegen::bear_junction::kRockWest;
    const float rockY = (west.near + west.far) / 2;
    const CollisionObject* rock = objectAt((west.left + west.right) / 2, rockY);
    ASSERT_NE(rock, nullptr);
    const float z = (engineBoxMin(rock->engineBounds, 2) + engineBoxMax(rock->engineBounds, 2)) / 2;
    ASSERT_TRUE(CollideSegmentWithObjects({west.left - 250, rockY, z}, {west.left + 750, rockY, z}, 1, 0, 0, 0,
                                          CO_LAYER_B, nullptr, 0, &fraction, &normal, nullptr));
    EXPECT_NEAR(fraction, 0.25f, 1e-3);
    EXPECT_FLOAT_EQ(normal.x, -1.0f);

    // The race teardown's order: objects, trees, ground patches; then the venue.
    coFreeAllObjects();
    coRemoveRecursiveBoundingBoxes();
    coFreeContactBuffers();
    EXPECT_EQ(gCollisionObjects, nullptr);
    EXPECT_EQ(gCollisionRoots, nullptr);
    EXPECT_EQ(racer->collisionRoot, nullptr);
    releaseVenueWorld();
    qv_ReleaseWorld(&gGameWorld);
    newWorld();
  }
}

}  // namespace
