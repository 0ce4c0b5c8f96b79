/*
 * Handles one visible instance at a time: the callback counts it, drops it when it lies outside
 * the view, and hands it to the level-of-detail switch. The switch turns camera distance into a
 * level, lets a list walk find the member for it, and moves the active flag there. Both steps read
 * gViewFrustum, so its planes and camera position must belong to the current view before the scan
 * runs.
 */
#include "game/world/lod.h"

#include <cmath>

#include "engine/base/game_hooks.h"
#include "engine/base/trace.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "game/racer/game_object.h"
#include "game/racer/level_object.h"
#include "game/world/frustum.h"

int32_t gVisibleInstanceCalls = 0;

namespace {

// The client reference is the entry's address kept as a number; 0 comes back as null.
ObjectRegistryEntry* registryEntryOf(const qv_Instance* instance) {
  return reinterpret_cast<ObjectRegistryEntry*>(instance->clientRef);
}

// The object of the wanted level: towards older entries (lower levels) or newer ones (higher
// levels). The object itself when the walk leaves the chain or runs off the list.
LevelObject* chainMember(LevelObject* object, int16_t wanted) {
  // Level -1 marks an object outside a chain and stops both walks. Downwards, the first level at
  // or below the wanted one is taken: from 3 with 1 as the next older, wanting 2 gives 1. Upwards,
  // the level must match exactly, so from 1 with 3 as the next newer, wanting 2 stays at 1.
  LevelObject* entry = object;
  if (wanted < object->lodLevel) {
    while (entry->lodLevel > wanted) {
      entry = entry->next;
      if (entry == nullptr) return object;
    }
    return entry->lodLevel == -1 ? object : entry;
  }
  while (entry->lodLevel < wanted && entry->lodLevel != -1) {
    entry = entry->prev;
    if (entry == nullptr) return object;
  }
  return entry->lodLevel == wanted ? entry : object;
}

}  // namespace

int16_t lodLevelForDistance(float distance) {
  // Written as a negation so that a distance that is not a number also gives level 0.
  if (!(distance > 0.0f)) return 0;
  // Returning here keeps huge or infinite distances away from the integer conversion. Below it,
  // 40000 / 17500 gives level 2.
  if (distance >= 5.0f * kLodDistanceStep) return 4;
  const int32_t level = static_cast<int32_t>(distance) / static_cast<int32_t>(kLodDistanceStep);
  return static_cast<int16_t>(level > 4 ? 4 : level);
}

void HandleShapeLOD(qv_Instance* instance) {
  qv_TraceStep("HandleShapeLOD");
  if (instance == nullptr || (instance->flags & kInstanceActive) == 0) return;
  ObjectRegistryEntry* entry = registryEntryOf(instance);
  if (entry == nullptr || entry->kind != kRegistryLevelObject || entry->object == nullptr) return;
  LevelObject* object = static_cast<LevelObject*>(entry->object);
  const float dx = instance->pos.x - gViewFrustum.cameraPosition.x;
  const float dy = instance->pos.y - gViewFrustum.cameraPosition.y;
  const float dz = instance->pos.z - gViewFrustum.cameraPosition.z;
  const int16_t wanted = lodLevelForDistance(std::sqrt(dx * dx + dy * dy + dz * dz));
  if (wanted == object->lodLevel) return;
  LevelObject* chosen = chainMember(object, wanted);
  // The argument may be a copy, so the flag is cleared on it and on the object's own instance. If
  // the walk found no other member, chosen is the object itself and both are switched on again.
  object->instance.flags &= static_cast<uint8_t>(~kInstanceActive);
  instance->flags &= static_cast<uint8_t>(~kInstanceActive);
  chosen->instance.flags |= kInstanceActive;
  if (chosen == object) instance->flags |= kInstanceActive;
}

void VisibleInstanceCallback(qv_Instance* copy) {
  ++gVisibleInstanceCalls;
  if (copy == nullptr || copy->clientRef == 0) return;
  const float radius = copy->shape != nullptr ? copy->shape->radius : 0.0f;
  if (gViewFrustum.classifyCube(radius, copy->pos.x, copy->pos.y, copy->pos.z) == kFrustumOutside) return;
  HandleShapeLOD(copy);
  ObjectRegistryEntry* entry = registryEntryOf(copy);
  if (entry->kind == kRegistryGameObject && entry->object != nullptr) {
    GameObject* racer = static_cast<GameObject*>(entry->object);
    // The old mark must be copied before the next line overwrites it.
    racer->drawnLastFrame = racer->drawnThisFrame;
    racer->drawnThisFrame = 1;
  }
}
