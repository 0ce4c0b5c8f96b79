// Height and triangle queries against the planes of the grid's triangles.
#include <cmath>

#include <gtest/gtest.h>

#include "game/world/terrain.h"
#include "tests/game/support/terrain_test_support.h"

namespace {

using terrain_test::Random;

constexpr int32_t kQueryGrid = 33;      // two tiles of 16 cells per side
constexpr float kQueryWorld = 2048.0f;  // cell 64

float fieldHeight(int32_t c, int32_t r) {
  return static_cast<float>((c * 37 + r * 91) % 113) * 3.0f - 100.0f + static_cast<float>(c * c) * 0.25f;
}

struct QueriesFixture : ::testing::Test {
  void SetUp() override {
    grid = terrain_test::makeGrid(kQueryGrid, 17, kQueryWorld);
    terrain_test::buildField(grid, fieldHeight);
  }
  TerrainGrid grid;

  // The height of a sample as the queries see it: 0 outside the grid.
  static double h(int32_t c, int32_t r) {
    return c < 0 || r < 0 || c >= kQueryGrid || r >= kQueryGrid ? 0.0 : static_cast<double>(fieldHeight(c, r));
  }
  // The plane through three (column, row) samples at (x, y), in double precision.
  static double plane(const int32_t s[3][2], double x, double y) {
    const double cell = kQueryWorld / (kQueryGrid - 1);
    double p[3][3];
    for (int i = 0; i < 3; ++i) {
      p[i][0] = s[i][0] * cell;
      p[i][1] = s[i][1] * cell;
      p[i][2] = h(s[i][0], s[i][1]);
    }
    const double ux = p[1][0] - p[0][0], uy = p[1][1] - p[0][1], uz = p[1][2] - p[0][2];
    const double vx = p[2][0] - p[0][0], vy = p[2][1] - p[0][1], vz = p[2][2] - p[0][2];
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return p[0][2] - (nx * (x - p[0][0]) + ny * (y - p[0][1])) / nz;
  }
  // The analytic height under (x, y): the diagonal rule picks the triangle.
  static double expected(double x, double y) {
    const double cell = kQueryWorld / (kQueryGrid - 1);
    const int32_t c = static_cast<int32_t>(std::floor(x / cell)), r = static_cast<int32_t>(std::floor(y / cell));
    const double fx = x - c * cell, fy = y - r * cell;
    if (fy > fx) {
      const int32_t s[3][2] = {{c, r}, {c + 1, r + 1}, {c, r + 1}};
      return plane(s, x, y);
    }
    const int32_t s[3][2] = {{c, r}, {c + 1, r}, {c + 1, r + 1}};
    return plane(s, x, y);
  }
};

TEST_F(QueriesFixture, HeightsAreThePlanesOfTheTrianglesEverywhere) {
  Random random(9);
  for (int i = 0; i < 20000; ++i) {
    // Across the whole grid, its last row and column and a margin beyond every side.
    const float x = random.uniform(-200.0f, kQueryWorld + 200.0f), y = random.uniform(-200.0f, kQueryWorld + 200.0f);
    const double want = expected(x, y);
    EXPECT_NEAR(terrainHeightUnder(Vector3{x, y, 0.0f}), want, 2e-3 * (1.0 + std::fabs(want))) << x << ", " << y;
    EXPECT_NEAR(terrainHeightAt(x, y), want, 2e-3 * (1.0 + std::fabs(want))) << x << ", " << y;
    if (HasFailure()) return;
  }
}

TEST_F(QueriesFixture, SamplesDiagonalAndEdgeRows) {
  const float cell = grid.cell;
  // On a sample: its height, including the last grid line and the far corner.
  for (int32_t c : {0, 5, 31, 32}) {
    for (int32_t r : {0, 7, 31, 32}) {
      EXPECT_FLOAT_EQ(terrainHeightUnder(Vector3{c * cell, r * cell, 0.0f}), fieldHeight(c, r)) << c << "," << r;
    }
  }
  // On the diagonal (fx = fy): the second triangle, whose plane there is the diagonal's line.
  const float onDiagonal = terrainHeightUnder(Vector3{3 * cell + 20.0f, 4 * cell + 20.0f, 0.0f});
  EXPECT_NEAR(onDiagonal, fieldHeight(3, 4) + (fieldHeight(4, 5) - fieldHeight(3, 4)) * 20.0f / 64.0f, 1e-3f);
  // In the last cell of the grid the heights are the drawn ones, not 0.
  const float x = 31 * cell + 40.0f, y = 31 * cell + 10.0f;
  EXPECT_NEAR(terrainHeightUnder(Vector3{x, y, 0.0f}), expected(x, y), 1e-3);
  EXPECT_FLOAT_EQ(terrainGridHeight(32, 32), fieldHeight(32, 32));
  // Beyond the grid the missing samples count 0.
  EXPECT_EQ(terrainGridHeight(33, 0), 0.0f);
  EXPECT_EQ(terrainGridHeight(-1, 5), 0.0f);
  EXPECT_EQ(terrainHeightUnder(Vector3{5000.0f, 5000.0f, 0.0f}), 0.0f);
  EXPECT_EQ(terrainHeightAt(-1e30f, 1e30f), 0.0f);
}

TEST_F(QueriesFixture, IntegerHeightsTruncateTowardZero) {
  terrainTile(0, 0)->cells[1].height = -2.75f;
  terrainTile(0, 0)->cells[2].height = 2.75f;
  EXPECT_EQ(terrainGridHeightInt(1, 0), -2);
  EXPECT_EQ(terrainGridHeightInt(2, 0), 2);
  EXPECT_EQ(terrainGridHeightInt(40, 0), 0);
}

TEST_F(QueriesFixture, MarkedTrianglesHaveNoGround) {
  const float cell = grid.cell;
  // Cell (4, 6): its lower-right triangle (4, 6), (5, 6), (5, 7) all marked.
  for (auto [c, r] : {std::pair{4, 6}, std::pair{5, 6}, std::pair{5, 7}}) {
    terrainTile(c / 16, r / 16)->cells[c % 16 + (r % 16) * 17].type = static_cast<uint8_t>(c == 5 && r == 7 ? 2 : 1);
  }
  EXPECT_TRUE(isTerrainCellMarked(5, 7));
  EXPECT_FALSE(isTerrainCellMarked(4, 7));
  const Vector3 lowerRight{4 * cell + 40.0f, 6 * cell + 10.0f, 0.0f};
  const Vector3 upperLeft{4 * cell + 10.0f, 6 * cell + 40.0f, 0.0f};
  EXPECT_EQ(terrainHeightUnder(lowerRight), -100000.0f);
  EXPECT_NE(terrainHeightUnder(upperLeft), -100000.0f);  // (4, 7) is not marked
  EXPECT_NEAR(terrainHeightAt(lowerRight.x, lowerRight.y), expected(lowerRight.x, lowerRight.y), 1e-3);
}

TEST_F(QueriesFixture, TriangleCornersAreLiftedFiveUnitsAndRunCounterClockwise) {
  const float cell = grid.cell;
  Vector3 corners[3];
  ASSERT_TRUE(terrainTriangleUnder(Vector3{2 * cell + 10.0f, 3 * cell + 30.0f, 0.0f}, corners));
  EXPECT_EQ(corners[0].x, 2 * cell);
  EXPECT_EQ(corners[0].y, 3 * cell);
  EXPECT_EQ(corners[1].x, 3 * cell);
  EXPECT_EQ(corners[1].y, 4 * cell);
  EXPECT_EQ(corners[2].x, 2 * cell);
  EXPECT_EQ(corners[2].y, 4 * cell);
  EXPECT_FLOAT_EQ(corners[1].z, fieldHeight(3, 4) + 5.0f);
  ASSERT_TRUE(terrainTriangleUnder(Vector3{2 * cell + 30.0f, 3 * cell + 30.0f, 0.0f}, corners));  // on the diagonal
  EXPECT_EQ(corners[0].x, 3 * cell);
  EXPECT_EQ(corners[0].y, 3 * cell);
  EXPECT_EQ(corners[2].x, 2 * cell);
  EXPECT_EQ(corners[2].y, 3 * cell);
  for (const Vector3* c : {corners}) {
    const float area = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[1].y - c[0].y) * (c[2].x - c[0].x);
    EXPECT_GT(area, 0.0f);
  }
  ASSERT_TRUE(terrainTriangleUnder(Vector3{-10.0f, -30.0f, 0.0f}, corners));
  EXPECT_EQ(corners[0].z, 5.0f);
}

TEST(TerrainQueries, WithoutAFieldEverythingIsFlatAndNothingIsRead) {
  releaseTerrainField();
  EXPECT_EQ(terrainHeightUnder(Vector3{10.0f, 10.0f, 0.0f}), 0.0f);
  EXPECT_EQ(terrainHeightAt(10.0f, 10.0f), 0.0f);
  EXPECT_FALSE(isTerrainCellMarked(0, 0));
  EXPECT_EQ(terrainGridHeight(0, 0), 0.0f);
}

}  // namespace

namespace {

TEST_F(QueriesFixture, TheQueriesNothingAsksYet) {
  const float cell = grid.cell;  // 64; tile span 1024
  // Integer positions: the sample at (position mod span) / 64 of the tile, truncated; 0 outside.
  EXPECT_EQ(terrainHeightAtWorld(3 * 64 + 10, 5 * 64 + 63), static_cast<int32_t>(fieldHeight(3, 5)));
  EXPECT_EQ(terrainHeightAtWorld(1024 + 2 * 64, 64), static_cast<int32_t>(fieldHeight(18, 1)));
  EXPECT_EQ(terrainScaledHeightAtWorld(64, 64), static_cast<int32_t>(fieldHeight(1, 1)) * 64);
  EXPECT_EQ(terrainHeightAtWorld(-1, 10), 0);
  EXPECT_EQ(terrainHeightAtWorld(2048, 10), 0);
  // A segment through the ground, and one far above it.
  const float ground = terrainHeightAt(500.0f, 500.0f);
  EXPECT_TRUE(terrainSegmentBelowGround(Vector3{0.0f, 0.0f, ground - 500.0f}, Vector3{1000.0f, 1000.0f, ground - 500.0f}));
  EXPECT_FALSE(terrainSegmentBelowGround(Vector3{0.0f, 0.0f, 5000.0f}, Vector3{1000.0f, 1000.0f, 5000.0f}));
  // Bilinear over the cell's four samples.
  const float h = terrainBilinearHeight(2 * cell + 16.0f, 7 * cell + 48.0f);
  const float want = (fieldHeight(2, 7) * 0.75f + fieldHeight(3, 7) * 0.25f) * 0.25f +
                     (fieldHeight(2, 8) * 0.75f + fieldHeight(3, 8) * 0.25f) * 0.75f;
  EXPECT_NEAR(h, want, 1e-3f);
  // The unlifted triangle, and its answer over marked samples.
  Vector3 corners[3];
  const Vector3 point{4 * cell + 40.0f, 6 * cell + 10.0f, 0.0f};
  EXPECT_TRUE(terrainTriangleUnderUnlifted(point, corners));
  EXPECT_FLOAT_EQ(corners[1].z, fieldHeight(5, 7));
  setTerrainSampleType(4, 6, 1);
  setTerrainSampleType(5, 6, 1);
  setTerrainSampleType(5, 7, 2);
  EXPECT_FALSE(terrainTriangleUnderUnlifted(point, corners));
  EXPECT_EQ(terrainSampleType(5, 7), 2);
  // Set and get, and samples that do not exist are left alone.
  setTerrainSampleHeight(32, 32, 7.5f);
  EXPECT_EQ(terrainSampleHeight(32, 32), 7.5f);
  setTerrainSampleHeight(33, 0, 1.0f);
  EXPECT_EQ(terrainSampleHeight(33, 0), 0.0f);
}

TEST_F(QueriesFixture, MarkedGapsAreFilledBetweenTypeOneSamples) {
  // Column 10: type 1 at rows 2 and 6, type 2 between: filled. Row 20: a type-0 sample breaks the run.
  for (int r = 2; r <= 6; ++r) setTerrainSampleType(10, r, r == 2 || r == 6 ? 1 : 2);
  setTerrainSampleHeight(10, 2, 0.0f);
  setTerrainSampleHeight(10, 6, 40.0f);
  setTerrainSampleType(3, 20, 1);
  setTerrainSampleType(4, 20, 2);
  setTerrainSampleType(5, 20, 0);
  setTerrainSampleType(6, 20, 1);
  const float untouched = terrainSampleHeight(4, 20);
  fillMarkedTerrainGaps();
  EXPECT_EQ(terrainSampleHeight(10, 3), 10.0f);
  EXPECT_EQ(terrainSampleHeight(10, 4), 20.0f);
  EXPECT_EQ(terrainSampleHeight(10, 5), 30.0f);
  EXPECT_EQ(terrainSampleHeight(4, 20), untouched);
}

}  // namespace
