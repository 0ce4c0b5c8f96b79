// The scenery objects on the sample venue: ORG shapes and their variants, placement (objects, sprites,
// limits, the terrain height), the collision forms in the grid, the per-frame level of detail and
// visibility; the placement line reader on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/scene/viewport.h"
#include "game/shell/engine_setup.h"
#include "game/world/collision_queries.h"
#include "game/world/terrain.h"
#include "tests/game/world/collision_test_support.h"
#include "tests/game/world/venue_content_fixture.h"

namespace {

using collision_testing::TestRacer;
using world_testing::VenueContent;

std::vector<SceneryPlacement> placements(const std::string& text) {
  std::vector<SceneryPlacement> out;
  readSceneryPlacements(
      text.data(), text.size(),
      [](void* context, const SceneryPlacement& p) { static_cast<std::vector<SceneryPlacement>*>(context)->push_back(p); },
      &out);
  return out;
}

TEST(SceneryPlacements, LinesUntilTheFirstMalformedOne) {
  const struct {
    const char* text;
    size_t count;
  } cases[] = {
      {"1 2 3 4 5 6 7 8 9\r\n# comment\r\n\r\n10 20 30 0 0 0 1 1 1", 2},
      {"1 2 3 4 5 6 7 8 9\n1 2 3 4 5 6 7 8\n1 2 3 4 5 6 7 8 9\n", 1},
      {"1 2 3 4 5 6 7 8 9\nnan 2 3 4 5 6 7 8 9\n1 2 3 4 5 6 7 8 9\n", 1},
      {"1 2 3 4 5 6 7 8 1e39\n", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(placements(c.text).size(), c.count) << c.text;
}

TEST(SceneryPlacements, AnglesAreReducedToOneTurnAndTruncated) {
  const auto p = placements("100 200 999 90 -90 450 1 2 3\n0 0 0 0 0 0.01 1 1 1\n");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].angles[0], 16384);  // 450 degrees: a quarter turn
  EXPECT_EQ(p[0].angles[1], 16384);
  EXPECT_EQ(p[0].angles[2], 49152);  // -90
  EXPECT_EQ(p[0].scale[2], 3.0f);
  EXPECT_EQ(p[1].angles[0], 1);  // 1.82 units
}

class Scenery : public VenueContent {
 protected:
  int32_t org(const char* name) { return gSceneryObjects->findShape(name, false); }
  SceneryObject& lastObject() { return gSceneryObjects->object(gSceneryObjects->objectCount() - 1); }
  // One object of the ORG shape at (x, y).
  SceneryObject& placeOne(int32_t index, float x, float y) {
    const std::string line = std::to_string(x) + " " + std::to_string(y) + " 0 0 0 0 1 1 1\n";
    gSceneryObjects->placeFromText(index, line.data(), line.size());
    return lastObject();
  }
  // The camera at (x, y, z) with the far clip; the game frustum left unset (every cube passes).
  void camera(float x, float y, float z, float farClip) {
    gGameViewPort.camera.x = x;
    gGameViewPort.camera.y = y;
    gGameViewPort.camera.z = z;
    gGameViewPort.yon = farClip;
    gViewFrustum = Frustum{};
  }
  // Both halves visited.
  void updateTwice() {
    gSceneryObjects->update();
    gSceneryObjects->update();
  }
};

TEST_F(Scenery, SampleVenueShapesAndPlacements) {
  loadVenue();
  if (HasFatalFailure()) return;
  loadScenery();
  ASSERT_EQ(gSceneryObjects->orgCount(), 3);
  SceneryOrgShape& fir = gSceneryObjects->org(org("fir.shp"));
  for (int v : {0, 1, 2, 3, 5}) EXPECT_EQ(fir.loaded[v], 1) << v;
  EXPECT_EQ(fir.loaded[4] + fir.loaded[6], 0);
  EXPECT_EQ(gSceneryObjects->org(org("Bush")).loaded[4], 1);
  EXPECT_EQ(gSceneryObjects->org(org("FENCE")).loaded[6], 1);
  // 28 firs and 2 fences as objects, 10 bushes as sprites; each fir's trunk and each fence's soft
  // form in the grid.
  EXPECT_EQ(gSceneryObjects->objectCount(), 30);
  EXPECT_EQ(gSceneryObjects->spriteCount(), 10);
  int32_t soft = 0, above = 0;
  for (int32_t i = 0; i < gCollisionGrid->meshCount(); ++i) {
    const uint32_t flags = gCollisionGrid->mesh(i)->classFlags;
    soft += (flags & CO_SOFT) != 0;
    above += (flags & CO_SOFT) == 0 && (flags & CO_LAYER_B) != 0;
  }
  EXPECT_EQ(soft, 2);
  EXPECT_EQ(above, 28);
  // Objects stand on the terrain whatever the file's third number says, hidden until the first update.
  const SceneryObject& first = gSceneryObjects->object(0);
  EXPECT_EQ(first.instance.pos.z, terrainHeightAt(first.instance.pos.x, first.instance.pos.y));
  EXPECT_EQ(first.instance.flags & kInstanceActive, 0);
  EXPECT_EQ(first.instance.state, kInstanceAttached);
  SceneryObject& high = placeOne(org("Fir"), 5000.0f, 5000.0f);
  const std::string line = "5000 5000 99999 0 0 0 1 1 1\n";
  gSceneryObjects->placeFromText(org("Fir"), line.data(), line.size());
  EXPECT_EQ(lastObject().instance.pos.z, high.instance.pos.z);
}

TEST_F(Scenery, UnknownPlacementFileStopsTheLoad) {
  loadVenue();
  if (HasFatalFailure()) return;
  tools::MergedArchiveWriter extra;
  extra.addFile("GPS2", "Birch.txt", {'1', ' ', '2', '\n'});
  mountArchive(extra);
  EXPECT_EQ(fatalMessage([] { gSceneryObjects->loadGPS("GPS2"); }), "MDSSystem::loadGPS() found map for non-existing LOD");
}

TEST_F(Scenery, ASpriteFormWinsOverLevelsOfDetail) {
  loadVenue();
  if (HasFatalFailure()) return;
  loadScenery();
  SceneryOrgShape& fir = gSceneryObjects->org(org("Fir"));
  const SceneryOrgShape& bush = gSceneryObjects->org(org("Bush"));
  // Lend the fir the bush's sprite form for one line.
  fir.loaded[4] = 1;
  fir.split[4] = bush.split[4];
  fir.shapes[4].group = bush.shapes[4].group;
  const int32_t objects = gSceneryObjects->objectCount(), sprites = gSceneryObjects->spriteCount();
  const std::string line = "8000 8000 0 0 0 0 1 1 1\n";
  gSceneryObjects->placeFromText(org("Fir"), line.data(), line.size());
  fir.loaded[4] = 0;
  fir.split[4] = nullptr;
  EXPECT_EQ(gSceneryObjects->objectCount(), objects);
  ASSERT_EQ(gSceneryObjects->spriteCount(), sprites + 1);
  EXPECT_EQ(gSceneryObjects->sprite(sprites)->shape, &bush.split[4][0].shape);
}

TEST_F(Scenery, LevelOfDetailByDistanceWithFallBacks) {
  loadVenue();
  if (HasFatalFailure()) return;
  loadScenery();
  const int32_t firIndex = org("Fir");
  SceneryOrgShape& fir = gSceneryObjects->org(firIndex);
  SceneryObject& object = placeOne(firIndex, 8000.0f, 8000.0f);
  const float z = object.instance.pos.z;
  const struct {
    float distance;
    std::vector<int> missing;  // variants taken away for the case
    int variant;
  } cases[] = {
      {500.0f, {}, 0},   {2000.0f, {}, 1},     {2000.0f, {1}, 0},   {6000.0f, {}, 2},
      {6000.0f, {2}, 1}, {6000.0f, {1, 2}, 0}, {14000.0f, {}, 3},   {14000.0f, {3}, 2},
  };
  for (const auto& c : cases) {
    for (int v : c.missing) fir.loaded[v] = 0;
    camera(8000.0f + c.distance, 8000.0f, z, 100000.0f);
    updateTwice();
    for (int v : c.missing) fir.loaded[v] = 1;
    EXPECT_EQ(object.instance.shape, &fir.split[c.variant][0].shape) << c.distance << " " << c.variant;
    EXPECT_NE(object.instance.flags & kInstanceActive, 0);
  }
  // The farthest level turns toward the camera; a nearer one keeps the placed angle.
  gGameViewPort.camera.angles[0] = 1234;
  camera(8000.0f + 14000.0f, 8000.0f, z, 100000.0f);
  updateTwice();
  EXPECT_EQ(object.instance.pos.angles[0], 1234);
  camera(8000.0f + 500.0f, 8000.0f, z, 100000.0f);
  updateTwice();
  EXPECT_EQ(object.instance.pos.angles[0], object.keptAngle);
}

TEST_F(Scenery, ShownUpToExactlyTheFarClip) {
  loadVenue();
  if (HasFatalFailure()) return;
  loadScenery();
  SceneryObject& object = placeOne(org("Fence"), 8000.0f, 8000.0f);
  const float z = object.instance.pos.z;
  camera(11000.0f, 8000.0f, z, 3000.0f);
  updateTwice();
  EXPECT_NE(object.instance.flags & kInstanceActive, 0);
  camera(11000.0f, 8000.0f, z, 2999.0f);
  updateTwice();
  EXPECT_EQ(object.instance.flags & kInstanceActive, 0);
  // Sprites every frame: one update decides.
  qv_Instance* sprite = gSceneryObjects->sprite(0);
  camera(sprite->pos.x + 100.0f, sprite->pos.y, sprite->pos.z, 3000.0f);
  gSceneryObjects->update();
  EXPECT_NE(sprite->flags & kInstanceActive, 0);
  camera(sprite->pos.x + 4000.0f, sprite->pos.y, sprite->pos.z, 3000.0f);
  gSceneryObjects->update();
  EXPECT_EQ(sprite->flags & kInstanceActive, 0);
}

TEST_F(Scenery, LinesPastTheObjectAndSpriteLimitsAreDropped) {
  loadVenue();
  if (HasFatalFailure()) return;
  loadScenery();
  std::string text;
  for (int i = 0; i < 1400; ++i) text += std::to_string(1000 + i * 10) + " 3000 0 0 0 0 1 1 1\n";
  gSceneryObjects->placeFromText(org("Fir"), text.data(), text.size());
  EXPECT_EQ(gSceneryObjects->objectCount(), 1300);
  gSceneryObjects->placeFromText(org("Bush"), text.data(), text.size());
  EXPECT_EQ(gSceneryObjects->spriteCount(), 1000);
}

TEST_F(Scenery, ARacerThroughTheFenceTouchesASoftObject) {
  loadVenue();
  if (HasFatalFailure()) return;
  loadScenery();
  // The fence across the course at (8200, 6000), 1200 long along x.
  const float z = terrainHeightAt(8200.0f, 6000.0f) + 80.0f;
  TestRacer racer(0);
  racer.setHull({{0, 0, 0}, {0, 50, 0}});
  racer.sweep({8200.0f, 5900.0f, z}, {8200.0f, 6100.0f, z});
  racer->sweptHullBox[0] = 8300.0f;
  racer->sweptHullBox[1] = 8100.0f;
  racer->sweptHullBox[2] = 6200.0f;
  racer->sweptHullBox[3] = 5800.0f;
  racer->sweptHullBox[4] = z + 100.0f;
  racer->sweptHullBox[5] = z - 100.0f;
  UpdatePlayerCollisionArea(racer.get());
  EXPECT_TRUE(HullTouchesSoftObject(racer.get()));
  // Beside the fence nothing is touched.
  racer.sweep({7000.0f, 5900.0f, z}, {7000.0f, 6100.0f, z});
  UpdatePlayerCollisionArea(racer.get());
  EXPECT_FALSE(HullTouchesSoftObject(racer.get()));
}

}  // namespace
