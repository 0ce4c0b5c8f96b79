// The collision queries on small hand-made scenes: segment queries with their ground modes and
// layers, the nearby list's filters, the hull search against objects, sleds, the ground patch and
// balls, the portals and soft objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/settings/game_settings.h"
#include "engine/scene/instance.h"
#include "game/world/collision_queries.h"
#include "tests/game/support/terrain_test_support.h"
#include "tests/game/world/collision_test_support.h"

namespace {

// The hull pushes the collision queries hand to the sled body's seam entry.
struct Push {
  GameObject* racer;
  Vector3 normal;
  Vector3 offset;
};
std::vector<Push> gPushes;
void recordPush(GameObject* racer, const Vector3* normal, const Vector3* offset) {
  gPushes.push_back(Push{racer, *normal, *offset});
}

using namespace collision_testing;

// A wall in the plane y = 0 from x -50..50, z 0..100, facing -y (hit by segments moving +y).
std::vector<Tri> wall(float y = 0.0f) {
  return {tri({-50, y, 0}, {50, y, 0}, {50, y, 100}), tri({-50, y, 0}, {50, y, 100}, {-50, y, 100})};
}
// A floor at height z over x, y -50..50, facing up.
std::vector<Tri> floorAt(float z, float half = 50.0f) {
  return {tri({-half, -half, z}, {half, -half, z}, {half, half, z}), tri({-half, -half, z}, {half, half, z}, {-half, half, z})};
}

class CollisionQueries : public ::testing::Test {
 protected:
  MathTables math_;
  void SetUp() override { resetCollisionWorld(); }
  void TearDown() override {
    resetCollisionWorld();
    releaseTerrainField();
    gGameSettings.ghost_mode = 0;
  }
  // A flat height field of 16 x 16 cells of 64 at the given height.
  static void flatGround(float height) {
    terrain_test::buildField(terrain_test::makeGrid(17, 5, 1024.0f), [height](int32_t, int32_t) { return height; });
  }
  static bool segment(Vector3 p0, Vector3 p1, uint8_t mask, int16_t groundMode, float* fraction = nullptr,
                      Vector3* normal = nullptr, GameObject** racer = nullptr, uint8_t firstHitOnly = 0) {
    float f = -1.0f;
    Vector3 n;
    GameObject* r = nullptr;
    const bool hit = CollideSegmentWithObjects(p0, p1, 1, 1, groundMode, firstHitOnly, mask, nullptr, 0, &f, &n, &r);
    if (fraction) *fraction = f;
    if (normal) *normal = n;
    if (racer) *racer = r;
    return hit;
  }
};

TEST_F(CollisionQueries, GroundModes) {
  flatGround(100.0f);
  coBuildRecursiveBoundingBoxes();
  const struct {
    Vector3 p0, p1;
    int16_t mode;
    bool hit;
    float fraction;
  } cases[] = {
      {{500, 500, 150}, {500, 500, 90}, 2, true, 0.75f},   // only the end sample below
      {{500, 500, 150}, {500, 500, 10}, 2, true, 0.25f},   // three samples below
      {{500, 500, 90}, {500, 500, 30}, 2, true, 0.0f},     // all four
      {{500, 500, 150}, {500, 500, 110}, 2, false, 0.0f},  // above the ground
      {{500, 500, 150}, {500, 500, 90}, 1, true, 0.0f},
      {{500, 500, 150}, {500, 500, 90}, 0, false, 0.0f},
  };
  for (const auto& c : cases) {
    float fraction = -1;
    Vector3 normal;
    EXPECT_EQ(segment(c.p0, c.p1, CO_LAYER_B, c.mode, &fraction, &normal), c.hit) << c.p1.z << " mode " << c.mode;
    if (c.hit) {
      EXPECT_FLOAT_EQ(fraction, c.fraction);
      EXPECT_EQ(normal.z, 1.0f);
    }
    // Layer A never sees the ground.
    EXPECT_FALSE(segment(c.p0, c.p1, CO_LAYER_A, c.mode));
  }
  // First hit only: true, outputs untouched.
  float fraction = 7.0f;
  Vector3 normal{3, 3, 3};
  EXPECT_TRUE(CollideSegmentWithObjects({500, 500, 150}, {500, 500, 90}, 1, 1, 2, 1, CO_LAYER_B, nullptr, 0, &fraction,
                                        &normal, nullptr));
  EXPECT_EQ(fraction, 7.0f);
  EXPECT_EQ(normal.x, 3.0f);
}

TEST_F(CollisionQueries, SegmentsSeeTheirLayerFromTheFrontOnly) {
  makeObject(wall(0.0f), CO_LAYER_B);
  makeObject(wall(20.0f), CO_LAYER_A);
  makeObject(wall(40.0f), CO_LAYER_B | CO_DISABLED);
  makeObject(wall(60.0f), CO_LAYER_B | CO_SOFT);
  makeObject(wall(-20.0f), CO_LAYER_B | CO_PORTAL_TO_A);
  coBuildRecursiveBoundingBoxes();
  float fraction = 0;
  Vector3 normal;
  ASSERT_TRUE(segment({0, -10, 30}, {0, 90, 30}, CO_LAYER_B, 0, &fraction, &normal));
  EXPECT_FLOAT_EQ(fraction, 0.1f);
  EXPECT_FLOAT_EQ(normal.y, -1.0f);
  ASSERT_TRUE(segment({0, -10, 30}, {0, 90, 30}, CO_LAYER_A, 0, &fraction));
  EXPECT_FLOAT_EQ(fraction, 0.3f);
  // Beyond the layer-B wall nothing of layer B is seen: disabled, soft and portal objects are not.
  EXPECT_FALSE(segment({0, 10, 30}, {0, 90, 30}, CO_LAYER_B, 0));
  // From behind the wall, leaving through its front side: no hit.
  EXPECT_FALSE(segment({0, 5, 30}, {0, -5, 30}, CO_LAYER_B, 0));
  // testObjects clear: nothing.
  EXPECT_FALSE(CollideSegmentWithObjects({0, -10, 30}, {0, 90, 30}, 0, 1, 0, 0, CO_LAYER_B, nullptr, 0, &fraction,
                                         &normal, nullptr));
  // An explicit node array: only its entries.
  CollisionBoxNode* layerA = gCollisionRoots->nextRoot->nextRoot->nextRoot;  // second object made
  ASSERT_EQ(layerA->object->classFlags, CO_LAYER_A);
  EXPECT_FALSE(CollideSegmentWithObjects({0, -10, 30}, {0, 90, 30}, 1, 1, 0, 0, CO_LAYER_B, &layerA, 1, &fraction,
                                         &normal, nullptr));
  EXPECT_TRUE(CollideSegmentWithObjects({0, -10, 30}, {0, 90, 30}, 1, 1, 0, 0, CO_LAYER_A, &layerA, 1, &fraction,
                                        &normal, nullptr));
  EXPECT_FALSE(CollideSegmentWithObjects({0, -10, 30}, {0, 90, 30}, 1, 1, 0, 0, CO_LAYER_A, &layerA, 0, &fraction,
                                         &normal, nullptr));
}

TEST_F(CollisionQueries, SegmentAgainstASledInItsFrame) {
  TestRacer other(2);
  other.setHull({{-20, -20, 0}, {20, 20, 40}});
  other.place({1000, 1000, 0}, 1.5708f);  // turned a quarter
  TransformHullPoints(other.get());
  other.updateHullBox();
  CollisionObject* sled = makeObject(wall(0.0f), CO_RACER);  // in the sled's frame: faces -y
  sled->owner = other.get();
  coBuildRecursiveBoundingBoxes();
  // The sled's -y face turned a quarter about z faces +x or -x in the world; one of the two
  // directions along x hits it.
  float fraction = 0;
  Vector3 normal;
  GameObject* hitRacer = nullptr;
  const bool fromLow = segment({900, 1000, 30}, {1100, 1000, 30}, CO_LAYER_B, 0, &fraction, &normal, &hitRacer);
  const bool fromHigh = segment({1100, 1000, 30}, {900, 1000, 30}, CO_LAYER_B, 0, &fraction, &normal, &hitRacer);
  ASSERT_NE(fromLow, fromHigh);
  EXPECT_EQ(hitRacer, other.get());
  EXPECT_FLOAT_EQ(fraction, 0.5f);
  EXPECT_NEAR(std::fabs(normal.x), 1.0f, 1e-5);
  // Off the track: not seen.
  other->sim.onTrack = 0;
  EXPECT_FALSE(segment({900, 1000, 30}, {1100, 1000, 30}, CO_LAYER_B, 0) ||
               segment({1100, 1000, 30}, {900, 1000, 30}, CO_LAYER_B, 0));
}

TEST_F(CollisionQueries, NearbyListFiltersAndGrows) {
  TestRacer racer(0), onTrack(1), offTrack(2), farAway(3);
  racer.place({0, 0, 0});
  onTrack.setHull({{0, 0, 0}});
  offTrack.setHull({{0, 0, 0}});
  farAway.setHull({{0, 0, 0}});
  onTrack.place({100, 0, 0});
  offTrack.place({0, 100, 0});
  farAway.place({2000, 0, 0});
  offTrack->sim.onTrack = 0;
  for (TestRacer* r : {&onTrack, &offTrack, &farAway}) {
    TransformHullPoints(r->get());
    r->updateHullBox();
  }
  racer.setHull({{0, 0, 0}});
  for (TestRacer* r : {&racer, &onTrack, &offTrack, &farAway}) makeObject(wall(), CO_RACER)->owner = r->get();
  // 120 small objects inside the area, one outside.
  for (int i = 0; i < 120; ++i) makeObject(floorAt(static_cast<float>(i), 5.0f), CO_LAYER_B);
  makeObject(floorAt(900.0f, 5.0f), CO_LAYER_B);
  coBuildRecursiveBoundingBoxes();
  // A grid mesh too.
  gCollisionGrid = new CollisionGrid(1000.0f, 1000.0f, 10, 10, 4);
  Stream square = streamOf(floorAt(0.0f, 20.0f), qv_FlatPoly);
  qv_Shape shape{};
  shape.dots = square.dots.data();
  shape.dotCount = 6;
  shape.prims = square.words.data();
  shape.primCount = 2;
  qv_Instance instance{};
  instance.shape = &shape;
  instance.pos.x = instance.pos.y = 50.0f;
  const float box[6] = {30, 70, -5, 5, 30, 70};
  ASSERT_TRUE(gCollisionGrid->addMesh(&instance, &shape, box, 4));

  UpdatePlayerCollisionArea(racer.get());
  EXPECT_EQ(racer->areaBox[kNodeXMax], 400.0f);
  EXPECT_EQ(racer->areaBox[kNodeZMin], -400.0f);
  ASSERT_EQ(racer->nearbyCount, 1 + 120 + 1);
  EXPECT_GE(racer->nearbyCapacity, 122);
  int racers = 0;
  for (int32_t i = 0; i < racer->nearbyCount; ++i) {
    const CollisionObject* o = racer->nearby[i]->object;
    if ((o->classFlags & CO_RACER) != 0) {
      ++racers;
      EXPECT_EQ(o->owner, onTrack.get());
    }
  }
  EXPECT_EQ(racers, 1);
  EXPECT_EQ(racer->nearby[racer->nearbyCount - 1], gCollisionGrid->root(0));  // the grid's come last
}

TEST_F(CollisionQueries, HullAgainstObjectsReportsEveryContactAndTheNearest) {
  makeObject(floorAt(0.0f), CO_LAYER_B | CO_GROUND);
  makeObject(floorAt(-20.0f), CO_LAYER_B);
  TestRacer racer(0);
  racer.setHull({{-10, 0, 0}, {10, 0, 0}, {0, 10, 5}});
  makeObject(wall(), CO_RACER)->owner = racer.get();
  coBuildRecursiveBoundingBoxes();
  racer.sweep({0, 0, 8}, {0, 0, -12});
  UpdatePlayerCollisionArea(racer.get());
  Vector3 normal;
  int32_t point = -1, kind = -1;
  uint8_t near = 0, fromSelf = 0;
  float fraction = 0;
  GameObject* other = racer.get();
  ASSERT_TRUE(CollideRacerHull(racer.get(), &normal, &point, &near, &fromSelf, &fraction, &other, &kind, 1));
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(kind, 1);  // the CO_GROUND floor
  EXPECT_EQ(fromSelf, 1);
  EXPECT_EQ(near, 1);
  EXPECT_FLOAT_EQ(fraction, 0.4f);  // the two low points cross the floor at 0 at 8 / 20, the third later
  EXPECT_EQ(normal.z, 1.0f);
  // Ties replace: the later of the two points crossing at 0.5 is the nearest's point.
  EXPECT_EQ(point, 1);
  // Every crossing was reported to the body as it was found.
  const auto& contacts = reportedContacts();
  ASSERT_GE(contacts.size(), 2u);
  EXPECT_EQ(contacts[0].body, &racer.body);
  EXPECT_EQ(contacts[0].other, nullptr);
  EXPECT_EQ(contacts[0].kind, 1);
  EXPECT_EQ(contacts[0].ownPoint, 1);
  EXPECT_EQ(contacts[0].normal.z, 1.0f);
  // A disabled floor is seen by nothing.
  for (CollisionObject* o = gCollisionObjects; o != nullptr; o = o->next) o->classFlags |= CO_DISABLED;
  EXPECT_FALSE(CollideRacerHull(racer.get(), &normal, &point, &near, &fromSelf, &fraction, &other, &kind, 1));
}

TEST_F(CollisionQueries, SledsMeetUnlessGhostsInALocalRace) {
  TestRacer a(0), b(1);
  const std::vector<Vector3> hull = {{-10, -20, 0}, {10, -20, 0}, {-10, 20, 0}, {10, 20, 0}, {0, 0, 20}};
  a.setHull(hull);
  b.setHull(hull);
  // b's sled: a box-like wall set around its origin, facing out (+-x walls).
  std::vector<Tri> sledTris = {tri({15, -30, -5}, {15, 30, -5}, {15, -30, 30}), tri({15, 30, -5}, {15, 30, 30}, {15, -30, 30}),
                               tri({-15, -30, -5}, {-15, -30, 30}, {-15, 30, -5}), tri({-15, 30, -5}, {-15, -30, 30}, {-15, 30, 30})};
  makeObject(sledTris, CO_RACER)->owner = a.get();
  makeObject(sledTris, CO_RACER)->owner = b.get();
  coBuildRecursiveBoundingBoxes();
  b.sweep({0, 0, 0}, {0, 0, 0});
  // a moves from the left into b: its right points pass b's -x wall.
  a.sweep({-40, 0, 0}, {-20, 0, 0});
  UpdatePlayerCollisionArea(a.get());
  auto hit = [&](int32_t* kind, GameObject** other, uint8_t* fromSelf) {
    Vector3 normal;
    int32_t point;
    uint8_t near;
    float fraction;
    return CollideRacerHull(a.get(), &normal, &point, &near, fromSelf, &fraction, other, kind, 0);
  };
  int32_t kind = -1;
  GameObject* other = nullptr;
  uint8_t fromSelf = 9;
  ASSERT_TRUE(hit(&kind, &other, &fromSelf));
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(other, b.get());
  gGameSettings.ghost_mode = 1;
  EXPECT_FALSE(hit(&kind, &other, &fromSelf));
  EXPECT_EQ(other, nullptr);
  gNetworkGame = 1;
  EXPECT_TRUE(hit(&kind, &other, &fromSelf));
  EXPECT_EQ(kind, 2);
  // The other sled far above, or without track counters: no contact.
  b->sim.farAbove = 1;
  EXPECT_FALSE(hit(&kind, &other, &fromSelf));
  b->sim.farAbove = 0;
  a->sim.trackCounters = 0;
  EXPECT_FALSE(hit(&kind, &other, &fromSelf));
}

TEST_F(CollisionQueries, GroundPatchUnderTheHull) {
  flatGround(100.0f);
  coClearContactTable();
  coAllocContactBuffers();
  TestRacer racer(4);
  racer.setHull({{0, 0, 0}});
  racer.sweep({300, 300, 90}, {300, 300, 70});  // contact surface at 100 - 20 = 80
  Vector3 normal;
  int32_t point = -1, kind = -1;
  uint8_t near = 0, fromSelf = 0;
  float fraction = 0;
  GameObject* other = nullptr;
  ASSERT_TRUE(CollideRacerHull(racer.get(), &normal, &point, &near, &fromSelf, &fraction, &other, &kind, 0));
  EXPECT_EQ(kind, 1);
  EXPECT_FLOAT_EQ(fraction, 0.5f);
  CollisionObject* patch = gGroundPatches[4];
  EXPECT_GT(patch->triangleCount, 0);
  EXPECT_EQ(patch->nodeBounds[kNodeZMax], 80.0f);
  // snow_map off: the fixed depth is taken off too.
  snow_map = 0;
  snow_depth = 15.0f;
  racer.sweep({300, 300, 70}, {300, 300, 60});
  EXPECT_TRUE(CollideRacerHull(racer.get(), &normal, &point, &near, &fromSelf, &fraction, &other, &kind, 0));
  EXPECT_FLOAT_EQ(fraction, 0.5f);  // at 65
  // A racer pulled along its path with the track on the snow tests the ground only when its rider
  // is down.
  racer->sim.followsTarget = 1;
  racer->sim.trackContact = 1;
  EXPECT_FALSE(CollideRacerHull(racer.get(), &normal, &point, &near, &fromSelf, &fraction, &other, &kind, 0));
  gWorldHooks.riderInStates6to9 = [](GameObject*) { return true; };
  EXPECT_TRUE(CollideRacerHull(racer.get(), &normal, &point, &near, &fromSelf, &fraction, &other, &kind, 0));
  // Layer A: no ground.
  racer->collisionMask = static_cast<uint16_t>(CO_LAYER_A);
  EXPECT_FALSE(CollideRacerHull(racer.get(), &normal, &point, &near, &fromSelf, &fraction, &other, &kind, 0));
}

TEST_F(CollisionQueries, GroundPatchStopsAt256Triangles) {
  flatGround(100.0f);
  coAllocContactBuffers();
  // Cells 0 .. 8 each way (the box's last cell and one more): 81 cells of 2 triangles. Cells 0 .. 12:
  // 169 cells would make 338: the patch is full at 256.
  const float small[6] = {8 * 64.0f - 1, 0, 8 * 64.0f - 1, 0, 200, 0};
  coBuildGroundPatch(small, 0);
  EXPECT_EQ(gGroundPatches[0]->triangleCount, 2 * 9 * 9);
  const float big[6] = {12 * 64.0f - 1, 0, 12 * 64.0f - 1, 0, 200, 0};
  coBuildGroundPatch(big, 0);
  EXPECT_EQ(gGroundPatches[0]->triangleCount, 256);
  // Only ground above the box's bottom is taken.
  const float high[6] = {12 * 64.0f - 1, 0, 12 * 64.0f - 1, 0, 200, 90};
  coBuildGroundPatch(high, 0);
  EXPECT_EQ(gGroundPatches[0]->triangleCount, 0);
  EXPECT_EQ(gGroundPatches[0]->nodeBounds[kNodeZMin], 80.0f);
}

TEST_F(CollisionQueries, PortalsSwitchLayersAndOnlyTheViewedRacerRemarks) {
  // Portal to A in the plane y = 0, facing -y: crossing it moving +y comes from its front.
  makeObject(wall(0.0f), CO_LAYER_B | CO_PORTAL_TO_A)->portalOffset = Vector3{0, 500, 0};
  coBuildRecursiveBoundingBoxes();
  TestRacer racer(0);
  racer.setHull({{0, 0, 0}});
  racer.sweep({0, -10, 30}, {0, 10, 30});
  UpdatePlayerCollisionArea(racer.get());
  CheckLayerTriggers(racer.get());
  EXPECT_EQ(racer->collisionMask, CO_LAYER_A);
  EXPECT_EQ(racer->portalPassed, 1);
  EXPECT_EQ(racer->portalOffset.y, 500.0f);
  EXPECT_EQ(gCollisionHookRecord.markedA + gCollisionHookRecord.markedB, 0);  // not the viewed racer
  // Back from behind: layer B, the flag cleared.
  gViewedRacer = racer.get();
  racer.sweep({0, 10, 30}, {0, -10, 30});
  CheckLayerTriggers(racer.get());
  EXPECT_EQ(racer->collisionMask, CO_LAYER_B);
  EXPECT_EQ(racer->portalPassed, 0);
  EXPECT_EQ(gCollisionHookRecord.markedB, 1);
  EXPECT_EQ(gCollisionHookRecord.markedA, 0);
  // A portal is no obstacle for segment queries, but hull points do collide with it.
  EXPECT_FALSE(segment({0, -10, 30}, {0, 10, 30}, CO_LAYER_B, 0));
}

TEST_F(CollisionQueries, SoftObjectsGiveNoContactOnlyATouch) {
  makeObject(wall(0.0f), CO_LAYER_B | CO_SOFT);
  coBuildRecursiveBoundingBoxes();
  TestRacer racer(0);
  racer.setHull({{0, 0, 0}, {0, 5, 0}});
  racer.sweep({0, -10, 30}, {0, 10, 30});
  UpdatePlayerCollisionArea(racer.get());
  Vector3 normal;
  int32_t point, kind;
  uint8_t near, fromSelf;
  float fraction;
  GameObject* other;
  EXPECT_FALSE(CollideRacerHull(racer.get(), &normal, &point, &near, &fromSelf, &fraction, &other, &kind, 1));
  EXPECT_TRUE(reportedContacts().empty());
  EXPECT_TRUE(HullTouchesSoftObject(racer.get()));
  racer->collisionMask = static_cast<uint16_t>(CO_LAYER_A);
  EXPECT_FALSE(HullTouchesSoftObject(racer.get()));
}

TEST_F(CollisionQueries, BallInTheTablePushesAHullPointOut) {
  TestRacer racer(0);
  racer.setHull({{0, 0, 0}, {100, 0, 0}});
  racer.sweep({0, 0, 0}, {0, 0, 0});
  gWorldHooks.bodyVelocity = [](GameObject*) { return Vector3{0, 100, 0}; };
  CollisionBall& ball = gCollisionBalls[0];
  ball = CollisionBall{};
  ball.size = 2.0f;  // radius 2 x 52 + 25 = 129
  ball.centre = Vector3{0, 100, 0};
  const float box[6] = {200, -200, 300, -100, 200, -200};
  std::copy(box, box + 6, ball.box);
  gCollisionBallCount = 1;
  Vector3 normal;
  int32_t point = -1, kind = -1;
  uint8_t near = 0, fromSelf = 0;
  float fraction = 9;
  GameObject* other = nullptr;
  gPushes.clear();
  gWorldHooks.applySledCollisionImpulse = recordPush;
  ASSERT_TRUE(CollideRacerHull(racer.get(), &normal, &point, &near, &fromSelf, &fraction, &other, &kind, 0));
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(point, 0);  // the second point lies outside the sphere
  EXPECT_EQ(near, 1);
  EXPECT_EQ(fraction, 0.0f);
  EXPECT_FLOAT_EQ(normal.y, -1.0f);
  ASSERT_EQ(gPushes.size(), 1u);
  EXPECT_FLOAT_EQ(gPushes[0].normal.y, -29.0f);  // depth 129 - 100
  EXPECT_EQ(gPushes[0].offset.x, 0.0f);
  gWorldHooks.applySledCollisionImpulse = nullptr;
  // The body approaches at 100 along -normal: s = -100, the ball gains 190 away from it.
  EXPECT_FLOAT_EQ(ball.velocity.y, 190.0f);
  // objectsOnly skips the balls.
  EXPECT_FALSE(CollideRacerHull(racer.get(), &normal, &point, &near, &fromSelf, &fraction, &other, &kind, 1));
  gCollisionBallCount = 0;
}

TEST_F(CollisionQueries, NearestAmongTheNearbyObjects) {
  makeObject(wall(30.0f), CO_LAYER_B);
  makeObject(wall(10.0f), CO_LAYER_B);
  makeObject(wall(20.0f), CO_LAYER_A);
  coBuildRecursiveBoundingBoxes();
  TestRacer racer(0);
  racer.place({0, 0, 0});
  GameObject* ref = racer.get();
  float fraction = 0;
  CollisionTriangle t{};
  // No list yet: the roots of the race.
  ASSERT_TRUE(CollideSegmentWithNearbyObjects({0, 0, 30}, {0, 100, 30}, &fraction, &ref, &t));
  EXPECT_FLOAT_EQ(fraction, 0.1f);
  EXPECT_EQ(t.a[1], 10.0f);
  UpdatePlayerCollisionArea(racer.get());
  ASSERT_TRUE(CollideSegmentWithNearbyObjects({0, 15, 30}, {0, 115, 30}, &fraction, &ref, &t));
  EXPECT_FLOAT_EQ(fraction, 0.15f);
  racer->nearbyCount = 0;
  EXPECT_FALSE(CollideSegmentWithNearbyObjects({0, 0, 30}, {0, 100, 30}, &fraction, &ref, &t));
}

}  // namespace
