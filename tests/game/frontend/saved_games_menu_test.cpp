// The saved-games menu over a scratch "Saved games" folder: the list's lines and the file names kept
// for them, the sub-page it opens on, load and play without a game doing nothing, "No game" and the
// information of a game in memory, delete hitting only its own file, and the save button's rule on
// the results table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/results_table.h"
#include "game/frontend/saved_games_menu.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/input/input_devices.h"
#include "game/input/keyboard_chars.h"
#include "game/race/race_setup.h"
#include "game/race/replay_store.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/input_testing.h"
#include "platform/paths.h"
#include "tests/game/frontend/front_end_fixture.h"
#include "tests/game/support/sample_texts.h"

namespace {

namespace scan = platform::scan;

class SavedGamesMenu : public front_end_test::FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    if (HasFatalFailure()) return;
    testing_support::loadSampleTexts();
    root_ = useScratchRoot();
    std::filesystem::create_directories(root_ + "/Saved games");
    for (const char* name : kFiles) write(name);
    platform::setManualClock(true);
    ASSERT_TRUE(openKeyboardDevice());
    platform::input_testing::flushEvents();
    platform::clearKeyboardState();
    resetKeyboardChars();
    createMenuWidgets();
    ASSERT_NE(gSavedGamesList, nullptr);
    // The menu as the program starts it, whatever page an earlier test left it on.
    gSavedGamesSubPage = 2;
    for (int16_t& row : gSavedGamesRows) row = -1;
    gGameRow = 0;  // no entry row handed over (leaving the menu sets one)
    gGameScreen = 4;
    gMenuActive = 1;
    gRaceRunning = 0;
  }
  void TearDown() override {
    destroyMenuWidgets();
    gSavedGameFiles.clear();
    gSavedGamesSubPage = 2;
    for (int16_t& row : gSavedGamesRows) row = -1;
    gReplayStore.racers[0].count = 0;
    gReplayState = 0;
    releaseInputDevices();
    resetKeyboardChars();
    FrontEndFixture::TearDown();
  }
  void write(const std::string& name) {
    std::FILE* f = std::fopen((root_ + "/Saved games/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a replay", f);
    std::fclose(f);
  }
  // A frame with the pointer over a control (it becomes the highlighted row), then one with a key
  // going down.
  static void frame(AbstractControl* over, int scanCode) {
    if (over != nullptr) {
      gMenuPointer = {static_cast<int16_t>(over->x + 2), static_cast<int16_t>(over->y + 2)};
      gMenuKeyboardMode = 0;
      platform::advanceClock(1.0 / 30);
      runGameMenu();
    }
    if (scanCode != 0) platform::input_testing::pushKey(scanCode, true);
    platform::advanceClock(1.0 / 30);
    runGameMenu();
    if (scanCode != 0) platform::input_testing::pushKey(scanCode, false);
    platform::advanceClock(1.0 / 30);
  }
  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (int16_t i = 0; i < gSavedGamesList->lineCount; ++i) out.push_back(gSavedGamesList->GetLine(i)->text());
    return out;
  }
  static bool exists(const std::string& name) { return platform::fileExists("Saved games\\" + name); }

  static constexpr const char* kFiles[] = {"Bear Junction 2026-12-15 09.00.00.bin",
                                           "Bear Junction 2026-12-15 09.30.00.bin", "12.Lake Rush 2026-12-16 10.00.00.bin",
                                           "odd\\name.bin"};
  std::string root_;
};

TEST_F(SavedGamesMenu, TheListShowsWholeNamesThatTellGamesApartAndKeepsTheFileOfEachLine) {
  listSavedGames();
  const std::string bear = venueKeyFromName("Bear Junction", false);
  const std::string lake = venueKeyFromName("Lake Rush", false);
  // Sorted by file name; the number prefix and the extension go, the venue is localized, and the date
  // and time the game was saved follow it.
  const std::vector<std::string> shown = lines();
  ASSERT_EQ(shown.size(), 3u) << "a name with a separator is left out";
  EXPECT_EQ(shown[0], lake + " 2026-12-16 10.00.00");
  EXPECT_EQ(shown[1], bear + " 2026-12-15 09.00.00");
  EXPECT_EQ(shown[2], bear + " 2026-12-15 09.30.00");
  // What the list draws of each line is the whole line: two games of one venue read apart.
  for (int16_t row = 0; row < 3; ++row) {
    EXPECT_EQ(gSavedGamesList->shownText(shown[static_cast<size_t>(row)].c_str(), row), shown[static_cast<size_t>(row)]);
  }
  EXPECT_EQ(gSavedGameFiles,
            (std::vector<std::string>{kFiles[2], kFiles[0], kFiles[1]}));
  EXPECT_EQ(savedGamePath(1), std::string("Saved games\\") + kFiles[0]);
  EXPECT_EQ(savedGamePath(3), "");
}

TEST_F(SavedGamesMenu, OpensOnTheListAndLoadOrPlayWithoutAGameDoNothing) {
  EXPECT_EQ(gSavedGamesSubPage, 2);
  // Load without a chosen line, then with a line whose file is no replay.
  frame(gLoadPlayButton, scan::kEnter);
  EXPECT_EQ(gGameScreen, 4);
  EXPECT_EQ(gRaceRunning, 0);
  gSavedGamesList->selected = 0;
  frame(gLoadPlayButton, scan::kEnter);
  EXPECT_EQ(gMenuActive, 1);
  EXPECT_EQ(gReplayPlaying, 0);
  // Sub-page 3 reached from the tabs page shows "No game", and play does nothing.
  gSavedGamesSubPage = 3;
  frame(gLoadPlayButton, scan::kEnter);
  ASSERT_EQ(gSavedGameInfo->lineCount, 1);
  EXPECT_STREQ(gSavedGameInfo->GetLine(0)->text(), "No game");
  EXPECT_EQ(gMenuActive, 1);
  EXPECT_EQ(gReplayPlaying, 0);
  // Escape leaves for the main menu; the sub-page is kept for the next visit.
  frame(nullptr, scan::kEscape);
  EXPECT_EQ(gGameScreen, 1);
  EXPECT_EQ(gGameSubPage, 1);
  EXPECT_EQ(gSavedGamesSubPage, 3);
}

TEST_F(SavedGamesMenu, DeleteRemovesOnlyTheFileOfItsLine) {
  listSavedGames();
  gSavedGamesList->selected = 2;  // the second of the two games of one venue
  frame(gDeleteButton, scan::kEnter);
  EXPECT_TRUE(exists(kFiles[0]));
  EXPECT_FALSE(exists(kFiles[1]));
  EXPECT_TRUE(exists(kFiles[2]));
  EXPECT_EQ(lines().size(), 2u);
  // A line whose file is already gone only refills the list.
  gSavedGamesList->selected = 1;
  std::filesystem::remove(root_ + "/Saved games/" + kFiles[0]);
  frame(gDeleteButton, scan::kEnter);
  EXPECT_EQ(lines().size(), 1u);
}

TEST_F(SavedGamesMenu, TheGameInMemoryIsDescribed) {
  gReplayState = 1;
  gReplayStore.racers[0].count = 1;
  RaceParams& race = gReplayStore.header.race;
  std::snprintf(race.venue, sizeof race.venue, "%s", "Bear Junction");
  race.playerCount = 3;
  race.isSet = 2;
  gReplayStore.header.length = 125.5f;
  showSavedGameInfo();
  std::vector<std::string> info;
  for (int16_t i = 0; i < gSavedGameInfo->lineCount; ++i) info.push_back(gSavedGameInfo->GetLine(i)->text());
  EXPECT_EQ(info, (std::vector<std::string>{"Level: Bear Junction", "Players: 3", "Flyers: 2", "Game time: 02:05"}));
}

TEST_F(SavedGamesMenu, TheResultsSaveButtonIsOfferedOnceAndNotForGhostsOrCheats) {
  const struct {
    uint8_t saved, ghost, cheat;
    bool shown;
  } cases[] = {{0, 0, 0, true}, {1, 0, 0, false}, {0, 1, 0, false}, {0, 0, 1, false}};
  gGameScreen = 13;
  for (const auto& c : cases) {
    gReplaySaved = c.saved;
    gGameSettings.ghost_mode = c.ghost;
    gCheatGravity = c.cheat;
    showResultsTable();
    EXPECT_EQ(gResultsSaveButton->visible != 0, c.shown) << int{c.saved} << int{c.ghost} << int{c.cheat};
  }
  gReplaySaved = 0;
  gGameSettings.ghost_mode = 0;
  gCheatGravity = 0;
  resetResultsTable();
}

}  // namespace
