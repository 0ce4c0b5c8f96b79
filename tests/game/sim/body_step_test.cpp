// The per-frame body step without contacts: collision step lengths, the blend toward the target of an
// unseen opponent, the opponent's simulation mode, the finished opponent's rest, the sub-step level of
// detail, replay presence and the racer distance table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/game_clock.h"
#include "engine/base/math_tables.h"
#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "game/shell/engine_setup.h"
#include "game/sim/angles.h"
#include "game/sim/body_step.h"
#include "game/sim/physical_object.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "tests/game/sim/test_body.h"

namespace {

int32_t gRiderState = 1;

class BodyStep : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    if (!qv_IsMathInitialized()) {  // the camera distance uses the engine's square root
      qv_ResetAppPrefs();
      qv_EnsureMem();
      qv_InitMath();
    }
    ASSERT_TRUE(qv_IsMathInitialized()) << gErrorCode;
  }
  void TearDown() override {
    reset();
    if (qv_IsMathInitialized()) qv_ExitMath();
  }
  static void reset() {
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
    gViewedRacer = nullptr;
    gReplayPlaying = 0;
    gFrameStep = 0.02f;
    gGameClock = 10.0f;
    gNearRacerDistanceSq = 0.0f;
    gRiderState = 1;
    gRiderStateOverride = nullptr;
    gSimHooks = SimHooks{};
    gGameViewPort.camera = qv_Pos{};
    for (auto& row : gRacerDistanceSq) {
      for (float& cell : row) cell = 0.0f;
    }
  }
  static void link(std::initializer_list<TestRacer*> racers) {
    GameObject* head = nullptr;
    for (auto it = std::rbegin(racers); it != std::rend(racers); ++it) {
      (*it)->racer.next = head;
      head = &(*it)->racer;
    }
    gPlayerList = head;
  }
};

TEST_F(BodyStep, CollisionStepLengths) {
  struct Case {
    float dt;
    std::vector<float> steps;
  };
  const Case cases[] = {{0.5f, {0.12f}}, {0.12f, {0.1f, 0.02f}}, {0.1009f, {0.1f}}, {0.05f, {0.05f}}};
  for (const Case& c : cases) {
    TestRacer r;
    gLocalPlayer = &r.racer;
    r.body.stepLength = 0.1f;
    r.body.maxSteps = 2;
    r.body.subStepLength = 0.001f;
    r.body.maxSubSteps = 4;
    r.body.step(c.dt);
    ASSERT_EQ(r.body.collideCalls.size(), c.steps.size()) << c.dt;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_NEAR(r.body.collideCalls[i].used, c.steps[i], 1e-6f) << c.dt;
      EXPECT_FALSE(r.body.collideCalls[i].collided);
    }
    EXPECT_EQ(r.body.preSteps, 1);
    EXPECT_EQ(r.body.postSteps, 1);
  }
}

// An unseen opponent is blended toward its target, and where the sled settles against its target is
// what counts: a network racer's sled keeps up with a moving target and settles on a target that
// stands, also while the target's velocity is not zero (its extrapolation ended after a silent link's
// 2 s, held at the world's edge, stopped where a braking sled stops, with what is left of its velocity
// across the braking); a computer rider's sled settles on its target as it stands, a great height gap
// closing more slowly than a small one. At 30 and at 120 frames a second.
TEST_F(BodyStep, UnseenOpponentSettlesOnItsTarget) {
  struct Target {
    Vector3 position, velocity;
  };
  struct Case {
    const char* what;
    int32_t kind;
    Target (*at)(float t);
    float onItFrom;    // the sled is on its target from then on
    bool standsAtEnd;  // the target stands at the end: so does the sled
  };
  const Case cases[] = {
      {"a network racer's target moving at 4000 units a second", kRacerNetwork,
       [](float t) { return Target{Vector3{4000.0f * t, 0.0f, 0.0f}, Vector3{4000.0f, 0.0f, 0.0f}}; }, 0.5f, false},
      {"a silent link's target, its extrapolation ended after 1 s", kRacerNetwork,
       [](float t) {
         const float run = std::min(t, 1.0f);
         return Target{Vector3{4000.0f * run, 1000.0f * run, 0.0f}, Vector3{4000.0f, 1000.0f, 0.0f}};
       },
       1.5f, true},
      {"a target held at the world's edge across and running on along it", kRacerNetwork,
       [](float t) {
         return Target{Vector3{std::max(-4000.0f * t, -2000.0f), 2000.0f * std::min(t, 1.5f), 0.0f},
                       Vector3{-4000.0f, 2000.0f, 0.0f}};
       },
       1.0f, true},
      {"a target braked to a stop", kRacerNetwork,
       [](float t) {
         const float run = std::min(t, 1.0f);
         const Vector3 v = t < 1.0f ? Vector3{3000.0f - 3000.0f * t, 0.0f, 0.0f} : Vector3{0.0f, 300.0f, 0.0f};
         return Target{Vector3{3000.0f * run - 1500.0f * run * run, 0.0f, 0.0f}, v};
       },
       1.5f, true},
      {"a computer rider's target 100 units above", kRacerComputer,
       [](float) { return Target{Vector3{100.0f, -50.0f, 100.0f}, Vector3{1000.0f, 2.0f, 300.0f}}; }, 1.5f, true},
      {"a computer rider's target 3000 units above", kRacerComputer,
       [](float) { return Target{Vector3{100.0f, -50.0f, 3000.0f}, Vector3{1000.0f, 2.0f, 300.0f}}; }, 2.0f, true},
  };
  constexpr float kEnd = 2.0f;
  for (const float dt : {1.0f / 30.0f, 1.0f / 120.0f}) {
    float firstClosed[2] = {};  // the share of the height gap the first frame closed: 100 and 3000 units
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", frames of " + std::to_string(dt) + " s");
      gFrameStep = dt;
      TestRacer r(1, c.kind);
      RacerSimBlock& sim = r.racer.sim;
      r.body.velocity = c.at(0.0f).velocity;  // standing at the origin, where a network racer's target sets off
      float worst = 0.0f, lastMove = 0.0f;
      int frames = 0;
      for (float t = dt; t <= kEnd + dt / 2.0f; t += dt, ++frames) {
        const Target target = c.at(t);
        sim.targetPosition = target.position;
        sim.targetVelocity = target.velocity;
        sim.targetAngles = Vector3{0.4f, 0.0f, 0.0f};
        const Vector3 before = r.body.position;
        const float yawBefore = r.body.orientation().yaw;
        r.body.step(dt);
        if (frames == 0 && c.kind == kRacerComputer) {
          firstClosed[c.at(0.0f).position.z > 2500.0f ? 1 : 0] = r.body.position.z / target.position.z;
        }
        const Vector3 gap = Vector3::subtract(r.body.position, target.position);
        if (t >= c.onItFrom) worst = std::max(worst, gap.length());
        lastMove = Vector3::subtract(r.body.position, before).length();
        // The yaw rate the frame reports is the yaw's change over it.
        ASSERT_NEAR(r.body.angularVelocity.z, angleDiffRadians(r.body.orientation().yaw, yawBefore) / dt, 1e-3f);
        ASSERT_FLOAT_EQ(r.racer.instance.pos.z, r.body.position.z);  // published
      }
      EXPECT_LT(worst, 1.0f) << "on its target from " << c.onItFrom << " s";
      if (c.standsAtEnd) EXPECT_LT(lastMove, 0.05f) << "it stands with its target";
      EXPECT_NEAR(r.body.orientation().yaw, 0.4f, 1e-3f);
      EXPECT_FLOAT_EQ(r.body.velocity.y, c.at(kEnd).velocity.y);  // the target's velocity
      ASSERT_EQ(r.body.collideCalls.size(), static_cast<size_t>(frames));  // one collision pass a frame
      EXPECT_FLOAT_EQ(r.body.collideCalls[0].used, dt);
      EXPECT_TRUE(r.body.subSteps.empty());  // nothing integrated
      EXPECT_EQ(r.body.postSteps, frames);
    }
    EXPECT_GT(firstClosed[0], 0.0f);
    EXPECT_LT(firstClosed[1], firstClosed[0]) << "a great height gap closes more slowly than a small one";
  }
}

TEST_F(BodyStep, OpponentSeenNearAnotherRacerIsSimulatedInFullForAtLeastASecond) {
  TestRacer local(0, kRacerLocal), opponent(1, kRacerNetwork);
  link({&opponent, &local});
  gLocalPlayer = &local.racer;
  local.body.position = Vector3{999.0f, 0.0f, 0.0f};
  opponent.racer.drawnThisFrame = 1;
  opponent.racer.sim.targetVelocity = Vector3{0.0f, 7.0f, 0.0f};
  updateRacerDistances(&opponent.racer);

  opponent.body.step(0.02f);  // near and drawn: full at once, taking the target velocity
  EXPECT_EQ(opponent.racer.sim.fullSimulation, 1);
  EXPECT_FLOAT_EQ(opponent.racer.sim.modeHoldTime, 11.0f);
  EXPECT_FALSE(opponent.body.subSteps.empty());
  EXPECT_FLOAT_EQ(opponent.body.velocity.y, 7.0f);

  local.body.position = Vector3{50000.0f, 0.0f, 0.0f};  // nobody near any more
  updateRacerDistances(&local.racer);
  gGameClock = 10.9f;
  opponent.body.step(0.02f);
  EXPECT_EQ(opponent.racer.sim.fullSimulation, 1);  // held for the second

  gGameClock = 11.5f;
  opponent.body.position.z = 200.0f;  // drawn high above the terrain: kept
  opponent.body.step(0.02f);
  EXPECT_EQ(opponent.racer.sim.fullSimulation, 1);

  opponent.body.position.z = 100.0f;
  opponent.body.step(0.02f);
  EXPECT_EQ(opponent.racer.sim.fullSimulation, 0);
  EXPECT_FLOAT_EQ(opponent.racer.sim.modeHoldTime, 12.5f);
}

// A finished opponent on the ground rests (only its post-step) once 4 s have passed since its last gate;
// a computer rider only once its run, which ends with the run-out to its stop beside the course, has
// reached its end.
TEST_F(BodyStep, FinishedOpponentOnTheGroundOnlyGetsItsPostStep) {
  gRiderStateOverride = [](const GameObject*) { return gRiderState; };
  static bool runEnded = false;
  gSimHooks.reachedEnd = [](RunRecorder*) { return runEnded; };
  struct Case {
    int32_t kind;
    float lastGate;
    bool runEnded, resting;
  };
  const Case cases[] = {{kRacerComputer, 5.9f, true, true},   {kRacerComputer, 6.1f, true, false},
                        {kRacerComputer, 5.9f, false, false}, {kRacerComputer, 6.1f, false, false},
                        {kRacerNetwork, 5.9f, false, true},   {kRacerNetwork, 6.1f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.lastGate) + " " + std::to_string(c.runEnded));
    TestRacer r(2, c.kind);
    gRiderState = 10;
    runEnded = c.runEnded;
    r.racer.sim.nearGround = 1;
    r.racer.lastGateTime = c.lastGate;
    r.racer.sim.targetPosition = Vector3{0.0f, 0.0f, 500.0f};
    r.body.step(0.05f);
    EXPECT_EQ(r.body.postSteps, 1);
    EXPECT_EQ(r.body.preSteps, c.resting ? 0 : 1);
  }
}

TEST_F(BodyStep, SubStepsFollowTheCameraDistance) {
  struct Case {
    float distance;
    uint8_t drawn;
    int32_t subSteps;
  };
  const Case cases[] = {{3000.0f, 1, 3},  {10000.0f, 1, 2}, {12500.0f, 1, 2}, {13000.0f, 1, 1},
                        {20000.0f, 1, 1}, {3000.0f, 0, 1}};
  for (const Case& c : cases) {
    TestRacer r(1, kRacerComputer);
    r.body.setSubStepLod(15000.0f, 5000.0f, 1, 3);
    r.racer.drawnThisFrame = c.drawn;
    r.racer.instance.pos.x = c.distance;
    r.body.updateSubStepLod();
    EXPECT_EQ(r.body.maxSubSteps, c.subSteps) << c.distance;
  }
  TestRacer r(1, kRacerComputer);
  r.body.setSubStepLod(5000.0f, 5000.0f, 1, 3);  // no range: the near count at the distance itself
  r.racer.drawnThisFrame = 1;
  r.racer.instance.pos.y = 5000.0f;
  r.body.updateSubStepLod();
  EXPECT_EQ(r.body.maxSubSteps, 3);
  r.body.disableSubStepLod();
  r.body.maxSubSteps = 7;
  r.body.updateSubStepLod();
  EXPECT_EQ(r.body.maxSubSteps, 7);
}

TEST_F(BodyStep, RacerMissingFromTheReplayIsNotStepped) {
  gReplayPlaying = 1;
  gSimHooks.replaySlotPresent = [](int32_t slot) { return slot != 3; };
  TestRacer absent(3, kRacerReplay), present(4, kRacerReplay);
  present.racer.inReplay = 1;
  absent.body.step(0.02f);
  present.body.step(0.02f);
  EXPECT_EQ(absent.body.preSteps + absent.body.postSteps, 0);
  EXPECT_EQ(present.body.postSteps, 1);
}

// A racer the replay plays ends each frame at the pose playback gave it (its target), however its physics
// moved it; its motion values still come from the physics. On its start run, or left to drive toward the
// replayed state itself, it keeps the pose its physics gives.
TEST_F(BodyStep, ReplayedRacerEndsTheFrameAtItsReplayedPose) {
  struct Case {
    const char* what;
    uint8_t onScriptedPath, replayDrives;
    bool held;
  };
  const Case cases[] = {{"replayed", 0, 0, true}, {"on its start run", 1, 0, false}, {"driving", 0, 1, false}};
  gReplayPlaying = 1;
  gSimHooks.replaySlotPresent = [](int32_t) { return true; };
  const Vector3 target{1000.0f, -2000.0f, 500.0f};
  const Vector3 angles{angle16ToRadians(16384), angle16ToRadians(-64), angle16ToRadians(0)};
  for (const Case& c : cases) {
    TestRacer r(2, kRacerReplay);
    r.racer.inReplay = 1;
    r.racer.sim.onScriptedPath = c.onScriptedPath;
    r.racer.sim.replayDrives = c.replayDrives;
    r.racer.sim.targetPosition = target;
    r.racer.sim.targetAngles = angles;
    r.body.position = target;
    r.body.orientation().setAngles(angles.x, angles.y, angles.z);
    r.body.velocity = Vector3{300.0f, 0.0f, 0.0f};
    r.body.angularVelocity = Vector3{0.0f, 0.0f, 2.0f};
    r.body.gravity = 1962.0f;
    r.body.step(1.0f / 30.0f);
    const bool atTarget = r.body.position.x == target.x && r.body.position.y == target.y &&
                          r.body.position.z == target.z && r.body.orientation().yaw == angles.x;
    EXPECT_EQ(atTarget, c.held) << c.what;
    EXPECT_EQ(r.racer.instance.pos.x, r.body.position.x) << c.what;
    EXPECT_EQ(r.racer.instance.pos.z, r.body.position.z) << c.what;
    EXPECT_LT(r.body.velocity.z, -60.0f) << c.what << ": the physics still gave the motion";
    if (c.held) {
      EXPECT_EQ(r.racer.instance.pos.angles[0], 16384) << c.what;
      EXPECT_NEAR(static_cast<int16_t>(r.racer.instance.pos.angles[1]), -64, 1) << c.what;
      EXPECT_EQ(r.body.integratedOrientation.yaw, angles.x) << c.what;
    }
  }
}

// A replayed racer that is not itself in the replay is placed from outside and not integrated; its
// motion values follow how it moved, blended in over 0.3 s (velocity) and 0.1 s (body rates).
TEST_F(BodyStep, ReplayDerivesTheMotionOfPlacedRacers) {
  gReplayPlaying = 1;
  gFrameStep = 0.05f;
  TestRacer r(2, kRacerReplay);
  r.body.preStepMove = Vector3{0.0f, 10.0f, 0.0f};  // 200 units/s
  r.body.velocity = Vector3{0.0f, 50.0f, 0.0f};
  r.body.step(0.05f);
  EXPECT_FLOAT_EQ(r.body.position.y, 10.0f);  // only where the replay put it
  EXPECT_NEAR(r.body.velocity.y, 50.0f + (200.0f - 50.0f) * (0.05f / 0.3f), 1e-3f);
  EXPECT_FLOAT_EQ(r.body.savedVelocity.y, r.body.velocity.y);
  EXPECT_FLOAT_EQ(r.body.localVelocity.y, r.body.velocity.y);  // not turned
  EXPECT_NEAR(r.body.frameVelocity.y, 200.0f, 1e-3f);  // how far the replay moved it this frame

  // The same derivation as an operation of its own, from its own copies.
  SimBody b;
  gFrameStep = 0.5f;
  b.position = Vector3{0.0f, 0.0f, 0.0f};
  b.deriveReplayMotion();  // takes the copies
  b.position = Vector3{0.0f, 0.0f, 100.0f};
  b.orientation().setAngles(0.5f, 0.0f, 0.0f);
  b.deriveReplayMotion();
  EXPECT_FLOAT_EQ(b.velocity.z, 200.0f);         // a long frame takes the measured speed whole
  EXPECT_FLOAT_EQ(b.angularVelocity.z, 1.0f);    // yaw 0.5 over 0.5 s, about the body's up axis
  EXPECT_FLOAT_EQ(b.replayPreviousPosition.z, 100.0f);
}

TEST_F(BodyStep, DistanceTableIsSymmetricAndNearnessUsesTheViewedRacersDistance) {
  TestRacer a(0), b(5), c(7), stray(9);
  link({&a, &b, &c, &stray});
  b.body.position = Vector3{300.0f, 400.0f, 0.0f};
  c.body.position = Vector3{0.0f, 0.0f, 2000.0f};
  stray.body.position = Vector3{1.0f, 0.0f, 0.0f};
  updateRacerDistances(&a.racer);
  EXPECT_FLOAT_EQ(gRacerDistanceSq[0][5], 250000.0f);
  EXPECT_FLOAT_EQ(gRacerDistanceSq[5][0], 250000.0f);
  EXPECT_FLOAT_EQ(gRacerDistanceSq[7][0], 4000000.0f);
  updateRacerDistances(&stray.racer);  // a slot outside the table is left out
  EXPECT_TRUE(isOtherRacerNear(&a.racer));  // b within 1000
  EXPECT_FALSE(isOtherRacerNear(&stray.racer));

  gViewedRacer = &b.racer;  // the viewed racer counts only within the detail distance
  EXPECT_FALSE(isOtherRacerNear(&a.racer));
  setNearRacerDistanceSquared(2000.0f * 2000.0f);
  EXPECT_TRUE(isOtherRacerNear(&a.racer));
  gPlayerList = nullptr;
  EXPECT_FALSE(isOtherRacerNear(&a.racer));
}

}  // namespace
