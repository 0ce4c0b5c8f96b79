/*
 * Passes requests of the collision code on to the entries of gWorldHooks. Each wrapper tests its
 * entry for null at the call itself, so an entry can be filled or emptied between two calls. The
 * variables defined here are plain shared state that other code overwrites, and the wrappers do
 * not read them.
 */
#include "game/world/collision_hooks.h"


CollisionHookRecord gCollisionHookRecord;

uint8_t gNetworkGame = 0;
GameObject* gViewedRacer = nullptr;
uint8_t snow_map = 1;
float snow_depth = 0.0f;

void clearCollisionHookRecord() { gCollisionHookRecord = CollisionHookRecord{}; }

void hookMarkHullContacts(DynamicOrientedPositionObject* body, const ContactRecord* contact,
                          DynamicOrientedPositionObject* other, int32_t kind, int32_t ownPoint, int32_t hullPoint) {
  if (gWorldHooks.markHullContacts != nullptr) gWorldHooks.markHullContacts(body, contact, other, kind, ownPoint, hullPoint);
}

void hookApplySledCollisionImpulse(GameObject* racer, const Vector3* normal, const Vector3* offset) {
  if (gWorldHooks.applySledCollisionImpulse != nullptr) gWorldHooks.applySledCollisionImpulse(racer, normal, offset);
}

bool hookRiderInStates6to9(GameObject* racer) {
  return gWorldHooks.riderInStates6to9 != nullptr && gWorldHooks.riderInStates6to9(racer);
}

Vector3 hookBodyVelocity(GameObject* racer) {
  return gWorldHooks.bodyVelocity != nullptr ? gWorldHooks.bodyVelocity(racer) : Vector3{};
}

void hookMarkObjectsByMaskA() {
  if (gWorldHooks.markObjectsByMaskA != nullptr) {
    gWorldHooks.markObjectsByMaskA();
  } else {
    // Counts the calls that found the entry empty; with a hook installed the count stands still.
    ++gCollisionHookRecord.markedA;
  }
}

void hookMarkObjectsByMaskB() {
  if (gWorldHooks.markObjectsByMaskB != nullptr) {
    gWorldHooks.markObjectsByMaskB();
  } else {
    ++gCollisionHookRecord.markedB;
  }
}
