// Smooth (per-dot) normals: the average of the plane normals of the triangles that share a dot.
#pragma once

#include <cstdint>

#include "engine/scene/shape.h"

// Only for a shape with the smooth flag. groups holds the smoothing group of each primitive.
// Allocates the shape's smooth-normal array when it has none (one entry per dot; for an explodable
// shape at least three per primitive). A dot that no primitive uses gets a zero normal; a dot with
// an earlier twin gets its twin's normal.
bool qv_CalcShapeSmoothNormals(qv_Shape* shape, const int32_t* groups);
