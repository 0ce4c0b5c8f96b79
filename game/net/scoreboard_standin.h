// TEMPORARY STAND-IN for the scoreboard's two fill routines, which the results and standings handlers
// call, until the online service client. Each call is only counted.
#pragma once

#include <cstdint>

extern int32_t gFillScoreboardCalls;
extern int32_t gFormatScoreboardRowCalls;

// Builds the scoreboard lines from gRaceResults.
void fillScoreboard();
// Builds the standings lines from the standings tables.
void formatScoreboardRow();
