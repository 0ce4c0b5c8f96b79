// The dedicated host's window on its control model: the controls built from the settings, the style
// switch, the transfer of every control into the settings and the session race, and the buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/race_lap_count.h"
#include "tests/game/shell/host_window_fixture.h"

namespace {

using host_window_test::HostWindowTest;

// Checks both directions of the window's data flow. createDedicatedHostControls carries
// gGameSettings into the controls, and startDedicatedHost carries the controls back into
// gGameSettings, the gSession globals and the written configuration; commands and buttons in
// between change which controls show, take input or raise request flags. The tests set one side,
// make the call and read the other side. Settings, controls, log and flags are shared globals, so
// the fixture resets the window's state around each test, and controls must be built before a test
// selects items in them.
std::string menu(const char* key) { return getMenuString(key); }

TEST_F(HostWindowTest, ControlsAreBuiltFromTheSettings) {
  // The first block of columns goes into the settings; the items and shown flags are what the
  // controls must then answer. The four flags are separate because the stunt lists depend on two
  // settings: the style and then the stunt mode.
  struct Case {
    const char* what;
    int16_t style, matchType, stuntMode, laps, timeLimit, maxPlayers;
    int32_t styleItem, lapItem, timeLimitItem, playerItem;
    bool racingShown, stuntShown, timeLimitShown, scoreLimitShown;
  };
  // Laps 1, 3 and 9 select items 0, 1 and 3, and limits of 3, 5 and 15 minutes do the same; other
  // values fall to item 2, so 7 laps and 10 minutes both give 2. The player item is the count less
  // one, 4 players giving item 3, while 0, 9 and -1 lie outside 1 to 8 and give item 7, which is 8
  // players.
  const Case cases[] = {
      {"a lap race of 1 lap", 0, 0, 0, 1, 3, 1, 0, 0, 0, 0, true, false, false, false},
      {"3 laps, 5 minutes", 0, 0, 1, 3, 5, 8, 0, 1, 1, 7, true, false, false, false},
      {"9 laps, 15 minutes", 0, 0, 0, 9, 15, 4, 0, 3, 3, 3, true, false, false, false},
      {"other laps and limits take item 2", 0, 0, 0, 7, 10, 2, 0, 2, 2, 1, true, false, false, false},
      {"stunts with a time limit", 1, 1, 0, 5, 0, 0, 1, 2, 2, 7, false, true, true, false},
      {"stunts with a score limit", 1, 2, 1, 5, 3, 9, 1, 2, 0, 7, false, true, false, true},
      // Hosting writes host_matchtype 0 whatever the style: the rows follow the style.
      {"stunts after hosting them", 1, 0, 0, 5, 5, 8, 1, 2, 1, 7, false, true, true, false},
      {"a stunt score limit after hosting", 1, 0, 1, 5, 5, 8, 1, 2, 1, 7, false, true, false, true},
      {"a style other than 1 is racing", 5, 0, 0, 3, 3, -1, 0, 1, 0, 7, true, false, false, false},
  };
  // The controls are built again for each row without a reset, so a row also shows that nothing
  // selected or shown by the row before it survives the build.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gGameSettings.host_style = c.style;
    gGameSettings.host_matchtype = c.matchType;
    gGameSettings.host_stuntmode = c.stuntMode;
    gGameSettings.host_laplimit = c.laps;
    gGameSettings.host_timelimit = c.timeLimit;
    gGameSettings.host_maxplayers = c.maxPlayers;
    createDedicatedHostControls();
    EXPECT_EQ(hostSelection(kHostListStyle), c.styleItem);
    EXPECT_EQ(hostSelection(kHostListDuration), c.lapItem);
    EXPECT_EQ(hostSelection(kHostListTimeLimit), c.timeLimitItem);
    EXPECT_EQ(hostSelection(kHostListPlayerLimit), c.playerItem);
    // Labels are checked along with their lists, since a label left behind would caption a row
    // that is gone.
    for (int32_t id : {kHostLabelDuration, kHostListDuration, kHostLabelTimeOut, kHostListTimeOut}) {
      EXPECT_EQ(hostControlShown(id), c.racingShown) << id;
    }
    EXPECT_EQ(hostControlShown(kHostListStuntMode), c.stuntShown);
    // Stunt mode 0 shows the time limit and 1 the score limit, but only under the stunt style. The
    // second row has stunt mode 1 with racing and expects both hidden.
    EXPECT_EQ(hostControlShown(kHostListTimeLimit), c.timeLimitShown);
    EXPECT_EQ(hostControlShown(kHostLabelTimeLimit), c.timeLimitShown);
    EXPECT_EQ(hostControlShown(kHostListScoreLimit), c.scoreLimitShown);
  }
}

TEST_F(HostWindowTest, ControlsTakeTheirPlacesTextsAndStates) {
  std::strcpy(gGameSettings.host_name, "A Rather Long Host Name");
  // Lower case on purpose: the venue is matched without regard to case, and the list then answers
  // with its own spelling, "Lumber Run".
  std::strcpy(gGameSettings.host_venue, "lumber run");
  std::strcpy(gGameSettings.server_password, "Sesame");
  gGameSettings.host_timeout = 4;
  gGameSettings.host_weather = 2;
  gGameSettings.host_scorelimit = 3;
  gGameSettings.usemapcycle = 1;
  gGameSettings.usepassword = 1;
  gGameSettings.useplayerList = 0;
  gGameSettings.save_replay_online = 1;
  createDedicatedHostControls();

  EXPECT_EQ(hostControlText(kHostEditHostName), "A Rather Long Ho");  // 16 characters
  // The log says that the name was cut.
  const std::vector<std::string> log = hostListBoxLines(kHostListLog);
  // The whole log is searched, not just its top line, because building the controls here also
  // makes the first map-cycle file and logs that.
  EXPECT_NE(std::find(log.begin(), log.end(), "Host name cut to 16 characters: \"A Rather Long Ho\""), log.end());
  EXPECT_EQ(hostControlText(kHostEditPassword), "Sesame");
  // The control holds the real password as its text; its kind is what marks it for masking.
  EXPECT_EQ(findHostControl(kHostEditPassword)->kind, HostControlKind::PasswordBox);
  // Cedar Pass is listed although the fixture gives it no gVenueTable entry: this list follows the
  // level names, while new map-cycle files follow the venue table.
  EXPECT_EQ(hostListBoxLines(kHostListVenue), (std::vector<std::string>{"Bear Junction", "Cedar Pass", "Lumber Run"}));
  EXPECT_EQ(hostControlText(kHostListVenue), "Lumber Run");
  EXPECT_EQ(hostSelection(kHostListTimeOut), 4);
  EXPECT_EQ(hostSelection(kHostListWeather), 2);
  EXPECT_EQ(hostSelection(kHostListScoreLimit), 3);
  EXPECT_EQ(hostControlText(kHostListStyle), menu("HostSetupStyleRacing"));
  EXPECT_TRUE(hostControlChecked(kHostCheckMapcycle));
  EXPECT_TRUE(hostControlChecked(kHostCheckPassword));
  EXPECT_FALSE(hostControlChecked(kHostCheckPlayerList));
  EXPECT_TRUE(hostControlChecked(kHostCheckSaveMatch));
  // Host and End Host occupy the same rectangle, so just one of them may be shown at a time;
  // before hosting it is Host.
  EXPECT_TRUE(hostControlShown(kHostButtonHost));
  EXPECT_FALSE(hostControlShown(kHostButtonEndHost));
  EXPECT_EQ(hostControlText(kHostButtonHost), menu("DedHostHost"));
  EXPECT_EQ(hostControlText(kHostLabelMapcycle), "Mapcycle:");
  // The first map-cycle file was made and selected.
  EXPECT_EQ(hostControlText(kHostListMapcycle), "race1-mapcycle 0.txt");
  EXPECT_TRUE(exists("race1-mapcycle 0.txt"));

  struct Place {
    int32_t id, x, y, width, height;
  };
  for (const Place& p : {Place{kHostButtonHost, 530, 280, 100, 24}, Place{kHostButtonEndHost, 530, 280, 100, 24},
                         Place{kHostLabelVenue, 10, 40, 50, 20}, Place{kHostListVenue, 120, 40, 150, 20},
                         Place{kHostListPlayers, 500, 30, 150, 200}, Place{kHostListLog, 10, 280, 490, 290},
                         Place{kHostEditPassword, 300, 110, 135, 18}, Place{kHostListMapcycle, 120, 230, 187, 20},
                         Place{kHostButtonNewMapcycle, 332, 230, 100, 24}, Place{kHostCheckPlayerList, 300, 150, 160, 18}}) {
    const HostControl* c = findHostControl(p.id);
    // A fatal check, because the lines below read through the pointer.
    ASSERT_NE(c, nullptr) << p.id;
    EXPECT_EQ(c->x, p.x) << p.id;
    EXPECT_EQ(c->y, p.y) << p.id;
    EXPECT_EQ(c->width, p.width) << p.id;
    EXPECT_EQ(c->height, p.height) << p.id;
  }
}

TEST_F(HostWindowTest, TheStyleListSwitchesBetweenRacingAndStuntLists) {
  createDedicatedHostControls();
  selectHostItem(kHostListStyle, 1);
  selectHostItem(kHostListStuntMode, 1);
  // The items are selected first because the command works from what the lists hold when it runs.
  // Stunt mode item 1 means a score limit, so that list comes up and the time limit stays hidden.
  runHostCommand(kHostListStyle);
  EXPECT_EQ(gHostWindowActivity, 1);
  EXPECT_FALSE(hostControlShown(kHostListDuration));
  EXPECT_FALSE(hostControlShown(kHostListTimeOut));
  EXPECT_TRUE(hostControlShown(kHostListStuntMode));
  EXPECT_TRUE(hostControlShown(kHostListScoreLimit));
  EXPECT_FALSE(hostControlShown(kHostListTimeLimit));
  selectHostItem(kHostListStuntMode, 0);
  runHostCommand(kHostListStuntMode);
  EXPECT_TRUE(hostControlShown(kHostListTimeLimit));
  EXPECT_FALSE(hostControlShown(kHostLabelScoreLimit));

  selectHostItem(kHostListStyle, 0);
  // Called directly this time, without runHostCommand, to check the style handler by itself.
  onHostStyleChanged();
  for (int32_t id : {kHostLabelDuration, kHostListDuration, kHostLabelTimeOut, kHostListTimeOut}) {
    EXPECT_TRUE(hostControlShown(id)) << id;
    EXPECT_TRUE(hostControlEnabled(id)) << id;
  }
  // Hidden lists must be disabled too, not just out of sight. The next step depends on this: it
  // shows that returning to stunts enables them again.
  for (int32_t id : {kHostListStuntMode, kHostListTimeLimit, kHostListScoreLimit, kHostLabelScoreLimit}) {
    EXPECT_FALSE(hostControlShown(id)) << id;
    EXPECT_FALSE(hostControlEnabled(id)) << id;
  }
  // Back to stunts, the lists that racing disabled take input again.
  selectHostItem(kHostListStyle, 1);
  onHostStyleChanged();
  EXPECT_TRUE(hostControlEnabled(kHostListStuntMode));
  // The stunt mode is still item 0 from above, so it is the time limit that returns, not the score
  // limit.
  EXPECT_TRUE(hostControlEnabled(kHostListTimeLimit));
  // No style selected: nothing changes.
  selectHostItem(kHostListStyle, -1);
  onHostStyleChanged();
  // The stunt list was shown by the step before, so finding it still shown means that selection -1
  // was not taken for racing.
  EXPECT_TRUE(hostControlShown(kHostListStuntMode));
}

// Each list gets an item whose value can be told from its index where the two differ: duration
// item 3 is 9 laps, player item 5 is 6 players, time limit item 2 is 10 minutes.
TEST_F(HostWindowTest, StartingReadsEveryListIntoTheSettingsAndTheSessionRace) {
  createDedicatedHostControls();
  setHostControlText(kHostEditHostName, "Snow Host");
  selectHostItemText(kHostListVenue, "Cedar Pass");
  selectHostItem(kHostListStyle, 1);
  selectHostItem(kHostListTimeOut, 5);
  selectHostItem(kHostListDuration, 3);
  selectHostItem(kHostListPlayerLimit, 5);
  selectHostItem(kHostListWeather, 1);
  selectHostItem(kHostListStuntMode, 0);
  selectHostItem(kHostListTimeLimit, 2);
  checkHostControl(kHostCheckPassword, true);
  setHostControlText(kHostEditPassword, "Sesame");
  checkHostControl(kHostCheckMapcycle, true);
  checkHostControl(kHostCheckPlayerList, true);
  checkHostControl(kHostCheckSaveMatch, false);
  // These two have no selection behind them in this test. They start at values other than the
  // expected 0 and 2, so the checks below pass only if the start itself writes them.
  gGameSettings.host_matchtype = 2;
  gGameSettings.network_speed = 0;
  startDedicatedHost();

  // A reference, not a copy, so the checks after the second start see the new values.
  const GameSettings& s = gGameSettings;
  EXPECT_STREQ(s.host_name, "Snow Host");
  EXPECT_STREQ(s.host_venue, "Cedar Pass");
  EXPECT_STREQ(gSessionRaceParams.venue, "Cedar Pass");
  EXPECT_STREQ(gLevelFolderPath, "LEVELS\\Cedar Pass");
  EXPECT_EQ(s.host_style, 1);
  EXPECT_EQ(gSessionRaceParams.raceStyle, 1);
  EXPECT_EQ(s.host_matchtype, 0);
  EXPECT_EQ(s.host_timeout, 5);
  EXPECT_EQ(gSessionRaceParams.finishTimeoutChoice, 5);
  EXPECT_EQ(s.host_laplimit, 9);
  EXPECT_EQ(gSessionRaceParams.laps, 9);
  // The lap count is kept in three places, the setting, the session race and gRaceLapCount, and a
  // start must bring all of them to the same 9.
  EXPECT_EQ(gRaceLapCount, 9);
  EXPECT_EQ(s.host_maxplayers, 6);
  EXPECT_EQ(gSessionRaceParams.maxRacers, 6);
  EXPECT_EQ(s.host_weather, 1);
  EXPECT_EQ(gSessionRaceParams.weather, 1);
  EXPECT_EQ(s.network_speed, 2);
  EXPECT_EQ(s.host_stuntmode, 0);
  EXPECT_EQ(s.host_timelimit, 10);
  // The setting keeps minutes and the session race seconds: 10 * 60 = 600.
  EXPECT_EQ(gSessionRaceParams.timeLimit, 600);
  EXPECT_EQ(gSessionRaceParams.scoreLimitChoice, 0);
  EXPECT_EQ(gSessionUsePassword, 1);
  EXPECT_STREQ(gSessionPassword, "Sesame");
  EXPECT_STREQ(s.server_password, "Sesame");
  EXPECT_EQ(s.usepassword, 1);
  EXPECT_EQ(gSessionUseMapcycle, 1);
  EXPECT_EQ(s.usemapcycle, 1);
  EXPECT_EQ(gSessionUsePlayerList, 1);
  EXPECT_EQ(s.useplayerList, 1);
  EXPECT_EQ(s.save_replay_online, 0);
  // The configuration was written.
  EXPECT_EQ(writtenValue("host_name"), "Snow Host");
  EXPECT_EQ(writtenValue("host_venue"), "Cedar Pass");
  // Numbers are written to the configuration with six decimals, so the whole number 9 reads back
  // as this text.
  EXPECT_EQ(writtenValue("host_laplimit"), "9.000000");

  // The score limit: 900 seconds and the limit's choice into the stunt field.
  selectHostItem(kHostListStuntMode, 1);
  selectHostItem(kHostListScoreLimit, 4);
  checkHostControl(kHostCheckPassword, false);
  // The controls are not rebuilt, so the second start reads the earlier selections plus the three
  // changes above.
  startDedicatedHost();
  EXPECT_EQ(s.host_stuntmode, 1);
  EXPECT_EQ(s.host_scorelimit, 4);
  EXPECT_EQ(gSessionRaceParams.scoreLimitChoice, 4);
  EXPECT_EQ(gSessionRaceParams.timeLimit, 900);
  // The first start set both password flags to 1, so a 0 here shows that an unchecked box clears
  // them.
  EXPECT_EQ(gSessionUsePassword, 0);
  EXPECT_EQ(s.usepassword, 0);
}

TEST_F(HostWindowTest, UnmatchedListsKeepTheirValuesAndAnEmptyVenueIsEgypt) {
  createDedicatedHostControls();
  // Set after the controls are built, so that these values can come through the start only by
  // being left alone, not by being read from a selection.
  gGameSettings.host_style = 1;
  gGameSettings.host_timeout = 3;
  gGameSettings.host_laplimit = 7;
  gGameSettings.host_weather = 2;
  gSessionRaceParams.laps = 7;
  for (int32_t id : {kHostListVenue, kHostListStyle, kHostListTimeOut, kHostListDuration, kHostListWeather,
                     kHostListPlayerLimit}) {
    selectHostItem(id, -1);
  }
  startDedicatedHost();
  // The fallback is written without looking it up: Egypt is not among the three level names of the
  // fixture. The venue is thus an exception to keeping the old value, and so is the player limit
  // below.
  EXPECT_STREQ(gGameSettings.host_venue, "Egypt");
  EXPECT_STREQ(gSessionRaceParams.venue, "Egypt");
  EXPECT_EQ(gGameSettings.host_style, 1);
  EXPECT_EQ(gGameSettings.host_timeout, 3);
  EXPECT_EQ(gGameSettings.host_laplimit, 7);
  EXPECT_EQ(gSessionRaceParams.laps, 7);
  EXPECT_EQ(gGameSettings.host_weather, 2);
  EXPECT_EQ(gGameSettings.host_maxplayers, 8);  // no number reads as 0, which means 8
}

TEST_F(HostWindowTest, ButtonsRaiseTheirFlagsAndCannotBePressedTwice) {
  createDedicatedHostControls();
  // Building the controls may already have logged lines; clearing them lets the exact log check
  // further down list just the accepted presses.
  clearHostListBox(kHostListLog);
  EXPECT_TRUE(pressHostButton(kHostButtonHost));
  EXPECT_EQ(gHostWindowHostRequest, 1);
  EXPECT_FALSE(hostControlEnabled(kHostButtonHost));
  EXPECT_EQ(hostListBoxLines(kHostListLog).front(), "Host");
  // Lowered by hand so that a second press, had it been accepted, would show as a 1 again.
  gHostWindowHostRequest = 0;
  EXPECT_FALSE(pressHostButton(kHostButtonHost));
  EXPECT_EQ(gHostWindowHostRequest, 0);
  // End Host is hidden until hosting begins.
  EXPECT_FALSE(pressHostButton(kHostButtonEndHost));
  showHostControl(kHostButtonEndHost, true);
  EXPECT_TRUE(pressHostButton(kHostButtonEndHost));
  EXPECT_EQ(gHostWindowEndHostRequest, 1);
  EXPECT_FALSE(hostControlEnabled(kHostButtonEndHost));
  // Newest line first. The refused presses left no line, so there is one entry for each accepted
  // press.
  EXPECT_EQ(hostListBoxLines(kHostListLog), (std::vector<std::string>{"End Host", "Host"}));
  EXPECT_TRUE(pressHostButton(kHostButtonExit));
  EXPECT_EQ(gHostWindowExitRequest, 1);
  // A label is no button.
  EXPECT_FALSE(pressHostButton(kHostLabelStatus));

  // Locks the settings but leaves the venue list usable, as the check after the loop shows. A
  // button disabled this way refuses presses just as Host does after its first one.
  disableHostSettings();
  for (int32_t id : {kHostEditHostName, kHostListStyle, kHostListPlayerLimit, kHostListMapcycle, kHostButtonNewMapcycle}) {
    EXPECT_FALSE(hostControlEnabled(id)) << id;
  }
  EXPECT_TRUE(hostControlEnabled(kHostListVenue));
  EXPECT_FALSE(pressHostButton(kHostButtonNewMapcycle));
  enableHostSettings();
  for (int32_t id : {kHostEditHostName, kHostListStyle, kHostListPlayerLimit, kHostListMapcycle, kHostButtonNewMapcycle}) {
    EXPECT_TRUE(hostControlEnabled(id)) << id;
  }
}

TEST_F(HostWindowTest, TheModelSelectsByTextAndKeepsListBoxLines) {
  createDedicatedHostControls();
  clearHostListBox(kHostListLog);
  // Surrounding spaces and case are ignored, so this finds Blizzard at item 2.
  EXPECT_TRUE(selectHostItemText(kHostListWeather, "  blizzard "));
  EXPECT_EQ(hostSelection(kHostListWeather), 2);
  EXPECT_FALSE(selectHostItemText(kHostListWeather, "hail"));
  EXPECT_EQ(hostSelection(kHostListWeather), 2);
  // The two kinds of miss differ. An unknown text leaves the selection as it was, but an item
  // number past the end, here 3 in a list of items 0 to 2, clears it, and the control's text
  // becomes empty.
  EXPECT_FALSE(selectHostItem(kHostListWeather, 3));
  EXPECT_EQ(hostControlText(kHostListWeather), "");
  // Log lines go on top; the player list is refilled in order; a number without a control answers empty.
  insertHostListBoxLine(kHostListLog, "one");
  insertHostListBoxLine(kHostListLog, "two");
  EXPECT_EQ(hostListBoxLines(kHostListLog).front(), "two");
  EXPECT_EQ(hostListBoxCount(kHostListLog), 2);
  addHostListBoxLine(kHostListPlayers, "A");
  addHostListBoxLine(kHostListPlayers, "B");
  // Lines added here keep their order, while those inserted into the log above came out newest
  // first.
  EXPECT_EQ(hostListBoxLines(kHostListPlayers), (std::vector<std::string>{"A", "B"}));
  clearHostListBox(kHostListPlayers);
  EXPECT_EQ(hostListBoxCount(kHostListPlayers), 0);
  EXPECT_EQ(hostControlText(999), "");
  EXPECT_FALSE(hostControlShown(999));
}

TEST_F(HostWindowTest, TheTrayTipNamesTheConfiguration) {
  gConfigName = "a-very-long-configuration-name";
  qvu_AddTrayIcon();
  // Sixteen characters of the name fit after the eight of "Config: ", which makes 24 in all.
  EXPECT_EQ(hostTrayTip(), "Config: a-very-long-conf");
  qvu_RemoveTrayIcon(nullptr);
  EXPECT_EQ(hostTrayTip(), "");
}

}  // namespace
