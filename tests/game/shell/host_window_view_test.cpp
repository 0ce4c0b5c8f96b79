// The dedicated host's window on screen: its pixels show the controls at their places (kept as a PNG
// in the test's folder), and mouse clicks and keys pushed through the window's events work the Host
// button, a check box, a drop-down list and the host name as the console's commands do. Runs on the
// offscreen driver, and again under Xvfb as a real display when xvfb-run is installed.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/app/os_tick.h"
#include "game/settings/game_settings.h"
#include "game/shell/host_window_view.h"
#include "platform/input_testing.h"
#include "platform/main_window.h"
#include "tests/game/shell/host_window_fixture.h"
#include "tests/support/gl_frame.h"

namespace {

using host_window_test::HostWindowTest;

class HostWindowViewTest : public HostWindowTest {
 protected:
  void SetUp() override {
    HostWindowTest::SetUp();
    platform::MainWindowSpec spec;
    spec.fullScreen = false;
    spec.width = kHostViewWidth;
    spec.height = kHostViewHeight;
    std::string reason;
    ASSERT_TRUE(platform::openMainWindow(spec, &reason)) << reason;
    gGameSettings.host_maxplayers = 8;
    std::strcpy(gGameSettings.host_name, "Snow Host");
    std::strcpy(gGameSettings.server_password, "Sesame");
    createDedicatedHostControls();
    // Under a real display the view starts as the program starts it; offscreen only when asked.
    ASSERT_TRUE(startHostWindowView(std::getenv("RACING_HOST_VIEW_UNDER_XVFB") == nullptr));
  }
  void TearDown() override {
    stopHostWindowView();
    platform::input_testing::flushEvents();
    platform::closeMainWindow();
    HostWindowTest::TearDown();
  }

  // The presented frame as RGBA rows, top first.
  static std::vector<uint8_t> frame() {
    invalidateHostWindowView();
    updateHostWindowView();
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;
    EXPECT_TRUE(platform::readPresentedFrame(&width, &height, &bgr));
    EXPECT_EQ(width, kHostViewWidth);
    EXPECT_EQ(height, kHostViewHeight);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    for (int y = 0; y < height && !bgr.empty(); ++y) {
      const uint8_t* row = bgr.data() + (height - 1 - y) * rowBytes;
      for (int x = 0; x < width; ++x) {
        uint8_t* out = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
        out[0] = row[x * 3 + 2];
        out[1] = row[x * 3 + 1];
        out[2] = row[x * 3];
        out[3] = 255;
      }
    }
    return rgba;
  }
  static int count(const std::vector<uint8_t>& rgba, int x0, int y0, int w, int h, bool (*test)(const uint8_t*)) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) n += test(rgba.data() + (static_cast<size_t>(y) * kHostViewWidth + x) * 4) ? 1 : 0;
    }
    return n;
  }
  static bool white(const uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }
  static bool dark(const uint8_t* p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; }
  static bool face(const uint8_t* p) { return p[0] > 195 && p[0] < 225 && p[2] > 185 && p[2] < 215; }

  static void pump() {
    for (int i = 0; i < 50 && qvu_OSTick(); ++i) {
    }
    qvu_OSTick();
  }
  static void click(int x, int y) {
    platform::input_testing::pushMouseButtonAt(1, true, x, y);
    platform::input_testing::pushMouseButtonAt(1, false, x, y);
    pump();
  }
  static void key(int sdlKey) {
    platform::input_testing::pushKeyCode(sdlKey, true);
    platform::input_testing::pushKeyCode(sdlKey, false);
    pump();
  }
};

TEST_F(HostWindowViewTest, ThePixelsShowTheControlsAtTheirPlaces) {
  const std::vector<uint8_t> rgba = frame();
  ASSERT_FALSE(rgba.empty());
  const std::string png = folder + "/host_window.png";
  EXPECT_TRUE(test_support::writeRgbaPng(png, rgba, kHostViewWidth, kHostViewHeight));
  std::printf("host window frame: %s\n", png.c_str());
  // Labels stand on white with dark text; the window's face around them.
  EXPECT_GT(count(rgba, 10, 10, 100, 20, white), 1000);
  EXPECT_GT(count(rgba, 10, 10, 100, 20, dark), 40);
  EXPECT_GT(count(rgba, 450, 250, 40, 20, face), 780);
  // Host is a face-coloured button with its text; End Host is hidden there.
  EXPECT_GT(count(rgba, 531, 281, 98, 22, face), 1200);
  EXPECT_GT(count(rgba, 531, 281, 98, 22, dark), 20);
  // The log and the player list are white boxes; the password box shows stars only (no letters of
  // "Sesame": six stars are narrower than the text would be wide).
  EXPECT_GT(count(rgba, 20, 290, 400, 200, white), 70000);
  EXPECT_GT(count(rgba, 505, 40, 120, 150, white), 15000);
  const int passwordInk = count(rgba, 301, 111, 133, 16, dark);
  EXPECT_GT(passwordInk, 30);
  EXPECT_EQ(count(rgba, 303 + 6 * 8, 111, 80, 16, dark), 0);
  // A checked box has its cross; an unchecked one is empty inside.
  EXPECT_EQ(count(rgba, 303, 75, 7, 7, dark), 0);
  checkHostControl(kHostCheckPassword, true);
  EXPECT_GT(count(frame(), 303, 75, 7, 7, dark), 6);
}

TEST_F(HostWindowViewTest, ClicksAndKeysWorkTheControlsAsTheConsoleDoes) {
  clearHostListBox(kHostListLog);
  // Host: the request, the log line, and the button disabled against a second press.
  click(580, 292);
  EXPECT_EQ(gHostWindowHostRequest, 1);
  EXPECT_FALSE(hostControlEnabled(kHostButtonHost));
  ASSERT_FALSE(hostListBoxLines(kHostListLog).empty());
  EXPECT_EQ(hostListBoxLines(kHostListLog).front(), "Host");
  gHostWindowHostRequest = 0;
  click(580, 292);
  EXPECT_EQ(gHostWindowHostRequest, 0);

  // A check box toggles.
  EXPECT_FALSE(hostControlChecked(kHostCheckPassword));
  click(305, 78);
  EXPECT_TRUE(hostControlChecked(kHostCheckPassword));

  // The weather list opens below its field; a click on its third item selects it and closes it.
  click(200, 200);
  EXPECT_EQ(hostWindowOpenList(), kHostListWeather);
  click(200, 190 + 20 + 1 + 2 * 12 + 6);
  EXPECT_EQ(hostWindowOpenList(), 0);
  EXPECT_EQ(trimmedHostText(hostControlText(kHostListWeather)), "Blizzard");
  // The style list's change runs its command: stunts show the stunt-mode list.
  click(200, 80);
  click(200, 70 + 20 + 1 + 1 * 12 + 6);
  EXPECT_TRUE(hostControlShown(kHostListStuntMode));
  EXPECT_FALSE(hostControlShown(kHostListDuration));

  // The host name box takes the keys after a click; Enter gives them up.
  click(200, 20);
  EXPECT_EQ(hostWindowFocus(), kHostEditHostName);
  for (int i = 0; i < 12; ++i) key(SDLK_BACKSPACE);
  platform::input_testing::pushKeyCode(SDLK_LSHIFT, true);
  key(SDLK_n);
  platform::input_testing::pushKeyCode(SDLK_LSHIFT, false);
  for (int k : {SDLK_i, SDLK_g, SDLK_h, SDLK_t, SDLK_SPACE, SDLK_9}) key(k);
  key(SDLK_RETURN);
  EXPECT_EQ(hostWindowFocus(), 0);
  EXPECT_EQ(hostControlText(kHostEditHostName), "Night 9");
  // Keys without a focused box type nothing; a key whose code is a command's number does nothing.
  key(SDLK_x);
  EXPECT_EQ(hostControlText(kHostEditHostName), "Night 9");
  gHostWindowExitRequest = 0;
  key(SDLK_f);  // code 70
  EXPECT_EQ(gHostWindowExitRequest, 0);

  // What the window set reads back as the console's commands would have set it.
  startDedicatedHost();
  EXPECT_STREQ(gGameSettings.host_name, "Night 9");
  EXPECT_EQ(gGameSettings.host_weather, 2);
  EXPECT_EQ(gGameSettings.host_style, 1);
  EXPECT_EQ(gSessionUsePassword, 1);
  EXPECT_STREQ(gSessionPassword, "Sesame");
}

// The same tests in a child under Xvfb, with SDL's X11 driver: the view starts as on a desktop.
TEST(HostWindowViewUnderXvfb, TheWindowWorksOnARealDisplay) {
  if (std::getenv("RACING_HOST_VIEW_UNDER_XVFB") != nullptr) GTEST_SKIP() << "already the child";
  if (std::system("command -v xvfb-run > /dev/null 2>&1 && command -v xauth > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xvfb-run is not installed";
  }
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::string command = "RACING_HOST_VIEW_UNDER_XVFB=1 SDL_VIDEODRIVER=x11 xvfb-run -a '" + std::string(self) +
                              "' --gtest_filter='HostWindowViewTest.*' > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
