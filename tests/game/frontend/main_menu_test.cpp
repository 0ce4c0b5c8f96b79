// The main menu's page and tab handlers: where each button leads, the player name's trim, the single
// race's entry, Escape, and the hand-offs of a dedicated host and of a "/host" or "/join" start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/menu_frame.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "tests/game/frontend/single_race_menus_fixture.h"
#include "tests/support/network_confinement.h"

namespace {

using front_end_test::playedSounds;
using front_end_test::SingleRaceMenus;

// Calls the main menu's handlers directly, with no frame loop: a test sets the global menu state,
// makes one call and reads back the screen, sub-page, row, controls or sounds it left. Button
// events go through gMainHandler.handleEvent, the per-frame decisions through
// gMainTabHandler.update, and both take page 0 of gMainMenu. The flags that steer update are
// globals that outlive a test, so TearDown clears them and the host controls before the base
// fixture's own teardown.
class MainMenuPage : public SingleRaceMenus {
 protected:
  void TearDown() override {
    gDedicatedHost = gIsSessionHost = gHostOnStart = gJoinOnStart = 0;
    gHostWindowHostRequest = gHostWindowExitRequest = 0;
    gSessionLeftFlag = 0;
    clearHostControls();
    SingleRaceMenus::TearDown();
  }
  static MenuPage* mainPage() { return gMainMenu->findPage(0); }
  static void update() { gMainTabHandler.update(mainPage()); }
};

TEST_F(MainMenuPage, EachButtonLeadsToItsScreen) {
  SKIP_WHEN_NETWORK_UNCONFINED();  // looks up a service's name
  struct Case {
    uint16_t key;
    int16_t screen, subPage;
  };
  const Case cases[] = {{0, 9, 1},  {1, 28, 1}, {2, 19, 1}, {3, 18, 2}, {4, 7, 1},
                        {5, 6, 1},  {6, 4, 1},  {7, 8, 1},  {8, 15, 1}};
  for (const Case& c : cases) {
    // The sub-page and row start at values no case expects, so a handler that fails to write them
    // is caught.
    gGameScreen = 1;
    gGameSubPage = 3;
    gGameRow = 4;
    playedSounds().clear();
    // Hovering alone changes nothing but the entry row.
    gMainHandler.handleEvent(mainPage(), c.key, false, 160);
    EXPECT_EQ(gGameScreen, 1) << c.key;
    EXPECT_EQ(gGameRow, 0) << c.key;
    // Leaving takes both the true flag and event 160: 160 with false only sets the row (4 to 0),
    // and 163 with true keeps screen 1. For key 3, the last call then gives screen 18, sub-page 2,
    // row -1.
    gMainHandler.handleEvent(mainPage(), c.key, true, 163);
    EXPECT_EQ(gGameScreen, 1) << c.key;
    gMainHandler.handleEvent(mainPage(), c.key, true, 160);
    EXPECT_EQ(gGameScreen, c.screen) << c.key;
    EXPECT_EQ(gGameSubPage, c.subPage) << c.key;
    EXPECT_EQ(gGameRow, -1) << c.key;
    // Stops the test before front() is called on an empty vector, which is undefined.
    ASSERT_FALSE(playedSounds().empty());
    EXPECT_EQ(playedSounds().front(), 6) << c.key;
  }
}

TEST_F(MainMenuPage, PlayerNameIsTrimmedBeforeARace) {
  const std::string fallback = getMenuString("DefaultRiderName");
  struct Case {
    std::string name;
    std::string expected;
    bool previousReset;
  };
  // Only trailing spaces go; the inner one in "Sk ier" stays. A name with nothing left becomes the
  // fallback. The last case shows that the previous name is also reset when the trimmed text
  // merely equals the fallback.
  const Case cases[] = {
      {"Skier   ", "Skier", false},
      {"Sk ier", "Sk ier", false},
      {"    ", fallback, true},
      {"", fallback, true},
      {fallback + "  ", fallback, true},
  };
  for (const Case& c : cases) {
    std::snprintf(gGameSettings.player_name, sizeof gGameSettings.player_name, "%s", c.name.c_str());
    // "Old" is a marker: it survives unless trimPlayerName overwrites it with the fallback.
    std::strcpy(gPreviousPlayerName, "Old");
    trimPlayerName();
    EXPECT_EQ(std::string(gGameSettings.player_name), c.expected) << '"' << c.name << '"';
    EXPECT_EQ(std::string(gPreviousPlayerName), c.previousReset ? fallback : "Old") << '"' << c.name << '"';
  }
}

TEST_F(MainMenuPage, SingleRaceReplacesAnUnknownVenueAndShowsTheLocks) {
  std::strcpy(gGameSettings.training_venue, "Old Quarry");
  gGameSettings.training_maxplayers = 9;
  gGameSettings.tuning_selection = 0;
  // The trailing space shows that the name is trimmed before it reaches the user progress.
  std::strcpy(gGameSettings.player_name, "Skier ");
  enterSingleRace();
  EXPECT_EQ(gGameScreen, 28);
  EXPECT_STREQ(gGameSettings.training_venue, "Bear Junction");
  EXPECT_STREQ(gGameSettings.player_name, "Skier");
  EXPECT_STREQ(gChampionshipSet.getUserProgress()->userName, "Skier");
  EXPECT_EQ(gGameSettings.ghost_mode, 1);
  EXPECT_EQ(gVenueListRefresh, 1);
  // Configuration 0 (the 440) is not won yet: its mark shows and the start button hides.
  EXPECT_EQ(gVenueLocked, 0);
  EXPECT_EQ(gConfigurationLocked, 1);
  EXPECT_EQ(control(kSinglePlayConfigLock)->visible, 1);
  EXPECT_EQ(control(kSinglePlayVenueLock)->visible, 0);
  EXPECT_EQ(control(kSinglePlayStart)->visible, 0);
  // A listed venue is kept.
  std::strcpy(gGameSettings.training_venue, "Lake Rush");
  // The start button, hidden by the first entry, must come back, so the locks are worked out anew
  // on each entry.
  gGameSettings.tuning_selection = 1;
  enterSingleRace();
  EXPECT_STREQ(gGameSettings.training_venue, "Lake Rush");
  EXPECT_EQ(control(kSinglePlayStart)->visible, 1);
}

TEST_F(MainMenuPage, EscapeOpensTheQuitPage) {
  // Emptied first because the sounds are compared as a whole list: exactly one, 89.
  playedSounds().clear();
  gMainMenu->onBack();
  EXPECT_EQ(gGameScreen, 15);
  EXPECT_EQ(gGameSubPage, 1);
  EXPECT_EQ(gGameRow, -1);
  EXPECT_EQ(playedSounds(), std::vector<int>{89});
}

TEST_F(MainMenuPage, StartFlagsAndADedicatedHostLeaveTheMainPageInTheFirstFrame) {
  SKIP_WHEN_NETWORK_UNCONFINED();  // looks up a service's name
  // The baseline: with no flag set, update stays on screen 1.
  update();
  EXPECT_EQ(gGameScreen, 1);

  gDedicatedHost = 1;
  update();
  EXPECT_EQ(gGameScreen, 19);
  // The host window's start request starts hosting from its controls and stays.
  gGameScreen = 1;
  gHostWindowHostRequest = 1;
  // Set along with the request to show that hosting clears it; left at 1 it would lead to the quit
  // page, as the later step shows.
  gSessionLeftFlag = 1;
  // The controls must exist before the host name is typed into one, from which update copies it to
  // the settings.
  createDedicatedHostControls();
  setHostControlText(kHostEditHostName, "Window Host");
  update();
  EXPECT_EQ(gGameScreen, 1);
  EXPECT_STREQ(gGameSettings.host_name, "Window Host");
  EXPECT_EQ(gHostWindowHostRequest, 0);
  EXPECT_EQ(gSessionLeftFlag, 0);
  EXPECT_TRUE(hostControlShown(100));
  EXPECT_FALSE(hostControlShown(103));
  // A session left, or the window's exit while hosting, opens the quit page.
  gSessionLeftFlag = 1;
  update();
  EXPECT_EQ(gGameScreen, 15);
  gGameScreen = 1;
  // Cleared so that only the exit request, together with gIsSessionHost, can account for screen
  // 15.
  gSessionLeftFlag = 0;
  gIsSessionHost = 1;
  gHostWindowExitRequest = 1;
  update();
  EXPECT_EQ(gGameScreen, 15);
  // The dedicated-host state goes first, so the start flags below are tested alone.
  gDedicatedHost = gIsSessionHost = gHostWindowExitRequest = 0;

  gGameScreen = 1;
  gHostOnStart = 1;
  update();
  EXPECT_EQ(gGameScreen, 19);
  // Cleared before the join flag is set, so that screen 18 can come only from joining.
  gHostOnStart = 0;
  gGameScreen = 1;
  gJoinOnStart = 1;
  update();
  EXPECT_EQ(gGameScreen, 18);
  EXPECT_EQ(gGameSubPage, 2);
}

}  // namespace
