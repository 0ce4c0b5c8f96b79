// The chat room's lists: the detailed and short player lists (pings, best times, status letters, sled
// texts, the host's own row, the stunt row's limit text), the results and ranking panes by results
// status, the teams pane, and the venue row the drawing fills once per visit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/config_terminal.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/results_table.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/net/chat_room_lists.h"
#include "game/net/race_results.h"
#include "game/net/scoreboard.h"
#include "game/net/session_open.h"
#include "game/race/race_time_text.h"
#include "game/race/teams.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/world/level_catalogue.h"
#include "tests/game/net/chat_room_fixture.h"

namespace {

using chat_room_test::ChatRoomFixture;
using chat_room_test::lines;

// Each test starts as a client in slot 1 of an empty session. Tests that need a host set the flags
// themselves, and the fixture's TearDown puts them back.
class ChatRoomLists : public ChatRoomFixture {};

// Expected texts are looked up by key, so the checks do not depend on the wording of the loaded
// sample texts.
std::string text(const char* key) { return getMenuString(key); }
std::string cut(const std::string& line, size_t from, size_t width) {
  // substr throws when the start lies past the end. A line that is too short gives an empty string
  // instead, so the comparison fails and names its case.
  return line.size() >= from ? line.substr(from, width) : std::string();
}
// printf's "%-N.Ns" and "%N.Ns" of a text.
std::string left(const std::string& s, int n) {
  char out[128];
  // The width pads and the precision cuts, so the result has exactly n characters: "ISDN" at 8
  // gets four blanks after it. n has to stay below the buffer's 128.
  std::snprintf(out, sizeof out, "%-*.*s", n, n, s.c_str());
  return out;
}
std::string right(const std::string& s, int n) {
  char out[128];
  // The blanks go in front, so "4321" at 7 gets three of them. A text that is too long still loses
  // its end, not its start, because the precision keeps the first n characters.
  std::snprintf(out, sizeof out, "%*.*s", n, n, s.c_str());
  return out;
}

TEST_F(ChatRoomLists, RacingRowsClampPingsHideOutOfRangeTimesAndShowStatusLetters) {
  struct Case {
    const char* what;
    int16_t ping;
    float lap;
    float race;
    uint8_t status;
    uint8_t model;
    const char* pingText;
    std::string lapText;
    std::string raceText;
    std::string statusText;
    char letter;
    std::string sled;
  };
  // Both time bounds are exclusive: a lap of 0.1 and a race of 100000 show "-", while 0.11 and
  // 99999 are shown. Sled 9 has no name and leaves its column blank, and status 7 falls back to
  // the unknown text and "?".
  const std::vector<Case> cases = {
      {"ping above 999", 1200, 61.5f, 125.25f, 0, 0, "999", FormatRaceTime(61.5f), FormatRaceTime(125.25f),
       text("ChatReady"), 'R', text("SetupPlayerRNV440")},
      {"negative ping, bounds", -5, 0.1f, 100000.0f, 1, 2, "  0", "-", "-", text("ChatNotReady"), ' ',
       text("SetupPlayerRNV800")},
      {"just inside, sled 9", 40, 0.11f, 99999.0f, 2, 9, " 40", FormatRaceTime(0.11f), FormatRaceTime(99999.0f),
       text("ChatVenueMissing"), 'C', ""},
      {"unknown status", 0, 0.0f, -1.0f, 7, 1, "  0", "-", "-", text("ChatUnknown"), '?', text("SetupPlayerRNV600")},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Case i goes into slot i. The list follows the slot order, so row i below belongs to case i.
    SessionPlayer& p = player(static_cast<int>(i), "Rider");
    // The cast turns -5 into 65531. Read as unsigned it would be clamped to 999, so the expected 0
    // shows that the list takes the value as signed.
    p.pingMs = static_cast<uint16_t>(c.ping);
    p.recordValues.lapTime = c.lap;
    p.recordValues.raceTime = c.race;
    p.status = c.status;
    p.sledModel = c.model;
    p.networkSpeed = 1;
  }
  ShowPlayerStatusList();
  const std::vector<std::string> detail = lines(gChatDetailList), brief = lines(gChatShortList);
  // The sizes are asserted first because the loop below indexes both lists by case.
  ASSERT_EQ(detail.size(), cases.size());
  ASSERT_EQ(brief.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string& line = detail[i];
    // The fields stand at fixed columns with one blank between them: a name of 16, then 8 each
    // from columns 17, 26, 35 and 44, the ping's 3 from 53 and the status from 57.
    EXPECT_EQ(cut(line, 0, 17), left("Rider", 16) + " ") << c.what;
    EXPECT_EQ(cut(line, 17, 8), left(c.sled, 8)) << c.what;
    EXPECT_EQ(cut(line, 26, 8), right(c.lapText, 8)) << c.what;
    EXPECT_EQ(cut(line, 35, 8), right(c.raceText, 8)) << c.what;
    EXPECT_EQ(cut(line, 44, 8), left(text("ISDN"), 8)) << c.what;
    EXPECT_EQ(cut(line, 53, 3), c.pingText) << c.what;
    EXPECT_EQ(cut(line, 57, 14), left(c.statusText, 14)) << c.what;
    // A short line is 19 characters: a blank, the 16 of the name, a blank and the letter.
    EXPECT_EQ(brief[i], " " + left("Rider", 16) + " " + c.letter) << c.what;
    // The list shows the whole line: the status letter (a ready player's 'R') is not cut off.
    EXPECT_GE(gChatShortList->port.columns, static_cast<int>(brief[i].size())) << c.what;
    // ... and stands clear of the scroll bar: a gap between the letter's 8 pixels and the bar's
    // left edge, 3 pixels left of the arrows.
    const int letterEnd = gChatShortList->port.screenX + 8 * static_cast<int>(brief[i].size());
    EXPECT_LE(letterEnd + 3, gChatShortList->upArrowX - 3) << c.what;
  }
  // The chat list beside it keeps the room's 49-column join lines whole.
  EXPECT_GE(gLobbyChatList->port.columns, 49);
  EXPECT_LE(gLobbyChatList->x + gLobbyChatList->width, gChatShortList->x) << "the two lists do not overlap";
  // Short lines take the slot's colour; detailed lines none.
  EXPECT_EQ(gChatShortList->head->next->color, &gSlotColours[1]);
  EXPECT_EQ(gChatDetailList->head->color, nullptr);
}

TEST_F(ChatRoomLists, OnlyConnectedRacersAreListedAndTheHostsOwnRowSaysHost) {
  gIsSessionHost = 1;
  gOwnSessionSlot = 0;
  player(0, "Host").status = kPlayerNotReady;
  player(3, "Guest").status = kPlayerNotReady;
  // The viewer is connected and ready, so only the slot number can keep it out of the two rows
  // expected below.
  SessionPlayer& viewer = player(9, "Viewer");  // a viewer slot is no racer
  viewer.status = kPlayerReady;
  ShowPlayerStatusList();
  const std::vector<std::string> detail = lines(gChatDetailList);
  ASSERT_EQ(detail.size(), 2u);
  // Slot 0 holds the not-ready status, yet its row says host: the own slot of a playing host
  // overrides the status.
  EXPECT_EQ(cut(detail[0], 57, 14), left(text("ChatHost"), 14));
  EXPECT_EQ(cut(detail[1], 57, 14), left(text("ChatNotReady"), 14));
  // A dedicated host's own slot is no racer's: the status shows as it is.
  gDedicatedHost = 1;
  ShowPlayerStatusList();
  EXPECT_EQ(cut(lines(gChatDetailList)[0], 57, 14), left(text("ChatNotReady"), 14));
}

TEST_F(ChatRoomLists, StuntRowsShowTheBestScoreAndTheLimitText) {
  gSessionRaceParams.raceStyle = 1;
  struct Case {
    int16_t scoreLimit;
    int32_t timeLimit;
    const char* limitKey;
  };
  // With score choice 0 the time limit picks the text: 180 seconds gives HostTimeLimit1, 600
  // HostTimeLimit3 and 240 HostTimeLimit4. Any other choice here numbers the HostScoreLimit text,
  // and the 900 seconds are not shown.
  const Case cases[] = {{0, 180, "HostTimeLimit1"}, {0, 600, "HostTimeLimit3"}, {0, 240, "HostTimeLimit4"},
                        {2, 900, "HostScoreLimit2"}, {4, 900, "HostScoreLimit4"}};
  SessionPlayer& p = player(2, "Jumper");
  for (const Case& c : cases) {
    gSessionRaceParams.scoreLimitChoice = c.scoreLimit;
    gSessionRaceParams.timeLimit = c.timeLimit;
    // A score of 0 counts as none and shows "-".
    for (int32_t score : {0, 4321}) {
      p.recordValues.score = score;
      ShowPlayerStatusList();
      const std::string line = lines(gChatDetailList).at(0);
      // In the stunt style the limit text starts at the lap time's column, 26, and the score fills
      // 7 columns from 36. Only the first 8 characters of the limit text are compared.
      EXPECT_EQ(cut(line, 26, 8), left(text(c.limitKey).substr(0, 14), 8)) << c.limitKey;
      EXPECT_EQ(cut(line, 36, 7), right(score >= 1 ? std::to_string(score) : "-", 7)) << c.limitKey;
    }
  }
}

TEST_F(ChatRoomLists, ResultsPaneFollowsTheOnlineResultsStatus) {
  for (int r = 0; r < 8; ++r) {
    std::snprintf(gScoreboardLines[r], sizeof gScoreboardLines[r], "row %d", r);
    // Column and row are both written into the text, the column first, so a swapped index shows
    // up: row 5 has to read c05, c15, c25.
    for (int c = 0; c < 3; ++c) std::snprintf(gScoreboardColumns[c][r], sizeof gScoreboardColumns[c][r], "c%d%d", c, r);
  }
  // Nothing yet: three blank lines and the no-data line after 25 blanks, also with results present.
  for (uint8_t present : {0, 1}) {
    gResultsPresent = present;
    gOnlineResultsStatus = 0;
    ShowResultsPane();
    EXPECT_EQ(lines(gChatResultsList),
              (std::vector<std::string>{"", "", "", std::string(25, ' ') + text("ChatNoData")}));
  }
  gResultsPresent = 1;
  gOnlineResultsStatus = kResultsDelivered;
  ShowResultsPane();
  std::vector<std::string> shown = lines(gChatResultsList);
  ASSERT_EQ(shown.size(), 8u);
  // Delivered results put the three columns straight after the row's text, with no blank added
  // between them.
  EXPECT_EQ(shown[5], "row 5c05c15c25");

  struct Case {
    int32_t status;
    std::string second;
    std::string third;
    bool rows;
  };
  char calculating[80], wait[80];
  // Both texts come out 19 wide as long as the first word fits its 18: 18 plus the dot, and 15
  // plus a blank and three dots. That matches the widths of the other statuses' messages.
  std::snprintf(calculating, sizeof calculating, "%18s.", text("ChatCalculating").c_str());
  std::snprintf(wait, sizeof wait, "%-15.15s ...", text("ChatPleaseWait").c_str());
  // Results are still marked present from above, so the missing rows at status 9 come from the
  // status alone.
  const Case cases[] = {
      {1, calculating, wait, true},
      {2, right(text("ChatCouldNotContact"), 19) + " ", left(text("ChatRankingServer"), 19), true},
      {3, right(text("ChatRankingServer"), 19) + " ", left(text("ChatNotPleased"), 19), true},
      {5, right(text("ChatGameServerNot"), 19) + " ", left(text("ChatRegistered"), 19), true},
      {9, right(text("ChatNoScore"), 19) + " ", std::string(19, ' '), false},
  };
  for (const Case& c : cases) {
    gOnlineResultsStatus = c.status;
    ShowResultsPane();
    shown = lines(gChatResultsList);
    ASSERT_EQ(shown.size(), 8u) << c.status;
    // The message stands on the fourth of the eight lines, after the row's text and 20 blanks.
    // Without rows, 25 blanks take the place of the row's text.
    EXPECT_EQ(shown[3], (c.rows ? std::string("row 3") : std::string(25, ' ')) + std::string(20, ' ') + c.second + c.third)
        << c.status;
    // The other lines are filled with 20 + 19 + 9 = 48 blanks after the row, or 73 blanks in all
    // when the rows are hidden.
    EXPECT_EQ(shown[0], c.rows ? "row 0" + std::string(20 + 19 + 9, ' ') : std::string(25 + 20 + 19 + 9, ' '))
        << c.status;
  }
}

TEST_F(ChatRoomLists, RankingPaneCopiesRowsOnlyWhenTheyCanBeShown) {
  std::snprintf(gScoreboardLines[0], sizeof gScoreboardLines[0], "1 Winner");
  const std::string blank72(72, ' ');
  struct Case {
    int32_t status;
    uint8_t present;
    std::string first;
  };
  // Status 4 shows the rows only while results are present, and status 2 shows them even without.
  // At 3 and 0 they stay hidden although results are present, and a hidden row is 72 blanks.
  const Case cases[] = {{4, 1, "1 Winner"}, {4, 0, blank72}, {2, 0, "1 Winner"}, {3, 1, blank72}, {0, 1, blank72}};
  for (const Case& c : cases) {
    gOnlineResultsStatus = c.status;
    gResultsPresent = c.present;
    ShowRankingPane();
    const std::vector<std::string> shown = lines(gChatRankingList);
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[0], c.first) << c.status << "/" << int{c.present};
  }
  // While the ranking is being calculated, the message takes the fourth line after 20 blanks.
  gOnlineResultsStatus = 1;
  ShowRankingPane();
  EXPECT_EQ(lines(gChatRankingList)[3],
            std::string(20, ' ') + text("ChatCalculating") + " " + text("ChatPleaseWait"));
}

// A race's results come under their heading in the ranking and results panes; the session's standings,
// which the same lines hold during a race, and a pane without the results' rows have none.
TEST_F(ChatRoomLists, TheRankingAndResultsPanesHeadARacesResultsButNotTheStandings) {
  gRaceResults = RaceResultsTable{};
  gRaceResults.raceStyle = 1;
  gRaceResults.racerCount = 1;
  RaceResultEntry& r = gRaceResults.rows[0];
  std::snprintf(r.name, sizeof r.name, "%s", "Ann");
  r.connected = 1;
  r.limitTime = 180.0f;
  gOnlineResultsStatus = kResultsHostNotRegistered;
  // The scoreboard lines are made from gRaceResults, so the table has to be filled first. The
  // heading is read only after this call, because it goes with the results the lines now hold.
  fillScoreboard();
  const std::string heading = scoreboardHeading();
  ASSERT_FALSE(heading.empty());
  ShowResultsPane();
  std::vector<std::string> shown = lines(gChatResultsList);
  // The heading comes on top of the eight rows and replaces none of them, so the first racer moves
  // to the second line.
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[0], heading);
  EXPECT_EQ(shown[1].substr(0, 6), " 1 Ann");
  gOnlineResultsStatus = kResultsNotDelivered;
  ShowRankingPane();
  shown = lines(gChatRankingList);
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[0], heading);
  EXPECT_EQ(shown[1].substr(0, 6), " 1 Ann");
  // Standings over the same lines: no heading.
  formatScoreboardRow();
  ShowRankingPane();
  shown = lines(gChatRankingList);
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_NE(shown[0], heading);
  // A ranking pane that cannot show the rows has no heading either.
  fillScoreboard();
  gOnlineResultsStatus = kResultsRefused;
  ShowRankingPane();
  EXPECT_EQ(lines(gChatRankingList).size(), 8u);
  // The chat room fixture does not reset the results table, so the test clears it for the cases
  // that follow.
  gRaceResults = RaceResultsTable{};
}

TEST_F(ChatRoomLists, TeamsPaneListsTeamsWithMembersInTheirColours) {
  ShowTeamsPane();
  EXPECT_TRUE(gChatTeamsList->IsEmpty()) << "free-for-all";
  setupTeams(0, true);
  // No player is connected in this test, so the pane goes by team membership and not by the
  // session's slots.
  ASSERT_NE(assignRacerToTeam(1, 2), nullptr);
  ShowTeamsPane();
  std::vector<std::string> shown = lines(gChatTeamsList);
  ASSERT_EQ(shown.size(), 1u) << "the empty team is left out";
  const Team* red = gTeamManager->teamByIndex(1);
  ASSERT_NE(red, nullptr);
  // A team's line is four blanks and its name, padded or cut to 16 characters. Its colour is taken
  // from the slot colours by the team's index, here 1.
  EXPECT_EQ(shown[0], "    " + left(red->name(), 16));
  EXPECT_EQ(gChatTeamsList->head->color, &gSlotColours[1]);
}

TEST_F(ChatRoomLists, DrawingFillsTheVenueRowOncePerVisit) {
  // The catalogue is emptied first, so the two names below are the only venues and the count of 2
  // is exact.
  resetLevelCatalogue();
  std::snprintf(gLevelNames[0], kLevelNameSize, "Bear Junction");
  std::snprintf(gLevelNames[1], kLevelNameSize, "Lumber Run");
  std::snprintf(gGameSettings.host_venue, sizeof gGameSettings.host_venue, "Lumber Run");
  gIsSessionHost = 1;
  player(2, "Guest").reportFlag = 1;
  ConfigOption* venues = gSessionOptionsTerminal->GetOption(0);
  clearConfigChoices(venues);
  // A cleared filled flag stands for a new visit: the next drawing fills the row and sets the
  // flag.
  gSessionOptionsTerminal->filled = 0;
  DrawChatRoomPanes();
  EXPECT_EQ(venues->choiceCount, 2);
  // The stored host venue "Lumber Run" is the second name in the catalogue, so choice 1 is
  // selected and the venue is copied into the session's parameters.
  EXPECT_EQ(venues->selected, 1);
  EXPECT_STREQ(gSessionRaceParams.venue, "Lumber Run");
  // The drawing also clears the guest's report flag, which was set before it.
  EXPECT_EQ(gSessionPlayers[2].reportFlag, 0);
  EXPECT_EQ(gSessionOptionsTerminal->filled, 1);
  // Later visits replace the choices in place.
  gSessionOptionsTerminal->filled = 0;
  DrawChatRoomPanes();
  // Had the second filling added to the first, there would be four choices.
  EXPECT_EQ(venues->choiceCount, 2);
  // The chat room fixture does not touch the catalogue, so the two names are removed here.
  resetLevelCatalogue();
}

}  // namespace
