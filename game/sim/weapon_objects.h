// Weapon objects and what their hits do to a sled: a weapon object's record by its kind (0-14), its
// release, and the sled effects (boost, blast, missile hit, shock wave) with the per-frame routine that
// starts them. Nothing in the race fires a weapon, so none of these runs.
//
// Weapon kinds and their records (launch floats: forward offset, height, side offset, launch speed):
//   0-3        nothing set (carried, never launched)
//   4, 8, 11, 14  launch floats only (77, 364, -48, 100): dropped behind the sled
//   5          the guided missile: launch (77, 664, -48, 2000), direction (0, 1, 0), guided, thrust 8000,
//              speed 30, radius 0.3, impulse -10000, life distance 2000, time 20, strength 0.8, blast
//              energy 360000, count 1, flag 0, last value -1
//   6, 7, 9, 10, 12, 13  every field (see weapon_objects.cpp); 10 swaps the hit racer's pitch and
//              steering, 13 hands it another racer's controls
// No weapon model exists, so no kind builds an engine shape; every kind that sets all fields keeps a
// list of 100 nearby objects.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

class PhysicalKVShipObject;
struct GameObject;
struct qv_Shape;

inline constexpr int32_t kWeaponKindCount = 15;
inline constexpr int32_t kWeaponListCapacity = 100;

struct WeaponRecord {
  float launch[4] = {};
  Vector3 direction;
  uint8_t guided = 0;
  float thrust = 0.0f;
  float speed = 0.0f;
  float radius = 0.0f;
  float impulse = 0.0f;
  float lifeDistance = 0.0f;
  float time = 0.0f;
  float strength = 0.0f;
  float blastEnergy = 0.0f;
  int16_t count = 0;
  uint8_t flag = 0;
  void** list = nullptr;          // kWeaponListCapacity entries for the kinds that set every field
  qv_Shape* shape = nullptr;      // the weapon's engine shape and its buffer (none today)
  void* shapeBuffer = nullptr;      // malloc'd
  float last = 0.0f;
};

// The object's record (object->arms.weapon), filled by object->arms.weaponKind; an earlier record is
// released first. The record, or null for a kind outside 0-14 or when memory is out.
WeaponRecord* createWeaponRecord(GameObject* object);
// Frees the list, the shape and its buffer, and the record; then, when an engine error is set, ends
// through FatalClientError with "Weapon uncreate!".
void destroyWeaponObject(GameObject* object);

// Per frame for a racer that is not crashed, not on its scripted path, not a network racer and not in
// replay playback: the pending boost, blast and hit start their effects (each once); the ball load and
// speed factors; a kind-10 hit turns the pitch and steering over (255 - value), a kind-13 hit copies
// the control source's pitch, roll, steering and throttle.
void applyWeaponEffects(PhysicalKVShipObject* body);
// Effect timer 3.0 and a forward impulse of 67500000 (body y turned to world).
void boostSled(PhysicalKVShipObject* body);
// Within 6000 of the racer's blast point: stun 1.0 decaying 0.5 a second, and an impulse of
// 150000000 x f away from the blast, f = 1 - distance / 6000 (1 above 0.5).
void blastSled(PhysicalKVShipObject* body);
// Stun 1.0 decaying 0.5; an impulse of 14000000 along 0.8 x the direction from the missile's last
// point + 0.2 x that from its first; a random turn impulse of (r / 32767 - 0.5) x 5000 on each axis;
// health -3 for a hit energy above 10000, else the impact loss of that energy; the health change told.
void missileHitSled(PhysicalKVShipObject* body);
// When |distance - (radius - 1000)| <= 1000: stun 1.0 decaying 0.2; f = 1 - min(distance, 40000) /
// 40000; an impulse of f x 50000000 away from the blast point and a random turn impulse of
// (r / 32767 - 0.5) x f x 40000000000 on each axis; for the viewed local racer with force feedback on,
// the vibration effect restarts.
void shockwaveSled(GameObject* racer, const Vector3& blastPoint, float radius);
