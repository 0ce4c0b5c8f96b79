// The polygon clipper and the sprite runs.
#include <gtest/gtest.h>

#include "engine/base/prefs.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/scene/proc_prim.h"
#include "engine/soft/soft_clip.h"
#include "engine/soft/soft_mesh.h"
#include "tests/engine/soft/soft_raster_fixture.h"

namespace {

using soft_raster_test::RasterTest;

// A shape's worth of dots prepared as the pipeline prepares them: camera-space dots, projected dots
// and outcodes, with room behind them for the clipper.
class ClipTest : public RasterTest {
 protected:
  void setDots(const std::vector<soft_testing::WorldPoint>& camera) {
    const qv_PipelineState& p = gPipelineState;
    gShapeDotCount = static_cast<int32_t>(camera.size());
    gShapeDepthMode = 0;
    gCurDots = dots_;
    gCurDotsCapacity = 64;
    for (size_t i = 0; i < camera.size(); ++i) {
      const auto& c = camera[i];
      gViewRotDotsBuff[3 * i] = c.x;
      gViewRotDotsBuff[3 * i + 1] = c.y;
      gViewRotDotsBuff[3 * i + 2] = c.z;
      dots_[i] = project(c);
      const float x = dots_[i].x, y = dots_[i].y;
      uint8_t code = (c.y > p.yon ? kClipFar : 0) | (x < 0 ? kClipLeft : 0) | (x > p.width - 1 ? kClipRight : 0) |
                     (y >= p.height ? kClipBottom : 0) | (y < 0 ? kClipTop : 0);
      if (c.y < p.hither) code = kClipNear;
      gDotIDToClipFlagsTab[i] = code;
    }
  }
  // The pipeline's projection of a camera-space point.
  static qv_ProjectedDot project(const soft_testing::WorldPoint& c) {
    const qv_PipelineState& p = gPipelineState;
    return qv_ProjectedDot{p.centerX + p.xScale * c.x / c.y, p.centerY - p.yScale * c.z / c.y, c.y,
                           p.yon / (65530.0f * c.y)};
  }
  bool clip(int32_t n) {
    prim_ = {qv_TexTri, n, 1, 0, 0, 0, 0, 0, 0};
    if (n != 3) prim_ = {qv_TexPoly, n, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2};
    for (int32_t i = 0; i < n; ++i) prim_.push_back(i);
    prim_.push_back(kPrimListEnd);
    return ClipPoly(prim_.data(), &list_, &count_);
  }
  std::vector<int32_t> list() const { return std::vector<int32_t>(list_, list_ + count_); }

  qv_ProjectedDot dots_[64] = {};
  std::vector<qv_Prim> prim_;
  const int32_t* list_ = nullptr;
  int16_t count_ = 0;
};

TEST_F(ClipTest, OneVertexBehindTheNearPlaneGivesAQuadrilateralOnThePlane) {
  const float hither = gPipelineState.hither;
  setDots({{-10, 100, -5}, {10, 100, -5}, {0, 1, 5}});
  ASSERT_TRUE(clip(3));
  ASSERT_EQ(count_, 4);
  int32_t made = 0;
  for (int32_t v : list()) {
    if (v < 3) continue;
    ++made;
    EXPECT_EQ(gViewRotDotsBuff[3 * v + 1], hither);
    const qv_ProjectedDot expected =
        project({gViewRotDotsBuff[3 * v], gViewRotDotsBuff[3 * v + 1], gViewRotDotsBuff[3 * v + 2]});
    EXPECT_NEAR(dots_[v].x, expected.x, 1e-3f);
    EXPECT_NEAR(dots_[v].y, expected.y, 1e-3f);
    EXPECT_NEAR(dots_[v].invDepth, expected.invDepth, expected.invDepth * 1e-6f);
  }
  EXPECT_EQ(made, 2);
  EXPECT_EQ(gShapeDotCount, 3);  // the clip dots are the polygon's only
}

TEST_F(ClipTest, TrivialAcceptanceAndRejection) {
  // Inside: the primitive's own list.
  setDots({{-10, 100, -5}, {10, 100, -5}, {0, 100, 5}});
  ASSERT_TRUE(clip(3));
  EXPECT_EQ(list_, prim_.data() + 9);
  // All beyond the yon: rejected before anything is copied.
  setDots({{-10, 30000, -5}, {10, 30000, -5}, {0, 30000, 5}});
  EXPECT_FALSE(clip(3));
  // All left of the view: rejected after the camera stages, without screen clipping.
  setDots({{-300, 100, -5}, {-200, 100, -5}, {-250, 100, 5}});
  EXPECT_FALSE(clip(3));
  setDots({{-300, 100, -5}, {-200, 100, -5}, {-250, 1, 5}});  // one vertex also behind the near plane
  EXPECT_FALSE(clip(3));
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(ClipTest, TheRightEdgeCutsAtTheViewWidthExactly) {
  // Screen x from 40 to 80 on a 64-wide view.
  setDots({{(40 - 32) * 100 / 32.0f, 100, 0}, {(80 - 32) * 100 / 32.0f, 100, 0}, {(40 - 32) * 100 / 32.0f, 100, -10}});
  ASSERT_TRUE(clip(3));
  int32_t onEdge = 0;
  for (int32_t v : list()) {
    EXPECT_LE(dots_[v].x, 64.0f);
    if (v >= 3) {
      EXPECT_EQ(dots_[v].x, 64.0f);
      ++onEdge;
    }
  }
  EXPECT_EQ(onEdge, 2);
}

TEST_F(ClipTest, TooManyVerticesReport259) {
  std::vector<soft_testing::WorldPoint> many(static_cast<size_t>(qv_AppPrefs.maxPolyDots + 1), {500, 100, 0});
  many[0] = {0, 1, 0};
  gShapeDotCount = 0;
  EXPECT_FALSE(clip(qv_AppPrefs.maxPolyDots + 1));
  EXPECT_EQ(gErrorCode, qv_MaxPolyDotNbrOverflow);
}

// Sprite runs straight into the buckets.
class SpriteRunTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    if (HasFatalFailure()) return;
    // Row 0: a run of 4 texels [-6, -2), one of 2 [-1, 1) and one of 1 [2, 3) (12 wide: x from -6).
    texture_ = spriteTexture({"####.##.#...", "............", "############", "############"});
    material(2, 255, 255, 255, 255, texture_);
    startFrame();
  }
  void rasterize(float dotX, float dotY, float width, float height, int32_t m = 2) {
    dot_ = qv_ProjectedDot{dotX, dotY, 100, 0.25f};
    gCurDots = &dot_;
    gCurDotsCapacity = 1;
    node_.head.link = qv_ProcNode{kProcTagPrim, 0, nullptr};
    prim_[2] = m;
    node_.head.prim = prim_;
    node_.head.id = 40;
    node_.width = width;
    node_.height = height;
    RasterizeSprite(&node_.head);
  }
  int16_t texture_ = -1;
  qv_ProjectedDot dot_{};
  qv_ProcSprite node_{};
  qv_Prim prim_[8] = {qv_Sprite, 1, 2, 0, 0, 0, kPrimListEnd, kPrimStreamEnd};
};

TEST_F(SpriteRunTest, RunsLoseOnePixelAtEachEnd) {
  // Scale 1 (12 texels on 12 pixels), 4 rows on 4 lines around y 20: rows 0..3 on lines 18..21.
  rasterize(20, 20, 12, 4);
  ASSERT_EQ(gErrorCode, 0);
  // Row 0 (line 18): [-6, -2) -> 15 and 17 (2 pixels); [-1, 1) -> 20 and 20 (none); [2, 3) -> 23 and 22
  // (crossed: the one pixel 22).
  EXPECT_EQ(columnsOfLine(18), (std::vector<int32_t>{15, 17, 20, 20, 22, 23}));
  EXPECT_TRUE(columnsOfLine(19).empty());  // a row without opaque texels
  EXPECT_EQ(columnsOfLine(20), (std::vector<int32_t>{15, 25}));
  for (const auto& e : column(15)) {
    EXPECT_EQ(e.id, 40);
    EXPECT_EQ(e.ooz, 0.25f);
  }
}

TEST_F(SpriteRunTest, RowsOnTheLastLineAreDrawnNotBelowIt) {
  rasterize(20, 47, 12, 4);  // rows on lines 45 .. 48
  EXPECT_FALSE(columnsOfLine(47).empty());
  EXPECT_TRUE(columnsOfLine(48).empty());
  // Runs past the right edge are clamped to the width; wholly past it they are left out.
  ASSERT_TRUE(qv_Soft_SetupRasterizerGlobals(&viewPort_));
  rasterize(66, 20, 12, 4);
  EXPECT_EQ(columnsOfLine(20), (std::vector<int32_t>{61, 64}));
  ASSERT_TRUE(qv_Soft_SetupRasterizerGlobals(&viewPort_));
  rasterize(80, 20, 12, 4);
  EXPECT_EQ(entryCount(), 0u);
}

TEST_F(SpriteRunTest, MaterialAndTextureChecks) {
  struct Case {
    const char* name;
    int32_t material;
    int16_t code;
  };
  material(3, 255, 255, 255);                        // texture -1
  gTextureTab[5].inUse = 0;
  material(4, 255, 255, 255, 255, texture_);
  gMaterialTab[4].texture = 5;                        // a slot not in use
  material(6, 255, 255, 255, 255, texture_);
  const int16_t plain = qv_GetNewTexture();
  gTextureTab[plain].inUse = 1;
  gMaterialTab[6].texture = plain;                    // not a sprite texture
  const Case cases[] = {{"undefined material", 7, qv_SpriteMaterialNotDefined},
                        {"texture -1", 3, qv_illegalSpriteTexture},
                        {"slot not in use", 4, qv_SpriteTextureNotDefined},
                        {"not a sprite texture", 6, qv_TextureNotSpriteTexture}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qv_ClearError();
    rasterize(20, 20, 12, 4, c.material);
    EXPECT_EQ(gErrorCode, c.code);
  }
  gTextureTab[plain].inUse = 0;
  qv_ClearError();
}

}  // namespace
