// TEMPORARY STAND-IN: see scoreboard_lines_standin.h.
#include "game/net/scoreboard_lines_standin.h"

ScoreboardLines gScoreboardLines;
