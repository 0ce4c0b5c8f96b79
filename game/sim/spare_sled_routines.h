// Sled body routines that nothing in the race calls: a number check for debugging, other ways of
// holding a sled on the ground and pulling it toward a point, a towing pull, a separation of racers'
// targets, the probe segments in the world and against the nearby trees, and the handling block's
// damping by collision mode.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

class PhysicalKVShipObject;
struct GameObject;

// The text the number check puts at the top of the host window's log list (control 122).
inline constexpr const char* kNotANumberText = "*******NOT A NUMBER*****";
inline constexpr int kHostLogListBox = 122;

// When any of the three is not a number and no report was made before in this run, the text goes to
// the top of the host window's log list and the report is remembered.
void checkVectorForNaN(float x, float y, float z);
bool isNotANumber(float value);
// Whether the report was made (and, for tests, forgetting it).
bool notANumberReported();
void forgetNotANumberReport();

// For each other racer (gPlayerList) within 300 units (x and y) of this racer's target position: the
// target moves away from it along x and y by half of (300 - distance).
void separateRacers(GameObject* racer);
// While the racer is towed: the point 3000 ahead of the towing racer, or where a segment cast toward
// it from the sled hits the world first, pulled toward with the path following's pull (the tower's
// orientation as the target's); the force and torque are added to the body's sums unless the racer is
// crashed, on its scripted path, a network racer or in replay playback.
void towPull(PhysicalKVShipObject* body, float dt);
// A pull toward `target` over t seconds, added to forceOut (world, x and y): the position error times
// mass x gain / max(t, 0.02)^2 with gain 1 - stun level (at least 0.5; a negative level is no stun), held to 8750000; its sideways
// part (body x) fades from 1.0 at standstill to 0.1 at a forward speed of 8000.
void seekPointStun(PhysicalKVShipObject* body, const Vector3& target, float t, Vector3& forceOut);
// The racer's probe segments in the world (upper and lower ends, and a point 5000 below the upper
// one) and their hits against the nearby trees: the spare probe routines' own record.
inline constexpr int32_t kProbeSegmentLimit = 5;
struct ProbeSegments {
  int32_t count = 0;
  Vector3 upper[kProbeSegmentLimit];
  Vector3 lower[kProbeSegmentLimit];
  Vector3 deep[kProbeSegmentLimit];
  float hitFraction[kProbeSegmentLimit] = {1.5f, 1.5f, 1.5f, 1.5f, 1.5f};  // above 1: none
  uint8_t hit[kProbeSegmentLimit] = {};
};
// The probe segments, placed in the world, against the box trees of the racer's nearby list (the older
// hull walk): each probe's nearest hit fraction and hit flag; whether any probe hit.
bool collideProbesWithTree(GameObject* racer, ProbeSegments* segments);
// The push of a contact `depth` deep along the unit normal: ((0.15 - depth) x 400000 / 0.15) / 16 for
// a contact shallower than 0.15 (none deeper), five times that when flagged; while the sled pitches
// down above a forward speed of 9000 it fades, to nothing at 18000. Added to the body's force (world)
// and returned.
Vector3 probeContactPush(PhysicalKVShipObject* body, float depth, const Vector3& normal, bool flagged);
// The body's velocity (body axes) damped over dt by the racer's contact mode with its handling block:
// mode 0 free: sideways linearDampingA, forward drag, up linearDampingB; mode 1 the same with the brake
// flaps added forward while braking; the other modes the turn rates by angularDampingA, B and C. Each
// component keeps max(0, 1 - value x dt) of itself.
void applyHandlingDamping(PhysicalKVShipObject* body, float dt);
// Each probe's upper and lower points (at most 5) turned into the world by the body's pose, and a
// point 5000 below the upper one.
void placeProbeSegments(GameObject* racer, ProbeSegments* segments);

// Small routines: the unit forward direction of three 16-bit angles (yaw, pitch; roll does not turn
// it), the 16-bit heading and pitch that look from one point at another, one that does nothing and
// one that forwards to it.
Vector3 directionFromAngles16(int32_t yaw, int32_t pitch, int32_t roll);
void lookAtAngles16(const Vector3& from, const Vector3& to, int32_t* heading, int32_t* pitch);
void spareSledNoop(GameObject* racer);
void spareSledForward(GameObject* racer);
