// Flat-shaded scenes through the whole pipeline into a memory image under renderer kind 1.
#include <gtest/gtest.h>

#include <array>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/buffer_overflow.h"
#include "engine/soft/soft_work_buffers.h"
#include "tests/engine/support/soft_scene.h"

namespace {

using soft_testing::pixel565;
using soft_testing::SoftSceneTest;

constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kGreen = 0x07E0;

class SoftSceneFrames : public SoftSceneTest {
 protected:
  void SetUp() override {
    SoftSceneTest::SetUp();
    if (HasFatalFailure()) return;
    material(1, 255, 0, 0);
    material(2, 0, 255, 0);
    material(3, 0, 0, 255);
  }
  // Red square 10..30 x 10..30 at distance 100 in front of a green one 20..40 x 16..36 at 200, and a blue
  // triangle cutting through both.
  void overlapping() {
    polygon(1, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, 100);
    polygon(2, {{20, 16}, {40, 16}, {40, 36}, {20, 36}}, 200);
    polygon(3, {{5, 40}, {50, 5}, {60, 44}}, {50, 300, 300});
  }
  std::vector<uint16_t> frame() {
    fillImage(0x1234);
    render();
    EXPECT_EQ(gErrorCode, 0);
    return image_;
  }
};

TEST_F(SoftSceneFrames, NearerSquareCoversFartherAndBackgroundFillsTheRest) {
  polygon(1, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, 100);
  polygon(2, {{20, 16}, {40, 16}, {40, 36}, {20, 36}}, 200);
  for (int16_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    viewPort_.passMode = mode;
    frame();
    EXPECT_EQ(pixel(10, 10), kRed);   // a polygon owns its top-left sample
    EXPECT_EQ(pixel(29, 29), kRed);
    EXPECT_EQ(pixel(30, 20), kGreen);  // not the right and bottom edges
    EXPECT_EQ(pixel(25, 30), kGreen);
    EXPECT_EQ(pixel(39, 35), kGreen);
    EXPECT_EQ(pixel(40, 35), 0);       // background (black)
    EXPECT_EQ(pixel(9, 10), 0);
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(63, 47), 0);
  }
}

TEST_F(SoftSceneFrames, TheFourFilterVariantsDrawTheSameImageWithoutTies) {
  overlapping();
  viewPort_.passMode = 0;
  const std::vector<uint16_t> ssl = frame();
  viewPort_.passMode = 1;
  const std::vector<uint16_t> buffer = frame();
  EXPECT_EQ(ssl, buffer);
  // With a translucent (textured) primitive in the frame the variants with translucency run and draw
  // the same image, the translucent piece over the flat one.
  material(4, 255, 255, 255, 128, spriteTexture({"##", "##"}));
  polygon(4, {{0, 0}, {8, 0}, {0, 8}}, 20);
  viewPort_.passMode = 0;
  const std::vector<uint16_t> translucent = frame();
  EXPECT_NE(translucent, ssl);
  viewPort_.passMode = 1;
  EXPECT_EQ(frame(), translucent);
}

TEST_F(SoftSceneFrames, AFrameDrawnTwiceIsBitIdentical) {
  overlapping();
  const std::vector<uint16_t> first = frame();
  EXPECT_EQ(frame(), first);
}

TEST_F(SoftSceneFrames, LineModeOneWritesEveryOtherRowAndLineModeTwoTheUpperHalf) {
  polygon(1, {{0, 0}, {64, 0}, {64, 48}, {0, 48}}, 100);
  viewPort_.lineMode = 1;
  frame();
  for (int32_t y = 0; y < 48; ++y) EXPECT_EQ(pixel(5, y), y % 2 == 0 ? kRed : 0x1234) << y;
  viewPort_.lineMode = 2;
  frame();
  for (int32_t y = 0; y < 48; ++y) EXPECT_EQ(pixel(5, y), y < 24 ? kRed : 0x1234) << y;
}

TEST_F(SoftSceneFrames, AMaskKeepsThePixelsUnderIt) {
  polygon(1, {{0, 0}, {64, 0}, {64, 48}, {0, 48}}, 100);
  std::array<int32_t, 7> runs = {10, 5, 15, 11, 5, 15, kMaskRunsEnd};
  viewPort_.masks[0].runs = runs.data();
  viewPort_.masks[0].runsSize = static_cast<int32_t>(sizeof runs);
  viewPort_.masks[0].active = 1;
  frame();
  EXPECT_EQ(pixel(5, 10), 0x1234);
  EXPECT_EQ(pixel(14, 11), 0x1234);
  EXPECT_EQ(pixel(15, 10), kRed);
  EXPECT_EQ(pixel(4, 10), kRed);
  EXPECT_EQ(pixel(5, 12), kRed);
}

TEST_F(SoftSceneFrames, ASpritesTransparentTexelsLeaveHoles) {
  const int16_t texture = spriteTexture({"########", "########", "##....##", "##....##", "########", "########",
                                         "########", "########"});
  material(5, 255, 255, 255, 255, texture);
  polygon(1, {{0, 0}, {64, 0}, {64, 48}, {0, 48}}, 1000);
  // 8 texels on 16 pixels: scale 2.
  sprite(5, 32, 24, 100, 16 * 100 / 32.0f, 16 * 100 / 32.0f);
  viewPort_.passMode = 0;
  frame();
  // The sprite draws nothing yet (textured), but its opaque runs hide the red square; its hole shows it.
  EXPECT_EQ(pixel(32, 22), kRed);   // texel row 3, column 4: transparent
  EXPECT_NE(pixel(32, 18), kRed);   // texel row 1: opaque
  EXPECT_NE(pixel(26, 22), kRed);   // texel column 1 of row 3: opaque (one pixel in from the run ends)
  EXPECT_EQ(pixel(27, 22), kRed);
  EXPECT_EQ(pixel(10, 5), kRed);
}

TEST_F(SoftSceneFrames, ATooSmallWorkBufferReports402AndTheRecoveredBufferDrawsTheSameFrame) {
  overlapping();
  const std::vector<uint16_t> large = frame();
  qv_Soft_ResizeMainWorkBuffer(4096);
  fillImage(0x1234);
  render();
  EXPECT_EQ(gErrorCode, qv_MainWorkBufferOverflow);
  int guard = 0;
  while (gErrorCode == qv_MainWorkBufferOverflow && guard++ < 100) {
    EXPECT_TRUE(qv_RecoverBufferOverflow(&viewPort_, 200));
    fillImage(0x1234);
    render();
  }
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_GT(qv_AppPrefs.mainWorkBufferSize, 4096);
  EXPECT_EQ(image_, large);
}

}  // namespace
