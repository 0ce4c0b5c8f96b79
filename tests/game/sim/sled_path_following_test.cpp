// The pull toward a target state: the position force with its damping and limit, the stun's share,
// the torque, a network racer that loses its line and has its height pulled without the dead zone, and
// when a computer rider follows its recorded run.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/sim/sled_parts_support.h"

namespace {

constexpr float kT = 0.001f;

class PathFollowingTest : public sled_testing::FreeSled {
 protected:
  Vector3 force_, torque_;
  void steer(const Vector3& target, float yaw = 0.0f, float roll = 0.0f) {
    OrientedObject o;
    o.setAngles(yaw, 0.0f, roll);
    force_ = torque_ = Vector3{};
    body().steerTowardTarget(target, o, torque_, force_, kT);
  }
};

TEST_F(PathFollowingTest, PositionForceDampingAndLimit) {
  racer_.kind = kRacerNetwork;
  constexpr float kPerUnit = sled_testing::kSledMass / (0.02f * 0.02f);  // 625000 per unit of error
  const struct {
    const char* name;
    float distance, stun, bodyVx;
    float force;
  } cases[] = {
      {"on its target", 0.0f, -1.0f, 0.0f, 0.0f},
      // d = 1: position force 625000; damping 999 x 250 x 0.5 / 20 per unit/s of velocity error.
      {"near, closing from behind", 1.0f, -1.0f, -100.0f, kPerUnit + 100.0f * 999.0f * 250.0f * 0.5f / 20.0f},
      {"stunned 0.5: no damping, 60 %", 1.0f, 0.5f, -100.0f, 0.6f * kPerUnit},
      {"limit near 0", 10.0f, -1.0f, 0.0f, (10.0f * 0.8f / 3000.0f + 0.2f) * 8750000.0f},
      {"limit at 3000", 3000.0f, -1.0f, 0.0f, 8750000.0f},
      {"limit beyond", 9000.0f, -1.0f, 0.0f, 8750000.0f},
  };
  for (const auto& c : cases) {
    racer_.sim.impactLevel = c.stun;
    racer_.sim.steerVelocity = Vector3{};
    body().position = Vector3{};
    moving(Vector3{c.bodyVx, 0, 0});
    steer(Vector3{c.distance, 0, 0});
    EXPECT_FALSE(std::isnan(force_.x)) << c.name;
    EXPECT_NEAR(force_.x, c.force, std::fabs(c.force) * 1e-5f) << c.name;
    EXPECT_EQ(force_.y, 0.0f) << c.name;
    EXPECT_EQ(force_.z, 0.0f) << c.name;
    // The body's own motion is damped by the step.
    EXPECT_FLOAT_EQ(body().velocity.x, c.bodyVx * (1.0f - kT)) << c.name;
  }
}

TEST_F(PathFollowingTest, StunTakesTheTorqueTo60Percent) {
  steer(Vector3{}, 0.0f, 0.1f);
  const float full = torque_.y;
  EXPECT_FLOAT_EQ(full, 0.1f * 472500000.0f * 0.144f);
  racer_.sim.impactLevel = 0.5f;
  steer(Vector3{}, 0.0f, 0.1f);
  EXPECT_FLOAT_EQ(torque_.y, 0.6f * full);
}

TEST_F(PathFollowingTest, AComputerRacerIsPushedBackwardsAThirdAsHard) {
  racer_.kind = kRacerComputer;
  steer(Vector3{0, -1, 0});
  EXPECT_NEAR(force_.y, -625000.0f / 3.0f, 1.0f);
  steer(Vector3{0, 1, 0});
  EXPECT_NEAR(force_.y, 625000.0f, 1.0f);
}

TEST_F(PathFollowingTest, ANetworkRacerFarOffItsLineLosesItAndIsPulledDownWithoutTheDeadZone) {
  racer_.kind = kRacerNetwork;
  gLocalPlayer = nullptr;
  racer_.sim.followsTarget = 1;
  racer_.sim.onTrack = 1;
  static float clock = 50.0f;
  gSimHooks.frameTime = [] { return clock; };
  racer_.net.lastStateTime = clock;
  gFrameStep = 0.3f;
  racer_.sim.targetPosition = Vector3{0, 0, 45};
  body().position = Vector3{3500, 0, 75};

  body().checkTrackDeviation(0);
  EXPECT_EQ(racer_.sim.onTrack, 0);
  EXPECT_EQ(racer_.sim.lostTarget, 1);
  body().correctTargetHeight();
  EXPECT_NEAR(body().position.z, 45.0f, 1e-3f);  // 30 above: pulled in full, no 50-unit dead zone

  // Back within 200 units the racer is on its line again, and 30 units off stay inside the dead zone.
  body().position = Vector3{150, 0, 75};
  racer_.sim.targetPosition.z = body().position.z - 30.0f;
  body().checkTrackDeviation(0);
  EXPECT_EQ(racer_.sim.onTrack, 1);
  body().correctTargetHeight();
  EXPECT_FLOAT_EQ(body().position.z, 75.0f);
  // A state older than 1.5 s is not followed in height.
  body().position = Vector3{150, 0, 500};
  racer_.net.lastStateTime = clock - 2.0f;
  body().correctTargetHeight();
  EXPECT_FLOAT_EQ(body().position.z, 500.0f);
}

TEST_F(PathFollowingTest, AComputerRacerFarOffWhileTouchingIsMadeToFall) {
  racer_.kind = kRacerComputer;
  gLocalPlayer = nullptr;
  racer_.sim.onTrack = 1;
  body().position = Vector3{2100, 0, 0};
  body().checkTrackDeviation(0);
  EXPECT_EQ(racer_.sim.fallRequest, 0);
  body().checkTrackDeviation(1);
  EXPECT_EQ(racer_.sim.fallRequest, 1);
  // A rider that is down clears it and is back on its line.
  gRiderStateOverride = [](const GameObject*) { return 7; };
  body().checkTrackDeviation(1);
  EXPECT_EQ(racer_.sim.fallRequest, 0);
  EXPECT_EQ(racer_.sim.onTrack, 1);
}

// A computer rider follows its recorded run whenever it is off its start run (a start run leads it
// along its own path); the end of its run in the finish state (not in a ghost race) lets it go.
TEST_F(PathFollowingTest, AComputerRiderOnItsRunFollowsItUntilTheRunEnds) {
  racer_.kind = kRacerComputer;
  gLocalPlayer = nullptr;
  static bool ended = false;
  const SimHooks saved = gSimHooks;
  gSimHooks.reachedEnd = [](RunRecorder*) { return ended; };
  const int16_t savedGhost = gGameSettings.ghost_mode;
  const struct {
    const char* what;
    uint8_t scripted;
    int32_t state;
    bool ended;
    int16_t ghost;
    int32_t before, after;
  } cases[] = {
      {"on its start run", 1, 1, false, 0, 0, 0},
      {"on a put-back's start run", 1, 1, false, 0, 1, 0},
      {"off it: follows", 0, 1, false, 0, 0, 1},
      {"the run ended, not yet finished", 0, 1, true, 0, 1, 1},
      {"the run ended in the finish state: let go", 0, 10, true, 0, 1, 0},
      {"and stays let go", 0, 10, true, 0, 0, 0},
      {"a ghost keeps following", 0, 10, true, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    static int32_t state = 1;
    state = c.state;
    gRiderStateOverride = [](const GameObject*) { return state; };
    ended = c.ended;
    gGameSettings.ghost_mode = c.ghost;
    racer_.sim.onScriptedPath = c.scripted;
    racer_.sim.followsTarget = c.before;
    body().preStep();
    EXPECT_EQ(racer_.sim.followsTarget, c.after);
  }
  gRiderStateOverride = nullptr;
  gGameSettings.ghost_mode = savedGhost;
  gSimHooks = saved;
}

}  // namespace
