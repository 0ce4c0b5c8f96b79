// TEMPORARY STAND-IN: see race_world_standin.h.
#include "game/world/race_world_standin.h"

#include <new>

RaceParams gRaceParams = {};

namespace {
ObjectRegistryEntry gRegistry[kObjectRegistrySize] = {};
int32_t gRegistryCount = 0;
int32_t gProgressSteps = 0;
}  // namespace

// Entries are handed out in order and never given back singly. The array does not move, so the
// returned pointer stays valid, but clearObjectRegistry resets what it points to.
ObjectRegistryEntry* registerObject(int32_t kind, void* object) {
  if (gRegistryCount >= kObjectRegistrySize) return nullptr;
  ObjectRegistryEntry* entry = &gRegistry[gRegistryCount++];
  entry->kind = kind;
  entry->object = object;
  return entry;
}

void clearObjectRegistry() {
  for (auto& entry : gRegistry) entry = {};
  gRegistryCount = 0;
}

// Null is accepted because allocLevelObject passes on the result of a new that may have failed.
void initLevelObject(LevelObject* object) {
  if (object == nullptr) return;
  object->older = nullptr;
  object->newer = nullptr;
  object->instance = {};
  object->lodLevel = -1;
  object->registryEntry = nullptr;
}

LevelObject* allocLevelObject() {
  LevelObject* object = new (std::nothrow) LevelObject;
  initLevelObject(object);
  return object;
}

// Does not unlink: call removeLevelObject first, or the neighbours keep pointing at freed memory.
void freeLevelObject(LevelObject* object) { delete object; }

void insertLevelObject(LevelObject** head, LevelObject* object) {
  object->newer = nullptr;
  object->older = *head;
  if (*head != nullptr) (*head)->newer = object;
  *head = object;
}

// An object without a newer neighbour is either the head or in no list. The comparison with *head
// tells these apart, so removing an unlinked object leaves the list unchanged.
void removeLevelObject(LevelObject** head, LevelObject* object) {
  if (object->newer != nullptr) {
    object->newer->older = object->older;
  } else if (*head == object) {
    *head = object->older;
  }
  if (object->older != nullptr) object->older->newer = object->newer;
  object->older = nullptr;
  object->newer = nullptr;
}

void advanceProgressBar(int32_t steps) { gProgressSteps += steps; }
int32_t progressBarSteps() { return gProgressSteps; }
void resetProgressBar() { gProgressSteps = 0; }
