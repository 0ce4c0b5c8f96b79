/*
 * Checks distances between points, lines and segments, then a 2D segment crossing test, against
 * small hand-worked geometry. The fixture starts the engine before a test and shuts it down
 * afterwards, since distances go through a table-based square root that needs the engine running.
 * For that reason distances are compared with a tolerance rather than exactly.
 */
#include <gtest/gtest.h>

#include "engine/base/engine_distance.h"
#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "tests/doubles/game_doubles.h"

namespace {

class EngineDistanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    qv_InitQARV();  // the table square root
    // A failed start skips the test body, but TearDown still runs.
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    qv_ExitQARV();
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }
};

TEST_F(EngineDistanceTest, PointDistanceAndRadius) {
  const float a[3] = {1, 2, 3};
  const float b[3] = {4, 6, 3};
  // The difference is (3, 4, 0), so the true distance is 5; the allowance is one part in 1024.
  EXPECT_NEAR(qv_PointDistance(a, b), 5.0f, 5.0f / 1024);
  EXPECT_TRUE(qv_PointsWithinRadius(a, b, 5.0f));
  EXPECT_FALSE(qv_PointsWithinRadius(a, b, 4.9f));
  EXPECT_EQ(qv_PointDistance(a, nullptr), 0.0f);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(EngineDistanceTest, LineAndSegmentTests) {
  const float p[3] = {0, 0, 0};
  const float dir[3] = {1, 0, 0};
  const float q[3] = {7, 3, 4};
  // Of the offset (7, 3, 4), 7 lies along the line, leaving (3, 4) across it and a distance of 5.
  EXPECT_NEAR(qv_PointLineDistance(p, dir, q), 5.0f, 5.0f / 1024);
  const float radius = 4.5f;
  EXPECT_TRUE(qv_PointBeyondLineRadius(p, dir, q, &radius));
  const float wide = 5.5f;
  EXPECT_FALSE(qv_PointBeyondLineRadius(p, dir, q, &wide));

  struct Case {
    float point[3];
    float length;
    float radius;
    bool near;
    // The position along the direction, rounded to the nearest whole number: 7.4 gives 7 and -2.6
    // gives -3.
    int32_t projection;
  };
  const Case cases[] = {
      {{7.4f, 1, 0}, 10, 2, true, 7},     // beside the segment
      {{7.6f, 3, 0}, 10, 2, false, 8},    // too far from the line
      {{-2.6f, 0, 0}, 10, 2, false, -3},  // before the start by more than the radius
      {{-1.6f, 0, 0}, 10, 2, true, -2},
      {{12.0f, 0, 0}, 10, 2, true, 12},   // past the end within the radius
      {{12.6f, 0, 0}, 10, 2, false, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point[0]);
    // Starts at a value no case expects, which shows that the projection is written even when the
    // answer is false.
    int32_t projection = 99;
    EXPECT_EQ(qv_PointNearSegment(p, c.point, dir, &c.length, c.radius, &projection), c.near);
    EXPECT_EQ(projection, c.projection);
  }
}

TEST_F(EngineDistanceTest, SegmentIntersection2D) {
  struct Case {
    float a1[2], a2[2], b1[2], b2[2];
    bool meet;
  };
  // In the second case the lines meet at x = 2.5, inside the first segment but outside the
  // second's range of 5 to 9.
  const Case cases[] = {
      {{0, 0}, {4, 4}, {0, 4}, {4, 0}, true},     // crossing
      {{0, 0}, {4, 4}, {5, 0}, {9, -4}, false},   // lines cross outside the segments
      {{0, 0}, {4, 0}, {1, 1}, {5, 1}, false},    // parallel
      {{0, 0}, {4, 0}, {2, 0}, {6, 0}, false},    // parallel and overlapping: still false
      {{2, -1}, {2, 1}, {0, 0}, {4, 0}, true},    // a vertical
      {{0, 0}, {4, 0}, {2, -1}, {2, 1}, true},    // b vertical
      {{2, 1}, {2, 3}, {0, 0}, {4, 0}, false},    // vertical above the other
      {{2, -1}, {2, 1}, {3, -1}, {3, 1}, false},  // both vertical
      {{0, 0}, {2, 2}, {2, 2}, {4, 0}, true},     // touching at an end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv_Test2DSegIntersection(c.a1, c.a2, c.b1, c.b2), c.meet)
        << c.a1[0] << "," << c.a1[1] << " " << c.b1[0] << "," << c.b1[1];
  }
}

}  // namespace
