// TEMPORARY STAND-IN for the records and highscores that the race end reads and writes: the personal
// and world record tables of the highscore store (per circuit: race time per lap count, best lap, stunt
// score per time limit, stunt time per score limit) and the highscore insert of a finished single-play
// race. The records and highscores replace this file. Until then the tables are kept in memory by
// circuit and key without the 40-circuit and per-key limits, and an insert is only kept in a list (no
// highscore file is written).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One record: a time in seconds or a score (-1 none), the holder's sled model, online user name,
// racer name and country code.
struct StoredRecord {
  float time = -1.0f;
  int32_t score = -1;
  int32_t sledModel = 0;
  char onlineUser[17] = {};
  char racerName[17] = {};
  char country[4] = {};
};

class RecordTable {
 public:
  // Each stores the record under the circuit and key and returns it.
  StoredRecord* setRaceTimeForLaps(const char* circuit, int32_t laps, float time, const char* name, int32_t model,
                                   const char* country, const char* user);
  StoredRecord* setBestLapTime(const char* circuit, float time, const char* name, int32_t model, const char* country,
                               const char* user);
  StoredRecord* setStuntScoreForTimeLimit(const char* circuit, float timeLimit, int32_t score, const char* name,
                                          int32_t model, const char* country, const char* user);
  StoredRecord* setStuntTimeForScoreLimit(const char* circuit, int32_t scoreLimit, float time, const char* name,
                                          int32_t model, const char* country, const char* user);
  // The stored record; null when there is none.
  const StoredRecord* raceTimeForLaps(const char* circuit, int32_t laps) const;
  const StoredRecord* bestLapTime(const char* circuit) const;
  const StoredRecord* stuntScoreForTimeLimit(const char* circuit, float timeLimit) const;
  const StoredRecord* stuntTimeForScoreLimit(const char* circuit, int32_t scoreLimit) const;
  void clear() { records_.clear(); }

 private:
  StoredRecord* store(const std::string& key, const char* name, int32_t model, const char* country, const char* user);
  const StoredRecord* find(const std::string& key) const;
  std::map<std::string, StoredRecord> records_;
};

class PersonalRecordTable : public RecordTable {};
class WorldRecordTable : public RecordTable {};

struct HighScoreStore {
  PersonalRecordTable personal;
  WorldRecordTable world;
};
extern HighScoreStore gHighScoreStore;

// A finished single-play race for the venue's highscore file.
struct HighscoreInsertStandIn {
  std::string riderName;
  std::string venue;
  int32_t kind = 0;
  int32_t laps = 0;
  int32_t timeLimit = 0;
  int32_t scoreLimit = 0;
  float raceTime = 0.0f;
  float bestLap = 0.0f;
  int32_t stuntScore = 0;
  int32_t sledModel = 0;
};
void InsertHighscore(const char* riderName, const char* venue, int32_t kind, int32_t laps, int32_t timeLimit,
                     int32_t scoreLimit, float raceTime, float bestLap, int32_t stuntScore, int32_t sledModel);
extern std::vector<HighscoreInsertStandIn> gHighscoreInsertsStandIn;
