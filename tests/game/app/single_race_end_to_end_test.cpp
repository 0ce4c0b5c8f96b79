// From the menu to a race and back, on the real program and the sample game root, by mouse and
// keyboard events alone: the main menu's nine buttons, single race, three laps against two computer
// riders, the start on Bear Junction, the space bar that ends the waiting before the countdown, three
// laps driven by the test autopilot's keys, the results table ten seconds after the finish (every line
// whole on the screen), back to the
// single-play menu and Escape to the main menu; then a second race left through the in-race menu, and
// a third ended by a quit signal.
// The pictures on the way are kept as PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/results_table.h"
#include "game/frontend/single_play_menu.h"
#include "game/frontend/text_controls.h"
#include "game/race/race_state.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_time_text.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/rider_state.h"
#include "game/world/data_archives.h"
#include "platform/process.h"
#include "tests/game/support/menu_harness.h"
#include "tests/game/support/single_play_clicks.h"
#include "tests/game/support/race_autopilot.h"

namespace {

using menu_testing::MenuProgram;
using menu_testing::MenuScript;
using menu_testing::clickOn;
namespace scan = platform::scan;

constexpr double kPass = 1.0 / 30.0;
constexpr int16_t kThreeLapsChoice = 1;    // 1, 3, 5, 9 laps
constexpr int16_t kTwoRidersChoice = 2;    // none, 1 rider, 2 riders ...
constexpr int16_t kLaps = 3;

AbstractControl* mainMenuButton(uint16_t key) {
  return gMainMenu != nullptr ? gMainMenu->findPage(0)->findControl(key) : nullptr;
}
AbstractControl* singlePlayControl(uint16_t key) {
  return singlePlayPage() != nullptr ? singlePlayPage()->findControl(key) : nullptr;
}

// The results line the table must show for a racer, from its record ("-" where it has no time).
std::string expectedLine(int position, const GameObject* r, bool finished) {
  std::string raceTime = "-", bestLap = "-";
  if (finished) raceTime = FormatRaceTime(r->lastGateTime);
  if (r->bestLap != 0.0f && r->bestLap != 99999.9f) bestLap = FormatRaceTime(r->bestLap);
  char line[128];
  std::snprintf(line, sizeof line, "  %d  %-16.16s   %d   %8.8s   %8.8s %7d", position, r->name, r->laps,
                raceTime.c_str(), bestLap.c_str(), riderStuntScore(r));
  return line;
}

using SingleRaceEndToEnd = MenuProgram;

TEST_F(SingleRaceEndToEnd, MenuToRaceToResultsAndBackThenARaceLeftFromTheInRaceMenu) {
  writeConfig(program_test::kSmallestScreen);
  static race_testing::RaceAutopilot* autopilot = nullptr;
  race_testing::RaceAutopilot pilot;
  autopilot = &pilot;
  static float finishTime = -1.0f;
  static float lastRacePass = -1.0f;
  static bool midRaceKept = false;
  finishTime = lastRacePass = -1.0f;
  midRaceKept = false;

  MenuScript s;
  // The main menu: nine buttons.
  s.wait(3).check([] {
    ASSERT_EQ(gGameScreen, 1);
    for (uint16_t k = 0; k < 9; ++k) {
      const auto* b = dynamic_cast<OverlayButton*>(mainMenuButton(k));
      ASSERT_NE(b, nullptr) << k;
      EXPECT_TRUE(menu_testing::overlayShown(gMenuOverlayPort, b->overlayIndex)) << k;
    }
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "end_to_end_main_menu"));
  });
  // Single race; three laps and two computer riders.
  clickOn(s, [] { return mainMenuButton(1); });
  s.wait(2).check([] {
    ASSERT_EQ(gGameScreen, 28);
    ASSERT_NE(singlePlayTerminal(), nullptr);
  });
  menu_testing::chooseSinglePlayRow(s, kRowDuration, kThreeLapsChoice, 4);
  menu_testing::chooseSinglePlayRow(s, kRowOpponents, kTwoRidersChoice, 9);
  s.check([] {
    EXPECT_EQ(gGameSettings.training_laplimit, kLaps);
    EXPECT_EQ(gGameSettings.training_maxplayers, 3);
    EXPECT_EQ(singlePlayControl(kSinglePlayStart)->visible, 1);
  });
  // Start: Bear Junction loads and waits for the space bar.
  clickOn(s, [] { return singlePlayControl(kSinglePlayStart); });
  s.until([] { return gRaceRunning != 0 && gMenuActive == 0; }, 30, {}).check([] {
    EXPECT_STREQ(gLevelFolderPath, "LEVELS\\Bear Junction");
    int racers = 0;
    for (const GameObject* r = gPlayerList; r != nullptr; r = r->next) ++racers;
    EXPECT_EQ(racers, 3);
    EXPECT_EQ(gRace.preStart, 1);
  });
  s.frameSeconds(0.5).until([] { return gGameClock >= -61.0f; }, 120).frameSeconds(kPass);
  s.press(scan::kSpace).check([] {
    EXPECT_EQ(gRace.preStart, 0) << "the space bar starts the countdown";
    EXPECT_LT(gGameClock, 0.0f);
  });
  // Three laps on the autopilot's keys.
  s.until([] { return gLocalPlayer != nullptr && gLocalPlayer->finished != 0; }, 30 * 180, [] {
    autopilot->step(gLocalPlayer);
    if (!midRaceKept && gGameClock > 25.0f) {
      midRaceKept = true;
      EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "end_to_end_mid_race"));
    }
  });
  s.check([] {
    autopilot->release();
    // The real time at which the race clock passed the finish.
    finishTime = gFrameTime - (gGameClock - gLocalPlayer->lastGateTime);
    EXPECT_EQ(gLocalPlayer->laps, kLaps);
  });
  // The results table, ten seconds after the finish.
  // (The race end fades the music out, which takes real time: the frame after it is later.)
  s.until([] { return gGameScreen == 13; }, 30 * 15, [] { lastRacePass = gFrameTime; }).wait(2).check([] {
    EXPECT_EQ(gRaceRunning, 0);
    EXPECT_EQ(gMenuActive, 1);
    const float endFrame = lastRacePass + static_cast<float>(kPass);
    EXPECT_GT(endFrame - finishTime, 10.0f);
    // (The finish lies somewhere in its pass and the clock sums float steps: a hundredth of a pass of slack.)
    EXPECT_LT(endFrame - finishTime, 10.0f + 2.0f * kPass + 0.01f * kPass)
        << "the first frame ten seconds after the finish";
    ASSERT_NE(gResultsText, nullptr);
    ASSERT_EQ(gResultsText->lineCount, 3);
    const GameObject* me = gLocalPlayer;
    EXPECT_EQ(gResultsText->GetLine(0)->text(), expectedLine(1, me, true)) << "the local racer first";
    EXPECT_EQ(gResultsText->GetLine(0)->color, &gSlotColours[me->slot]);
    // Then the two computer riders, in their standings order.
    std::vector<std::string> names, expected;
    for (int16_t i = 1; i < 3; ++i) {
      const std::string line = gResultsText->GetLine(i)->text();
      EXPECT_EQ(line.substr(0, 5), "  " + std::to_string(i + 1) + "  ");
      names.push_back(line.substr(5, 16));
      // Until computer riders drive recorded laps they do not finish.
      const GameObject* r = gRacerList.racerAt(i + 1);
      ASSERT_NE(r, nullptr);
      EXPECT_NE(r, me);
      EXPECT_EQ(line, expectedLine(i + 1, r, riderInState10(r)));
      if (!riderInState10(r)) {
        EXPECT_EQ(line.substr(28, 8), "       -") << line;
      }
    }
    for (const GameObject* r = gPlayerList; r != nullptr; r = r->next) {
      if (r != me) expected.push_back(expectedLine(0, r, false).substr(5, 16));
    }
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    const menu_testing::Frame frame = menu_testing::presentedFrame();
    EXPECT_TRUE(menu_testing::keepFrame(frame, "end_to_end_results"));
    // Every line shows whole, down to the stunt score's last digit (its 55th column); the list's lines
    // stand two text rows apart when the list is double spaced.
    const int rowsPerLine = gResultsText->doubleSpacing ? 2 : 1;
    for (int16_t i = 0; i < gResultsText->lineCount; ++i) {
      const std::string line = gResultsText->GetLine(i)->text();
      EXPECT_EQ(menu_testing::shownOnFrame(frame, gResultsText->port, i * rowsPerLine, line), line);
    }
  });
  // Back to the single-play menu, Escape to the main menu.
  clickOn(s, [] { return gPageBackButton; });
  s.wait(1).check([] {
    EXPECT_EQ(gGameScreen, 28);
    EXPECT_EQ(gResultsFilled, 0);
  });
  s.press(scan::kEscape).wait(1).check([] { EXPECT_EQ(gGameScreen, 1); });

  // A second race, left through the in-race menu.
  clickOn(s, [] { return mainMenuButton(1); });
  s.wait(2).check([] { ASSERT_EQ(gGameScreen, 28); });
  clickOn(s, [] { return singlePlayControl(kSinglePlayStart); });
  s.until([] { return gRaceRunning != 0 && gMenuActive == 0; }, 30).seconds(3.5).press(scan::kEscape).wait(1);
  s.check([] {
    ASSERT_EQ(gMenuActive, 1);
    EXPECT_EQ(gGameScreen, 35);
  });
  s.press(scan::kEnter).wait(1).check([] {
    ASSERT_NE(gCurrentDialog, nullptr);
    EXPECT_EQ(gCurrentDialog->kind, kDialogLeaveRace);
  });
  clickOn(s, [] { return gDialogYesButton; });
  s.wait(1).check([] {
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(gGameScreen, 28);
    EXPECT_EQ(gRaceRunning, 0);
    EXPECT_EQ(gMenuActive, 1);
  });
  // A third race, ended by a quit signal (SIGTERM) while it runs: the program ends as its quit page
  // ends it, and nothing it made at its start (the music copies) stays in the game root.
  clickOn(s, [] { return singlePlayControl(kSinglePlayStart); });
  s.until([] { return gRaceRunning != 0 && gMenuActive == 0; }, 30).seconds(2.0).then([] {
    platform::raiseQuitSignalForTesting();
  });
  s.seconds(30.0).check([] { ADD_FAILURE() << "the quit signal did not end the race and the program"; });
  EXPECT_EQ(runMenus(s, {"/reload"}, 30 * 500), 0);
  EXPECT_EQ(gQuitGame, 1);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root_) / "tmp")) << "the music copies stay";
  autopilot = nullptr;
}

}  // namespace
