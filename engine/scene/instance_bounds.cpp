// Bounding data of instances: the cached radius, boxes in shape and world space, the height.
#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/base/matrix.h"
#include "engine/scene/box_grow.h"
#include "engine/scene/instance.h"
#include "engine/scene/instance_internal.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/world_map.h"

namespace qv_scene {

float shapeRadius(qv_Shape* shape) { return qv_GetShapeRadius(shape); }

void shapeBox(qv_Shape* shape, float box[6]) { qv_GetShapeBoundingBox(shape, box); }

void mergeBox(float box[6], const float other[6]) { qv_MergeBBox(box, other); }

}  // namespace qv_scene

namespace {

using qv_scene::growBox;
using qv_scene::mergeBox;

// Leaves out the released state, in which the record's shape pointer may be out of date.
bool validBoxState(const qv_Instance* instance) {
  return instance->state == kInstanceInitialised || instance->state == kInstanceCreated ||
         instance->state == kInstanceAttached;
}

// The box of one instance (GetOneInstanceBBox).
void oneInstanceBox(qv_Instance* instance, float box[6], bool worldSpace) {
  // Emptied first so that the early returns below still hand back a defined box, one that
  // qv_GetInstanceBoundingBox can go on merging descendants into.
  qv_EmptyBBox(box);
  if ((instance->flags & kInstanceNoShape) != 0) return;
  QV_REQUIRE(instance->shape != nullptr, qv_MissingInstanceShape, );
  const qv_Dot* dots = instance->shape->dots;
  QV_REQUIRE(dots != nullptr, qv_MissingDotsPtr, );
  // The dots end at a marker in x rather than at a count, so a marker in the first dot means the
  // shape has none.
  if (dots[0].x == kDotEndMarkerX) {
    if (qv_HeavyCheck) QV_REQUIRE_RECOVERABLE(false, qv_ShapeHasNoDotsAtGetBoundingBox, );
    return;
  }
  if (!worldSpace) {
    qv_scene::shapeBox(instance->shape, box);
    return;
  }
  // pos and scale are behind while the instance waits in the dirty table. Only this instance is
  // brought up to date, because treeBox comes here for each descendant in turn.
  if ((instance->flags & kInstanceDirty) != 0) QV_CALL(qv_ApplyInstanceKeyFrame(instance, false), );
  float m[16];
  qv_PosRotScaleToMat4x4(&instance->pos, instance->scale, m);
  for (const qv_Dot* d = dots; d->x != kDotEndMarkerX; ++d) {
    // The matrix is stored by rows with the translation in m[3], m[7] and m[11]. Placing every dot
    // gives a box that fits the turned shape, where turning the corners of the shape's own box
    // could give a larger one.
    growBox(box, m[0] * d->x + m[1] * d->y + m[2] * d->z + m[3], m[4] * d->x + m[5] * d->y + m[6] * d->z + m[7],
            m[8] * d->x + m[9] * d->y + m[10] * d->z + m[11]);
  }
}

// Merges the world boxes of every descendant (GetTreeBBox).
void treeBox(qv_Instance* child, float box[6]) {
  for (; child != nullptr; child = child->nextSibling) {
    QV_RETURN_IF_ERROR();
    float other[6];
    // Goes into a separate box because oneInstanceBox empties its output first, which would wipe
    // out what has been merged so far.
    oneInstanceBox(child, other, true);
    // Checked before merging, so a box left unfinished by an error does not enter the result.
    QV_RETURN_IF_ERROR();
    mergeBox(box, other);
    treeBox(child->firstChild, box);
  }
}

}  // namespace

void qv_EmptyBBox(float box[6]) {
  QV_TRACE("qv_EmptyBBox");
  QV_REQUIRE_PTRS(, box);
  // Even slots hold the minima and odd slots the maxima, whatever the axis order.
  for (int axis = 0; axis < 6; axis += 2) {
    box[axis] = kEmptyBoxMin;
    box[axis + 1] = kEmptyBoxMax;
  }
}

void qv_CalcInstanceRadius(qv_Instance* instance) {
  QV_TRACE("qv_CalcInstanceRadius");
  QV_REQUIRE_PTRS(, instance);
  if ((instance->flags & kInstanceNoShape) != 0) {
    instance->radius = 0.0f;
    instance->flags &= static_cast<uint8_t>(~kInstanceRadiusStale);
    return;
  }
  QV_REQUIRE(instance->shape != nullptr, qv_MissingInstanceShape, );
  const float* s = instance->scale;
  // An equal scale on all axes keeps a sphere a sphere, so the shape's own radius can be
  // multiplied: radius 2 at scale 3, 3, 3 gives 6.
  if (s[0] == s[1] && s[1] == s[2]) {
    const float r = qv_scene::shapeRadius(instance->shape);
    // Leaves before the stale flag is cleared, so a failed calculation is repeated at the next
    // query instead of an old radius passing for a current one.
    QV_RETURN_IF_ERROR();
    instance->radius = r * s[0];
  } else {
    float box[6];
    QV_CALL(qv_scene::shapeBox(instance->shape, box), );
    // The radius is measured from the shape's origin, which need not be the middle of the box, so
    // the farther side counts on each axis. With x from -1 to 3 the extent is 3, and an x scale of
    // 2 makes it 6.
    const float ex = std::fmax(std::fabs(box[kBoxXMin]), std::fabs(box[kBoxXMax]));
    const float ey = std::fmax(std::fabs(box[kBoxYMin]), std::fabs(box[kBoxYMax]));
    const float ez = std::fmax(std::fabs(box[kBoxZMin]), std::fabs(box[kBoxZMax]));
    instance->radius = qv_FastLength3(ex * s[0], ey * s[1], ez * s[2]);
  }
  instance->flags &= static_cast<uint8_t>(~kInstanceRadiusStale);
}

float qv_GetInstanceRadius(qv_Instance* instance) {
  QV_TRACE("qv_GetInstanceRadius");
  QV_REQUIRE_PTRS(0.0f, instance);
  if ((instance->flags & kInstanceNoShape) != 0) return 0.0f;
  QV_REQUIRE(instance->shape != nullptr, qv_MissingInstanceShape, 0.0f);
  // The cached radius depends on the shape as well as on the scale, so a change to the shape has
  // to force a new calculation even if the instance itself was not touched.
  if ((instance->shape->flags & kShapeChanged) != 0) instance->flags |= kInstanceRadiusStale;
  if ((instance->flags & kInstanceRadiusStale) != 0) QV_CALL(qv_CalcInstanceRadius(instance), 0.0f);
  return instance->radius;
}

void qv_GetInstanceBoundingBox(qv_Instance* instance, float box[6], bool worldSpace, bool wholeTree) {
  QV_TRACE("qv_GetInstanceBoundingBox");
  QV_REQUIRE_PTRS(, instance, box);
  QV_REQUIRE(validBoxState(instance), qv_illegalInstanceState, );
  // All dirty placements that affect the result are settled before the box is built: first the
  // instance's own, with its subtree if that is wanted, then those of its ancestors.
  if ((instance->flags & kInstanceDirty) != 0) QV_CALL(qv_ApplyInstanceKeyFrame(instance, wholeTree), );
  qv_Instance* top = nullptr;
  const bool dirtyAbove = qv_scene::dirtyAncestor(instance, &top);
  // dirtyAncestor also answers false for a looping parent chain, so the error has to be tested
  // apart from its result.
  QV_RETURN_IF_ERROR();
  // Processing starts at the highest dirty ancestor and covers its whole tree, so the new
  // placement passes through every level down to this instance.
  if (dirtyAbove) QV_CALL(qv_ApplyInstanceKeyFrame(top, true), );
  QV_CALL(oneInstanceBox(instance, box, worldSpace), );
  if (wholeTree) treeBox(instance->firstChild, box);
}

float qv_GetInstanceMaxHeight(qv_Instance* instance) {
  QV_TRACE("qv_GetInstanceMaxHeight");
  QV_REQUIRE_PTRS(0.0f, instance);
  // A rotatable instance can turn any of its dots upwards, so its height is bounded by the radius
  // and not by the present top of its box.
  if ((instance->flags & kInstanceRotatable) != 0) return qv_GetInstanceRadius(instance);
  float box[6];
  QV_CALL(oneInstanceBox(instance, box, false), 0.0f);
  return box[kBoxZMax];
}
