// The per-frame step of a rigid body: the opponents' simulation mode, the blend toward the target state
// of an opponent nobody needs simulated, and the full path of collision steps (integrate in sub-steps,
// search the hull's contacts, roll back to the moment of contact, re-integrate, answer with an
// impulse), the frame values derived afterwards, the distance-dependent sub-step cap and the table of
// distances between racers.
#include "game/sim/body_step.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/base/engine_distance.h"
#include "engine/base/game_clock.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/sim/angles.h"
#include "game/sim/vehicle_physics.h"
#include "game/sim/physical_object.h"
#include "game/sim/physics_state.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hull.h"
#include "game/world/collision_queries.h"
#include "game/world/collision_hooks.h"
#include "game/world/terrain.h"

float gRacerDistanceSq[kRacerSlots][kRacerSlots] = {};
float gNearRacerDistanceSq = 0.0f;

namespace {

constexpr float kLongestFrame = 0.12f;
constexpr float kFullSimulationHold = 1.0f;
constexpr float kHighAboveTerrain = 180.0f;
constexpr float kFinishedRest = 4.0f;
constexpr float kNearSq = 1000000.0f;
constexpr float kCollisionStepRest = 0.001f;
// The race time recentAcceleration covers.
constexpr float kAccelerationWindow = 1.0f / 30.0f;
constexpr float kImpactDecay = 6.0f;
constexpr int32_t kContactStateStuck = 3;
constexpr float kPushOut = 2.0f;
// Seconds a sled may be held by other sleds before it passes through them.
constexpr float kHeldBySledLimit = 0.2f;

bool validSlot(const GameObject* racer) { return racer->slot < kRacerSlots; }

// Whether the collision search may move the body: always outside replay playback, else only for a
// racer held at its start or present in the replay.
bool movesInReplay(const GameObject* racer) {
  return gReplayPlaying == 0 || racer->heldAtStart != 0 || racer->inReplay != 0;
}

// Whether the replay owns the racer's pose in this frame: a racer present in the replay and off its start
// run, whose body is not left to follow the replayed state by its own physics, ends every frame at the
// pose playback gave it (its target state). Decided at the frame's start, so the frame that ends a start
// run is still the run's.
bool replayHoldsPose(const GameObject* racer) {
  return gReplayPlaying != 0 && racer->inReplay != 0 && racer->sim.onScriptedPath == 0 && racer->sim.replayDrives == 0;
}

// Puts the body at its racer's replayed pose: position, angles and the integrated copy, and the hull
// points that the next frame's contact search starts from.
void holdAtReplayedPose(PhysicalObject& body, GameObject* racer) {
  const RacerSimBlock& sim = racer->sim;
  OrientedObject& o = body.orientation();
  body.position = sim.targetPosition;
  o.yaw = sim.targetAngles.x;
  o.pitch = sim.targetAngles.y;
  o.roll = sim.targetAngles.z;
  o.dirty = 1;
  body.integratedOrientation.copy(o);
  TransformHullPoints(racer);
}

float distanceSq(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// How far a network racer's sled goes along with its target over the frame, before the blend toward
// it: as far as the target itself moved since the sled's last blend, and no further than the target
// velocity carries it over the frame. So the blend only smooths out how the target jumps (blended
// toward its moving target alone, the sled trailed it by its speed times a tenth of a second less the
// frame: 270 units at 3000 units a second), and a target that stands while its velocity is not zero
// (its extrapolation ended after a silent link's 2 s, held at the world's edge, stopped where a
// braking sled stops) is reached, not overshot by that velocity times the same time. A target last
// followed frames ago (the sled was simulated in full since) carries it no further than that either.
Vector3 carriedWithTarget(const RacerSimBlock& sim, float dt) {
  if (sim.blendedTargetKept == 0) return Vector3{};
  const Vector3 moved = Vector3::subtract(sim.targetPosition, sim.blendedTarget);
  const float reach = sim.targetVelocity.length() * dt;
  const float length = moved.length();
  if (!(length > reach)) return moved;
  return Vector3::scale(moved, reach / length);
}

// Body rates whose integration gives the angle change r (yaw, pitch, roll rates) at the orientation.
Vector3 bodyRatesOf(OrientedObject& o, const Vector3& r) {
  if (o.dirty) o.updateMatrix();
  const float sinPitch = o.sines[1], cosPitch = o.cosines[1];
  const float sinRoll = o.sines[2], cosRoll = o.cosines[2];
  return Vector3{cosRoll * r.y - sinRoll * cosPitch * r.x, sinPitch * r.x + r.z, cosRoll * cosPitch * r.x + sinRoll * r.y};
}

Vector3 anglesOf(const OrientedObject& o) { return Vector3{o.yaw, o.pitch, o.roll}; }

Vector3 angleRates(const Vector3& now, const Vector3& before, float step) {
  return Vector3{angleDiffRadians(now.x, before.x) / step, angleDiffRadians(now.y, before.y) / step,
                 angleDiffRadians(now.z, before.z) / step};
}

// A replayed racer's motion from how it moved since the given position and angles, one frame step
// back: the velocity and the body rates move toward the measured ones (fully once the step reaches
// 0.3 s and 0.1 s), and the roll-back copies follow.
void blendReplayMotion(PhysicalObject& body, const Vector3& before, const Vector3& anglesBefore) {
  OrientedObject& o = body.orientation();
  const Vector3 v = Vector3::scale(Vector3::subtract(body.position, before), 1.0f / gFrameStep);
  if (gFrameStep < 0.3f) {
    body.velocity = Vector3::add(body.velocity, Vector3::scale(Vector3::subtract(v, body.velocity), gFrameStep / 0.3f));
  } else {
    body.velocity = v;
  }
  body.localVelocity = body.velocity;
  o.toLocal(body.localVelocity);
  const Vector3 w = bodyRatesOf(o, angleRates(anglesOf(o), anglesBefore, gFrameStep));
  if (gFrameStep < 0.1f) {
    body.angularVelocity =
        Vector3::add(body.angularVelocity, Vector3::scale(Vector3::subtract(w, body.angularVelocity), gFrameStep / 0.1f));
  } else {
    body.angularVelocity = w;
  }
  body.savedVelocity = body.velocity;
  body.savedLocalVelocity = body.localVelocity;
  body.savedAngularVelocity = body.angularVelocity;
}

// The start of a frame's step.
struct FrameStart {
  Vector3 localVelocity;
  Vector3 velocity;
  Vector3 position;
  OrientedObject orientation;
};

// A collision step's first contact.
struct Contact {
  bool hit = false;
  Vector3 normal;
  int32_t point = 0;
  uint8_t resting = 0;
  uint8_t ownPoint = 1;
  float fraction = 0.0f;
  GameObject* other = nullptr;
  int32_t kind = 0;
};

Contact collideHull(GameObject* racer) {
  Contact c;
  c.hit = CollideRacerHull(racer, &c.normal, &c.point, &c.resting, &c.ownPoint, &c.fraction, &c.other, &c.kind, 0);
  return c;
}

// The racer's own sled leaves other sleds out of its hull queries while it lives (its flag of a sled
// that no other sled meets, which the queries read).
class OtherSledsLeftOut {
 public:
  explicit OtherSledsLeftOut(GameObject* racer) : sim_(racer->sim), saved_(racer->sim.runOver) { sim_.runOver = 1; }
  ~OtherSledsLeftOut() { sim_.runOver = saved_; }
  OtherSledsLeftOut(const OtherSledsLeftOut&) = delete;
  OtherSledsLeftOut& operator=(const OtherSledsLeftOut&) = delete;

 private:
  RacerSimBlock& sim_;
  uint8_t saved_;
};

// The contact search of one collision step after its integration: each hit rolls the body back to the
// step's start and re-integrates a shorter time (0.99, 0.69, 0.39 of the way to the first hit); the
// third hit leaves it at the start. Keeps the stuck counter. Whether the step collided; the time it
// used and the first contact.
//
// The search tests this body's motion against another sled standing where it stands, and the response
// answers only a contact that closes. Two sleds that overlap (put back on one spot, thrown into each
// other) and move together hit each other at once on every step: each was held at or near its step's
// start and given no impulse, so neither moved while the speed they were given (throttle, gravity),
// kept over the roll-backs, grew on the meter, until a change in the keys let both fly apart. So a sled
// held to less than half its steps by other sleds for a fifth of a second passes through the sleds it
// still meets: its search leaves them out (the world's contacts hold it as above) until a step meets
// none. The other sled, held alike, does the same; each then moves at its own speed.
bool searchContacts(PhysicalObject& body, GameObject* racer, float h, float* used, Contact* contact) {
  RacerSimBlock& sim = racer->sim;
  float factor = 0.99f;
  int32_t stuck = sim.stuckCounter;
  bool collided = false;
  bool first = true;
  Contact latest;
  std::optional<OtherSledsLeftOut> passing;
  bool metSled = false;
  do {
    latest = collideHull(racer);
    if (first && latest.hit && latest.other != nullptr && sim.heldBySledTime >= kHeldBySledLimit &&
        movesInReplay(racer)) {
      metSled = true;
      passing.emplace(racer);
      latest = collideHull(racer);
    }
    if (first) {
      first = false;
      if (latest.hit) {
        sim.lastContact = latest.other;
        sim.lastContactSecond = latest.other;
        sim.contactSeen = 1;
        if (latest.other != nullptr) {
          latest.other->sim.lastContact = racer;
          latest.other->sim.contactSeen = 1;
        }
        *contact = latest;
      }
      if (sim.rememberedHitPoint != -1) {
        stuck = 2;
      } else if (latest.hit) {
        if (latest.resting != 0 && (sim.inContact != 0 || sim.stuckCounter != 0)) stuck = 2;
      } else if (sim.stuckCounter > 0) {
        stuck -= 1;
      }
    }
    if (latest.hit && movesInReplay(racer)) {
      *used = contact->fraction * factor * h;
      collided = true;
      body.restoreState();
      factor -= 0.3f;
      if (factor > 0.1f) {
        body.integrateSubSteps(*used, true);
      } else if (latest.other != nullptr) {
        sim.contactState = kContactStateStuck;
        sim.stuckTimer += gFrameStep;
        latest.other->sim.contactState = kContactStateStuck;
        latest.other->sim.stuckTimer += gFrameStep;
      }
      TransformHullPoints(racer);
    }
  } while (latest.hit && factor > 0.1f && movesInReplay(racer));
  passing.reset();

  // Held by a sled: the step's first contact was another sled's and the body took less than half its step.
  if (collided && contact->other != nullptr && *used < 0.5f * h) {
    sim.heldBySledTime += h;
  } else if (!metSled) {
    sim.heldBySledTime = 0.0f;
  }

  if (collided) {
    GameObject* other = contact->other;
    if (other != nullptr) PrepareRacerPairHullPoints(racer, other);
  }
  sim.stuckCounter = stuck;
  return collided;
}

// The contact point on this body (body axes) and, against another racer, the matching point on the
// other body (its axes), from the hull point that touched; then the hull is pushed 2 units out along
// the normal (back again against a racer it still touches).
void takeContactPoints(GameObject* racer, const Contact& contact, Vector3* point, Vector3* otherPoint) {
  GameObject* other = contact.other;
  const bool own = contact.ownPoint != 0 || other == nullptr;
  const RacerSimBlock& table = own ? racer->sim : other->sim;
  if (table.hullPoints != nullptr && contact.point >= 0 && contact.point < table.hullPointCount) {
    const HullPoint& entry = table.hullPoints[contact.point];
    *point = own ? entry.local : entry.pairCurrent;
    *otherPoint = own ? entry.pairCurrent : entry.local;
  }
  const Vector3& n = contact.normal;
  TranslateHullPoints(racer, kPushOut * n.x, kPushOut * n.y, kPushOut * n.z);
  if (other != nullptr && collideHull(racer).hit) {
    TranslateHullPoints(racer, -kPushOut * n.x, -kPushOut * n.y, -kPushOut * n.z);
  }
}

}  // namespace

void setNearRacerDistanceSquared(float distanceSquared) { gNearRacerDistanceSq = distanceSquared; }

void updateRacerDistances(GameObject* racer) {
  PhysicalObject* body = racerBody(racer);
  if (body == nullptr || !validSlot(racer)) return;
  for (GameObject* other = gPlayerList; other != nullptr; other = other->next) {
    PhysicalObject* otherBody = racerBody(other);
    if (other == racer || otherBody == nullptr || !validSlot(other)) continue;
    const float d = distanceSq(body->position, otherBody->position);
    gRacerDistanceSq[racer->slot][other->slot] = d;
    gRacerDistanceSq[other->slot][racer->slot] = d;
  }
}

bool isOtherRacerNear(GameObject* racer) {
  if (racer == nullptr || !validSlot(racer)) return false;
  for (GameObject* other = gPlayerList; other != nullptr; other = other->next) {
    if (other == racer || !validSlot(other)) continue;
    const float d = gRacerDistanceSq[racer->slot][other->slot];
    if (d < (other == gViewedRacer ? gNearRacerDistanceSq : kNearSq)) return true;
  }
  return false;
}

void PhysicalObject::noteFrameAcceleration(float seconds) {
  const Vector3 change = Vector3::scale(localAcceleration, seconds);
  // Frames shorter than a part of the window share their entry, so that the entries span the window at
  // any frame rate.
  constexpr float kShortest = kAccelerationWindow / static_cast<float>(kAccelerationFrames - 1);
  AccelerationFrame& newest = accelerationFrames[accelerationFrameNewest];
  if (accelerationFrameCount > 0 && newest.seconds < kShortest) {
    newest.seconds += seconds;
    newest.velocityChange = Vector3::add(newest.velocityChange, change);
  } else {
    accelerationFrameNewest = (accelerationFrameNewest + 1) % kAccelerationFrames;
    accelerationFrames[accelerationFrameNewest] = AccelerationFrame{seconds, change};
    accelerationFrameCount = std::min(accelerationFrameCount + 1, kAccelerationFrames);
  }
  // The velocity change (in the body axes of each frame) over the window, newest first, the oldest entry
  // in it taken in part, over the window's length (or over all there is, when that is shorter).
  float covered = 0.0f;
  Vector3 total{};
  for (int32_t i = 0; i < accelerationFrameCount && covered < kAccelerationWindow; ++i) {
    const AccelerationFrame& f = accelerationFrames[(accelerationFrameNewest - i + kAccelerationFrames) % kAccelerationFrames];
    const float taken = std::min(f.seconds, kAccelerationWindow - covered);
    if (taken <= 0.0f) continue;
    covered += taken;
    total = Vector3::add(total, Vector3::scale(f.velocityChange, taken / f.seconds));
  }
  recentAcceleration = covered > 0.0f ? Vector3::scale(total, 1.0f / covered) : localAcceleration;
}

void PhysicalObject::updateSubStepLod() {
  if (lodEnabled == 0 || owner == nullptr) return;
  if (owner->drawnThisFrame == 0) {
    maxSubSteps = lodFarSubSteps;
    return;
  }
  const float d = qv_PointDistance(&gGameViewPort.camera.x, &owner->instance.pos.x);
  if (d < lodNearDistance) {
    maxSubSteps = lodNearSubSteps;
  } else if (d > lodFarDistance) {
    maxSubSteps = lodFarSubSteps;
  } else if (!(lodFarDistance > lodNearDistance)) {
    maxSubSteps = lodNearSubSteps;  // no range to interpolate over
  } else {
    const float v = (d - lodNearDistance) / (lodFarDistance - lodNearDistance) *
                        static_cast<float>(lodFarSubSteps - lodNearSubSteps) +
                    static_cast<float>(lodNearSubSteps);
    const float fraction = std::fmod(v, 1.0f);
    maxSubSteps = static_cast<int32_t>(v - fraction) + (fraction >= 0.5f ? 1 : 0);
  }
}

void PhysicalObject::deriveReplayMotion() {
  if (gFrameStep > 0.0f) blendReplayMotion(*this, replayPreviousPosition, replayPreviousAngles);
  replayPreviousPosition = position;
  replayPreviousVelocity = velocity;
  replayPreviousLocalVelocity = localVelocity;
  replayPreviousAngles = anglesOf(orientation());
}

void PhysicalObject::step(float dt) {
  GameObject* racer = owner;
  if (racer == nullptr) return;
  RacerSimBlock& sim = racer->sim;
  OrientedObject& o = orientation();

  FrameStart start;
  start.localVelocity = localVelocity;
  start.velocity = velocity;
  start.position = position;
  start.orientation.copy(o);
  stepStartPosition = position;

  if (gReplayPlaying != 0 && !simReplaySlotPresent(racer->slot)) return;
  const bool replayedPose = replayHoldsPose(racer);

  // An opponent is simulated in full while it is seen near someone, and for a while after.
  if (racer != gLocalPlayer && gReplayPlaying == 0 && racer != gViewedRacer) {
    sim.fullSimulationBefore = sim.fullSimulation;
    if (racer->drawnThisFrame != 0 && isOtherRacerNear(racer)) {
      sim.fullSimulation = 1;
    } else if (gGameClock > sim.modeHoldTime) {
      const bool highInView =
          racer->drawnThisFrame != 0 && position.z - terrainHeightUnder(position) >= kHighAboveTerrain;
      if (!highInView) sim.fullSimulation = 0;
    }
    if (sim.fullSimulation != sim.fullSimulationBefore) sim.modeHoldTime = gGameClock + kFullSimulationHold;
    // A finished computer rider rests once its run-out has brought it to its stop beside the course.
    if (sim.fullSimulation == 0 && riderInState10(racer) && sim.nearGround != 0 &&
        racer->lastGateTime + kFinishedRest < gGameClock &&
        (racer->kind != kRacerComputer || simReachedEnd(racer->runRecorder))) {
      postStep();
      return;
    }
    if (sim.fullSimulation != 0 && sim.fullSimulationBefore == 0 &&
        (racer->kind != kRacerComputer || !riderInState10(racer))) {
      velocity = sim.targetVelocity;
    }
  }

  float collisionStep = stepLength;
  if (dt / stepLength > static_cast<float>(maxSteps)) collisionStep = dt / static_cast<float>(maxSteps);
  if (dt > kLongestFrame) dt = kLongestFrame;

  updateSubStepLod();
  preStep();

  const bool blend = racer->heldAtStart == 0 && gReplayPlaying == 0 && sim.fullSimulation == 0 &&
                     !riderInStates6to9(racer) && racer != gLocalPlayer &&
                     (racer->kind != kRacerComputer || (!riderInState10(racer) && !simIsAtFirstSample(racer->runRecorder))) &&
                     racer != gViewedRacer && (sim.collisionsOn != 0 || sim.collisionsOffStraying == 0);
  if (blend) {
    saveState();
    SwapHullPointBuffers(racer);
    if (racer->kind == kRacerNetwork) {
      position = Vector3::add(position, carriedWithTarget(sim, dt));
      sim.blendedTarget = sim.targetPosition;
      sim.blendedTargetKept = 1;
    }
    float f = std::min(dt / 0.1f, 1.0f);
    position.x += (sim.targetPosition.x - position.x) * f;
    position.y += (sim.targetPosition.y - position.y) * f;
    const float dz = sim.targetPosition.z - position.z;
    f = std::fabs(dz) > 2500.0f ? std::min(dt / 0.3f, 1.0f) : std::min(dt / 0.2f, 1.0f);
    position.z += dz * f;
    f = std::min(dt / 0.2f, 1.0f);
    o.yaw += angleDiffRadians(sim.targetAngles.x, o.yaw) * f;
    o.pitch += angleDiffRadians(sim.targetAngles.y, o.pitch) * f;
    o.roll += angleDiffRadians(sim.targetAngles.z, o.roll) * f;
    o.dirty = 1;
    o.wrap();
    velocity = sim.targetVelocity;
    localVelocity = velocity;
    o.toLocal(localVelocity);
    integratedOrientation.copy(o);
    TransformHullPoints(racer);
    collideSubStep(dt, false, false);
    if (dt > 0.0f) angularVelocity.z = angleDiffRadians(o.yaw, previousOrientation.yaw) / dt;
    publishPose();
    postStep();
    UpdateHullBounds(racer);
    updateRacerDistances(racer);
    return;
  }

  // The full path: collision steps.
  float remaining = dt;
  float leftOver = 0.0f;
  UpdatePlayerCollisionArea(racer);
  if (gReplayPlaying == 0) {
    frameForce = force;
    frameVelocity = velocity;
  } else if (gFrameStep > 0.0f) {
    frameForce = Vector3::scale(Vector3::subtract(velocity, frameVelocity), 1.0f / gFrameStep);
    frameVelocity = Vector3::scale(Vector3::subtract(position, stepStartPosition), 1.0f / gFrameStep);
  }
  stepStartPosition = position;

  int32_t counted = 0;
  bool goOn = true;
  bool collided = false;
  do {
    const float total = remaining + leftOver;
    float h;
    if (counted == 0 && total > collisionStep) {
      h = collisionStep;
      remaining = total - h;
    } else {
      h = total;
      remaining = 0.0f;
    }
    float used = h;
    collided = false;
    Contact contact;
    Vector3 point, otherPoint;

    saveState();
    SwapHullPointBuffers(racer);
    integrateSubSteps(h, false);
    TransformHullPoints(racer);

    if (sim.collisionsOn != 0 && sim.collisionsSuspended == 0) {
      collided = searchContacts(*this, racer, h, &used, &contact);
      if (collided) takeContactPoints(racer, contact, &point, &otherPoint);
    }

    leftOver = h - used;
    GameObject* other = collided ? contact.other : nullptr;
    collideSubStep(used, collided, other != nullptr);

    if (collided) {
      if (!(sim.handlingMode != 0 && !riderInStates6to9(racer) && contact.kind == 1)) sim.impactLevel = 1.0f;
      sim.inContact = 1;
      if (other != nullptr) {
        sim.racerImpactLevel = 1.0f;
        other->sim.racerImpactLevel = 1.0f;
        other->sim.impactLevel = 1.0f;
        other->sim.impactDecayRate = kImpactDecay;
        other->sim.inContact = 1;
        sim.racerContact = 1;
        other->sim.racerContact = 1;
      } else {
        sim.racerContact = 0;
      }
      sim.impactDecayRate = kImpactDecay;
    }

    setCollisionResponse();
    PhysicalObject* otherBody = racerBody(other);
    if (otherBody != nullptr) otherBody->setCollisionResponse();

    if (collided) {
      if (other == nullptr) {
        resolveStaticContact(point, contact.normal, leftOver, contact.kind, 0.0f, false);
      } else {
        resolveBodyContact(point, otherPoint, contact.normal, leftOver, other, contact.kind, 0.5f, false);
      }
    } else {
      sim.inContact = 0;
      if (sim.impactLevel > 0.0f) {
        sim.impactLevel -= used * sim.impactDecayRate;
      } else {
        sim.impactLevel = -1.0f;
      }
      if (sim.racerImpactLevel > 0.0f) {
        sim.racerImpactLevel -= sim.racerContact != 0 ? used / 2.0f : used;
      } else {
        sim.racerImpactLevel = -1.0f;
      }
    }
    sim.noFrictionBefore = sim.noFriction;

    if (collided || counted > 0) ++counted;
    if (other != nullptr) goOn = false;
  } while ((collided || remaining > kCollisionStepRest) && counted < 3 && goOn && movesInReplay(racer));

  // The frame's physics gave the contacts, impacts and motion; the pose is the replay's.
  if (replayedPose) holdAtReplayedPose(*this, racer);

  // What the frame did, for the rider, the cameras and the sled body.
  if (gFrameStep > 0.0f) {
    if (gReplayPlaying != 0 && racer->inReplay == 0 && racer->heldAtStart == 0) {
      blendReplayMotion(*this, start.position, anglesOf(start.orientation));
    }
    frameAngularRates = bodyRatesOf(o, angleRates(anglesOf(o), anglesOf(start.orientation), gFrameStep));
    localAcceleration = Vector3::scale(Vector3::subtract(localVelocity, start.localVelocity), 1.0f / gFrameStep);
    noteFrameAcceleration(gFrameStep);
    acceleration = Vector3::scale(Vector3::subtract(velocity, start.velocity), 1.0f / gFrameStep);
  }
  publishPose();
  sim.bodyForce = force;
  sim.bodyAngularVelocity = angularVelocity;
  sim.bodyVelocity = velocity;
  postStep();
  updateRacerDistances(racer);
  UpdateHullBounds(racer);
}
