// The racer record's fields for balls a racer carries and weapons it fires or is hit by. Nothing in
// the race sets a ball or a weapon, so these keep their set-up values for a whole race; the simulation's
// ball and weapon routines (game/sim/ball_objects.h, game/sim/weapon_objects.h) read and write them.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

struct CollisionObject;
struct GameObject;
struct WeaponRecord;

// One ball on a racer's carried list.
struct CarriedBall {
  CarriedBall* next = nullptr;
  float weight = 0.0f;
};

// One entry of the older nearby-object list: a level object's collision object or another racer.
struct NearbyObject {
  CollisionObject* object = nullptr;
  GameObject* racer = nullptr;
};
inline constexpr int32_t kNearbyObjectCapacity = 100;

struct RacerArmsBlock {
  // Balls.
  CarriedBall* carried = nullptr;  // not owned
  float loadFactor = 1.0f;
  float speedFactor = 1.0f;
  int16_t ballCounter = -1;
  int32_t ballHeld = 0;            // two further ball values, 0 at set-up
  int32_t ballThrown = 0;
  uint8_t carrying[3] = {};        // three carrying flags, each +15 on the load
  uint8_t dropAll = 0;             // resets the load to 1
  // The older nearby-object list (kNearbyObjectCapacity entries once set up), where it was built and
  // whether a rebuild is asked for.
  NearbyObject* nearbyObjects = nullptr;
  int32_t nearbyObjectCount = 0;
  Vector3 nearbyBuiltAt;
  uint8_t nearbyRebuild = 1;

  // Weapons: the object's own weapon record and kind (for a weapon object), and what hit the racer.
  WeaponRecord* weapon = nullptr;
  int16_t weaponKind = -1;
  uint8_t pendingBoost = 0;
  uint8_t pendingBlast = 0;
  uint8_t pendingHit = 0;
  Vector3 blastPoint;              // of the pending blast
  Vector3 hitFirstPoint;           // the hitting missile's first and last points
  Vector3 hitLastPoint;
  float hitEnergy = 0.0f;
  int16_t hitWeaponKind = -1;      // the kind of the weapon that hit the racer; -1 none
  GameObject* controlSource = nullptr;  // the racer whose controls a kind-13 hit copies
  // Towing: set while another racer tows this one.
  uint8_t towed = 0;
  GameObject* towedBy = nullptr;
};
