/*
 * Integrates the belt's speed and turns its mismatch with the ground into body-frame force and
 * torque. A step updates belt speed and sways first, then splits: without contact the speed change
 * becomes a pitch torque and the step ends; with contact each patch adds a friction-limited force.
 * Belt speed, throttle level and sways carry over between sub-steps. Force and torque are only
 * added to, and dt must be above 0 because both ways divide by it.
 */
#include "game/sim/track_drive.h"

#include <algorithm>
#include <cmath>

#include "engine/base/oriented_object.h"
#include "game/racer/game_object.h"
#include "game/settings/physics_tunables.h"
#include "game/settings/surface_contact.h"
#include "game/sim/physical_object.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

namespace {

constexpr float kSlowBand = 13.888889f;   // 50 km/h
constexpr float kBoostBand = 9.722222f;   // 35 km/h
constexpr float kReverseLimit = -5.0f;
constexpr float kSlideSpeed = 100.0f;     // units/s of belt skid that count as sliding

struct Patch {
  Vector3 point;
  float turn;  // sign of the heading change with the steering
};
constexpr Patch kPatches[2] = {{{0.0f, -41.0f, -31.0f}, 1.0f}, {{0.0f, -125.0f, -31.0f}, -1.0f}};

float clampAbs(float v, float limit) { return std::max(-limit, std::min(v, limit)); }

}  // namespace

// The null test matters while there is no local player: a null racer would otherwise equal a null
// gLocalPlayer.
bool superboostActive(const GameObject* racer) {
  return gCheatSuperboost != 0 && racer != nullptr && racer == gLocalPlayer && gNetworkGame == 0 &&
         gReplayPlaying == 0 && gChampionshipRace == 0;
}

void stepSway(float& angle, float& rate, float kick, float dt) {
  // The angle moves with the already updated rate: a kick of 1 from rest with dt 0.01 gives rate
  // -0.45 and angle -0.0045. Only the angle is limited.
  rate -= kick * 0.45f + (angle * 70.0f + rate * 3.0f) * dt;
  angle = clampAbs(angle + rate * dt, kSwayLimit);
}

void TrackDrive::reset() { *this = TrackDrive{}; }

void TrackDrive::step(float throttle, uint8_t brakeOn, float contact, float pitchImpact, float rollImpact, float dt,
                      PhysicalObject& body, Vector3& force, Vector3& torque, float steer, uint8_t deep,
                      const SurfaceFriction& surface) {
  const GameObject* racer = body.getOwner();
  const Vector3 v = body.localVelocity;
  const float startSpeed = speed;
  const bool boost = superboostActive(racer);

  sliding = std::fabs(v.y - speed * 100.0f) > kSlideSpeed ? 1 : 0;
  if (deep != 0) sliding = 1;

  // With dt 0.01 the level closes 4% of the gap; from dt 0.25 on it is set directly, since a
  // larger factor would overshoot.
  if (4.0f * dt < 1.0f) {
    throttleLevel += (throttle - throttleLevel) * 4.0f * dt;
  } else {
    throttleLevel = throttle;
  }
  throttleLevel = std::max(0.0f, std::min(throttleLevel, 1.0f));

  // Braking or internal_slow in the branch below can take the speed under 0; the next sub-step
  // then goes on reversing only with the brake held in the tested rider states, else the belt
  // stops.
  if (speed < 0.0f) {
    if (racer != nullptr && riderInState1or10or11(racer) && brakeOn != 0) {
      speed = std::max(speed - brake * dt, kReverseLimit);
    } else {
      speed = 0.0f;
    }
  } else {
    const float limit = boost ? 2.0f * track_speed_limit : track_speed_limit;
    float a = 0.0f;
    if (speed < kSlowBand) {
      a = gas_acc * throttleLevel;
    } else if (speed < limit) {
      a = (1.0f - (speed - kSlowBand) / (limit - kSlowBand)) * throttleLevel * gas_acc;
    }
    speed += a * dt;
    // Uses the raw throttle, so a start responds before throttleLevel has risen: 4 x gas_acc extra
    // at speed 0, fading to none at kBoostBand.
    if (speed < kBoostBand) speed += (1.0f - speed / kBoostBand) * gas_acc * throttle * dt * 4.0f;
    if (contact > 0.0f) speed += clampAbs(v.y / 100.0f - speed, follow_ground * dt);
    speed -= internal_slow * dt;
    if (brakeOn != 0) speed -= contact == 0.0f ? brake * dt * 0.5f : brake * dt;
  }

  stepSway(pitchSway, pitchSwayRate, pitchImpact, dt);
  stepSway(rollSway, rollSwayRate, rollImpact, dt);

  if (contact == 0.0f) {
    const float g = (speed - startSpeed) * air_gyro_factor / dt;
    force.z += body.mass * g * 81.0f / body.inertia.x;
    torque.x += g;
    return;
  }

  if (boost && contact > 0.5f) contact = 2.0f * contact;
  const float total = surface.trackFriction * contact;
  const float acrossLimit = sliding != 0 ? surface.looseGripSide * surface.sideFactor * total : surface.sideFactor * total;
  const float alongLimit = sliding != 0 ? surface.looseGripFront * total : total;
  for (const Patch& patch : kPatches) {
    OrientedObject frame;
    frame.setAngles(patch.turn * track_turn_ang * steer, 0.0f, 0.0f);
    const Vector3& p = patch.point;
    const Vector3 u = body.pointVelocity(p);
    Vector3 belt{0.0f, -100.0f * speed, 0.0f};
    frame.toWorld(belt);
    const Vector3 s{u.x + belt.x, u.y + belt.y, 0.0f};
    const float l = s.length();
    if (std::fabs(l) <= 0.00001f) continue;
    const Vector3 n = Vector3::scale(s, 1.0f / l);
    // The force that would cancel the whole skid in this sub-step. It is turned into the patch's
    // own frame before clamping, because grip along and across the belt have different limits.
    const float j = -l / body.impulseResponse(p, n) / dt;
    Vector3 f = Vector3::scale(n, j);
    frame.toLocal(f);
    f.x = clampAbs(f.x, acrossLimit);
    f.y = clampAbs(f.y, alongLimit);
    frame.toWorld(f);
    force.x += f.x;
    force.y += f.y;
    const Vector3 t = Vector3::cross(p, f);
    torque = Vector3::add(torque, t);
  }
}
