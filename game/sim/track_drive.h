// The sled's track: the belt's own speed from throttle and brake, and while the sled touches the
// ground the traction the belt exerts at two contact patches under the sled (the force that would stop
// the belt skidding over the ground within one sub-step, limited by the surface's friction). In the air
// a change of belt speed turns the sled about its pitch axis. Two small damped sways (pitch and roll),
// kicked by suspension impacts, are kept for the sled's visuals.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

class PhysicalObject;
struct GameObject;
struct SurfaceFriction;

constexpr float kSwayLimit = 0.105f;  // radians either way

struct TrackDrive {
  float speed = 0.0f;          // belt speed, m/s (world units / 100 per second); at least -5 reversing
  float throttleLevel = 0.0f;  // smoothed throttle 0..1
  float pitchSway = 0.0f;
  float pitchSwayRate = 0.0f;
  float rollSway = 0.0f;
  float rollSwayRate = 0.0f;
  uint8_t sliding = 0;         // the belt skids over the ground

  // Everything back to 0.
  void reset();
  // One sub-step of dt seconds. contact: the suspension's contact factor (0 in the air); steer: the
  // ski record's shaped steering of the previous sub-step; deep: the middle track spring sank more than
  // 10 units into snow. Adds into the body-frame sums force and torque.
  void step(float throttle, uint8_t brake, float contact, float pitchImpact, float rollImpact, float dt,
            PhysicalObject& body, Vector3& force, Vector3& torque, float steer, uint8_t deep,
            const SurfaceFriction& surface);
};

// Whether the superboost cheat acts on this racer's sled: the local racer's only, outside network
// games, replay playback and championship races.
bool superboostActive(const GameObject* racer);

// One damped sway step: rate -= kick x 0.45 + (angle x 70 + rate x 3) x dt; angle += rate x dt, held to
// +-0.105.
void stepSway(float& angle, float& rate, float kick, float dt);
