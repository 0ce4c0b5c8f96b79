/*
 * Drives a racer by writing its control axes, with the waypoint list as the route. Call setTarget
 * before start, which places the aim points from the target and then picks speeds and distances.
 * After that each step skips passed waypoints, steers at the current one and sets the throttle
 * from the distance left. The index and stop flag carry the progress between steps, and the list
 * is only pointed to, so it must outlive the pilot.
 */
#include "game/sim/waypoint_pilot.h"

#include <algorithm>
#include <cmath>

#include "engine/base/geometry.h"
#include "engine/base/pos.h"
#include "game/racer/game_object.h"
#include "game/sim/angles.h"
#include "game/world/collision_geometry.h"
#include "platform/random.h"

const float kPilotMode0Speeds[5] = {10000.0f, 12000.0f, 14000.0f, 16000.0f, 20000.0f};
const float kPilotMode1Speeds[5] = {3000.0f, 3500.0f, 4000.0f, 4500.0f, 5000.0f};
const float kPilotMode2Speeds[5] = {3000.0f, 3500.0f, 4000.0f, 4500.0f, 5000.0f};
const float kPilotMode3Speeds[5] = {3000.0f, 3500.0f, 4000.0f, 4500.0f, 5000.0f};
const float kPilotSecondSpeeds[5] = {3000.0f, 3000.0f, 3000.0f, 3200.0f, 3400.0f};

namespace {

constexpr int32_t kPitchResetCentre = 8192;
constexpr int32_t kPitchResetBand = 1500;
constexpr float kFarBelow = 5000.0f;

struct ModeDistances {
  int32_t slowDown;
  int32_t fullSpeed;
};
constexpr ModeDistances kModeDistances[4] = {{4000, 6000}, {500, 2000}, {400, 600}, {200, 1000}};

// Brings a difference into the signed 16-bit range so the turn goes the short way: from heading
// 32000 to -32000 the raw -64000 becomes 1536.
int32_t wrap16(int32_t v) { return angleDiff16(v, 0); }

Vector3 racerPosition(const GameObject* racer) {
  return Vector3{racer->instance.pos.x, racer->instance.pos.y, racer->instance.pos.z};
}

// Heading 0 points along +y and a positive heading turns toward -x; the height is kept.
Vector3 ahead(const Vector3& from, float heading, float distance) {
  return Vector3{from.x - std::sin(heading) * distance, from.y + std::cos(heading) * distance, from.z};
}

}  // namespace

int32_t pilotSteerValue(int32_t dh, float* mOut) {
  const float m = static_cast<float>(dh) / 32768.0f * 127.0f;
  if (mOut != nullptr) *mOut = m;
  const float sign = m < 0.0f ? -1.0f : 1.0f;
  // Grows with the square of the error, gentle near zero and steep further out. An error of 1024
  // gives m = 3.97 and a value of 146; full deflection comes at about 2800, some 15 degrees.
  const float steer = (sign * m + 1.0f) * m + 127.0f;
  return static_cast<int32_t>(std::clamp(steer, 0.0f, 255.0f));
}

int32_t pilotPitchValue(int32_t dp) {
  // Truncation leaves errors under 64 units neutral. An error of 512 gives r = 8 and 127 - 64 =
  // 63; from 768 either way the value is at its stop. A positive error lowers the value, opposite
  // to the steering.
  const int32_t r = static_cast<int32_t>(static_cast<float>(dp) * 512.0f / 32768.0f);
  return std::clamp(127 - r * std::abs(r), 0, 255);
}

void WaypointPilot::start(const PilotSetup* newSetup, int32_t newMode, int32_t value) {
  setup = newSetup;
  mode = newMode;
  source = value;
  waypointIndex = 0;
  stopped = 0;
  if (racer != nullptr) startPoint = racerPosition(racer);
  float distance = ownAimDistance;
  if (mode == 1 || mode == 2) distance = 1000.0f;
  if (mode == 3) distance = 200.0f;
  aimPoint = ahead(targetPosition, targetHeading, distance);
  if (mode == 1 || mode == 2) aimPoint.z += 100.0f;
  lookAheadPoint = ahead(targetPosition, targetHeading, 20000.0f);
  // Comes last because it reads the setup, mode and source stored above.
  chooseSpeeds();
}

void WaypointPilot::chooseSpeeds() {
  const int32_t m = mode >= 0 && mode <= 3 ? mode : 3;
  slowDownDistance = kModeDistances[m].slowDown;
  fullSpeedDistance = kModeDistances[m].fullSpeed;
  // A missing setup or a source outside 0 to 3 falls back to difficulty 0, and the clamp keeps the
  // index inside the five-entry tables.
  const int32_t difficulty = setup != nullptr && source >= 0 && source <= 3 ? std::clamp(setup->difficulty[source], 0, 4) : 0;
  const float* tables[4] = {kPilotMode0Speeds, kPilotMode1Speeds, kPilotMode2Speeds, kPilotMode3Speeds};
  speeds[0] = tables[m][difficulty];
  speeds[1] = source == 1 || source == 2 ? kPilotSecondSpeeds[difficulty] : speeds[0];
  targetIndex = -1;
  if (m != 0) return;
  lookAheadDistance = kPilotLookAheadMin + platform::gameRandom() % (kPilotLookAheadSpan + 1);
  if (list == nullptr || list->count <= 0) return;
  int32_t i = list->count - 1;
  float walked = 0.0f;
  // Walks back from the end, adding up segment lengths. With points 1500 apart and a distance of
  // 4000 it stops after three segments, at count - 4; a list shorter than the distance ends at 0.
  while (i > 0 && walked < static_cast<float>(lookAheadDistance)) {
    walked += pilotDistance(list->points[i], list->points[i - 1]);
    --i;
  }
  targetIndex = i;
}

bool WaypointPilot::passedWaypoint() {
  if (list == nullptr || racer == nullptr || list->count <= 0) return false;
  // The last waypoint has no next one to compare with, so being on it means stopped. The step that
  // finds this still steers and returns 0; the following one returns 1.
  if (waypointIndex >= list->count - 1) {
    stopped = 1;
    return false;
  }
  const Vector3& current = list->points[waypointIndex];
  const Vector3& next = list->points[waypointIndex + 1];
  // Passing needs no arrival radius: with the next waypoint 1000 beyond the current one, the racer
  // passes once it is less than 1000 from the next.
  if (!pilotNearer(racerPosition(racer), current, next)) return false;
  ++waypointIndex;
  if (waypointIndex >= list->count - 1) stopped = 1;
  return true;
}

void WaypointPilot::steerAt(float x, float y, float z) {
  if (racer == nullptr) return;
  qv_Pos look = racer->instance.pos;
  qv_LookAt(&look, x, y, z);
  const int32_t ownHeading = static_cast<int16_t>(racer->instance.pos.angles[0]);
  const int32_t ownPitch = static_cast<int16_t>(racer->instance.pos.angles[1]);
  const int32_t dh = wrap16(static_cast<int16_t>(look.angles[0]) - ownHeading);
  const int32_t dp = wrap16(static_cast<int16_t>(look.angles[1]) - ownPitch);
  int32_t steer = pilotSteerValue(dh, nullptr);
  const int32_t pitch = pilotPitchValue(dp);
  const bool noseDown = std::abs(ownPitch + kPitchResetCentre) <= kPitchResetBand;
  const bool noseUp = std::abs(ownPitch - kPitchResetCentre) <= kPitchResetBand && racer->instance.pos.z - z > kFarBelow;
  // With the pitch within 1500 of an eighth of a turn, the heading error is ignored and steering
  // stays neutral. On the positive side this also requires the point to lie over 5000 below the
  // racer.
  if (noseDown || noseUp) steer = 127;
  racer->controls.steer = static_cast<int16_t>(steer);
  racer->controls.pitch = static_cast<int16_t>(pitch);
  racer->controls.roll = 127;
  lastSteerMagnitude = std::abs(steer - 127);
}

int32_t WaypointPilot::step() {
  if (list == nullptr) return 2;
  if (list->count <= 0 || stopped != 0) return 1;
  // Several waypoints can be passed in one step, so a fast racer does not aim back at one behind
  // it.
  while (stopped == 0 && passedWaypoint()) {
  }
  aimPoint = list->points[waypointIndex];
  steerAt(aimPoint.x, aimPoint.y, aimPoint.z);
  // Full speed far from the waypoint, the second speed close to it, in between a blend.
  const float d = pilotDistance(racerPosition(racer), aimPoint);
  double speed = speeds[0];
  if (d <= static_cast<float>(slowDownDistance)) {
    speed = speeds[1];
  } else if (d < static_cast<float>(fullSpeedDistance)) {
    // In mode 0 at difficulty 0 with source 1, a distance of 5000 gives t = 0.5 and speed 3000 +
    // 7000 x 0.5 = 6500; divided by the top speed 10000 that is throttle 0.65. When both speeds
    // are equal the throttle is 1 at any distance.
    const double t = (d - slowDownDistance) / static_cast<double>(fullSpeedDistance - slowDownDistance);
    speed = speeds[1] + (speeds[0] - speeds[1]) * t;
  }
  const double top = std::max(speeds[0], speeds[1]);
  racer->controls.throttle = top > 0.0 ? static_cast<float>(std::clamp(speed / top, 0.0, 1.0)) : 0.0f;
  return 0;
}

float pilotDistance(const Vector3& a, const Vector3& b) { return Vector3::subtract(a, b).length(); }

float pilotDistance(float ax, float ay, float az, float bx, float by, float bz) {
  return pilotDistance(Vector3{ax, ay, az}, Vector3{bx, by, bz});
}

bool pilotBoxesOverlapRandom(const float a[6], const float b[6]) {
  // The random number is drawn only when the boxes overlap, so a miss leaves the random sequence
  // untouched.
  return coBoxesOverlap(a, b) && (platform::gameRandom() & 1) != 0;
}

Vector3 pilotDirectionToward(const Vector3& from, const Vector3& to, float length) {
  const Vector3 d = Vector3::subtract(to, from);
  const float l = d.length();
  // Avoids dividing by zero or scaling up a meaningless tiny offset.
  if (l < 1.0f) return Vector3{};
  return Vector3::scale(d, length / l);
}

bool pilotNearer(const Vector3& p, const Vector3& b, const Vector3& c) {
  return pilotDistance(p, c) < pilotDistance(b, c);
}

void pilotLookAtAngles(const Vector3& from, const Vector3& to, int32_t* heading, int32_t* pitch) {
  qv_Pos look{};
  look.x = from.x;
  look.y = from.y;
  look.z = from.z;
  qv_LookAt(&look, to.x, to.y, to.z);
  if (heading != nullptr) *heading = static_cast<int16_t>(look.angles[0]);
  if (pitch != nullptr) *pitch = static_cast<int16_t>(look.angles[1]);
}
