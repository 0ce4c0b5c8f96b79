/*
 * Measures distances between points, lines and segments, and tests 2D segments for crossing. The
 * 3D functions reduce to a difference vector, crossed with the direction where a line is involved,
 * whose length is then measured or compared with a radius. The 2D test sends vertical segments to
 * VerticalIntersection and compares slopes for the rest.
 */
#include "engine/base/engine_distance.h"

#include <algorithm>
#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/fast_math.h"

namespace {

struct Vec {
  float x, y, z;
};

Vec difference(const float* a, const float* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec cross(const Vec& a, const float* d) {
  return {a.y * d[2] - a.z * d[1], a.z * d[0] - a.x * d[2], a.x * d[1] - a.y * d[0]};
}

// The two ends may come in either order, so segments can run in any direction.
bool within(float value, float a, float b) { return value >= std::min(a, b) && value <= std::max(a, b); }

}  // namespace

float qv_PointDistance(const float* a, const float* b) {
  QV_TRACE("qv_PointDistance");
  QV_REQUIRE_PTRS(0.0f, a, b);
  Vec d = difference(a, b);
  return qv_FastLength3(d.x, d.y, d.z);
}

bool qv_PointsWithinRadius(const float* a, const float* b, float r) {
  QV_TRACE("qv_PointsWithinRadius");
  QV_REQUIRE_PTRS(false, a, b);
  Vec d = difference(a, b);
  return !qv_VectorExceedsRadius(d.x, d.y, d.z, r);
}

float qv_PointLineDistance(const float* p, const float* dir, const float* q) {
  QV_TRACE("qv_PointLineDistance");
  QV_REQUIRE_PTRS(0.0f, p, dir, q);
  // With a unit dir the cross product's length is the perpendicular distance: q - p = (3, 4, 0)
  // and dir = (1, 0, 0) give (0, 0, -4), so 4. A dir of another length scales the result.
  Vec c = cross(difference(q, p), dir);
  return qv_FastLength3(c.x, c.y, c.z);
}

bool qv_PointBeyondLineRadius(const float* p, const float* dir, const float* q, const float* radius) {
  QV_TRACE("qv_PointBeyondLineRadius");
  QV_REQUIRE_PTRS(false, p, dir, q, radius);
  Vec c = cross(difference(q, p), dir);
  return qv_VectorExceedsRadius(c.x, c.y, c.z, *radius);
}

bool qv_PointNearSegment(const float* start, const float* point, const float* dir, const float* length, float radius,
                         int32_t* projection) {
  QV_TRACE("qv_PointNearSegment");
  QV_REQUIRE_PTRS(false, start, point, dir, length, projection);
  Vec d = difference(point, start);
  // The rounded value is also the one tested against the ends below. The clamp keeps the cast to
  // int32_t in range; 2147483520 is the largest float below 2^31.
  float t = std::nearbyint(d.x * dir[0] + d.y * dir[1] + d.z * dir[2]);
  *projection = static_cast<int32_t>(std::clamp(t, -2147483648.0f, 2147483520.0f));
  // The projection is already stored here, so the caller gets it even when the answer is false.
  // The region tested is a cylinder reaching radius past both ends, with flat caps rather than
  // round ones.
  if (t < -radius || t > *length + radius) return false;
  Vec c = cross(d, dir);
  return !qv_VectorExceedsRadius(c.x, c.y, c.z, radius);
}

// Only p1's x is read for the vertical segment. The pointers are not checked here;
// qv_Test2DSegIntersection checks them before calling.
bool VerticalIntersection(const float* p1, const float* p2, const float* q1, const float* q2) {
  if (!within(p1[0], q1[0], q2[0])) return false;
  const float dxq = q2[0] - q1[0];
  if (dxq == 0.0f) return false;  // two vertical segments count as parallel
  const float y = q1[1] + (p1[0] - q1[0]) * ((q2[1] - q1[1]) / dxq);
  return within(y, p1[1], p2[1]);
}

bool qv_Test2DSegIntersection(const float* a1, const float* a2, const float* b1, const float* b2) {
  QV_TRACE("qv_Test2DSegIntersection");
  QV_REQUIRE_PTRS(false, a1, a2, b1, b2);
  const float dxa = a2[0] - a1[0];
  const float dxb = b2[0] - b1[0];
  // Vertical segments are split off first because the slopes below divide by dxa and dxb.
  if (dxa == 0.0f) {
    if (dxb == 0.0f) return false;
    return VerticalIntersection(a1, a2, b1, b2);
  }
  if (dxb == 0.0f) return VerticalIntersection(b1, b2, a1, a2);
  const float sa = (a2[1] - a1[1]) / dxa;
  const float sb = (b2[1] - b1[1]) / dxb;
  // Equal slopes also cover segments on the same line, so overlapping ones count as not meeting.
  if (sa == sb) return false;
  // Each line is y = s * x + c, and this solves for the common x. Segments (0,0)-(4,4) and
  // (0,4)-(4,0) have slopes 1 and -1, giving (4 - 0) / 2 = 2. Neither is vertical, so checking x
  // against both ranges is enough.
  const float x = ((b1[1] - b1[0] * sb) - (a1[1] - a1[0] * sa)) / (sa - sb);
  return within(x, a1[0], a2[0]) && within(x, b1[0], b2[0]);
}
