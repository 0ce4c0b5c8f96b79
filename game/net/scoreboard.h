// The scoreboard: the last network race's results as eight text lines of 72 columns, with the state of
// the online results in the last column (or, once the service took the results, each racer's rank
// title); and the session's standings as eight short lines, per player or per team. The chat room's
// panes draw them. Both fill routines set the lines-changed flag.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kScoreboardLineCount = 8;
inline constexpr int kScoreboardLineWidth = 80;
inline constexpr int kTeamStandingsLineWidth = 64;
inline constexpr int kScoreboardColumnWidth = 64;

extern char gScoreboardLines[kScoreboardLineCount][kScoreboardLineWidth + 1];
extern char gTeamStandingsLines[kScoreboardLineCount][kTeamStandingsLineWidth + 1];
// The column arrays beside the lines: three for the player standings, four for the team standings.
// The fill routines only blank them; the chat room's panes fill and draw them.
extern char gScoreboardColumns[3][kScoreboardLineCount][kScoreboardColumnWidth + 1];
extern char gTeamStandingsColumns[4][kScoreboardLineCount][kScoreboardColumnWidth + 1];
extern uint8_t gScoreboardLinesChanged;

// The results lines from gRaceResults and gOnlineResultsStatus.
void fillScoreboard();
// The lines hold the results (fillScoreboard ran last), not the standings.
extern uint8_t gScoreboardHoldsResults;
// The heading over the results lines' columns for the race style of gRaceResults: each column's
// localized name over it ("ScoreboardHead..." keys), in the widths of the lines' columns, so that a
// player can tell, say, a contest's time limit from a lap race's best lap and which number is the
// stunt score. The last column is headed only when it holds rank titles (an Internet race's results
// taken by the online service). No blanks at its end.
std::string scoreboardHeading();
// The standings lines from the player or team standings table (by the scoreboard mode).
void formatScoreboardRow();

// The rank title of a rank text: in an Internet game the localized text of "db" + the rank text when
// that key exists (empty for an empty rank text), else the rank text itself; in a LAN game empty.
// At most 14 characters.
const char* scoreboardRankTitle(const char* rankText);
