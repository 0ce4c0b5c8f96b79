// The level selection: a listed venue is mounted, checked and previewed; every refusal shows the
// "cannot be selected" picture (or the "not online" one) and leaves the state for the network pages;
// names outside the level table never reach the level path. Also the lobby's lap-count row.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/data/texture_table.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_kind.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/race/race_setup.h"
#include "game/settings/game_settings.h"
#include "game/settings/race_lap_count.h"
#include "game/settings/startup_flags.h"
#include "game/world/data_archives.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/pre_level_info.h"
#include "game/world/venue_info.h"
#include "platform/paths.h"
#include "tests/game/frontend/front_end_fixture.h"

namespace {

// Has to equal the id given to "Plain" in SetUp, since it is used as that venue's index in
// gVenueTable.
constexpr int32_t kPlainId = 3;

// What one test archive contains. Version and id are text because the venue record holds them as
// character fields.
struct VenueFiles {
  const char* name;
  const char* version;
  const char* id;
  const char* preLevel;  // null: no file 1
  bool levelInfo;        // file 3
  int previewWidth;      // 0: no file 55
};

// Writes six small venue archives, scans them into the level table and sets the session up as a
// LAN client that has not selected anything. The tests then call selectLevel by name and read the
// pictures, the state and the session globals it leaves.
class LevelSelection : public front_end_test::FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so this one has to
    // stop by itself before it uses an engine that did not start.
    if (HasFatalFailure()) return;
    useScratchRoot();
    // "Plain" and "Bare" are complete and differ in version, pre-level flag and preview width, so
    // a test can tell which one is selected. "Quiet", "NoPreview" and "NoInfo" each lack one file,
    // and "Broken" has one number in its pre-level file where the others have two.
    for (const VenueFiles& v : {VenueFiles{"Plain", "52", "3", "# plain\r\n0 0\r\n", true, 8},
                                VenueFiles{"Bare", "53", "4", "0 1\r\n", true, 16},
                                VenueFiles{"Quiet", "52", "5", nullptr, true, 8},
                                VenueFiles{"NoPreview", "52", "6", "0 0\r\n", true, 0},
                                VenueFiles{"NoInfo", "52", "8", "0 0\r\n", false, 8},
                                VenueFiles{"Broken", "52", "9", "0\r\n", true, 8}}) {
      writeVenue(v);
    }
    // The folder is registered and the archives are written before the scan, and the table is
    // built from what the scan found; findLevelName depends on that order.
    qvu_AddMergedFile(qvu_kExtStreamOSFolders, "LEVELS");
    ASSERT_EQ(gErrorCode, 0);
    scanLevelFolder();
    buildLevelTable();
    ASSERT_GE(findLevelName("Plain"), 0);
    // The venue without file 3 has to be listed all the same, so that its refusal in the tests
    // comes from selectLevel and not from a name missing in the table.
    ASSERT_GE(findLevelName("NoInfo"), 0);
    gIsSessionHost = 0;
    lanServerPicked = 1;  // a LAN game
    gLobbyRefresh = 0;
    gPreLevelFlag = 0;
    // Outside the player table on purpose: the first test expects selectLevel to turn it into slot
    // 0.
    gOwnSessionSlot = -1;
    for (SessionPlayer& p : gSessionPlayers) p.status = kPlayerNotReady;
    gSessionRaceParams = RaceParams{};
    resetLevelSelection();
    // The two pictures whose number selectLevel changes; the tests read first_ and second_ to see
    // what a selection shows.
    gLevelPreviewImages[0] = &first_;
    gLevelPreviewImages[1] = &second_;
  }
  // Undoes the level state before the base class takes down what it set up, the reverse of SetUp.
  void TearDown() override {
    resetLevelSelection();
    CloseLevelArchive();
    resetLevelArchiveState();
    resetLevelCatalogue();
    lanServerPicked = 0;
    gPreLevelFlag = 0;
    gOwnSessionSlot = -1;
    FrontEndFixture::TearDown();
  }

  // Builds one archive in memory and writes it into the LEVELS folder. Its assertions leave this
  // function alone; a void return type is what allows them here.
  static void writeVenue(const VenueFiles& v) {
    tools::MergedArchiveWriter archive;
    VenueInfo info;
    std::snprintf(info.name, sizeof info.name, "%s.mrg", v.name);
    std::snprintf(info.version, sizeof info.version, "%s", v.version);
    std::snprintf(info.venueIdField, sizeof info.venueIdField, "%s", v.id);
    if (v.preLevel != nullptr) {
      // The file gets the characters without the closing zero, since the length comes from strlen.
      archive.addFile("misc", "1.PreLevel.txt", std::vector<uint8_t>(v.preLevel, v.preLevel + std::strlen(v.preLevel)));
    }
    // One comment line is enough for file 3: the venues that have it can be selected, and "NoInfo"
    // is refused.
    if (v.levelInfo) archive.addFile("misc", "3.LevelInfo.txt", {'#', '\r', '\n'});
    const auto record = encodeVenueInfo(info, {0, 0, 0, 0});
    archive.addFile("misc", "54.LevelBalls.dat", std::vector<uint8_t>(record.begin(), record.end()));
    // The width is what tells the previews apart later on; the height is 4 for all of them.
    if (v.previewWidth > 0) archive.addFile("misc", "55.Preview.bmp", world_testing::smallBmp(v.previewWidth, 4));
    std::vector<uint8_t> out;
    ASSERT_TRUE(archive.build(out));
    ASSERT_TRUE(platform::writeWholeFile(std::string("LEVELS\\") + v.name + ".mrg", out.data(), out.size()));
  }

  // Both begin with the "cannot be selected" picture, so finding the preview picture after a
  // selection shows that the call changed it.
  Image first_{kPreviewUnavailable, 10, 10, 170, 128, 1};
  Image second_{kPreviewUnavailable, 200, 10, 170, 128, 1};
};

TEST_F(LevelSelection, ListedVenueIsMountedCheckedAndPreviewed) {
  ASSERT_TRUE(selectLevel(0, 0, "Plain"));
  EXPECT_EQ(gLevelSelectState, kLevelSelected);
  EXPECT_EQ(gOwnSessionSlot, 0) << "an own slot outside the table is taken as 0";
  EXPECT_EQ(gSessionPlayers[0].status, 1);
  EXPECT_EQ(first_.number, kPreviewPicture);
  EXPECT_EQ(second_.number, kPreviewPicture);
  EXPECT_EQ(gLobbyRefresh, 1);
  EXPECT_STREQ(gLevelFolderPath, "LEVELS\\Plain");
  EXPECT_EQ(gSessionRaceParams.venueId, 52) << "the venue version is kept for the clients' check";
  EXPECT_EQ(qvu_GetCurrentExtFolderID(), qvu_GetExtFolderIDFromName(gFolderMisc)) << "misc stays selected";
  // A copy of the entry as it is now, kept so that the second selection can be compared with it.
  const qv_Overlay plain = entry(kPreviewPicture);
  ASSERT_TRUE(plain.flags & qv_kOverlayInUse);
  EXPECT_FALSE(plain.flags & qv_kOverlayVisible) << "the controls show it";
  ASSERT_TRUE(qv_IsTextureActive(plain.texture));
  // The width writeVenue gave to the preview of "Plain"; 16 after the next selection shows that
  // the new bitmap was loaded.
  EXPECT_EQ(plain.width, 8.0f);

  // A path ending in the name selects it too; the second preview goes into the same texture.
  ASSERT_TRUE(selectLevel(0, 0, "LEVELS\\Bare"));
  // The pre-level files of "Plain" and "Bare" hold "0 0" and "0 1", so the second number is the
  // one that sets the flag.
  EXPECT_EQ(gPreLevelFlag, 1);
  EXPECT_EQ(gSessionRaceParams.venueId, 53);
  const qv_Overlay bare = entry(kPreviewPicture);
  EXPECT_EQ(bare.texture, plain.texture);
  EXPECT_EQ(bare.width, 16.0f);
  // A venue without pre-level info has the flag of the selection's reset.
  ASSERT_TRUE(selectLevel(0, 0, "Quiet"));
  // The order of the selections matters: "Bare" left the flag at 1, so 0 here can come from the
  // reset alone and not from an untouched value.
  EXPECT_EQ(gPreLevelFlag, 0);
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(LevelSelection, RefusalsShowTheirPictureAndState) {
  // One refusal in each row. With check 1 the session's version is compared with the venue's, so
  // 51 against the 52 of "Plain" is refused; the rows with check 0 leave the version at 0, and it
  // does not count.
  const struct {
    const char* name;
    uint8_t check;
    uint8_t mode;
    uint8_t internet;
    int16_t sessionVersion;
    int32_t picture;
    uint8_t state;
  } cases[] = {
      {"", 0, 0, 0, 0, kPreviewUnavailable, kLevelSelectFailed},
      {"LEVELS\\", 0, 0, 0, 0, kPreviewUnavailable, kLevelSelectFailed},
      {"Nowhere", 0, 0, 0, 0, kPreviewUnavailable, kLevelSelectFailed},
      {"NoPreview", 0, 0, 0, 0, kPreviewUnavailable, kLevelSelectFailed},
      {"NoInfo", 0, 0, 0, 0, kPreviewUnavailable, kLevelSelectFailed},
      {"Plain", 0, 2, 0, 0, kPreviewUnavailable, kLevelSelectFailed},             // no such mode
      {"Plain", 1, 0, 0, 51, kPreviewUnavailable, kLevelSelectFailed},            // the host has another version
      {"Plain", 0, 1, 1, 0, kPreviewNotOnline, kLevelNotOnline},                  // not enabled online
  };
  for (const auto& c : cases) {
    // A path that no venue has, so that any write to it can be seen below.
    std::strcpy(gLevelFolderPath, "LEVELS\\Before");
    // The opposite of what is expected: pictures, flag and slot start as if a venue were selected,
    // so each has to be changed by the refusal itself.
    first_.number = second_.number = kPreviewPicture;
    gPreLevelFlag = 1;
    lanServerPicked = c.internet ? 0 : 1;
    gSessionRaceParams.venueId = c.sessionVersion;
    // A slot inside the table is kept, so the refusal has to be written to player 2 and not to
    // slot 0 as in the first test.
    gOwnSessionSlot = 2;
    EXPECT_FALSE(selectLevel(c.check, c.mode, c.name)) << c.name;
    EXPECT_EQ(first_.number, c.picture) << c.name;
    EXPECT_EQ(second_.number, c.picture) << c.name;
    EXPECT_EQ(gLevelSelectState, c.state) << c.name;
    EXPECT_EQ(gSessionPlayers[2].status, c.state) << c.name;
    EXPECT_EQ(gPreLevelFlag, 0) << c.name;
    EXPECT_EQ(gErrorCode, 0) << c.name;
    // The path is compared just for names outside the table; a listed venue may have changed it
    // before it was refused.
    if (findLevelName(c.name) < 0) {
      EXPECT_STREQ(gLevelFolderPath, "LEVELS\\Before") << c.name;
    }
  }
}

TEST_F(LevelSelection, AvailabilityAndVersionChecksPassWhenTheyHold) {
  // A LAN game does not ask whether the venue is enabled online; an Internet game does.
  EXPECT_TRUE(selectLevel(0, 1, "Plain"));
  lanServerPicked = 0;  // an Internet game
  // The same call with mode 1 in an Internet game is refused in the table above while this field
  // is not set.
  gVenueTable[kPlainId].enabled = 1;
  EXPECT_TRUE(selectLevel(0, 1, "Plain"));
  // A client checking the host's version.
  gSessionRaceParams.venueId = 52;
  // The version now equals the 52 of "Plain", so the check that refused 51 lets the venue through.
  EXPECT_TRUE(selectLevel(1, 0, "Plain"));
  EXPECT_EQ(gLevelSelectState, kLevelSelected);
}

TEST_F(LevelSelection, MalformedPreLevelInfoIsFatal) {
  // The file of "Broken" ends after one number. Unlike the refusals above, this does not return
  // false but ends in a fatal error, whose text fatalMessage hands back.
  EXPECT_EQ(fatalMessage([] { selectLevel(0, 0, "Broken"); }), "Format error in PreLevelInfo file!");
}

TEST_F(LevelSelection, PreviewEntryWithoutTextureGetsItsOwn) {
  // The entry exists without a texture: the preview takes a texture of its own and no other is touched.
  qv_NewOverlay(kPreviewPicture);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(entry(kPreviewPicture).texture, -1);
  ASSERT_TRUE(selectLevel(0, 0, "Plain"));
  const int16_t texture = entry(kPreviewPicture).texture;
  EXPECT_TRUE(qv_IsTextureActive(texture));
  // The textures the fixture already had have to stay active and differ from the new one; a
  // preview loaded over one of them would fail here.
  for (int16_t t : textures_) {
    EXPECT_NE(t, texture);
    EXPECT_TRUE(qv_IsTextureActive(t));
  }
}

TEST_F(LevelSelection, LapsOptionIndexSelectsTheLapChoice) {
  ConfigOption seven("Laps", 0), four("Laps", 1);
  // The choices all have the same text, so the row can be told apart by index alone.
  for (int i = 0; i < 7; ++i) seven.AddChoice(static_cast<int16_t>(i == 0 ? 0 : i), "n");
  for (int i = 0; i < 4; ++i) four.AddChoice(static_cast<int16_t>(i == 0 ? 0 : i), "n");
  const struct {
    int32_t laps;
    // Four counts have a choice of their own: 3, 5, 10 and 15 give 0 to 3. Any other count tried
    // here, 0 included, gives 6, the last of seven.
    int16_t index;
  } cases[] = {{3, 0}, {5, 1}, {10, 2}, {15, 3}, {4, 6}, {0, 6}, {9, 6}};
  for (const auto& c : cases) {
    // No case expects 5, so each result has to come from the call and not from the case before.
    seven.Select(5);
    lapsOptionIndex(&seven, c.laps);
    EXPECT_EQ(seven.selected, c.index) << c.laps;
  }
  four.Select(1);
  lapsOptionIndex(&four, 4);
  EXPECT_EQ(four.selected, 1) << "index 6 is beyond a row of four choices";
  // A missing row is accepted; the test is that the call returns.
  lapsOptionIndex(nullptr, 3);
}

// The host page's two terminals: the settings (rows 0 to 9) and the information rows that mirror
// them (rows 0 to 8). Every row has its choices; the tests choose them.
class HostVenueMenu : public LevelSelection {
 protected:
  void SetUp() override {
    LevelSelection::SetUp();
    if (HasFatalFailure()) return;
    // The globals will point at terminals owned by this fixture, so the earlier pointers are kept
    // for TearDown.
    savedSettings_ = gHostSettingsTerminal;
    savedInfo_ = gSessionOptionsTerminal;
    settings_ = std::make_unique<ConfigTerminal>(100, 100, 306, 142, 1, 1, 0);
    info_ = std::make_unique<ConfigTerminal>(100, 300, 361, 94, 1, 1, 0);
    gHostSettingsTerminal = settings_.get();
    gSessionOptionsTerminal = info_.get();
    // Some texts are there to be rejected: "Nowhere" has no archive, and "0 Laps", "61", "x" and
    // the "0" of the time limit are not usable counts.
    const std::vector<std::vector<const char*>> rows = {
        {"host"},                        // 0 host name
        {"Plain", "Bare", "Nowhere"},    // 1 venue
        {"Race", "Stunt"},               // 2 style
        {"0 Laps", "3 Laps", "61", "x", "60 laps"},  // 3 lap limit
        {"0", "1", "2", "3"},            // 4 time-out
        {"Time", "Score"},               // 5 stunt mode
        {"5 min", "10", "0"},            // 6 time limit
        {"0", "1", "2", "3", "4"},       // 7 score limit
        {"None", "Medium", "Rough"},     // 8 weather
        {"1", "2", "3", "4", "5", "6", "7", "8"},  // 9 players
    };
    for (size_t r = 0; r < rows.size(); ++r) {
      addRow(*settings_, static_cast<int16_t>(r), rows[r]);
      // The information terminal has no host name, so its rows are numbered one lower: the lap
      // limit is row 3 in the settings and row 2 here.
      if (r >= 1) addRow(*info_, static_cast<int16_t>(r - 1), rows[r]);
    }
    gGameSettings.host_maxplayers = 0;
  }
  void TearDown() override {
    // The globals let go of the terminals before these are destroyed, and the terminals go before
    // the base TearDown, since they hold text ports made while the engine runs.
    gHostSettingsTerminal = savedSettings_;
    gSessionOptionsTerminal = savedInfo_;
    settings_.reset();
    info_.reset();
    LevelSelection::TearDown();
  }
  static void addRow(ConfigTerminal& terminal, int16_t id, const std::vector<const char*>& choices) {
    auto* row = new ConfigOption("row", id);
    for (size_t i = 0; i < choices.size(); ++i) row->AddChoice(static_cast<int16_t>(i), choices[i]);
    terminal.InsertOption(id, row);
  }
  // Chooses in the settings terminal; the information terminal is cleared first.
  void choose(std::initializer_list<std::pair<int16_t, int16_t>> choices) {
    // With -1 in every information row, a mirrored index found later has to come from
    // handleVenueMenu. The settings rows keep their earlier choices, so a test names just the rows
    // it changes.
    for (ConfigOption* row = info_->rows; row != nullptr; row = row->next) row->selected = -1;
    for (const auto& [option, index] : choices) ASSERT_TRUE(settings_->GetOption(option)->Select(index));
  }
  bool enabled(int16_t option) { return settings_->GetOption(option)->enabled != 0; }
  int16_t mirrored(int16_t infoRow) { return info_->GetOption(infoRow)->selected; }

  // Made once the engine runs (a terminal creates its text port).
  std::unique_ptr<ConfigTerminal> settings_, info_;
  ConfigTerminal* savedSettings_ = nullptr;
  ConfigTerminal* savedInfo_ = nullptr;
};

TEST_F(HostVenueMenu, VenueIsSelectedAndItsWeatherOptionFollowsThePreLevelFlag) {
  choose({{1, 1}});
  handleVenueMenu();
  EXPECT_STREQ(gGameSettings.host_venue, "Bare");
  EXPECT_STREQ(gSessionRaceParams.venue, "Bare");
  EXPECT_EQ(gLevelSelectState, kLevelSelected);
  EXPECT_STREQ(gLevelFolderPath, "LEVELS\\Bare");
  // The second number in the file of "Bare" is 1 and that of "Plain" is 0: a flag of 1 turns the
  // weather row off, 0 leaves it on.
  EXPECT_FALSE(enabled(8)) << "a venue without weather";
  choose({{1, 0}});
  handleVenueMenu();
  EXPECT_TRUE(enabled(8));
  // An unknown venue keeps its text as the setting but never reaches the level path.
  choose({{1, 2}});
  handleVenueMenu();
  EXPECT_STREQ(gGameSettings.host_venue, "Nowhere");
  EXPECT_EQ(gLevelSelectState, kLevelSelectFailed);
  // The path of the last venue that was selected stays in place.
  EXPECT_STREQ(gLevelFolderPath, "LEVELS\\Plain");
}

TEST_F(HostVenueMenu, StyleEnablesTheOptionsThatApply) {
  // In a race the laps and the time-out apply whatever the stunt mode is. In the stunt style the
  // stunt mode applies, and it picks one limit: 0 enables the time, 1 the score.
  const struct {
    int16_t style, stuntMode;
    bool laps, timeOut, stunt, time, score;
  } cases[] = {
      {0, 0, true, true, false, false, false},
      {0, 1, true, true, false, false, false},
      {1, 0, false, false, true, true, false},
      {1, 1, false, false, true, false, true},
  };
  for (const auto& c : cases) {
    choose({{2, c.style}, {5, c.stuntMode}});
    handleVenueMenu();
    const std::string at = "style " + std::to_string(c.style) + " stunt mode " + std::to_string(c.stuntMode);
    EXPECT_EQ(enabled(3), c.laps) << at;
    EXPECT_EQ(enabled(4), c.timeOut) << at;
    EXPECT_EQ(enabled(5), c.stunt) << at;
    EXPECT_EQ(enabled(6), c.time) << at;
    EXPECT_EQ(enabled(7), c.score) << at;
    EXPECT_EQ(gGameSettings.host_style, c.style) << at;
    EXPECT_EQ(gSessionRaceParams.raceStyle, c.style) << at;
  }
}

TEST_F(HostVenueMenu, CountsValuesAndMirrors) {
  // The count is read from the row's text: "3 Laps" gives 3 and "60 laps" gives 60, while "0
  // Laps", "61" and "x" fall back to 10.
  const struct {
    int16_t index;
    int32_t count;
  } laps[] = {{0, 10}, {1, 3}, {2, 10}, {3, 10}, {4, 60}};
  for (const auto& l : laps) {
    choose({{3, l.index}});
    handleVenueMenu();
    EXPECT_EQ(gGameSettings.host_laplimit, l.count) << l.index;
    EXPECT_EQ(gSessionRaceParams.laps, l.count) << l.index;
    EXPECT_EQ(gRaceLapCount, l.count) << l.index;
    // The mirror takes the chosen index and not the count, so "61" shows as choice 2 although the
    // race gets 10 laps.
    EXPECT_EQ(mirrored(2), l.index) << l.index;
  }
  // The texts are minutes: "5 min" gives 5 * 60 = 300 seconds, and "0" falls back to 10 minutes,
  // 600 seconds.
  const struct {
    int16_t index;
    int32_t seconds;
  } times[] = {{0, 300}, {1, 600}, {2, 600}};
  for (const auto& t : times) {
    choose({{6, t.index}});
    handleVenueMenu();
    // The setting is kept in minutes, the race parameters and gRaceTimeLimit in seconds.
    EXPECT_EQ(gGameSettings.host_timelimit * 60, t.seconds) << t.index;
    EXPECT_EQ(gSessionRaceParams.timeLimit, t.seconds) << t.index;
    EXPECT_EQ(gRaceTimeLimit, static_cast<float>(t.seconds)) << t.index;
    EXPECT_EQ(mirrored(5), t.index) << t.index;
  }
  choose({{4, 2}, {7, 3}, {5, 1}, {8, 2}, {9, 5}});
  handleVenueMenu();
  EXPECT_EQ(gGameSettings.host_timeout, 2);
  EXPECT_EQ(gGameSettings.host_scorelimit, 3);
  EXPECT_EQ(gGameSettings.host_stuntmode, 1);
  EXPECT_EQ(gGameSettings.host_weather, 2);
  EXPECT_EQ(gSessionRaceParams.weather, 2);
  // The players come from the text and not from the index: choice 5 reads "6".
  EXPECT_EQ(gGameSettings.host_maxplayers, 6);
  EXPECT_EQ(gSessionRaceParams.maxRacers, 6);
  // Each pair is an information row and its index, one row lower than in the choice above: the
  // time-out, settings row 4, is found in row 3.
  for (const auto& [infoRow, index] : {std::pair{3, 2}, {6, 3}, {4, 1}, {7, 2}, {8, 5}}) {
    EXPECT_EQ(mirrored(static_cast<int16_t>(infoRow)), index) << infoRow;
  }
}

TEST_F(HostVenueMenu, OptionsWithoutAChoiceOrMissingAreLeftAlone) {
  // A row with nothing chosen has -1 selected; the values set just below have to survive the call.
  settings_->GetOption(9)->selected = -1;
  settings_->GetOption(1)->selected = -1;
  gGameSettings.host_maxplayers = 4;
  gGameSettings.host_venue[0] = '\0';
  handleVenueMenu();
  EXPECT_EQ(gGameSettings.host_maxplayers, 4);
  EXPECT_STREQ(gGameSettings.host_venue, "") << "no venue chosen";
  // Without a settings terminal the call has to return without touching one; TearDown puts the
  // saved pointer back.
  gHostSettingsTerminal = nullptr;
  handleVenueMenu();
}

}  // namespace
