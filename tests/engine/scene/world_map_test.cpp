// The 2D world map: fat rasters and the map built from a world's static instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "engine/base/errors.h"
#include "engine/scene/instance.h"
#include "engine/scene/instance_collector.h"
#include "engine/scene/visibility.h"
#include "engine/scene/world.h"
#include "engine/scene/world_map.h"
#include "tests/engine/support/scene_fixture.h"

namespace {

using scene_test::errorLog;

class WorldMapTest : public scene_test::SceneTest {};

struct Raster {
  std::vector<int32_t> spans = std::vector<int32_t>(2 * kFatRasterMaxRows, 12345);
  int32_t firstRow = -99;
  int32_t rowCount = -99;
  std::pair<int32_t, int32_t> row(int32_t r) const {
    return {spans[2 * (r - firstRow)], spans[2 * (r - firstRow) + 1]};
  }
};

Raster raster(std::vector<int32_t> dots, int32_t shift, bool clipping = false, int32_t clipMin = 0,
              int32_t clipLimit = 0, int32_t columns = 0) {
  Raster r;
  RasterizeFrustumOnMap(dots.data(), static_cast<int32_t>(dots.size() / 2), r.spans.data(), clipMin, clipLimit,
                        clipping, columns, 1 << shift, shift, &r.firstRow, &r.rowCount);
  return r;
}

TEST_F(WorldMapTest, SquareCoversItsCells) {
  // Corners on cell boundaries touch the next cell; corners just inside do not.
  Raster r = raster({0, 0, 95, 0, 95, 95, 0, 95, 40, 40, 0, 0, 95, 95, 10, 95}, 4);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(r.firstRow, 0);
  EXPECT_EQ(r.rowCount, 6);
  for (int32_t row = 0; row < 6; ++row) EXPECT_EQ(r.row(row), std::make_pair(0, 5)) << row;
  Raster touching = raster({-16, -16, 32, -16, 32, 32, -16, 32}, 4);
  EXPECT_EQ(touching.firstRow, -1);
  EXPECT_EQ(touching.rowCount, 4);
  EXPECT_EQ(touching.row(-1), std::make_pair(-1, 2));
}

TEST_F(WorldMapTest, SlantedEdgesCoverEveryCellTheyCross) {
  // A thin triangle along the diagonal: every cell the hypotenuse passes through is covered.
  Raster r = raster({0, 0, 160, 160, 0, 1}, 4);
  ASSERT_EQ(r.rowCount, 11);
  for (int32_t row = 0; row < 10; ++row) {
    // The outline runs close along x = y: it enters each row in the column before (or at) the row
    // number and leaves it in the next column.
    EXPECT_EQ(r.row(row).first, std::max(row - 1, 0)) << row;
    EXPECT_EQ(r.row(row).second, row + 1) << row;
  }
  // Coincident and collinear dots do not change the outline.
  Raster same = raster({0, 0, 160, 160, 0, 1, 0, 0, 80, 80, 160, 160}, 4);
  EXPECT_EQ(same.spans, r.spans);
}

TEST_F(WorldMapTest, RandomOutlinesContainEveryInnerPoint) {
  std::mt19937 random(8);
  std::uniform_int_distribution<int32_t> coordinate(-300, 300);
  for (int round = 0; round < 80; ++round) {
    std::vector<int32_t> dots;
    const int count = 3 + round % 6;
    for (int i = 0; i < 2 * count; ++i) dots.push_back(coordinate(random));
    const int32_t shift = round % 5 + 2;
    Raster r = raster(dots, shift);
    ASSERT_EQ(gErrorCode, 0);
    // Every dot and every lattice point inside the hull lies in a covered cell of its row.
    auto covered = [&](int64_t x, int64_t y) {
      const int32_t row = static_cast<int32_t>(y >> shift);
      if (row < r.firstRow || row >= r.firstRow + r.rowCount) return false;
      const int32_t cell = static_cast<int32_t>(x >> shift);
      return r.row(row).first <= cell && cell <= r.row(row).second;
    };
    for (int i = 0; i < count; ++i) ASSERT_TRUE(covered(dots[2 * i], dots[2 * i + 1])) << round;
    // The hull's edge lines: lines through two dots with every dot on one side (sign kept).
    struct Line {
      int64_t ax, ay, bx, by;
      int sign;
    };
    std::vector<Line> lines;
    for (int a = 0; a < count; ++a) {
      for (int b = 0; b < count; ++b) {
        const int64_t ax = dots[2 * a], ay = dots[2 * a + 1], bx = dots[2 * b], by = dots[2 * b + 1];
        if (ax == bx && ay == by) continue;
        bool positive = false;
        bool negative = false;
        for (int c = 0; c < count; ++c) {
          const int64_t s = (bx - ax) * (dots[2 * c + 1] - ay) - (by - ay) * (dots[2 * c] - ax);
          positive |= s > 0;
          negative |= s < 0;
        }
        if (positive != negative) lines.push_back({ax, ay, bx, by, positive ? 1 : -1});
      }
    }
    if (lines.empty()) continue;  // all dots on one line
    for (int64_t y = -300; y <= 300; y += 5) {
      for (int64_t x = -300; x <= 300; x += 5) {
        bool inside = true;
        for (const Line& l : lines) {
          const int64_t s = (l.bx - l.ax) * (y - l.ay) - (l.by - l.ay) * (x - l.ax);
          if (s * l.sign < 0) {
            inside = false;
            break;
          }
        }
        if (inside) {
          ASSERT_TRUE(covered(x, y)) << "round " << round << " point " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(WorldMapTest, ClippingKeepsRowsAndCellsInsideTheGrid) {
  // Entirely left of the grid: every row empty.
  Raster left = raster({-500, 10, -100, 10, -300, 200}, 6, true, 0, 256, 4);
  ASSERT_EQ(left.rowCount, 4);
  for (int32_t row = 0; row < 4; ++row) EXPECT_EQ(left.row(row), std::make_pair(-1, -1));
  // Wider than the grid and taller than the clip range.
  Raster wide = raster({-1000, -1000, 1000, -1000, 0, 1000}, 6, true, 0, 256, 4);
  ASSERT_EQ(wide.firstRow, 0);
  ASSERT_EQ(wide.rowCount, 4);
  for (int32_t row = 0; row < 4; ++row) EXPECT_EQ(wide.row(row), std::make_pair(0, 3));
  // Entirely above the clip range: no rows.
  Raster above = raster({0, 300, 10, 300, 5, 400}, 6, true, 0, 256, 4);
  EXPECT_EQ(above.rowCount, 0);

  raster({0, 0, 10, 0, 5, 5}, 6, true, 10, 10, 4);
  EXPECT_EQ(gErrorCode, qv_illegalZeroHeightInFatRaster);
  qv_ClearError();
  Raster tall = raster({0, 0, 10, 0, 5, 513 * 4}, 2);
  EXPECT_EQ(gErrorCode, qv_illegalHeightInBlocks);
  EXPECT_EQ(errorLog().values.back(), 514);
  EXPECT_EQ(tall.spans[0], 12345);  // nothing written
}

TEST_F(WorldMapTest, FatPathIsTheWidenedRectangle) {
  Raster r;
  const int32_t path[4] = {0, 0, 100, 0};
  RasterizeLineOnMap(path, 10, r.spans.data(), 0, 0, false, 0, 16, 4, &r.firstRow, &r.rowCount);
  ASSERT_EQ(gErrorCode, 0);
  // y from -10 to 10, x from -10 to 110.
  EXPECT_EQ(r.firstRow, -1);
  EXPECT_EQ(r.rowCount, 2);
  EXPECT_EQ(r.row(-1), std::make_pair(-1, 6));
  EXPECT_EQ(r.row(0), std::make_pair(-1, 6));
  // A zero-length path is widened along x; the half width is at least 2.
  const int32_t point[4] = {33, 33, 33, 33};
  RasterizeLineOnMap(point, 0, r.spans.data(), 0, 0, false, 0, 16, 4, &r.firstRow, &r.rowCount);
  EXPECT_EQ(r.firstRow, 1);
  EXPECT_EQ(r.rowCount, 2);
  EXPECT_EQ(r.row(2), std::make_pair(1, 2));
}

TEST_F(WorldMapTest, EmptyStaticListGivesNoMap) {
  qv_World* w = world();
  w->mapType = kWorldMap2D;
  w->mapBlockSize = 2048;
  qv_WorldDone(w);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(w->mapType, kWorldMapNone);
  EXPECT_EQ(w->worldMap, nullptr);
  EXPECT_EQ(w->done, 1);

  qv_World* unset = world();
  unset->mapType = kWorldMap2D;
  qv_WorldDone(unset);
  EXPECT_EQ(gErrorCode, qv_MissingWorldMapBlockSize);
}

TEST_F(WorldMapTest, InstancesAreBurnedIntoEveryCellTheyOverlap) {
  qv_World* w = world();
  qv_Shape* box = boxShape(-1, 1, -1, 1, 0, 2);
  // A big instance around (0, 0) spanning four cells of 64, a small one in a single cell.
  qv_Instance* big = instance(box, 0, 0, 0, 0, kInstanceDisplaceable);
  big->scale[0] = big->scale[1] = big->scale[2] = 20.0f;
  qv_CalcInstanceRadius(big);
  qv_Instance* small = instance(box, 100, 100, 5, 0, kInstanceDisplaceable);
  for (qv_Instance* i : {big, small}) qv_AttachInstanceToWorld(w, i);
  w->mapType = kWorldMap2D;
  w->mapBlockSize = 100;  // cells of 64
  qv_WorldDone(w);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_NE(w->worldMap, nullptr);
  qv_WorldMap info;
  qv_Get2DWorldMapInfo(w, &info);
  EXPECT_EQ(info.blockSize, 64);
  EXPECT_EQ(info.blockShift, 6);
  EXPECT_EQ(info.originX, -64);
  EXPECT_EQ(info.originY, -64);
  EXPECT_EQ(info.hBlocks, 3);
  EXPECT_EQ(info.vBlocks, 3);
  EXPECT_EQ(info.rowLimit, info.vBlocks * 64);

  // Map-relative points: the big one in all four cells around the origin, the small one alone.
  for (auto [x, y] : {std::pair{10, 10}, {70, 10}, {10, 70}, {70, 70}}) {
    EXPECT_EQ(qv_GetMapCellShape(w, x, y, -1), big) << x << "," << y;
  }
  EXPECT_EQ(qv_GetMapCellShape(w, 164, 164, -1), small);
  EXPECT_EQ(qv_GetMapCellShape(w, 140, 10, -1), nullptr);
  EXPECT_EQ(qv_GetMapCellShape(w, -5, 10, -1), nullptr);
  EXPECT_EQ(qv_GetMapCellMaxHeight(w, 164, 164, -1), static_cast<int32_t>(small->radius + 5.0f));
  EXPECT_EQ(qv_GetMapCellMaxHeight(w, 140, 10, -1), INT32_MIN);

  // Group filtering.
  w->groupFilter = 1;
  small->collisionGroups = 4;
  EXPECT_EQ(qv_GetMapCellShape(w, 164, 164, 2), nullptr);
  EXPECT_EQ(qv_GetMapCellShape(w, 164, 164, 6), small);

  // Around a point: each instance once, however many cells hold it.
  std::vector<qv_Instance> items(8);
  gCollisionInstances.items = items.data();
  gCollisionInstances.capacity = 8;
  w->groupFilter = 0;
  EXPECT_EQ(qv_CollectMapShapesAround(w, 64, 64, 64, -1), 1);
  EXPECT_EQ(gCollisionInstances.count, 1);
  EXPECT_EQ(qv_CollectMapShapesAround(w, 96, 96, 96, -1), 2);
  EXPECT_EQ(qv_CollectMapShapesAround(w, 96, 96, 16, -1), 0);
  gCollisionInstances.items = nullptr;
  gCollisionInstances.capacity = 0;

  qv_World* bare = world();
  qv_GetMapCellShape(bare, 0, 0, -1);
  EXPECT_EQ(gErrorCode, qv_CollectNeeds2DWorldMap);
}

}  // namespace
