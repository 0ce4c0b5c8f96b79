// The results of the last network race and the standings of the session, as the host collects them
// and the clients receive them: the race results table (one row per racer in race order) and the
// player and team standings tables. The results message carries the table row by row; the scoreboard
// shows it. The records keep the last race's values until the next race ends or the host sends new
// ones.
#pragma once

#include <cstdint>

inline constexpr int kResultRows = 8;
inline constexpr int kResultNameSize = 17;  // 16 characters and a terminator
inline constexpr int kRankTextSize = 15;    // 14 characters and a terminator

struct RaceResultEntry {
  float raceTime = 0.0f;        // seconds
  float bestLapTime = 0.0f;
  int32_t stuntScore = 0;       // in style 2 the score-limit choice (1-4) instead
  int32_t bestComboScore = 0;
  float limitTime = 0.0f;       // style 1: the time limit; otherwise when the racer reached the score limit
  float bestComboTime = 0.0f;
  uint8_t lapsCompleted = 0;
  uint8_t nextCheckpoint = 0;
  uint8_t sledModel = 0;        // 0 440, 1 600, 2 800
  char name[kResultNameSize] = {};
  char rankText[kRankTextSize] = {};
  uint8_t slot = 0;
  uint8_t sessionPlayerLoggedIn = 0;
  uint8_t connected = 0;
  uint8_t status = 0;
  uint8_t resultFlag = 0;
};

struct RaceResultsTable {
  uint8_t raceStyle = 0;        // 0 lap race, 1 stunt contest with a time limit, 2 with a score limit
  RaceResultEntry rows[kResultRows];
  uint8_t onlineResultsStatus = 0;
  uint8_t racerCount = 0;       // rows in use
  uint8_t connectedCount = 0;   // racers that take part in the session
};

extern RaceResultsTable gRaceResults;
// The scoreboard's mode: 0 without teams, else a team game (the session's team mode).
extern uint8_t gScoreboardMode;

// One racer's standings row.
struct PlayerStandingsRow {
  int32_t points = 0;
  int32_t experience = 0;
  int32_t accumulatedExperience = 0;
  int32_t wp = 0;
  int32_t cp = 0;
  int32_t ap = 0;
  char name[17] = {};
  char title[21] = {};
  uint8_t slot = 0;
  uint8_t sessionPlayerLoggedIn = 0;
  uint8_t connected = 0;
  uint8_t status = 0;
  uint8_t resultFlag = 0;
  uint8_t rank = 0;
  uint8_t rankRaised = 0;
  int32_t scoreboardValue = 0;
  uint8_t teamIndex = 0;
};

// One team's standings row (team games only).
struct TeamStandingsRow {
  int32_t score = 0;
  int32_t statistics[5] = {};
  char name[17] = {};
  char secondText[17] = {};
  uint8_t index = 0;
  uint8_t values[4] = {};
};

struct PlayerStandingsTable {
  uint8_t resultsStatus = 0;
  uint8_t secondStatus = 0;
  uint8_t rowCount = 0;         // at most 8
  uint8_t connectedCount = 0;
  PlayerStandingsRow rows[kResultRows];
};

struct TeamStandingsTable {
  uint8_t resultsStatus = 0;
  uint8_t secondStatus = 0;
  uint8_t rowCount = 0;         // at most 8
  TeamStandingsRow rows[kResultRows];
};

extern PlayerStandingsTable gPlayerStandings;
extern TeamStandingsTable gTeamStandings;
