/*
 * Checks the fixed-width text of the results and standings boards, and the gathering step that
 * fills the tables behind them. Data runs from the race order and session players through
 * gatherRaceResults and gatherStandings into global tables, and from there through fillScoreboard
 * and formatScoreboardRow into global line buffers. Most tests enter halfway: they write the
 * tables directly, format, and compare columns by position. The lines change only when a format
 * call runs, so status, race style and row values have to be set before it. Since all of this
 * state is global, the fixture clears the tables and flags after each test.
 */
#include "game/net/scoreboard.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/net/chat_room_lists.h"
#include "game/net/lobby_kind.h"
#include "game/net/online_login.h"
#include "game/net/race_results.h"
#include "game/net/results_gathering.h"
#include "game/net/session_open.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "tests/game/support/sample_texts.h"

namespace {

// The line buffers and gScoreboardLinesChanged are not reset between tests, so a test has to
// format before it reads a line and clear the change flag itself before checking it.
class ScoreboardTest : public ::testing::Test {
 protected:
  // Limits, headings and status messages come from the menu string table, so it has to be loaded
  // before anything is formatted.
  void SetUp() override { testing_support::loadSampleTexts(); }
  void TearDown() override {
    gRaceResults = RaceResultsTable{};
    gPlayerStandings = PlayerStandingsTable{};
    gTeamStandings = TeamStandingsTable{};
    gOnlineResultsStatus = kResultsNone;
    gResultsPresent = 0;
    gScoreboardHoldsResults = 0;
    gScoreboardMode = 0;
    lanServerPicked = 0;
    gIsSessionHost = 0;
    // The gathering test links racers that live on its own stack; the global must not point at
    // them once it ends.
    gRaceOrder = nullptr;
    for (SessionPlayer& p : gSessionPlayers) p = SessionPlayer{};
    gSessionRaceParams = RaceParams{};
  }
  // Sets only the fields named here; the others keep what the row already held. The returned
  // reference points into the global table, so a test can add fields or change them between two
  // fills. The name has to fit the row's array, as strcpy does not check.
  static RaceResultEntry& row(int k, const char* name, uint8_t laps, float raceTime, float bestLap) {
    RaceResultEntry& r = gRaceResults.rows[k];
    std::strcpy(r.name, name);
    r.lapsCompleted = laps;
    r.raceTime = raceTime;
    r.bestLapTime = bestLap;
    r.connected = 1;
    r.sledModel = 1;
    return r;
  }
  // Returns a copy, so a line kept by a test stays as it was when the next fill rewrites the
  // buffer.
  static std::string line(int k) { return gScoreboardLines[k]; }
};

// A line is 73 columns: 59 of race data, then 14 for the title or status text. Times read minutes,
// seconds and hundredths, so 94.25 s becomes 01'34"25. The fourth racer has 2 laps against the
// leader's 3, so its stored race time of 70.0 gives way to a dash while its best lap still shows.
TEST_F(ScoreboardTest, ALapRaceShowsTimesOnTheLeadersLapAndRankTitles) {
  gOnlineResultsStatus = kResultsDelivered;  // an Internet game: titles from the rank texts
  gRaceResults.racerCount = 4;
  // "Champion" has a localized title and appears as "Peak Champion"; "Unlisted" has none.
  std::strcpy(row(0, "Ann", 3, 94.25f, 30.5f).rankText, "Champion");
  std::strcpy(row(1, "Bo", 3, 97.0f, 31.0f).rankText, "Unlisted");
  row(2, "Cy", 3, 99.5f, 32.0f);
  row(3, "Di", 2, 70.0f, 33.0f).nextCheckpoint = 4;  // a lap down
  // Both flags are cleared first so that the checks see what the fill itself sets.
  gScoreboardLinesChanged = 0;
  gResultsPresent = 0;
  fillScoreboard();
  EXPECT_EQ(gScoreboardLinesChanged, 1);
  EXPECT_EQ(gResultsPresent, 1) << "the chat room's panes show the results";
  EXPECT_EQ(line(0), " 1 Ann              600     00'30\"50 01'34\"25  3  0      0 Peak Champion ");
  EXPECT_EQ(line(1).substr(59), "Unlisted      ");  // no localized title: the text itself
  EXPECT_EQ(line(2).substr(59), "              ");
  EXPECT_EQ(line(3), " 4 Di               600     00'33\"00        -  2  4      0               ");
  EXPECT_EQ(line(4), std::string(73, ' '));

  // The delivered status is still in place, so the LAN flag alone is what blanks the column.
  lanServerPicked = 1;  // a LAN game shows no titles
  fillScoreboard();
  EXPECT_EQ(line(0).substr(59), std::string(14, ' '));
}

// The message is cut into pieces for the first four lines, however many racers there are. With two
// racers, the third and fourth lines carry blank race data and still show their piece.
TEST_F(ScoreboardTest, ResultsNotDeliveredShowTheMessageInTheLastColumn) {
  gOnlineResultsStatus = kResultsNotDelivered;
  gRaceResults.racerCount = 2;
  row(0, "Ann", 1, 50.0f, 50.0f);
  row(1, "Bo", 1, 52.0f, 52.0f);
  fillScoreboard();
  EXPECT_EQ(line(0).substr(59), "Could not     ");
  EXPECT_EQ(line(1).substr(59), "contact the   ");
  EXPECT_EQ(line(2), std::string(59, ' ') + "world records ");
  EXPECT_EQ(line(3), std::string(59, ' ') + "server.       ");
  for (int k = 4; k < 8; ++k) EXPECT_EQ(line(k), std::string(73, ' ')) << k;
}

TEST_F(ScoreboardTest, StuntContestsShowLimitsScoresAndRacersWhoLeft) {
  gOnlineResultsStatus = kResultsHostNotRegistered;
  gRaceResults.raceStyle = 1;
  gRaceResults.racerCount = 3;
  RaceResultEntry& a = row(0, "Ann", 0, 0.0f, 0.0f);
  // 240 s is none of the four limits tried below, and the line still reads "15 min" for it.
  a.limitTime = 240.0f;
  a.stuntScore = 12345;
  a.bestComboScore = 800;
  a.bestComboTime = 7.25f;
  RaceResultEntry& b = row(1, "Bo", 0, 0.0f, 0.0f);
  // A negative limit shows as a dash, and the fill also writes 0 back into the row, which b sees
  // because it refers to the table.
  b.limitTime = -3.0f;
  RaceResultEntry& left = row(2, "Cy", 0, 0.0f, 0.0f);
  // A racer who left keeps place and name, but the other values turn to dashes, even the stunt
  // score of 5.
  left.connected = 0;
  left.stuntScore = 5;
  fillScoreboard();
  EXPECT_EQ(line(0), " 1 Ann              600       15 min    12345    800  7\"25 Host is not   ");
  EXPECT_EQ(b.limitTime, 0.0f);
  EXPECT_EQ(line(1).substr(27, 9), "   -     ");
  EXPECT_EQ(line(2), " 3 Cy               -             -         -      -     - " + std::string(14, ' '));
  // Every time limit's text reads whole in its six columns.
  for (const auto& [seconds, key] : {std::pair{180.0f, "HostTimeLimit1"}, std::pair{300.0f, "HostTimeLimit2"},
                                     std::pair{600.0f, "HostTimeLimit3"}, std::pair{900.0f, "HostTimeLimit4"}}) {
    a.limitTime = seconds;
    fillScoreboard();
    const std::string text = getMenuString(key);
    // Seven characters are compared for a six-column field, so a text too long for the column
    // fails here instead of passing cut short.
    EXPECT_EQ(line(0).substr(30, 7), (text + "       ").substr(0, 7)) << key;
  }

  gRaceResults.raceStyle = 2;
  // In style 2 this field holds the number of the chosen score limit, not a score: choice 2 prints
  // as 100000. The limit time becomes a clock time, 65.5 s reading 01'05"50.
  a.stuntScore = 2;  // the score-limit choice
  a.limitTime = 65.5f;
  left.stuntScore = 0;
  fillScoreboard();
  EXPECT_EQ(line(0).substr(0, 45), " 1 Ann              600      100000  01'05\"50");
  // And every score limit's text in its seven.
  for (const uint8_t choice : {1, 2, 3, 4}) {
    a.stuntScore = choice;
    fillScoreboard();
    const std::string text = scoreLimitChoiceText(choice);
    // Has to stop the test: with a longer text the unsigned 7 - text.size() below would wrap to a
    // huge count.
    ASSERT_LE(text.size(), 7u) << text;
    EXPECT_EQ(line(0).substr(28, 7), std::string(7 - text.size(), ' ') + text);
  }
  EXPECT_EQ(line(2), " 3 Cy               -             -         -      -     - " + std::string(14, ' '));
}

// Where `text` stands in `line`, searched from `from`: its first column and the column after it.
std::pair<size_t, size_t> spanOf(const std::string& line, const std::string& text, size_t from) {
  // The end is one past the last column. When the text is missing, both ends are npos, which the
  // callers test for.
  const size_t at = line.find(text, from);
  return {at, at == std::string::npos ? at : at + text.size()};
}

// Text that is empty or all blanks returns early, since substr would throw on a start of npos.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Each heading stands over its value in the first racer's line, in every race style: the line reads
// with its headings (a contest's time limit is not taken for a best lap, and the stunt score is told
// from the other numbers).
TEST_F(ScoreboardTest, TheHeadingNamesEachColumnOverItsValueInEveryStyle) {
  gOnlineResultsStatus = kResultsHostNotRegistered;
  gRaceResults.racerCount = 1;
  struct Case {
    uint8_t style;
    // The pairs have to stand in column order from left to right, because each search starts where
    // the one before ended.
    std::vector<std::pair<std::string, std::string>> headsOverValues;  // heading key, the value below it
  };
  // All the cases share this one row; the loop overwrites its limit and stunt score to suit each
  // style.
  RaceResultEntry& r = row(0, "Ann", 3, 94.25f, 30.5f);
  r.stuntScore = 777;
  r.bestComboScore = 450;
  r.bestComboTime = 2.5f;
  const std::string bestLap = "00'30\"50", raceTime = "01'34\"25";
  const Case cases[] = {
      {0,
       {{"ScoreboardHeadPlace", "1"}, {"ScoreboardHeadName", "Ann"}, {"ScoreboardHeadSled", "600"},
        {"ScoreboardHeadBestLap", bestLap}, {"ScoreboardHeadRaceTime", raceTime}, {"ScoreboardHeadLaps", "3"},
        {"ScoreboardHeadCheckpoint", "0"}, {"ScoreboardHeadStunt", "777"}}},
      {1,
       {{"ScoreboardHeadName", "Ann"}, {"ScoreboardHeadSled", "600"},
        {"ScoreboardHeadLimit", trimmed(timeLimitChoiceText(180.0f))}, {"ScoreboardHeadStunt", "1250"},
        {"ScoreboardHeadCombo", "450"}, {"ScoreboardHeadComboTime", "2\"50"}}},
      {2,
       {{"ScoreboardHeadName", "Ann"}, {"ScoreboardHeadSled", "600"},
        {"ScoreboardHeadLimit", trimmed(scoreLimitChoiceText(2))}, {"ScoreboardHeadLimitTime", "01'05\"50"},
        {"ScoreboardHeadCombo", "450"}, {"ScoreboardHeadComboTime", "2\"50"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    gRaceResults.raceStyle = c.style;
    r.limitTime = c.style == 1 ? 180.0f : 65.5f;
    if (c.style == 1) r.stuntScore = 1250;
    if (c.style == 2) r.stuntScore = 2;  // the score-limit choice
    fillScoreboard();
    const std::string heading = scoreboardHeading();
    const std::string first = line(0);
    EXPECT_LE(heading.size(), first.size()) << "the heading is no wider than the lines";
    // Short values need a moving start. In style 0 the lap count "3" would otherwise be found
    // inside the best lap 00'30"50.
    size_t headFrom = 0, valueFrom = 0;
    for (const auto& [key, value] : c.headsOverValues) {
      const std::string head = trimmed(getMenuString(key.c_str()));
      ASSERT_FALSE(head.empty()) << key;
      const auto [hs, he] = spanOf(heading, head, headFrom);
      const auto [vs, ve] = spanOf(first, value, valueFrom);
      ASSERT_NE(hs, std::string::npos) << key << " in \"" << heading << "\"";
      ASSERT_NE(vs, std::string::npos) << value << " in \"" << first << "\"";
      // Two half-open spans share a column when each starts before the other ends. A heading in
      // columns 20-24 over a value in 24-27 fails, since 24 is not below 24.
      EXPECT_TRUE(hs < ve && vs < he) << key << " (columns " << hs << "-" << he << ") over " << value << " ("
                                      << vs << "-" << ve << ")\n" << heading << "\n" << first;
      headFrom = he;
      valueFrom = ve;
    }
    // The last column holds the results' state here ("Host is not"): no heading over it.
    EXPECT_EQ(heading.find(trimmed(getMenuString("ScoreboardHeadTitle"))), std::string::npos) << heading;
  }
  // The service took an Internet race's results: the last column's rank titles are headed.
  gOnlineResultsStatus = kResultsDelivered;
  // The loop left style 2 behind, so the lap race has to be set again before the fill.
  gRaceResults.raceStyle = 0;
  std::strcpy(r.rankText, "Champion");
  fillScoreboard();
  const std::string heading = scoreboardHeading();
  const auto [hs, he] = spanOf(heading, trimmed(getMenuString("ScoreboardHeadTitle")), 0);
  const auto [vs, ve] = spanOf(line(0), "Peak Champion", 0);
  ASSERT_NE(hs, std::string::npos) << heading;
  ASSERT_NE(vs, std::string::npos) << line(0);
  EXPECT_TRUE(hs < ve && vs < he) << heading << "\n" << line(0);
}

// Both tables claim 200 rows while the board has eight lines, so formatting has to stop at the
// lines and not trust the count.
TEST_F(ScoreboardTest, CountsAboveEightAreHeldToTheLines) {
  gRaceResults.racerCount = 200;
  for (int k = 0; k < 8; ++k) row(k, "R", 1, 10.0f, 10.0f);
  fillScoreboard();
  EXPECT_EQ(line(7).substr(0, 3), " 8 ");

  gPlayerStandings.rowCount = 200;
  std::strcpy(gPlayerStandings.rows[1].name, "Bo");
  gPlayerStandings.rows[1].points = 42;
  // The standings go into the same gScoreboardLines that fillScoreboard wrote, so this call
  // replaces the results text checked above.
  formatScoreboardRow();
  EXPECT_EQ(line(1), "2  Bo                 42 ");
  EXPECT_EQ(std::string(gScoreboardColumns[1][5]), std::string(19, ' '));

  gIsSessionHost = 1;
  gSessionRaceParams.teamMode = 2;  // the host takes its session's team mode
  gTeamStandings.rowCount = 1;
  std::strcpy(gTeamStandings.rows[0].name, "Blue Team");
  gTeamStandings.rows[0].score = 7;
  formatScoreboardRow();
  EXPECT_EQ(gScoreboardMode, 2);
  // Team rows have their own buffers. Only one row is in use, so the second line must come out as
  // 25 blanks.
  EXPECT_EQ(std::string(gTeamStandingsLines[0]), "1   Blue Team          7 ");
  EXPECT_EQ(std::string(gTeamStandingsLines[1]), std::string(25, ' '));
  EXPECT_EQ(std::string(gTeamStandingsColumns[3][0]), std::string(25, ' '));
}

// The list order gives the row order, and each racer's slot picks the session player that supplies
// connection, login, sled, rank and title. Slot 0 is left at its defaults, so the second racer
// counts as neither connected nor logged in.
TEST_F(ScoreboardTest, TheHostGathersResultsAndStandingsFromTheRaceOrder) {
  GameObject a, b;
  std::strcpy(a.name, "Ann");
  a.slot = 3;
  a.laps = 2;
  a.contestEndTime = 41.0f;
  a.points = 9;
  std::strcpy(b.name, "Bo");
  b.slot = 0;
  a.orderNext = &b;
  gRaceOrder = &a;
  gSessionPlayers[3].connected = 1;
  gSessionPlayers[3].sessionPlayerLoggedIn = 1;
  gSessionPlayers[3].sledModel = 2;
  // Does not fit the byte kept in the standings: 300 - 256 leaves 44.
  gSessionPlayers[3].rank = 300;
  std::strcpy(gSessionPlayers[3].title, "Ace");
  // Style 1 together with a score limit choice is gathered as style 2, and the choice 3 then takes
  // the place of the stunt score in the row.
  gSessionRaceParams.raceStyle = 1;
  gSessionRaceParams.scoreLimitChoice = 3;
  gOnlineResultsStatus = kResultsDelivered;
  // Set before gathering to show that a delivered rank text survives it for a racer who is logged
  // in.
  std::strcpy(gRaceResults.rows[0].rankText, "Expert");
  gatherRaceResults();
  EXPECT_EQ(gRaceResults.raceStyle, 2);
  EXPECT_EQ(gRaceResults.racerCount, 2);
  EXPECT_EQ(gRaceResults.connectedCount, 1);
  EXPECT_EQ(gRaceResults.onlineResultsStatus, kResultsDelivered);
  EXPECT_EQ(gRaceResults.rows[0].stuntScore, 3);
  EXPECT_EQ(gRaceResults.rows[0].limitTime, 41.0f);
  EXPECT_EQ(gRaceResults.rows[0].sledModel, 2);
  EXPECT_STREQ(gRaceResults.rows[0].rankText, "Expert");
  EXPECT_STREQ(gRaceResults.rows[1].rankText, "Invalid login");  // not logged in, an Internet game

  gatherStandings();
  EXPECT_EQ(gPlayerStandings.rowCount, 2);
  EXPECT_EQ(gPlayerStandings.rows[0].points, 9);
  EXPECT_EQ(gPlayerStandings.rows[0].rank, 44);  // the low byte
  EXPECT_STREQ(gPlayerStandings.rows[0].title, "Ace");
  EXPECT_EQ(gPlayerStandings.rows[1].slot, 0);
}

}  // namespace
