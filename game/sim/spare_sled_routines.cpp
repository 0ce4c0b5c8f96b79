/*
 * Gathers separate helpers around the sled: a report of broken numbers, pulls and pushes on
 * bodies, a probe test against collision trees, damping by contact mode and conversions of 16-bit
 * angles. They share little state beyond the report latch. The force helpers add to the body's
 * sums or to an output and leave the motion itself alone, whereas the damping changes velocities
 * directly. The probe test relies on placeProbeSegments to bring the probes into the world, then
 * lends them to the hull collision code in place of the racer's hull.
 */
#include "game/sim/spare_sled_routines.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/pos.h"
#include "game/racer/game_object.h"
#include "game/shell/host_controls.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"
#include "game/world/collision_spare.h"

namespace {

// Once set, checkVectorForNaN returns at once, so a value that stays broken does not fill the log;
// forgetNotANumberReport rearms it.
bool gNotANumberReported = false;

constexpr float kSeparation = 300.0f;
constexpr float kTowLead = 3000.0f;
constexpr float kSeekTimeBase = 0.02f;
constexpr float kSeekForceLimit = 8750000.0f;
constexpr float kSideFadeSpeed = 8000.0f;
constexpr float kPushDepth = 0.15f;
constexpr float kPushFadeStart = 9000.0f;
constexpr float kPushFadeEnd = 18000.0f;
constexpr float kDeepProbe = 5000.0f;

// The cast is unchecked: a racer's body has to be a PhysicalKVShipObject.
PhysicalKVShipObject* sledOf(GameObject* racer) {
  return racer != nullptr && racer->body != nullptr ? static_cast<PhysicalKVShipObject*>(racer->body) : nullptr;
}

bool pullsApply(const GameObject* racer) {
  return racer->crashed == 0 && racer->sim.onScriptedPath == 0 && racer->kind != kRacerNetwork && gReplayPlaying == 0;
}

// The share of a speed left after dt: a value of 2 over 0.01 s keeps 0.98. It stops at 0, so a
// long step halts the motion instead of reversing it.
float keep(float value, float dt) { return std::max(0.0f, 1.0f - value * dt); }

}  // namespace

void checkVectorForNaN(float x, float y, float z) {
  if (gNotANumberReported) return;
  if (!isNotANumber(x) && !isNotANumber(y) && !isNotANumber(z)) return;
  insertHostListBoxLine(kHostLogListBox, kNotANumberText);
  gNotANumberReported = true;
}

bool isNotANumber(float value) { return std::isnan(value); }
bool notANumberReported() { return gNotANumberReported; }
void forgetNotANumberReport() { gNotANumberReported = false; }

// Moves only the racer's target, never a body. The target changes inside the loop, so each later
// racer is measured from the already shifted point and list order affects the result.
void separateRacers(GameObject* racer) {
  if (racer == nullptr) return;
  Vector3& target = racer->sim.targetPosition;
  for (GameObject* other = gPlayerList; other != nullptr; other = other->next) {
    if (other == racer) continue;
    const float dx = target.x - other->sim.bodyPosition.x;
    const float dy = target.y - other->sim.bodyPosition.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // A distance of zero has no direction to push in and would divide by zero below.
    if (d >= kSeparation || d <= 0.0f) continue;
    // Makes up half of the missing distance: at 200 apart the factor is 0.25, which moves the
    // target 50 and leaves 250.
    const float push = 0.5f * (kSeparation - d) / d;
    target.x += dx * push;
    target.y += dy * push;
  }
}

void towPull(PhysicalKVShipObject* body, float dt) {
  GameObject* racer = body != nullptr ? body->getOwner() : nullptr;
  if (racer == nullptr || racer->arms.towed == 0) return;
  PhysicalKVShipObject* tower = sledOf(racer->arms.towedBy);
  if (tower == nullptr) return;
  Vector3 aim{0.0f, kTowLead, 0.0f};
  tower->localToWorld(aim);
  Vector3 hit;
  // When the world blocks the way to the point ahead of the tower, the sled is aimed at the place
  // of the hit instead.
  if (CastSegmentAgainstWorld(body->position, aim, static_cast<uint8_t>(racer->collisionMask), &hit)) aim = hit;
  OrientedObject target;
  target.copy(tower->orientation());
  Vector3 torque, force;
  body->steerTowardTarget(aim, target, torque, force, dt);
  // Tested after steerTowardTarget, so that call is made even for racers whose force and torque
  // are then dropped.
  if (!pullsApply(racer)) return;
  body->force = Vector3::add(body->force, force);
  body->torque = Vector3::add(body->torque, torque);
}

void seekPointStun(PhysicalKVShipObject* body, const Vector3& target, float t, Vector3& forceOut) {
  GameObject* racer = body != nullptr ? body->getOwner() : nullptr;
  if (racer == nullptr) return;
  // Stun weakens the pull down to half: a level of 0.3 gives 0.7, and 0.5 or more gives 0.5.
  const float gain = std::max(0.5f, 1.0f - std::max(0.0f, racer->sim.impactLevel));  // negative: no stun
  const float tb = std::max(t, kSeekTimeBase);
  Vector3 f{target.x - body->position.x, target.y - body->position.y, 0.0f};
  // Force to cover the level distance d in time t, as mass * d / t^2: mass 250, d 100, t 0.5 and
  // full gain give 100000. The floor on t keeps a tiny time from making it explode.
  f = Vector3::scale(f, body->mass * gain / (tb * tb));
  const float size = f.length();
  if (size > kSeekForceLimit) f = Vector3::scale(f, kSeekForceLimit / size);
  const float forward = std::max(0.0f, body->localVelocity.y);
  const float side = 1.0f - 0.9f * std::min(forward / kSideFadeSpeed, 1.0f);
  OrientedObject& o = body->orientation();
  o.toLocal(f);
  // Only the sideways part shrinks with forward speed, to 0.55 at 4000 and 0.1 from 8000 on, hence
  // the turn into the sled's axes and back.
  f.x *= side;
  o.toWorld(f);
  forceOut.x += f.x;
  forceOut.y += f.y;
}

// Returns whether a nearby tree reported a hit and leaves the fraction per probe in the segments.
// The racer's hull fields are replaced during the queries, so nothing else may use that hull
// meanwhile.
bool collideProbesWithTree(GameObject* racer, ProbeSegments* segments) {
  if (racer == nullptr || segments == nullptr) return false;
  placeProbeSegments(racer, segments);
  const int32_t count = segments->count;
  if (count <= 0) return false;
  RacerSimBlock& sim = racer->sim;
  // The older hull walk tests hull points' motions: the probes stand in for the hull while it runs.
  std::vector<HullPoint> probes(static_cast<size_t>(count));
  // Starts with inverted limits, stored as maximum then minimum per axis, so the first probe
  // replaces them all.
  float swept[6] = {-3.0e38f, 3.0e38f, -3.0e38f, 3.0e38f, -3.0e38f, 3.0e38f};
  for (int32_t i = 0; i < count; ++i) {
    HullPoint& p = probes[static_cast<size_t>(i)];
    p.previous = segments->upper[i];
    p.current = segments->lower[i];
    const float box[6] = {std::max(p.previous.x, p.current.x), std::min(p.previous.x, p.current.x),
                          std::max(p.previous.y, p.current.y), std::min(p.previous.y, p.current.y),
                          std::max(p.previous.z, p.current.z), std::min(p.previous.z, p.current.z)};
    for (int k = 0; k < 6; ++k) {
      p.segmentBox[k] = box[k];
      swept[k] = k % 2 == 0 ? std::max(swept[k], box[k]) : std::min(swept[k], box[k]);
    }
  }
  HullPoint* const hull = sim.hullPoints;
  const int16_t hullCount = sim.hullPointCount;
  float hullBox[6];
  std::copy(std::begin(racer->sweptHullBox), std::end(racer->sweptHullBox), hullBox);
  sim.hullPoints = probes.data();
  sim.hullPointCount = static_cast<int16_t>(count);
  std::copy(std::begin(swept), std::end(swept), racer->sweptHullBox);

  // 1.5 means no hit, since hits are fractions up to 1. One value is needed per possible probe: if
  // kProbeSegmentLimit grew, the entries left out would be 0 and count as hits.
  float nearest[kProbeSegmentLimit] = {1.5f, 1.5f, 1.5f, 1.5f, 1.5f};
  HullQuery query;
  query.racer = racer;
  bool any = false;
  for (int32_t n = 0; n < racer->nearbyCount; ++n) {
    CollisionBoxNode* node = racer->nearby[n];
    if (node != nullptr && coCollideHullPointsWithTree(node, &query, nearest)) any = true;
  }

  // The hull has to be put back before returning, because the borrowed points belong to a local
  // vector.
  sim.hullPoints = hull;
  sim.hullPointCount = hullCount;
  std::copy(std::begin(hullBox), std::end(hullBox), racer->sweptHullBox);
  for (int32_t i = 0; i < count; ++i) {
    segments->hitFraction[i] = nearest[i];
    segments->hit[i] = nearest[i] <= 1.0f ? 1 : 0;
  }
  return any;
}

// Adds the push to the body and also returns it, so a caller must not add it again.
Vector3 probeContactPush(PhysicalKVShipObject* body, float depth, const Vector3& normal, bool flagged) {
  if (body == nullptr || depth >= kPushDepth) return Vector3{};
  // Full push at depth 0 is 400000 / 16 = 25000, at 0.075 it is 12500, and it reaches zero at
  // 0.15.
  float push = ((kPushDepth - depth) * 400000.0f / kPushDepth) / 16.0f;
  if (flagged) push *= 5.0f;
  const float forward = body->localVelocity.y;
  if (body->orientation().pitch < 0.0f && forward > kPushFadeStart) {
    // A fast sled with negative pitch is pushed less: half at 13500, nothing from 18000 on.
    push *= std::max(0.0f, 1.0f - (forward - kPushFadeStart) / (kPushFadeEnd - kPushFadeStart));
  }
  const Vector3 f = Vector3::scale(normal, push);
  body->force = Vector3::add(body->force, f);
  return f;
}

void applyHandlingDamping(PhysicalKVShipObject* body, float dt) {
  GameObject* racer = body != nullptr ? body->getOwner() : nullptr;
  if (racer == nullptr) return;
  const HandlingRecord& h = racer->sim.handling;
  const int32_t mode = racer->sim.contactMode;
  // Modes 0 and 1 damp the linear velocity along the sled's axes; other modes damp only the
  // rotation. The brake adds drag in mode 1 alone.
  if (mode == 0 || mode == 1) {
    Vector3 v = body->velocity;
    body->orientation().toLocal(v);
    const float forward = mode == 1 && racer->controls.brake != 0 ? h.drag + h.brakeFlaps : h.drag;
    v = Vector3{v.x * keep(h.linearDampingA, dt), v.y * keep(forward, dt), v.z * keep(h.linearDampingB, dt)};
    // Stored before toWorld turns v in place, so that both velocities describe the same damped
    // motion.
    body->localVelocity = v;
    body->orientation().toWorld(v);
    body->velocity = v;
  } else {
    const Vector3& w = body->angularVelocity;
    body->angularVelocity = Vector3{w.x * keep(h.angularDampingA, dt), w.y * keep(h.angularDampingB, dt),
                                    w.z * keep(h.angularDampingC, dt)};
  }
}

void placeProbeSegments(GameObject* racer, ProbeSegments* segments) {
  if (segments == nullptr) return;
  // Cleared before the checks, so a racer without a sled or probes leaves an empty set and not
  // stale segments.
  segments->count = 0;
  PhysicalKVShipObject* body = sledOf(racer);
  if (body == nullptr || racer->sim.probes == nullptr) return;
  segments->count = std::min<int32_t>(racer->sim.probeCount, kProbeSegmentLimit);
  for (int32_t i = 0; i < segments->count; ++i) {
    const SledProbe& p = racer->sim.probes[i];
    segments->upper[i] = p.upper;
    // The conversion works in place, so the probe's local point is copied first and stays
    // unchanged.
    body->localToWorld(segments->upper[i]);
    segments->lower[i] = p.lower;
    body->localToWorld(segments->lower[i]);
    segments->deep[i] = Vector3{segments->upper[i].x, segments->upper[i].y, segments->upper[i].z - kDeepProbe};
  }
}

Vector3 directionFromAngles16(int32_t yaw, int32_t pitch, int32_t roll) {
  qv_Pos pos{};
  // The casts wrap whole multiples of 65536, so -16384 and 49152 are the same angle.
  pos.angles[0] = static_cast<uint16_t>(yaw);
  pos.angles[1] = static_cast<uint16_t>(pitch);
  pos.angles[2] = static_cast<uint16_t>(roll);
  float v[3] = {0.0f, 1.0f, 0.0f};
  qv_LocalToWorldPos(v, &pos);
  return Vector3{v[0], v[1], v[2]};
}

void lookAtAngles16(const Vector3& from, const Vector3& to, int32_t* heading, int32_t* pitch) {
  qv_Pos pos{};
  pos.x = from.x;
  pos.y = from.y;
  pos.z = from.z;
  qv_LookAt(&pos, to.x, to.y, to.z);
  // The cast makes the result signed, so 49152 comes back as -16384. A null output is skipped.
  if (heading != nullptr) *heading = static_cast<int16_t>(pos.angles[0]);
  if (pitch != nullptr) *pitch = static_cast<int16_t>(pos.angles[1]);
}

void spareSledNoop(GameObject*) {}
void spareSledForward(GameObject* racer) { spareSledNoop(racer); }
