/*
 * Turns the loaded shape slots into engine instances for the game world and releases them again.
 * The first level slot supplies the backdrop, a single static instance; CreateLevelObjects walks
 * the later slots and makes one LevelObject per split record, linked in gLevelObjects. The
 * instances point at shapes stored inside the slots, so FreeLevelObjects has to run before the
 * slots are unloaded. Engine errors during creation are fatal, while a refused collision object
 * only drops the object concerned.
 */
#include "game/world/level_objects.h"

#include <cstdlib>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/scene/instance_ops.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/world.h"
#include "game/shell/engine_setup.h"
#include "game/world/collision_mesh.h"
#include "game/world/pre_level_info.h"
#include "game/world/shape_table.h"

LevelObject* gLevelObjects = nullptr;
qv_Instance* gVenueMainInstance = nullptr;
qv_Instance gBackdropInstance = {};
uint8_t gBackdropDrawFlag = 0;
qv_Instance* gBackdrop = nullptr;

namespace {

void setBit(uint8_t& flags, uint8_t bit, bool on) { flags = static_cast<uint8_t>(on ? (flags | bit) : (flags & ~bit)); }

}  // namespace

void InitNewGameStub() {}

// Returns false only when the collision object is refused, which happens before qv_NewInstance, so
// the caller gets back an instance that was neither made live nor attached.
bool CreateLevelObjectShape(qv_Instance* instance, int32_t slotNumber, int32_t j) {
  qv_TraceStep("CreateLevelObjectShape");
  ExtShapeSlot& slot = gExtShapeSlots[slotNumber];
  qv_SplitShape& record = slot.splitRecords[j];
  qv_InitInstance(instance);
  if (gErrorCode != 0) FatalClientError("qv_InitInstance error");
  instance->shape = &record.shape;
  instance->pos = record.pos;
  instance->pos.angles[0] = instance->pos.angles[1] = instance->pos.angles[2] = 0;
  setBit(instance->flags, kInstanceDisplaceable, slot.dynamic != 0);
  setBit(instance->flags, kInstanceRotatable, slot.flagBit2Source != 0);
  setBit(record.shape.flags, kShapeExplodable, slot.shapeFlagSource != 0);
  instance->collisionGroups = static_cast<int32_t>(slot.loadedShape.group);
  setBit(record.shape.flags, kShapeCull, slot.drawFlag != 0);
  instance->flags |= kInstanceActive;
  // Undoes three of the bits set from the slot above: only the first level slot keeps them.
  if (slotNumber != gFirstLevelShapeSlot) {
    record.shape.flags &= static_cast<uint8_t>(~kShapeExplodable);
    instance->flags &= static_cast<uint8_t>(~(kInstanceDisplaceable | kInstanceRotatable));
  }
  if (slotNumber == gFirstLevelShapeSlot + 1) {
    gVenueMainInstance = instance;
    instance->flags |= kInstanceRotatable;
  }
  if (slotNumber != gFirstLevelShapeSlot && slot.lodLevel < 1) {
    if (!coCreateObject(instance, kCollisionKindLevelObject, slot.box)) return false;
  }
  qv_OffsetInstanceDots(instance, true, 0.0f, 0.0f, 0.0f, true);
  if (gErrorCode != 0) FatalClientError("qv_OffsetInstanceDots error");
  slot.lastPosition = instance->pos;
  qv_NewInstance(instance);
  if (gErrorCode != 0) FatalClientError("qv_NewInstance error");
  // An instance with this group bit is made live but stays out of the world, so FreeLevelObjects
  // must test for the attached state before detaching.
  if ((static_cast<uint32_t>(instance->collisionGroups) & 0x1000u) == 0) {
    qv_AttachInstanceToWorld(&gGameWorld, instance);
    if (gErrorCode != 0) FatalClientError("AttachShape error");
  }
  return true;
}

void CreateLevelObjects() {
  clearObjectRegistry();
  for (int32_t s = gFirstLevelShapeSlot + 1; s < kMaxExtShapes; ++s) {
    ExtShapeSlot& slot = gExtShapeSlots[s];
    if (!slot.inUse) continue;
    for (int32_t j = 0; j < slot.splitCount; ++j) {
      LevelObject* object = allocLevelObject();
      if (object == nullptr) FatalClientError("Could not allocate player object.");
      initLevelObject(object);
      insertLevelObject(&gLevelObjects, object);
      if (CreateLevelObjectShape(&object->instance, s, j)) {
        object->lodLevel = slot.lodLevel;
        // A level of -1 keeps the object out of the registry and its reference at 0, so code
        // reading clientRef must expect 0.
        if (slot.lodLevel != -1) {
          object->registryEntry = registerObject(kRegistryLevelObject, object);
          object->instance.clientRef = reinterpret_cast<intptr_t>(object->registryEntry);
        } else {
          object->instance.clientRef = 0;
        }
      } else {
        qv_Shape* shape = object->instance.shape;
        if (shape != nullptr) {
          // The shape belongs to the slot's split record and outlives the object, so its pointers
          // are nulled to keep freed memory from being reached through the slot.
          std::free(shape->dots);
          shape->dots = nullptr;
          std::free(shape->prims);
          shape->prims = nullptr;
        }
        removeLevelObject(&gLevelObjects, object);
        freeLevelObject(object);
      }
    }
  }
}

void CreateBackdropInstance(int32_t slotNumber) {
  if (slotNumber < 0 || slotNumber >= kMaxExtShapes || !gExtShapeSlots[slotNumber].inUse ||
      gExtShapeSlots[slotNumber].splitCount <= 0) {
    FatalClientError("backdrop shape not loaded");
  }
  ExtShapeSlot& slot = gExtShapeSlots[slotNumber];
  qv_InitInstance(&gBackdropInstance);
  if (gErrorCode != 0) FatalClientError("InitShape error");
  gBackdropInstance.shape = &slot.splitRecords[0].shape;
  gBackdropInstance.flags &= static_cast<uint8_t>(~kInstanceRotatable);
  gBackdropInstance.flags |= kInstanceDisplaceable;
  gBackdropInstance.pos.x = 0.0f;
  gBackdropInstance.pos.y = 0.0f;
  qv_NewInstance(&gBackdropInstance);
  if (gErrorCode != 0) FatalClientError("Could not new segment shape.");
  // With a box bottom of -120 the z offset is 120, which brings the bottom to 0; the height in the
  // world is set separately below.
  qv_OffsetInstanceDots(&gBackdropInstance, false, 0.0f, 0.0f, -slot.box[kBoxZMin], false);
  if (gErrorCode != 0) FatalClientError("qv_OffsetInstanceDots error");
  gBackdropInstance.pos.z = 500.0f;
  if (gPreLevelFlag != 0) {
    gBackdropInstance.flags &= static_cast<uint8_t>(~kInstanceActive);
    gBackdropDrawFlag = 0;
  } else {
    gBackdropDrawFlag = 1;
  }
  gBackdrop = &gBackdropInstance;
}

// Only clears the flag and the pointer; the instance itself is released in FreeLevelObjects.
void ClearBackdropInstance() {
  gBackdropDrawFlag = 0;
  gBackdrop = nullptr;
}

void FreeLevelObjects() {
  while (gLevelObjects != nullptr) {
    LevelObject* object = gLevelObjects;
    removeLevelObject(&gLevelObjects, object);
    if (object->instance.state == kInstanceAttached) qv_DetachInstanceFromWorld(&gGameWorld, &object->instance);
    // Tested separately rather than as an else, because an instance just detached still has to be
    // released.
    if (object->instance.state != kInstanceReleased) qv_ReleaseInstance(&object->instance);
    if (gErrorCode != 0) qv_ClearError();
    freeLevelObject(object);
  }
  gVenueMainInstance = nullptr;
  // Tests for created, not attached, because CreateBackdropInstance never attaches the backdrop to
  // the world.
  if (gBackdropInstance.state == kInstanceCreated) qv_ReleaseInstance(&gBackdropInstance);
  if (gErrorCode != 0) qv_ClearError();
  gBackdropInstance = {};
  ClearBackdropInstance();
}
