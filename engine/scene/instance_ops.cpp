/*
 * Measures and compares placed instances, aims a position at one, and edits the dots of an
 * instance's shape. The functions check their pointers and the record, then hand the arithmetic to
 * the shape, geometry and matrix routines. The overlap test builds on the distance function here
 * and on the cached radius. Distances and aiming use the world position in pos as it stands, so a
 * move still waiting in the dirty table does not count until it has been processed.
 */
#include "engine/scene/instance_ops.h"

#include "engine/base/engine_distance.h"
#include "engine/base/errors.h"
#include "engine/base/geometry.h"
#include "engine/base/matrix.h"
#include "engine/scene/instance.h"
#include "engine/scene/keyframe.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"

float qv_InstanceDistance(const qv_Instance* a, const qv_Instance* b) {
  QV_TRACE("qv_InstanceDistance");
  QV_REQUIRE_PTRS(0.0f, a, b);
  const float pa[3] = {a->pos.x, a->pos.y, a->pos.z};
  const float pb[3] = {b->pos.x, b->pos.y, b->pos.z};
  return qv_PointDistance(pa, pb);
}

bool qv_InstancesOverlap(qv_Instance* a, qv_Instance* b, float margin) {
  QV_TRACE("qv_InstancesOverlap");
  QV_REQUIRE_PTRS(false, a, b);
  float radiusA = 0.0f;
  float radiusB = 0.0f;
  QV_CALL(radiusA = qv_GetInstanceRadius(a), false);
  QV_CALL(radiusB = qv_GetInstanceRadius(b), false);
  float distance = 0.0f;
  QV_CALL(distance = qv_InstanceDistance(a, b), false);
  return distance <= radiusA + radiusB + margin;
}

void qv_LookAtInstance(qv_Pos* pos, const qv_Instance* target) {
  QV_TRACE("qv_LookAtInstance");
  QV_REQUIRE_PTRS(, pos, target);
  qv_LookAt(pos, target->pos.x, target->pos.y, target->pos.z);
}

void qv_OffsetInstanceDots(qv_Instance* instance, bool centre, float dx, float dy, float dz, bool movePosition) {
  QV_TRACE("qv_OffsetInstanceDots");
  QV_REQUIRE_PTRS(, instance);
  QV_REQUIRE(instance->state != kInstanceAttached || (instance->flags & kInstanceDisplaceable) != 0,
             qv_InstanceAlreadyAttached, );
  QV_REQUIRE(instance->state == kInstanceInitialised || instance->state == kInstanceCreated ||
                 instance->state == kInstanceAttached,
             qv_illegalInstanceState, );
  QV_REQUIRE(instance->shape != nullptr && instance->shape->dots != nullptr, qv_MissingDotsPtr, );
  // The dots belong to the shape, so every instance pointing to it sees the offset. At most this
  // one instance has its position moved.
  qv_OffsetShape(instance->shape, centre, dx, dy, dz, movePosition ? &instance->pos : nullptr);
}

void qv_ScaleShape(qv_Instance* instance, float sx, float sy, float sz, float size) {
  QV_TRACE("qv_ScaleShape");
  QV_REQUIRE_PTRS(, instance);
  QV_REQUIRE(instance->shape != nullptr && instance->shape->dots != nullptr, qv_MissingDotsPtr, );
  // Works on the shape's dots and leaves the instance's scale as it is, unlike
  // qv_SetInstanceScale.
  qv_ScaleShapeDots(instance->shape, sx, sy, sz, size);
}

void qv_FrameAnglesToRotMat(const qv_RotKeyFrame* key, float m[9]) {
  QV_TRACE("qv_FrameAnglesToRotMat");
  QV_REQUIRE_PTRS(, key, m);
  qv_SetupRotMat(m, key->angles[0], key->angles[1], key->angles[2]);
}

void qv_FrameAnglesToMat4x4(const qv_RotKeyFrame* key, float m4[16]) {
  QV_TRACE("qv_FrameAnglesToMat4x4");
  QV_REQUIRE_PTRS(, key, m4);
  float m[9];
  qv_SetupRotMat(m, key->angles[0], key->angles[1], key->angles[2]);
  qv_Mat3x3ToMat4x4(m, m4);
}
