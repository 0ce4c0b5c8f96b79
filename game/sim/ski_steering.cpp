/*
 * Turns steering input into smoothed commands and then into a sideways ski force on the sled body.
 * Each step smooths and shapes the axes for the chosen device, places one grip point from the
 * resulting steerOut, and adds a limited force and its torque to the caller's sums. The sway is
 * advanced last and plays no part in the force.
 */
#include "game/sim/ski_steering.h"

#include <algorithm>
#include <cmath>

#include "engine/base/oriented_object.h"
#include "game/input/input_devices.h"
#include "game/settings/game_settings.h"
#include "game/settings/surface_contact.h"
#include "game/sim/physical_object.h"
#include "game/sim/track_drive.h"

namespace {

constexpr int32_t kKeyboardSteering = 0;
constexpr int32_t kMouseSteering = 1;
constexpr float kSkiReach = 70.24139f;  // the grip point ahead of the body and its sideways shift
constexpr float kSkiHeight = -31.0f;
constexpr float kWheelBand = 0.2f;

float clampAbs(float v, float limit) { return std::max(-limit, std::min(v, limit)); }

void keyboardAxis(float& value, float input, float dt) {
  const GameSettings& s = gGameSettings;
  if (input == 0.0f) {
    // Capping the fraction at 1 stops a long step from carrying the value past 0.
    value -= value * std::min(dt / (s.keyboard_stabilization * 0.3f), 1.0f);
  } else {
    value += std::min(dt / s.keyboard_sensitivity, 1.0f) * clampAbs(input - value, 1.0f);
  }
}

}  // namespace

// Both branches give s|s| at 0.5, and inputs of -1, 0 and 1 map to themselves. For s 0.5 and
// linearity 0.25 the result is 0.375.
float shapeJoystickAxis(float s, float linearity) {
  const float l = linearity;
  if (l < 0.5f) return s + 2.0f * l * (s * std::fabs(s) - s);
  return (2.0f * l - 1.0f) * s * s * s + 2.0f * (1.0f - l) * s * std::fabs(s);
}

void SkiSteering::reset() { *this = SkiSteering{}; }

void SkiSteering::step(float steerAxis, float leanAxis, float grip, PhysicalObject& body, float dt, Vector3& force,
                       Vector3& torque, uint8_t trackSliding, const SurfaceFriction& surface, uint8_t hardSurface) {
  const GameSettings& s = gGameSettings;
  const int32_t device = s.steering_control_type;
  const bool wheel = gJoystickIsWheel != 0;
  if (device == kKeyboardSteering) {
    keyboardAxis(steer, steerAxis, dt);
    keyboardAxis(lean, leanAxis, dt);
    steerOut = steer;
    leanOut = lean;
  } else if (device == kMouseSteering) {
    // The mouse adds to its own accumulators, which then decay towards 0, so steer and lean stay
    // untouched in this mode.
    mouseSteer = clampAbs(mouseSteer + s.mouse_speed * steerAxis * dt, 1.0f);
    mouseLean = clampAbs(mouseLean + s.mouse_speed * leanAxis * dt, 1.0f);
    const float k = std::min(dt / s.mouse_stabilization, 1.0f);
    mouseSteer -= k * mouseSteer;
    mouseLean -= k * mouseLean;
    steerOut = mouseSteer;
    leanOut = mouseLean;
  } else {
    const float k = wheel ? std::min(dt / 0.05f, 1.0f) : std::min(dt / s.joystick_sensitivity, 1.0f);
    steer += (steerAxis - steer) * k;
    lean += (leanAxis - lean) * k;
    if (wheel) {
      // The cubic softens the centre and meets the straight line at the band's edge: 0.1 gives
      // 0.025, and 0.2 gives 0.008 / 0.04 = 0.2.
      steerOut = std::fabs(steer) < kWheelBand ? steer * steer * steer / 0.04f : steer;
      leanOut = lean;
    } else {
      steerOut = shapeJoystickAxis(steer, s.joystick_linearity);
      leanOut = shapeJoystickAxis(lean, s.joystick_linearity);
    }
  }

  if (superboostActive(body.getOwner()) && grip > 0.5f) grip = 2.0f * grip;

  const Vector3 p{-kSkiReach * steerOut, kSkiReach, kSkiHeight};
  OrientedObject frame;
  // Full steer turns the angle by 0.5236 rad, or 30 degrees, from its 90-degree middle.
  frame.setAngles(steerOut * 0.7854f / 1.5f + 1.5708f, 0.0f, 0.0f);
  Vector3 d{0.0f, 1.0f, 0.0f};
  frame.toWorld(d);
  const float q = Vector3::dot(body.pointVelocity(p), d);
  if (std::fabs(q) > 0.00001f) {
    // Dividing by dt turns the impulse that would cancel q into a force, so dt must not be 0. The
    // clamp below limits it, and a grip of 0 leaves no force.
    float j = -q / body.impulseResponse(p, d) / dt;
    float limit = trackSliding != 0 ? surface.looseGripSki * surface.skiFriction * grip : surface.skiFriction * grip;
    if (hardSurface != 0) limit *= 3.0f;
    j = clampAbs(j, limit);
    const Vector3 f{d.x * j, d.y * j, 0.0f};
    force.x += f.x;
    force.y += f.y;
    torque = Vector3::add(torque, Vector3::cross(p, f));
  }

  stepSway(skiSway, skiSwayRate, 0.0f, dt);
}
