// The host's collection of a network race's results and of the session's standings from the race
// order and the player table: the race results table that the results message carries and the
// scoreboard shows, and the player and team standings tables.
#pragma once

// gRaceResults from the race order (at most 8 rows): the racers' times, scores and progress by the
// race's style, and each slot's model, login, participation, status and result flag. In an Internet
// game a racer not logged in gets the "invalid login" text as its rank text; other rank texts stay as
// the online session's end left them.
void gatherRaceResults();
// gPlayerStandings (one row per racer in race order) and, in a team game, gTeamStandings (one row
// per team).
void gatherStandings();
