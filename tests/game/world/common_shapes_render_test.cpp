// The common shapes of the sample "data.mrg", loaded as the start-up loads them and drawn one by one
// through the render entry and the OpenGL back end: every sub-object of every shape must pass the
// pipeline's checks (a polygon in a colour material is refused with 705) and show on the frame in
// colour (a face in a material that takes no light, such as an environment-mapped one on a flat face,
// would draw black). The frames are kept as PNGs under the build folder. The tree, a sprite on an
// ordinary texture, also draws under the software renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/soft/soft_color_port.h"
#include "engine/scene/instance.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "game/shell/engine_setup.h"
#include "game/world/frustum.h"
#include "game/world/shape_table.h"
#include "tests/game/support/render_fixture.h"
#include "tests/support/gl_frame.h"

namespace {

using namespace world_testing;

class CommonShapesRender : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (HasFatalFailure()) return;
    mountSampleData();
    loadCommonAssets();
    LoadCommonShapes();
    ASSERT_EQ(gErrorCode, 0);
    createGameWorld();
    gGameWorld.ambientPercent = 100;
    gGameViewPort.width = kRenderWidth;
    gGameViewPort.height = kRenderHeight;
    gGameViewPort.rowBytes = kRenderWidth * 2;
    gGameViewPort.hither = 0.5f;
    gGameViewPort.yon = 1000.0f;
    gGameViewPort.backColor[0] = kClear.r;
    gGameViewPort.backColor[1] = kClear.g;
    gGameViewPort.backColor[2] = kClear.b;
    qv_NewViewPort(&gGameViewPort);
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    removeInstances();
    RenderFixture::TearDown();
  }

  // Every sub-object of the slot's shape placed where the shape was built (its origin on the ground at
  // the world origin).
  void placeShape(int32_t slotNumber) {
    const ExtShapeSlot& slot = gExtShapeSlots[slotNumber];
    instances_.assign(static_cast<size_t>(slot.splitCount), qv_Instance{});
    for (int32_t j = 0; j < slot.splitCount; ++j) {
      qv_Instance& instance = instances_[static_cast<size_t>(j)];
      qv_InitInstance(&instance);
      instance.shape = &slot.splitRecords[j].shape;
      instance.pos = slot.splitRecords[j].pos;
      instance.pos.angles[0] = instance.pos.angles[1] = instance.pos.angles[2] = 0;
      qv_NewInstance(&instance);
      qv_AttachInstanceToWorld(&gGameWorld, &instance);
      ASSERT_EQ(gErrorCode, 0) << slot.name << " " << slot.splitRecords[j].name;
    }
  }
  void removeInstances() {
    for (qv_Instance& instance : instances_) {
      if (instance.state == kInstanceAttached) qv_DetachInstanceFromWorld(&gGameWorld, &instance);
      if (instance.state != kInstanceReleased) qv_ReleaseInstance(&instance);
    }
    instances_.clear();
    qv_ClearError();
  }
  // The camera `distance` in front of the origin (looking along +y) at `height`.
  std::vector<uint8_t> renderFrom(float distance, float height) {
    gGameViewPort.camera.x = 0.0f;
    gGameViewPort.camera.y = -distance;
    gGameViewPort.camera.z = height;
    gViewFrustum.setFromCamera(gGameViewPort);
    qv_RenderViewPort(&gGameViewPort);
    return readWindow();
  }

  static constexpr Rgb kClear{20, 30, 60};
  std::vector<qv_Instance> instances_;
};

TEST_F(CommonShapesRender, EveryShapeDrawsThroughThePipeline) {
  // Camera distance and height per shape; at a 90 degree opening an object of size s at distance d
  // spans 320 s / d pixels.
  struct Case {
    int32_t slot;
    float distance, height;
    int minimumPixels;
  } cases[] = {
      {1, 60.0f, 8.0f, 1500},  // arrow, 30 long and 16 wide: some 80 x 40 pixels
      {2, 8.0f, 1.5f, 1500},   // gate post, 3 high, and its flag
      {3, 12.0f, 3.0f, 3000},  // tree sprite, 3 x 6
      {4, 30.0f, 8.0f, 8000},  // ground patch, 32 x 32, seen from above
      {5, 5.0f, 0.6f, 4000},   // sled, 3 long
  };
  for (const Case& c : cases) {
    const ExtShapeSlot& slot = gExtShapeSlots[c.slot];
    ASSERT_TRUE(slot.inUse) << c.slot;
    SCOPED_TRACE(slot.name);
    placeShape(c.slot);
    if (HasFatalFailure()) return;
    const std::vector<uint8_t> image = renderFrom(c.distance, c.height);
    EXPECT_EQ(gErrorCode, 0);
    qv_ClearError();
    EXPECT_TRUE(writePng(screenshotFolder() + "/common_shape_" + slot.name + ".png", image));
    const int drawn = drawnIn(image, kClear, 0, 0, kRenderWidth - 1, kRenderHeight - 1);
    EXPECT_GT(drawn, c.minimumPixels);
    // Every face takes a colour: no face draws black, as one in a material that gets no light would
    // (a pixel or two of a silhouette's edge aside).
    int black = 0;
    for (int y = 0; y < kRenderHeight; ++y) {
      for (int x = 0; x < kRenderWidth; ++x) {
        const Rgb p = pixelAt(image, x, y);
        black += p.r < 8 && p.g < 8 && p.b < 8 ? 1 : 0;
      }
    }
    EXPECT_LT(black * 100, drawn) << black << " black pixels";
    removeInstances();
  }
}

// The tree (common shape 3) is a sprite whose texture is the ordinary solid-and-alpha texture "Tree":
// under the software renderer it draws without an engine error, its see-through ground left out (the
// solid half's sky-blue ground never shows) and its greens in.
class CommonTreeSoftRender : public WorldFixture {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;
  int16_t rendererKind() const override { return qv_kRendererSoftware; }
  bool realBackEnd() const override { return true; }
  void SetUp() override {
    WorldFixture::SetUp();
    if (HasFatalFailure()) return;
    qv_InitColorPort(&port_);
    port_.depth = 16;
    port_.redMask = 0xF800;
    port_.greenMask = 0x07E0;
    port_.blueMask = 0x001F;
    ASSERT_TRUE(qv_NewColorPort(&port_));
    qv_SetColorPort(&port_);
    mountSampleData();
    loadCommonAssets();
    LoadCommonShapes();
    ASSERT_EQ(gErrorCode, 0);
    createGameWorld();
    gGameWorld.ambientPercent = 100;
    gGameViewPort.width = kWidth;
    gGameViewPort.height = kHeight;
    gGameViewPort.rowBytes = kWidth * 2;
    gGameViewPort.imageBuffer = image_.data();
    gGameViewPort.hither = 0.5f;
    gGameViewPort.yon = 1000.0f;
    qv_NewViewPort(&gGameViewPort);
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    qv_ClearError();
    if (instance_.state == kInstanceAttached) qv_DetachInstanceFromWorld(&gGameWorld, &instance_);
    if (instance_.state != kInstanceReleased) qv_ReleaseInstance(&instance_);
    qv_ClearError();
    if (gGameViewPort.state == kViewPortCreated) qv_ReleaseViewPort(&gGameViewPort);
    qv_ClearError();
    if (port_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&port_);
    qv_ClearError();
    WorldFixture::TearDown();
  }

  qv_ColorPort port_{};
  qv_Instance instance_{};
  std::vector<uint16_t> image_ = std::vector<uint16_t>(static_cast<size_t>(kWidth) * kHeight, 0);
};

TEST_F(CommonTreeSoftRender, TheTreeSpriteDrawsUnderTheSoftwareRenderer) {
  const ExtShapeSlot& slot = gExtShapeSlots[3];
  ASSERT_TRUE(slot.inUse);
  ASSERT_EQ(slot.splitCount, 1);
  qv_InitInstance(&instance_);
  instance_.shape = &slot.splitRecords[0].shape;
  instance_.pos = slot.splitRecords[0].pos;
  qv_NewInstance(&instance_);
  qv_AttachInstanceToWorld(&gGameWorld, &instance_);
  ASSERT_EQ(gErrorCode, 0);
  // 12 units in front of the tree, at half its height: some 40 x 80 pixels of sprite.
  gGameViewPort.camera.x = 0.0f;
  gGameViewPort.camera.y = -12.0f;
  gGameViewPort.camera.z = 3.0f;
  gViewFrustum.setFromCamera(gGameViewPort);
  qv_RenderViewPort(&gGameViewPort);
  EXPECT_EQ(gErrorCode, 0) << "engine error " << gErrorCode;
  int green = 0, skyBlue = 0;
  std::vector<uint8_t> rgba(image_.size() * 4, 255);
  for (size_t i = 0; i < image_.size(); ++i) {
    const uint16_t p = image_[i];
    const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
    rgba[4 * i] = static_cast<uint8_t>(r);
    rgba[4 * i + 1] = static_cast<uint8_t>(g);
    rgba[4 * i + 2] = static_cast<uint8_t>(b);
    green += g > r + 20 && g > b + 20 ? 1 : 0;
    skyBlue += b > 180 && g > 140 && r > 90 && r < 150 ? 1 : 0;
  }
  EXPECT_TRUE(test_support::writeRgbaPng(screenshotFolder() + "/common_shape_Tree_soft.png", rgba, kWidth, kHeight));
  EXPECT_GT(green, 500) << "the tree's greens";
  EXPECT_EQ(skyBlue, 0) << "the solid half's ground shows";
}

// The body shadow (slot 12, an ellipse 96 x 300 on the ground) over a light ground: one soft dark
// patch, darkest in the middle and fading out toward the rim along its length, with no black in it. A
// fan whose every triangle took the whole darkening picture showed black wedges instead.
TEST_F(CommonShapesRender, TheBodyShadowIsOneSoftPatchDarkestInTheMiddle) {
  constexpr Rgb kGround{200, 200, 200};
  for (int i = 0; i < 3; ++i) gGameViewPort.backColor[i] = 200;
  ASSERT_TRUE(gExtShapeSlots[12].inUse);
  placeShape(12);
  if (HasFatalFailure()) return;
  const std::vector<uint8_t> image = renderFrom(400.0f, 150.0f);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_TRUE(writePng(screenshotFolder() + "/common_shape_body_shadow.png", image));
  int black = 0, shaded = 0;
  for (int y = 0; y < kRenderHeight; ++y) {
    for (int x = 0; x < kRenderWidth; ++x) {
      const Rgb p = pixelAt(image, x, y);
      black += p.r < 24 && p.g < 24 && p.b < 24 ? 1 : 0;
      shaded += sameColour(p, kGround) ? 0 : 1;
    }
  }
  EXPECT_EQ(black, 0) << "black pixels in the shadow";
  EXPECT_GT(shaded, 1000) << "the shadow";
  // Down the middle column: the rows the shadow covers, their darkest point near the middle of the run
  // and lighter ground toward both ends.
  const int x = kRenderWidth / 2;
  int first = -1, last = -1, darkest = -1, darkestValue = 256;
  for (int y = 0; y < kRenderHeight; ++y) {
    const Rgb p = pixelAt(image, x, y);
    if (sameColour(p, kGround)) continue;
    if (first < 0) first = y;
    last = y;
    if (p.g < darkestValue) {
      darkestValue = p.g;
      darkest = y;
    }
  }
  ASSERT_GT(last - first, 20) << "the shadow's length on the screen";
  EXPECT_LT(darkestValue, 150) << "the shadow darkens";
  const int middle = (first + last) / 2, run = last - first;
  EXPECT_LT(std::abs(darkest - middle), run / 4) << "darkest at row " << darkest << " of " << first << " to " << last;
  EXPECT_GT(pixelAt(image, x, first + run / 10).g, darkestValue + 30) << "the far end fades out";
  EXPECT_GT(pixelAt(image, x, last - run / 10).g, darkestValue + 30) << "the near end fades out";
}

}  // namespace
