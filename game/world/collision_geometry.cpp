/*
 * Does the arithmetic under collision queries: it converts boxes between two orders, rejects by
 * box, intersects segments with triangles and turns offsets into pushes or angles. It keeps no
 * state; results go out through the return value and the out parameters. The box tests are coarse
 * filters, while the two segment tests are exact and solve for the same three quantities: two
 * positions across the triangle and one along the segment. They differ in what they make of the
 * determinant's sign.
 */
#include "game/world/collision_geometry.h"

#include <cmath>

namespace {

inline Vector3 sub(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 cross(const Vector3& a, const Vector3& b) {
  return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline float minOf(float a, float b) { return b < a ? b : a; }
inline float maxOf(float a, float b) { return b > a ? b : a; }

}  // namespace

// The arrays must be distinct: node[0] is written from engine[1] before engine[0] is read, so
// converting in place would lose a bound.
void engineToNodeBox(const float engine[6], float node[6]) {
  for (int axis = 0; axis < 3; ++axis) {
    nodeBoxMax(node, axis) = engineBoxMax(engine, axis);
    nodeBoxMin(node, axis) = engineBoxMin(engine, axis);
  }
}

void nodeToEngineBox(const float node[6], float engine[6]) {
  for (int axis = 0; axis < 3; ++axis) {
    engineBoxMax(engine, axis) = nodeBoxMax(node, axis);
    engineBoxMin(engine, axis) = nodeBoxMin(node, axis);
  }
}

Vector3 triangleCorner(const CollisionTriangle& t, int corner) {
  const float* p = corner == 0 ? t.a : (corner == 1 ? t.b : t.c);
  return Vector3{p[0], p[1], p[2]};
}

bool coBoxesOverlap(const float a[6], const float b[6]) {
  if (a[kNodeXMax] < b[kNodeXMin]) return false;
  if (b[kNodeXMax] < a[kNodeXMin]) return false;
  if (a[kNodeYMin] > b[kNodeYMax]) return false;
  if (b[kNodeYMin] > a[kNodeYMax]) return false;
  if (a[kNodeZMax] < b[kNodeZMin]) return false;
  if (b[kNodeZMax] < a[kNodeZMin]) return false;
  return true;
}

bool coPointInBox(const float box[6], const Vector3& point) {
  return point.x <= box[kNodeXMax] && point.x >= box[kNodeXMin] && point.y <= box[kNodeYMax] &&
         point.y >= box[kNodeYMin] && point.z <= box[kNodeZMax] && point.z >= box[kNodeZMin];
}

void coTriangleBox(const CollisionTriangle& t, float out[6]) {
  for (int axis = 0; axis < 3; ++axis) {
    nodeBoxMax(out, axis) = maxOf(maxOf(t.a[axis], t.b[axis]), t.c[axis]);
    nodeBoxMin(out, axis) = minOf(minOf(t.a[axis], t.b[axis]), t.c[axis]);
  }
}

// May say yes to a triangle that misses the box. Corners (0,0), (10,0), (0,10) have a bounding box
// that overlaps a box spanning 8 to 9 in x and y, though the slanted edge passes well short of it.
bool coTriangleInBox(const float box[6], const CollisionTriangle& triangle) {
  float own[6];
  coTriangleBox(triangle, own);
  return coBoxesOverlap(own, box);
}

void SegmentBounds(const Vector3& p, const Vector3& q, float out[6]) {
  out[kNodeXMax] = maxOf(p.x, q.x);
  out[kNodeXMin] = minOf(p.x, q.x);
  out[kNodeYMax] = maxOf(p.y, q.y);
  out[kNodeYMin] = minOf(p.y, q.y);
  out[kNodeZMax] = maxOf(p.z, q.z);
  out[kNodeZMin] = minOf(p.z, q.z);
}

void coTriangleNormal(Vector3* out, const Vector3& a, const Vector3& b, const Vector3& c) {
  *out = cross(sub(b, a), sub(c, a));
}

bool coSegmentCrossesTriangle(const Vector3& p0, const Vector3& p1, const Vector3& a, const Vector3& b,
                              const Vector3& c, Vector3* outNormal, float* outFraction, bool* outNear) {
  *outNear = false;
  const Vector3 d = sub(p1, p0), e1 = sub(b, a), e2 = sub(c, a);
  const Vector3 p = cross(d, e2);
  // Equals minus d . n, so it is positive when the segment runs against the front normal. u, v and
  // along stay multiplied by det, which saves dividing until a hit is certain. For A (0,0,0), B
  // (1,0,0), C (0,1,0) and a segment from (0.25,0.25,5) to (0.25,0.25,-5): det 10, u 2.5, v 2.5,
  // along 5, fraction 0.5.
  const float det = dot(p, e1);
  // A segment moving along the front normal, or parallel to the plane, never hits.
  if (det < 0.0000001f) return false;
  const Vector3 t = sub(p0, a);
  const float u = dot(t, p);
  if (u < 0.0f || u > det) return false;
  const Vector3 q = cross(t, e1);
  const float v = dot(d, q);
  if (v < 0.0f || u + v > det) return false;
  const float along = dot(e2, q);
  if (along < 0.0f) return false;
  const Vector3 n = cross(e1, e2);
  const float length = std::sqrt(dot(n, n));
  *outNormal = Vector3{n.x / length, n.y / length, n.z / length};
  // `along` is the distance of P0 from the plane times the normal's length.
  if (along / (10.0f * length) < 1.0f) *outNear = true;
  // By now outNormal and perhaps outNear are written, so a false return can still change them;
  // outFraction changes only on a hit.
  if (along > det) return false;
  *outFraction = along / det;
  return true;
}

bool coSegmentHitsTriangle(const Vector3& p0, const Vector3& p1, const Vector3& a, const Vector3& b,
                           const Vector3& c, bool* outFront) {
  const Vector3 d = sub(p1, p0), e1 = sub(b, a), e2 = sub(c, a);
  const Vector3 p = cross(d, e2);
  const float det = dot(p, e1);
  if (det > -0.0000001f && det < 0.0000001f) return false;
  *outFront = det > 0.0f;
  const Vector3 t = sub(p0, a);
  // Dividing by the signed det gives both facings the same 0 to 1 ranges.
  const float u = dot(t, p) / det;
  if (u < 0.0f || u > 1.0f) return false;
  const Vector3 q = cross(t, e1);
  const float v = dot(d, q) / det;
  if (v < 0.0f || u + v > 1.0f) return false;
  const float along = dot(e2, q) / det;
  return along >= 0.0f && along <= 1.0f;
}

bool coSpherePushOut(const Vector3& centre, const Vector3& point, float radiusSquared, float radius,
                     Vector3* outPush, float* inoutBest) {
  const Vector3 diff = sub(centre, point);
  const float d2 = dot(diff, diff);
  if (d2 > radiusSquared) return false;
  // Compares squares to put off the root. With radius 10, a point 6 away beats a best of 1, sets
  // it to 0.6 and gets a push 4 long.
  if (!(*inoutBest * *inoutBest > d2 / radiusSquared)) return false;
  const float d = std::sqrt(d2);
  *inoutBest = d / radius;
  // The floor on m avoids dividing by zero when the point is at the centre; the push is then zero.
  const float m = maxOf(d, 0.0001f), depth = radius - d;
  *outPush = Vector3{diff.x / m * depth, diff.y / m * depth, diff.z / m * depth};
  return true;
}

void computeDirectionAngles(const Vector3& from, const Vector3& to, Vector3* out) {
  const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
  const float h = std::sqrt(dx * dx + dy * dy);
  if (h > 0.00001f) {
    out->y = std::atan(dz / h);
    out->x = std::asin(-dx / h);
    // asin covers only the half turn with dy >= 0, so the other half is mirrored. Towards (-1,-1)
    // it gives 0.7854, which becomes 2.3562. Headings therefore run from about -1.5708 to 4.7124,
    // unwrapped.
    if (dy < 0.0f) out->x = 3.14159f - out->x;
  } else {
    *out = Vector3{0.0f, dz > 0.0f ? 1.5708f : -1.5708f, 0.0f};
  }
}
