/*
 * Provides the vector arithmetic and, built on it, the tests of a segment against a triangle.
 * Every segment routine ends up in segmentTest, which computes the hit in edge coordinates u and v
 * and the fraction t along the segment; the public forms choose one or two sides, whether u and v
 * matter, and which results to hand back. Forms with a normal fill it in only after a hit.
 */
#include "engine/base/vector3.h"

#include <cmath>
#include <cstring>

Vector3 Vector3::add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Vector3 Vector3::subtract(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector3 Vector3::scale(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

// Right-handed: (1,0,0) x (0,1,0) gives (0,0,1). Swapping the operands flips the sign, and with it
// which side of a triangle is the front.
Vector3 Vector3::cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vector3::dot(const Vector3& a, const Vector3& b) {
  // Float addition rounds at each step, so another order of the terms could change the last bits
  // of the result and tip a borderline hit.
  float sum = a.z * b.z;
  sum += a.y * b.y;
  sum += a.x * b.x;
  return sum;
}

void Vector3::copy(const Vector3& source) {
  x = source.x;
  y = source.y;
  z = source.z;
}

// Going through integers keeps every bit pattern, including those of NaNs, and all three are read
// before the first is written.
void Vector3::assign(const Vector3& source) {
  uint32_t bits[3];
  std::memcpy(bits, &source.x, sizeof(float));
  std::memcpy(bits + 1, &source.y, sizeof(float));
  std::memcpy(bits + 2, &source.z, sizeof(float));
  std::memcpy(&x, bits, sizeof(float));
  std::memcpy(&y, bits + 1, sizeof(float));
  std::memcpy(&z, bits + 2, sizeof(float));
}

void Vector3::set(float nx, float ny, float nz) {
  x = nx;
  y = ny;
  z = nz;
}

float Vector3::length() const { return std::sqrt(x * x + y * y + z * z); }

void triangleUnitNormal(const Vector3 triangle[3], Vector3* normal) {
  Vector3 e1 = Vector3::subtract(triangle[1], triangle[0]);
  Vector3 e2 = Vector3::subtract(triangle[2], triangle[0]);
  Vector3 n = Vector3::cross(e1, e2);
  // The length is twice the triangle's area. Corners (0,0,0), (2,0,0), (0,2,0) give n = (0,0,4)
  // and length 4, so the unit normal is (0,0,1).
  float len = std::sqrt(Vector3::dot(n, n));
  // A degenerate triangle has no direction: a zero normal instead of a division by zero.
  if (!(len > 0.0f) || !std::isfinite(len)) {
    normal->set(0.0f, 0.0f, 0.0f);
    return;
  }
  normal->set(n.x / len, n.y / len, n.z / len);
}

namespace {

// Compared with the determinant, which grows with the triangle's size and the segment's length, so
// it is not a pure limit on the angle.
constexpr float kParallelLimit = 1e-7f;
// How far outside its edges (in the edge coordinates u and v, 0..1) a point still counts as inside: a
// point exactly on an edge (a ray down a terrain cell's diagonal) must not fall out by rounding.
constexpr float kEdgeSlack = 1e-5f;

// Skip leaves out the u and v tests, which turns the triangle into its whole plane.
enum class Inside { Test, Skip };
enum class Sides { One, Two };

// The shared Moeller-Trumbore test. Returns false when rejected before t is known. frontSide (when
// given) receives det > 0 once the segment is known not to be parallel.
bool segmentTest(const Vector3 triangle[3], const Vector3& start, const Vector3& end, Sides sides, Inside inside,
                 float* tOut, bool* frontSide) {
  Vector3 d = Vector3::subtract(end, start);
  Vector3 e1 = Vector3::subtract(triangle[1], triangle[0]);
  Vector3 e2 = Vector3::subtract(triangle[2], triangle[0]);
  Vector3 p = Vector3::cross(d, e2);
  // Equals minus the dot product of d with e1 x e2, so it is positive when the segment runs
  // against the normal. For corners (0,0,0), (1,0,0), (0,1,0) and a segment from (0.25,0.25,1) to
  // (0.25,0.25,-1) it is 2; u and v come to 0.25 each and t to 0.5, the point at z = 0.
  float det = Vector3::dot(e1, p);
  if (sides == Sides::One) {
    // Negative values fall below the limit too, so this single test rejects both back sides and
    // parallel segments.
    if (det < kParallelLimit) return false;
  } else {
    if (det > -kParallelLimit && det < kParallelLimit) return false;
    // Written before the inside and range tests, so it can change even when the result is a miss;
    // a parallel segment leaves it untouched.
    if (frontSide != nullptr) *frontSide = det > 0.0f;
  }
  float inv = 1.0f / det;
  Vector3 tv = Vector3::subtract(start, triangle[0]);
  // Computed outside the branch below because t needs it even when the inside test is skipped.
  Vector3 q = Vector3::cross(tv, e1);
  if (inside == Inside::Test) {
    float u = Vector3::dot(tv, p) * inv;
    if (u < -kEdgeSlack || u > 1.0f + kEdgeSlack) return false;
    float v = Vector3::dot(d, q) * inv;
    if (v < -kEdgeSlack || u + v > 1.0f + kEdgeSlack) return false;
  }
  float t = Vector3::dot(e2, q) * inv;
  // Stored even if t then proves out of range, so callers must go by the return value. The earlier
  // rejections leave it unchanged.
  if (tOut != nullptr) *tOut = t;
  return t >= 0.0f && t <= 1.0f;
}

bool oneSidedHit(const Vector3 triangle[3], const Vector3& start, const Vector3& end, Inside inside, float* tOut) {
  return segmentTest(triangle, start, end, Sides::One, inside, tOut, nullptr);
}

}  // namespace

bool segmentCrossesTriangle(const Vector3 triangle[3], const Vector3& start, const Vector3& end) {
  return oneSidedHit(triangle, start, end, Inside::Test, nullptr);
}

bool segmentHitsTriangle(const Vector3 triangle[3], const Vector3& start, const Vector3& end, float* t) {
  return oneSidedHit(triangle, start, end, Inside::Test, t);
}

bool segmentHitsTrianglePlane(const Vector3 triangle[3], const Vector3& start, const Vector3& end,
                              float* t) {
  return oneSidedHit(triangle, start, end, Inside::Skip, t);
}

// Its length is twice the triangle's area.
Vector3 triangleNormal(const Vector3 triangle[3]) {
  return Vector3::cross(Vector3::subtract(triangle[1], triangle[0]), Vector3::subtract(triangle[2], triangle[0]));
}

bool segmentHitsTriangleTwoSided(const Vector3 triangle[3], const Vector3& start, const Vector3& end, float* t,
                                 bool* frontSide) {
  return segmentTest(triangle, start, end, Sides::Two, Inside::Test, t, frontSide);
}

bool segmentHitsTriangleWithNormal(const Vector3 triangle[3], const Vector3& start, const Vector3& end, float* t,
                                   Vector3* normal) {
  if (!segmentTest(triangle, start, end, Sides::One, Inside::Test, t, nullptr)) return false;
  triangleUnitNormal(triangle, normal);
  return true;
}

bool segmentHitsTriangleTwoSidedWithNormal(const Vector3 triangle[3], const Vector3& start, const Vector3& end,
                                           float* t, bool* frontSide, Vector3* normal) {
  if (!segmentTest(triangle, start, end, Sides::Two, Inside::Test, t, frontSide)) return false;
  // The normal follows the order of the corners and is not turned towards the start of the
  // segment; *frontSide tells which side was met.
  triangleUnitNormal(triangle, normal);
  return true;
}

// The test reads the first three vectors only; the fourth is copied as stored, without being
// normalised or checked against the corners.
bool segmentHitsTriangleStoredNormal(const Vector3 triangleWithNormal[4], const Vector3& start, const Vector3& end,
                                     float* t, Vector3* normal) {
  if (!segmentTest(triangleWithNormal, start, end, Sides::One, Inside::Test, t, nullptr)) return false;
  *normal = triangleWithNormal[3];
  return true;
}

bool segmentHitsTriangleTwoSidedStoredNormal(const Vector3 triangleWithNormal[4], const Vector3& start,
                                             const Vector3& end, float* t, bool* frontSide, Vector3* normal) {
  if (!segmentTest(triangleWithNormal, start, end, Sides::Two, Inside::Test, t, frontSide)) return false;
  *normal = triangleWithNormal[3];
  return true;
}
