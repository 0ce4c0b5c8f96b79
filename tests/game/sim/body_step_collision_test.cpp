// The body step on the collision queries' real meshes: the roll-back of a collision step that hits a
// wall three times, the stuck state of two racers that keep touching, and the contact memory filled by
// the queries and re-hit by the integrator.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/game_clock.h"
#include "game/sim/body_step.h"
#include "game/sim/vehicle_physics.h"
#include "game/sim/physical_object.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hull.h"
#include "tests/game/sim/test_body.h"
#include "tests/game/world/collision_test_support.h"

namespace {

namespace ct = collision_testing;

float gClock = 50.0f;

// A wall in the plane y = `y` across x -50..50, z 0..100, facing -y; a floor at height z facing up.
std::vector<ct::Tri> wallAt(float y) {
  return {ct::tri({-50, y, 0}, {50, y, 0}, {50, y, 100}), ct::tri({-50, y, 0}, {50, y, 100}, {-50, y, 100})};
}
std::vector<ct::Tri> floorAt(float z, float half) {
  return {ct::tri({-half, -half, z}, {half, -half, z}, {half, half, z}),
          ct::tri({-half, -half, z}, {half, half, z}, {-half, half, z})};
}

class StepOnMeshes : public ::testing::Test {
 protected:
  ct::MathTables math_;
  void SetUp() override {
    ct::resetCollisionWorld();
    installSimWorldHooks();
    gSimHooks.frameTime = [] { return gClock; };
    gFrameStep = 0.01f;
    gGameClock = 0.0f;
    gClock = 50.0f;
  }
  void TearDown() override {
    ct::resetCollisionWorld();
    gSimHooks = SimHooks{};
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
  }
  // A sled-sized racer of the local kind whose hull is placed at the body's pose.
  static void prepare(TestRacer& r, const Vector3& position) {
    r.body.position = position;
    r.body.stepLength = 0.01f;
    r.body.subStepLength = 0.001f;
    r.body.maxSteps = 1;
    r.body.maxSubSteps = 10;
    TransformHullPoints(&r.racer);
    UpdateHullBounds(&r.racer);
  }
};

// Moving at 1000 units/s toward the wall and braked to a stop within one 0.01-s collision step, the
// hull's front crosses the wall halfway along its path; re-integrated to 0.99 and 0.69 of the way to
// that point it still crosses (a braked body covers more than that share of the path), and the third
// hit leaves the body where the collision step began.
TEST_F(StepOnMeshes, ThreeWallHitsLeaveTheBodyAtTheCollisionStepsStart) {
  ct::makeObject(wallAt(-12.75f), CO_LAYER_B);
  coBuildRecursiveBoundingBoxes();
  TestRacer r;
  gLocalPlayer = &r.racer;
  r.giveBoxHull(5.0f, 5.0f, 5.0f, 4);
  prepare(r, Vector3{0.0f, -20.0f, 50.0f});
  r.body.velocity = r.body.localVelocity = Vector3{0.0f, 1000.0f, 0.0f};
  r.body.constantForce = Vector3{0.0f, -250.0f * 1000.0f / 0.01f, 0.0f};

  r.body.step(0.01f);
  ASSERT_FALSE(r.body.collideCalls.empty());
  const CollideCall& first = r.body.collideCalls[0];
  EXPECT_TRUE(first.collided);
  EXPECT_FALSE(first.hitRacer);
  EXPECT_NEAR(first.used, 0.39f * 0.5f * 0.01f, 1e-4f);
  // At the step's start, pushed 2 units back out along the wall's normal.
  EXPECT_EQ(first.position.x, 0.0f);
  EXPECT_EQ(first.position.y, -22.0f);
  EXPECT_EQ(first.position.z, 50.0f);
  EXPECT_EQ(r.racer.sim.racerContact, 0);
  EXPECT_FLOAT_EQ(r.racer.sim.impactDecayRate, 6.0f);
  EXPECT_EQ(r.racer.sim.contactState, 0);  // only racers that keep touching get stuck
  ASSERT_FALSE(r.body.impacts.empty());
  EXPECT_GT(r.body.impacts[0].normalSpeed, 0.0f);
  EXPECT_LT(r.body.velocity.y, 1000.0f);  // answered with an impulse
}

// The same against another racer's sled: both racers get contact state 3 and their stuck timers grow
// by the frame step; the step stops after that collision step.
TEST_F(StepOnMeshes, RacersThatKeepTouchingGetStuck) {
  TestRacer a(0, kRacerLocal), b(1, kRacerNetwork);
  gLocalPlayer = &a.racer;
  gNetworkGame = 1;  // plain masses
  const std::vector<ct::Tri> sled = {
      ct::tri({15, -30, -5}, {15, 30, -5}, {15, -30, 30}), ct::tri({15, 30, -5}, {15, 30, 30}, {15, -30, 30}),
      ct::tri({-15, -30, -5}, {-15, -30, 30}, {-15, 30, -5}), ct::tri({-15, 30, -5}, {-15, -30, 30}, {-15, 30, 30})};
  ct::makeObject(sled, CO_RACER)->owner = &a.racer;
  ct::makeObject(sled, CO_RACER)->owner = &b.racer;
  coBuildRecursiveBoundingBoxes();
  const std::vector<Vector3> hull = {{-20, -20, 0}, {20, -20, 0}, {-20, 20, 0}, {20, 20, 0}, {0, 0, 20}};
  for (TestRacer* r : {&a, &b}) {
    r->hull.assign(hull.size(), HullPoint{});
    for (size_t i = 0; i < hull.size(); ++i) r->hull[i].local = hull[i];
    r->racer.sim.hullPoints = r->hull.data();
    r->racer.sim.hullPointCount = static_cast<int16_t>(hull.size());
  }
  a.racer.next = &b.racer;
  gPlayerList = &a.racer;
  // a's right points (x + 20) start at -20 and brake to a stop 4.5 units on; b's -x wall stands
  // halfway, at -17.75 (and b's left points meet a's +x wall as early).
  prepare(a, Vector3{-40.0f, 0.0f, 0.0f});
  prepare(b, Vector3{-2.75f, 0.0f, 0.0f});
  a.body.velocity = a.body.localVelocity = Vector3{1000.0f, 0.0f, 0.0f};
  a.body.constantForce = Vector3{-250.0f * 1000.0f / 0.01f, 0.0f, 0.0f};

  a.body.step(0.01f);
  ASSERT_EQ(a.body.collideCalls.size(), 1u);  // a contact with a racer ends the frame's steps
  EXPECT_TRUE(a.body.collideCalls[0].collided);
  EXPECT_TRUE(a.body.collideCalls[0].hitRacer);
  EXPECT_EQ(a.racer.sim.contactState, 3);
  EXPECT_EQ(b.racer.sim.contactState, 3);
  EXPECT_FLOAT_EQ(a.racer.sim.stuckTimer, 0.01f);
  EXPECT_FLOAT_EQ(b.racer.sim.stuckTimer, 0.01f);
  EXPECT_EQ(a.racer.sim.lastContact, &b.racer);
  EXPECT_EQ(b.racer.sim.lastContact, &a.racer);
  EXPECT_EQ(b.racer.sim.racerContact, 1);
  EXPECT_EQ(b.racer.sim.inContact, 1);
  EXPECT_GE(b.body.responses, 1);  // b's contact mode set too
  EXPECT_GT(b.body.velocity.x, 0.0f);  // pushed on by a
}

// A body resting on a floor: the queries remember the floor's triangle on the touching hull points;
// the next step's integration re-hits it with one segment test, which marks the racer stuck against
// it, and refreshes its expiry.
TEST_F(StepOnMeshes, RememberedFloorIsReHitByTheIntegrator) {
  ct::makeObject(floorAt(0.0f, 500.0f), CO_LAYER_B | CO_GROUND);
  coBuildRecursiveBoundingBoxes();
  TestRacer r;
  gLocalPlayer = &r.racer;
  r.giveBoxHull(10.0f, 20.0f, 5.0f, 4);
  RacerSimBlock& sim = r.racer.sim;
  sim.contactHoldTime = 0.2f;
  sim.contactProbeDepth = 10.0f;
  prepare(r, Vector3{0.0f, 0.0f, 6.0f});
  r.body.velocity = r.body.localVelocity = Vector3{0.0f, 0.0f, -300.0f};

  r.body.step(0.01f);  // falls through the floor's plane: found by the hull search, remembered
  int remembered = 0;
  for (const HullPoint& p : r.hull) {
    for (int k = 0; k < sim.contactRingCapacity; ++k) remembered += p.contacts[k].expiry > gClock ? 1 : 0;
  }
  EXPECT_GE(remembered, 4);  // the four low corners
  const RememberedContact& entry = r.hull[0].contacts[r.hull[0].contactWrite];
  EXPECT_EQ(entry.kind, 1);  // the floor's ground bit
  EXPECT_EQ(entry.body, nullptr);
  EXPECT_FLOAT_EQ(entry.normal.z, 1.0f);

  gClock += 0.01f;
  r.body.velocity = r.body.localVelocity = Vector3{0.0f, 0.0f, -30.0f};
  r.body.step(0.01f);
  EXPECT_EQ(sim.stuckCounter, 2);  // held by its remembered contacts
  EXPECT_FLOAT_EQ(sim.impactLevel > 0.0f ? 1.0f : 0.0f, 1.0f);
  EXPECT_GT(r.hull[0].contacts[r.hull[0].contactWrite].expiry, gClock + 0.15f);  // refreshed
  for (float v : {r.body.position.x, r.body.position.y, r.body.position.z, r.body.velocity.z}) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
