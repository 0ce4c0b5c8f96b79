// Instance records, the dirty table and movement. Processing passes and bounding data live in
// instance_process.cpp and instance_bounds.cpp.
#include "engine/scene/instance.h"

#include <cstdint>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/scene/instance_internal.h"
#include "engine/scene/shape.h"

qv_Instance** gDirtyInstances = nullptr;
int32_t gDirtyInstancesCapacity = -1;
int32_t gDirtyInstancesCount = 0;
int32_t gInstancePass = 0;

namespace {

// Shared by the records that carry it, since qv_InitInstance stores only the pointer and makes no
// copy.
constexpr const char* kUnnamed = "<unnamed>";

// The movement errors carry the caller's reference, cut to the 32-bit argument.
int32_t refArgument(const qv_Instance* instance) { return static_cast<int32_t>(instance->clientRef); }

// Tests one permission bit and reports the caller's own error code, so the same missing flag gives
// a different error for moving, turning, scaling and animating. The setters call it before they
// write, which leaves a refused instance unchanged.
bool requireMovable(const qv_Instance* instance, uint8_t flag, int16_t code) {
  if ((instance->flags & flag) != 0) return true;
  qv_ErrorInt(code, refArgument(instance));
  return false;
}

// The placement a setter writes: local with a parent, else world.
qv_Pos& placement(qv_Instance* instance) { return instance->parent != nullptr ? instance->localPos : instance->pos; }
// Must make the same choice as placement(): with a parent the world scale is derived from
// localScale during processing, so a value written to scale would not last.
float* scaleOf(qv_Instance* instance) {
  return instance->parent != nullptr ? instance->localScale : instance->scale;
}

// Walks siblings in the loop and descends by recursion, so only the depth of the hierarchy uses
// stack. An instance gets its new frame after passing its own three checks and before its children
// are visited. The first refusal ends the whole walk, and the false result passes up through every
// level.
bool setTreeFrame(qv_Instance* child, float frame) {
  for (; child != nullptr; child = child->nextSibling) {
    QV_RETURN_IF_ERROR(false);
    if (!requireMovable(child, kInstanceRotatable, qv_CantAnimateNonRotatableInstance)) return false;
    if (!requireMovable(child, kInstanceDisplaceable, qv_CantAnimateNonDisplaceableInstance)) return false;
    if (child->keyFrames == nullptr) {
      qv_ErrorInt(qv_MissingInstanceKeyFrameSequPtr, refArgument(child));
      return false;
    }
    child->frame = frame;
    if (!setTreeFrame(child->firstChild, frame)) return false;
  }
  return true;
}

}  // namespace

// A capacity of 5 allocates 6 slots, and -3 counts as 0 and still allocates one, so the request is
// not for zero bytes.
void qv_InitInstances(int32_t capacity) {
  QV_TRACE("qv_InitInstances");
  if (capacity < 0) capacity = 0;
  gDirtyInstancesCount = 0;
  gDirtyInstancesCapacity = -1;
  qv_NewBuffer(gDirtyInstances, sizeof(qv_Instance*) * (static_cast<size_t>(capacity) + 1), "gDirtyInstances");
  // The capacity is set only once the table exists. Until then it stays -1, and
  // qv_DirtyInstancePos refuses entries.
  if (gDirtyInstances != nullptr) gDirtyInstancesCapacity = capacity;
}

void qv_ExitInstances() {
  QV_TRACE("qv_ExitInstances");
  qv_ReleaseBuffer(gDirtyInstances, "gDirtyInstances");
  // With capacity -1 and count 0 the full-table test in qv_DirtyInstancePos holds, so nothing can
  // be queued until qv_InitInstances has run again.
  gDirtyInstancesCapacity = -1;
  gDirtyInstancesCount = 0;
}

void qv_InitPos(qv_Pos* pos) {
  QV_TRACE("qv_InitPos");
  QV_REQUIRE_PTRS(, pos);
  *pos = qv_Pos{};
}

void qv_InitInstance(qv_Instance* instance) {
  QV_BEGIN("qv_InitInstance", );
  QV_REQUIRE_PTRS(, instance);
  instance->name = kUnnamed;
  instance->shape = nullptr;
  instance->keyFrames = nullptr;
  instance->next = nullptr;
  instance->parent = nullptr;
  instance->firstChild = nullptr;
  instance->nextSibling = nullptr;
  instance->radius = 0.0f;
  instance->processStamp = -1;
  instance->frame = kInstanceInheritFrame;
  instance->clientRef = 0;
  instance->sizeBias = 0;
  instance->collisionGroups = 0;
  // flags is the one field read before it is written, so it must hold a definite value before the
  // call. For example, 0xD8 keeps 0xC0 and gains 0x27, giving 0xE7: the dirty and no-shape bits
  // are gone. A caller wanting a no-shape instance therefore sets that bit after this call and
  // before qv_NewInstance.
  instance->flags = static_cast<uint8_t>((instance->flags & kInstanceCallerBits) | kInstanceActive |
                                         kInstanceDisplaceable | kInstanceRotatable | kInstanceRadiusStale);
  instance->pos = qv_Pos{};
  instance->localPos = instance->pos;
  for (int k = 0; k < 3; ++k) instance->scale[k] = instance->localScale[k] = 1.0f;
  instance->state = kInstanceInitialised;
}

bool qv_NewInstance(qv_Instance* instance) {
  QV_BEGIN("qv_NewInstance", false);
  QV_REQUIRE_PTRS(false, instance);
  QV_REQUIRE(instance->state == kInstanceInitialised, qv_InstanceWasntInitialized, false);
  if ((instance->flags & kInstanceNoShape) == 0) {
    QV_REQUIRE(instance->shape != nullptr, qv_MissingInstanceShape, false);
    QV_REQUIRE(instance->shape->state == kShapeCreated, qv_ShapeWasntNewed, false);
    // The bits are only added here. An instance of any other shape keeps what its caller chose
    // after qv_InitInstance.
    if ((instance->shape->flags & kShapeExplodable) != 0) {
      instance->flags |= kInstanceRotatable | kInstanceDisplaceable;
    }
  }
  instance->processStamp = -1;
  // Runs before the state changes, so a failed radius leaves the record at 17 and qv_NewInstance
  // can be called again.
  QV_CALL(qv_CalcInstanceRadius(instance), false);
  instance->state = kInstanceCreated;
  return true;
}

// Changes the state and nothing else: no memory is freed, and the shape and key-frame pointers
// stay in the record. Every state but attached is accepted, including one already released.
void qv_ReleaseInstance(qv_Instance* instance) {
  QV_BEGIN("qv_ReleaseInstance", );
  QV_REQUIRE_PTRS(, instance);
  QV_REQUIRE(instance->state != kInstanceAttached, qv_InstanceStillAttached, );
  instance->state = kInstanceReleased;
}

// The setters store their values before calling this, so an error raised here leaves the new
// placement in the record.
void qv_DirtyInstancePos(qv_Instance* instance) {
  QV_TRACE("qv_DirtyInstancePos");
  QV_REQUIRE_PTRS(, instance);
  QV_REQUIRE(instance->state == kInstanceAttached, qv_InstanceWasntAttached, );
  // Without a parent, pos is already the world placement, and without children nobody depends on
  // it, so there is nothing to recompute.
  if (instance->parent == nullptr && instance->firstChild == nullptr) return;
  // The flag stands for an existing table entry. Several moves between two passes thus take one
  // slot, and the pass picks up the last values written.
  if ((instance->flags & kInstanceDirty) != 0) return;
  // The table holds at most its capacity; the entry that would exceed it is refused.
  if (gDirtyInstances == nullptr || gDirtyInstancesCount >= gDirtyInstancesCapacity) {
    // The argument is the count this entry would have made: with capacity 4 and 4 entries waiting
    // it is 5.
    qv_ErrorInt(qv_MaxInstancesOverflow, gDirtyInstancesCount + 1);
    return;
  }
  // Set only when a slot is certain. A refused instance stays unflagged, so its next move tries
  // again instead of being taken for queued.
  instance->flags |= kInstanceDirty;
  gDirtyInstances[gDirtyInstancesCount++] = instance;
}

void qv_SetInstancePos(qv_Instance* instance, float x, float y, float z) {
  QV_TRACE("qv_SetInstancePos");
  QV_REQUIRE_PTRS(, instance);
  if (!requireMovable(instance, kInstanceDisplaceable, qv_InstanceCantBeMoved)) return;
  qv_Pos& p = placement(instance);
  p.x = x;
  p.y = y;
  p.z = z;
  qv_DirtyInstancePos(instance);
}

void qv_SetInstanceRot(qv_Instance* instance, uint16_t a1, uint16_t a2, uint16_t a3) {
  QV_TRACE("qv_SetInstanceRot");
  QV_REQUIRE_PTRS(, instance);
  if (!requireMovable(instance, kInstanceRotatable, qv_ShapeCantBeRotated)) return;
  // With a parent these angles are relative to it, and the world angles in pos follow at the next
  // processing pass.
  qv_Pos& p = placement(instance);
  p.angles[0] = a1;
  p.angles[1] = a2;
  p.angles[2] = a3;
  qv_DirtyInstancePos(instance);
}

void qv_SetInstanceScale(qv_Instance* instance, float sx, float sy, float sz) {
  QV_TRACE("qv_SetInstanceScale");
  QV_REQUIRE_PTRS(, instance);
  if (!requireMovable(instance, kInstanceRotatable, qv_CantScaleNonRotatableInstance)) return;
  if (!requireMovable(instance, kInstanceDisplaceable, qv_CantScaleNonDisplaceableInstance)) return;
  const float factors[3] = {sx, sy, sz};
  // All three factors are checked before any is stored, so a bad sz cannot leave sx and sy
  // applied. Zero is accepted.
  for (float f : factors) {
    // Not-a-number fails the test too.
    if (!(f >= 0.0f)) {
      // Converting a float outside the int32_t range is undefined, so the extremes are handled
      // first: -2.7 reports -2, negative infinity reports INT32_MIN and not-a-number reports 0.
      qv_ErrorInt(qv_illegalNegativeInstanceScale, f < -2147483520.0f ? INT32_MIN : (f == f ? static_cast<int32_t>(f) : 0));
      return;
    }
  }
  float* s = scaleOf(instance);
  std::memcpy(s, factors, sizeof factors);
  // The cached radius includes the scale. Marking it stale defers the work to the next
  // qv_GetInstanceRadius.
  instance->flags |= kInstanceRadiusStale;
  qv_DirtyInstancePos(instance);
}

void qv_SetInstanceFrame(qv_Instance* instance, float frame, bool wholeTree) {
  QV_TRACE("qv_SetInstanceFrame");
  QV_REQUIRE_PTRS(, instance);
  if (!requireMovable(instance, kInstanceRotatable, qv_CantAnimateNonRotatableInstance)) return;
  if (!requireMovable(instance, kInstanceDisplaceable, qv_CantAnimateNonDisplaceableInstance)) return;
  instance->frame = frame;
  // The instance's own frame is already set here. When a descendant refuses, the call ends with
  // that error pending and does not go on to the dirty table.
  if (wholeTree && !setTreeFrame(instance->firstChild, frame)) return;
  qv_DirtyInstancePos(instance);
}
