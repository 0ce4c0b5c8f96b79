// Level objects: one engine instance per split record of every venue shape slot after the backdrop,
// in one list (newest first), and the backdrop instance made from the first venue slot.
//
// A slot whose name carried a level-of-detail suffix makes chain members: each object keeps its level
// and an object-registry entry of kind 1, which becomes its instance's client reference, so that the
// visibility hook (lod.h) can switch between the members of a chain. Every member starts drawn.
#pragma once

#include <cstdint>

#include "engine/scene/instance.h"
#include "game/racer/level_object.h"

// The level objects, newest first.
extern LevelObject* gLevelObjects;
// The venue's main object: the instance made from the first venue slot after the backdrop.
extern qv_Instance* gVenueMainInstance;

// The backdrop: its instance, its draw flag and the pointer the renderer set-up reads.
extern qv_Instance gBackdropInstance;
extern uint8_t gBackdropDrawFlag;
extern qv_Instance* gBackdrop;

// Clears the object registry and creates the level objects of the venue slots after the backdrop.
void CreateLevelObjects();
// One level object's instance from split record j of the slot; false when its collision object could
// not be made.
bool CreateLevelObjectShape(qv_Instance* instance, int32_t slot, int32_t j);
// The backdrop instance from the slot's first split record: fatal "backdrop shape not loaded" when
// the slot is empty. Its dots are lifted so that the shape's lowest point is at 0, its position is
// (0, 0, 500); it is hidden when the pre-level flag of the front-end scene is set.
void CreateBackdropInstance(int32_t slot);
// Clears the backdrop's draw flag and pointer (race teardown).
void ClearBackdropInstance();
// An empty step of the race start, after the level textures.
void InitNewGameStub();

// The race teardown's part for the level objects: each one detached from the game world, released
// and freed; the list is empty afterwards. The backdrop instance is released too.
void FreeLevelObjects();
