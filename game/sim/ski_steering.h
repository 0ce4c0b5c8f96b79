// The sled's skis: the racer's steering and lean commands smoothed for the chosen steering device
// (keyboard, mouse, joystick or wheel) and shaped into the steering and lean outputs the track, the
// rider's weight and the visuals use, the sideways grip of the skis at one point ahead of the body
// (limited by the surface's ski friction), and a small damped sway of the skis for the visuals.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

class PhysicalObject;
struct SurfaceFriction;

struct SkiSteering {
  float steer = 0.0f;  // smoothed commands
  float lean = 0.0f;
  float steerOut = 0.0f;  // shaped outputs, about -1..1
  float leanOut = 0.0f;
  float mouseSteer = 0.0f;  // the mouse mode's accumulators, within +-1
  float mouseLean = 0.0f;
  float skiSway = 0.0f;  // radians, within +-0.105
  float skiSwayRate = 0.0f;

  // Everything back to 0.
  void reset();
  // One sub-step of dt seconds. grip: the suspension's steering grip (0 without ground contact);
  // trackSliding: the track's sliding flag; hardSurface: the left front ski stands on surface class 3
  // (triples the grip limit). Adds into the body-frame sums force and torque.
  void step(float steerAxis, float leanAxis, float grip, PhysicalObject& body, float dt, Vector3& force,
            Vector3& torque, uint8_t trackSliding, const SurfaceFriction& surface, uint8_t hardSurface);
  // A kick to the ski sway (take-off, deep snow).
  void kick() { skiSwayRate -= 0.45f; }
};

// The joystick's response curve for joystick_linearity L: L = 0 linear, 0.5 s|s|, 1 s^3.
float shapeJoystickAxis(float s, float linearity);
