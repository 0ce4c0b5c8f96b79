// The scoreboard's results and standings lines.
#include "game/net/scoreboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/frontend/option_rows.h"
#include "game/net/chat_room_lists.h"
#include "game/net/lobby_kind.h"
#include "game/net/lobby_messages.h"
#include "game/net/online_login.h"
#include "game/net/race_results.h"
#include "game/net/session_open.h"
#include "game/racer/race_params.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"

// Turns the last race's results and the session's standings into fixed-width text in global
// arrays. fillScoreboard picks a row formatter per racer and puts a rank title or a piece of a
// status message in the last column; formatScoreboardRow refills the player or the team lines by
// gScoreboardMode. Both start with takeTeamMode, which raises the changed flag. The row formats,
// the heading formats and the 59 blanks before a lone message must keep matching widths, or the
// last column no longer lines up.
char gScoreboardLines[kScoreboardLineCount][kScoreboardLineWidth + 1] = {};
char gTeamStandingsLines[kScoreboardLineCount][kTeamStandingsLineWidth + 1] = {};
char gScoreboardColumns[3][kScoreboardLineCount][kScoreboardColumnWidth + 1] = {};
char gTeamStandingsColumns[4][kScoreboardLineCount][kScoreboardColumnWidth + 1] = {};
uint8_t gScoreboardLinesChanged = 0;
uint8_t gScoreboardHoldsResults = 0;

namespace {

constexpr int kResultsLineWidth = 72;
constexpr int kMessageSize = 15;  // 14 characters and a terminator

// Writes count + 1 bytes, so count must stay below the size of the array row.
void blank(char* line, int count) {
  std::memset(line, ' ', static_cast<size_t>(count));
  line[count] = '\0';
}

// The times worth showing lie above kShownLow and below kShownHigh.
constexpr float kShownLow = 0.1f;
constexpr float kShownHigh = 99998.0f;

// The race time of a time worth showing, else "-".
std::string timeOrDash(float seconds) { return listTimeText(seconds, kShownLow, kShownHigh); }

std::string timeLimitText(float seconds) {
  return seconds > kShownLow && seconds < kShownHigh ? timeLimitChoiceText(seconds) : "-";
}

// The message texts of the online results status, lines 0-7.
void statusMessages(int32_t status, char messages[kScoreboardLineCount][kMessageSize]) {
  static constexpr const char* kNotDelivered[] = {"ScoreboardRSMsg2CouldNot", "ScoreboardRSMsg2Contact",
                                                  "ScoreboardRSMsg2WorldRecords", "ScoreboardRSMsg2Server"};
  static constexpr const char* kRefused[] = {"ScoreboardRSMsg3WorldRecords", "ScoreboardRSMsg3ServerNot",
                                             "ScoreboardRSMsg3Pleased"};
  static constexpr const char* kNone[] = {"ScoreboardRSMsg1NoResult", "ScoreboardRSMsg1Available"};
  static constexpr const char* kNotRegistered[] = {"ScoreboardRSMsg4HostNot", "ScoreboardRSMsg4registered"};
  // Lines without a key must be empty strings, because fillScoreboard prints messages[k] past the
  // last racer whatever the status is.
  for (int i = 0; i < kScoreboardLineCount; ++i) messages[i][0] = '\0';
  auto fill = [messages](const auto& keys) {
    int i = 0;
    for (const char* key : keys) copyCut(messages[i++], kMessageSize, getMenuString(key));
  };
  switch (status) {
    case kResultsNone: fill(kNone); break;
    case kResultsNotDelivered: fill(kNotDelivered); break;
    case kResultsRefused: fill(kRefused); break;
    case kResultsHostNotRegistered: fill(kNotRegistered); break;
    default: break;
  }
}

// A results row is formatted whole, then cut to the line's width: only numbers wider than their
// columns (a score of seven digits, say) push the title past the line's end.
constexpr int kResultsRowRoom = 128;

// Each race style has its own middle columns, but the title starts at offset 59 in all three: in
// style 0 that is 2 + 17 + 8 + 9 + 9 + 3 + 3 + 7 + 1. `first` is the leading row and matters only
// in style 0.
void formatTakingPartRow(char* line, int rank, const RaceResultEntry& row, const RaceResultEntry& first,
                         const char* title) {
  char whole[kResultsRowRoom];
  const char* sled = sledModelText(heldSledModel(row.sledModel));
  const float comboTime = row.bestComboTime;
  // Minutes are dropped: 75.25 gives 75 % 60 = 15 and 7525 % 100 = 25, shown as 15"25.
  const int comboSeconds = static_cast<int>(comboTime) % 60;
  const int comboHundredths = static_cast<int>(comboTime * 100.0f) % 100;
  switch (gRaceResults.raceStyle) {
    case 0: {
      const std::string lap = row.lapsCompleted != 0 ? timeOrDash(row.bestLapTime) : "-";
      // The race time appears only with as many laps as the first row and both racers at
      // checkpoint 0. With the leader at 3 laps, a racer at 3 laps and checkpoint 2 gets a dash.
      const bool onLeadersLap =
          row.lapsCompleted == first.lapsCompleted && row.nextCheckpoint == 0 && first.nextCheckpoint == 0;
      const std::string race = onLeadersLap ? timeOrDash(row.raceTime) : "-";
      std::snprintf(whole, sizeof whole, " %d %-16.16s %-7.7s %8.8s %8.8s %2d %2d %6d %-14.14s", rank, row.name,
                    sled, lap.c_str(), race.c_str(), row.lapsCompleted, row.nextCheckpoint, row.stuntScore, title);
      break;
    }
    case 1: {
      const std::string limit = timeLimitText(row.limitTime);
      const std::string score = std::to_string(row.stuntScore);
      std::snprintf(whole, sizeof whole, " %d %-16.16s %-7.7s   %-6.6s %8.8s %6d %2d\"%02d %-14.14s", rank,
                    row.name, sled, limit.c_str(), score.c_str(), row.bestComboScore, comboSeconds, comboHundredths,
                    title);
      break;
    }
    default: {
      // Here limitTime is printed as a race time and stuntScore as the score limit; in style 1
      // limitTime is the limit and stuntScore the score reached.
      const std::string time = timeOrDash(row.limitTime);
      std::snprintf(whole, sizeof whole, " %d %-16.16s %-7.7s %7.7s  %8.8s %6d %2d\"%02d %-14.14s", rank,
                    row.name, sled, scoreLimitChoiceText(row.stuntScore), time.c_str(), row.bestComboScore,
                    comboSeconds, comboHundredths, title);
      break;
    }
  }
  copyCut(line, kScoreboardLineWidth + 1, whole);
}

// Keeps rank, name and title of a racer whose connected flag is 0 and puts dashes elsewhere. The
// widths must match formatTakingPartRow, so that the title starts at offset 59 here too.
void formatLeftRow(char* line, int rank, const RaceResultEntry& row, const char* title) {
  char whole[kResultsRowRoom];
  if (gRaceResults.raceStyle == 0) {
    std::snprintf(whole, sizeof whole, " %d %-16.16s %-7.7s %8.8s %8.8s  -  -      - %-14.14s", rank, row.name,
                  "-", "-", "-", title);
  } else if (row.stuntScore != 0) {
    std::snprintf(whole, sizeof whole, " %d %-16.16s %-7.7s       -  %8.8s %6s %5s %-14.14s", rank, row.name, "-",
                  "-", "-", "-", title);
  } else {
    std::snprintf(whole, sizeof whole, " %d %-16.16s %-7.7s   %5.5s  %8.8s %6s %5s %-14.14s", rank, row.name, "-",
                  "-", "-", "-", "-", title);
  }
  copyCut(line, kScoreboardLineWidth + 1, whole);
}

// A heading's text: its localized name without the blanks the table pads it with.
std::string head(const char* key) {
  std::string text = getMenuString(key);
  const size_t first = text.find_first_not_of(' ');
  // For a text of blanks only, first is npos and substr would throw std::out_of_range.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Only the host copies the team mode from the race parameters; on a client gScoreboardMode keeps
// its value.
void takeTeamMode() {
  if (gIsSessionHost != 0) gScoreboardMode = gSessionRaceParams.teamMode;
  gScoreboardLinesChanged = 1;
}

}  // namespace

// Returns a pointer to one static buffer that the next call overwrites, so a caller must copy the
// title before asking for another, as fillScoreboard does.
const char* scoreboardRankTitle(const char* rankText) {
  static char title[kMessageSize];
  title[0] = '\0';
  if (!IsInternetGame() || rankText == nullptr || rankText[0] == '\0') return title;
  const std::string key = std::string("db") + rankText;
  if (gMenuStringTable.findKey(key.c_str()) >= 0 || std::strlen(rankText) > 18) {
    copyCut(title, sizeof title, getMenuString(key.c_str()));
  } else {
    copyCut(title, sizeof title, rankText);
  }
  return title;
}

// Uses the row format of the same race style with the numbers replaced by strings of equal width.
// The precisions cut a long localized heading, so it cannot push later ones out of place.
std::string scoreboardHeading() {
  char line[kResultsRowRoom];
  const std::string place = head("ScoreboardHeadPlace"), name = head("ScoreboardHeadName"),
                    sled = head("ScoreboardHeadSled"), stunt = head("ScoreboardHeadStunt");
  // The last column holds the racers' rank titles only once the online service took an Internet race's
  // results; otherwise it holds the results' state (or nothing), which needs no heading.
  const std::string title =
      gOnlineResultsStatus == kResultsDelivered && IsInternetGame() ? head("ScoreboardHeadTitle") : std::string();
  switch (gRaceResults.raceStyle) {
    case 0:
      // Over " %d %-16.16s %-7.7s %8.8s %8.8s %2d %2d %6d %-14.14s": the laps', checkpoint's and stunt
      // score's headings take the blank before their column too.
      std::snprintf(line, sizeof line, " %-1.1s %-16.16s %-7.7s %8.8s %8.8s%3.3s%3.3s%7.7s %-14.14s", place.c_str(),
                    name.c_str(), sled.c_str(), head("ScoreboardHeadBestLap").c_str(),
                    head("ScoreboardHeadRaceTime").c_str(), head("ScoreboardHeadLaps").c_str(),
                    head("ScoreboardHeadCheckpoint").c_str(), stunt.c_str(), title.c_str());
      break;
    case 1:
      // Over " %d %-16.16s %-7.7s   %-6.6s %8.8s %6d %2d\"%02d %-14.14s".
      std::snprintf(line, sizeof line, " %-1.1s %-16.16s %-7.7s   %-6.6s %8.8s %6.6s %5.5s %-14.14s", place.c_str(),
                    name.c_str(), sled.c_str(), head("ScoreboardHeadLimit").c_str(), stunt.c_str(),
                    head("ScoreboardHeadCombo").c_str(), head("ScoreboardHeadComboTime").c_str(), title.c_str());
      break;
    default:
      // Over " %d %-16.16s %-7.7s %7.7s  %8.8s %6d %2d\"%02d %-14.14s".
      std::snprintf(line, sizeof line, " %-1.1s %-16.16s %-7.7s %7.7s  %8.8s %6.6s %5.5s %-14.14s", place.c_str(),
                    name.c_str(), sled.c_str(), head("ScoreboardHeadLimit").c_str(),
                    head("ScoreboardHeadLimitTime").c_str(), head("ScoreboardHeadCombo").c_str(),
                    head("ScoreboardHeadComboTime").c_str(), title.c_str());
      break;
  }
  std::string text = line;
  text.resize(std::min(text.size(), static_cast<size_t>(kScoreboardLineWidth)));
  // When only blanks are left, find_last_not_of gives npos, npos + 1 wraps to 0 and the whole text
  // is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Blanks the lines, writes a row per racer, then puts the status message alone on the lines left
// over. It also changes gRaceResults, where negative limit times become 0.
void fillScoreboard() {
  takeTeamMode();
  for (char* line : gScoreboardLines) blank(line, kResultsLineWidth);
  char messages[kScoreboardLineCount][kMessageSize];
  statusMessages(gOnlineResultsStatus, messages);

  const int racers = gRaceResults.racerCount < kResultRows ? gRaceResults.racerCount : kResultRows;
  for (int k = 0; k < racers; ++k) {
    RaceResultEntry& row = gRaceResults.rows[k];
    char title[kMessageSize];
    // A message runs on across the racers' rows: with two racers and undelivered results, two
    // pieces stand in their rows and the other two on the lines below.
    copyCut(title, sizeof title, gOnlineResultsStatus == kResultsDelivered ? scoreboardRankTitle(row.rankText) : messages[k]);
    if (gRaceResults.raceStyle != 0 && row.limitTime < 0.0f) row.limitTime = 0.0f;
    if (row.connected != 0) {
      // The place is just the row's index plus one and rows[0] stands for the leader, so the table
      // must already be in rank order.
      formatTakingPartRow(gScoreboardLines[k], k + 1, row, gRaceResults.rows[0], title);
    } else {
      formatLeftRow(gScoreboardLines[k], k + 1, row, title);
    }
  }
  // The 59 blanks end where the rows' title column begins.
  for (int k = racers; k < kScoreboardLineCount; ++k) {
    std::snprintf(gScoreboardLines[k], sizeof gScoreboardLines[k], "%59s%-14.14s", "", messages[k]);
  }
  // The chat room's ranking and results panes show the lines from now on.
  gResultsPresent = 1;
  gScoreboardHoldsResults = 1;
}

// Fills the player lines in mode 0 and the team lines otherwise. The other array is left alone, so
// after a call in team mode gScoreboardLines may still hold results rows.
void formatScoreboardRow() {
  takeTeamMode();
  gScoreboardHoldsResults = 0;
  static constexpr int kPlayerColumnBlanks[3] = {20, 19, 9};
  static constexpr int kTeamColumnBlanks[4] = {20, 19, 9, 25};
  if (gScoreboardMode == 0) {
    // A standings row is 1 + 2 + 16 + 1 + 4 + 1 = 25 characters, so unused lines are as wide as
    // filled ones.
    for (char* line : gScoreboardLines) blank(line, 25);
    for (int c = 0; c < 3; ++c) {
      for (char* column : gScoreboardColumns[c]) blank(column, kPlayerColumnBlanks[c]);
    }
    const int rows = gPlayerStandings.rowCount < kResultRows ? gPlayerStandings.rowCount : kResultRows;
    for (int i = 0; i < rows; ++i) {
      const PlayerStandingsRow& row = gPlayerStandings.rows[i];
      std::snprintf(gScoreboardLines[i], sizeof gScoreboardLines[i], "%d  %-16.16s %4d ", i + 1, row.name, row.points);
    }
    return;
  }
  for (char* line : gTeamStandingsLines) blank(line, 25);
  for (int c = 0; c < 4; ++c) {
    for (char* column : gTeamStandingsColumns[c]) blank(column, kTeamColumnBlanks[c]);
  }
  const int rows = gTeamStandings.rowCount < kResultRows ? gTeamStandings.rowCount : kResultRows;
  for (int i = 0; i < rows; ++i) {
    const TeamStandingsRow& row = gTeamStandings.rows[i];
    // Also 25 wide, with the blanks placed differently: 1 + 3 + 16 + 4 + 1.
    std::snprintf(gTeamStandingsLines[i], sizeof gTeamStandingsLines[i], "%d   %-16.16s%4d ", i + 1, row.name, row.score);
  }
}
