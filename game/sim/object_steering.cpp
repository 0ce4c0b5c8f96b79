/*
 * Steers and turns game objects by writing their control axes or the 16-bit angles of their
 * position record, where 65536 is a full turn and sums wrap by themselves. The steering path aims
 * a copy of the record at a goal, takes the yaw difference in degrees and maps it to an axis value
 * from 0 to 254 with 127 in the middle. Several functions also replace or clear the object's
 * update callback, which is how a manoeuvre ends or hands over to the next one.
 */
#include "game/sim/object_steering.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/pos.h"
#include "engine/scene/shape_ops.h"
#include "game/racer/game_event.h"
#include "game/sim/angles.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/vehicle_physics.h"
#include "game/world/collision_hooks.h"
#include "game/world/terrain.h"
#include "game/world/world_hooks.h"

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979;
constexpr float kMapCentre = 131072.0f;
constexpr float kMapSize = 262144.0f;

// The detour through int32_t lets negative degrees wrap: -90 becomes -16384 and then 49152,
// whereas converting a negative double straight to an unsigned type is undefined.
uint16_t degreesToAngle16(double degrees) {
  return static_cast<uint16_t>(static_cast<int32_t>(degrees * 65536.0 / 360.0));
}

// The 91 makes up for truncation: one degree is stored as 182, and 182 x 360 = 65520 would give 0,
// but with 91 added it gives 1.
int32_t wholeDegrees(uint16_t angle) { return ((static_cast<int32_t>(angle) * 360 + 91) / 65536) % 360; }

// Truncates toward zero, so 49152 gives -90 while a tilt of less than one degree either way gives
// 0.
int32_t signedDegrees(uint16_t angle) { return static_cast<int16_t>(angle) * 360 / 65536; }

}  // namespace

void aimAtPoint(qv_Pos* pos, int32_t x, int32_t y, int32_t z) {
  if (pos == nullptr) return;
  const double dx = (static_cast<double>(x) - pos->x) / 100.0;
  const double dy = (static_cast<double>(y) - pos->y) / 100.0;
  const double plan = std::sqrt(dx * dx + dy * dy);
  // Leaves both angles as they were and keeps the pitch division below from dividing by zero.
  if (plan == 0.0) return;
  // Forward is +y turned by the yaw about the vertical: (-sin yaw, cos yaw).
  pos->angles[0] = degreesToAngle16(std::atan2(-dx, dy) * kDegreesPerRadian);
  const double dz = (static_cast<double>(z) - pos->z) / 100.0;
  pos->angles[1] = degreesToAngle16(std::atan(dz / plan) * kDegreesPerRadian);
}

// Both inputs lie in 0-359, so one correction is enough: 350 - 10 = 340 becomes -20. Exactly 180
// and -180 stay as they are.
int32_t yawDifferenceDegrees(const qv_Pos& a, const qv_Pos& b) {
  int32_t d = wholeDegrees(a.angles[0]) - wholeDegrees(b.angles[0]);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

int32_t yawDifference16(const qv_Pos& a, const qv_Pos& b) { return angleDiff16(a.angles[0], b.angles[0]); }

void steerTowardsMapCentre(GameObject* object) {
  if (object == nullptr) return;
  const qv_Pos& own = object->instance.pos;
  // Aiming a copy leaves the object's own heading untouched; only the controls act on it.
  qv_Pos aimed = own;
  aimAtPoint(&aimed, static_cast<int32_t>(kMapCentre), static_cast<int32_t>(kMapCentre), static_cast<int32_t>(own.z));
  const int32_t b = yawDifferenceDegrees(own, aimed);
  const int32_t roll = signedDegrees(own.angles[2]);
  RacerControls& c = object->controls;
  c.pitch = 127;
  if (b >= -10 && b <= 10) {
    c.steer = 127;
  } else if (b < -10) {
    // The axis moves off centre in proportion to the error: b = -90 gives 1.5 x 127 = 190.5, cut
    // to 190, and b = -180 gives 254. A positive roll skips the scaling and takes the full 254.
    c.steer = roll > 0 ? 254 : static_cast<int16_t>((1.0f - static_cast<float>(b) / 180.0f) * 127.0f);
  } else {
    // Mirror case: b = 90 gives 127 - 63.5, cut to 63, and a negative roll takes 0.
    c.steer = roll < 0 ? 0 : static_cast<int16_t>(127.0f - static_cast<float>(b) / 180.0f * 127.0f);
  }
  c.throttle = 1.0f;
  c.brake = 0;
  if (own.x > 0.0f && own.x < kMapSize && own.y > 0.0f && own.y < kMapSize) object->updateCallback = nullptr;
}

void centreControls(GameObject* object) {
  if (object == nullptr) return;
  RacerControls& c = object->controls;
  c.pitch = c.roll = c.steer = 127;
  c.throttle = 0.0f;
  c.brake = 0;
  c.fire = 0;
}

void centreControlsAndArm(GameObject* object, bool keepCallback) {
  if (object == nullptr) return;
  centreControls(object);
  if (!keepCallback) object->updateCallback = racerFrameHookNoop;
}

void centreControlsFullThrottle(GameObject* object, bool keepCallback) {
  if (object == nullptr) return;
  centreControls(object);
  // Has to follow centreControls, which sets the throttle to 0.
  object->controls.throttle = 1.0f;
  object->controls.brake = 0;
  if (!keepCallback) object->updateCallback = nullptr;
}

void clearObjectCallback(GameObject* object) {
  if (object != nullptr) object->updateCallback = nullptr;
}

bool avoidTerrainAndDamage(GameObject* object) {
  if (object == nullptr) return false;
  qv_Pos& own = object->instance.pos;
  static constexpr float kProbeMoves[4][3] = {{0.0f, 250.0f, 0.0f}, {0.0f, -500.0f, 0.0f}, {-250.0f, 25.0f, 0.0f},
                                              {500.0f, 0.0f, 0.0f}};
  static constexpr int32_t kPitchTurn[4] = {1820, -364, 0, 0};
  static constexpr int32_t kRollTurn[4] = {0, 0, 1820, -1820};
  qv_Pos probe = own;
  bool hit = false;
  for (int i = 0; i < 4 && !hit; ++i) {
    // The moves add up because the probe is never reset: in the object's axes it stands at y 250,
    // then y -250, then (-250, -225), then (250, -225).
    qv_MovePosRelative(&probe, kProbeMoves[i][0], kProbeMoves[i][1], kProbeMoves[i][2]);
    const float ground = terrainBilinearHeight(probe.x, probe.y);
    // Ground up to 30 below the probe already counts: with the probe at 100, ground at 80 is a hit
    // and lifts the object to 120. The lift of 40 exceeds the margin of 30, so the same ground
    // height does not trigger again straight away.
    if (ground > probe.z - 30.0f) {
      own.angles[1] = static_cast<uint16_t>(own.angles[1] + kPitchTurn[i]);
      own.angles[2] = static_cast<uint16_t>(own.angles[2] + kRollTurn[i]);
      own.z = ground + 40.0f;
      hit = true;
    }
  }
  if (!hit) {
    const float ground = terrainBilinearHeight(own.x, own.y);
    if (ground > own.z - 30.0f) {
      own.z = ground + 40.0f;
      hit = true;
    }
  }
  if (!hit) return false;
  // The cast drops the fraction, so a health of 100 at speed 1 becomes 99.999 and is stored as 99.
  object->sim.health = static_cast<int16_t>(static_cast<float>(object->sim.health) - std::fabs(object->speed) * 0.001f);
  if (object->sim.health > 0 || (gNetworkGame != 0 && object != gLocalPlayer)) return true;
  GameEvent* event = worldAllocGameEvent();
  if (event == nullptr) return true;  // the pool is exhausted: the event is dropped
  event->sequence = -1;
  event->stamp = -1.0f;
  event->raceTime = simFrameTime();
  event->kind = 1;
  event->source = gLocalPlayer != nullptr ? gLocalPlayer->slot : kNoEventSource;
  event->target = object->slot;
  event->extra = 0;
  event->flag = 0;
  worldPostGameEvent(event);
  return true;
}

bool turnTowardsTargetYaw(GameObject* object, uint16_t targetYaw, bool positive, GameObjectCallback next) {
  if (object == nullptr) return false;
  uint16_t& yaw = object->instance.pos.angles[0];
  // Unsigned wrap gives the distance left in the chosen direction, even across zero: turning
  // positively from 65000 to 500 leaves 1036, which is within one step, so the yaw snaps to the
  // target. A target just behind the chosen direction is reached the long way round.
  const uint16_t left = positive ? static_cast<uint16_t>(targetYaw - yaw) : static_cast<uint16_t>(yaw - targetYaw);
  if (left <= 1456) {
    yaw = targetYaw;
    object->updateCallback = next;
    return true;
  }
  yaw = static_cast<uint16_t>(positive ? yaw + 1456 : yaw - 1456);
  return false;
}

void turnBy2Degrees(GameObject* object) {
  if (object != nullptr) object->instance.pos.angles[0] = static_cast<uint16_t>(object->instance.pos.angles[0] + 364);
}

void turnBy5Degrees(GameObject* object) {
  if (object != nullptr) object->instance.pos.angles[0] = static_cast<uint16_t>(object->instance.pos.angles[0] + 910);
}
