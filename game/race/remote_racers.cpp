#include "game/race/remote_racers.h"

#include <algorithm>
#include <cmath>

#include "engine/base/game_clock.h"
#include "engine/base/oriented_object.h"
#include "game/race/race_hooks.h"
#include "game/racer/game_object.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/angles.h"
#include "game/sim/ground_ray.h"
#include "game/sim/physical_object.h"
#include "game/sim/physics_state.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_setup.h"
#include "game/world/terrain.h"

namespace {

constexpr float kBlendTime = 0.125f;        // a new state's jump is blended out over this
constexpr float kLostAfter = 2.0f;          // a racer silent longer is laid on the ground
constexpr float kGroundedAfter = 2.5f;      // and lies flat on it from then on
constexpr float kRayLength = 2000.0f;
constexpr float kLowest = -30000.0f;
constexpr float kHighest = 60000.0f;
constexpr float kEdge = 2000.0f;

constexpr float kHeldGap = 500.0f;    // a sled further than this from its target may be held away from it
constexpr float kHeldCloser = 100.0f; // coming this much nearer to it is no hold
constexpr float kHeldLongest = 0.5f;  // a hold this long ends with the sled put on its target

float clampTime(float t) { return std::clamp(t, 0.001f, 2.0f); }

Vector3 lerp(const Vector3& a, const Vector3& b, float f) {
  return Vector3{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

// p + t (v + a t / 2).
Vector3 predict(const Vector3& p, const Vector3& v, const Vector3& a, float t) {
  return Vector3::add(p, Vector3::scale(Vector3::add(v, Vector3::scale(a, t / 2.0f)), t));
}

// How long an acceleration that brakes the racer over the ground (its share against the velocity on
// the ground plane) takes to stop it there; t itself when it does not brake, or stops it later.
float untilStopped(const Vector3& v, const Vector3& a, float t) {
  const float braking = -(v.x * a.x + v.y * a.y);
  const float a2 = a.x * a.x + a.y * a.y;
  if (!(braking > 0.0f) || !(a2 > 0.0f)) return t;
  return std::min(t, braking / a2);
}

// The place and velocity t seconds on, over the ground no further than where a braking acceleration
// stops the racer: a sled that slows to a stop is not carried past it, nor back.
void predictMotion(const Vector3& p, const Vector3& v, const Vector3& a, float t, Vector3* place, Vector3* velocity) {
  const float run = untilStopped(v, a, t);
  const Vector3 ground = predict(p, v, a, run);
  *place = Vector3{ground.x, ground.y, predict(p, v, a, t).z};
  *velocity = Vector3{v.x + a.x * run, v.y + a.y * run, v.z + a.z * t};
}

float hostTime() {
  const float offset = gRaceHooks.hostClockOffset != nullptr ? gRaceHooks.hostClockOffset() : 0.0f;
  return gFrameTime + offset;
}

int32_t sledModel(int32_t slot) {
  return gRaceHooks.playerSledModel != nullptr ? gRaceHooks.playerSledModel(slot) : 0;
}

struct Pose {
  Vector3 position, velocity, angles;
};

// Extrapolated t seconds past the newest state; below the blend limit the prediction from the state
// before (tBefore seconds past it) blended in by `blend`.
Pose extrapolate(const RacerNetBlock& n, float t, float tBefore, float blend) {
  const RacerSnapshot& newest = n.snapshots[2];
  const RacerSnapshot& before = n.snapshots[1];
  Pose pose;
  predictMotion(newest.position, newest.velocity, n.acceleration, t, &pose.position, &pose.velocity);
  if (blend < 1.0f) {
    Vector3 q, unused;
    predictMotion(before.position, before.velocity, n.previousAcceleration, tBefore, &q, &unused);
    pose.position = lerp(q, pose.position, blend);
  }
  pose.angles = predict(newest.angles, n.angularVelocity, n.angularAcceleration, t);
  return pose;
}

// A racer silent for more than 2 s: pitch and roll of the ground under it (yaw of its newest state),
// blended in over half a second.
void layOnGround(GameObject* racer, float age, Pose* pose) {
  Vector3 normal;
  float fraction = 0.0f;
  const Vector3 start = pose->position;
  const Vector3 end{start.x, start.y, start.z - kRayLength};
  if (!CastCollisionRay(racer, start, end, &normal, 1, &fraction)) return;
  const float yaw = racer->net.snapshots[2].angles.x;
  float pitch = 0.0f, roll = 0.0f;
  groundTiltAngles(yaw, normal, &pitch, &roll);
  if (age >= kGroundedAfter) {
    pose->angles = Vector3{yaw, pitch, roll};
    return;
  }
  const float f = (age - kLostAfter) / (kGroundedAfter - kLostAfter);
  Vector3& a = pose->angles;
  a = Vector3{a.x + angleDiffRadians(yaw, a.x) * f, a.y + angleDiffRadians(pitch, a.y) * f,
              a.z + angleDiffRadians(roll, a.z) * f};
}

// The ground coordinates are held within the world edge's band mirrored outwards: the edge's push
// starts kEdge inside the venue and lets a sled driven against it stand at the edge or a little past
// it, where its own screen shows it, so the other screens show it there too; an extrapolation that
// runs away is still held near the venue.
void bound(Pose* pose) {
  Vector3& p = pose->position;
  p.z = std::clamp(p.z, kLowest, kHighest);
  const float size = terrainWorldSize();
  if (size > 2.0f * kEdge) {
    p.x = std::clamp(p.x, -kEdge, size + kEdge);
    p.y = std::clamp(p.y, -kEdge, size + kEdge);
  }
  Vector3& v = pose->velocity;
  const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (speed > kRemoteSpeedLimit) v = Vector3::scale(v, kRemoteSpeedLimit / speed);
}

void guardCoordinate(float* value, float good) {
  if (std::isnan(*value)) *value = good;
}

// Positions that are not numbers take the last good ones; a velocity that is not a number becomes 0.
void guardNumbers(GameObject* racer, Pose* pose) {
  RacerNetBlock& n = racer->net;
  float* smoothed[3] = {&pose->position.x, &pose->position.y, &pose->position.z};
  float* good[3] = {&n.lastGoodPosition.x, &n.lastGoodPosition.y, &n.lastGoodPosition.z};
  for (int i = 0; i < 3; ++i) {
    if (std::isnan(*smoothed[i])) {
      *smoothed[i] = *good[i];
    } else {
      *good[i] = *smoothed[i];
    }
  }
  PhysicalObject* body = racerBody(racer);
  if (body != nullptr) {
    guardCoordinate(&body->position.x, n.lastGoodPosition.x);
    guardCoordinate(&body->position.y, n.lastGoodPosition.y);
    guardCoordinate(&body->position.z, n.lastGoodPosition.z);
  }
  guardCoordinate(&racer->sim.bodyPosition.x, n.lastGoodPosition.x);
  guardCoordinate(&racer->sim.bodyPosition.y, n.lastGoodPosition.y);
  guardCoordinate(&racer->sim.bodyPosition.z, n.lastGoodPosition.z);
  Vector3& v = pose->velocity;
  if (std::isnan(v.x)) v.x = 0.0f;
  if (std::isnan(v.y)) v.y = 0.0f;
  if (std::isnan(v.z)) v.z = 0.0f;
}

// While the race clock is below 2 s a remote racer goes at least as fast forward as the local racer
// (more for a stronger sled), less so as the clock nears 2 s.
void assistStart(const GameObject* racer, Pose* pose) {
  if (gDedicatedHost != 0 || !(gGameClock < 2.0f) || gLocalPlayer == nullptr) return;
  PhysicalObject* local = racerBody(gLocalPlayer);
  if (local == nullptr) return;
  const int32_t remoteModel = sledModel(racer->slot);
  const int32_t localModel = sledModel(gLocalPlayer->slot);
  const float factor = remoteModel >= localModel ? 1.2f + 0.2f * static_cast<float>(remoteModel - localModel) : 1.0f;
  const float floor = local->localVelocity.y * factor * (1.0f - gGameClock / 2.0f);
  OrientedObject frame;
  frame.setAngles(pose->angles.x, pose->angles.y, pose->angles.z);
  Vector3 v = pose->velocity;
  frame.toLocal(v);
  if (v.y < floor) {
    v.y = floor;
    frame.toWorld(v);
    pose->velocity = v;
  }
}

// A sled simulated in full (seen near another racer, or its rider thrown) is pulled toward its target,
// and scenery or another sled can hold it away from it: a crash's run-on carried one behind a rock,
// where it stood 1,700 units from its owner's sled until the put-back. One that stands more than 500
// units (over the ground) from its target and comes no nearer to it for half a second is put on its
// target. Riding as its owner rode, around a rock as its owner's sled went, it keeps within a few units
// of its target, or catches up with it. A sled that only follows its target reaches it through
// anything, and one put back after a crash stands where the put-back placed it until its rider rides
// on: neither is held.
void reachTargetWhenHeld(GameObject* racer) {
  RacerNetBlock& n = racer->net;
  const RacerSimBlock& sim = racer->sim;
  PhysicalObject* body = racerBody(racer);
  const bool pulled = body != nullptr && racer->heldAtStart == 0 && sim.onScriptedPath == 0 &&
                      (sim.fullSimulation != 0 || riderInStates6to9(racer)) && !riderInState9(racer);
  const float gap = pulled ? std::hypot(sim.targetPosition.x - body->position.x, sim.targetPosition.y - body->position.y)
                           : 0.0f;
  if (!(gap > kHeldGap)) {
    n.heldGap = 0.0f;
    n.heldFor = 0.0f;
    return;
  }
  if (n.heldGap == 0.0f || gap < n.heldGap - kHeldCloser) {
    n.heldGap = gap;
    n.heldFor = 0.0f;
  }
  n.heldFor += gFrameStep;
  if (n.heldFor < kHeldLongest) return;
  MoveSledBody(racer, sim.targetPosition, sim.targetAngles, sim.targetVelocity);
  n.heldGap = 0.0f;
  n.heldFor = 0.0f;
}

}  // namespace

void extrapolateRemoteRacers() {
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (r == gLocalPlayer || r->kind != kRacerNetwork) continue;
    const int32_t state = riderState(r);
    if (state >= 2 && state <= 5) continue;
    extrapolateRemoteRacer(r);
  }
}

void extrapolateRemoteRacer(GameObject* racer) {
  if (racer == nullptr || racer->net.statesReceived < 5) return;
  RacerNetBlock& n = racer->net;
  RacerSimBlock& sim = racer->sim;
  const float host = hostTime();

  if (sim.impactLevel > 0.0f) {
    n.acceleration = Vector3{};
    n.previousAcceleration = Vector3{};
  }
  if (n.newSnapshot != 0) {
    n.blendFrom = sim.targetPosition;
    n.newSnapshot = 0;
  }

  // Every link extrapolates from the newest state, so that the racer is shown where its owner was a
  // link's delay ago. (Played back four send intervals less the racer's delay adjustment of -1 s, a
  // client's racers were aimed half a second ahead of the newest state at the default interval.)
  Pose pose;
  float t = clampTime(host - n.effectiveTime);
  if (riderInStates6to9(racer)) {
    // A crashed rider's sled slides to a stop that no state before it foretells, and is then put back
    // on the course: it stays at the newest state's place (with its slide's speed, at rest once put
    // back) rather than running on past the owner's.
    t = clampTime(0.0f);
    pose = extrapolate(n, t, t, 1.0f);
    pose.position = n.snapshots[2].position;
    pose.velocity = riderInState9(racer) ? Vector3{} : n.snapshots[2].velocity;
  } else {
    pose = extrapolate(n, t, clampTime(host - n.previousEffectiveTime), t / kBlendTime);
  }

  const float age = host - n.snapshots[2].sendTime;
  if (age > kLostAfter) layOnGround(racer, age, &pose);
  wrapAnglesRadians(pose.angles.x, pose.angles.y, pose.angles.z);

  n.angularAcceleration = Vector3::scale(n.angularAcceleration, std::max(0.0f, 1.0f - 2.0f * t));
  n.acceleration = Vector3::scale(n.acceleration, std::max(0.0f, 1.0f - 0.8f * t));

  bound(&pose);
  guardNumbers(racer, &pose);
  assistStart(racer, &pose);

  sim.targetPosition = pose.position;
  sim.targetVelocity = pose.velocity;
  sim.targetAngles = pose.angles;
  // The body follows its smoothed pose, also while it is simulated in full (seen near another racer):
  // it has no controls of its own here. A start run leads it along its own path.
  sim.followsTarget = sim.onScriptedPath == 0 ? 1 : 0;
  reachTargetWhenHeld(racer);
}
