#include "game/racer/level_object.h"

#include <new>

int32_t gLevelObjectsAllocated = 0;
int32_t gLevelObjectsAlive = 0;
int32_t gObjectVisibilityMask = 4;

namespace {
ObjectRegistryEntry gRegistry[kObjectRegistrySize] = {};
int32_t gRegistryCount = 0;
}  // namespace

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

void freeLevelObject(LevelObject* object) {
  if (object == nullptr) return;
  delete object;
  --gLevelObjectsAlive;
}

void insertLevelObject(LevelObject** head, LevelObject* object) {
  if (head == nullptr || object == nullptr) return;
  object->prev = nullptr;
  object->next = *head;
  if (*head != nullptr) (*head)->prev = object;
  *head = object;
}

void removeLevelObject(LevelObject** head, LevelObject* object) {
  if (head == nullptr || object == nullptr || *head == nullptr) return;
  if (object->prev != nullptr) {
    object->prev->next = object->next;
  } else if (*head == object) {
    *head = object->next;
  }
  if (object->next != nullptr) object->next->prev = object->prev;
  object->next = nullptr;
  object->prev = nullptr;
}

void freeLevelObjectList(LevelObject** head) {
  if (head == nullptr) return;
  LevelObject* object = *head;
  while (object != nullptr) {
    LevelObject* next = object->next;
    freeLevelObject(object);
    object = next;
  }
  *head = nullptr;
}

bool levelObjectInList(const LevelObject* head, const LevelObject* object) {
  for (const LevelObject* o = head; o != nullptr; o = o->next) {
    if (o == object) return true;
  }
  return false;
}

int32_t countLevelObjects(const LevelObject* head) {
  int32_t count = 0;
  for (const LevelObject* o = head; o != nullptr; o = o->next) ++count;
  return count;
}

LevelObject* lastLevelObject(LevelObject* head) {
  if (head == nullptr) return nullptr;
  while (head->next != nullptr) head = head->next;
  return head;
}
