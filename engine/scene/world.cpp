// Worlds: records, the instance lists and the hierarchy links.
#include "engine/scene/world.h"

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include <initializer_list>

#include "engine/base/strings.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/world_map.h"

namespace {

// The displaceable flag alone picks the list, and the returned reference lets attach and detach
// rewrite the head in place. The flag must not change while an instance is attached, or detach
// searches the other list and fails with qv_InstanceNotFoundInWorld.
qv_Instance*& listOf(qv_World* world, const qv_Instance* instance) {
  return (instance->flags & kInstanceDisplaceable) != 0 ? world->dynamicInstances : world->staticInstances;
}

// Removes the instance from the list; false when the list does not hold it.
bool unlink(qv_Instance*& head, qv_Instance* instance) {
  // `link` points at the pointer that leads to the current instance, first the head and then each
  // `next`, so removing the first entry needs no separate case.
  for (qv_Instance** link = &head; *link != nullptr; link = &(*link)->next) {
    if (*link == instance) {
      *link = instance->next;
      instance->next = nullptr;
      return true;
    }
    if ((*link)->next == *link) break;  // a list that loops on itself ends the search
  }
  return false;
}

// True when `candidate` is `instance` or one of its ancestors, or when the parent chain above
// `instance` loops (Floyd's walk: `fast` checks every link, `slow` catches a loop).
bool isAncestorOrSelf(const qv_Instance* candidate, const qv_Instance* instance) {
  const qv_Instance* slow = instance;
  const qv_Instance* fast = instance;
  while (fast != nullptr) {
    // `fast` moves two parents at a time, so it tests itself and its parent to skip nobody: in the
    // chain A, B, C it tests A and B, then lands on C.
    if (fast == candidate || fast->parent == candidate) return true;
    if (fast->parent == nullptr) return false;
    fast = fast->parent->parent;
    slow = slow->parent;
    // The two can only meet again on a looping chain; answering true makes the caller refuse the
    // link.
    if (fast == slow) return true;
  }
  return false;
}

int32_t countPrims(const qv_Instance* list) {
  int32_t total = 0;
  for (const qv_Instance* i = list; i != nullptr; i = i->next) {
    // Counted per instance, not per shape: two instances sharing a shape of 10 primitives add 20.
    if (i->shape != nullptr) total += i->shape->primCount;
    if (i->next == i) break;
  }
  return total;
}

}  // namespace

void qv_InitWorld(qv_World* world) {
  QV_BEGIN("qv_InitWorld", );
  QV_REQUIRE_PTRS(, world);
  world->active = 1;
  world->ambientPercent = 30;
  world->ambientColor[0] = world->ambientColor[1] = world->ambientColor[2] = 255;
  world->collisionMode = 0;
  world->collisionFlags = 7;
  world->groupFilter = 0;
  world->texelCollision = 0;
  world->minCollisionAlpha = 0;
  world->explodingCollides = 0;
  world->mapType = kWorldMapNone;
  world->spareValues[0] = 8.0f;
  world->spareValues[1] = 8.0f;
  world->spareValues[2] = 1.0f;
  world->mapBlockSize = -1;
  world->backDropOn = 0;
  world->backDrop = nullptr;
  if (qv_AppPrefs.clearClientPointers != 0) world->clientData = 0;
  // The lists and the map pointer are overwritten without being walked or freed, so whatever the
  // record still holds must be released beforehand.
  world->staticInstances = nullptr;
  world->dynamicInstances = nullptr;
  world->rootInstances = nullptr;
  world->lightSources = nullptr;
  world->generators = nullptr;
  world->worldMap = nullptr;
  world->done = 0;
  world->state = kWorldInitialised;
}

void qv_NewWorld(qv_World* world) {
  QV_BEGIN("qv_NewWorld", );
  QV_REQUIRE_PTRS(, world);
  QV_REQUIRE(world->state == kWorldInitialised, qv_WorldWasntInitialized, );
  world->state = kWorldCreated;
}

void qv_WorldDone(qv_World* world) {
  QV_BEGIN("qv_WorldDone", );
  QV_REQUIRE_PTRS(, world);
  QV_REQUIRE(world->state == kWorldCreated, qv_WorldWasntNewed, );
  QV_REQUIRE(world->done == 0, qv_WorldAlreadyDone, );
  switch (world->mapType) {
    case kWorldMapNone:
      world->done = 1;
      return;
    case kWorldMap2D:
      // Unlike the case above, `done` is left to the builder, so a build that stops early can
      // leave a map on a world that is not done; qv_ReleaseWorld handles that state.
      qv_Build2DWorldMap(world, world->mapBlockSize);
      return;
    default:
      qv_ErrorInt(qv_illegalWorldMapType, world->mapType);
  }
}

void qv_ReleaseWorld(qv_World* world) {
  QV_BEGIN("qv_ReleaseWorld", );
  QV_REQUIRE_PTRS(, world);
  QV_REQUIRE(world->state == kWorldCreated, qv_WorldWasntNewed, );
  if (world->done != 0) {
    switch (world->mapType) {
      case kWorldMapNone:
        break;
      case kWorldMap2D:
        QV_CALL(qv_Dispose2DWorldMap(world), );
        break;
      default:
        qv_ErrorInt(qv_illegalWorldMapType, world->mapType);
        return;
    }
  } else if (world->worldMap != nullptr) {
    // A map whose build stopped on an error is freed too, rather than lost.
    QV_CALL(qv_Dispose2DWorldMap(world), );
  }
  world->done = 0;
  // qv_NewWorld accepts only kWorldInitialised, so a released record has to pass through
  // qv_InitWorld before it is used again.
  world->state = kWorldReleased;
}

void qv_AttachInstanceToWorld(qv_World* world, qv_Instance* instance) {
  QV_BEGIN("qv_AttachInstanceToWorld", );
  QV_REQUIRE_PTRS(, world, instance);
  QV_REQUIRE(world->state == kWorldCreated, qv_WorldWasntNewed, );
  // Tested before the created state, since an attached instance would fail that check too and get
  // the less exact error.
  QV_REQUIRE(instance->state != kInstanceAttached, qv_InstanceAlreadyAttached, );
  QV_REQUIRE(instance->state == kInstanceCreated, qv_InstanceWasntNewed, );
  if (world->worldMap != nullptr && world->done != 0 && (instance->flags & kInstanceDisplaceable) == 0) {
    if (qv_HeavyCheck) QV_REQUIRE_RECOVERABLE(false, qv_WorldAlreadyDone, );
    // Must happen before listOf reads the flag, so the instance lands on the dynamic list, where
    // visibility tests it one by one instead of through the map. Detaching does not clear the flag
    // again.
    instance->flags |= kInstanceDisplaceable;
  }
  qv_Instance*& head = listOf(world, instance);
  // Pushing the head in front of itself would make its `next` point to itself.
  QV_REQUIRE(head != instance, qv_InstanceLinkInfiniteLoop, );
  instance->next = head;
  head = instance;
  instance->state = kInstanceAttached;
}

void qv_DetachInstanceFromWorld(qv_World* world, qv_Instance* instance) {
  QV_BEGIN("qv_DetachInstanceFromWorld", );
  QV_REQUIRE_PTRS(, world, instance);
  QV_REQUIRE(world->state == kWorldCreated, qv_WorldWasntNewed, );
  QV_REQUIRE(instance->state == kInstanceAttached, qv_InstanceWasntAttached, );
  QV_REQUIRE(unlink(listOf(world, instance), instance), qv_InstanceNotFoundInWorld, );
  // Back in the created state, the instance can be attached again.
  instance->state = kInstanceCreated;
}

qv_Instance* qv_FindInstance(qv_World* world, const char* name, bool caseSensitive) {
  QV_BEGIN("qv_FindInstance", nullptr);
  QV_REQUIRE_PTRS(nullptr, world, name);
  QV_REQUIRE(world->state == kWorldCreated, qv_WorldWasntNewed, nullptr);
  for (qv_Instance* list : {world->dynamicInstances, world->staticInstances}) {
    for (qv_Instance* i = list; i != nullptr; i = i->next) {
      if (i->name != nullptr && qv_StringsEqual(i->name, name, caseSensitive)) return i;
      // Comes after the name test, so a self-linked instance is still compared once before the
      // walk leaves this list.
      if (i->next == i) break;
    }
  }
  // A miss is reported only under the extra checks; the caller gets null either way and must test
  // for it.
  if (qv_HeavyCheck) qv_ErrorRecoverable(qv_InstanceNotFoundInWorld);
  return nullptr;
}

void qv_ReleaseAllInstances(qv_World* world) {
  QV_BEGIN("qv_ReleaseAllInstances", );
  QV_REQUIRE_PTRS(, world);
  QV_REQUIRE(world->state == kWorldCreated, qv_WorldWasntNewed, );
  for (qv_Instance** head : {&world->staticInstances, &world->dynamicInstances}) {
    // The head is read afresh on each pass because detaching moves it on. A failed detach has to
    // leave the function, or the same head would come round forever.
    while (*head != nullptr) {
      qv_Instance* instance = *head;
      QV_CALL(qv_DetachInstanceFromWorld(world, instance), );
      QV_CALL(qv_ReleaseInstance(instance), );
    }
  }
  if (world->backDrop != nullptr) qv_ReleaseInstance(world->backDrop);
}

int32_t qv_CountWorldPrims(qv_World* world) {
  QV_BEGIN("qv_CountWorldPrims", 0);
  QV_REQUIRE_PTRS(0, world);
  QV_REQUIRE(world->state == kWorldCreated, qv_WorldWasntNewed, 0);
  return countPrims(world->staticInstances) + countPrims(world->dynamicInstances);
}

void qv_AttachInstanceToInstance(qv_World* world, qv_Instance* child, qv_Instance* parent) {
  QV_TRACE("qv_AttachInstanceToInstance");
  QV_REQUIRE_PTRS(, world, child, parent);
  QV_REQUIRE(world->state == kWorldCreated, qv_WorldWasntNewed, );
  // Checked always, not only under the extra checks: a cycle would send the parent walks round forever.
  QV_REQUIRE(!isAncestorOrSelf(child, parent), qv_CyclicalInstanceLinkError, );
  // A child that already has a parent skips this, so its existing local position and scale carry
  // over unchanged as offsets from the new parent.
  if (child->parent == nullptr) {
    child->localPos = child->pos;
    for (int k = 0; k < 3; ++k) child->localScale[k] = child->scale[k];
  }
  child->parent = parent;
  child->nextSibling = parent->firstChild;
  parent->firstChild = child;
  // For a child on the dynamic list, the rebuild also takes it out of its former parent's chain or
  // the root chain, which the lines above leave alone.
  qv_RecalcWorldHierarchy(world);
}

void qv_RecalcWorldHierarchy(qv_World* world) {
  QV_TRACE("qv_RecalcWorldHierarchy");
  QV_REQUIRE_PTRS(, world);
  // All links are cleared in a pass of their own because a child may precede its parent in the
  // list; clearing during the second pass would wipe children already chained to that parent.
  for (qv_Instance* i = world->dynamicInstances; i != nullptr; i = i->next) {
    QV_REQUIRE(i->next != i, qv_InstanceLinkInfiniteLoop, );
    i->firstChild = nullptr;
    i->nextSibling = nullptr;
  }
  world->rootInstances = nullptr;
  for (qv_Instance* i = world->dynamicInstances; i != nullptr; i = i->next) {
    // Each instance is pushed at the front, so siblings end up in reverse list order: for a list
    // A, B, C where B and C have parent A, A's firstChild is C, followed by B.
    qv_Instance*& head = i->parent != nullptr ? i->parent->firstChild : world->rootInstances;
    i->nextSibling = head;
    head = i;
  }
}
