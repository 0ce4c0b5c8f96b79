#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "engine/base/vector3.h"

namespace {

TEST(Vector3Test, Arithmetic) {
  Vector3 a{1.0f, 2.0f, 3.0f}, b{-4.0f, 0.5f, 2.0f};
  Vector3 sum = Vector3::add(a, b);
  EXPECT_EQ(sum.x, -3.0f);
  EXPECT_EQ(sum.y, 2.5f);
  EXPECT_EQ(sum.z, 5.0f);
  Vector3 diff = Vector3::subtract(a, b);
  EXPECT_EQ(diff.x, 5.0f);
  EXPECT_EQ(diff.y, 1.5f);
  EXPECT_EQ(diff.z, 1.0f);
  Vector3 scaled = Vector3::scale(a, -2.0f);
  EXPECT_EQ(scaled.x, -2.0f);
  EXPECT_EQ(scaled.z, -6.0f);
  // x cross y = z, and the operands stay as they were.
  Vector3 z = Vector3::cross({1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(z.x, 0.0f);
  EXPECT_EQ(z.y, 0.0f);
  EXPECT_EQ(z.z, 1.0f);
  EXPECT_EQ(Vector3::dot(a, b), -4.0f + 1.0f + 6.0f);
  EXPECT_EQ(a.x, 1.0f);
  EXPECT_FLOAT_EQ((Vector3{3, 4, 12}).length(), 13.0f);
}

TEST(Vector3Test, DotSumsFromZToX) {
  // (z + y) + x in floats: 1 + (-1) first, then the tiny x survives. Summed from x, it would be lost.
  Vector3 a{1e-8f, 1.0f, 1.0f}, b{1.0f, -1.0f, 1.0f};
  EXPECT_EQ(Vector3::dot(a, b), 1e-8f);
  Vector3 c{1.0f, 1e8f, -1e8f}, d{1.0f, 1.0f, 1.0f};
  EXPECT_EQ(Vector3::dot(c, d), 1.0f);
}

TEST(Vector3Test, AssignCopiesRawBitsAndCopyCopiesValues) {
  Vector3 source{std::numeric_limits<float>::quiet_NaN(), -0.0f, 7.0f};
  Vector3 assigned;
  assigned.assign(source);
  EXPECT_EQ(std::memcmp(&assigned, &source, sizeof(Vector3)), 0);
  Vector3 copied;
  copied.copy(Vector3{1.0f, 2.0f, 3.0f});
  EXPECT_EQ(copied.y, 2.0f);
  copied.set(4.0f, 5.0f, 6.0f);
  EXPECT_EQ(copied.z, 6.0f);
}

TEST(TriangleNormalTest, UnitNormalAndDegenerateTriangles) {
  Vector3 ccw[3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
  Vector3 n;
  triangleUnitNormal(ccw, &n);
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_EQ(n.y, 0.0f);
  EXPECT_EQ(n.z, 1.0f);

  const Vector3 degenerate[][3] = {
      {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}},  // one point
      {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},  // collinear
      {{5, 0, 0}, {5, 0, 0}, {0, 1, 0}},  // two equal corners
  };
  for (const auto& triangle : degenerate) {
    Vector3 normal{9, 9, 9};
    triangleUnitNormal(triangle, &normal);
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.y, 0.0f);
    EXPECT_EQ(normal.z, 0.0f);
  }
}

// The triangle lies in z = 0 and faces up (+z); segments run from above to below unless stated.
struct SegmentCase {
  const char* name;
  Vector3 start, end;
  bool hits;       // segmentHitsTriangle / segmentCrossesTriangle
  bool hitsPlane;  // segmentHitsTrianglePlane
  float t;         // expected fraction when the plane is met (NaN: not checked)
};

void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }

class SegmentTriangleTest : public ::testing::TestWithParam<SegmentCase> {};

const Vector3 kTriangle[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};

TEST_P(SegmentTriangleTest, MatchesTheCase) {
  const SegmentCase& c = GetParam();
  EXPECT_EQ(segmentCrossesTriangle(kTriangle, c.start, c.end), c.hits);
  float t = -99.0f;
  EXPECT_EQ(segmentHitsTriangle(kTriangle, c.start, c.end, &t), c.hits);
  if (c.hits && !std::isnan(c.t)) {
    EXPECT_FLOAT_EQ(t, c.t);
  }
  float planeT = -99.0f;
  EXPECT_EQ(segmentHitsTrianglePlane(kTriangle, c.start, c.end, &planeT), c.hitsPlane);
  if (!std::isnan(c.t)) {
    EXPECT_FLOAT_EQ(planeT, c.t);
  }
}

const float kNoT = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentTriangleTest,
    ::testing::Values(
        SegmentCase{"through_middle", {1, 1, 2}, {1, 1, -2}, true, true, 0.5f},
        SegmentCase{"ends_on_triangle", {1, 1, 2}, {1, 1, 0}, true, true, 1.0f},
        SegmentCase{"starts_on_triangle", {1, 1, 0}, {1, 1, -2}, true, true, 0.0f},
        SegmentCase{"stops_short", {1, 1, 2}, {1, 1, 1}, false, false, 2.0f},
        SegmentCase{"starts_below", {1, 1, -1}, {1, 1, -2}, false, false, -1.0f},
        SegmentCase{"on_hypotenuse", {2, 2, 1}, {2, 2, -1}, true, true, 0.5f},
        SegmentCase{"on_edge_x_axis", {2, 0, 1}, {2, 0, -1}, true, true, 0.5f},
        SegmentCase{"on_corner", {0, 0, 1}, {0, 0, -1}, true, true, 0.5f},
        SegmentCase{"beside_hypotenuse", {2.01f, 2.01f, 1}, {2.01f, 2.01f, -1}, false, true, 0.5f},
        SegmentCase{"outside_plane_hit", {-1, -1, 1}, {-1, -1, -1}, false, true, 0.5f},
        SegmentCase{"from_behind", {1, 1, -2}, {1, 1, 2}, false, false, kNoT},
        SegmentCase{"parallel_in_plane", {1, 1, 0}, {2, 1, 0}, false, false, kNoT},
        SegmentCase{"parallel_above", {1, 1, 1}, {2, 1, 1}, false, false, kNoT}),
    [](const ::testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

TEST(SegmentTriangleTest, DegenerateTriangleIsNeverHit) {
  const Vector3 flat[3] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
  float t = -5.0f;
  EXPECT_FALSE(segmentHitsTriangle(flat, {1, 1, 1}, {1, 1, -1}, &t));
  EXPECT_FALSE(segmentHitsTrianglePlane(flat, {1, 1, 1}, {1, 1, -1}, &t));
  EXPECT_EQ(t, -5.0f);
}

}  // namespace

namespace {

TEST(SegmentTriangleTest, AVerticalSegmentThroughACellsDiagonalHitsTheTriangleThatOwnsIt) {
  // The terrain's lower triangle of a cell, (x1, y0), (x1, y1), (x0, y0): its diagonal edge runs from
  // the second corner to the third, and a point on it belongs to this triangle. In these cells the
  // inside test's sum of the edge coordinates comes out a little above 1.
  const float cell = 250.0f;
  const struct {
    int32_t c, r;
    float along;              // the point's distance from (x0, y0) along both axes
    float h10, h11, h00;      // corner heights
  } cases[] = {
      {103, 110, 222.629272f, 957.671387f, 305.901794f, 700.998413f},
      {70, 105, 228.322006f, 1951.30737f, 2565.5708f, 1765.10205f},
      {132, 62, 240.363266f, 692.65332f, 7.52267933f, 2722.93384f},
      {62, 102, 11.099596f, 1511.27209f, 2269.84814f, 1122.14014f},
      {274, 169, 16.2796688f, 1173.93408f, 2261.42456f, 707.45459f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << c.c << ", " << c.r);
    const float x0 = static_cast<float>(c.c) * cell, x1 = static_cast<float>(c.c + 1) * cell;
    const float y0 = static_cast<float>(c.r) * cell, y1 = static_cast<float>(c.r + 1) * cell;
    const Vector3 triangle[3] = {{x1, y0, c.h10}, {x1, y1, c.h11}, {x0, y0, c.h00}};
    const Vector3 top{x0 + c.along, y0 + c.along, 5000.0f}, bottom{x0 + c.along, y0 + c.along, -5000.0f};
    float t = -1.0f;
    EXPECT_TRUE(segmentHitsTriangle(triangle, top, bottom, &t));
    EXPECT_TRUE(segmentCrossesTriangle(triangle, top, bottom));
    EXPECT_GT(t, 0.0f);
    EXPECT_LT(t, 1.0f);
  }
}

}  // namespace
