// Shape creation for the OpenGL back end (CPU only).
#include "engine/opengl/ogl_new_shape.h"

#include <cstdlib>

#include "engine/scene/shape_create.h"
#include "engine/scene/shape_env.h"
#include "engine/scene/shape_ops.h"

void qv_OGL_NewShape_LL(qv_Shape* shape) {
  SHAPE_TRACE("qv_OGL_NewShape_LL");
  if (!shape) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  // Made before the first change to the shape; the material copy and the normals copy below read
  // their sources from the guard, not from the shape's fields.
  ShapeCreationGuard guard(shape);
  ShapeCreationCounts counts;
  if (!CountShapeForCreation(shape, &counts)) return;
  const int32_t dotCount = counts.dotCount, primCount = counts.primCount, capacity = counts.capacity;
  SHAPE_TRACE("qv_NewShapeExt:Allocating private dots");
  qv_Dot* dots = CopyShapeDots(shape->dots, dotCount, capacity);
  if (!dots) return;
  shape->dots = dots;
  if (primCount == 0) {
    qv_Error(qv_noShapePrimitives);
    return;
  }
  if (primCount > shape_env::maxShapePrims()) {
    qv_ErrorInt(qv_MaxShapePrimNbrOverflow, primCount);
    return;
  }
  // Vertex-UV generation reads every vertex's dot: check them all before.
  if (!CheckPrimDotIndices(shape->prims, dotCount)) return;
  qv_CopySortedMaterialPrims(shape, guard.prims);
  // The result of the copy is read from gErrorCode, as for the UV generation further down.
  if (gErrorCode) return;
  shape->primCount = primCount;
  shape->polyPlanes = static_cast<qv_PolyPlane*>(std::calloc(static_cast<size_t>(primCount), sizeof(qv_PolyPlane)));
  if (!shape->polyPlanes) {
    qv_ErrorStr(qv_OutOfMemory, "qv_OGL_NewShape_LL");
    return;
  }
  if (shape->flags & kShapeSmooth) {
    if (!guard.smoothNormals) {
      qv_Error(qv_MissingShapeSmoothNormals);
      return;
    }
    shape->smoothNormals = CopySmoothNormals(guard.smoothNormals, dotCount, capacity);
    if (!shape->smoothNormals) return;
  }
  qv_CalcShapeVertexUVs(shape, 1.0f);
  if (gErrorCode) return;
  // Scaling waits until the vertex UVs exist, so the tolerance of 1.0 applies to unscaled
  // coordinates. A u of 128 becomes 0.5.
  const float scale = 1.0f / 256.0f;
  // The walk ends at the marker dot, not at dotCount, so the marker must be in place by now.
  for (qv_Dot* d = shape->dots; d->x != kDotEndMarkerX; ++d) {
    d->u *= scale;
    d->v *= scale;
  }
  // Reached only when every step above succeeded.
  FinishShapeCreation(guard);
}
