// Moving positions and shapes; the planarity test.
#include "engine/base/geometry.h"
#include "engine/base/pos.h"
#include "engine/scene/shape_checks.h"
#include "engine/scene/shape_env.h"
#include "engine/scene/shape_ops.h"

// Moves positions and shapes and tests whether a shape is flat. A position moves along its own
// axes, its offset being turned by its angles first, while a shape moves by a change to every dot.
// Moving a shape raises its changed flag, so that the cached radius and box are computed afresh
// when next asked for.
void qv_MovePosRelative(qv_Pos* pos, float dx, float dy, float dz) {
  SHAPE_TRACE("qv_MovePosRelative");
  if (!pos) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  float offset[3] = {dx, dy, dz};
  qv_RotateVectorByAngles(pos->angles[0], pos->angles[1], pos->angles[2], offset);
  if (gErrorCode) return;
  pos->x += offset[0];
  pos->y += offset[1];
  pos->z += offset[2];
}

void qv_OffsetShape(qv_Shape* shape, bool centre, float dx, float dy, float dz, qv_Pos* pos) {
  SHAPE_TRACE("qv_OffsetShape");
  if (!ShapeHasArrays(shape, kShapeNeedsDots)) return;
  if (centre) {
    float box[6];
    qv_CalcDotsBBox(shape->dots, box);
    if (gErrorCode) return;
    // The shift is minus the middle of the box and replaces the caller's dx, dy and dz: x from 10
    // to 30 gives dx = -20.
    dx = -(box[kBoxXMin] + box[kBoxXMax]) / 2;
    dy = -(box[kBoxYMin] + box[kBoxYMax]) / 2;
    dz = -(box[kBoxZMin] + box[kBoxZMax]) / 2;
  }
  for (qv_Dot* d = shape->dots; d->x != kDotEndMarkerX; ++d) {
    d->x += dx;
    d->y += dy;
    d->z += dz;
  }
  if (pos) {
    pos->x -= dx;
    pos->y -= dy;
    pos->z -= dz;
  }
  shape->flags |= kShapeChanged;
}

bool qv_IsShapePlanar(qv_Shape* shape) {
  SHAPE_TRACE("qv_IsShapePlanar");
  if (!shape) return qv_Error(qv_NILPointerInParameter);
  if (!shape->dots) return qv_Error(qv_MissingDotsPtr);
  const qv_Dot* dots = shape->dots;
  // One or two dots always share a plane. The test also has to come first because the plane is
  // built from dots[2].
  if (qv_CountDots_LL(dots) < 3) return true;
  qv_Plane plane;
  qv_PlaneFromPoints(&plane, &dots[0].x, &dots[1].x, &dots[2].x);
  if (gErrorCode) return false;
  for (const qv_Dot* d = dots; d->x != kDotEndMarkerX; ++d) {
    // The value is zero on the plane and its sign tells the side, hence the two bounds. The first
    // dot outside them settles the answer.
    const float distance = plane.nx * d->x + plane.ny * d->y + plane.nz * d->z + plane.d;
    if (distance < -4.0f || distance > 4.0f) return false;
  }
  return true;
}
