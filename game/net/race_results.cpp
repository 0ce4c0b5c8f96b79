/*
 * Defines the shared result tables, which start empty through their member initialisers.
 */
#include "game/net/race_results.h"

RaceResultsTable gRaceResults;
PlayerStandingsTable gPlayerStandings;
TeamStandingsTable gTeamStandings;
uint8_t gScoreboardMode = 0;
