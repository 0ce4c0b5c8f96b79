// The sled set-up: hull, probes and body of a racer; its physics per racer kind; placement on the
// ground; the body reset with its lift out of the ground; the release.
#include "game/sim/sled_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/errors.h"
#include "engine/scene/instance.h"
#include "game/racer/game_object.h"
#include "game/sim/handling_profiles.h"
#include "game/sim/sled_body.h"
#include "game/sim/vehicle_physics.h"
#include "tests/game/sim/sled_test_support.h"

namespace {

using sled_testing::kGround;
using sled_testing::kSurface;

// Gives each test a racer with an attached instance and vehicle physics already initialised, but
// no sled: the tests call CreateSledBody themselves, because creation is part of what they check.
// SetupPlayerPhysics, PlaceSledOnGround and ResetPlayerBody then act on the body that creation
// left in racer_.body. Settings and handling profiles go back to their defaults for each test,
// since the expected steering values depend on them.
class SledSetup : public sled_testing::SledGround {
 protected:
  GameObject racer_;
  void SetUp() override {
    SledGround::SetUp();
    InitVehiclePhysics();
    gGameSettings = GameSettings{};
    SetHandlingProfileDefaults();
    giveInstance(racer_);
    racer_.kind = kRacerLocal;
    racer_.collisionMask = CO_LAYER_B;
  }
  // An instance placed on its own, moved and turned with the body.
  static void giveInstance(GameObject& racer) {
    racer.instance.state = kInstanceAttached;
    racer.instance.flags = kInstanceDisplaceable | kInstanceRotatable;
  }
  // The sled is released before the physical object list is deleted, and the base fixture goes
  // last. Some tests have already destroyed the sled or never made one, so DestroyPlayerPhysics
  // has to accept a racer without a body.
  void TearDown() override {
    DestroyPlayerPhysics(&racer_);
    DeletePhysicalObjectList();
    SledGround::TearDown();
  }
  // Read this again after another CreateSledBody, because creation replaces the body and an older
  // pointer no longer refers to the racer's sled.
  PhysicalKVShipObject* body() { return static_cast<PhysicalKVShipObject*>(racer_.body); }
  // Uses the hull points' current positions, not their local ones, so the result compares directly
  // with ground heights. Without hull points it returns 1e30.
  float lowestHullPoint() {
    float lowest = 1e30f;
    for (int i = 0; i < racer_.sim.hullPointCount; ++i) lowest = std::min(lowest, racer_.sim.hullPoints[i].current.z);
    return lowest;
  }
};

TEST_F(SledSetup, CreateBuildsHullProbesAndBody) {
  CreateSledBody(&racer_);
  const RacerSimBlock& sim = racer_.sim;
  // Fatal on failure, because the checks below index the array up to 25. Points 0 to 9 form one
  // side and 16 to 25 its mirror image, with six points between them.
  ASSERT_EQ(sim.hullPointCount, 26);
  const struct {
    int index;
    Vector3 point;
  } hull[] = {{0, {40, 41, -5}}, {9, {21, -140, 15}}, {12, {0, 0.41764992f, 72.540146f}}, {15, {0, -139.17876f, 15.442256f}},
              {16, {-40, 41, -5}}, {25, {-21, -140, 15}}};
  for (const auto& h : hull) {
    EXPECT_EQ(sim.hullPoints[h.index].local.x, h.point.x) << h.index;
    EXPECT_EQ(sim.hullPoints[h.index].local.y, h.point.y) << h.index;
    EXPECT_EQ(sim.hullPoints[h.index].local.z, h.point.z) << h.index;
  }
  for (int i = 0; i < 10; ++i) {  // the two sides mirror each other
    EXPECT_EQ(sim.hullPoints[i + 16].local.x, -sim.hullPoints[i].local.x) << i;
    EXPECT_EQ(sim.hullPoints[i + 16].local.y, sim.hullPoints[i].local.y) << i;
  }
  EXPECT_EQ(sim.contactRingCapacity, 3);
  ASSERT_NE(sim.hullPoints[25].contacts, nullptr);
  EXPECT_EQ(sim.contactHoldTime, 0.2f);
  EXPECT_EQ(sim.contactProbeDepth, 20.0f);
  EXPECT_EQ(sim.contactRestitutionScale, 0.1f);
  EXPECT_EQ(sim.pairPointCount, 2);
  EXPECT_EQ(sim.pairPointValue, 0.2f);
  EXPECT_NE(sim.pairPoints, nullptr);
  EXPECT_GE(racer_.nearbyCapacity, 100);
  EXPECT_EQ(sim.localBox[0], 364.0f);
  EXPECT_EQ(sim.localBox[5], -364.0f);

  ASSERT_EQ(sim.probeCount, 5);
  EXPECT_EQ(sim.probes[1].upper.y, 81.0f);
  EXPECT_EQ(sim.probes[4].upper.x, -1.0f);
  // Each probe runs 1000 units straight down, so its two ends differ in height and share the same
  // x.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(sim.probes[i].lower.z, sim.probes[i].upper.z - 1000.0f) << i;
    EXPECT_EQ(sim.probes[i].lower.x, sim.probes[i].upper.x) << i;
  }

  PhysicalKVShipObject* b = body();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getOwner(), &racer_);
  EXPECT_EQ(b->mass, 250.0f);
  EXPECT_EQ(b->inertia.x, 1133333.4f);
  EXPECT_EQ(b->inertia.y, 600000.0f);
  EXPECT_EQ(b->getChildSlotCount(), 1);
  EXPECT_EQ(b->modeCount, 9);
  EXPECT_EQ(b->getStepLength(), 0.01f);
  EXPECT_EQ(b->getSubStepLength(), 0.001f);
  EXPECT_EQ(b->getMaxSteps(), 1);
  EXPECT_EQ(b->getMaxSubSteps(), 4);
  EXPECT_EQ(b->maxSpeed, 40000.0f);
  EXPECT_EQ(b->maxAngularSpeed, 62.8319f);
  const struct {
    int mode;
    float weight, friction;
  } modes[] = {{0, 1, 0.1f}, {1, 0.09f, 0.05f}, {2, 1, 0.1f}, {3, 0.1f, 0.2f}, {4, 1, 0.4f}, {8, 0.02f, 0.2f}};
  for (const auto& m : modes) {
    EXPECT_EQ(b->modeWeights[m.mode].x, m.weight) << m.mode;
    EXPECT_EQ(b->modeWeights[m.mode].z, m.weight) << m.mode;
    EXPECT_EQ(b->modeFriction[m.mode], m.friction) << m.mode;
  }
  EXPECT_NEAR(b->springs[1]->restLength, 14.0f, 1e-5f);
  EXPECT_NEAR(b->springs[4]->restLength, 12.0f, 1e-5f);

  // A second creation replaces everything (the sanitizer sees no leak).
  CreateSledBody(&racer_);
  EXPECT_EQ(racer_.sim.hullPointCount, 26);
}

TEST_F(SledSetup, DestroyFreesEverythingAndReportsAPendingEngineError) {
  CreateSledBody(&racer_);
  // The body is put in the list so that destruction has something to unlink; a body freed while
  // still listed would leave the list pointing at released memory.
  ASSERT_TRUE(gPhysicalObjectList->add(body()));
  DestroyPlayerPhysics(&racer_);
  EXPECT_EQ(racer_.body, nullptr);
  EXPECT_EQ(racer_.sim.hullPoints, nullptr);
  EXPECT_EQ(racer_.sim.probes, nullptr);
  EXPECT_EQ(racer_.nearby, nullptr);
  EXPECT_EQ(gPhysicalObjectList->head, nullptr);  // the body left the list

  CreateSledBody(&racer_);
  gErrorCode = 1;  // an engine error pending
  // The pending error is reported as fatal, but the body and hull are still released, as the two
  // checks after this show.
  EXPECT_EQ(collision_testing::fatalMessageOf([&] { DestroyPlayerPhysics(&racer_); }), "Player uncreate!");
  EXPECT_EQ(racer_.body, nullptr);
  EXPECT_EQ(racer_.sim.hullPoints, nullptr);
}

// The steering value shows which handling was chosen: 254 for profile 1, 255 for the start value
// and for preset 8. A local racer during replay playback takes profile 1 but keeps the local speed
// limit of 40000 and the local step counts.
TEST_F(SledSetup, PhysicsPerRacerKind) {
  const struct {
    int32_t kind;
    uint8_t replay;
    float maxSpeed;
    int32_t steps, subSteps;
    uint8_t lod;
    int16_t steerLeft;  // the handling's full deflection
  } cases[] = {
      {kRacerLocal, 0, 40000, 1, 4, 0, 255},     // the control block's start value
      {kRacerNetwork, 0, 80000, 2, 3, 1, 254},   // profile 1
      {kRacerComputer, 0, 40000, 2, 3, 1, 255},  // preset 8
      {kRacerReplay, 0, 80000, 1, 4, 0, 255},
      {kRacerLocal, 1, 40000, 1, 4, 0, 254},     // replay playback: profile 1
  };
  for (const auto& c : cases) {
    GameObject racer;
    giveInstance(racer);
    racer.kind = c.kind;
    gReplayPlaying = c.replay;
    CreateSledBody(&racer);
    // Throttle and steer start away from their rest values, so the checks for 0 and 127 prove that
    // the set-up resets them.
    racer.controls.throttle = 1.0f;
    racer.controls.steer = 3;
    SetupPlayerPhysics(&racer, Vector3{500, 500, 400}, Vector3{0.5f, 0, 0});
    auto* b = static_cast<PhysicalObject*>(racer.body);
    const std::string what = "kind " + std::to_string(c.kind) + " replay " + std::to_string(c.replay);
    EXPECT_EQ(b->maxSpeed, c.maxSpeed) << what;
    EXPECT_EQ(b->getMaxSteps(), c.steps) << what;
    EXPECT_EQ(b->getMaxSubSteps(), c.subSteps) << what;
    EXPECT_EQ(b->lodEnabled, c.lod) << what;
    if (c.lod != 0) {
      EXPECT_EQ(b->lodFarDistance, 15000.0f) << what;
      EXPECT_EQ(b->lodNearSubSteps, 3) << what;
    }
    EXPECT_EQ(racer.controls.steerLeftValue, c.steerLeft) << what;
    EXPECT_EQ(racer.controls.throttle, 0.0f) << what;
    EXPECT_EQ(racer.controls.steer, 127) << what;
    EXPECT_EQ(racer.sim.effectTimer, -1.0f) << what;
    EXPECT_GE(racer.sim.riderVariant, 0) << what;
    EXPECT_LE(racer.sim.riderVariant, 5) << what;
    EXPECT_EQ(b->position.x, 500.0f) << what;
    EXPECT_EQ(b->yaw, 0.5f) << what;
    // This racer belongs to the loop, and TearDown only releases racer_, so its sled must be
    // destroyed before it goes out of scope.
    DestroyPlayerPhysics(&racer);
  }
  gReplayPlaying = 0;
}

// The starting height of -7000 does not matter with the drop flag set. Of the heading only the yaw
// of 1.2 survives; the pitch of 0.3 and roll of -0.4 give way to the ground's tilt, which is zero
// here.
TEST_F(SledSetup, DroppedOnFlatGroundItStandsLevel40AboveTheHit) {
  CreateSledBody(&racer_);
  OrientedObject heading;
  heading.setAngles(1.2f, 0.3f, -0.4f);
  PlaceSledOnGround(&racer_, Vector3{500, 500, -7000}, heading, 1);
  PhysicalObject* b = body();
  EXPECT_NEAR(b->position.z, kSurface + 40.0f, 1e-2f);
  EXPECT_FLOAT_EQ(b->yaw, 1.2f);
  EXPECT_EQ(b->pitch, 0.0f);
  EXPECT_EQ(b->roll, 0.0f);
  EXPECT_EQ(b->velocity.z, 0.0f);
  EXPECT_NEAR(racer_.sim.targetPosition.z, kSurface + 40.0f, 1e-2f);
  EXPECT_EQ(racer_.sim.targetAngles.x, 1.2f);
  EXPECT_EQ(racer_.sim.statePosition.z, b->position.z);
  EXPECT_EQ(racer_.instance.pos.z, b->position.z);

  // Without the drop flag the height is kept.
  PlaceSledOnGround(&racer_, Vector3{500, 500, 300}, heading, 0);
  EXPECT_EQ(b->position.z, 300.0f);
}

// A rise of 0.25 is an angle of about 0.245 radians. It shows up wholly as pitch along the slope
// and wholly as roll across it, with the sign set by the heading. The tolerance also covers
// 3.14159 being a rounded half turn.
TEST_F(SledSetup, OnASlopePitchAndRollFollowTheGround) {
  slope(0.25f);  // rising along +y
  CreateSledBody(&racer_);
  const struct {
    float heading, pitch, roll;
  } cases[] = {{0.0f, std::atan(0.25f), 0.0f},               // facing uphill: nose up
               {3.14159f, -std::atan(0.25f), 0.0f},          // downhill: nose down
               {1.5707964f, 0.0f, -std::atan(0.25f)}};       // across: leaning to its right side
  for (const auto& c : cases) {
    OrientedObject o;
    o.setAngles(c.heading, 0, 0);
    PlaceSledOnGround(&racer_, Vector3{500, 500, 0}, o, 1);
    EXPECT_NEAR(body()->pitch, c.pitch, 1e-4f) << c.heading;
    EXPECT_NEAR(body()->roll, c.roll, 1e-4f) << c.heading;
  }
}

// A horizontal normal has z = 0, which leaves no slope ratio to take an angle from, so both angles
// become the fixed 1.5708. The second call reuses the same variables and so shows that level
// ground writes zeros over them.
TEST_F(SledSetup, ATiltForAVerticalGround) {
  float pitch = 0.0f, roll = 0.0f;
  groundTiltAngles(0.0f, Vector3{1, 0, 0}, &pitch, &roll);
  EXPECT_EQ(pitch, 1.5708f);
  EXPECT_EQ(roll, 1.5708f);
  groundTiltAngles(0.0f, Vector3{0, 0, 1}, &pitch, &roll);
  EXPECT_EQ(pitch, 0.0f);
  EXPECT_EQ(roll, 0.0f);
}

TEST_F(SledSetup, AResetLiftsAHullPointOutOfTheGround) {
  CreateSledBody(&racer_);
  racer_.sim.impactLevel = 0.7f;
  racer_.sim.onTrack = 0;
  racer_.sim.lastContact = &racer_;
  gScrapeSoundTime = 5.0f;
  gFeedbackNextTime = 5.0f;
  // The lowest hull point (8 below the body) 30 below the ground.
  ResetPlayerBody(&racer_, Vector3{500, 500, kGround - 30.0f + 8.0f}, Vector3{0, 0, 0});
  PhysicalObject* b = body();
  // The lift is the depth plus 10 units of clearance. The body starts at ground - 22 with its
  // lowest point at ground - 30; raised by 40, it ends at ground + 18 and that point at ground +
  // 10.
  EXPECT_NEAR(b->position.z, kGround - 30.0f + 8.0f + 40.0f, 1e-3f);
  EXPECT_NEAR(lowestHullPoint(), kGround + 10.0f, 1e-3f);
  EXPECT_EQ(racer_.sim.targetPosition.z, b->position.z);
  EXPECT_EQ(racer_.sim.previousStatePosition.z, b->position.z);
  // Both boxes are taken from the lifted height, so they must be computed after the lift.
  EXPECT_NEAR(racer_.hullBox[4], b->position.z + 364.0f, 1e-3f);
  EXPECT_NEAR(racer_.areaBox[5], b->position.z - 400.0f, 1e-3f);
  EXPECT_EQ(racer_.sim.impactLevel, -1.0f);
  EXPECT_EQ(racer_.sim.impactDecayRate, 1.0f);
  EXPECT_EQ(racer_.sim.onTrack, 1);
  EXPECT_EQ(racer_.sim.lastContact, nullptr);
  EXPECT_EQ(racer_.sim.resetValue, 2.0f);
  EXPECT_EQ(racer_.sim.resetTimers[2], -1.0f);
  EXPECT_EQ(gScrapeSoundTime, 0.0f);
  EXPECT_EQ(gFeedbackNextTime, 0.0f);

  // Clear of the ground nothing is lifted and the previous state is not touched.
  racer_.sim.previousStatePosition = Vector3{};
  ResetPlayerBody(&racer_, Vector3{500, 500, kGround + 100.0f}, Vector3{0, 0, 0});
  EXPECT_EQ(b->position.z, kGround + 100.0f);
  EXPECT_EQ(racer_.sim.previousStatePosition.z, 0.0f);
  // With previous equal to current, the jump to the new place leaves no displacement between a
  // hull point's two positions.
  for (int i = 0; i < racer_.sim.hullPointCount; ++i) {
    EXPECT_EQ(racer_.sim.hullPoints[i].previous.z, racer_.sim.hullPoints[i].current.z) << i;
  }
}

}  // namespace
