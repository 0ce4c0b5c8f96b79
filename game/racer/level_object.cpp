/*
 * Hands out registry entries from a fixed array in call order, and creates, links and frees placed
 * level shapes while counting them. A new object goes through allocLevelObject, then
 * initLevelObject, then insertLevelObject; the list work is forwarded to the shared templates.
 */
#include "game/racer/level_object.h"

#include <new>

#include "game/racer/linked_list.h"

int32_t gLevelObjectsAllocated = 0;
int32_t gLevelObjectsAlive = 0;
int32_t gObjectVisibilityMask = 4;

namespace {
ObjectRegistryEntry gRegistry[kObjectRegistrySize] = {};
int32_t gRegistryCount = 0;
}  // namespace

// Later registrations start again at index 0, so an entry pointer kept from before then shows a
// cleared or another object's entry.
void clearObjectRegistry() {
  for (auto& entry : gRegistry) entry = {};
  gRegistryCount = 0;
}

ObjectRegistryEntry* registerObject(int32_t kind, void* object) {
  if (gRegistryCount >= kObjectRegistrySize) return nullptr;
  ObjectRegistryEntry* entry = &gRegistry[gRegistryCount++];
  entry->kind = kind;
  entry->object = object;
  return entry;
}

int32_t objectRegistryCount() { return gRegistryCount; }

LevelObject* allocLevelObject() {
  LevelObject* object = new (std::nothrow) LevelObject;
  if (object == nullptr) return nullptr;
  ++gLevelObjectsAllocated;
  ++gLevelObjectsAlive;
  return object;
}

// Must run before linking: it nulls both links and would cut a list at an object already in it.
void initLevelObject(LevelObject* object) {
  if (object == nullptr) return;
  object->next = nullptr;
  object->prev = nullptr;
  object->instance = {};
  object->shape = nullptr;
  object->registryEntry = nullptr;
  object->objectClass = -1;
  object->lodLevel = -1;
}

// Does not unlink; an object still in a list must be removed first.
void freeLevelObject(LevelObject* object) {
  if (object == nullptr) return;
  delete object;
  --gLevelObjectsAlive;
}

void insertLevelObject(LevelObject** head, LevelObject* object) { linkAtHead(head, object); }
void removeLevelObject(LevelObject** head, LevelObject* object) { unlink(head, object); }
void freeLevelObjectList(LevelObject** head) { releaseList(head, freeLevelObject); }
bool levelObjectInList(const LevelObject* head, const LevelObject* object) { return inList(head, object); }
int32_t countLevelObjects(const LevelObject* head) { return listLength(head); }
LevelObject* lastLevelObject(LevelObject* head) { return listTail(head); }
