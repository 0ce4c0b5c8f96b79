// TEMPORARY STAND-IN for the scoreboard's lines, which the chat room's ranking and results panes copy,
// until the scoreboard is built: eight lines of up to 80 characters with three column texts each,
// Nothing fills them here (the flag that says they were filled is the session's gResultsPresent).
#pragma once

#include <cstdint>

inline constexpr int kScoreboardLineCount = 8;
inline constexpr int kScoreboardLineSize = 81;
inline constexpr int kScoreboardColumnSize = 64;

struct ScoreboardLines {
  char lines[kScoreboardLineCount][kScoreboardLineSize] = {};
  char columns[3][kScoreboardLineCount][kScoreboardColumnSize] = {};
};
extern ScoreboardLines gScoreboardLines;
