// Screenshots: valid 24-bit BMPs of the last presented frame, one per 500 ms, none with the Glide
// renderer setting.
#include "game/app/screenshot.h"

#include <unistd.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "game/settings/game_settings.h"
#include "platform/clock.h"
#include "platform/display_modes.h"
#include "platform/gl_window.h"
#include "platform/main_window.h"
#include "platform/paths.h"
#include "tests/support/test_paths.h"

namespace {

// Checks the BMP bytes that buildScreenshotBmp and TakeScreenshot produce. The two little-endian
// readers serve expectValidBmp, which is applied both to a buffer built in memory and to a file
// taken from a real window. The fixture gives its tests a scratch game root, a hand-driven clock,
// zeroed screenshot counters and a 640 x 480 GL window. Its tests present a frame first, then
// advance the clock, then call TakeScreenshot, and judge the result by the counter and the files.
uint32_t read32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
uint16_t read16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The header fields agree with each other and with the file's length.
void expectValidBmp(const std::vector<uint8_t>& file, int32_t width, int32_t height) {
  // A fatal assertion leaves only this helper, so a caller that goes on to index the bytes needs
  // its own size check.
  ASSERT_GE(file.size(), 54u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  // Rows are padded to a multiple of four bytes: width 5 gives 15 + 3 = 18, cut down to 16, and
  // width 4 stays at 12.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  EXPECT_EQ(read32(file, 2), file.size());
  EXPECT_EQ(read32(file, 10), 54u);
  EXPECT_EQ(read32(file, 14), 40u);
  EXPECT_EQ(static_cast<int32_t>(read32(file, 18)), width);
  EXPECT_EQ(static_cast<int32_t>(read32(file, 22)), height);
  EXPECT_EQ(read16(file, 26), 1);
  EXPECT_EQ(read16(file, 28), 24);
  EXPECT_EQ(read32(file, 30), 0u);
  EXPECT_EQ(read32(file, 34), rowBytes * static_cast<uint32_t>(height));
  EXPECT_EQ(file.size(), 54u + rowBytes * static_cast<uint32_t>(height));
}

TEST(ScreenshotBmpTest, HeadersAgreeWithTheDataForEveryRowPadding) {
  // These widths need 1, 2, 3, 0, 1 and 1 padding bytes, so each possible remainder occurs.
  for (int32_t width : {1, 2, 3, 4, 5, 641}) {
    SCOPED_TRACE(width);
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    std::vector<uint8_t> rows(rowBytes * 3, 0x7F);
    expectValidBmp(buildScreenshotBmp(width, 3, rows), width, 3);
  }
}

class ScreenshotTest : public ::testing::Test {
 protected:
  // A fatal failure in here skips the test body, but TearDown still runs and puts the old root and
  // clock back.
  void SetUp() override {
    root_ = testing_support::freshScratchFolder();
    oldRoot_ = platform::gameRoot();
    platform::setGameRoot(root_);
    platform::setManualClock(true);
    gScreenshotCounter = 0;
    gLastScreenshotTime = 0;
    gGameSettings.renderer = 4;
    std::string error;
    ASSERT_TRUE(platform::openMainWindow({"shots", true, 0, 0}, &error)) << error;
    ASSERT_TRUE(platform::createMainGLContext(32, &error)) << error;
    ASSERT_TRUE(platform::setDisplayMode({640, 480, 32}));
  }
  void TearDown() override {
    platform::closeMainWindow();
    platform::restoreDesktopDisplayMode();
    platform::shutdownVideo();
    platform::setManualClock(false);
    platform::setGameRoot(oldRoot_);
  }

  // A frame of one colour with a white 10 x 10 square in the top-left corner (GL rows from the bottom).
  void presentFrame(float red, float green, float blue) {
    glViewport(0, 0, 640, 480);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // Scissoring limits glClear to this rectangle; GL counts y from the bottom, so the top ten
    // rows start at 480 - 10 = 470.
    glScissor(0, 470, 10, 10);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(platform::presentMainGLFrame());
  }

  std::vector<uint8_t> file(int n) {
    std::vector<uint8_t> bytes;
    platform::readWholeFile(screenshotFileName(n), bytes);
    return bytes;
  }

  std::string root_;
  std::string oldRoot_;
};

TEST_F(ScreenshotTest, TheLastPresentedFrameIsWrittenAsA24BitBmp) {
  presentFrame(0.0f, 0.0f, 1.0f);
  // Drawing has begun on the next frame: the shot still shows the presented one.
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  platform::advanceClock(1.0);
  TakeScreenshot();
  const std::vector<uint8_t> bmp = file(0);
  expectValidBmp(bmp, 640, 480);
  // Keeps the pixel reads below inside the buffer when the file came out short: 54 + 1920 * 480 =
  // 921654 bytes are needed.
  if (bmp.size() < 54 + 640 * 3 * 480) return;
  const size_t rowBytes = 640 * 3;
  // Bottom-up rows in blue, green, red order: the bottom row is blue, the top-left corner white.
  const uint8_t* bottomLeft = &bmp[54];
  EXPECT_EQ(bottomLeft[0], 255);
  EXPECT_EQ(bottomLeft[1], 0);
  EXPECT_EQ(bottomLeft[2], 0);
  // Rows are stored bottom first, so the top one is row 479 and starts at byte 54 + 479 * 1920 =
  // 919734.
  const uint8_t* topLeft = &bmp[54 + 479 * rowBytes];
  EXPECT_EQ(topLeft[0], 255);
  EXPECT_EQ(topLeft[1], 255);
  EXPECT_EQ(topLeft[2], 255);
  // Pixel 639 lies outside the white square, so its red byte must be 0; a mirrored row would give
  // 255 here.
  const uint8_t* topRight = &bmp[54 + 479 * rowBytes + 639 * 3];
  EXPECT_EQ(topRight[2], 0);
  EXPECT_EQ(gScreenshotCounter, 1);
}

TEST_F(ScreenshotTest, TwoPressesWithin500MillisecondsMakeOneFile) {
  presentFrame(0.0f, 1.0f, 0.0f);
  platform::advanceClock(1.0);
  TakeScreenshot();
  platform::advanceClock(0.5);  // exactly 500 ms later: still too soon
  TakeScreenshot();
  EXPECT_EQ(gScreenshotCounter, 1);
  EXPECT_FALSE(platform::fileExists(screenshotFileName(1)));
  // Now 501 ms after the first shot. The refused press must not have restarted the interval, or
  // only 1 ms would have passed and this press would fail too.
  platform::advanceClock(0.001);
  TakeScreenshot();
  EXPECT_EQ(gScreenshotCounter, 2);
  EXPECT_TRUE(platform::fileExists(screenshotFileName(1)));
  EXPECT_EQ(firstFreeScreenshotNumber(), 2);
}

TEST_F(ScreenshotTest, TheGlideSettingUsesTheNumberButWritesNothing) {
  presentFrame(0.0f, 1.0f, 0.0f);
  gGameSettings.renderer = 2;
  platform::advanceClock(1.0);
  TakeScreenshot();
  // The counter moves on although no file appears.
  EXPECT_EQ(gScreenshotCounter, 1);
  EXPECT_FALSE(platform::fileExists(screenshotFileName(0)));
  gGameSettings.renderer = 4;
}

}  // namespace
