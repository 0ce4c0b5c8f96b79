// The program on the software renderer: "renderer 1" in the configuration starts it on the software
// video layer, the version screen's text is in the kept frame, and it ends with the configuration
// written. The frame is kept in the build folder as screenshots/racing_software.bmp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/prefs.h"
#include "engine/base/vram.h"
#include "engine/soft/soft_video.h"
#include "game/app/screenshot.h"
#include "game/settings/game_settings.h"
#include "game/shell/display_modes.h"
#include "platform/clock.h"
#include "platform/main_window.h"
#include "tests/game/support/program_fixture.h"

namespace {

using program_test::ProgramFixture;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SoftwareRendererRunTest : public ProgramFixture {};

TEST_F(SoftwareRendererRunTest, RendererOneRunsOnTheSoftwareLayerAndShowsTheVersionText) {
  {
    std::ofstream config(root_ + "/config.cfg");
    config << "renderer 1\nhoriz_game_res 640\nvert_game_res 480\ndepth 16\n";
  }
  bool softwareActive = false;
  int16_t rendererKind = 0;
  qvu_VRAMRecord screen{};
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rows;
  setStartupStepObserver([&](const std::string& step) {
    // The version screen is the last frame before the menus run.
    if (step == "mainLoop") platform::readPresentedFrame(&width, &height, &rows);
    if (step == "fadeOutScreen") {
      softwareActive = qvu_IsSoftwareVRAMActive();
      rendererKind = qv_AppPrefs.rendererKind;
      screen = gScreen;
      platform::advanceClock(1.0);
      TakeScreenshot();
    }
  });
  const int exitCode = run({"/reload"});
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().title << ": " << boxes_.front().text;
  ASSERT_EQ(exitCode, 0);
  EXPECT_TRUE(softwareActive);
  EXPECT_EQ(rendererKind, qv_kRendererSoftware);
  EXPECT_EQ(screen.width, 640);
  EXPECT_EQ(screen.height, 480);
  EXPECT_EQ(screen.depth, 16);
  EXPECT_NE(screen.baseAddress, nullptr);
  EXPECT_FALSE(qvu_IsSoftwareVRAMActive());  // stopped at exit
  // The version text port (240 x 16 at the top left, red letters, its white ground unpainted as under
  // OpenGL: the screen's black shows between the letters) is in the frame kept before the menus. The
  // letters keep a one-pixel edge in the ground's colour, so white shows only next to a red stroke.
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  auto pixel = [&](int x, int y) {
    return rows.data() + static_cast<size_t>(height - 1 - y) * rowBytes + static_cast<size_t>(x) * 3;
  };
  auto isRed = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const uint8_t* p = pixel(x, y);
    return p[2] > 200 && p[1] < 60 && p[0] < 60;
  };
  int groundWhite = 0;
  int red = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 240; ++x) {
      const uint8_t* p = pixel(x, y);
      if (isRed(x, y)) ++red;
      if (p[0] <= 200 || p[1] <= 200 || p[2] <= 200) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy) {
        for (int dx = -1; dx <= 1 && !edge; ++dx) edge = isRed(x + dx, y + dy);
      }
      if (!edge) ++groundWhite;
    }
  }
  EXPECT_EQ(groundWhite, 0) << "no ground is painted under the letters";
  EXPECT_GT(red, 20);
  // The configuration was written with the renderer kept, so the next start is on the software layer too.
  const std::string config = readFile(root_ + "/config.cfg");
  EXPECT_NE(config.find("horiz_game_res 640"), std::string::npos) << config;
  EXPECT_NE(config.find("\nrenderer 1.000000\n"), std::string::npos) << config;
  const std::string shot = root_ + "/ScreenShot0.bmp";
  ASSERT_TRUE(std::filesystem::exists(shot));
  const std::filesystem::path folder = std::filesystem::path(testing_support::sampleRoot()).parent_path() / "screenshots";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::filesystem::copy_file(shot, folder / "racing_software.bmp", std::filesystem::copy_options::overwrite_existing,
                             error);
  EXPECT_FALSE(error) << error.message();
}

}  // namespace
