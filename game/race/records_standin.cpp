// TEMPORARY STAND-IN: see records_standin.h.
#include "game/race/records_standin.h"

#include <cmath>
#include <cstdio>

HighScoreStore gHighScoreStore;
// Grows by one entry per InsertHighscore call; nothing here reads or empties it.
std::vector<HighscoreInsertStandIn> gHighscoreInsertsStandIn;

namespace {

// snprintf cuts to the buffer and always terminates, so the 17-byte name fields keep 16 characters
// and the country 3; null becomes an empty text.
void copyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text != nullptr ? text : ""); }

// Joins the parts into one map key: circuit "Alpine" with 3 laps gives "Alpine|laps|3". The table
// word keeps the four kinds of record apart in the one map, and a null circuit shares the key of
// an empty name.
std::string keyOf(const char* circuit, const char* table, long key) {
  return std::string(circuit != nullptr ? circuit : "") + "|" + table + "|" + std::to_string(key);
}

}  // namespace

// Creates the record or overwrites the holder of an existing one, without comparing results, so
// the caller decides beforehand whether the new one is better. The time and score are left for the
// setter to fill. The returned pointer leads into the std::map, where it survives later inserts
// but not clear().
StoredRecord* RecordTable::store(const std::string& key, const char* name, int32_t model, const char* country,
                                 const char* user) {
  StoredRecord& r = records_[key];
  r.sledModel = model;
  copyText(r.racerName, sizeof r.racerName, name);
  copyText(r.country, sizeof r.country, country);
  copyText(r.onlineUser, sizeof r.onlineUser, user);
  return &r;
}

// Uses find rather than the index operator, so that looking up a missing record does not create an
// empty one.
const StoredRecord* RecordTable::find(const std::string& key) const {
  const auto it = records_.find(key);
  return it != records_.end() ? &it->second : nullptr;
}

StoredRecord* RecordTable::setRaceTimeForLaps(const char* circuit, int32_t laps, float time, const char* name,
                                              int32_t model, const char* country, const char* user) {
  StoredRecord* r = store(keyOf(circuit, "laps", laps), name, model, country, user);
  r->time = time;
  return r;
}
StoredRecord* RecordTable::setBestLapTime(const char* circuit, float time, const char* name, int32_t model,
                                          const char* country, const char* user) {
  // A circuit has one best lap, so the number in the key is fixed at 0.
  StoredRecord* r = store(keyOf(circuit, "lap", 0), name, model, country, user);
  r->time = time;
  return r;
}
StoredRecord* RecordTable::setStuntScoreForTimeLimit(const char* circuit, float timeLimit, int32_t score,
                                                     const char* name, int32_t model, const char* country,
                                                     const char* user) {
  // The limit is rounded to a whole number for the key, so 299.6 and 300 share one record. Only
  // the score is written; a new record's time stays at -1.
  StoredRecord* r = store(keyOf(circuit, "score", std::lround(timeLimit)), name, model, country, user);
  r->score = score;
  return r;
}
StoredRecord* RecordTable::setStuntTimeForScoreLimit(const char* circuit, int32_t scoreLimit, float time,
                                                     const char* name, int32_t model, const char* country,
                                                     const char* user) {
  // The separate word "scoretime" keeps a score limit of 300 from meeting a time limit of 300
  // under "score".
  StoredRecord* r = store(keyOf(circuit, "scoretime", scoreLimit), name, model, country, user);
  r->time = time;
  return r;
}
const StoredRecord* RecordTable::raceTimeForLaps(const char* circuit, int32_t laps) const {
  return find(keyOf(circuit, "laps", laps));
}
const StoredRecord* RecordTable::bestLapTime(const char* circuit) const { return find(keyOf(circuit, "lap", 0)); }
// The key must be built exactly as in setStuntScoreForTimeLimit, rounding included, or stored
// scores would not be found.
const StoredRecord* RecordTable::stuntScoreForTimeLimit(const char* circuit, float timeLimit) const {
  return find(keyOf(circuit, "score", std::lround(timeLimit)));
}
const StoredRecord* RecordTable::stuntTimeForScoreLimit(const char* circuit, int32_t scoreLimit) const {
  return find(keyOf(circuit, "scoretime", scoreLimit));
}

// Copies the texts into strings, so the caller's buffers need not outlive the call, and null
// becomes empty. The entry goes only to the list; the record tables are not touched.
void InsertHighscore(const char* riderName, const char* venue, int32_t kind, int32_t laps, int32_t timeLimit,
                     int32_t scoreLimit, float raceTime, float bestLap, int32_t stuntScore, int32_t sledModel) {
  HighscoreInsertStandIn h;
  h.riderName = riderName != nullptr ? riderName : "";
  h.venue = venue != nullptr ? venue : "";
  h.kind = kind;
  h.laps = laps;
  h.timeLimit = timeLimit;
  h.scoreLimit = scoreLimit;
  h.raceTime = raceTime;
  h.bestLap = bestLap;
  h.stuntScore = stuntScore;
  h.sledModel = sledModel;
  gHighscoreInsertsStandIn.push_back(h);
}
