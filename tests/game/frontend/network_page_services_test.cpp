// The network pages' front-end services: the session option rows kept in step with the session race
// settings on a host and a client (with what each call reports and marks for the chat room), the host
// information line, the session venue check and the proxy setting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/network_page_services.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/net/chat_room_state.h"
#include "game/net/join_state.h"
#include "game/net/lobby_kind.h"
#include "game/net/session_entry.h"
#include "game/net/session_players.h"
#include "game/race/race_setup.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/pre_level_info.h"
#include "game/world/venue_info.h"
#include "platform/paths.h"
#include "tests/game/frontend/front_end_fixture.h"

namespace {

// Rows as the widgets build them (the texts start with the numbers the rows are read by).
void addRow(ConfigTerminal* t, int16_t id, std::vector<const char*> choices) {
  // The row is not deleted here: once inserted, it is left to the terminal.
  auto* row = new ConfigOption("row", id);
  // Inserting at the current count appends, so choices keep the order of the list and their index
  // is the value the tests compare.
  for (const char* c : choices) row->AddChoice(row->choiceCount, c);
  // A row without choices has no index 0 to select, as with the session venue row.
  if (row->choiceCount > 0) row->Select(0);
  ASSERT_TRUE(t->InsertOption(t->rowCount, row));
}

const std::vector<const char*> kStyles = {"Racing", "Stunts"};
const std::vector<const char*> kLaps = {"1 lap", "3 laps", "5 laps", "9 laps"};
// Placeholder texts are enough here because this row is matched by index: a finishTimeoutChoice of
// 3 selects choice 3. Laps, players and minutes are matched by the number in the text.
const std::vector<const char*> kTimeOuts = {"a", "b", "c", "d", "e", "f"};
const std::vector<const char*> kStuntModes = {"time", "score"};
const std::vector<const char*> kTimeLimits = {"2 minutes", "5 minutes", "10 minutes", "15 minutes"};
const std::vector<const char*> kScoreLimits = {"none", "a", "b", "c", "d"};
const std::vector<const char*> kWeathers = {"none", "medium", "rough"};
const std::vector<const char*> kPlayers = {"1", "2", "3", "4", "5", "6", "7", "8"};

// Builds the two option lists that updateHostSettingsPanel works on. Session rows are 0 venue, 1
// style, 2 laps, 3 time-out, 4 stunt mode, 5 time limit, 6 score limit, 7 weather and 8 players.
// The host list has one more row in front, so session row n corresponds to host row n + 1.
class HostPanel : public front_end_test::FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    if (HasFatalFailure()) return;
    session_ = new ConfigTerminal(0, 0, 361, 94, 1, 1, 0);
    // Left without choices, because the update itself fills in the venue text.
    addRow(session_, 0, {});
    for (const auto& c : {kStyles, kLaps, kTimeOuts, kStuntModes, kTimeLimits, kScoreLimits, kWeathers, kPlayers}) {
      // rowCount is read before the insertion, so each row's id equals its index.
      addRow(session_, session_->rowCount, c);
    }
    host_ = new ConfigTerminal(0, 0, 306, 142, 1, 1, 0);
    addRow(host_, 0, {"host"});
    addRow(host_, 1, {venueKeyFromName("Bear Junction", false)});
    for (const auto& c : {kStyles, kLaps, kTimeOuts, kStuntModes, kTimeLimits, kScoreLimits, kWeathers, kPlayers}) {
      addRow(host_, host_->rowCount, c);
    }
    info_ = new ScrollTextTerminal(0, 0, 592, 16, 0, 0, 0, 0, 0, 0);
    gSessionOptionsTerminal = session_;
    gHostSettingsTerminal = host_;
    gHostInfoLine = info_;
    gIsSessionHost = 0;
    lanServerPicked = 1;  // a LAN game
    gWorldRecordTicker = WorldRecordTicker{};
    // A speed of 0 would add the modem note to the host line, so the host's slot starts with
    // another value.
    gSessionPlayers[0].networkSpeed = 2;
    RaceParams& s = gSessionRaceParams = RaceParams{};
    std::strcpy(s.venue, "Bear Junction");
    s.laps = 1;
    s.maxRacers = 1;
  }
  // The globals are cleared before the terminals are deleted, so none of them points at freed
  // memory. If SetUp stopped early the members are still null, and deleting null does nothing.
  void TearDown() override {
    gSessionOptionsTerminal = gHostSettingsTerminal = nullptr;
    gHostInfoLine = nullptr;
    delete session_;
    delete host_;
    delete info_;
    gIsSessionHost = 0;
    gSessionPlayers[0].networkSpeed = 0;
    gSessionRaceParams = RaceParams{};
    FrontEndFixture::TearDown();
  }
  int16_t chosen(int16_t row) const { return session_->GetOption(row)->selected; }
  bool enabled(int16_t row) const { return session_->GetOption(row)->enabled != 0; }

  ConfigTerminal* session_ = nullptr;
  ConfigTerminal* host_ = nullptr;
  ScrollTextTerminal* info_ = nullptr;
};

TEST_F(HostPanel, AClientTakesTheSessionSettingsAndReportsWhatChanged) {
  RaceParams& s = gSessionRaceParams;
  s.laps = 5;
  s.maxRacers = 4;
  s.raceStyle = 1;
  s.timeLimit = 600;
  s.weather = 2;
  s.finishTimeoutChoice = 3;
  // The rows start at their first choices, so this call finds differences and returns true. It is
  // also what moves the rows; the checks below read them afterwards.
  EXPECT_TRUE(updateHostSettingsPanel());
  EXPECT_STREQ(session_->GetOption(0)->SelectedText(), venueKeyFromName("Bear Junction", false));
  EXPECT_EQ(chosen(2), 2);  // 5 laps
  EXPECT_EQ(chosen(8), 3);  // 4 players
  EXPECT_EQ(chosen(1), 1);
  EXPECT_EQ(chosen(3), 3);
  // The setting is in seconds and the row in minutes: 600 / 60 = 10, the third text, index 2.
  EXPECT_EQ(chosen(5), 2);  // 10 minutes
  EXPECT_EQ(chosen(4), 0);  // no score limit: the time mode
  EXPECT_EQ(chosen(7), 2);
  EXPECT_EQ(gRaceTimeLimit, 600.0f);
  EXPECT_EQ(gWorldRecordTicker.restart, 1);
  EXPECT_EQ(gWorldRecordTicker.phase, 2);
  // The stunt style without a score limit: stunt mode and time limit on, laps, time-out, score limit off.
  const bool expected[9] = {true, true, false, false, true, true, false, true, true};
  // Index 0 of the table is the venue row, which the loop leaves out.
  for (int16_t row = 1; row < 9; ++row) EXPECT_EQ(enabled(row), expected[row]) << row;
  // The rows now match the settings, so a repeated call has no change to report.
  EXPECT_FALSE(updateHostSettingsPanel()) << "nothing new arrived";

  // One setting at a time: what it reports and whether the chat room is told.
  const struct {
    const char* what;
    void (*change)(RaceParams&);
    // The expected return value. It is separate from the mark below: laps set the mark without
    // being reported, while players, time-out and weather are reported without a mark.
    bool reported;
    // Whether the call sets gWorldRecordTicker.restart, the sign for the chat room.
    bool marked;
  } cases[] = {
      {"laps", [](RaceParams& p) { p.laps = 9; }, false, true},
      {"players", [](RaceParams& p) { p.maxRacers = 8; }, true, false},
      {"time-out", [](RaceParams& p) { p.finishTimeoutChoice = 1; }, true, false},
      {"weather", [](RaceParams& p) { p.weather = 0; }, true, false},
      {"score limit", [](RaceParams& p) { p.scoreLimitChoice = 2; }, true, true},
      {"time limit", [](RaceParams& p) { p.timeLimit = 900; }, true, true},
      {"style", [](RaceParams& p) { p.raceStyle = 0; }, true, true},
      {"venue", [](RaceParams& p) { std::strcpy(p.venue, "Frost Hollow"); }, true, true},
  };
  for (const auto& c : cases) {
    // Changes pile up in the same settings, so each case differs from the one before in a single
    // value. The checks after the loop rely on the final state, with the racing style and a score
    // limit of 2.
    c.change(s);
    // Reset for each case, otherwise a mark from an earlier one would pass for a new one.
    gWorldRecordTicker.restart = 0;
    EXPECT_EQ(updateHostSettingsPanel(), c.reported) << c.what;
    EXPECT_EQ(gWorldRecordTicker.restart, c.marked ? 1 : 0) << c.what;
  }
  EXPECT_EQ(chosen(4), 1) << "a score limit chooses the score mode";
  // The row starts at one player, so 8 players is index 7.
  EXPECT_EQ(chosen(8), 7);
  // A lap race again: laps and time-out on, the stunt rows off.
  for (int16_t row : {2, 3}) EXPECT_TRUE(enabled(row)) << row;
  for (int16_t row : {4, 5, 6}) EXPECT_FALSE(enabled(row)) << row;
}

TEST_F(HostPanel, TheHostCopiesItsOwnSettingsIntoTheSessionRows) {
  gIsSessionHost = 1;
  // A value other than 0, so that the reset by the update can be seen.
  gWorldRecordTicker.start = 7.0f;
  const int16_t hostChoices[] = {1, 2, 4, 1, 3, 3, 1, 5};  // host rows 2 to 9
  // The host list has the host and venue rows first, so setting i sits in host row i + 2 and
  // session row i + 1.
  for (int16_t i = 0; i < 8; ++i) host_->GetOption(static_cast<int16_t>(i + 2))->Select(hostChoices[i]);
  RaceParams& s = gSessionRaceParams;
  // These agree with the host choices above: index 2 is 5 laps, index 3 is 15 minutes or 900
  // seconds, and index 5 is 6 players. Only the time-out is left at its default, which lets the
  // later check show that the update writes it from the host row.
  s.raceStyle = 1, s.laps = 5, s.scoreLimitChoice = 3, s.weather = 1, s.maxRacers = 6, s.timeLimit = 900;
  updateHostSettingsPanel();
  EXPECT_STREQ(session_->GetOption(0)->SelectedText(), venueKeyFromName("Bear Junction", false));
  for (int16_t i = 0; i < 8; ++i) EXPECT_EQ(chosen(static_cast<int16_t>(i + 1)), hostChoices[i]) << i + 1;
  EXPECT_EQ(s.finishTimeoutChoice, 4) << "the time-out comes from the host row";
  EXPECT_EQ(gWorldRecordTicker.start, 0.0f);
  // With the stunt style and the score mode chosen, the score limit row is on and the time limit
  // row off, the reverse of the time mode.
  EXPECT_FALSE(enabled(5));
  EXPECT_TRUE(enabled(6));
}

TEST_F(HostPanel, TheHostLineNamesTheKindOfGameAndAModem) {
  // The expected texts are built from the same string table the panel reads, so the test does not
  // depend on the wording. The notes follow the name in a fixed order, kind of game first and
  // modem last.
  const std::string name = std::string(getMenuString("HostHostname")) + ": " + GetSessionHostName();
  const std::string lan = std::string(" (") + getMenuString("ChatLANOnly") + ")";
  const std::string notRegistered = std::string(" (") + getMenuString("ChatNotRegisteredOnMS") + ")";
  const std::string modem = std::string(" (") + getMenuString("Modem") + ")";
  // The lobby's values: the kind of game, the host's registration at the master server as the lobby
  // (or the join answer) recorded it, and the speed of the host's own entry, which on a client need not
  // be slot 0.
  const struct {
    uint8_t internet;
    uint8_t hostNotRegistered;
    uint8_t hostSlot;
    std::string line;
  } cases[] = {
      {0, 1, 0, name + lan},                  // a LAN game never says "not registered"
      {1, 0, 0, name},                        // registered Internet host
      {1, 1, 0, name + notRegistered},
      {0, 0, 3, name + lan + modem},          // the host sits in slot 3 with the modem speed
      {1, 0, 11, name},                       // no host slot known: no speed note
  };
  // Only slot 3 gets the modem speed 0, so the note can appear only if the update looks at
  // gHostSessionSlot. Reading slot 0 every time would fail the fourth case.
  for (int slot = 0; slot < kSessionSlots; ++slot) gSessionPlayers[slot].networkSpeed = 2;
  gSessionPlayers[3].networkSpeed = 0;
  for (const auto& c : cases) {
    lanServerPicked = c.internet ? 0 : 1;
    gHostNotRegistered = c.hostNotRegistered;
    gHostSessionSlot = c.hostSlot;
    updateHostSettingsPanel();
    // The count stays 1 over repeated updates: the line is replaced, not appended. The assertion
    // also guards the GetLine(0) below.
    ASSERT_EQ(info_->lineCount, 1);
    EXPECT_EQ(std::string(info_->GetLine(0)->text()), c.line) << int(c.internet) << int(c.hostNotRegistered)
                                                             << int(c.hostSlot);
  }
  gHostNotRegistered = 0;
  gHostSessionSlot = 0;
  // TearDown resets slot 0 only, so the other slots are put back here.
  for (int slot = 0; slot < kSessionSlots; ++slot) gSessionPlayers[slot].networkSpeed = 0;
}

TEST(ProxySettings, ThereIsNoSystemProxyAndNothingIsWritten) {
  // Both outputs start with recognisable values, so the checks show that a false result leaves
  // them untouched.
  char host[256] = "kept";
  uint32_t port = 8080;
  EXPECT_FALSE(readProxySettings(host, sizeof host, &port));
  EXPECT_STREQ(host, "kept");
  EXPECT_EQ(port, 8080);
}

// Sets up a scratch level folder with two archives, then spoils one after it has been listed. That
// way a refusal for a bad archive can be told from one for an unlisted name.
class SessionVenueCheck : public front_end_test::FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    if (HasFatalFailure()) return;
    // Must come before the first write, since the LEVELS paths are relative to the root it sets.
    useScratchRoot();
    // The arguments are the version and the venue id. Id 3 is what ties Plain to gVenueTable[3],
    // whose enabled flag the cases switch.
    writeVenue("Plain", "52", "3");
    writeVenue("Spoilt", "52", "4");
    qvu_AddMergedFile(qvu_kExtStreamOSFolders, "LEVELS");
    ASSERT_EQ(gErrorCode, 0);
    // Both archives must be on disk and the folder registered by now, because the level table is
    // built from what the scan finds.
    scanLevelFolder();
    buildLevelTable();
    // Proves that Spoilt was listed while still valid; otherwise its case would be refused merely
    // for being unknown.
    ASSERT_GE(findLevelName("Spoilt"), 0);
    // Listed, but its archive spoilt afterwards.
    const char junk[] = "not an archive";
    ASSERT_TRUE(platform::writeWholeFile("LEVELS\\Spoilt.mrg", junk, sizeof junk));
    lanServerPicked = 0;
    gVenueTable[3].enabled = 1;
  }
  // The archive is closed before its state and the catalogue are reset, and the globals the cases
  // change go back to 0 for later tests.
  void TearDown() override {
    CloseLevelArchive();
    resetLevelArchiveState();
    resetLevelCatalogue();
    lanServerPicked = 0;
    gDedicatedHost = gRenderAnyway = 0;
    gSessionRaceParams = RaceParams{};
    FrontEndFixture::TearDown();
  }
  // Writes an archive holding just the venue record, which carries the version and id as text.
  // Assertions inside end this helper only, not the calling SetUp.
  static void writeVenue(const char* name, const char* version, const char* id) {
    tools::MergedArchiveWriter archive;
    VenueInfo info;
    std::snprintf(info.name, sizeof info.name, "%s.mrg", name);
    std::snprintf(info.version, sizeof info.version, "%s", version);
    std::snprintf(info.venueIdField, sizeof info.venueIdField, "%s", id);
    const auto record = encodeVenueInfo(info, {0, 0, 0, 0});
    archive.addFile("misc", "54.LevelBalls.dat", std::vector<uint8_t>(record.begin(), record.end()));
    std::vector<uint8_t> out;
    ASSERT_TRUE(archive.build(out));
    ASSERT_TRUE(platform::writeWholeFile(std::string("LEVELS\\") + name + ".mrg", out.data(), out.size()));
  }
};

TEST_F(SessionVenueCheck, UnusableVenuesAreRefused) {
  const struct {
    const char* what;
    const char* venue;
    int16_t version;
    uint8_t internet;
    uint8_t enabled;
    // Stands for a dedicated host with gRenderAnyway at 0. Such a host accepts a disabled venue
    // even in an Internet game.
    uint8_t dedicatedWithoutView;
    bool refused;
  } cases[] = {
      {"listed and valid", "Plain", 52, 0, 1, 0, false},
      {"not a listed level", "Elsewhere", 52, 0, 1, 0, true},
      {"a path, not a name", "..\\Plain", 52, 0, 1, 0, true},
      {"an invalid archive", "Spoilt", 52, 0, 1, 0, true},
      {"another venue version", "Plain", 53, 0, 1, 0, true},
      {"enabled in an Internet game", "Plain", 52, 1, 1, 0, false},
      {"disabled in an Internet game", "Plain", 52, 1, 0, 0, true},
      {"disabled, on a host without the view", "Plain", 52, 1, 0, 1, false},
      {"disabled in a LAN game", "Plain", 52, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    gSessionRaceParams = RaceParams{};
    std::snprintf(gSessionRaceParams.venue, sizeof gSessionRaceParams.venue, "%s", c.venue);
    // The field is compared with the version in the archive's record, so 53 is refused against the
    // 52 written in SetUp.
    gSessionRaceParams.venueId = c.version;
    lanServerPicked = c.internet ? 0 : 1;
    // The flag decides only in an Internet game on a host with the view: the same disabled venue
    // passes in a LAN game.
    gVenueTable[3].enabled = c.enabled;
    gDedicatedHost = c.dedicatedWithoutView;
    gRenderAnyway = 0;
    // True means the venue is refused, so the expected value is the refused column itself.
    EXPECT_EQ(checkSelectedLevel(), c.refused) << c.what;
    // A refused case may leave an error set, which must not carry over into the next one.
    qv_ClearError();
  }
}

}  // namespace
