// Textured scenes through the render entry: fog picks the palette row the formula gives, and in
// visibility mode 2 a scene polygon behind a z-mapped backdrop is hidden exactly where the z-map is
// nearer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/data/sprite_texture.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "tests/engine/soft/soft_prim_fixture.h"

namespace {

using soft_prim_testing::PrimTest;

class TexturedFrameTest : public PrimTest {
 protected:
  // An 8-bit texture of 8 x 8 texels whose left four columns are index `left` and the rest `right`.
  int16_t halves(int16_t mode, std::vector<qvu_PaletteEntry> colours, uint8_t left, uint8_t right) {
    bitmaps_.emplace_back(64);
    for (int32_t i = 0; i < 64; ++i) bitmaps_.back()[static_cast<size_t>(i)] = (i % 8) < 4 ? left : right;
    palettes_.push_back(std::move(colours));
    const int16_t id = qv_GetNewTexture();
    EXPECT_TRUE(qv_DefineTexture(id, bitmaps_.back().data(), 8, 8, 8, 8, palettes_.back().data(),
                                 static_cast<int16_t>(palettes_.back().size()), "halves", mode))
        << gErrorCode;
    return id;
  }
};

TEST_F(TexturedFrameTest, FogPicksTheRowOfItsLevel) {
  const int16_t tex = halves(qv_TexModeNormal, {{0xFFFF, 0x8000, 0, 0xFFFF}, {0, 0x8000, 0xFFFF, 0xFFFF}}, 0, 0);
  material(60, 255, 255, 255, 255, tex);
  viewPort_.fogOn = 1;
  viewPort_.fogStart = 100;
  viewPort_.fogEnd = 2000;
  const auto* table = static_cast<const uint16_t*>(gTextureTab[tex].lumNFogTabs);
  for (float depth : {120.0f, 700.0f, 1500.0f, 2500.0f}) {
    SCOPED_TRACE(depth);
    world_.done = 0;
    for (auto& i : instances_) qv_DetachInstanceFromWorld(&world_, &i);
    qv_ClearError();
    polygon(60, {{10, 10}, {50, 10}, {50, 40}, {10, 40}}, depth);
    render();
    ASSERT_EQ(gErrorCode, 0);
    const auto* node = static_cast<const qv_ProcUniPrim*>(gNonFlatIDtoProcPrimPtr[kFirstNonFlatID]);
    const int32_t level = std::min<int32_t>(node->fogLevel, 255);
    const int32_t fog = ((1 << (7 - 2)) + level - 1) >> (8 - 2);
    EXPECT_EQ(pixel(30, 25), table[(4 * 5 + fog) * 2]) << "fog level " << node->fogLevel;
    if (depth > 2000.0f) {
      EXPECT_EQ(fog, 4);
    }
    if (depth < 150.0f) {
      EXPECT_EQ(fog, 0);
    }
  }
}

TEST_F(TexturedFrameTest, ZMappedBackdropHidesWhereItIsNearer) {
  // The backdrop's colours: red on the left half, blue on the right; its z-map: near (grey 0xFF00, 1/z
  // 1/255) on the left half, far (grey 0, 1/z 1/65535) on the right.
  const int16_t colour = halves(qv_TexModeNormal, {{0xFFFF, 0, 0, 0xFFFF}, {0, 0, 0xFFFF, 0xFFFF}}, 0, 1);
  const int16_t zmap = halves(qv_TexModeZMap, {{0xFF00, 0xFF00, 0xFF00, 0xFFFF}, {0, 0, 0, 0xFFFF}}, 0, 1);
  ASSERT_TRUE(qv_SetTextureZMapTexture(colour, zmap));
  material(60, 255, 255, 255, 255, colour);
  material(61, 0, 255, 0);
  // The backdrop: a quad over the whole view at 1000, not attached to the world.
  std::vector<qv_Dot> dots;
  for (const soft_testing::ScreenPoint p : {soft_testing::ScreenPoint{-8, -8}, {72, -8}, {72, 56}, {-8, 56}}) {
    const soft_testing::WorldPoint w = at(p.x, p.y, 1000.0f);
    dots.push_back(qv_Dot{w.x, w.y, w.z, 0, 0});
  }
  dots.push_back(qv_Dot{kDotEndMarkerX, 0, 0, 0, 0});
  std::vector<qv_Prim> prims = soft_testing::polygonPrims(60, 4);
  shapes_.emplace_back();
  qv_Shape* shape = &shapes_.back();
  std::memset(shape, 0, sizeof *shape);
  qv_InitShape(shape);
  shape->dots = dots.data();
  shape->prims = prims.data();
  ASSERT_TRUE(qv_NewShapeExt(shape)) << gErrorCode;
  instances_.emplace_back();
  qv_Instance* backdrop = &instances_.back();
  std::memset(backdrop, 0, sizeof *backdrop);
  qv_InitInstance(backdrop);
  backdrop->shape = shape;
  ASSERT_TRUE(qv_NewInstance(backdrop));
  world_.backDrop = backdrop;
  world_.backDropOn = 1;
  viewPort_.passMode = 2;
  viewPort_.changed = 1;
  // Black without fill: the scene pass leaves the backdrop's pixels where nothing of its own is seen.
  std::memset(viewPort_.backColor, 0, 4);

  render();
  ASSERT_EQ(gErrorCode, 0);
  const std::vector<uint16_t> backdropOnly = image_;
  // A green polygon at 100 (1/z between the z-map's two values) over the middle.
  polygon(61, {{12, 12}, {52, 12}, {52, 36}, {12, 36}}, 100.0f);
  world_.done = 0;
  render();
  ASSERT_EQ(gErrorCode, 0);
  const uint16_t red = soft_testing::pixel565(255, 0, 0), blue = soft_testing::pixel565(0, 0, 255);
  const uint16_t green = soft_testing::pixel565(0, 255, 0);
  int32_t shown = 0, hidden = 0;
  for (int32_t y = 14; y < 34; ++y) {
    for (int32_t x = 14; x < 50; ++x) {
      const uint16_t behind = backdropOnly[static_cast<size_t>(y) * stride() + x];
      ASSERT_TRUE(behind == red || behind == blue) << x << ", " << y;
      EXPECT_EQ(pixel(x, y), behind == blue ? green : red) << x << ", " << y;
      (behind == blue ? shown : hidden) += 1;
    }
  }
  EXPECT_GT(shown, 100);
  EXPECT_GT(hidden, 100);
}

}  // namespace
