// The software video layer headless: start in each presentation mode, the pixel format it settles
// on, locking, presenting (read back from the presented frame), the display palette, giving the
// display up and taking it back, the mode list, and start / exit / start.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/base/prefs.h"
#include "engine/base/video_mode.h"
#include "engine/base/vram.h"
#include "engine/soft/soft_video.h"
#include "engine/system/video_driver.h"
#include "platform/display_modes.h"
#include "platform/main_window.h"
#include "tests/doubles/game_doubles.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

uint8_t gAnswerContinue = 0;
int16_t gLastReported = 0;
void recordingProc(qv_ErrorRecord* record) {
  gLastReported = record->code;
  if (record->mayContinue) record->continueAnswer = gAnswerContinue;
}

class SoftVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The OpenGL video another test of the program left running lives on the main window these
    // tests replace and close: stop it, so that its next user starts it again on a window of its own.
    qvu_ExitVRAM();
    qv_ClearError();
    game_doubles::resetGameDoubles();
    qvu_ResetVRAMRecord();
    platform::setDesktopDisplayModeForTesting(platform::DisplayMode{kScreenWidth, kScreenHeight, 32});
    platform::restoreDesktopDisplayMode();
    platform::MainWindowSpec spec;
    spec.fullScreen = false;
    spec.width = kScreenWidth;
    spec.height = kScreenHeight;
    ASSERT_TRUE(platform::openMainWindow(spec));
    gErrorProc = recordingProc;
    gAnswerContinue = 0;
    gLastReported = 0;
  }
  void TearDown() override {
    qvu_ExitSoftwareVRAM();
    qv_ClearError();
    qv_HeavyCheck = 0;
    platform::closeMainWindow();
    platform::setDisplayModeListForTesting(std::nullopt);
    platform::setDesktopDisplayModeForTesting(std::nullopt);
    platform::restoreDesktopDisplayMode();
    qvu_ResetVRAMRecord();
    game_doubles::resetGameDoubles();
  }

  static qvu_VideoMode mode(int16_t width, int16_t height, int16_t depth, uint8_t fullScreen, uint8_t offscreen) {
    qvu_VideoMode m{};
    m.width = width;
    m.height = height;
    m.depth = depth;
    m.driver = qv_kRendererSoftware;
    m.exclusive = fullScreen;
    m.offscreen = offscreen;
    return m;
  }
  // Pixel (x, y) of the last presented frame as red, green, blue.
  static std::vector<uint8_t> presentedPixel(int x, int y) {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rows;
    if (!platform::readPresentedFrame(&width, &height, &rows)) return {};
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    const uint8_t* p = rows.data() + static_cast<size_t>(height - 1 - y) * rowBytes + static_cast<size_t>(x) * 3;
    return {p[2], p[1], p[0]};
  }
  static void fillSurface(uint16_t (*pixel)(int x, int y)) {
    auto* base = static_cast<uint8_t*>(qvu_VRAM.baseAddress);
    for (int y = 0; y < qvu_VRAM.height; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(base + static_cast<ptrdiff_t>(y) * qvu_VRAM.rowBytes);
      for (int x = 0; x < qvu_VRAM.width; ++x) row[x] = pixel(x, y);
    }
  }
};

TEST_F(SoftVideoTest, PixelFormatByDesktopDepthAndPlatformModes) {
  struct Case {
    const char* what;
    uint8_t fullScreen;
    int desktopBits;
    bool sixteenAtScreenSize;
    uint8_t strict;
    uint16_t redMask;
    int16_t reported;
  };
  const Case cases[] = {
      {"windowed, the 16-bit mode is set", 0, 32, true, 0, 0xF800, 0},
      {"windowed, refused", 0, 32, false, 0, 0x7C00, 0},
      {"windowed, refused, strict", 0, 32, false, 1, 0x7C00, qvu_DDCantSetVRAMDepth},
      {"windowed, 16-bit desktop", 0, 16, false, 0, 0xF800, 0},
      {"full screen", 1, 32, true, 0, 0x7C00, 0},
      {"full screen, 16-bit desktop", 1, 16, true, 0, 0xF800, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint8_t offscreen : {0, 1}) {
      platform::setDesktopDisplayModeForTesting(platform::DisplayMode{kScreenWidth, kScreenHeight, c.desktopBits});
      std::vector<platform::DisplayMode> modes = {{640, 480, 16}, {640, 480, 32}};
      if (c.sixteenAtScreenSize) modes.push_back({kScreenWidth, kScreenHeight, 16});
      platform::setDisplayModeListForTesting(modes);
      qv_HeavyCheck = c.strict;
      gAnswerContinue = 1;
      gLastReported = 0;
      qvu_VideoMode m = mode(640, 480, 16, c.fullScreen, offscreen);
      qvu_InitSoftwareVRAM(&m);
      ASSERT_EQ(gErrorCode, 0);
      EXPECT_EQ(gLastReported, c.reported);
      EXPECT_TRUE(qvu_IsSoftwareVRAMActive());
      EXPECT_EQ(qvu_VRAM.valid, 1);
      EXPECT_EQ(qvu_VRAM.depth, 16);
      EXPECT_EQ(qvu_VRAM.redMask, c.redMask);
      EXPECT_EQ(qvu_VRAM.redBits, 5);
      EXPECT_EQ(qvu_VRAM.greenBits, c.redMask == 0xF800 ? 6 : 5);
      EXPECT_EQ(qvu_VRAM.width, c.fullScreen ? 640 : kScreenWidth);
      EXPECT_EQ(qvu_VRAM.height, c.fullScreen ? 480 : kScreenHeight);
      EXPECT_GE(qvu_VRAM.rowBytes, qvu_VRAM.width * 2);
      EXPECT_NE(qvu_VRAM.baseAddress, nullptr);
      EXPECT_EQ(qvu_VRAM.offscreen, offscreen);
      EXPECT_EQ(qvu_VRAM.exclusive, c.fullScreen);
      EXPECT_EQ(platform::isMainWindowFullScreen(), c.fullScreen == 1);
      EXPECT_EQ(m.maxTextureWidth, 1024);
      EXPECT_EQ(m.maxTextureHeight, 512);
      qvu_ExitSoftwareVRAM();
      EXPECT_FALSE(qvu_IsSoftwareVRAMActive());
      EXPECT_FALSE(platform::isMainWindowFullScreen());
      EXPECT_EQ(platform::currentDisplayMode(), platform::desktopDisplayMode());
    }
  }
  // A strict refusal that is not answered "continue" stops the start.
  qv_HeavyCheck = 1;
  gAnswerContinue = 0;
  platform::setDesktopDisplayModeForTesting(platform::DisplayMode{kScreenWidth, kScreenHeight, 32});
  platform::setDisplayModeListForTesting(std::vector<platform::DisplayMode>{{640, 480, 16}});
  qvu_VideoMode m = mode(640, 480, 16, 0, 1);
  qvu_InitSoftwareVRAM(&m);
  EXPECT_EQ(gErrorCode, qvu_DDCantSetVRAMDepth);
  EXPECT_FALSE(qvu_IsSoftwareVRAMActive());
}

TEST_F(SoftVideoTest, RecordLockAndModeList) {
  qvu_VRAMRecord copy{};
  qvu_GetVRAM(&copy);
  EXPECT_EQ(gErrorCode, qvu_VRAMWasntInitialized);
  qv_ClearError();
  EXPECT_EQ(qvu_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(gErrorCode, qvu_VRAMWasntInitialized);
  qv_ClearError();

  qvu_VideoMode m = mode(640, 480, 16, 1, 1);
  qvu_InitSoftwareVRAM(&m);
  ASSERT_EQ(gErrorCode, 0);
  qvu_GetVRAM(&copy);
  EXPECT_EQ(copy.baseAddress, qvu_VRAM.baseAddress);
  EXPECT_EQ(copy.rowBytes, qvu_VRAM.rowBytes);
  // Locking twice locks once and answers true the second time; unlocking answers the previous state.
  EXPECT_EQ(qvu_VRAMAccess(1), 0);
  EXPECT_EQ(qvu_VRAMAccess(1), 1);
  EXPECT_EQ(qvu_VRAMAccess(0), 1);
  EXPECT_EQ(qvu_VRAMAccess(0), 0);

  platform::setDisplayModeListForTesting(
      std::vector<platform::DisplayMode>{{640, 480, 16}, {640, 480, 32}, {800, 600, 16}, {1024, 768, 32}});
  qvu_VideoMode* list = nullptr;
  int32_t count = -1;
  qvu_GetQARVSoftResolutions(&list, &count);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0].width, 640);
  EXPECT_EQ(list[1].width, 800);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list[i].depth, 16);
    EXPECT_EQ(list[i].driver, qv_kRendererSoftware);
    EXPECT_STREQ(list[i].driverName, "QARV Software");
  }
  EXPECT_EQ(list[2].width, 0);
  std::free(list);
  qvu_GetQARVSoftResolutions(nullptr, &count);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();

  char name[8];
  std::memset(name, 'x', sizeof name);
  qvu_EnumFirstDDrawDriver(name, sizeof name);
  EXPECT_LT(std::strlen(name), sizeof name);
  EXPECT_GT(std::strlen(name), 0u);
}

// Offscreen rows filled with a colour per row (red rising with y) and a blue column at x = 3.
uint16_t pattern(int x, int y) {
  if (x == 3) return 0x001F;
  return static_cast<uint16_t>((y % 32) << 10);
}

TEST_F(SoftVideoTest, PresentingReadsBackFromTheShownFrame) {
  qvu_VideoMode m = mode(640, 480, 16, 1, 1);
  qvu_InitSoftwareVRAM(&m);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(qvu_VRAM.redMask, 0x7C00);
  fillSurface(pattern);
  auto red = [](int y) { const int v = y % 32; return static_cast<uint8_t>((v << 3) | (v >> 2)); };
  // Width and height 0: the whole surface.
  qvu_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(gErrorCode, 0);
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rows;
  ASSERT_TRUE(platform::readPresentedFrame(&width, &height, &rows));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  for (int y : {0, 5, 31, 479}) {
    EXPECT_EQ(presentedPixel(100, y), (std::vector<uint8_t>{red(y), 0, 0}));
    EXPECT_EQ(presentedPixel(3, y), (std::vector<uint8_t>{0, 0, 255}));
  }
  // A destination partly off the screen shows its visible part: source (0, 0) to (-2, 470) shows
  // source columns from 2 and rows 0 to 9 at the bottom; the rest of the screen keeps its pixels.
  fillSurface([](int, int) { return uint16_t{0x03E0}; });
  qvu_SwapScreenBuffer(0, 0, 0, 100, 100, -2, 470, 0);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(presentedPixel(0, 470), (std::vector<uint8_t>{0, 255, 0}));
  EXPECT_EQ(presentedPixel(97, 479), (std::vector<uint8_t>{0, 255, 0}));
  EXPECT_EQ(presentedPixel(98, 479), (std::vector<uint8_t>{red(479), 0, 0}));
  EXPECT_EQ(presentedPixel(0, 469), (std::vector<uint8_t>{red(469), 0, 0}));
  // Double lines: 20 source rows fill 40 screen rows, each shown twice.
  fillSurface(pattern);
  qvu_SwapScreenBuffer(0, 0, 0, 640, 40, 0, 0, 1);
  ASSERT_EQ(gErrorCode, 0);
  for (int y = 0; y < 40; ++y) EXPECT_EQ(presentedPixel(100, y)[0], red(y / 2)) << y;
  EXPECT_EQ(presentedPixel(100, 40)[0], red(40));
  // A source past the surface.
  qvu_SwapScreenBuffer(0, 600, 0, 100, 100, 0, 0, 0);
  EXPECT_EQ(gErrorCode, qvu_SwapScreenBufferError);
  qv_ClearError();
  qvu_SwapScreenBuffer(0, 0, 450, 100, 100, 0, 0, 1);  // 50 source rows from 450 end at 500
  EXPECT_EQ(gErrorCode, qvu_SwapScreenBufferError);
  qv_ClearError();
}

TEST_F(SoftVideoTest, WithoutOffscreenTheWholeDrawingSurfaceIsShown) {
  qvu_VideoMode m = mode(640, 480, 16, 1, 0);
  qvu_InitSoftwareVRAM(&m);
  ASSERT_EQ(gErrorCode, 0);
  fillSurface(pattern);
  qvu_SwapScreenBuffer(0, 10, 10, 20, 20, 5, 5, 1);  // the rectangle does not matter
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(presentedPixel(3, 300), (std::vector<uint8_t>{0, 0, 255}));
  EXPECT_EQ(presentedPixel(600, 1)[0], 8);
}

TEST_F(SoftVideoTest, EightBitPaletteIsAppliedFullScreenOnly) {
  for (uint8_t fullScreen : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(fullScreen));
    platform::setDisplayModeListForTesting(std::vector<platform::DisplayMode>{{640, 480, 8}, {640, 480, 16}});
    platform::setDesktopDisplayModeForTesting(platform::DisplayMode{640, 480, 8});
    qvu_VideoMode m = mode(640, 480, 8, fullScreen, 1);
    qvu_InitSoftwareVRAM(&m);
    ASSERT_EQ(gErrorCode, 0);
    EXPECT_EQ(qvu_VRAM.depth, 8);
    auto* base = static_cast<uint8_t*>(qvu_VRAM.baseAddress);
    for (int y = 0; y < qvu_VRAM.height; ++y) std::memset(base + y * qvu_VRAM.rowBytes, 5, 640);
    const qvu_PaletteEntry entries[2] = {{0xFFFF, 0, 0, 0}, {0, 0xFFFF, 0, 0}};
    qvu_SetPaletteEntries(5, 2, entries);
    qvu_SetPaletteEntries(255, 2, entries);  // entry 256 is left out
    qvu_SetPaletteEntries(-1, 1, entries);   // and so is -1
    ASSERT_EQ(gErrorCode, 0);
    EXPECT_EQ(qvu_SoftPaletteEntries()[5 * 4], 255);
    EXPECT_EQ(qvu_SoftPaletteEntries()[255 * 4], 255);
    qvu_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(gErrorCode, 0);
    // Windowed the display keeps its grey ramp.
    EXPECT_EQ(presentedPixel(10, 10), fullScreen ? (std::vector<uint8_t>{255, 0, 0}) : (std::vector<uint8_t>{5, 5, 5}));
    qvu_ExitSoftwareVRAM();
  }
}

TEST_F(SoftVideoTest, GivingTheDisplayUpLeavesFullScreenAndRestoreReentersIt) {
  qvu_VideoMode m = mode(640, 480, 16, 1, 1);
  qvu_InitSoftwareVRAM(&m);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_TRUE(platform::isMainWindowFullScreen());
  EXPECT_EQ(platform::currentDisplayMode(), (platform::DisplayMode{640, 480, 16}));
  qvu_DDKillVRAM();
  EXPECT_FALSE(platform::isMainWindowFullScreen());
  EXPECT_EQ(platform::currentDisplayMode(), platform::desktopDisplayMode());
  qvu_DDRestoreVRAM();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_TRUE(platform::isMainWindowFullScreen());
  EXPECT_EQ(platform::currentDisplayMode(), (platform::DisplayMode{640, 480, 16}));
  // Presenting still works after it.
  qvu_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(SoftVideoTest, StartFailuresAndStartExitStart) {
  // No main window to show the screen on.
  platform::closeMainWindow();
  qvu_VideoMode m = mode(640, 480, 16, 0, 1);
  qvu_InitSoftwareVRAM(&m);
  EXPECT_EQ(gErrorCode, qvu_DDCreateSurfaceError);
  EXPECT_FALSE(qvu_IsSoftwareVRAMActive());
  qv_ClearError();
  qvu_ExitSoftwareVRAM();
  platform::MainWindowSpec spec;
  spec.fullScreen = false;
  ASSERT_TRUE(platform::openMainWindow(spec));
  // A full-screen mode the platform does not have, and a depth the layer cannot draw.
  qvu_VideoMode missing = mode(320, 200, 16, 1, 1);
  qvu_InitSoftwareVRAM(&missing);
  EXPECT_EQ(gErrorCode, qvu_DDSetDisplayModeError);
  qv_ClearError();
  qvu_VideoMode deep = mode(640, 480, 32, 1, 1);
  qvu_InitSoftwareVRAM(&deep);
  EXPECT_EQ(gErrorCode, qvu_InitVRAMError);
  qv_ClearError();
  // A failed start is undone by the next start; start, exit and start again leave nothing behind
  // (the sanitizer's leak check sees any surface lost on the way).
  for (int round = 0; round < 2; ++round) {
    qvu_VideoMode again = mode(640, 480, 16, 1, 1);
    qvu_InitSoftwareVRAM(&again);
    ASSERT_EQ(gErrorCode, 0);
    qvu_InitSoftwareVRAM(&again);  // started already: nothing
    EXPECT_TRUE(qvu_IsSoftwareVRAMActive());
    qvu_ExitSoftwareVRAM();
    EXPECT_FALSE(qvu_IsSoftwareVRAMActive());
    EXPECT_FALSE(platform::isMainWindowFullScreen());
    EXPECT_EQ(platform::currentDisplayMode(), platform::desktopDisplayMode());
  }
}

}  // namespace
