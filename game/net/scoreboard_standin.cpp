// TEMPORARY STAND-IN: see scoreboard_standin.h.
#include "game/net/scoreboard_standin.h"

// Counts calls to both fill routines without building any line; nothing here resets the counters.
int32_t gFillScoreboardCalls = 0;
int32_t gFormatScoreboardRowCalls = 0;

void fillScoreboard() { ++gFillScoreboardCalls; }
void formatScoreboardRow() { ++gFormatScoreboardRowCalls; }
