// The skis: smoothing and shaping of the steering per device, and the sideways grip within the
// surface's ski friction.
#include "game/sim/ski_steering.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/input/input_devices.h"
#include "tests/game/sim/sled_parts_support.h"

namespace {

// Drives the skis one step at a time and checks the smoothed steering value, its shaped output and
// the sideways force. Each test first sets the global control type and its settings, which step()
// then reads along with the values passed in. The smoothed value carries over from step to step,
// so tests that run a table of cases reset the skis before each one.
class SkiSteeringTest : public sled_testing::FreeSled {
 protected:
  SkiSteering skis_;
  Vector3 force_, torque_;
  void TearDown() override {
    gJoystickIsWheel = 0;
    FreeSled::TearDown();
  }
  void step(float steer, float grip, float dt, uint8_t hard = 0, uint8_t sliding = 0) {
    skis_.step(steer, 0.0f, grip, body(), dt, force_, torque_, sliding, gSurfaceContact[0], hard);
  }
};

TEST_F(SkiSteeringTest, KeyboardSteeringMovesBySensitivityAndSettlesByStabilization) {
  gGameSettings.steering_control_type = 0;
  gGameSettings.keyboard_sensitivity = 0.5f;
  gGameSettings.keyboard_stabilization = 0.5f;
  step(1.0f, 0.0f, 0.001f);
  EXPECT_FLOAT_EQ(skis_.steer, 0.002f);
  EXPECT_FLOAT_EQ(skis_.steerOut, 0.002f);
  step(1.0f, 0.0f, 0.001f);
  // Each step covers dt / sensitivity = 0.001 / 0.5 = 0.002 of the distance still left to the
  // key's target, so the second step adds slightly less than the first.
  EXPECT_FLOAT_EQ(skis_.steer, 0.002f + 0.002f * 0.998f);
  const float before = skis_.steer;
  step(0.0f, 0.0f, 0.001f);  // released
  EXPECT_FLOAT_EQ(skis_.steer, before - before * 0.001f / 0.15f);
}

TEST_F(SkiSteeringTest, JoystickAndWheelShaping) {
  gGameSettings.steering_control_type = 2;
  gGameSettings.joystick_sensitivity = 0.01f;  // with dt 0.05 the smoothing passes the axis through
  const struct {
    const char* name;
    uint8_t wheel;
    float linearity, axis, out;
  } cases[] = {
      {"wheel, small", 1, 0.0f, 0.1f, 0.025f},     {"wheel, at the band", 1, 0.0f, 0.2f, 0.2f},
      {"wheel, large", 1, 0.0f, -0.5f, -0.5f},     {"joystick linear", 0, 0.0f, 0.5f, 0.5f},
      {"joystick 0.5", 0, 0.5f, -0.5f, -0.25f},    {"joystick 0.75", 0, 0.75f, 0.5f, 0.1875f},
      {"joystick cubic", 0, 1.0f, 0.5f, 0.125f},
  };
  // At half axis, linearity 0 gives 0.5, 0.5 gives 0.25 and 1 gives 0.125; 0.75 lands midway
  // between the last two at 0.1875. The sign of the axis is kept.
  for (const auto& c : cases) {
    gJoystickIsWheel = c.wheel;
    gGameSettings.joystick_linearity = c.linearity;
    skis_.reset();
    step(c.axis, 0.0f, 0.05f);
    EXPECT_NEAR(skis_.steerOut, c.out, 1e-6f) << c.name;
  }
}

TEST_F(SkiSteeringTest, GripIsLimitedBySkiFrictionTripledOnHardSurface) {
  const float limit = gSurfaceContact[0].skiFriction;
  // With a limit of zero the cases would all expect zero force and could not be told apart.
  ASSERT_GT(limit, 0.0f);
  const struct {
    const char* name;
    float grip;
    uint8_t hard, sliding;
    float force;
  } cases[] = {
      {"no contact", 0.0f, 0, 0, 0.0f},
      {"gripping", 1.0f, 0, 0, limit},
      {"track sliding", 1.0f, 0, 1, limit * loose_grip_ski},
      {"hard surface", 1.0f, 1, 0, 3.0f * limit},
  };
  for (const auto& c : cases) {
    // The sideways slide is fast enough for the grip to reach its limit, so the force read back is
    // the limit itself.
    moving(Vector3{-5000, 0, 0});
    skis_.reset();
    force_ = torque_ = Vector3{};
    step(0.0f, c.grip, 0.001f, c.hard, c.sliding);
    EXPECT_NEAR(std::fabs(force_.x), c.force, c.force * 1e-5f + 1e-3f) << c.name;
    EXPECT_EQ(force_.z, 0.0f) << c.name;
  }
}

TEST_F(SkiSteeringTest, MouseAccumulatesAndKickSwaysTheSkis) {
  gGameSettings.steering_control_type = 1;
  gGameSettings.mouse_speed = 10.0f;
  gGameSettings.mouse_stabilization = 1.0f;
  step(1.0f, 0.0f, 0.01f);
  // Axis 1 times speed 10 times dt 0.01 adds 0.1, and the stabilization takes a hundredth of it
  // off in the same step.
  EXPECT_FLOAT_EQ(skis_.steerOut, 0.1f * 0.99f);
  skis_.kick();
  EXPECT_FLOAT_EQ(skis_.skiSwayRate, -0.45f);
  step(0.0f, 0.0f, 0.01f);
  EXPECT_LT(skis_.skiSway, 0.0f);
}

}  // namespace
