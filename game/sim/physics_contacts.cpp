// Contact responses of a rigid body (against a fixed obstacle, against another racer's body) and the
// racer's contact memory, which lets a hull point keep touching a surface met in an earlier sub-step
// with one segment test instead of a new world query.
#include <algorithm>
#include <cmath>

#include "game/racer/game_object.h"
#include "game/sim/physical_object.h"
#include "game/sim/physics_state.h"
#include "game/sim/sled_body.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "game/world/collision_hull.h"
#include "game/world/world_hooks.h"
#include "game/world/terrain.h"

uint8_t gImpulseUpDamping = 0;

namespace {

constexpr int32_t kContactModeFriction = 7;
constexpr int32_t kContactModeStuck = 3;
constexpr float kFallImpulse = 180000.0f;
constexpr float kPenaltyHeight = 250.0f;
constexpr float kDelayPenalty = 0.3f;
constexpr float kHeavySide = 6.0f;
constexpr float kStaticProbe = 10.0f;
constexpr float kImpactDecay = 6.0f;

// (r x d) with its components weighted and divided by the principal moments.
Vector3 weightedArm(const Vector3& r, const Vector3& d, const Vector3& weights, const Vector3& inertia) {
  const Vector3 a = Vector3::cross(r, d);
  return Vector3{a.x * weights.x / inertia.x, a.y * weights.y / inertia.y, a.z * weights.z / inertia.z};
}

// The largest impulse along d (body axes) at r that adds no kinetic energy to the body, as
// applyImpulseAtPoint gives it (the turn weighted by the contact mode's weights). The energy changes by
// j·a + j²·b/2 over an impulse j: a is the speed of the motion that the impulse works against, the
// point's speed along d with its turning part weighted as the turn the impulse gives, b the energy
// the impulse itself brings. With the weights at 1 this is twice the impulse that stops the point, so
// a response that stops it or bounces it back less than fully stays within it; with smaller weights
// (a thrown rider's sled turns little from a hit) stopping a point that the body's spin drives into
// the obstacle would take most of the spin's speed into the body's travel: the sled was flung off a
// gate post it spun against, faster than it came.
float energyNeutralImpulse(const Vector3& v, const Vector3& w, float mass, const Vector3& inertia, const Vector3& r,
                           const Vector3& d, const Vector3& weights) {
  const Vector3 arm = Vector3::cross(r, d);
  const Vector3 turn{arm.x * weights.x, arm.y * weights.y, arm.z * weights.z};
  const float a = Vector3::dot(v, d) + Vector3::dot(w, turn);
  const float b = 1.0f / mass + turn.x * turn.x / inertia.x + turn.y * turn.y / inertia.y + turn.z * turn.z / inertia.z;
  return a < 0.0f && b > 0.0f ? -2.0f * a / b : 0.0f;
}

}  // namespace

PhysicalObject* racerBody(GameObject* racer) {
  return racer != nullptr && racer->body != nullptr ? static_cast<PhysicalObject*>(racer->body) : nullptr;
}

int32_t racerContactMode(const PhysicalObject* body) {
  return body->owner != nullptr ? body->owner->sim.contactMode : body->contactMode;
}

void PhysicalObject::resolveStaticContact(const Vector3& r, const Vector3& normal, float /*leftOver*/, int32_t kind,
                                          float e, bool silent) {
  GameObject* racer = owner;
  if (kind == 1 || (racer != nullptr && racer->sim.handlingMode == 1 && !riderInStates6to9(racer))) e = 0.0f;

  Vector3 n = normal;
  orientation().toLocal(n);
  Vector3 v = pointVelocity(r);
  float vn = Vector3::dot(n, v);
  if (vn > 0.0f) return;
  const float normalSpeed = std::fabs(vn);

  // Friction along the point's motion (none without any: no direction to push along).
  const Vector3 t = Vector3::subtract(v, Vector3::scale(n, std::fabs(vn)));
  const float s = t.length();
  if (s > 0.0f) {
    const Vector3 d = Vector3::scale(t, -1.0f / s);
    int32_t* mode = racer != nullptr ? &racer->sim.contactMode : &contactMode;
    const bool stuckMode = *mode == kContactModeStuck;
    if (stuckMode) *mode = kContactModeFriction;
    const Vector3 q = weightedArm(r, d, weightsOf(*mode), inertia);
    const float k = Vector3::dot(d, Vector3::cross(q, r)) + 1.0f / mass;
    const float jf = std::min((s / k) * frictionOf(*mode),
                              energyNeutralImpulse(localVelocity, angularVelocity, mass, inertia, r, d, weightsOf(*mode)));
    if (racer == nullptr || racer->sim.noFriction == 0) applyImpulseAtPoint(Vector3::scale(d, jf), r);
    if (stuckMode) *mode = kContactModeStuck;
  }

  v = pointVelocity(r);
  vn = Vector3::dot(n, v);
  const Vector3 weights = weightsOf(racerContactMode(this));
  const Vector3 qn = weightedArm(r, n, weights, inertia);
  const float jn = std::min((1.0f + e) * std::fabs(vn) / (Vector3::dot(n, Vector3::cross(qn, r)) + 1.0f / mass),
                            energyNeutralImpulse(localVelocity, angularVelocity, mass, inertia, r, n, weights));
  applyImpulseAtPoint(Vector3::scale(n, jn), r);

  Vector3 worldPoint = r;
  orientation().toWorld(worldPoint);
  worldPoint = Vector3::add(worldPoint, position);
  handleImpact(nullptr, kind, worldPoint, s, silent ? 0.0f : normalSpeed, r, silent);
}

void PhysicalObject::resolveBodyContact(const Vector3& p, const Vector3& q, const Vector3& normal, float /*leftOver*/,
                                        GameObject* other, int32_t kind, float e, bool silent) {
  PhysicalObject* b = racerBody(other);
  GameObject* racer = owner;
  if (b == nullptr || racer == nullptr) return;

  // A computer rider that runs into someone is held back, or thrown off when it is in the air.
  if (gGhostRace == 0) {
    GameObject* concerned = p.y > q.y ? racer : other;
    PhysicalObject* concernedBody = racerBody(concerned);
    if (concerned->kind == kRacerComputer && concernedBody != nullptr) {
      const float height = concernedBody->position.z - terrainHeightUnder(concernedBody->position);
      if (height < kPenaltyHeight) {
        simApplyDelayPenalty(concerned->runRecorder, kDelayPenalty);
      } else if (!riderInStates6to9(concerned)) {
        concerned->sim.fallRequest = 1;
      }
    }
  }

  Vector3 n = normal;
  orientation().toLocal(n);
  Vector3 nB = normal;
  b->orientation().toLocal(nB);
  auto relativeVelocity = [&]() {
    Vector3 theirs = b->pointVelocity(q);
    b->orientation().toWorld(theirs);
    orientation().toLocal(theirs);
    return Vector3::subtract(pointVelocity(p), theirs);
  };
  const Vector3 v0 = relativeVelocity();
  const float vn0 = Vector3::dot(n, v0);
  if (vn0 > 0.0f) return;

  // Outside a network game the local racer's opponent counts six times heavier, and the opponent's
  // view of the local racer too; the masses come back from their copies.
  const float ownMass = mass, otherMass = b->mass;
  if (gNetworkGame == 0) {
    if (racer == gLocalPlayer) b->mass *= kHeavySide;
    if (other == gLocalPlayer) mass *= kHeavySide;
  }
  gImpulseUpDamping = 1;

  const Vector3 v = relativeVelocity();
  const float vn = Vector3::dot(n, v);
  const float impulse = (1.0f + e) * std::fabs(vn);
  const Vector3 qa = weightedArm(p, n, weightsOf(racer->sim.contactMode), inertia);
  const Vector3 qb = weightedArm(q, nB, b->weightsOf(other->sim.contactMode), b->inertia);
  const float j = impulse / (Vector3::dot(n, Vector3::cross(qa, p)) + Vector3::dot(nB, Vector3::cross(qb, q)) +
                             1.0f / b->mass + 1.0f / mass);

  if (j > kFallImpulse) {
    if (!riderInStates6to9(racer)) racer->sim.fallRequest = 1;
    if (!riderInStates6to9(other)) other->sim.fallRequest = 1;
  }
  applyImpulseAtPoint(Vector3::scale(n, j), p);
  b->applyImpulseAtPoint(Vector3::scale(nB, -j), q);

  Vector3 worldPoint = p;
  orientation().toWorld(worldPoint);
  worldPoint = Vector3::add(worldPoint, position);
  const float s = Vector3::subtract(v0, Vector3::scale(n, std::fabs(vn0))).length();
  handleImpact(b, kind, worldPoint, s, silent ? 0.0f : std::fabs(vn0), racer == gLocalPlayer ? p : q, silent);

  gImpulseUpDamping = 0;
  mass = ownMass;
  b->mass = otherMass;
}

// ---- contact memory --------------------------------------------------------------------------------------

void PhysicalObject::markHullContacts(const Vector3 triangle[3], const Vector3& normal, PhysicalObject* body,
                                      int32_t value, bool ownPoint, int32_t i) {
  // Another racer's point that touched this body names that racer's body; a report that names this
  // body itself (as the sled-against-own-sled walk gives it) leaves the other racer unknown and is not
  // remembered.
  if (!ownPoint && (body == nullptr || body == this)) return;
  GameObject* racer = ownPoint ? owner : body->owner;
  PhysicalObject* hit = ownPoint ? body : this;
  if (racer == nullptr) return;
  RacerSimBlock& sim = racer->sim;
  const int32_t capacity = sim.contactRingCapacity;
  if (i < 0 || i >= sim.hullPointCount || sim.hullPoints == nullptr || capacity < 1) return;
  HullPoint& point = sim.hullPoints[i];
  if (point.contacts == nullptr) return;
  const float expiry = simFrameTime() + sim.contactHoldTime;

  for (int32_t k = 0; k < capacity; ++k) {
    RememberedContact& entry = point.contacts[k];
    bool same = entry.body == hit;
    for (int c = 0; same && c < 3; ++c) {
      same = entry.triangle[c].x == triangle[c].x && entry.triangle[c].y == triangle[c].y &&
             entry.triangle[c].z == triangle[c].z;
    }
    if (same) {
      entry.expiry = expiry;
      return;
    }
  }
  int32_t write = point.contactWrite + 1;
  if (write >= capacity || write < 0) write = 0;
  point.contactWrite = static_cast<int16_t>(write);
  RememberedContact& entry = point.contacts[write];
  for (int c = 0; c < 3; ++c) entry.triangle[c] = triangle[c];
  entry.normal = normal;
  entry.expiry = expiry;
  entry.body = hit;
  entry.kind = value;
}

void PhysicalObject::retestRememberedContacts() {
  GameObject* racer = owner;
  if (!racerCollisionsOn(racer)) return;
  RacerSimBlock& sim = racer->sim;
  sim.rememberedHitPoint = -1;
  sim.rememberedHitEntry = -1;
  const int32_t capacity = sim.contactRingCapacity;
  if (sim.hullPoints == nullptr || capacity < 1) return;
  const float now = simFrameTime();

  for (int32_t i = 0; i < sim.hullPointCount; ++i) {
    HullPoint& point = sim.hullPoints[i];
    if (point.contacts == nullptr) continue;
    int32_t k = point.contactWrite;
    for (int32_t walked = 0; walked < capacity; ++walked, k = k == 0 ? capacity - 1 : k - 1) {
      if (k < 0 || k >= capacity) k = capacity - 1;
      RememberedContact& entry = point.contacts[k];
      if (entry.expiry < now) continue;
      PhysicalObject* hit = entry.body;
      GameObject* other = hit != nullptr ? hit->owner : nullptr;
      Vector3 start = point.current;
      Vector3 end;
      if (hit != nullptr) {
        if (!racerCollisionsOn(other)) continue;
        start = Vector3::subtract(start, hit->position);
        hit->orientation().toLocal(start);
        end = Vector3::subtract(start, Vector3::scale(entry.normal, sim.contactProbeDepth));
      } else {
        end = Vector3::subtract(start, Vector3::scale(entry.normal, kStaticProbe));
      }
      float t = 0.0f;
      if (!segmentHitsTriangle(entry.triangle, start, end, &t)) continue;

      entry.expiry = now + sim.contactHoldTime;
      sim.rememberedHitPoint = i;
      sim.rememberedHitEntry = k;
      if (!(sim.handlingMode != 0 && !riderInStates6to9(racer) && entry.kind == 1)) sim.impactLevel = 1.0f;
      sim.contactSeen = 1;
      if (other != nullptr) {
        sim.racerContact = 1;
        sim.lastContact = other;
        sim.racerImpactLevel = 1.0f;
        other->sim.impactLevel = 1.0f;
        other->sim.contactSeen = 1;
        other->sim.racerContact = 1;
        other->sim.impactDecayRate = kImpactDecay;
        other->sim.lastContact = racer;
        other->sim.racerImpactLevel = 1.0f;
      } else {
        sim.racerContact = 0;
        sim.lastContact = nullptr;
      }
      sim.impactDecayRate = kImpactDecay;
      const float e = ((1.0f - t) * 2.0f - 1.0f) * sim.contactRestitutionScale;
      if (other != nullptr) {
        // The entry was kept in the hit body's axes; its current orientation turns the normal.
        Vector3 worldNormal = entry.normal;
        hit->orientation().toWorld(worldNormal);
        resolveBodyContact(point.local, start, worldNormal, gFrameStep, other, entry.kind, e, true);
      } else {
        resolveStaticContact(point.local, entry.normal, gFrameStep, entry.kind, e, true);
      }
    }
  }
}

void PhysicalObject::resetHullContacts() {
  if (owner == nullptr) return;
  RacerSimBlock& sim = owner->sim;
  for (int32_t i = 0; sim.hullPoints != nullptr && i < sim.hullPointCount; ++i) {
    HullPoint& point = sim.hullPoints[i];
    for (int32_t k = 0; point.contacts != nullptr && k < sim.contactRingCapacity; ++k) {
      RememberedContact& entry = point.contacts[k];
      entry.expiry = -1.0f;
      for (int c = 0; c < 3; ++c) {
        const float v = static_cast<float>(c);
        entry.triangle[c] = Vector3{v, v, v};
      }
    }
    point.contactWrite = 0;
  }
  sim.rememberedHitPoint = -1;
  sim.rememberedHitEntry = -1;
}

// ---- the race world's entry ------------------------------------------------------------------------------

namespace {

void markHullContactsEntry(DynamicOrientedPositionObject* body, const ContactRecord* contact,
                           DynamicOrientedPositionObject* other, int32_t kind, int32_t ownPoint, int32_t hullPoint) {
  if (body == nullptr || contact == nullptr) return;
  Vector3 triangle[3];
  for (int c = 0; c < 3; ++c) {
    triangle[c] = Vector3{contact->triangle[3 * c], contact->triangle[3 * c + 1], contact->triangle[3 * c + 2]};
  }
  static_cast<PhysicalObject*>(body)->markHullContacts(triangle, contact->normal, static_cast<PhysicalObject*>(other),
                                                       kind, ownPoint != 0, hullPoint);
}

}  // namespace

void installSimWorldHooks() {
  gWorldHooks.markHullContacts = markHullContactsEntry;
  gWorldHooks.applySledCollisionImpulse = ApplySledCollisionImpulse;
}
