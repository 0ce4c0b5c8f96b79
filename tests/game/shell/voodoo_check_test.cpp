// The board check nothing calls: with no such board here, a width of 1024 becomes 800 x 600, other sizes
// stay, and the configuration is written either way.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/shell/display_modes.h"
#include "tests/game/support/config_fixture.h"

namespace {

using VoodooCheck = testing_support::ConfigTest;

TEST_F(VoodooCheck, AWidthOf1024BecomesEightHundredBySixHundredAndTheFileIsWritten) {
  struct Case {
    int16_t width, height, expectedWidth, expectedHeight;
  };
  for (const Case c : {Case{1024, 768, 800, 600}, Case{1024, 600, 800, 600}, Case{1280, 1024, 1280, 1024},
                       Case{640, 480, 640, 480}}) {
    SetUp();
    std::remove(path().c_str());
    SetConfigDefaults();
    gGameSettings.horiz_game_res = c.width;
    gGameSettings.vert_game_res = c.height;
    checkVoodooCard();
    EXPECT_EQ(gGameSettings.horiz_game_res, c.expectedWidth) << c.width;
    EXPECT_EQ(gGameSettings.vert_game_res, c.expectedHeight) << c.width;
    const std::string file = readFile();
    EXPECT_NE(file.find("horiz_game_res " + std::to_string(c.expectedWidth)), std::string::npos) << file;
    EXPECT_NE(file.find("vert_game_res " + std::to_string(c.expectedHeight)), std::string::npos) << file;
    TearDown();
  }
}

}  // namespace
