// A pilot that steers a racer along a list of waypoints by writing the racer's control axes (127
// neutral, 0 and 255 full deflection): an aim point, cruising speeds from difficulty tables, and the
// heading and pitch errors toward the aim point turned into control values. Nothing in the race uses
// it; computer racers follow recorded runs instead.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

struct GameObject;

// Waypoints: a count and that many points.
struct WaypointList {
  int16_t count = 0;
  const Vector3* points = nullptr;
};

// The set-up the pilot reads: one difficulty value (0-4) per difficulty source 0-3.
struct PilotSetup {
  int32_t difficulty[4] = {};
};

// The speed tables by difficulty: mode 0, modes 1, 2 and 3, and the second speed of sources 1 and 2
// (its fifth value is ours).
extern const float kPilotMode0Speeds[5];
extern const float kPilotMode1Speeds[5];
extern const float kPilotMode2Speeds[5];
extern const float kPilotMode3Speeds[5];
extern const float kPilotSecondSpeeds[5];
// The range of mode 0's random look-ahead distance (ours).
inline constexpr int32_t kPilotLookAheadMin = 2000;
inline constexpr int32_t kPilotLookAheadSpan = 4000;

class WaypointPilot {
 public:
  WaypointPilot(GameObject* racer, const WaypointList* list) : racer(racer), list(list) {}

  // Stores the set-up and mode (`value` is the difficulty source), clears the index and the stop flag,
  // takes the racer's position as the start point, puts the aim point ahead of the target (1000 units
  // for modes 1 and 2, raised 100; 200 for mode 3; the pilot's own aim distance otherwise) and the
  // look-ahead point 20000 ahead of it; then chooseSpeeds.
  void start(const PilotSetup* setup, int32_t newMode, int32_t value);
  // The slow-down and full-speed distances by mode (0: 4000, 6000; 1: 500, 2000; 2: 400, 600; 3: 200,
  // 1000; other modes as 3), the first speed from the mode's table and the second from the source's
  // (sources 1 and 2; the others take the first); for mode 0 a random look-ahead distance and the
  // waypoint that lies that far before the end of the list as the target index, else -1.
  void chooseSpeeds();
  // 2 without a list; 1 for an empty list or once stopped; otherwise advances past the waypoints the
  // racer has passed, steers at the current waypoint, sets the throttle from the speeds and returns 0.
  int32_t step();
  // Steering and pitch that turn the racer toward the point (see the file for the formulas).
  void steerAt(float x, float y, float z);
  // Whether the racer has passed the current waypoint (it is nearer to the next one than the current
  // one is); then the index advances, and reaching the last waypoint sets the stop flag.
  bool passedWaypoint();

  // The target the aim points are put ahead of.
  void setTarget(const Vector3& position, float heading) {
    targetPosition = position;
    targetHeading = heading;
  }
  // Small routines: the sentinel back to -1, a pass-through to step, and two that do nothing.
  void resetSentinel() { sentinel = -1; }
  int32_t stepThrough() { return step(); }
  void spareA() {}
  void spareB() {}

  int32_t waypointIndex = 0;
  int32_t mode = 0;
  int32_t source = 0;
  uint8_t stopped = 0;
  const PilotSetup* setup = nullptr;
  GameObject* racer = nullptr;
  const WaypointList* list = nullptr;
  Vector3 targetPosition;
  float targetHeading = 0.0f;   // radians, 0 along +y
  float ownAimDistance = 500.0f;
  Vector3 aimPoint;
  Vector3 lookAheadPoint;
  Vector3 startPoint;
  int32_t lastSteerMagnitude = 0;  // |steer - 127|
  int32_t slowDownDistance = 0;
  int32_t fullSpeedDistance = 0;
  int32_t targetIndex = -1;
  int32_t lookAheadDistance = 0;
  double speeds[2] = {};
  int32_t sentinel = -1;
};

// The steering value of a heading error dh (16-bit): m = dh / 32768 x 127, (|m| + 1) x m + 127 held to
// 0..255; and the pitch value of a pitch error dp: r = trunc(dp x 512 / 32768), 127 - r x |r| held.
int32_t pilotSteerValue(int32_t dh, float* mOut);
int32_t pilotPitchValue(int32_t dp);

// Small routines: two distances, a box overlap that also needs a random coin (node-order boxes), a
// direction toward a point scaled to `length` (zero closer than 1 unit), whether p is nearer to c than
// b is, and the 16-bit heading and pitch that look from `from` at `to`.
float pilotDistance(const Vector3& a, const Vector3& b);
float pilotDistance(float ax, float ay, float az, float bx, float by, float bz);
bool pilotBoxesOverlapRandom(const float a[6], const float b[6]);
Vector3 pilotDirectionToward(const Vector3& from, const Vector3& to, float length);
bool pilotNearer(const Vector3& p, const Vector3& b, const Vector3& c);
void pilotLookAtAngles(const Vector3& from, const Vector3& to, int32_t* heading, int32_t* pitch);
