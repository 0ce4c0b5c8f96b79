// What the collision queries ask of the rooms above the race world (the rigid bodies, the sled body,
// the rider and the race session), through gWorldHooks (world_hooks.h). An empty hook does the least:
// a contact and a hull push are dropped (the rigid bodies and the sled body fill those entries at
// start-up), re-marks are counted in gCollisionHookRecord (tests read them), the rider counts as riding
// and a body as standing still.
//
// Values the race world reads from those rooms before they exist are kept here at their start values
// until their owners set them: gNetworkGame, gViewedRacer and the tunables snow_map and snow_depth.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/vector3.h"

#include "game/world/world_hooks.h"

// What the empty hooks recorded.
struct CollisionHookRecord {
  int32_t markedA = 0;
  int32_t markedB = 0;
};
extern CollisionHookRecord gCollisionHookRecord;
void clearCollisionHookRecord();

// The hooks, each doing what its comment says when empty.
void hookMarkHullContacts(DynamicOrientedPositionObject* body, const ContactRecord* contact,
                          DynamicOrientedPositionObject* other, int32_t kind, int32_t ownPoint, int32_t hullPoint);
void hookApplySledCollisionImpulse(GameObject* racer, const Vector3* normal, const Vector3* offset);
bool hookRiderInStates6to9(GameObject* racer);
Vector3 hookBodyVelocity(GameObject* racer);
void hookMarkObjectsByMaskA();
void hookMarkObjectsByMaskB();

// A network game is set up or running (the network session sets it).
extern uint8_t gNetworkGame;
// The racer the camera follows (the race session sets it); none outside a race.
extern GameObject* gViewedRacer;
// Physics tunables the ground patch reads: sample the snow map (on), and the snow depth used when it
// is off (the last sampled depth).
extern uint8_t snow_map;
extern float snow_depth;
