// Visibility: the frustum, the visible-instance list through the 2D world map against a brute-force
// pass of the same per-instance test, generators, and the game's hook once per copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/color_port.h"
#include "engine/scene/generator.h"
#include "engine/scene/instance.h"
#include "engine/scene/instance_collector.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"
#include "engine/scene/world.h"
#include "engine/scene/world_map.h"
#include "engine/soft/soft_color_port.h"
#include "tests/doubles/game_doubles.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

// Checks which instances end up in gVisibleInstances, by comparing the engine's result with slower
// independent calculations. A test adds instances, calls qv_WorldDone to build the map, sets up a
// view port with view(), then runs qv_CalcViewFrustum before qv_CalcViewPortVisibility, because
// the second relies on the frustum of the first. Instances are recognised by clientRef, as the
// list holds copies. Grid results are compared with the per-instance sphere test over the whole
// world, and generator tiles with a separating-axis test on the frustum's outline. The collision
// path list is checked in the same manner.
constexpr int32_t kMaterial = 1;
constexpr int kGrid = 50;            // 50 x 50 static instances
constexpr float kSpacing = 400.0f;   // from -10000 on
// Lies far above the grid's references 1 to 2500, so tiles can be picked out of a mixed visible
// list.
constexpr intptr_t kTileRefBase = 1000000;

// One view to test; the defaults are a quarter-turn field of view, a far distance of 20000 and no
// size culling. The name appears in failure traces.
struct Camera {
  const char* name;
  qv_Pos pos;
  uint16_t fieldOfView = 16384;
  float yon = 20000.0f;
  uint8_t sizeCulling = 0;
  int16_t minPixelSize = 0;
};

// The generator's tiles: cells of 1024 from -20 to 19 in x and y, one flat tile each.
struct TileGenerator {
  // One instance serves for every tile: its position and reference are overwritten between calls,
  // which works because the visible list holds copies.
  qv_Instance tile;
  std::vector<int32_t> calls;  // rows handed over per call
  static constexpr int32_t kFirstCell = -20;
  static constexpr int32_t kCellLimit = 20;
  static constexpr int32_t kBlock = 1024;
};
// The generator callback has no other route to the fixture's tiles. SetUp points this at them and
// TearDown clears it, so emitTiles may run only in between.
TileGenerator* gTiles = nullptr;

// Emits one tile for each cell handed over. Row k of the raster is cell row firstRow + k, and its
// two entries are the first and last column, both included.
void emitTiles(qv_Generator* generator) {
  gTiles->calls.push_back(generator->rowCount);
  // Stops at the first error, so a failed emission is not followed by more.
  for (int32_t k = 0; k < generator->rowCount && gErrorCode == 0; ++k) {
    const int32_t row = generator->firstRow + k;
    if (row < TileGenerator::kFirstCell || row >= TileGenerator::kCellLimit) continue;
    for (int32_t x = generator->raster[2 * k]; x <= generator->raster[2 * k + 1]; ++x) {
      if (x < TileGenerator::kFirstCell || x >= TileGenerator::kCellLimit) continue;
      qv_Instance& t = gTiles->tile;
      // Adding 0.5 places the tile at the cell's centre: column -20 gives -19.5 * 1024 = -19968.
      t.pos.x = (static_cast<float>(x) + 0.5f) * TileGenerator::kBlock;
      t.pos.y = (static_cast<float>(row) + 0.5f) * TileGenerator::kBlock;
      // With 100 added, row and column lie in 80 to 119, so no two cells share a reference. Column
      // 3 in row -2 gives 1000000 + 98000 + 103 = 1098103.
      t.clientRef = kTileRefBase + (row + 100) * 1000 + (x + 100);
      qv_GenerateInstance(generator, &t);
    }
  }
}


// Whether the convex outline of the points meets the square [x0, x0 + size] x [y0, y0 + size]: its
// inside only (`strict`: touching does not count) or anywhere. Separating axes: x, y and the normal
// of every line through two points with all points on one side.
bool outlineMeetsSquare(const std::vector<std::pair<int64_t, int64_t>>& points, int64_t x0, int64_t y0, int64_t size,
                        bool strict) {
  // The x and y axes are the normals of the square's own edges; the outline's edge normals are
  // added below.
  std::vector<std::pair<int64_t, int64_t>> axes = {{1, 0}, {0, 1}};
  for (const auto& a : points) {
    for (const auto& b : points) {
      // Equal points would give the axis (0, 0), on which everything projects to 0, and the strict
      // test would then report a separation that does not exist.
      if (a == b) continue;
      bool positive = false;
      bool negative = false;
      for (const auto& c : points) {
        // The sign of this cross product tells on which side of the line from a to b the point c
        // lies; 0 means on the line.
        const int64_t side = (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
        positive |= side > 0;
        negative |= side < 0;
      }
      // Points on both sides mean the line crosses the interior and is no edge. If all points are
      // in one line, both flags stay false and the normal is still added, which covers a flat
      // outline.
      if (!(positive && negative)) axes.push_back({-(b.second - a.second), b.first - a.first});
    }
  }
  const std::pair<int64_t, int64_t> square[4] = {{x0, y0}, {x0 + size, y0}, {x0, y0 + size}, {x0 + size, y0 + size}};
  for (const auto& axis : axes) {
    int64_t pMin = INT64_MAX, pMax = INT64_MIN, sMin = INT64_MAX, sMax = INT64_MIN;
    for (const auto& p : points) {
      const int64_t v = p.first * axis.first + p.second * axis.second;
      pMin = std::min(pMin, v);
      pMax = std::max(pMax, v);
    }
    for (const auto& q : square) {
      const int64_t v = q.first * axis.first + q.second * axis.second;
      sMin = std::min(sMin, v);
      sMax = std::max(sMax, v);
    }
    // An outline ending at x = 1024 and a square starting there are apart when strict and meet
    // otherwise. One separating axis is enough to decide.
    if (strict ? (pMax <= sMin || sMax <= pMin) : (pMax < sMin || sMax < pMin)) return false;
  }
  // Two convex shapes with no separating axis among their edge normals do meet.
  return true;
}

class VisibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ClearError();
    // The test back end and the preferences are put in place before the engine is started below.
    qv_UseTestBackEnd(qv_kRendererOpenGL);
    qv_AppPrefsRecord prefs;
    prefs.rendererKind = qv_kRendererOpenGL;
    prefs.procPrimBufferSize = 2048000;
    prefs.maxProjDots = 40000;
    prefs.maxVisShapes = 10000;
    prefs.maxInstances = 4000;
    prefs.maxProjPrims = 15000;
    // No collision buffer is requested here; the collision test lends gCollisionInstances an array
    // of its own.
    prefs.collisionBufferSize = 0;
    ASSERT_TRUE(qv_SetAppPrefs(&prefs));
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
    qv_ReleaseAllMaterials();
    qv_ReleaseAllTextures();
    shape_test::defineMaterial(kMaterial, -1);

    qv_InitColorPort(&colorPort_);
    ASSERT_TRUE(qv_NewColorPort(&colorPort_));
    qv_SetColorPort(&colorPort_);
    qv_InitWorld(&world_);
    qv_NewWorld(&world_);
    // Map type and cell size have to be set before qv_WorldDone, which builds the map.
    world_.mapType = kWorldMap2D;
    world_.mapBlockSize = 2048;
    gTiles = &tiles_;
  }

  void TearDown() override {
    // A test may end with an expected error still pending, so it is cleared before anything is
    // released.
    qv_ClearError();
    // Each release is guarded by a state check, because a test may stop early or never build a
    // map.
    if (world_.worldMap != nullptr) qv_Dispose2DWorldMap(&world_);
    for (qv_Shape& s : shapes_) {
      if (s.state == kShapeCreated) qv_ReleaseShape(&s);
    }
    if (colorPort_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&colorPort_);
    qv_ClearError();
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_SetBackEndProcs(qv_kRendererOpenGL, nullptr);
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
    gTiles = nullptr;
  }

  // Builds a rectangle of two triangles that rises from z = 0 at y = -half to z = height at y =
  // +half; with height 0 it is a flat tile.
  qv_Shape* box(float half, float height) {
    dots_.push_back(shape_test::makeDots({{-half, -half, 0}, {half, -half, 0}, {half, half, height}, {-half, half, height}}));
    prims_.push_back(shape_test::StreamBuilder().texTri(kMaterial, {0, 1, 2}).texTri(kMaterial, {0, 2, 3}).build());
    shapes_.emplace_back();
    // EXPECT is used because ASSERT cannot appear in a function that returns a value.
    EXPECT_TRUE(shape_test::createShape(&shapes_.back(), dots_.back(), prims_.back()));
    return &shapes_.back();
  }

  qv_Instance* add(qv_Shape* shape, float x, float y, float z, bool dynamic, intptr_t ref) {
    instances_.emplace_back();
    qv_Instance* i = &instances_.back();
    std::memset(i, 0, sizeof *i);
    qv_InitInstance(i);
    i->shape = shape;
    i->pos = qv_Pos{x, y, z, {0, 0, 0}};
    // Clearing the flag before creation makes the instance static.
    if (!dynamic) i->flags &= static_cast<uint8_t>(~kInstanceDisplaceable);
    i->clientRef = ref;
    EXPECT_TRUE(qv_NewInstance(i));
    qv_AttachInstanceToWorld(&world_, i);
    return i;
  }

  // About 2,500 rotatable static instances of three sizes on a grid, a few inactive.
  void buildGrid() {
    qv_Shape* sizes[3] = {box(10, 30), box(60, 100), box(300, 200)};
    for (int gy = 0; gy < kGrid; ++gy) {
      for (int gx = 0; gx < kGrid; ++gx) {
        // Numbers the grid row by row; the reference is k + 1. For gx 3 and gy 2, k is 103, which
        // gives the middle size at x -8761, y -9171, z 211.
        const int k = gy * kGrid + gx;
        qv_Instance* i = add(sizes[(k * 7) % 3], -10000.0f + gx * kSpacing + (k % 5) * 13.0f,
                             -10000.0f + gy * kSpacing + (k % 3) * 29.0f, static_cast<float>((k * 37) % 400), false,
                             k + 1);
        // Switched off after being attached, so 61 instances stay in the world and the visibility
        // pass has to skip them by their flag.
        if (k % 41 == 0) i->flags &= static_cast<uint8_t>(~kInstanceActive);
      }
    }
    // Has to follow the static instances, since the map is built here from what the world already
    // holds.
    qv_WorldDone(&world_);
    ASSERT_EQ(gErrorCode, 0);
    ASSERT_NE(world_.worldMap, nullptr);
  }

  // Prepares viewPort_ only; the caller still has to compute the frustum. A failed ASSERT here
  // leaves just this helper, so callers check gErrorCode themselves.
  void view(const Camera& c) {
    qv_InitViewPort(&viewPort_);
    viewPort_.width = 640;
    viewPort_.height = 480;
    viewPort_.rowBytes = 1280;
    viewPort_.world = &world_;
    viewPort_.camera = c.pos;
    viewPort_.fieldOfView = c.fieldOfView;
    viewPort_.yon = c.yon;
    viewPort_.sizeCulling = c.sizeCulling;
    viewPort_.minPixelSize = c.minPixelSize;
    qv_NewViewPort(&viewPort_);
    ASSERT_EQ(gErrorCode, 0);
  }

  // The references of the visible list, sorted; duplicates are reported.
  std::vector<intptr_t> visibleRefs() {
    std::vector<intptr_t> refs;
    for (int32_t k = 0; k < gVisibleInstances.count; ++k) refs.push_back(gVisibleInstances.items[k].clientRef);
    std::sort(refs.begin(), refs.end());
    // Sorting puts equal references side by side, so comparing neighbours finds every duplicate.
    EXPECT_EQ(std::adjacent_find(refs.begin(), refs.end()), refs.end()) << "an instance was listed twice";
    return refs;
  }

  // The same per-instance test over every active instance of the world, without the map.
  std::vector<intptr_t> bruteForce() {
    std::vector<intptr_t> refs;
    for (qv_Instance& i : instances_) {
      if ((i.flags & kInstanceActive) == 0) continue;
      // Reads the frustum stored in viewPort_, so qv_CalcViewFrustum must have run for the current
      // camera. Generated tiles are not in instances_ and never appear here.
      if (qv_SphereVisible(&viewPort_, &i, viewPort_.sizeCulling != 0)) refs.push_back(i.clientRef);
    }
    std::sort(refs.begin(), refs.end());
    return refs;
  }

  qv_ColorPort colorPort_{};
  qv_World world_{};
  qv_ViewPort viewPort_{};
  TileGenerator tiles_{};
  // Deques keep their elements in place when they grow at the end, so the pointers handed out by
  // box() and add() stay valid.
  std::deque<std::vector<qv_Dot>> dots_;
  std::deque<std::vector<qv_Prim>> prims_;
  std::deque<qv_Shape> shapes_;
  std::deque<qv_Instance> instances_;
};

// Angles are 16-bit fractions of a turn, 0x4000 being a quarter. The first is 0 toward +y and
// grows toward west, so -0x2000 looks north-east; the casts wrap negative values.
const Camera kCameras[] = {
    {"centre, north", {0, 0, 100, {0, 0, 0}}},
    {"corner, north-east, tilted down", {-12000, -12000, 300, {static_cast<uint16_t>(-0x2000), static_cast<uint16_t>(-0x0800), 0}}},
    {"west edge, looking east, rolled", {-11000, 1000, 50, {static_cast<uint16_t>(-0x4000), 0, 0x1800}}},
    {"inside, south-west, wide and short", {3000, 2000, 20, {0x6000, 0, 0}}, 0x6000, 4000.0f},
    {"inside, narrow", {-2000, -5000, 10, {0x0400, 0x0100, 0}}, 0x0C00},
    {"high above, looking straight down", {1500, -700, 6000, {0x1000, static_cast<uint16_t>(-0x4000), 0}}},
    {"outside, looking away", {0, -30000, 100, {0x8000, 0, 0}}},
    {"inside, size culling", {500, 500, 150, {0x2400, 0, 0}}, 16384, 20000.0f, 1, 3},
};

TEST_F(VisibilityTest, MapGivesTheBruteForceSetForEveryCamera) {
  buildGrid();
  ASSERT_EQ(instances_.size(), 2500u);
  for (const Camera& c : kCameras) {
    SCOPED_TRACE(c.name);
    view(c);
    qv_CalcViewFrustum(&viewPort_);
    qv_CalcViewPortVisibility(&viewPort_);
    ASSERT_EQ(gErrorCode, 0);
    const std::vector<intptr_t> viaMap = visibleRefs();
    const std::vector<intptr_t> expected = bruteForce();
    EXPECT_EQ(viaMap, expected);
    // The camera looking away may see nothing. For the others, these bounds keep the comparison
    // from passing on an empty list or on one holding everything.
    if (std::string(c.name).find("outside") == std::string::npos) {
      EXPECT_GT(expected.size(), 10u);
      EXPECT_LT(expected.size(), 2500u);
    }
    // The game's hook sees every copy once.
    game_doubles::state() = game_doubles::State{};
    VisibleShapeScan(true);
    ASSERT_EQ(game_doubles::state().visibleInstanceCalls, gVisibleInstances.count);
    for (int32_t k = 0; k < gVisibleInstances.count; ++k) {
      // The pointers must match, not just the contents: the hook gets the list's own copies, in
      // list order.
      EXPECT_EQ(game_doubles::state().visibleInstances[k], &gVisibleInstances.items[k]);
    }
    qv_ReleaseViewPort(&viewPort_);
  }
}

TEST_F(VisibilityTest, RenderCallsTheHookOncePerCopy) {
  buildGrid();
  // A dynamic instance and a hierarchy moved this frame join the static ones.
  qv_Instance* mover = add(&shapes_[0], 0, 3000, 0, true, 9001);
  view(kCameras[0]);
  qv_SetInstancePos(mover, 10, 2000, 0);
  // Runs the whole frame, so the test makes no frustum or visibility call of its own.
  qv_RenderViewPort(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);
  const std::vector<intptr_t> refs = visibleRefs();
  EXPECT_TRUE(std::binary_search(refs.begin(), refs.end(), 9001));
  EXPECT_EQ(game_doubles::state().visibleInstanceCalls, gVisibleInstances.count);
  std::set<qv_Instance*> distinct(game_doubles::state().visibleInstances.begin(),
                                  game_doubles::state().visibleInstances.end());
  // As many distinct pointers as calls means that no copy was passed twice.
  EXPECT_EQ(distinct.size(), static_cast<size_t>(gVisibleInstances.count));
}

TEST_F(VisibilityTest, GeneratorEmitsTheTilesOfTheCellsInView) {
  buildGrid();
  // A half size of 512 makes the tile exactly as wide as a 1024 cell.
  qv_Shape* tileShape = box(512, 0);
  std::memset(&tiles_.tile, 0, sizeof tiles_.tile);
  qv_InitInstance(&tiles_.tile);
  tiles_.tile.shape = tileShape;
  // Created but never attached to the world, so tiles can reach the list only through the
  // generator.
  ASSERT_TRUE(qv_NewInstance(&tiles_.tile));
  qv_Generator generator;
  std::memset(&generator, 0, sizeof generator);
  qv_InitGenerator(&generator);
  // Cell size and callback are filled in between initialising and creation.
  generator.blockSize = TileGenerator::kBlock;
  generator.proc = emitTiles;
  qv_NewGenerator(&generator);
  qv_AttachGeneratorToWorld(&world_, &generator);
  ASSERT_EQ(gErrorCode, 0);

  for (const Camera& c : kCameras) {
    SCOPED_TRACE(c.name);
    tiles_.calls.clear();
    view(c);
    qv_CalcViewFrustum(&viewPort_);
    qv_CalcViewPortVisibility(&viewPort_);
    ASSERT_EQ(gErrorCode, 0);
    // One call per visibility pass is expected, even for the camera that looks away from the grid.
    ASSERT_EQ(tiles_.calls.size(), 1u);
    std::vector<intptr_t> tiles;
    for (intptr_t ref : visibleRefs()) {
      if (ref >= kTileRefBase) tiles.push_back(ref);
    }
    // The cells handed over are those the frustum's outline (its corners' x and y, truncated)
    // touches: every cell whose inside the outline reaches is emitted, and no cell it misses.
    std::vector<std::pair<int64_t, int64_t>> corners;
    for (const float* c : viewPort_.frustumCorners) {
      // The cast cuts toward zero, so -7.5 becomes -7, and whole coordinates keep the outline test
      // exact.
      corners.push_back({static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1])});
    }
    for (int32_t row = TileGenerator::kFirstCell; row < TileGenerator::kCellLimit; ++row) {
      for (int32_t x = TileGenerator::kFirstCell; x < TileGenerator::kCellLimit; ++x) {
        const intptr_t ref = kTileRefBase + (row + 100) * 1000 + (x + 100);
        const bool emitted = std::binary_search(tiles.begin(), tiles.end(), ref);
        const int64_t b = TileGenerator::kBlock;
        // A cell the outline reaches into must be emitted and one it does not even touch must not;
        // a cell touched only along its border may go either way.
        if (outlineMeetsSquare(corners, x * b, row * b, b, true)) {
          EXPECT_TRUE(emitted) << "cell " << x << "," << row;
        }
        if (!outlineMeetsSquare(corners, x * b, row * b, b, false)) {
          EXPECT_FALSE(emitted) << "cell " << x << "," << row;
        }
      }
    }
    qv_ReleaseViewPort(&viewPort_);
  }

  // Cells so small that the frustum spans more than 512 rows: 1276, and the generator is not called.
  generator.blockSize = 1;
  generator.blockShift = 0;
  tiles_.calls.clear();
  view(kCameras[0]);
  qv_CalcViewFrustum(&viewPort_);
  qv_CalcViewPortVisibility(&viewPort_);
  EXPECT_EQ(gErrorCode, qv_illegalHeightInBlocks);
  EXPECT_TRUE(tiles_.calls.empty());
}

TEST_F(VisibilityTest, InstanceInTheMapsLastRowAndCornerIsFound) {
  qv_Shape* s = box(10, 10);
  add(s, 0, 0, 0, false, 1);
  add(s, 5000, 9000, 0, false, 2);  // alone in the last row and column of cells
  qv_WorldDone(&world_);
  ASSERT_NE(world_.worldMap, nullptr);
  // Confirms the setup: the second instance really lies in the map's last row, the case under
  // test.
  ASSERT_EQ((9000 - world_.worldMap->originY) >> world_.worldMap->blockShift, world_.worldMap->vBlocks - 1);
  // Looks north from 3000 short of the second instance, which leaves the first one behind the
  // camera.
  view({"toward the far corner", {5000, 6000, 0, {0, 0, 0}}});
  qv_CalcViewFrustum(&viewPort_);
  qv_CalcViewPortVisibility(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(gVisibleInstances.count, 1);
  EXPECT_EQ(gVisibleInstances.items[0].clientRef, 2);
}

TEST_F(VisibilityTest, FrustumCornersAndPlanes) {
  add(box(10, 10), 0, 100, 0, true, 1);
  view({"plain", {0, 0, 0, {0, 0, 0}}});
  // Overwritten after view() and before the frustum is computed, so both distances take part in
  // the corners.
  viewPort_.hither = 10.0f;
  viewPort_.yon = 1000.0f;
  qv_CalcViewFrustum(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);
  // A quarter-turn field of view: focal 320, so the near corners lie at x = -+10, z = +-7.5.
  EXPECT_NEAR(viewPort_.focal, 320.0f, 0.01f);
  EXPECT_NEAR(viewPort_.frustumCorners[0][0], -10.0f, 1e-3f);
  EXPECT_NEAR(viewPort_.frustumCorners[0][1], 10.0f, 1e-3f);
  EXPECT_NEAR(viewPort_.frustumCorners[0][2], 7.5f, 1e-3f);
  // Corner 6 is the far one, diagonally opposite corner 0: at depth 1000 the half width is 1000
  // and the half height 1000 * 240 / 320 = 750.
  EXPECT_NEAR(viewPort_.frustumCorners[6][0], 1000.0f, 1e-2f);
  EXPECT_NEAR(viewPort_.frustumCorners[6][2], -750.0f, 1e-2f);
  EXPECT_NEAR(viewPort_.frustumBox[kBoxYMin], 10.0f, 1e-3f);
  EXPECT_NEAR(viewPort_.frustumBox[kBoxYMax], 1000.0f, 1e-2f);
  // Points just inside and outside each plane.
  struct Case {
    float x, y, z;
    bool visible;
  };
  // At depth 500 the half width is 500 and the half height 375, so -480 and 370 are inside while
  // -520 and 380 are outside.
  const Case cases[] = {{0, 500, 0, true},   {-480, 500, 0, true}, {-520, 500, 0, false}, {0, 500, 370, true},
                        {0, 500, 380, false}, {0, 990, 0, true},   {0, 1010, 0, false},   {0, -50, 0, false}};
  qv_Instance probe;
  // A zeroed probe has radius 0, so the sphere test becomes a point test.
  std::memset(&probe, 0, sizeof probe);
  for (const Case& c : cases) {
    probe.pos = qv_Pos{c.x, c.y, c.z, {0, 0, 0}};
    EXPECT_EQ(qv_SphereVisible(&viewPort_, &probe, false), c.visible) << c.x << "," << c.y << "," << c.z;
  }
  // A radius reaches across a plane.
  probe.pos = qv_Pos{-520, 500, 0, {0, 0, 0}};
  // The centre is 20 / sqrt(2), about 14.1, outside the slanted left plane, less than the radius
  // of 30.
  probe.radius = 30.0f;
  EXPECT_TRUE(qv_SphereVisible(&viewPort_, &probe, false));
}

TEST_F(VisibilityTest, SizeCullingDropsSmallDistantInstances) {
  view({"plain", {0, 0, 0, {0, 0, 0}}});
  qv_CalcViewFrustum(&viewPort_);
  qv_Instance probe;
  std::memset(&probe, 0, sizeof probe);
  probe.radius = 1.0f;
  viewPort_.minPixelSize = 2;
  // Projected diameter 2 r projScale / depth: 640 / depth pixels.
  probe.pos = qv_Pos{0, 300, 0, {0, 0, 0}};
  // 640 / 300 is about 2.13 pixels, just above the limit of 2.
  EXPECT_TRUE(qv_SphereVisible(&viewPort_, &probe, true));
  probe.pos.y = 320;  // exactly 2 pixels: dropped
  EXPECT_FALSE(qv_SphereVisible(&viewPort_, &probe, true));
  EXPECT_TRUE(qv_SphereVisible(&viewPort_, &probe, false));
  // With a bias of -1 the same two-pixel probe is kept again.
  probe.sizeBias = -1;
  EXPECT_TRUE(qv_SphereVisible(&viewPort_, &probe, true));
}

TEST_F(VisibilityTest, WithoutFrustumCullingEveryActiveInstanceInListOrder) {
  qv_Shape* s = box(10, 10);
  add(s, 0, 0, 0, false, 1);
  add(s, 0, 0, 0, false, 2)->flags &= static_cast<uint8_t>(~kInstanceActive);
  add(s, 0, 0, 0, true, 3);
  // An empty instance is never listed.
  qv_Instance empty;
  std::memset(&empty, 0, sizeof empty);
  qv_InitInstance(&empty);
  // Marks the instance as having no shape on purpose, so creation succeeds with a null shape.
  empty.flags |= kInstanceNoShape;
  ASSERT_TRUE(qv_NewInstance(&empty));
  qv_AttachInstanceToWorld(&world_, &empty);
  world_.mapType = kWorldMapNone;
  qv_WorldDone(&world_);
  view({"behind", {0, 5000, 0, {0, 0, 0}}});
  // The camera looks away from all the instances, so they can be listed only because culling is
  // off.
  viewPort_.frustumCulling = 0;
  qv_CalcViewFrustum(&viewPort_);
  qv_CalcViewPortVisibility(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(gVisibleInstances.count, 2);
  EXPECT_EQ(gVisibleInstances.items[0].clientRef, 1);
  EXPECT_EQ(gVisibleInstances.items[1].clientRef, 3);
}

TEST_F(VisibilityTest, WorldChecks) {
  add(box(10, 10), 0, 0, 0, false, 1);
  view({"plain", {0, 0, 0, {0, 0, 0}}});
  // The world has not been finished yet, so the pass is expected to refuse it.
  qv_CalcViewPortVisibility(&viewPort_);
  EXPECT_EQ(gErrorCode, qv_WorldWasntDone);
  qv_ClearError();
  qv_WorldDone(&world_);
  world_.mapType = 5;
  qv_CalcViewPortVisibility(&viewPort_);
  EXPECT_EQ(gErrorCode, qv_illegalWorldMapType);
  qv_ClearError();
  // Restores a valid map type, so the next error can come only from the missing world.
  world_.mapType = kWorldMap2D;
  viewPort_.world = nullptr;
  qv_CalcViewFrustum(&viewPort_);
  EXPECT_EQ(gErrorCode, qv_MissingWorld);
}

TEST_F(VisibilityTest, CollisionPathCollectsEachInstanceOnce) {
  buildGrid();
  std::vector<qv_Instance> items(512);
  gCollisionInstances.items = items.data();
  gCollisionInstances.capacity = 512;
  // Along y = -10000 (the first grid row) from x = -10000 to -8000: the first six instances.
  const int32_t path[4] = {-10000, -10000, -8000, -10000};
  CollectShapesOnPath(&world_, path, 50, -1);
  ASSERT_EQ(gErrorCode, 0);
  std::set<intptr_t> refs;
  for (int32_t k = 0; k < gCollisionInstances.count; ++k) refs.insert(gCollisionInstances.items[k].clientRef);
  EXPECT_EQ(refs.size(), static_cast<size_t>(gCollisionInstances.count));
  // Reference 1 is k = 0, one of the inactive grid instances, and it is expected here as well:
  // this list is not limited to active ones.
  for (intptr_t ref = 1; ref <= 6; ++ref) EXPECT_TRUE(refs.count(ref)) << ref;
  EXPECT_EQ(gCollisionInstances.cursor, 0);
  // Reading it back through the cursor.
  int32_t read = 0;
  while (!qv_CollisionShapesDone()) {
    ASSERT_NE(qv_NextCollisionShape(), nullptr);
    ++read;
  }
  EXPECT_EQ(read, gCollisionInstances.count);

  // With the group filter on, only instances of the asked groups stay.
  world_.groupFilter = 1;
  // Index 2 carries reference 3, the only one expected to remain when group 8 is asked for.
  instances_[2].collisionGroups = 8;
  CollectShapesOnPath(&world_, path, 50, 8);
  ASSERT_EQ(gCollisionInstances.count, 1);
  EXPECT_EQ(gCollisionInstances.items[0].clientRef, 3);
  // The global list still points into the local vector, so it is detached before the vector goes
  // away.
  gCollisionInstances.items = nullptr;
  gCollisionInstances.capacity = 0;
}


TEST_F(VisibilityTest, RandomCamerasAgreeWithBruteForce) {
  buildGrid();
  // A fixed seed repeats the same cameras on every run, so the camera number in a failure message
  // can be found again.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> coordinate(-14000.0f, 14000.0f);
  std::uniform_int_distribution<int> angle(0, 65535);
  for (int k = 0; k < 100; ++k) {
    // Braces evaluate the random draws from left to right. The height falls between 0 and 1400,
    // and the second angle within an eighth of a turn up or down.
    Camera c{"random", {coordinate(random), coordinate(random), coordinate(random) / 20.0f + 700.0f,
                        {static_cast<uint16_t>(angle(random)), static_cast<uint16_t>(angle(random) / 4 - 8192),
                         static_cast<uint16_t>(angle(random))}}};
    // Ranges from 4000 to 25845, which stays below half a turn (32768).
    c.fieldOfView = static_cast<uint16_t>(4000 + angle(random) / 3);
    // Gives far distances between 2000 and 16000.
    c.yon = 9000.0f + coordinate(random) / 2.0f;
    view(c);
    qv_CalcViewFrustum(&viewPort_);
    qv_CalcViewPortVisibility(&viewPort_);
    ASSERT_EQ(gErrorCode, 0);
    EXPECT_EQ(visibleRefs(), bruteForce()) << "camera " << k;
    qv_ReleaseViewPort(&viewPort_);
  }
}

}  // namespace
