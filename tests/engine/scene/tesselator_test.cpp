// The ear-clipping tesselator: triangle counts, winding, concave and degenerate polygons, and the
// ring limit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/statistics.h"
#include "engine/scene/tesselator.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

// Filled by collect, the callback the tesselator calls once per triangle it cuts. It is a global
// because a plain function pointer carries no context. Whoever cuts twice in one test must clear
// it in between, or the second result is added to the first.
std::vector<std::array<int32_t, 3>> gTriangles;
void collect(int32_t a, int32_t b, int32_t c) { gTriangles.push_back({a, b, c}); }

// 16-byte points: x, y and two unused words.
std::vector<float> points(const std::vector<std::array<float, 2>>& xy) {
  // Four floats per point give the 16-byte stride; the two zeros only pad.
  std::vector<float> out;
  for (const auto& p : xy) out.insert(out.end(), {p[0], p[1], 0.0f, 0.0f});
  return out;
}

std::vector<int32_t> identity(size_t n) {
  std::vector<int32_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<int32_t>(i);
  return out;
}

// Twice the signed area of a polygon, in the plane of the given points (screen y, as loaded).
double signedArea2(const std::vector<std::array<float, 2>>& xy, const std::vector<int32_t>& order) {
  // The modulo closes the polygon from the last corner back to the first. For kQuad in the order
  // 0, 1, 2, 3 the terms are 0 + 100 + 100 + 0 = 200, twice the area of 100; the reverse order
  // gives -200.
  double sum = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const auto& p = xy[order[i]];
    const auto& q = xy[order[(i + 1) % order.size()]];
    sum += static_cast<double>(p[0]) * q[1] - static_cast<double>(q[0]) * p[1];
  }
  return sum;
}

// Takes each triangle's area without its sign, so overlapping triangles add up instead of
// cancelling, and a sum equal to the polygon's area speaks against overlaps. The reported numbers
// index xy directly, which for the not-indexed loader holds only when the corner order is 0, 1, 2
// and so on.
double trianglesArea(const std::vector<std::array<float, 2>>& xy) {
  double sum = 0;
  for (const auto& t : gTriangles) sum += std::fabs(signedArea2(xy, {t[0], t[1], t[2]}));
  return sum / 2;
}

class TesselatorTest : public shape_test::ShapeTest {
 protected:
  void SetUp() override {
    shape_test::ShapeTest::SetUp();
    gTriangles.clear();
    qv_SetTesselatorCallback(collect);
  }
  // Unhooks collect so that no later test reports into this list by accident.
  void TearDown() override {
    qv_SetTesselatorCallback(nullptr);
    shape_test::ShapeTest::TearDown();
  }
  // Loads screen points in the given order (output numbers = positions) and cuts them.
  void cut(const std::vector<std::array<float, 2>>& xy, const std::vector<int32_t>& order, bool checkWinding) {
    // The winding check reads the loaded ring and sets the flip that the cut works with, so it has
    // to come between loading and qv_Tesselate.
    std::vector<float> p = points(xy);
    qv_InitTesselatorNotIndexed(static_cast<int32_t>(order.size()), p.data(), order.data());
    if (checkWinding) qv_CheckTesselatorWinding();
    qv_Tesselate();
  }
};

// Screen points: y grows downward, and the loaders negate it, so a polygon that turns clockwise on
// screen turns counter-clockwise in the ring.
const std::vector<std::array<float, 2>> kQuad = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST_F(TesselatorTest, TriangleIsReportedAsIs) {
  cut({{0, 0}, {5, 0}, {0, 5}}, {0, 1, 2}, true);
  ASSERT_EQ(gTriangles.size(), 1u);
  EXPECT_EQ(gTriangles[0], (std::array<int32_t, 3>{0, 1, 2}));
}

TEST_F(TesselatorTest, ConvexQuadrilateral) {
  const std::vector<int32_t> order = {3, 2, 1, 0};  // counter-clockwise after the y flip
  cut(kQuad, order, true);
  ASSERT_EQ(gTriangles.size(), 2u);
  // These are positions in order, not point numbers: 0, 1, 2 stands for the points 3, 2, 1.
  // Cutting off position 1 leaves 0, 2, 3 as the last triangle.
  EXPECT_EQ(gTriangles[0], (std::array<int32_t, 3>{0, 1, 2}));
  EXPECT_EQ(gTriangles[1], (std::array<int32_t, 3>{0, 2, 3}));
  EXPECT_FALSE(qv_TesselatorFlip());
}

TEST_F(TesselatorTest, OppositeWindingIsFlipped) {
  std::vector<float> p = points(kQuad);
  const std::vector<int32_t> order = {0, 1, 2, 3};
  qv_InitTesselatorNotIndexed(4, p.data(), order.data());
  // With y negated the ring is (0,0), (10,0), (10,-10), (0,-10), which runs clockwise. The check
  // returns false and turns the flip on, and the cut must still cover the whole square.
  EXPECT_FALSE(qv_CheckTesselatorWinding());
  EXPECT_TRUE(qv_TesselatorFlip());
  qv_Tesselate();
  EXPECT_EQ(gTriangles.size(), 2u);
  EXPECT_DOUBLE_EQ(trianglesArea(kQuad), 100.0);
}

TEST_F(TesselatorTest, LHexagonAvoidsTheNotch) {
  // The L in the ring's (counter-clockwise) orientation after the flip: notch at (1, 1).
  const std::vector<std::array<float, 2>> xy = {{0, 0}, {2, 0}, {2, -1}, {1, -1}, {1, -2}, {0, -2}};
  const std::vector<int32_t> order = {0, 1, 2, 3, 4, 5};
  // With y negated by the loader the ring is (0,0),(2,0),(2,1),(1,1),(1,2),(0,2): counter-clockwise.
  cut(xy, order, true);
  ASSERT_EQ(gTriangles.size(), 4u);
  // The L is a 2 by 1 bar plus a 1 by 1 square, so 3. A triangle laid across the notch would raise
  // the sum.
  EXPECT_DOUBLE_EQ(trianglesArea(xy), 3.0);
  // No triangle contains the notch square's centre (1.5, -1.5).
  for (const auto& t : gTriangles) {
    double s[3];
    for (int k = 0; k < 3; ++k) {
      const auto& a = xy[t[k]];
      const auto& b = xy[t[(k + 1) % 3]];
      // Cross product of an edge with the vector from its start to the notch centre. Three equal
      // signs mean the centre is inside; both signs are accepted so the test doesn't depend on the
      // triangle's winding.
      s[k] = (b[0] - a[0]) * (-1.5 - a[1]) - (b[1] - a[1]) * (1.5 - a[0]);
    }
    const bool inside = (s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0);
    EXPECT_FALSE(inside);
  }
}

TEST_F(TesselatorTest, FlatCornerGivesAZeroAreaTriangle) {
  const std::vector<std::array<float, 2>> xy = {{0, 0}, {5, 0}, {10, 0}, {10, -10}, {0, -10}};
  cut(xy, {0, 1, 2, 3, 4}, true);
  ASSERT_EQ(gTriangles.size(), 3u);
  int flat = 0;
  for (const auto& t : gTriangles)
    if (std::fabs(signedArea2(xy, {t[0], t[1], t[2]})) == 0.0) ++flat;
  // Points 0, 1 and 2 are the only three on one line, so the flat triangle has to be 0, 1, 2. The
  // corner is cut off like any other, which keeps the count at 5 - 2 = 3, while the other two
  // triangles cover the full 100. The exact comparison with 0.0 works because the coordinates are
  // small whole numbers.
  EXPECT_EQ(flat, 1);
  EXPECT_DOUBLE_EQ(trianglesArea(xy), 100.0);
}

TEST_F(TesselatorTest, ConcaveStarsGiveNMinusTwoTrianglesCoveringTheirArea) {
  for (int n : {5, 8, 17, 64, 256, 512}) {
    SCOPED_TRACE(n);
    // SetUp clears the list once per test, not once per size.
    gTriangles.clear();
    std::vector<std::array<float, 2>> xy;
    for (int i = 0; i < n; ++i) {
      const double angle = -2 * M_PI * i / n;  // clockwise on screen
      // Alternating radii make the inner corners concave. With an odd n, such as 5, the last and
      // the first corner are both at 100, so the star is also tried with two outer corners side by
      // side.
      const double r = (i % 2) ? 40.0 : 100.0;
      xy.push_back({static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle))});
    }
    const std::vector<int32_t> order = identity(n);
    cut(xy, order, true);
    ASSERT_EQ(gErrorCode, 0);
    EXPECT_EQ(gTriangles.size(), static_cast<size_t>(n - 2));
    // The tolerance is a thousandth of the doubled area, so 0.2 percent of the real one, to absorb
    // the rounding of the corners to float.
    EXPECT_NEAR(trianglesArea(xy), std::fabs(signedArea2(xy, order)) / 2, 1e-3 * std::fabs(signedArea2(xy, order)));
  }
}

TEST_F(TesselatorTest, IndexedLoadersReportPointNumbers) {
  // Point 0 is not in the order list. It shifts the numbers, so a loader that reported positions
  // would give 0, 1, 2 instead of 4, 3, 2.
  std::vector<float> p = points({{9, 9}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const int32_t order[] = {4, 3, 2, 1};
  qv_InitTesselatorIndexed(4, p.data(), order);
  qv_Tesselate();
  ASSERT_EQ(gTriangles.size(), 2u);
  EXPECT_EQ(gTriangles[0], (std::array<int32_t, 3>{4, 3, 2}));
  gTriangles.clear();
  std::vector<float> q = points({{0, 10}, {10, 10}, {10, 0}, {0, 0}});
  qv_InitTesselator(4, q.data());
  qv_Tesselate();
  EXPECT_EQ(gTriangles.size(), 2u);
}

TEST_F(TesselatorTest, DotsInTheirPlaneWithFlip) {
  // A square in the x-z plane seen from +y: counter-clockwise there is clockwise in (x, z).
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
  const int32_t list[] = {0, 1, 2, 3, -1};
  // The -1 ends the dot list. Axes 0 and 2 with flip 1 are what qv_NormalToProjAxes gives for a
  // normal along +y; the flip is taken from the caller here, with no winding check.
  qv_InitTesselatorDots(dots.data(), list, 0, 2, 1);
  EXPECT_TRUE(qv_TesselatorFlip());
  qv_Tesselate();
  ASSERT_EQ(gTriangles.size(), 2u);
  EXPECT_EQ(gTriangles[0], (std::array<int32_t, 3>{0, 1, 2}));
}

TEST_F(TesselatorTest, MissingCallbackRaises1503OnceAndStatisticCountsEveryCall) {
  qv_Statistics.tesselatedPolys = 0;
  qv_SetTesselatorCallback(nullptr);
  std::vector<float> p = points(kQuad);
  const std::vector<int32_t> order = {3, 2, 1, 0};
  qv_InitTesselatorNotIndexed(4, p.data(), order.data());
  qv_Tesselate();
  EXPECT_EQ(gErrorCode, qv_MissingTessDrawTriangleProc);
  // The ring still holds all four corners, since the error comes before the first one is removed.
  EXPECT_EQ(qv_TesselatorCount(), 4) << "clipping stopped at the first triangle";
  qv_ClearError();
  qv_SetTesselatorCallback(collect);
  cut({{0, 0}, {5, 0}, {0, 5}}, {0, 1, 2}, false);
  // The failed call counts as well as the single triangle, which makes 2.
  EXPECT_EQ(qv_Statistics.tesselatedPolys, 2);
}

TEST_F(TesselatorTest, MoreCornersThanTheRingHoldsAreRefused) {
  std::vector<std::array<float, 2>> xy;
  for (int i = 0; i < kTessMaxCorners + 1; ++i) {
    const double angle = -2 * M_PI * i / (kTessMaxCorners + 1);
    xy.push_back({static_cast<float>(1000 * std::cos(angle)), static_cast<float>(1000 * std::sin(angle))});
  }
  const std::vector<int32_t> order = identity(xy.size());
  // cut goes on after the refusal, so the winding check and the cut also have to cope with an
  // empty ring.
  cut(xy, order, true);
  EXPECT_EQ(gErrorCode, qv_MaxPolyDotNbrOverflow);
  EXPECT_TRUE(gTriangles.empty());
  EXPECT_EQ(qv_TesselatorCount(), 0);
}

}  // namespace
