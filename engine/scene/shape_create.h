// Shared steps of the renderer back ends' shape creation (CPU only; no renderer state is touched).
#pragma once

#include <cstdint>

#include "engine/scene/shape.h"

// The caller's arrays of a shape being created. A creation that fails before the shape is created
// frees the private arrays it made and gives the shape its caller's arrays back, so that a failed
// creation leaves the shape as it was given (state 17) and leaks nothing.
struct ShapeCreationGuard {
  explicit ShapeCreationGuard(qv_Shape* shape);
  ~ShapeCreationGuard();
  ShapeCreationGuard(const ShapeCreationGuard&) = delete;
  ShapeCreationGuard& operator=(const ShapeCreationGuard&) = delete;

  qv_Shape* shape;
  qv_Dot* dots;
  qv_Prim* prims;
  qv_PolyPlane* polyPlanes;
  qv_SmoothNormal* smoothNormals;
  qv_MaterialRun* materialRuns;
  int32_t materialRunCount;
  uint8_t state;
};

// The last step of a back end's shape creation: state 34 and qv_ShapeChanged. When that fails the
// shape goes back to the state it had, so that the guard frees the private copies and gives the
// caller's arrays back.
void FinishShapeCreation(ShapeCreationGuard& guard);

// The sizes a back end's shape creation starts from.
struct ShapeCreationCounts {
  int32_t dotCount = 0;
  int32_t primCount = 0;
  int32_t streamLength = 0;  // words of the primitive stream, its end word included
  int32_t vertexTotal = 0;
  int32_t capacity = 0;      // dots of the private array: the dots, or for an explodable shape every
                             // primitive's own vertices when they are more
};

// Counts the shape's dots (qv_CountDots) and primitives (qv_CountPrimitives) and sizes its private
// dot array. False, the shape untouched but for the counts those two write back, with the counting
// error, qv_noShapeDots for a shape without dots, qv_MissingPrimsPtr, or qv_MaxShapeDotNbrOverflow
// when the array would pass the preferences' limit.
bool CountShapeForCreation(qv_Shape* shape, ShapeCreationCounts* counts);

// A private copy of `count` dots with the end marker after them, in room for `capacity` dots plus
// the marker (spare dots are zero). Null with 153 when there is no memory.
qv_Dot* CopyShapeDots(const qv_Dot* dots, int32_t count, int32_t capacity);
// A private copy of `count` smooth normals in room for `capacity` + 1 entries (spare ones zero).
qv_SmoothNormal* CopySmoothNormals(const qv_SmoothNormal* normals, int32_t count, int32_t capacity);
