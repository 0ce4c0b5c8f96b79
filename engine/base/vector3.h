// The game's 3D vector and its triangle routines.
//
// All arithmetic is in 32-bit floats. In the game's world x and y are horizontal and z points up.
// A triangle is three corner points A, B, C in order (nine floats); its front side is the one
// from which A, B, C run counter-clockwise, the side its unit normal (B - A) x (C - A) points to.
#pragma once

#include <cstdint>

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  // Results by value; the operands are not changed.
  static Vector3 add(const Vector3& a, const Vector3& b);
  static Vector3 subtract(const Vector3& a, const Vector3& b);
  static Vector3 scale(const Vector3& v, float s);
  static Vector3 cross(const Vector3& a, const Vector3& b);
  // Summed from z to x: (a.z b.z + a.y b.y) + a.x b.x.
  static float dot(const Vector3& a, const Vector3& b);

  // Copy the three components of the source; `assign` copies their raw 32-bit patterns.
  void copy(const Vector3& source);
  void assign(const Vector3& source);
  void set(float nx, float ny, float nz);
  // Euclidean length.
  float length() const;
};

// The unit normal (B - A) x (C - A) / length. A degenerate triangle (zero or unusable length)
// gives the zero vector, which callers treat as "no hit".
void triangleUnitNormal(const Vector3 triangle[3], Vector3* normal);

// Segment S -> E against a triangle, one-sided: a triangle seen from behind, or a segment nearly
// parallel to it (determinant below 1e-7), is never hit. Both segment ends count (0 <= t <= 1),
// and so do the triangle's edges, with a slack of 1e-5 in the edge coordinates so that a point
// exactly on an edge is not lost to rounding.
bool segmentCrossesTriangle(const Vector3 triangle[3], const Vector3& start, const Vector3& end);
// The same, storing the fraction t along the segment (hit point S + t (E - S)). t is stored once
// the point is known to lie inside the triangle, before its range is tested.
bool segmentHitsTriangle(const Vector3 triangle[3], const Vector3& start, const Vector3& end, float* t);
// One-sided; only asks whether the segment meets the triangle's plane (0 <= t <= 1), wherever
// on that plane. t is stored before its range is tested.
bool segmentHitsTrianglePlane(const Vector3 triangle[3], const Vector3& start, const Vector3& end,
                              float* t);

// e1 x e2 = (B - A) x (C - A), not normalised.
Vector3 triangleNormal(const Vector3 triangle[3]);

// Further forms of the segment test, with the same arithmetic and bounds. Two-sided forms reject
// only a nearly parallel segment (-1e-7 < det < 1e-7) and report in *frontSide whether the segment
// meets the front side (det > 0). The "normal" forms give the triangle's unit normal on a hit: computed
// from the corners, or copied from a triangle record that keeps it as a fourth vector after the corners.
bool segmentHitsTriangleTwoSided(const Vector3 triangle[3], const Vector3& start, const Vector3& end, float* t,
                                 bool* frontSide);
bool segmentHitsTriangleWithNormal(const Vector3 triangle[3], const Vector3& start, const Vector3& end, float* t,
                                   Vector3* normal);
bool segmentHitsTriangleTwoSidedWithNormal(const Vector3 triangle[3], const Vector3& start, const Vector3& end,
                                           float* t, bool* frontSide, Vector3* normal);
bool segmentHitsTriangleStoredNormal(const Vector3 triangleWithNormal[4], const Vector3& start, const Vector3& end,
                                     float* t, Vector3* normal);
bool segmentHitsTriangleTwoSidedStoredNormal(const Vector3 triangleWithNormal[4], const Vector3& start,
                                             const Vector3& end, float* t, bool* frontSide, Vector3* normal);
