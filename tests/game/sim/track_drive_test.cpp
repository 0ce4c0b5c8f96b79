// The track: belt speed from throttle and brake (start boost, limit, reversing), traction at the two
// patches within the surface's friction, and the pitch of belt speed changes in the air.
#include "game/sim/track_drive.h"

#include <gtest/gtest.h>

#include "tests/game/sim/sled_parts_support.h"

namespace {

// Runs one belt object through sub-steps of 0.001 on the fixture's sled body and compares speed,
// force, torque and sway with figures worked out by hand. Tests write the belt's fields directly
// to choose a starting state, then call step, where contact 0 stands for the air and 1 for the
// ground. Belt, force and torque are members, so what one step leaves is still there at the next.
// Tests with several cases therefore reset the belt before each one.
constexpr float kDt = 0.001f;

class TrackDriveTest : public sled_testing::FreeSled {
 protected:
  TrackDrive track_;
  Vector3 force_, torque_;
  // Fixes both impact inputs at 0 and the surface at row 0; a test that needs impacts has to call
  // track_.step itself.
  void step(float throttle, uint8_t brakeOn, float contact, float steer = 0.0f, uint8_t deep = 0) {
    track_.step(throttle, brakeOn, contact, 0.0f, 0.0f, kDt, body(), force_, torque_, steer, deep, gSurfaceContact[0]);
  }
};

// throttleLevel is set beforehand so that the first step already pulls fully. Drive gives 0.055,
// the boost about 0.2188 and the losses take 0.01, so the belt ends near 0.2638.
TEST_F(TrackDriveTest, FullThrottleFromRestGainsTheStartBoostThatFadesAt35) {
  track_.throttleLevel = 1.0f;
  step(1.0f, 0, 0.0f);
  const float drive = 55.0f * kDt;  // then the boost at that speed, then the losses
  EXPECT_FLOAT_EQ(track_.speed, drive + (1.0f - drive / 9.722222f) * 55.0f * 4.0f * kDt - 10.0f * kDt);
  track_.speed = 9.722222f;  // 35 km/h: no boost left
  step(1.0f, 0, 0.0f);
  // Drive lifts the speed just past 9.722222 before the boost is worked out, so an unclamped boost
  // would be about -0.0012, far outside this tolerance.
  EXPECT_NEAR(track_.speed, 9.722222f + (55.0f - 10.0f) * kDt, 1e-5f);
}

TEST_F(TrackDriveTest, ThrottleNeverPassesTheLimitAndSuperboostDoublesItForTheLocalRacerOnly) {
  const struct {
    const char* name;
    uint8_t cheat;
    int32_t kind;
    uint8_t network;
    bool doubled;
  } cases[] = {
      {"plain", 0, kRacerLocal, 0, false},
      {"superboost", 1, kRacerLocal, 0, true},
      {"superboost, computer racer", 1, kRacerComputer, 0, false},
      {"superboost, network game", 1, kRacerLocal, 1, false},
  };
  for (const auto& c : cases) {
    gCheatSuperboost = c.cheat;
    gNetworkGame = c.network;
    racer_.kind = c.kind;
    gLocalPlayer = c.kind == kRacerLocal ? &racer_ : nullptr;
    track_.reset();
    float top = 0.0f;
    // 30000 sub-steps are 30 seconds of full throttle; the peak is kept, so even a brief overshoot
    // of the limit would show.
    for (int i = 0; i < 30000; ++i) {
      step(1.0f, 0, 0.0f);
      top = std::max(top, track_.speed);
    }
    if (c.doubled) {
      EXPECT_GT(top, track_speed_limit) << c.name;
      EXPECT_LT(top, 2.0f * track_speed_limit) << c.name;
    } else {
      EXPECT_LT(top, track_speed_limit) << c.name;
      // A lower bound as well, or a belt that hardly moved would pass the limit check.
      EXPECT_GT(top, 40.0f) << c.name;
    }
  }
}

TEST_F(TrackDriveTest, TheBeltReversesUnderTheBrakeOnlyInStates1_10And11) {
  // Static, so the lambda can read it without a capture while the loop changes it.
  static int32_t state = 1;
  gRiderStateOverride = [](const GameObject*) { return state; };
  for (int32_t s : {0, 1, 5, 10, 11}) {
    state = s;
    const bool reverses = s == 1 || s == 10 || s == 11;
    track_.reset();
    for (int i = 0; i < 200; ++i) step(0.0f, 1, 1.0f);
    if (reverses) {
      EXPECT_NEAR(track_.speed, -5.0f, 1e-4f) << "state " << s;  // the reverse limit
    } else {
      EXPECT_EQ(track_.speed, 0.0f) << "state " << s;
    }
  }
  // The loop ended in state 11 with the belt at -5, so this release starts from a reversing belt.
  state = 1;
  step(0.0f, 0, 1.0f);  // released: the belt stops at once
  EXPECT_EQ(track_.speed, 0.0f);
}

TEST_F(TrackDriveTest, PatchForcesStayWithinTheSurfaceFriction) {
  internal_slow = 0.0f;  // a belt at rest stays at rest
  const float t = gSurfaceContact[0].trackFriction;
  const float side = gSurfaceContact[0].sideFactor;
  ASSERT_EQ(t, 402400.0f);
  ASSERT_EQ(side, 0.45f);
  const struct {
    const char* name;
    Vector3 v;
    float across, along;  // per patch
  } cases[] = {
      {"sideways, gripping", {5000, 0, 0}, side * t, 0.0f},
      {"sideways and forward, sliding", {5000, 1000, 0}, loose_grip_side * side * t, loose_grip_front * t},
  };
  for (const auto& c : cases) {
    moving(c.v);
    track_.reset();
    force_ = torque_ = Vector3{};
    step(0.0f, 0, 1.0f);
    // Two patches push against the motion: gripping sideways gives 0.45 x 402400 = 181080 for
    // each, so -362160 in all.
    EXPECT_NEAR(force_.x, -2.0f * c.across, 1.0f) << c.name;
    EXPECT_NEAR(force_.y, -2.0f * c.along, 1.0f) << c.name;
    EXPECT_EQ(force_.z, 0.0f) << c.name;
  }
}

TEST_F(TrackDriveTest, ABeltMatchingTheGroundGivesNoTraction) {
  internal_slow = 0.0f;  // the belt keeps its speed through the sub-step
  moving(Vector3{0, 1500, 0});
  // Belt speed is in hundreds of the body's units: 15 matches the body's 1500, which leaves no
  // slip.
  track_.speed = 15.0f;
  step(0.0f, 0, 1.0f);
  EXPECT_EQ(track_.speed, 15.0f);
  EXPECT_EQ(track_.sliding, 0);
  EXPECT_EQ(force_.x, 0.0f);
  EXPECT_EQ(force_.y, 0.0f);
  EXPECT_EQ(torque_.z, 0.0f);
}

TEST_F(TrackDriveTest, InTheAirThrottleChangesPitchTheSled) {
  track_.throttleLevel = 1.0f;
  step(1.0f, 0, 0.0f);
  EXPECT_GT(torque_.x, 0.0f);
  EXPECT_GT(force_.z, 0.0f);
  track_.speed = 30.0f;
  // With the throttle level also at 0 only the losses change the belt speed, and slowing turns the
  // torque the other way.
  track_.throttleLevel = 0.0f;
  torque_ = Vector3{};
  step(0.0f, 0, 0.0f);
  EXPECT_LT(torque_.x, 0.0f);
}

TEST_F(TrackDriveTest, ImpactsKickBothSwaysWithinTheirLimit) {
  for (int i = 0; i < 50; ++i) {
    track_.step(0.0f, 0, 1.0f, 10.0f, -10.0f, kDt, body(), force_, torque_, 0.0f, 0, gSurfaceContact[0]);
  }
  // Exact equality needs a hard clamp; a sway that only crept toward its limit would fail.
  EXPECT_EQ(track_.pitchSway, -kSwayLimit);
  EXPECT_EQ(track_.rollSway, kSwayLimit);
}

}  // namespace
