// The collision routines that nothing in a race calls: the long cast in pieces, a segment against one
// sled, the older hull walk and ground patch, the two-sided object test, hits on the height field,
// the three-probe walks and the small helpers.
#include <gtest/gtest.h>

#include "game/world/collision_spare.h"
#include "tests/game/support/terrain_test_support.h"
#include "tests/game/world/collision_test_support.h"

namespace {

using namespace collision_testing;

// A wall in the plane y = at, x -50..50, z 0..100, facing -y.
std::vector<Tri> wallAt(float at) {
  return {tri({-50, at, 0}, {50, at, 0}, {50, at, 100}), tri({-50, at, 0}, {50, at, 100}, {-50, at, 100})};
}

class CollisionSpare : public ::testing::Test {
 protected:
  void SetUp() override { resetCollisionWorld(); }
  void TearDown() override {
    resetCollisionWorld();
    releaseTerrainField();
  }
};

TEST_F(CollisionSpare, SmallHelpers) {
  const struct {
    uint32_t n, root;
  } roots[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {99, 9}, {100, 10}, {65535, 255}, {65536, 256}, {4294967295u, 65535}};
  for (const auto& r : roots) EXPECT_EQ(coIntegerSquareRoot(r.n), r.root) << r.n;
  EXPECT_EQ(coDotOfDifference({3, 2, 1}, {1, 1, 1}, {1, 2, 3}), 4.0f);
  const float box[6] = {10, 0, 10, 0, 10, 0};
  EXPECT_TRUE(coSegmentBoxOverlaps({-5, 5, 5}, {0, 5, 5}, box));
  EXPECT_FALSE(coSegmentBoxOverlaps({-5, 5, 5}, {-1, 5, 5}, box));
}

TEST_F(CollisionSpare, LongCastInPiecesStopsInFrontOfAWall) {
  makeObject(wallAt(5000.0f), CO_LAYER_B);
  coBuildRecursiveBoundingBoxes();
  Vector3 point;
  // 6000 units: eight pieces; the wall lies in the seventh.
  ASSERT_TRUE(CastSegmentAgainstWorld({0, 0, 50}, {0, 6000, 50}, CO_LAYER_B, &point));
  EXPECT_NEAR(point.y, 4950.0f, 1e-2);
  EXPECT_NEAR(point.z, 50.0f, 1e-3);
  // Beyond 20 pieces (16000 units from the start) nothing is tested.
  makeObject(wallAt(22000.0f), CO_LAYER_B);
  coRemoveRecursiveBoundingBoxes();
  coBuildRecursiveBoundingBoxes();
  EXPECT_FALSE(CastSegmentAgainstWorld({0, 5100, 50}, {0, 30000, 50}, CO_LAYER_B, &point));
  EXPECT_FALSE(CastSegmentAgainstWorld({0, 0, 50}, {0, 6000, 50}, CO_LAYER_A, &point));
}

TEST_F(CollisionSpare, CastIntoTheGroundEndsAboveIt) {
  terrain_test::buildField(terrain_test::makeGrid(17, 5, 1024.0f), [](int32_t, int32_t) { return 100.0f; });
  Vector3 point;
  ASSERT_TRUE(CastSegmentAgainstWorld({100, 100, 500}, {900, 900, 50}, CO_LAYER_B, &point));
  EXPECT_FLOAT_EQ(point.z, 200.0f);
  Vector3 hit;
  ASSERT_TRUE(coSegmentHitsTerrain({500, 500, 300}, {500, 500, 0}, &hit));
  EXPECT_NEAR(hit.z, 100.0f, 1e-3);
  EXPECT_FALSE(coSegmentHitsTerrain({500, 500, 0}, {500, 500, 300}, &hit));  // from below
  EXPECT_TRUE(coSegmentTriangleHitPoint({1, 1, 5}, {1, 1, -5}, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, &hit));
  EXPECT_EQ(hit.z, 0.0f);
}

TEST_F(CollisionSpare, SegmentAgainstOneSledAndTwoSidedObjectTest) {
  TestRacer racer(1);
  racer.place({0, 1000, 0}, 3.14159265f);  // turned round: its -y face looks +y in the world
  CollisionObject* sled = makeObject(wallAt(20.0f), CO_RACER);
  sled->owner = racer.get();
  coBuildRecursiveBoundingBoxes();
  float fraction = 0;
  Vector3 normal;
  ASSERT_TRUE(coSegmentHitsRacerTree(racer.get(), {0, 1100, 50}, {0, 900, 50}, &fraction, &normal));
  EXPECT_NEAR(fraction, 0.6f, 1e-4);  // the face at local y 20 is at world y 980
  EXPECT_NEAR(normal.y, 1.0f, 1e-4);
  EXPECT_FALSE(coSegmentHitsRacerTree(racer.get(), {0, 900, 50}, {0, 1100, 50}, &fraction, &normal));
  bool front = true;
  EXPECT_TRUE(coSegmentHitsObjectTriangles(sled, {0, 30, 30}, {0, 10, 30}, &front));
  EXPECT_FALSE(front);
  EXPECT_FALSE(coSegmentHitsObjectTriangles(sled, {0, 30, 30}, {0, 25, 30}, &front));
}

TEST_F(CollisionSpare, OlderHullWalkKeepsTheNearestOfEachPoint) {
  makeObject(wallAt(0.0f), CO_LAYER_B);
  makeObject(wallAt(10.0f), CO_LAYER_B);
  coBuildRecursiveBoundingBoxes();
  TestRacer racer(0);
  racer.setHull({{0, 0, 30}, {0, 8, 30}});
  racer.sweep({0, -10, 0}, {0, 15, 0});
  HullQuery query;
  query.racer = racer.get();
  float nearest[2] = {10.5f, 10.5f};
  bool any = false;
  for (CollisionBoxNode* root = gCollisionRoots; root != nullptr; root = root->nextRoot) {
    any = coCollideHullPointsWithTree(root, &query, nearest) || any;
  }
  ASSERT_TRUE(any);
  EXPECT_FLOAT_EQ(nearest[0], 0.4f);  // from -10 to 15: the wall at 0
  EXPECT_FLOAT_EQ(nearest[1], 0.08f);  // from -2 to 23: the wall at 0
  EXPECT_FLOAT_EQ(query.nearest, 0.08f);
  EXPECT_EQ(query.pointIndex, 1);
  EXPECT_TRUE(reportedContacts().empty());
}

TEST_F(CollisionSpare, OlderGroundPatchHasAMarginOfTwoCells) {
  terrain_test::buildField(terrain_test::makeGrid(17, 5, 1024.0f), [](int32_t, int32_t) { return 100.0f; });
  coAllocContactBuffers();
  // Cells 6 .. 8 under the box each way (its last cell and one more), 4 .. 10 with the margin.
  const float box[6] = {500, 400, 500, 400, 200, 0};
  coBuildGroundPatchOld(box, 2);
  EXPECT_EQ(gGroundPatches[2]->triangleCount, 2 * 7 * 7);
  EXPECT_EQ(gGroundPatches[2]->nodeBounds[kNodeZMax], 100.0f);
  TestRacer racer(2);
  racer.setHull({{0, 0, 0}});
  racer.sweep({450, 450, 150}, {450, 450, 50});
  Vector3 normal;
  int32_t point = -1;
  float fraction = 0;
  ASSERT_TRUE(coCollideHullPointsWithGroundOld(racer.get(), &normal, &point, &fraction));
  EXPECT_FLOAT_EQ(fraction, 0.5f);
  EXPECT_EQ(normal.z, 1.0f);
}

TEST_F(CollisionSpare, ThreeProbeWalks) {
  makeObject(wallAt(0.0f), CO_LAYER_B);
  makeObject(wallAt(30.0f), CO_LAYER_B);
  coBuildRecursiveBoundingBoxes();
  ProbeQuery probes;
  probes.from[0] = {-200, -10, 50};  // misses (outside the walls in x)
  probes.to[0] = {-200, 50, 50};
  probes.from[1] = {0, 10, 30};  // meets only the wall at 30, at 0.5
  probes.to[1] = {0, 50, 30};
  probes.from[2] = {20, -30, 30};  // meets the wall at 0 at 0.75
  probes.to[2] = {20, 10, 30};
  coProbeBounds(&probes);
  EXPECT_EQ(probes.box[kNodeXMin], -200.0f);
  bool nearer = false;
  for (CollisionBoxNode* root = gCollisionRoots; root != nullptr; root = root->nextRoot) {
    nearer = coProbesNearestHitInTree(root, &probes) || nearer;
  }
  ASSERT_TRUE(nearer);
  EXPECT_FLOAT_EQ(probes.nearest, 0.5f);
  EXPECT_EQ(probes.probe, 1);
  ProbeQuery first = probes;
  first.probe = -1;
  EXPECT_TRUE(coProbesHitTree(gCollisionRoots, &first) || coProbesHitTree(gCollisionRoots->nextRoot, &first));
  EXPECT_NE(first.probe, 0);
}

}  // namespace
