// The single-play page: the lock rules for venues and tuning configurations, the venue list and the
// configuration row it refreshes, the rows the player changes, the ghost without a recorded race, the
// back action and the score-board handler nothing creates.
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/menu_state.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"
#include "platform/paths.h"
#include "tests/game/frontend/single_race_menus_fixture.h"

namespace {

using front_end_test::playedSounds;
using front_end_test::SingleRaceMenus;

using SinglePlayPage = SingleRaceMenus;

TEST_F(SinglePlayPage, LockRulesForVenuesAndConfigurations) {
  struct Case {
    const char* venue;
    int32_t configuration;
    uint8_t allVenues, allSleds, tuning;
    bool venueLocked, configurationLocked;
  };
  const Case cases[] = {
      {"Bear Junction", 1, 0, 0, 0, false, false},
      {"Lake Rush", 1, 0, 0, 0, false, false},
      {"Hornberg", 1, 0, 0, 0, true, false},
      {"Hornberg", 1, 1, 0, 0, false, false},
      // A venue the table does not hold counts as venue 0, which a new player has not won.
      {"Old Quarry", 1, 0, 0, 0, true, false},
      {"Bear Junction", 0, 0, 0, 0, false, true},
      {"Bear Junction", 0, 0, 1, 0, false, false},
      {"Bear Junction", 2, 0, 1, 0, false, false},
      {"Bear Junction", 2, 0, 0, 1, false, false},
      {"Bear Junction", 2, 0, 0, 0, false, true},
      // A selection past the configurations is held to the last one (2, locked).
      {"Bear Junction", 7, 0, 0, 0, false, true},
      {"Hornberg", 0, 0, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    resetUserProgress();
    if (c.allVenues) unlockAllVenues();
    if (c.allSleds) unlockAllSleds();
    if (c.tuning) unlockTuning();
    std::strcpy(gGameSettings.training_venue, c.venue);
    gGameSettings.tuning_selection = c.configuration;
    updateLockFlags();
    showLockState();
    const std::string what = std::string(c.venue) + " configuration " + std::to_string(c.configuration);
    EXPECT_EQ(gVenueLocked != 0, c.venueLocked) << what;
    EXPECT_EQ(gConfigurationLocked != 0, c.configurationLocked) << what;
    EXPECT_EQ(control(kSinglePlayVenueLock)->visible != 0, c.venueLocked) << what;
    EXPECT_EQ(control(kSinglePlayConfigLock)->visible != 0, c.configurationLocked) << what;
    EXPECT_EQ(control(kSinglePlayStart)->visible != 0, !c.venueLocked && !c.configurationLocked) << what;
    EXPECT_LE(gGameSettings.tuning_selection, 2) << what;
  }
  // The overrides answer only when asked to be honoured.
  resetUserProgress();
  unlockAllVenues();
  EXPECT_FALSE(gChampionshipSet.getUserProgress()->isVenueUnlocked(5, false));
  EXPECT_TRUE(gChampionshipSet.getUserProgress()->isVenueUnlocked(5, true));
}

TEST_F(SinglePlayPage, VenueListShowsTheTableAndSelectsTheTrainingVenue) {
  std::strcpy(gGameSettings.training_venue, "bear JUNCTION");
  refresh();
  ConfigOption* venues = row(kRowVenue);
  ASSERT_EQ(venues->choiceCount, 3);
  EXPECT_STREQ(venues->SelectedText(), "Bear Junction");
  // The exact name goes back into the setting and the race.
  EXPECT_STREQ(gGameSettings.training_venue, "Bear Junction");
  EXPECT_STREQ(gTrainingRaceParams.venue, "Bear Junction");
  EXPECT_EQ(terminal()->filled, 1);

  // A training venue that names no venue of the table selects no row.
  std::strcpy(gGameSettings.training_venue, "Old Quarry");
  gVenueListRefresh = 1;
  refresh();
  EXPECT_EQ(row(kRowVenue)->selected, -1);
  EXPECT_EQ(gVenueListRefresh, 0);
  EXPECT_STREQ(gGameSettings.training_venue, "Old Quarry");
}

TEST_F(SinglePlayPage, RowsTheFrameKeepsInStep) {
  refresh();
  ConfigOption* configurations = row(kRowConfiguration);
  EXPECT_EQ(configurations->choiceCount, 3);
  EXPECT_STREQ(configurations->SelectedText(), "600 factory");
  gGameSettings.training_maxplayers = 9;  // the frame takes the opponents row instead
  refresh();
  EXPECT_EQ(gTrainingRaceParams.maxRacers, 3);
  // A configuration removed elsewhere leaves the row at once; the selection follows the count.
  gGameSettings.tuning_selection = 2;
  removeTuningPreset(2);
  refresh();
  EXPECT_EQ(configurations->choiceCount, 2);
  EXPECT_EQ(gGameSettings.tuning_selection, 1);
  EXPECT_STREQ(configurations->SelectedText(), "600 factory");
}

// The last session's ghost choice, shown when the page fills again, sets a ghost race of two as the
// choice itself does (it once set nine racers with the ghost switch: seven riders named Ghost Rider).
TEST_F(SinglePlayPage, AFillWithTheGhostShownSetsARaceOfTwo) {
  refresh();
  for (const int16_t shown : {kGhostChoice, int16_t{3}}) {
    row(kRowOpponents)->Select(shown);
    gGameSettings.training_maxplayers = 2;
    gGameSettings.ghost_mode = shown == kGhostChoice ? 0 : 1;
    gVenueListRefresh = 1;
    refresh();
    EXPECT_EQ(gGameSettings.ghost_mode, shown == kGhostChoice ? 1 : 0) << shown;
    EXPECT_EQ(gGameSettings.training_maxplayers, shown == kGhostChoice ? 2 : 4) << shown;
  }
}

TEST_F(SinglePlayPage, ChoicesTheRowsTakeOver) {
  refresh();
  choose(kRowDuration, 3);
  EXPECT_EQ(gGameSettings.training_laplimit, 9);
  EXPECT_EQ(gTrainingRaceParams.laps, 9);
  choose(kRowDuration, 0);
  EXPECT_EQ(gGameSettings.training_laplimit, 1);
  // A choice text that does not begin with a number 1 to 9 stores 3.
  for (const char* text : {"Ten laps", "0 laps", ""}) {
    gGameSettings.training_laplimit = 1;
    row(kRowDuration)->Select(2);
    row(kRowDuration)->SetSelectedText(text);
    choose(kRowDuration, 2);
    EXPECT_EQ(gGameSettings.training_laplimit, 3) << '"' << text << '"';
  }

  choose(kRowWeather, 2);
  EXPECT_EQ(gGameSettings.training_weather, 2);
  EXPECT_EQ(gTrainingRaceParams.weather, 2);

  struct Opponents {
    int16_t choice;
    int16_t maxPlayers;
    int16_t ghost;
    bool difficultyShown;
  };
  for (const Opponents& o : {Opponents{4, 5, 0, true}, Opponents{0, 1, 0, false}, Opponents{7, 8, 0, true},
                             Opponents{kGhostChoice, 2, 1, false}}) {
    choose(kRowOpponents, o.choice);
    EXPECT_EQ(gGameSettings.training_maxplayers, o.maxPlayers) << o.choice;
    EXPECT_EQ(gGameSettings.ghost_mode, o.ghost) << o.choice;
    EXPECT_EQ(row(kRowDifficulty)->visible != 0, o.difficultyShown) << o.choice;
  }
  choose(kRowDifficulty, 6);
  EXPECT_EQ(gGameSettings.training_difficulty, 6);

  // The 800 configuration: its sled model is set, and it is locked for a new player.
  choose(kRowConfiguration, 2);
  EXPECT_EQ(gGameSettings.tuning_selection, 2);
  EXPECT_EQ(gSledTuning.getModel(), 2);
  EXPECT_EQ(gSledTuning.getClutch(), 2);
  EXPECT_EQ(gConfigurationLocked, 1);

  // Another venue: the setting, the race and the venue lock follow (the marks from the next frame);
  // the same venue changes nothing.
  choose(kRowVenue, 1);
  hover();
  EXPECT_STREQ(gGameSettings.training_venue, "Hornberg");
  EXPECT_STREQ(gTrainingRaceParams.venue, "Hornberg");
  EXPECT_EQ(gVenueLocked, 1);
  EXPECT_EQ(control(kSinglePlayVenueLock)->visible, 1);
  EXPECT_EQ(control(kSinglePlayStart)->visible, 0);
  choose(kRowVenue, 0);
  EXPECT_STREQ(gGameSettings.training_venue, "Bear Junction");
}

TEST_F(SinglePlayPage, GhostNeedsARecordedBestRace) {
  gGameSettings.tuning_selection = 1;
  refresh();
  choose(kRowDuration, 1);
  choose(kRowOpponents, kGhostChoice);
  EXPECT_EQ(control(kSinglePlayStart)->visible, 0);
  EXPECT_STREQ(row(kRowOpponents)->SelectedText(), getMenuString("TrainingSetupAIOptGhostNA"));

  // The recorded race of duration choice 1 is file 2.
  ASSERT_TRUE(platform::createFolder("Best Races\\Bear Junction"));
  ASSERT_TRUE(platform::writeWholeFile("Best Races\\Bear Junction\\2.best_races.dat", "x", 1));
  hover();
  EXPECT_EQ(control(kSinglePlayStart)->visible, 1);
  EXPECT_STREQ(row(kRowOpponents)->SelectedText(), getMenuString("TrainingSetupAIOptGhost"));
  EXPECT_STRNE(getMenuString("TrainingSetupAIOptGhost"), getMenuString("TrainingSetupAIOptGhostNA"));

  // Pressing start without the file starts nothing.
  choose(kRowDuration, 2);
  gMenuActive = 1;
  gSinglePlayRaceHandler.handleEvent(page(), kSinglePlayStart, true, 160);
  EXPECT_EQ(gMenuActive, 1);
  EXPECT_EQ(gSkipMenuDraw, 0);
}

TEST_F(SinglePlayPage, BackGoesToTheInRaceMenuDuringARaceAndElseToTheMainMenu) {
  struct Case {
    uint8_t raceRunning;
    int16_t screen, subPage, row;
  };
  for (const Case& c : {Case{0, 1, 5, 5}, Case{1, 35, 2, 2}}) {
    gRaceRunning = c.raceRunning;
    playedSounds().clear();
    gSinglePlayRaceHandler.handleEvent(page(), kSinglePlayBack, true, 160);
    EXPECT_EQ(gGameScreen, c.screen);
    EXPECT_EQ(gGameSubPage, c.subPage);
    EXPECT_EQ(gGameRow, c.row);
    EXPECT_EQ(playedSounds(), std::vector<int>{89});
  }
  gRaceRunning = 0;
}

TEST_F(SinglePlayPage, ScoreBoardHandlerGoesBackOnItsControlOne) {
  struct CountingMenu : Menu {
    CountingMenu() : Menu(1, -1) {}
    void onBack() override { ++backs; }
    int backs = 0;
  } menu;
  menu.addTab(0, 216, 217, &gSinglePlayScoreBoardTabHandler, 2);
  gSinglePlayScoreBoardHandler.buildPage(&menu);
  MenuPage* board = menu.findPage(0);
  gSinglePlayScoreBoardHandler.handleEvent(board, 0, true, 160);
  gSinglePlayScoreBoardHandler.handleEvent(board, 1, false, 160);
  gSinglePlayScoreBoardHandler.handleEvent(board, 1, true, 163);
  EXPECT_EQ(menu.backs, 0);
  gSinglePlayScoreBoardHandler.handleEvent(board, 1, true, 160);
  EXPECT_EQ(menu.backs, 1);
}

}  // namespace
