// The race's small shared records that the race world reads: the placed level shapes (LevelObject)
// with their counted allocator and list operations, the object registry that traces an engine
// instance back to its owner (level object or racer), and the current object mask of the level
// objects that count for the camera's line-of-sight test. The race session fills them at race set-up.
#pragma once

#include <cstdint>

#include "engine/scene/instance.h"

struct qv_Shape;

// One entry of the object registry: the kind (1 level object, 2 racer) and the object.
struct ObjectRegistryEntry {
  int32_t kind;
  void* object;
};
inline constexpr int kObjectRegistrySize = 500;
inline constexpr int32_t kRegistryLevelObject = 1;
inline constexpr int32_t kRegistryGameObject = 2;

// Empties the registry (count 0, every entry cleared).
void clearObjectRegistry();
// Appends an entry; null when all 500 are in use.
ObjectRegistryEntry* registerObject(int32_t kind, void* object);
int32_t objectRegistryCount();

// One placed level shape. Lists run newest first: `next` toward the tail, `prev` toward the head.
struct LevelObject {
  LevelObject* next;
  LevelObject* prev;
  qv_Instance instance;
  qv_Shape* shape;
  ObjectRegistryEntry* registryEntry;  // null unless the object has a level of detail
  int32_t objectClass;                 // -1 none
  int16_t lodLevel;                    // -1 when the object is no level-of-detail variant
};

// A new object, counted, with its fields uninitialised; null when memory is exhausted.
LevelObject* allocLevelObject();
// objectClass -1 (and, for the race world's use, no links, an empty instance, no shape, LOD -1, no
// registry entry).
void initLevelObject(LevelObject* object);
// Frees it (null ignored); the live count falls by one.
void freeLevelObject(LevelObject* object);
// Puts the object at the head (nothing for null); unlinks it, moving the head on when it was the head
// (nothing for null or an empty list); frees every object and clears the head.
void insertLevelObject(LevelObject** head, LevelObject* object);
void removeLevelObject(LevelObject** head, LevelObject* object);
void freeLevelObjectList(LevelObject** head);
// The routines no path calls: membership, count, the last object.
bool levelObjectInList(const LevelObject* head, const LevelObject* object);
int32_t countLevelObjects(const LevelObject* head);
LevelObject* lastLevelObject(LevelObject* head);
// Level objects allocated so far, and alive now.
extern int32_t gLevelObjectsAllocated;
extern int32_t gLevelObjectsAlive;

// The object mask of the current view: 4 in the normal race view (the terrain is generated only while
// bit 2 is set), 0x80 in the other.
extern int32_t gObjectVisibilityMask;
