// The geometric tests under every collision query: box orders and overlaps, the one-sided and
// two-sided segment-against-triangle tests, the sphere push-out and the heading and pitch of a
// direction. Pure functions.
//
// World coordinates have z up. Two box orders are used:
// - engine order: x-min, x-max, z-min, z-max, y-min, y-max (the engine's shape bounds);
// - node order: x-max, x-min, y-max, y-min, z-max, z-min (tree nodes, queries and every test here).
// Box tests treat intervals as closed: boxes that only touch overlap.
//
// A triangle is hit only from its front side, the side into which (B - A) x (C - A) points.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

// Positions of node-order boxes.
enum NodeBoxIndex : int { kNodeXMax = 0, kNodeXMin = 1, kNodeYMax = 2, kNodeYMin = 3, kNodeZMax = 4, kNodeZMin = 5 };

// Axis 0 x, 1 y, 2 z.
inline float nodeBoxMax(const float box[6], int axis) { return box[2 * axis]; }
inline float nodeBoxMin(const float box[6], int axis) { return box[2 * axis + 1]; }
inline float& nodeBoxMax(float box[6], int axis) { return box[2 * axis]; }
inline float& nodeBoxMin(float box[6], int axis) { return box[2 * axis + 1]; }
// Engine order: x at 0 and 1, y at 4 and 5, z at 2 and 3.
inline int engineBoxMinIndex(int axis) { return axis == 0 ? 0 : (axis == 1 ? 4 : 2); }
inline float engineBoxMin(const float box[6], int axis) { return box[engineBoxMinIndex(axis)]; }
inline float engineBoxMax(const float box[6], int axis) { return box[engineBoxMinIndex(axis) + 1]; }
inline float& engineBoxMin(float box[6], int axis) { return box[engineBoxMinIndex(axis)]; }
inline float& engineBoxMax(float box[6], int axis) { return box[engineBoxMinIndex(axis) + 1]; }

// The same box in the other order.
void engineToNodeBox(const float engine[6], float node[6]);
void nodeToEngineBox(const float node[6], float engine[6]);

// Nine floats: the corners A, B, C as (x, y, z).
struct CollisionTriangle {
  float a[3];
  float b[3];
  float c[3];
};
Vector3 triangleCorner(const CollisionTriangle& t, int corner);

// False as soon as a.x-max < b.x-min, b.x-max < a.x-min, a.y-min > b.y-max, b.y-min > a.y-max,
// a.z-max < b.z-min or b.z-max < a.z-min; else true.
bool coBoxesOverlap(const float a[6], const float b[6]);
// Inclusive on all six faces.
bool coPointInBox(const float box[6], const Vector3& point);
// The triangle's bounding box overlaps the box.
bool coTriangleInBox(const float box[6], const CollisionTriangle& triangle);
// The node-order box of a triangle's corners.
void coTriangleBox(const CollisionTriangle& triangle, float out[6]);
// The node-order box of two points.
void SegmentBounds(const Vector3& p, const Vector3& q, float out[6]);
// (B - A) x (C - A), not normalised.
void coTriangleNormal(Vector3* out, const Vector3& a, const Vector3& b, const Vector3& c);

// One-sided test of the segment P0 -> P1 against the triangle: true when the segment comes from the
// front side and meets the triangle (edges and both ends included); outFraction is then the hit's
// place along the segment (0 at P0, 1 at P1) and outNormal the triangle's unit normal. A segment
// nearly parallel to the plane (determinant below 1e-7) never hits. outNear is cleared at entry and
// set when P0 lies less than 10 units in front of the triangle's plane within the triangle's prism,
// even when the segment stops short of it.
bool coSegmentCrossesTriangle(const Vector3& p0, const Vector3& p1, const Vector3& a, const Vector3& b,
                              const Vector3& c, Vector3* outNormal, float* outFraction, bool* outNear);
// Two-sided: true when the segment meets the triangle from either side (not when nearly parallel,
// |determinant| < 1e-7); outFront tells whether it came from the front side.
bool coSegmentHitsTriangle(const Vector3& p0, const Vector3& p1, const Vector3& a, const Vector3& b,
                           const Vector3& c, bool* outFront);
// Pushes a point out of a sphere: false when the point lies outside (squared distance above
// radiusSquared) or not deeper than the best so far (inoutBest is a distance over the radius).
// Otherwise inoutBest := distance / radius and outPush := the way from the point to the centre,
// scaled to radius - distance; true.
bool coSpherePushOut(const Vector3& centre, const Vector3& point, float radiusSquared, float radius,
                     Vector3* outPush, float* inoutBest);
// Heading (out.x) and pitch (out.y) of the direction from one point to another, in radians; heading
// 0 looks along +y. Straight up or down: (0, +-1.5708, 0). out.z is otherwise left as it was.
void computeDirectionAngles(const Vector3& from, const Vector3& to, Vector3* out);
