// The end screen, which nothing in the game shows, run inside the whole program on the sample data: once
// the start-up has loaded the common pictures (before the menu pictures, whose slots may lie over them),
// the space bar is held and the screen shown; it waits its ten seconds (on the manual clock), gives back
// the key and leaves its four quadrants on the presented frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/app/init_game.h"
#include "game/app/startup_screens.h"
#include "game/shell/display_modes.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/input_testing.h"
#include "platform/main_window.h"
#include "tests/game/support/program_fixture.h"

namespace {

struct Shown {
  uint8_t key = 0;
  double seconds = 0.0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;  // rows from the bottom, padded to 4 bytes
};
std::vector<Shown> gShown;

void showWithKey(int scanCode) {
  platform::input_testing::pushKey(scanCode, true);
  Shown shown;
  const double start = platform::clockSeconds();
  shown.key = showEndScreen();
  shown.seconds = platform::clockSeconds() - start;
  platform::readPresentedFrame(&shown.width, &shown.height, &shown.bgr);
  platform::input_testing::pushKey(scanCode, false);
  gShown.push_back(shown);
}


class EndScreen : public program_test::ProgramFixture {};

TEST_F(EndScreen, ShowsItsFourQuadrantsAndWaitsTenSecondsForItsKeys) {
  gShown.clear();
  setStartupStepObserver([](const std::string& step) {
    if (step != "resetCurvePool") return;
    showWithKey(platform::scan::kSpace);
  });
  // A small screen keeps the ten seconds of redrawing short.
  std::FILE* config = std::fopen((root_ + "/config.cfg").c_str(), "wb");
  ASSERT_NE(config, nullptr);
  std::fputs("horiz_game_res 800\nvert_game_res 600\ndepth 16\n", config);
  std::fclose(config);
  EXPECT_EQ(run({"/reload"}), 0);
  setStartupStepObserver(nullptr);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0].key, ' ');
  EXPECT_GE(gShown[0].seconds, 10.0);
  EXPECT_LT(gShown[0].seconds, 10.2);

  const Shown& frame = gShown[0];
  ASSERT_EQ(frame.width, 800);
  ASSERT_EQ(frame.height, 600);
  const size_t stride = (static_cast<size_t>(frame.width) * 3 + 3) / 4 * 4;
  // The pixel at (x, y) from the top, as red, green, blue.
  auto at = [&](int x, int y) {
    const uint8_t* p = &frame.bgr[(frame.height - 1 - y) * stride + static_cast<size_t>(x) * 3];
    return std::vector<int>{p[2], p[1], p[0]};
  };
  const int w = frame.width / 2, h = frame.height / 2;
  // Near each quadrant's outer corner (away from the light band): its own tint leads.
  const std::vector<int> topLeft = at(w - 250, h - 250), topRight = at(w + 250, h - 250);
  const std::vector<int> bottomLeft = at(w - 250, h + 250), bottomRight = at(w + 250, h + 250);
  EXPECT_GT(topLeft[0], topLeft[1] + 80) << "red";
  EXPECT_GT(topRight[1], topRight[0] + 80) << "green";
  EXPECT_GT(bottomLeft[2], bottomLeft[0] + 80) << "blue";
  EXPECT_GT(bottomRight[0], bottomRight[2] + 80) << "gold";
  EXPECT_GT(bottomRight[1], bottomRight[2] + 80) << "gold";
  // Outside the 512 x 512 picture the screen was cleared to black.
  for (const std::vector<int>& outside : {at(w - 262, h), at(w + 262, h), at(w, h - 262), at(w, h + 262)}) {
    EXPECT_LT(outside[0] + outside[1] + outside[2], 24);
  }
}

}  // namespace
