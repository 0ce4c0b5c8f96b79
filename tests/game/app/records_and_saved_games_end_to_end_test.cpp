// A single race's records and its saved game through the real program on the sample game root, by
// mouse and keyboard events: a one-lap race on Bear Junction without computer riders; on the results
// table the race is saved (the save button goes); the main menu's records button: the lap-time page
// lists the race's best lap and the race-time page (one lap) its race time, both as the player's own
// line too; the saved-games menu lists the race by its venue's localized name, loads it by its file,
// the replay plays, and leaving it through the in-race menu returns to the saved-games menu.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <string>
#include <utility>

#include "engine/base/game_clock.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/records_menu.h"
#include "game/frontend/results_table.h"
#include "game/frontend/saved_games_menu.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/venue_names.h"
#include "game/race/replay_store.h"
#include "platform/paths.h"
#include "game/frontend/single_play_menu.h"
#include "game/frontend/text_controls.h"
#include "game/race/highscore_files.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/world/pose_transform.h"
#include "game/sim/sim_hooks.h"
#include "tests/game/support/menu_harness.h"
#include "tests/game/support/single_play_clicks.h"
#include "tests/game/support/race_autopilot.h"

namespace {

using menu_testing::MenuProgram;
using menu_testing::MenuScript;
using menu_testing::clickOn;
namespace scan = platform::scan;

AbstractControl* mainButton(uint16_t key) {
  return gMainMenu != nullptr ? gMainMenu->findPage(0)->findControl(key) : nullptr;
}

std::string timeText(float seconds) {
  char text[16];
  FormatHighscoreTime(seconds, text, sizeof text);
  return text;
}

using RecordsEndToEnd = MenuProgram;

TEST_F(RecordsEndToEnd, AOneLapRaceIsListedOnTheRecordsPagesSavedLoadedAndReplayed) {
  writeConfig(program_test::kSmallestScreen);
  static race_testing::RaceAutopilot* autopilot = nullptr;
  race_testing::RaceAutopilot pilot;
  autopilot = &pilot;
  static float raceTime = 0.0f, bestLap = 0.0f;

  MenuScript s;
  s.wait(3);
  clickOn(s, [] { return mainButton(1); });
  s.wait(2).check([] { ASSERT_EQ(gGameScreen, 28); });
  menu_testing::chooseSinglePlayRow(s, kRowDuration, 0, 4);   // one lap
  menu_testing::chooseSinglePlayRow(s, kRowOpponents, 0, 9);  // no computer riders
  clickOn(s, [] { return singlePlayPage()->findControl(kSinglePlayStart); });
  s.until([] { return gRaceRunning != 0 && gMenuActive == 0; }, 30, {});
  s.frameSeconds(0.5).until([] { return gGameClock >= -61.0f; }, 120).frameSeconds(1.0 / 30.0);
  s.press(scan::kSpace);
  s.until([] { return gLocalPlayer != nullptr && gLocalPlayer->finished != 0; }, 30 * 120,
          [] { autopilot->step(gLocalPlayer); });
  s.check([] {
    autopilot->release();
    raceTime = gLocalPlayer->lastGateTime;
    bestLap = gLocalPlayer->bestLap;
    EXPECT_GT(raceTime, 0.0f);
  });
  s.until([] { return gGameScreen == 13; }, 30 * 15, {}).wait(2).check([] {
    ASSERT_NE(gResultsSaveButton, nullptr);
    EXPECT_EQ(gResultsSaveButton->visible, 1);
  });
  // Save: the button goes and the game is in "Saved games".
  clickOn(s, [] { return gResultsSaveButton; });
  s.wait(2).check([] {
    EXPECT_EQ(gReplaySaved, 1);
    EXPECT_EQ(gResultsSaveButton->visible, 0);
    std::vector<platform::FolderEntry> files;
    ASSERT_TRUE(platform::listFolder("Saved games", files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name.substr(0, 14), "Bear Junction ");
  });
  clickOn(s, [] { return gPageBackButton; });
  s.wait(1).press(scan::kEscape).wait(1).check([] { ASSERT_EQ(gGameScreen, 1); });

  // The records button: the lap-time page first.
  clickOn(s, [] { return mainButton(7); });
  s.wait(2).check([] {
    ASSERT_EQ(gGameScreen, 8);
    const ScrollTextTerminal* laps = recordsList(recordsLapTimePage());
    ASSERT_NE(laps, nullptr);
    ASSERT_EQ(laps->lineCount, 1);
    const std::string line = laps->GetLine(0)->text();
    EXPECT_EQ(line.substr(0, 4), " 1. ");
    EXPECT_EQ(line.substr(4, std::strlen(gGameSettings.player_name)), gGameSettings.player_name);
    EXPECT_EQ(line.substr(43), timeText(bestLap));
    EXPECT_EQ(std::string(recordsOwnLine(recordsLapTimePage())->Text()).substr(43), timeText(bestLap));
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "records_lap_times"));
  });
  // The race-time tab, its lap-count row on one lap.
  s.then([] { gRecordsMenu->selectTab(1); }, 1).wait(2).check([] {
    MenuPage* page = recordsRaceTimePage();
    ConfigOption* laps = recordsTerminal(page)->FindOption(1);
    laps->Select(0);
    recordsTerminal(page)->selectedRow = 1;
    gRecordsRaceTimeHandler.handleEvent(page, kRecordsTerminal, true, 160);
    const ScrollTextTerminal* races = recordsList(page);
    ASSERT_EQ(races->lineCount, 1);
    EXPECT_EQ(std::string(races->GetLine(0)->text()).substr(43), timeText(raceTime));
  });
  s.press(scan::kEscape).wait(1).check([] { EXPECT_EQ(gGameScreen, 1); });

  // Saved games: the list, its line chosen with a click, load.
  static float replayStartX = 0.0f;
  clickOn(s, [] { return mainButton(6); });
  s.wait(2).check([] {
    ASSERT_EQ(gGameScreen, 4);
    EXPECT_EQ(gSavedGamesSubPage, 2);
    ASSERT_EQ(gSavedGamesList->lineCount, 1);
    const std::string localized = venueKeyFromName("Bear Junction", false);
    const std::string line = gSavedGamesList->GetLine(0)->text();
    EXPECT_EQ(line.size(), 16u);
    EXPECT_EQ(line.substr(0, localized.size()), localized.substr(0, 16));
    ASSERT_EQ(gSavedGameFiles.size(), 1u);
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "saved_games_list"));
  });
  s.then([] {
    const ScrollTextTerminal* list = gSavedGamesList;
    platform::input_testing::pushMouseMotion(list->port.screenX + 20 - gMenuPointer.x, list->port.screenY + 3 - gMenuPointer.y);
  }, 1).wait(1).click().wait(1).check([] { EXPECT_EQ(gSavedGamesList->selected, 0); });
  clickOn(s, [] { return gLoadPlayButton; });
  s.until([] { return gRaceRunning != 0 && gMenuActive == 0; }, 60, {}).check([] {
    EXPECT_EQ(gReplayPlaying, 1);
    EXPECT_EQ(gReplaySaved, 1);
    ASSERT_NE(gLocalPlayer, nullptr);
  });
  // The replay plays: the clock runs past the start and the sled moves.
  s.frameSeconds(0.5).until([] { return gGameClock >= 2.0f; }, 240, [] {
    if (gGameClock < 0.5f && gLocalPlayer != nullptr) replayStartX = gLocalPlayer->body->position.x;
  }).frameSeconds(1.0 / 30.0).seconds(2.0).check([] {
    ASSERT_NE(gLocalPlayer, nullptr);
    EXPECT_NE(gLocalPlayer->body->position.x, replayStartX) << "the replayed sled moves";
  });
  // Leave through the in-race menu: back on the saved-games menu.
  s.press(scan::kEscape).wait(1).check([] { ASSERT_EQ(gGameScreen, 35); });
  clickOn(s, [] { return gInRaceMenuRows[0]; });
  s.wait(1).check([] { ASSERT_NE(gCurrentDialog, nullptr); });
  clickOn(s, [] { return gDialogYesButton; });
  s.wait(1).check([] {
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(gGameScreen, 4);
    EXPECT_EQ(gRaceRunning, 0);
    EXPECT_EQ(gMenuActive, 1);
    EXPECT_EQ(gSavedGamesList->lineCount, 1);
  });
  EXPECT_EQ(runMenus(s, {"/reload"}, 30 * 400), 0);
  autopilot = nullptr;
}

}  // namespace
