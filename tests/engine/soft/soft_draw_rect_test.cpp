// Rectangle fills and the view-port clear: exact pixels at odd alignments, every second row, line
// mode 1, the lock held while filling, and rectangles clipped to the display surface.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/driver_procs.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/vram.h"
#include "engine/scene/color_port.h"
#include "engine/scene/viewport.h"
#include "engine/soft/soft_color_port.h"
#include "engine/soft/soft_draw_rect.h"
#include "engine/system/engine_start.h"
#include "tests/doubles/game_doubles.h"

namespace {

// Draws into small 16-bit images prefilled with this value, which differs from every colour the
// tests draw, so a pixel written by mistake shows up as surely as one left out. The fixture starts
// the engine with a 16-bit port as the current one, since fills take their pixel format from it,
// and installs a counting access procedure to observe locking. Most tests compare whole images
// with a rule for which pixels lie inside.
constexpr uint16_t kUntouched = 0x1234;

int gLocks = 0;
uint8_t gLocked = 0;
uint8_t countingAccess(uint8_t wanted) {
  const uint8_t previous = gLocked;
  // Only the step from unlocked to locked counts, so a nested request would not raise the number.
  // The previous state is returned for the caller to restore.
  if (wanted != 0 && gLocked == 0) ++gLocks;
  gLocked = wanted;
  return previous;
}

// A 16-bit image of `width` x `height` pixels whose rows are `stride` pixels apart.
struct Image {
  int width;
  int height;
  int stride;
  std::vector<uint16_t> pixels;
  Image(int w, int h, int s) : width(w), height(h), stride(s), pixels(static_cast<size_t>(s) * h, kUntouched) {}
  uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * stride + x]; }
  int32_t rowBytes() const { return stride * 2; }
};

class SoftDrawRectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    qv_AppPrefs.rendererKind = qv_kRendererSoftware;
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
    std::memset(&port_, 0, sizeof port_);
    qv_InitColorPort(&port_);
    // Only the depth is set; the masks stay as qv_InitColorPort leaves them. The expected white
    // 0x7FFF and red 0x7C00 hold only while those are 5:5:5.
    port_.depth = 16;
    ASSERT_TRUE(qv_NewColorPort(&port_));
    qv_SetColorPort(&port_);
    qv_SetVRAMAccessProc(countingAccess);
    // The counters are globals and would otherwise carry over from the test before.
    gLocks = 0;
    gLocked = 0;
  }
  void TearDown() override {
    qv_ClearError();
    qv_ClearVRAMAccessProc();
    // The clipping test points the display record at a local vector that is gone by now, so the
    // record must be reset before anything else uses it.
    qvu_ResetVRAMRecord();
    if (port_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&port_);
    qv_ClearError();
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }
  qv_ColorPort port_{};
};

TEST_F(SoftDrawRectTest, EachRowGetsExactlyItsWidthAtAnyAlignment) {
  for (int x = 0; x < 4; ++x) {
    for (int width : {0, 1, 2, 3, 5, 8, 13}) {
      Image image(24, 4, 24);
      ASSERT_TRUE(qv_Soft_DrawRect(x, 1, width, 2, 255, 255, 255, image.pixels.data(), image.rowBytes(), 0));
      for (int y = 0; y < image.height; ++y) {
        for (int i = 0; i < image.width; ++i) {
          const bool inside = y >= 1 && y < 3 && i >= x && i < x + width;
          EXPECT_EQ(image.at(i, y), inside ? 0x7FFF : kUntouched) << "x " << x << " width " << width;
        }
      }
    }
  }
  // Width 1 at an address 2 modulo 4: one pixel a row.
  Image image(8, 3, 8);
  uint16_t* odd = image.pixels.data() + 1;
  // One pixel past an aligned start is byte offset 2. A fill that wrote 32 bits at a time here
  // would spill into a neighbour, which the checks on columns 0 and 2 would catch.
  ASSERT_EQ(reinterpret_cast<uintptr_t>(odd) % 4, 2u);
  DrawRect(odd, 0, 0, 1, 3, image.rowBytes(), 0, 0, 0);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(image.at(0, y), kUntouched);
    EXPECT_EQ(image.at(1, y), 0);
    EXPECT_EQ(image.at(2, y), kUntouched);
  }
  // Four x positions times six non-zero widths make 24 fills, and the direct DrawRect call is the
  // 25th.
  EXPECT_EQ(gLocks, 25);  // every fill that drew held the lock once; widths of 0 draw nothing
  EXPECT_EQ(gLocked, 0);
}

TEST_F(SoftDrawRectTest, FlagFourFillsEverySecondRow) {
  Image image(4, 8, 4);
  ASSERT_TRUE(qv_Soft_DrawRect(0, 1, 4, 5, 0, 0, 0, image.pixels.data(), image.rowBytes(), 4));
  // The height is halved, rounding down: 5 rows give 2 drawn ones, rows 1 and 3, and row 5 stays
  // untouched although it lies within the rectangle.
  for (int y = 0; y < image.height; ++y) EXPECT_EQ(image.at(2, y), (y == 1 || y == 3) ? 0 : kUntouched) << y;
  EXPECT_FALSE(qv_Soft_DrawRect(0, 0, 1, 1, 0, 0, 0, nullptr, 8, 0));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  // The buffer is valid this time, so the error can only come from the lack of a current port.
  DaColorPort = nullptr;
  EXPECT_FALSE(qv_Soft_DrawRect(0, 0, 1, 1, 0, 0, 0, image.pixels.data(), 8, 0));
  EXPECT_EQ(gErrorCode, qv_ColorPortWasntSet);
}

TEST_F(SoftDrawRectTest, LineModeOneClearLeavesEverySecondRowBlack) {
  Image image(10, 12, 12);
  qv_ViewPort viewPort{};
  viewPort.imageBuffer = image.pixels.data();
  viewPort.x = 2;
  viewPort.y = 1;
  viewPort.width = 6;
  viewPort.height = 8;
  viewPort.rowBytes = image.rowBytes();
  viewPort.backColor[0] = 255;
  viewPort.backColor[1] = 0;
  viewPort.backColor[2] = 0;
  viewPort.lineMode = 1;
  qv_Soft_ClearViewPort(&viewPort);
  ASSERT_EQ(gErrorCode, 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint16_t expected = kUntouched;
      // Rows are counted from the top of the view port, not of the image: with y = 1, image rows
      // 1, 3, 5 and 7 get the back colour and 2, 4, 6 and 8 turn black.
      if (x >= 2 && x < 8 && y >= 1 && y < 9) expected = ((y - 1) % 2 == 0) ? 0x7C00 : 0;
      EXPECT_EQ(image.at(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(SoftDrawRectTest, RectanglesOnTheDisplaySurfaceAreClippedToIt) {
  // The display surface is exactly 16 x 8 pixels: anything written outside it is outside the vector.
  std::vector<uint16_t> surface(16 * 8, kUntouched);
  // The fill is given only an address and a row size, so its limits have to come from this record;
  // the same address is passed to each call below.
  qvu_VRAM.baseAddress = surface.data();
  qvu_VRAM.width = 16;
  qvu_VRAM.height = 8;
  qvu_VRAM.rowBytes = 32;
  qvu_VRAM.depth = 16;
  struct Case {
    int x, y, width, height, flags;
    // Right and bottom are exclusive, and step counts rows from top. A rectangle wholly outside
    // has all four edges at 0, so no pixel is inside.
    int left, top, right, bottom, step;  // the visible part
  };
  // The third case shows that row skipping starts at the unclipped top: from y = -3 the drawn rows
  // are -3, -1, 1, 3 and 5, so the first visible one is 1, not 0. Its right edge is -3 + 5 = 2.
  const Case cases[] = {
      {-5, -5, 1000, 1000, 0, 0, 0, 16, 8, 1},  {10, 6, 20, 20, 0, 10, 6, 16, 8, 1},
      {-3, -3, 5, 10, 4, 0, 1, 2, 7, 2},        {20, 0, 4, 4, 0, 0, 0, 0, 0, 1},
      {0, -9, 4, 4, 0, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    std::fill(surface.begin(), surface.end(), kUntouched);
    qv_Soft_DrawRect(c.x, c.y, c.width, c.height, 255, 255, 255, surface.data(), 32, c.flags);
    // Being clipped, even to nothing, is not an error.
    ASSERT_EQ(gErrorCode, 0);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom && (y - c.top) % c.step == 0;
        EXPECT_EQ(surface[y * 16 + x], inside ? 0x7FFF : kUntouched) << c.x << "," << c.y << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
