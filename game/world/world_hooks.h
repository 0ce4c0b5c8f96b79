// What the race world asks of the rooms above it (the race session, the front end, network play).
// Their owners fill the hooks when the game starts (game/app/init_game.cpp); an empty hook gives the
// answer its comment states, so the race world runs on its own in tests and before those parts exist.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

class DynamicOrientedPositionObject;
struct ContactRecord;
struct GameEvent;
struct GameObject;
struct qv_Instance;

struct WorldHooks {
  void (*loadHudResources)() = nullptr;  // the race session's HUD resources, loaded with the menu texts; empty: nothing
  // the race session's loading bar advances by these units (advanceProgressBar); empty: nothing.
  void (*advanceProgressBar)(int32_t units) = nullptr;

  // The collision queries' calls (collision_hooks.h says what an empty hook does):
  // the body whose hull point is touched records the contact (PhysicalObject::markHullContacts): the
  // triangle and its unit normal in the frame of the tree it came from, the other body or none, the
  // kind (0 object, 1 ground, 2 racer), whether the point is the body's own (1) or the other's (0),
  // and the point's index;
  void (*markHullContacts)(DynamicOrientedPositionObject* body, const ContactRecord* contact,
                           DynamicOrientedPositionObject* other, int32_t kind, int32_t ownPoint,
                           int32_t hullPoint) = nullptr;
  // the sled's response to a push (ApplySledCollisionImpulse): normal (world) and contact offset from
  // the body's position;
  void (*applySledCollisionImpulse)(GameObject* racer, const Vector3* normal, const Vector3* offset) = nullptr;
  // the racer's rider is down (FSMRider::isInStates6to9);
  bool (*riderInStates6to9)(GameObject* racer) = nullptr;
  // the racer's body velocity (world);
  Vector3 (*bodyVelocity)(GameObject* racer) = nullptr;
  // the level objects drawn for layer A, for layer B (markObjectsByMaskA, markObjectsByMaskB).
  void (*markObjectsByMaskA)() = nullptr;
  void (*markObjectsByMaskB)() = nullptr;

  // The checkpoint gates' calls: gFrameTime (empty: the clock service); a fresh game event from the
  // race's event queue and its posting through that queue (empty: no record, so nothing is posted).
  float (*frameTime)() = nullptr;
  GameEvent* (*allocGameEvent)() = nullptr;
  void (*postGameEvent)(GameEvent* event) = nullptr;

  // The racer visuals' calls (the track marks, the belt and the shadows): the address of the racer's
  // part slot that holds its belt (part 0), first ski (1) or second ski (2) instance (empty: none); the
  // sled body's belt speed, m/s (empty: 0); the view its sled body model shows (empty: -1).
  qv_Instance** (*racerPartSlot)(GameObject* racer, int32_t part) = nullptr;
  float (*racerBeltSpeed)(GameObject* racer) = nullptr;
  int32_t (*racerSledView)(GameObject* racer) = nullptr;

  // The skins' call: teams are set up and the game is not free-for-all (team skins rule, player and
  // suit skins are not put on); empty: false.
  bool (*teamSkinsOnly)() = nullptr;
};

extern WorldHooks gWorldHooks;

// The loading bar's advance through the hook (nothing when it is empty).
void worldAdvanceProgressBar(int32_t units);

// The checkpoint gates' calls through the hooks, with the empty hooks' answers: the clock service's
// time; no record (the caller then posts nothing); a post of nothing.
float worldFrameTime();
GameEvent* worldAllocGameEvent();
void worldPostGameEvent(GameEvent* event);
