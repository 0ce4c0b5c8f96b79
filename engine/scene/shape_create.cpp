// Shared steps of the back ends' shape creation.
#include "engine/scene/shape_create.h"

#include <cstdlib>
#include <cstring>

#include "engine/scene/shape_env.h"

// Protects a shape while its caller's arrays are replaced by private copies. The guard records the
// array pointers, so it must be constructed before the first of them is swapped. Counting then
// sizes the copies, and FinishShapeCreation sets the state that the guard's destructor reads to
// keep or undo the swap.
ShapeCreationGuard::ShapeCreationGuard(qv_Shape* s)
    : shape(s),
      dots(s->dots),
      prims(s->prims),
      polyPlanes(s->polyPlanes),
      smoothNormals(s->smoothNormals),
      materialRuns(s->materialRuns),
      materialRunCount(s->materialRunCount),
      state(s->state) {}

ShapeCreationGuard::~ShapeCreationGuard() {
  if (shape->state == kShapeCreated) return;
  // A pointer still equal to the recorded one belongs to the caller, so only replaced arrays are
  // freed.
  if (shape->dots != dots) std::free(shape->dots);
  if (shape->prims != prims) std::free(shape->prims);
  if (shape->polyPlanes != polyPlanes) std::free(shape->polyPlanes);
  if (shape->smoothNormals != smoothNormals) std::free(shape->smoothNormals);
  if (shape->materialRuns != materialRuns) std::free(shape->materialRuns);
  shape->dots = dots;
  shape->prims = prims;
  shape->polyPlanes = polyPlanes;
  shape->smoothNormals = smoothNormals;
  shape->materialRuns = materialRuns;
  shape->materialRunCount = materialRunCount;
}

void FinishShapeCreation(ShapeCreationGuard& guard) {
  guard.shape->state = kShapeCreated;
  if (!qv_ShapeChanged(guard.shape)) guard.shape->state = guard.state;
}

bool CountShapeForCreation(qv_Shape* shape, ShapeCreationCounts* counts) {
  ShapeCreationCounts& c = *counts;
  c.dotCount = qv_CountDots(shape);
  if (gErrorCode) return false;
  if (c.dotCount == 0) {
    qv_Error(qv_noShapeDots);
    return false;
  }
  if (!shape->prims) {
    qv_Error(qv_MissingPrimsPtr);
    return false;
  }
  // This runs on the caller's own stream, so its count words stay rewritten even if a later check
  // fails.
  qv_CountPrimitives(shape->prims, &c.primCount, &c.streamLength, &c.vertexTotal);
  if (gErrorCode) return false;
  c.capacity = c.dotCount;
  // With 8 dots and 12 triangles, vertexTotal is 36: an explodable shape gets capacity 36, another
  // stays at 8.
  if ((shape->flags & kShapeExplodable) && c.vertexTotal > c.capacity) c.capacity = c.vertexTotal;
  if (c.capacity > shape_env::maxShapeDots()) {
    qv_ErrorInt(qv_MaxShapeDotNbrOverflow, c.capacity);
    return false;
  }
  return true;
}

qv_Dot* CopyShapeDots(const qv_Dot* dots, int32_t count, int32_t capacity) {
  if (capacity < count) capacity = count;
  qv_Dot* copy = static_cast<qv_Dot*>(std::calloc(static_cast<size_t>(capacity) + 1, sizeof(qv_Dot)));
  if (!copy) {
    qv_ErrorStr(qv_OutOfMemory, "qv_NewShapeExt:Allocating private dots");
    return nullptr;
  }
  std::memcpy(copy, dots, static_cast<size_t>(count) * sizeof(qv_Dot));
  // The marker follows the last copied dot, not the spare room, so a scan for it stops at count.
  copy[count].x = kDotEndMarkerX;
  return copy;
}

qv_SmoothNormal* CopySmoothNormals(const qv_SmoothNormal* normals, int32_t count, int32_t capacity) {
  if (capacity < count) capacity = count;
  qv_SmoothNormal* copy = static_cast<qv_SmoothNormal*>(
      std::calloc(static_cast<size_t>(capacity) + 1, sizeof(qv_SmoothNormal)));
  if (!copy) {
    qv_ErrorStr(qv_OutOfMemory, "qv_NewShapeExt:Allocating smooth normals");
    return nullptr;
  }
  std::memcpy(copy, normals, static_cast<size_t>(count) * sizeof(qv_SmoothNormal));
  // Normals get no end marker; the extra entry stays zero.
  return copy;
}
