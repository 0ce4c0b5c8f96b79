// The vehicle physics at start-up, the per-frame racer counters and the hull box.
#include "game/sim/vehicle_physics.h"

#include <gtest/gtest.h>

#include "game/racer/game_object.h"
#include "game/settings/physics_tunables.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/surface_contact.h"
#include "game/sim/physical_object.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"

namespace {

// Checks start-up, the per-frame counters and the hull box through the global tables and pointers
// they work on. Start-up writes global tables, tuning and the body list, while the counters walk
// the racers from gPlayerList through next and treat gLocalPlayer separately. Because all of this
// outlives a test, the fixture resets the tunables before and after, deletes the list and clears
// the racer pointers, which would otherwise refer to locals of a finished test.
struct VehiclePhysics : ::testing::Test {
  void SetUp() override { resetPhysicsTunables(); }
  void TearDown() override {
    DeletePhysicalObjectList();
    resetPhysicsTunables();
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
    gFrameStep = 0.0f;
  }
};

TEST_F(VehiclePhysics, StartUpFillsTheTablesTheListTheBackupAndTheTuning) {
  // Each of these differs from the value expected after start-up (model 0, studs 1, clutch 0), so
  // the later checks prove that start-up overwrites them.
  gSledTuning.setModel(2);
  gSledTuning.setStuds(0);
  gSledTuning.setClutch(2);
  InitVehiclePhysics();
  // Kept to compare with the pointer after the second start-up, which must not replace a list that
  // may already hold bodies.
  PhysicalObjectList* list = gPhysicalObjectList;
  ASSERT_NE(list, nullptr);

  const struct {
    int row;
    Vector3 weights;
    float friction;
  } rows[] = {{0, {0.09f, 0.09f, 0.09f}, 0.05f}, {2, {0.03f, 0.09f, 0.05f}, 0.05f}, {3, {0.1f, 0.1f, 0.1f}, 0.2f},
              {4, {1, 1, 1}, 0.4f},                {7, {1, 1, 1}, 0.2f},                {8, {0.02f, 0.02f, 0.02f}, 0.2f}};
  for (const auto& r : rows) {
    EXPECT_EQ(gBodyModeWeights[r.row].x, r.weights.x) << r.row;
    EXPECT_EQ(gBodyModeWeights[r.row].y, r.weights.y) << r.row;
    EXPECT_EQ(gBodyModeWeights[r.row].z, r.weights.z) << r.row;
    EXPECT_EQ(gBodyModeFriction[r.row], r.friction) << r.row;
  }
  EXPECT_EQ(gSpareBodyGroups[1][3], 12.18f);
  EXPECT_EQ(gSpareBodyGroups[2][1], 0.000009f);
  EXPECT_EQ(gSpareBodyGroups[3][5], 1.12f);
  EXPECT_EQ(gSpareBodyValue, 14.0f);

  // The base constants are the backup copy; the contact rows below are filled by the same call.
  EXPECT_EQ(gBaseConstants.powTrainFric, 402400.0f);
  EXPECT_EQ(gBaseConstants.topSpeed, 140.0f);
  EXPECT_EQ(gDefaultContact.trackFriction, 402400.0f);
  EXPECT_EQ(gSurfaceContact[1].skiFriction, 283000.0f);

  EXPECT_EQ(gSledTuning.getModel(), 0);
  EXPECT_EQ(gSledTuning.getLugHeight(), 0);
  EXPECT_EQ(gSledTuning.getStuds(), 1);
  EXPECT_EQ(gSledTuning.getFrontCouple(), 0);
  EXPECT_EQ(gSledTuning.getStabilizerStiffness(), 0);
  EXPECT_EQ(gSledTuning.getClutch(), 0);

  InitVehiclePhysics();  // a second start-up keeps the list
  EXPECT_EQ(gPhysicalObjectList, list);
  // Deleting the list leaves its bodies to their racers (the sanitizer sees a double free otherwise).
  GameObject racer;
  auto* body = new PhysicalKVShipObject(250.0f, Vector3{1, 1, 1}, 1, 9, &racer);
  list->add(body);
  DeletePhysicalObjectList();
  EXPECT_EQ(gPhysicalObjectList, nullptr);
  // Reads the body after its list has gone, which is valid only because the list does not own it;
  // the test deletes it itself below.
  EXPECT_EQ(body->getOwner(), &racer);
  delete body;
  DeletePhysicalObjectList();  // safe again
}

TEST_F(VehiclePhysics, FrameCountersKeepTheContactPartnerWhileTheyLast) {
  GameObject local, other, partner;
  // The walk covers local and then other; partner is only pointed at and is not in the list.
  local.next = &other;
  gPlayerList = &local;
  gLocalPlayer = &local;
  gFrameStep = 0.25f;
  local.sim.localFrameFlag = 1;
  for (GameObject* r : {&local, &other}) {
    r->sim.frameHit = 1;
    r->sim.frameHitObject = &partner;
    r->sim.lastContact = &partner;
    r->sim.contactPartnerFrames = 2;
    r->sim.effectTimer = 0.3f;
  }
  // Only the partner countdown depends on trackCounters: other still loses its frame hit below,
  // but keeps its count of 2 and its partner.
  other.sim.trackCounters = 0;
  local.sim.trackCounters = 1;

  tickRacerFrameCounters();
  EXPECT_EQ(local.sim.localFrameFlag, 0);
  EXPECT_EQ(local.sim.frameHit, 0);
  EXPECT_EQ(other.sim.frameHitObject, nullptr);
  EXPECT_EQ(local.sim.contactPartnerFrames, 1);
  EXPECT_EQ(local.sim.lastContact, &partner);
  EXPECT_EQ(other.sim.contactPartnerFrames, 2);  // not counted without trackCounters
  // The timer drops by the frame step: 0.3 - 0.25 = 0.05.
  EXPECT_FLOAT_EQ(local.sim.effectTimer, 0.05f);

  tickRacerFrameCounters();
  EXPECT_EQ(local.sim.contactPartnerFrames, 0);
  // The partner is dropped in the same frame in which the count goes from 1 to 0, not one frame
  // later.
  EXPECT_EQ(local.sim.lastContact, nullptr);
  EXPECT_EQ(other.sim.lastContact, &partner);
  // A timer still above 0 loses the whole step, so 0.05 becomes -0.2 and is not held at 0.
  EXPECT_FLOAT_EQ(local.sim.effectTimer, -0.2f);
  tickRacerFrameCounters();
  EXPECT_FLOAT_EQ(local.sim.effectTimer, -0.2f);  // stops below 0

  // Without racers the local racer's flag is still cleared.
  gPlayerList = nullptr;
  // Raised again because the first tick cleared it; the empty racer list must not keep the local
  // racer from being handled.
  local.sim.localFrameFlag = 1;
  tickRacerFrameCounters();
  EXPECT_EQ(local.sim.localFrameFlag, 0);
  gLocalPlayer = nullptr;
  tickRacerFrameCounters();  // and nothing happens without a local racer
  racerFrameHookNoop(&local);
}

TEST_F(VehiclePhysics, HullBoundsAreTheHullPointsExtremes) {
  GameObject racer;
  // 99 lies above every coordinate used below, so it shows both that a racer without a hull keeps
  // its box and that a new box does not start from the old one.
  for (float& v : racer.hullBox) v = 99.0f;
  UpdateHullBounds(&racer);  // no hull: kept
  EXPECT_EQ(racer.hullBox[0], 99.0f);
  HullPoint points[3];
  // The box is taken from the current points, not from the local ones.
  points[0].current = Vector3{1, 2, 3};
  points[1].current = Vector3{-4, 5, -6};
  points[2].current = Vector3{7, -8, 0};
  racer.sim.hullPoints = points;
  racer.sim.hullPointCount = 3;
  UpdateHullBounds(&racer);
  // Order is largest then smallest for x, y and z: x of 1, -4 and 7 gives 7 and -4.
  const float expected[6] = {7, -4, 5, -8, 3, -6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(racer.hullBox[i], expected[i]) << i;
  // points is destroyed before racer, so the pointer is cleared while it is still valid.
  racer.sim.hullPoints = nullptr;
}

}  // namespace
