// Shape creation for the software renderer.
#include "engine/soft/soft_new_shape.h"

#include <cstdlib>
#include <cstring>

#include "engine/scene/shape_create.h"
#include "engine/scene/shape_env.h"

// Turns a shape that points at its caller's arrays into one that owns private copies of them. The
// counting pass supplies every size used later, and all checks run before the first allocation, so
// a refused shape has had nothing replaced by this function. Each copy is then stored in the shape
// as soon as it exists, and the final step runs only when all of them succeeded.
void qv_Soft_NewShape_LL(qv_Shape* shape) {
  SHAPE_TRACE("qv_Soft_NewShape_LL");
  if (!shape) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  ShapeCreationGuard guard(shape);
  ShapeCreationCounts counts;
  if (!CountShapeForCreation(shape, &counts)) return;
  const int32_t dotCount = counts.dotCount, primCount = counts.primCount, capacity = counts.capacity;
  const int32_t streamLength = counts.streamLength;
  if (primCount == 0) {
    qv_Error(qv_noShapePrimitives);
    return;
  }
  if (primCount > shape_env::maxShapePrims()) {
    qv_ErrorInt(qv_MaxShapePrimNbrOverflow, primCount);
    return;
  }
  if (!CheckPrimDotIndices(shape->prims, dotCount)) return;
  if (shape->flags & kShapeSmooth) {
    if (!shape->smoothNormals) {
      qv_Error(qv_MissingShapeSmoothNormals);
      return;
    }
  }

  qv_Dot* dots = CopyShapeDots(shape->dots, dotCount, capacity);
  if (!dots) return;
  shape->dots = dots;
  qv_Prim* prims = static_cast<qv_Prim*>(std::malloc(static_cast<size_t>(streamLength) * sizeof(qv_Prim)));
  if (!prims) {
    qv_ErrorStr(qv_OutOfMemory, "qv_Soft_NewShape_LL");
    return;
  }
  // The length here is that of the whole stream in qv_Prim elements, not the number of primitives.
  std::memcpy(prims, guard.prims, static_cast<size_t>(streamLength) * sizeof(qv_Prim));
  shape->prims = prims;
  shape->primCount = primCount;
  // Zeroed storage with one plane per primitive; the count is at least 1 here.
  shape->polyPlanes = static_cast<qv_PolyPlane*>(std::calloc(static_cast<size_t>(primCount), sizeof(qv_PolyPlane)));
  if (!shape->polyPlanes) {
    qv_ErrorStr(qv_OutOfMemory, "qv_Soft_NewShape_LL");
    return;
  }
  if (shape->flags & kShapeSmooth) {
    shape->smoothNormals = CopySmoothNormals(guard.smoothNormals, dotCount, capacity);
    if (!shape->smoothNormals) return;
  }
  FinishShapeCreation(guard);
}
