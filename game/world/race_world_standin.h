// TEMPORARY STAND-IN for the race session's records and operations that the venue load, the level
// objects and the venue check use: the level-object record and its list operations, the object
// registry, the loading bar and the race parameters' venue version. The race session (race start, race step, teardown, racer records, HUD) replaces
// this file. Until then each does the least its callers rely on: the loading bar only counts.
#pragma once

#include <cstdint>

#include "engine/scene/instance.h"

// One entry of the object registry: the kind (1 level object, 2 racer game object) and the object.
struct ObjectRegistryEntry {
  int32_t kind;
  void* object;
};
inline constexpr int kObjectRegistrySize = 500;
inline constexpr int32_t kRegistryLevelObject = 1;
inline constexpr int32_t kRegistryGameObject = 2;

// The next free entry with that kind and object; null when all 500 are taken.
ObjectRegistryEntry* registerObject(int32_t kind, void* object);
// Empties the registry.
void clearObjectRegistry();

// One placed level shape. Lists are linked newest first: `older` points toward the tail, `newer`
// toward the head.
struct LevelObject {
  LevelObject* older;
  LevelObject* newer;
  qv_Instance instance;
  int16_t lodLevel;                    // -1 when the object is no level-of-detail variant
  ObjectRegistryEntry* registryEntry;  // null unless the object has a level of detail
};

// A new, initialised object (LOD level -1, no links, no registry entry); null when memory is exhausted.
LevelObject* allocLevelObject();
void freeLevelObject(LevelObject* object);
void initLevelObject(LevelObject* object);
// Puts the object first in the list; unlinks it.
void insertLevelObject(LevelObject** head, LevelObject* object);
void removeLevelObject(LevelObject** head, LevelObject* object);

// The loading bar: adds steps to its count (the level textures 10 each).
void advanceProgressBar(int32_t steps);
int32_t progressBarSteps();
void resetProgressBar();

// The session race parameters as far as the venue check reads them.
struct RaceParams {
  char venueName[17];
  int16_t venueVersion;
};
extern RaceParams gRaceParams;
