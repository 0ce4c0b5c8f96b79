// Smooth (per-dot) normals: the average of the plane normals of the triangles that share a dot.
#pragma once

#include <cstdint>

#include "engine/scene/shape.h"

// Only for a shape with the smooth flag. groups holds the smoothing group of each primitive.
// Allocates the shape's smooth-normal array when it has none (one entry per dot; for an explodable
// shape at least three per primitive). A dot that no primitive uses gets a zero normal; a dot with
// an earlier twin gets its twin's normal.
bool qv_CalcShapeSmoothNormals(qv_Shape* shape, const int32_t* groups);

// The work list of a smoothing pass: the dots and the triangles (three corner dots each) with two flags.
struct qv_SmoothTriangle {
  int32_t corners[3];
  uint8_t degenerate;  // two corners lie at exactly the same point
  uint8_t usable;      // takes part in the smoothing
};
struct qv_SmoothWorkList {
  const qv_Dot* dots;
  qv_SmoothTriangle* triangles;
  int32_t triangleCount;
};
// Flags as degenerate (and not usable) every triangle two of whose corner dots have exactly equal
// coordinates; the other triangles keep their flags. 106 for a null list, 210 without dots.
void qv_MarkDegenerateTriangles(qv_SmoothWorkList* list);
