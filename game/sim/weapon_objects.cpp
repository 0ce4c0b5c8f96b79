/*
 * Builds and frees the weapon record a racer carries, and applies to sleds what weapons do to
 * them. Hits arrive as pending flags in the racer's arms block; applyWeaponEffects consumes them,
 * calls the matching force routine, and then alters the controls for the two kinds that act on
 * steering. The shockwave works apart from the flags and is called with a racer directly. The
 * racer owns its record, and both creating and destroying go through arms.weapon.
 */
#include "game/sim/weapon_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <new>

#include "engine/base/game_hooks.h"
#include "engine/scene/shape.h"
#include "game/input/force_feedback.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/sim/ball_objects.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"
#include "game/world/collision_hooks.h"
#include "platform/random.h"

namespace {

// The records of the kinds that set every field. Kind 5 is the guided missile; the others are ours:
// 6 a straight rocket, 7 a heavy rocket, 9 a mine thrown ahead, 10 the control swapper, 12 a cluster
// bomb, 13 the control thief.
struct FullKind {
  int32_t kind;
  WeaponRecord record;
};

// The arguments are positional and mostly plain numbers, so keep the table rows in exactly this
// order. The list is not set here; createWeaponRecord allocates one per record.
WeaponRecord full(float l0, float l1, float l2, float l3, Vector3 direction, uint8_t guided, float thrust, float speed,
                  float radius, float impulse, float lifeDistance, float time, float strength, float blastEnergy,
                  int16_t count) {
  WeaponRecord r;
  r.launch[0] = l0;
  r.launch[1] = l1;
  r.launch[2] = l2;
  r.launch[3] = l3;
  r.direction = direction;
  r.guided = guided;
  r.thrust = thrust;
  r.speed = speed;
  r.radius = radius;
  r.impulse = impulse;
  r.lifeDistance = lifeDistance;
  r.time = time;
  r.strength = strength;
  r.blastEnergy = blastEnergy;
  r.count = count;
  r.flag = 0;
  r.last = -1.0f;
  return r;
}

// Kinds 10 and 13 have zero impulse, strength and blast energy: their effect is the control change
// in applyWeaponEffects, chosen by hitWeaponKind.
const FullKind kFullKinds[] = {
    {5, full(77, 664, -48, 2000, {0, 1, 0}, 1, 8000, 30, 0.3f, -10000, 2000, 20, 0.8f, 360000, 1)},
    {6, full(77, 664, -48, 3000, {0, 1, 0}, 0, 10000, 40, 0.3f, -8000, 3000, 10, 0.6f, 200000, 1)},
    {7, full(77, 664, -48, 1500, {0, 1, 0}, 0, 6000, 25, 0.5f, -15000, 2500, 15, 1.0f, 500000, 1)},
    {9, full(77, 364, -48, 800, {0, 1, 0.2f}, 0, 0, 10, 0.4f, -5000, 1500, 30, 0.5f, 150000, 1)},
    {10, full(77, 664, -48, 2000, {0, 1, 0}, 1, 8000, 30, 0.3f, 0, 2000, 8, 0.0f, 0, 1)},
    {12, full(77, 664, -48, 1200, {0, 1, 0.3f}, 0, 4000, 20, 0.4f, -6000, 1800, 12, 0.7f, 120000, 6)},
    {13, full(77, 664, -48, 2000, {0, 1, 0}, 1, 8000, 30, 0.3f, 0, 2000, 8, 0.0f, 0, 1)},
};

constexpr float kDroppedLaunch[4] = {77.0f, 364.0f, -48.0f, 100.0f};

// From -0.5 to 0.5 for draws of 0 to 32767, so a product with 5000 lies within 2500 either way.
float randomHalf() { return static_cast<float>(platform::gameRandom()) / 32767.0f - 0.5f; }

void stun(GameObject* racer, float decay) {
  racer->sim.impactLevel = 1.0f;
  racer->sim.impactDecayRate = decay;
}

// The fallback covers a zero vector, which has no direction and would divide by zero.
Vector3 unitOr(const Vector3& v, const Vector3& fallback) {
  const float d = v.length();
  return d > 0.0f ? Vector3::scale(v, 1.0f / d) : fallback;
}

}  // namespace

WeaponRecord* createWeaponRecord(GameObject* object) {
  if (object == nullptr) return nullptr;
  const int32_t kind = object->arms.weaponKind;
  if (kind < 0 || kind >= kWeaponKindCount) return nullptr;
  // The old record goes first, as overwriting the pointer would leak it. If an allocation below
  // fails, the object is therefore left without a weapon.
  if (object->arms.weapon != nullptr) destroyWeaponObject(object);
  auto* record = new (std::nothrow) WeaponRecord;
  if (record == nullptr) return nullptr;
  // These kinds replace only the launch values and keep the record's defaults for the rest.
  if (kind == 4 || kind == 8 || kind == 11 || kind == 14) {
    std::copy(std::begin(kDroppedLaunch), std::end(kDroppedLaunch), record->launch);
  }
  for (const FullKind& k : kFullKinds) {
    if (k.kind != kind) continue;
    *record = k.record;
    // Must follow the copy, which would overwrite the pointer. The trailing parentheses set every
    // entry to null.
    record->list = new (std::nothrow) void*[kWeaponListCapacity]();
    if (record->list == nullptr) {
      delete record;
      return nullptr;
    }
  }
  object->arms.weapon = record;
  return record;
}

void destroyWeaponObject(GameObject* object) {
  if (object == nullptr) return;
  WeaponRecord* record = object->arms.weapon;
  if (record != nullptr) {
    // Frees the array only, not what its entries point to. Each member needs its own release:
    // delete[] for the list, qv_ReleaseShape before delete for the shape, free for the buffer.
    delete[] record->list;
    if (record->shape != nullptr) {
      qv_ReleaseShape(record->shape);
      delete record->shape;
    }
    std::free(record->shapeBuffer);
    delete record;
    object->arms.weapon = nullptr;
  }
  // Checked even when there was no record to free.
  if (gErrorCode != 0) FatalClientError("Weapon uncreate!");
}

void applyWeaponEffects(PhysicalKVShipObject* body) {
  GameObject* racer = body != nullptr ? body->getOwner() : nullptr;
  if (racer == nullptr) return;
  // Returning here leaves the pending flags set, so a hit that arrives meanwhile takes effect on
  // the first later call that gets past this test.
  if (racer->crashed != 0 || racer->sim.onScriptedPath != 0 || racer->kind == kRacerNetwork || gReplayPlaying != 0) {
    return;
  }
  RacerArmsBlock& arms = racer->arms;
  // Each flag is cleared before its routine runs, so one request acts once. Several different
  // flags can act in the same call.
  if (arms.pendingBoost != 0) {
    arms.pendingBoost = 0;
    boostSled(body);
  }
  if (arms.pendingBlast != 0) {
    arms.pendingBlast = 0;
    blastSled(body);
  }
  if (arms.pendingHit != 0) {
    arms.pendingHit = 0;
    missileHitSled(body);
  }
  updateBallLoad(racer);
  updateBallSpeedFactor(racer);
  RacerControls& c = racer->controls;
  // Mirrors the axes in place: 200 becomes 55 and neutral 127 becomes 128. A second call on the
  // same values would undo it, so the controls have to be written anew between calls.
  if (arms.hitWeaponKind == 10) {
    c.pitch = static_cast<int16_t>(255 - c.pitch);
    // The victim's controls are replaced by those of controlSource; without a source they stay its
    // own.
    c.steer = static_cast<int16_t>(255 - c.steer);
  } else if (arms.hitWeaponKind == 13 && arms.controlSource != nullptr) {
    const RacerControls& from = arms.controlSource->controls;
    c.pitch = from.pitch;
    c.roll = from.roll;
    c.steer = from.steer;
    c.throttle = from.throttle;
  }
}

void boostSled(PhysicalKVShipObject* body) {
  GameObject* racer = body != nullptr ? body->getOwner() : nullptr;
  if (racer == nullptr) return;
  // Counted down by gFrameStep in tickRacerFrameCounters.
  racer->sim.effectTimer = 3.0f;
  Vector3 j{0.0f, 67500000.0f, 0.0f};
  // The push is set up along the sled's own +y and has to be turned into world axes before it is
  // applied.
  body->orientation().toWorld(j);
  body->applyForceAtPoint(j.x, j.y, j.z, 0.0f, 0.0f, 0.0f);
}

void blastSled(PhysicalKVShipObject* body) {
  GameObject* racer = body != nullptr ? body->getOwner() : nullptr;
  if (racer == nullptr) return;
  const Vector3 away = Vector3::subtract(body->position, racer->arms.blastPoint);
  const float d = away.length();
  if (d > 6000.0f) return;
  stun(racer, 0.5f);
  // Full strength closer than 3000, then a drop to half and a linear fall to 0 at 6000: a distance
  // of 4500 gives f = 0.25, a push of 37500000.
  float f = 1.0f - d / 6000.0f;
  if (f > 0.5f) f = 1.0f;
  const Vector3 j = Vector3::scale(unitOr(away, Vector3{0.0f, 0.0f, 1.0f}), 150000000.0f * f);
  body->applyForceAtPoint(j.x, j.y, j.z, 0.0f, 0.0f, 0.0f);
}

void missileHitSled(PhysicalKVShipObject* body) {
  GameObject* racer = body != nullptr ? body->getOwner() : nullptr;
  if (racer == nullptr) return;
  RacerArmsBlock& arms = racer->arms;
  stun(racer, 0.5f);
  const Vector3 up{0.0f, 0.0f, 1.0f};
  const Vector3 fromLast = unitOr(Vector3::subtract(body->position, arms.hitLastPoint), up);
  const Vector3 fromFirst = unitOr(Vector3::subtract(body->position, arms.hitFirstPoint), up);
  // The push points mostly away from the last hit point, with a fifth of the weight on the first.
  // The random point of application makes each hit turn the sled differently.
  const Vector3 j =
      Vector3::scale(Vector3::add(Vector3::scale(fromLast, 0.8f), Vector3::scale(fromFirst, 0.2f)), 14000000.0f);
  const float lx = randomHalf() * 5000.0f, ly = randomHalf() * 5000.0f, lz = randomHalf() * 5000.0f;
  body->applyForceAtPoint(j.x, j.y, j.z, lx, ly, lz);
  // Energy above 10000 costs a flat 3 health, and the change must be announced here.
  if (arms.hitEnergy > 10000.0f) {
    racer->sim.health = static_cast<int16_t>(racer->sim.health - 3);
    simNotifyPlayerHealthChanged(racer);
  } else {
    ApplyImpactEnergyLoss(racer, arms.hitEnergy);  // tells the change itself
  }
}

void shockwaveSled(GameObject* racer, const Vector3& blastPoint, float radius) {
  if (racer == nullptr || racer->body == nullptr) return;
  auto* body = static_cast<PhysicalObject*>(racer->body);
  const Vector3 away = Vector3::subtract(body->position, blastPoint);
  const float d = away.length();
  // Only a band 2000 wide behind the front is hit: with radius 8000, sleds from 6000 to 8000 away.
  // Those inside or beyond it are left alone.
  if (std::fabs(d - (radius - 1000.0f)) > 1000.0f) return;
  stun(racer, 0.2f);
  // Weakens with distance: 8000 away gives f = 0.8 and a push of 40000000. The min keeps f from
  // going negative past 40000, which would pull the sled inward.
  const float f = 1.0f - std::min(d, 40000.0f) / 40000.0f;
  const Vector3 j = Vector3::scale(unitOr(away, Vector3{0.0f, 0.0f, 1.0f}), f * 50000000.0f);
  const float spin = f * 40000000000.0f;
  const float lx = randomHalf() * spin, ly = randomHalf() * spin, lz = randomHalf() * spin;
  body->applyForceAtPoint(j.x, j.y, j.z, lx, ly, lz);
  // The vibration is only for the player at this machine, and only while the view is on their own
  // racer.
  if (racer == gLocalPlayer && racer == gViewedRacer && gGameSettings.force_feedback != 0) {
    restartEffectIfStopped(kEffectVibration);
  }
}
