// Processing passes: world placements from parents, local placements and key frames, and the dirty
// table.
#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/matrix.h"
#include "engine/scene/instance.h"
#include "engine/scene/instance_internal.h"

namespace {

void identity(float m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// pos and scale from a world matrix T R S. The scale is read back from the lengths of the matrix's
// columns and divided out before the angles are taken, so a scaled instance keeps its scale and its
// angles through processing. Lengths within a rounding error of 1 count as exactly 1, so unscaled
// placements keep the angles the plain conversion gives.
void worldFromMatrix(const float m[16], qv_Pos* pos, float scale[3]) {
  float unscaled[16];
  for (int i = 0; i < 16; ++i) unscaled[i] = m[i];
  for (int col = 0; col < 3; ++col) {
    const double x = m[col];
    const double y = m[4 + col];
    const double z = m[8 + col];
    double length = std::sqrt(x * x + y * y + z * z);
    if (std::fabs(length - 1.0) < 1e-5) length = 1.0;
    scale[col] = static_cast<float>(length);
    if (length != 1.0 && length > 0.0) {
      for (int row = 0; row < 3; ++row) unscaled[row * 4 + col] = static_cast<float>(m[row * 4 + col] / length);
    }
  }
  float ignored[3];
  qv_Mat4x4ToPosRotScale(unscaled, pos, ignored);
}

// The frame an instance animates with: its own, else the nearest ancestor's that is set; none is a
// recoverable 278 and frame 0.
bool effectiveFrame(const qv_Instance* instance, float* frame) {
  const qv_Instance* slow = instance;
  int64_t steps = 0;
  for (const qv_Instance* i = instance; i != nullptr; i = i->parent) {
    if (i->frame != kInstanceInheritFrame) {
      *frame = i->frame;
      return true;
    }
    if ((++steps & 1) == 0) slow = slow->parent;
    if (i->parent != nullptr && i->parent == slow) {
      qv_Error(qv_InstanceLinkInfiniteLoop);
      return false;
    }
  }
  *frame = 0.0f;
  return qv_ErrorRecoverable(qv_illegalRootInstanceParentFrame);
}

// The tree step (ProcessInstanceTree).
void processTree(qv_Instance* instance, const float parent[16], const qv_Instance* passRoot) {
  QV_RETURN_IF_ERROR();
  if (instance->processStamp == gInstancePass) return;
  instance->processStamp = gInstancePass;
  instance->flags &= static_cast<uint8_t>(~kInstanceDirty);

  if (instance->keyFrames != nullptr) {
    float frame = 0.0f;
    if (!effectiveFrame(instance, &frame)) return;
    QV_CALL(qv_scene::localFromKeyFrames(instance, frame), );
  } else if (instance->parent == nullptr) {
    instance->localPos = instance->pos;
    for (int k = 0; k < 3; ++k) instance->localScale[k] = instance->scale[k];
  }
  float local[16];
  float world[16];
  qv_PosRotScaleToMat4x4(&instance->localPos, instance->localScale, local);
  qv_MulMat4x4(parent, local, world);
  const float oldScale[3] = {instance->scale[0], instance->scale[1], instance->scale[2]};
  QV_CALL(worldFromMatrix(world, &instance->pos, instance->scale), );
  for (int k = 0; k < 3; ++k) {
    if (instance->scale[k] != oldScale[k]) instance->flags |= kInstanceRadiusStale;
  }

  if (passRoot == nullptr) return;
  for (qv_Instance* child = instance->firstChild; child != nullptr; child = child->nextSibling) {
    processTree(child, world, passRoot);
    QV_RETURN_IF_ERROR();
  }
}

float treeHighestFrame(const qv_Instance* child) {
  float highest = -1.0f;
  for (; child != nullptr; child = child->nextSibling) {
    highest = std::fmax(highest, qv_scene::keyFramesLastTime(child));
    highest = std::fmax(highest, treeHighestFrame(child->firstChild));
  }
  return highest;
}

}  // namespace

namespace qv_scene {

bool dirtyAncestor(const qv_Instance* instance, qv_Instance** top) {
  *top = nullptr;
  // Floyd's walk: the fast pointer meets the slow one only on a loop.
  const qv_Instance* slow = instance;
  const qv_Instance* fast = instance;
  for (qv_Instance* a = instance->parent; a != nullptr; a = a->parent) {
    if ((a->flags & kInstanceDirty) != 0) *top = a;
    slow = slow->parent;
    fast = (fast != nullptr && fast->parent != nullptr) ? fast->parent->parent : nullptr;
    if (fast != nullptr && fast == slow) {
      qv_Error(qv_InstanceLinkInfiniteLoop);
      return false;
    }
  }
  return *top != nullptr;
}

}  // namespace qv_scene

float qv_GetInstanceHighestFrame(qv_Instance* instance, bool wholeTree) {
  QV_TRACE("qv_GetInstanceHighestFrame");
  QV_REQUIRE_PTRS(-1.0f, instance);
  float highest = std::fmax(-1.0f, qv_scene::keyFramesLastTime(instance));
  if (wholeTree) highest = std::fmax(highest, treeHighestFrame(instance->firstChild));
  return highest;
}

void qv_ApplyInstanceKeyFrame(qv_Instance* instance, bool wholeTree) {
  QV_TRACE("qv_ApplyInstanceKeyFrame");
  QV_REQUIRE_PTRS(, instance);
  QV_REQUIRE(instance->state == kInstanceInitialised || instance->state == kInstanceCreated ||
                 instance->state == kInstanceAttached,
             qv_illegalInstanceState, );
  float parent[16];
  if (instance->parent != nullptr) {
    qv_PosRotScaleToMat4x4(&instance->parent->pos, instance->parent->scale, parent);
  } else {
    identity(parent);
  }
  ++gInstancePass;
  processTree(instance, parent, wholeTree ? instance : nullptr);
}

void qv_ProcessDirtyInstance(qv_Instance* instance) {
  QV_TRACE("qv_ProcessDirtyInstance");
  qv_ApplyInstanceKeyFrame(instance, true);
}

void qv_ProcessDirtyInstances() {
  QV_TRACE("qv_ProcessDirtyInstances");
  if (gDirtyInstancesCount <= 0 || gDirtyInstances == nullptr) return;
  ++gInstancePass;
  // Every pass of this call has a number above `first`: an entry stamped with one of them was
  // brought up to date by an earlier entry's subtree and is not processed again.
  const int32_t first = gInstancePass;
  for (int32_t i = 0; i < gDirtyInstancesCount; ++i) {
    qv_Instance* entry = gDirtyInstances[i];
    if (entry == nullptr) {
      qv_ErrorInt(qv_NILInstanceInDirtyList, i);
      return;
    }
    if (entry->processStamp >= first && entry->processStamp <= gInstancePass) continue;
    qv_Instance* top = nullptr;
    const bool dirtyAbove = qv_scene::dirtyAncestor(entry, &top);
    QV_RETURN_IF_ERROR();
    if (dirtyAbove) continue;
    QV_CALL(qv_ProcessDirtyInstance(entry), );
  }
  gDirtyInstancesCount = 0;
}
