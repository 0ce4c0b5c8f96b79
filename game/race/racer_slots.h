// The eight racer slots of a race: created with their models, rider, run recorder and collision
// object once the world is loaded, put into the race by kind, and destroyed by the race teardown.
#pragma once

#include <cstdint>

struct GameObject;

// Initialises slot `slot`'s record, gives it a run recorder, builds its shape from external shape 39,
// creates its rider and sled and its collision object, and records the shape slots it used.
void createRacerObject(int32_t slot);
// Allocates the eight slots (once per race) and creates each in order.
void createRacerObjects();
// Frees the slot's run recorder, shape, rider and sled, and its shape slots.
void destroyRacerObject(GameObject* racer);
// Destroys the eight slots and frees them; safe when none exist.
void destroyRacerObjects();

// Puts slot `slot` into the race with the skin and kind (list, physics list, name, standings, world
// systems).
void activateRacer(int32_t slot, int32_t skin, int32_t kind);
// The racers of the coming race by race kind (replay, network, single play).
void activateRacers();
// Every slot activated with placeholder arguments (called by nothing).
void activateAllSlots();
// A counted missile record with the missile shape attached to the world; the fatal exit when it
// cannot be allocated (called by nothing).
GameObject* createMissileObject(int32_t shapeSlot);
// A shared marker instance placed at a position with a rotation (called by nothing).
void placeSharedMarker(float x, float y, float z, uint16_t heading);
// The suit skin materials of a racer's shapes (called by nothing): by skin, by model, by team, reset.
void setSuitSkinBySkin(GameObject* racer);
void setSuitSkinByModel(GameObject* racer, int32_t model);
void setSuitSkinByTeam(GameObject* racer, int32_t team);
void resetSuitSkin(GameObject* racer);
