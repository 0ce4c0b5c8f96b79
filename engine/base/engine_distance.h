// Distance and intersection tests of the engine. Points are three floats x, y, z; lengths use the
// table square root (qv_FastLength3) and radius tests the squared comparison (qv_VectorExceedsRadius),
// so they need the started engine's math tables.
#pragma once

#include <cstdint>

// Length of a - b; 106 and 0 for a null point.
float qv_PointDistance(const float* a, const float* b);
// a - b is not longer than r.
bool qv_PointsWithinRadius(const float* a, const float* b, float r);
// The distance of q from the line through p with unit direction dir: |(q - p) × dir|.
float qv_PointLineDistance(const float* p, const float* dir, const float* q);
// |(q - p) × dir| is longer than *radius.
bool qv_PointBeyondLineRadius(const float* p, const float* dir, const float* q, const float* radius);
// t = (point - start) · dir, rounded to the nearest whole number and stored in *projection; false when
// t < -radius or t > *length + radius; else whether |(point - start) × dir| is not longer than radius.
bool qv_PointNearSegment(const float* start, const float* point, const float* dir, const float* length, float radius,
                         int32_t* projection);

// Whether two 2D segments (each end two floats x, y) meet, ends included. Parallel segments never do.
bool qv_Test2DSegIntersection(const float* a1, const float* a2, const float* b1, const float* b2);
// The case where segment p is vertical (x = p1.x).
bool VerticalIntersection(const float* p1, const float* p2, const float* q1, const float* q2);
