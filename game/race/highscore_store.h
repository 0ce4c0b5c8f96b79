// The record store: per circuit, the player's own best values (PersonalRecordTable) and those of all
// players of the online service (WorldRecordTable), kept in memory only. Both tables share one table
// of circuit names (40) and the key tables of time limits (5), lap counts (5) and score limits (6); a
// circuit or key beyond those is neither stored nor found. The store also owns the folder of the
// highscore files (highscore_files.h).
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr int32_t kRecordCircuits = 40;
inline constexpr int32_t kRecordTimeLimits = 5;
inline constexpr int32_t kRecordLapCounts = 5;
inline constexpr int32_t kRecordScoreLimits = 6;
inline constexpr int32_t kRecordNameSize = 17;

// One record: a time in seconds (-1.0 none) or a score (-1 none), whichever the record holds, and its
// holder: sled model, online user name (empty for records set on this machine), racer name, country.
struct StoredRecord {
  float time = -1.0f;
  int32_t score = -1;
  int32_t sledModel = 0;
  char onlineUser[kRecordNameSize] = {};
  char racerName[kRecordNameSize] = {};
  char country[4] = {};
};

// The circuit names and key tables both record tables use.
struct RecordKeys {
  char circuits[kRecordCircuits][kRecordNameSize] = {};
  float timeLimits[kRecordTimeLimits] = {};
  int32_t lapCounts[kRecordLapCounts] = {};
  int32_t scoreLimits[kRecordScoreLimits] = {};

  // Every circuit free, every key -1.
  void clear();
  // The circuit's index (17 characters compared); a new name takes the first free entry; -1 when all
  // 40 hold other names.
  int32_t findOrAddCircuit(const char* circuit);
  // The first key equal to the value (a time limit: within 1.0), or the first free key, which takes
  // the value; -1 when all are taken.
  int32_t findOrAddLaps(int32_t laps);
  int32_t findOrAddScoreLimit(int32_t scoreLimit);
  int32_t findOrAddTimeLimit(float timeLimit);
};

// The records of one circuit.
struct CircuitRecords {
  StoredRecord stuntScoreForTimeLimit[kRecordTimeLimits];
  StoredRecord stuntTimeForScoreLimit[kRecordScoreLimits];
  StoredRecord stuntHangTime;
  StoredRecord bestStuntScore;
  StoredRecord raceTimeForLaps[kRecordLapCounts];
  StoredRecord bestLapTime;
};

// A record table. Setters store the new record when it is better than the stored one (a score: not -1
// and above the stored one; a time: at least -0.1 and below the stored one, or nothing stored) and
// return the stored record either way; getters return the stored record, whose value is none when
// nothing is stored. Both add the circuit and key when new; null when the circuit or key tables are
// full. Names are cut to 16 characters and the country to 3.
class RecordTable {
 public:
  explicit RecordTable(RecordKeys* keys) : keys_(keys) {}
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;

  // Every record of this table to none (the circuit names and keys stay).
  void clear();

  const StoredRecord* setStuntScoreForTimeLimit(const char* circuit, float timeLimit, int32_t score, const char* name,
                                                int32_t model, const char* country, const char* user);
  const StoredRecord* setRaceTimeForLaps(const char* circuit, int32_t laps, float time, const char* name,
                                         int32_t model, const char* country, const char* user);
  const StoredRecord* setStuntTimeForScoreLimit(const char* circuit, int32_t scoreLimit, float time,
                                                const char* name, int32_t model, const char* country,
                                                const char* user);
  const StoredRecord* setBestLapTime(const char* circuit, float time, const char* name, int32_t model,
                                     const char* country, const char* user);
  const StoredRecord* setStuntHangTime(const char* circuit, float time, const char* name, int32_t model,
                                       const char* country, const char* user);
  const StoredRecord* setBestStuntScore(const char* circuit, int32_t score, const char* name, int32_t model,
                                        const char* country, const char* user);

  const StoredRecord* getStuntScoreForTimeLimit(const char* circuit, float timeLimit);
  const StoredRecord* getRaceTimeForLaps(const char* circuit, int32_t laps);
  const StoredRecord* getStuntTimeForScoreLimit(const char* circuit, int32_t scoreLimit);
  const StoredRecord* getBestLapTime(const char* circuit);
  const StoredRecord* getStuntHangTime(const char* circuit);
  const StoredRecord* getBestStuntScore(const char* circuit);

  // The text report of every circuit that has a name: `heading` is printed with the circuit's name
  // ("Personal records for circuit: '%s'\n"), then one line per record, "N/A" for an empty one.
  void print(std::FILE* out, const char* heading) const;

 private:
  CircuitRecords* circuit(const char* name);
  RecordKeys* keys_;
  CircuitRecords records_[kRecordCircuits];
};

class PersonalRecordTable : public RecordTable {
 public:
  using RecordTable::RecordTable;
};
class WorldRecordTable : public RecordTable {
 public:
  using RecordTable::RecordTable;
};

class HighScoreStore {
 public:
  // Keeps the folder, creates every folder level of it, empties the circuits and keys and clears
  // both tables.
  explicit HighScoreStore(const char* folder);
  HighScoreStore(const HighScoreStore&) = delete;
  HighScoreStore& operator=(const HighScoreStore&) = delete;

  char folder[256] = {};
  RecordKeys keys;
  PersonalRecordTable personal{&keys};
  WorldRecordTable world{&keys};
};

// The program's store with the folder ".\HighScores", made on the first call (the program makes it
// once its game root is set) and kept to the exit.
HighScoreStore& highScoreStore();

// The text report of both tables: the personal records, then the world records.
void PrintPersonalRecords(std::FILE* out);
void PrintWorldRecords(std::FILE* out);
// Both reports into one text file (a game path); false when it cannot be written.
bool WriteRecordsReport(const char* path);
