// The record store's tables: circuit and key lookup, the better-record rule, and the text report.
#include "game/race/highscore_store.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/paths.h"

namespace {

// Keeps the best times and scores of each circuit in memory, one table for the player and one for
// the world, and prints them as text. A setter or getter turns the circuit name and, where the
// record has one, a lap count, time limit or score limit into array indexes through RecordKeys;
// setters then let storeTime or storeScore decide whether the record is replaced. Both tables
// index through the same RecordKeys, so an index means the same circuit or key in each.
// RecordKeys::clear must run before the first lookup, which the HighScoreStore constructor sees
// to.
void copyText(char* out, size_t size, const char* text) {
  std::memset(out, 0, size);
  if (text != nullptr) std::memcpy(out, text, strnlen(text, size - 1));
}

// The first byte alone marks an entry as free, so zeroing the names is enough to release them.
bool circuitFree(const char* name) { return name[0] == '\0'; }

// A new time is stored when it is a time (at least -0.1) and the stored one is none or slower.
bool betterTime(float stored, float time) { return time >= -0.1f && (stored < -0.1f || stored > time); }
// A new score is stored when it is one (not -1) and the stored one is none or lower.
bool betterScore(int32_t stored, int32_t score) { return score != -1 && (stored == -1 || stored < score); }

// Called only right after a new value was accepted, so value and holder change together. Null
// strings become empty ones through copyText. The sizes come from the member arrays, which leaves
// 16 characters for the names and 3 for the country.
void setHolder(StoredRecord* r, const char* name, int32_t model, const char* country, const char* user) {
  r->sledModel = model;
  copyText(r->racerName, sizeof r->racerName, name);
  copyText(r->country, sizeof r->country, country);
  copyText(r->onlineUser, sizeof r->onlineUser, user);
}

const StoredRecord* storeTime(StoredRecord* r, float time, const char* name, int32_t model, const char* country,
                              const char* user) {
  if (r == nullptr) return nullptr;
  if (betterTime(r->time, time)) {
    r->time = time;
    setHolder(r, name, model, country, user);
  }
  return r;
}

// The counterpart of storeTime for scores, where higher wins: with 5000 stored, 5200 replaces it
// and 5000 leaves the first holder. Over an empty record (-1) even a score of 0 is stored.
const StoredRecord* storeScore(StoredRecord* r, int32_t score, const char* name, int32_t model,
                               const char* country, const char* user) {
  if (r == nullptr) return nullptr;
  if (betterScore(r->score, score)) {
    r->score = score;
    setHolder(r, name, model, country, user);
  }
  return r;
}

// Uses the same -0.1 limit as betterTime, so what counts as empty when storing also prints as N/A.
// A time of 61.25 prints as 61.250000.
void printTime(std::FILE* out, const char* what, const StoredRecord& r) {
  if (r.time < -0.1f) {
    std::fprintf(out, "\t%s: N/A\n", what);
  } else {
    std::fprintf(out, "\t%s: %f, set by %s %s\n", what, r.time, r.racerName, r.onlineUser);
  }
}

void printScore(std::FILE* out, const char* what, const StoredRecord& r) {
  if (r.score == -1) {
    std::fprintf(out, "\t%s: N/A\n", what);
  } else {
    std::fprintf(out, "\t%s: %d, set by %s %s\n", what, r.score, r.racerName, r.onlineUser);
  }
}

}  // namespace

// ---- RecordKeys -------------------------------------------------------------------------------------------

void RecordKeys::clear() {
  // The member initialisers leave the keys at 0, which is not the free mark. Without this call
  // findOrAddLaps(3) would see five taken keys of 0 and return -1.
  std::memset(circuits, 0, sizeof circuits);
  for (float& k : timeLimits) k = -1.0f;
  for (int32_t& k : lapCounts) k = -1;
  for (int32_t& k : scoreLimits) k = -1;
}

// Entries are taken from the front and released only by clear(), so the first free one ends the
// search: no used entry can follow it.
int32_t RecordKeys::findOrAddCircuit(const char* circuit) {
  if (circuit == nullptr) return -1;
  for (int32_t i = 0; i < kRecordCircuits; ++i) {
    if (std::strncmp(circuits[i], circuit, kRecordNameSize) == 0 && !circuitFree(circuits[i])) return i;
    if (circuitFree(circuits[i])) {
      copyText(circuits[i], kRecordNameSize, circuit);
      return i;
    }
  }
  return -1;
}

namespace {

// The free test comes before the comparison, so a tolerant `same` cannot mistake the free mark for
// a stored key. Keys fill from the front, so reaching a free one proves the value is not stored
// yet.
template <typename T, typename Same>
int32_t findOrAddKey(T* keys, int32_t count, T value, T freeValue, Same same) {
  for (int32_t i = 0; i < count; ++i) {
    if (keys[i] == freeValue) {
      keys[i] = value;
      return i;
    }
    if (same(keys[i], value)) return i;
  }
  return -1;
}

}  // namespace

int32_t RecordKeys::findOrAddLaps(int32_t laps) {
  return findOrAddKey(lapCounts, kRecordLapCounts, laps, -1, [](int32_t a, int32_t b) { return a == b; });
}

int32_t RecordKeys::findOrAddScoreLimit(int32_t scoreLimit) {
  return findOrAddKey(scoreLimits, kRecordScoreLimits, scoreLimit, -1, [](int32_t a, int32_t b) { return a == b; });
}

// The first key within the tolerance wins, not the nearest. With 120 stored, 120.5 shares its
// index, while 121 differs by exactly 1.0 and takes a new key; the stored key stays 120.
int32_t RecordKeys::findOrAddTimeLimit(float timeLimit) {
  return findOrAddKey(timeLimits, kRecordTimeLimits, timeLimit, -1.0f,
                      [](float a, float b) { return std::fabs(a - b) < 1.0f; });
}

// ---- RecordTable ------------------------------------------------------------------------------------------

void RecordTable::clear() {
  // Leaves RecordKeys alone because the other table indexes through it as well.
  for (CircuitRecords& c : records_) c = CircuitRecords{};
}

// The pointer leads into the table's own array, so records handed out by setters and getters stay
// at the same address and show later changes.
CircuitRecords* RecordTable::circuit(const char* name) {
  const int32_t i = keys_->findOrAddCircuit(name);
  return i >= 0 ? &records_[i] : nullptr;
}

namespace {

// N is deduced from the member array, so one helper serves arrays of different lengths. The key is
// not checked against N: each caller must pair the array with the finder for the same kind of key,
// whose range has the same size.
template <size_t N>
StoredRecord* keyed(CircuitRecords* c, StoredRecord (CircuitRecords::*field)[N], int32_t key) {
  return c != nullptr && key >= 0 ? &(c->*field)[key] : nullptr;
}

}  // namespace

const StoredRecord* RecordTable::setStuntScoreForTimeLimit(const char* circuitName, float timeLimit, int32_t score,
                                                           const char* name, int32_t model, const char* country,
                                                           const char* user) {
  CircuitRecords* c = circuit(circuitName);
  // The key is looked up only once the circuit is known, so a full circuit table does not use up a
  // key that no record could go with.
  const int32_t key = c != nullptr ? keys_->findOrAddTimeLimit(timeLimit) : -1;
  return storeScore(keyed(c, &CircuitRecords::stuntScoreForTimeLimit, key), score, name, model, country, user);
}

// Circuit and lap count are entered before the time is judged, so a time that is too slow can
// still take up a free lap key.
const StoredRecord* RecordTable::setRaceTimeForLaps(const char* circuitName, int32_t laps, float time,
                                                    const char* name, int32_t model, const char* country,
                                                    const char* user) {
  CircuitRecords* c = circuit(circuitName);
  const int32_t key = c != nullptr ? keys_->findOrAddLaps(laps) : -1;
  return storeTime(keyed(c, &CircuitRecords::raceTimeForLaps, key), time, name, model, country, user);
}

const StoredRecord* RecordTable::setStuntTimeForScoreLimit(const char* circuitName, int32_t scoreLimit, float time,
                                                           const char* name, int32_t model, const char* country,
                                                           const char* user) {
  CircuitRecords* c = circuit(circuitName);
  const int32_t key = c != nullptr ? keys_->findOrAddScoreLimit(scoreLimit) : -1;
  return storeTime(keyed(c, &CircuitRecords::stuntTimeForScoreLimit, key), time, name, model, country, user);
}

const StoredRecord* RecordTable::setBestLapTime(const char* circuitName, float time, const char* name, int32_t model,
                                                const char* country, const char* user) {
  CircuitRecords* c = circuit(circuitName);
  return storeTime(c != nullptr ? &c->bestLapTime : nullptr, time, name, model, country, user);
}

const StoredRecord* RecordTable::setStuntHangTime(const char* circuitName, float time, const char* name,
                                                  int32_t model, const char* country, const char* user) {
  CircuitRecords* c = circuit(circuitName);
  return storeTime(c != nullptr ? &c->stuntHangTime : nullptr, time, name, model, country, user);
}

const StoredRecord* RecordTable::setBestStuntScore(const char* circuitName, int32_t score, const char* name,
                                                   int32_t model, const char* country, const char* user) {
  CircuitRecords* c = circuit(circuitName);
  return storeScore(c != nullptr ? &c->bestStuntScore : nullptr, score, name, model, country, user);
}

// The lookup adds what it does not find, so merely asking for an unknown limit uses up one of the
// shared keys, for both tables, until the keys are cleared.
const StoredRecord* RecordTable::getStuntScoreForTimeLimit(const char* circuitName, float timeLimit) {
  CircuitRecords* c = circuit(circuitName);
  return keyed(c, &CircuitRecords::stuntScoreForTimeLimit, c != nullptr ? keys_->findOrAddTimeLimit(timeLimit) : -1);
}

const StoredRecord* RecordTable::getRaceTimeForLaps(const char* circuitName, int32_t laps) {
  CircuitRecords* c = circuit(circuitName);
  return keyed(c, &CircuitRecords::raceTimeForLaps, c != nullptr ? keys_->findOrAddLaps(laps) : -1);
}

const StoredRecord* RecordTable::getStuntTimeForScoreLimit(const char* circuitName, int32_t scoreLimit) {
  CircuitRecords* c = circuit(circuitName);
  return keyed(c, &CircuitRecords::stuntTimeForScoreLimit,
               c != nullptr ? keys_->findOrAddScoreLimit(scoreLimit) : -1);
}

// Needs only the circuit, so it still works when the key tables are full.
const StoredRecord* RecordTable::getBestLapTime(const char* circuitName) {
  CircuitRecords* c = circuit(circuitName);
  return c != nullptr ? &c->bestLapTime : nullptr;
}

const StoredRecord* RecordTable::getStuntHangTime(const char* circuitName) {
  CircuitRecords* c = circuit(circuitName);
  return c != nullptr ? &c->stuntHangTime : nullptr;
}

const StoredRecord* RecordTable::getBestStuntScore(const char* circuitName) {
  CircuitRecords* c = circuit(circuitName);
  return c != nullptr ? &c->bestStuntScore : nullptr;
}

// Reads the keys directly instead of through the finders, so printing adds nothing. `heading` is
// used as the format string and must hold exactly one %s.
void RecordTable::print(std::FILE* out, const char* heading) const {
  char what[64];
  for (int32_t i = 0; i < kRecordCircuits; ++i) {
    const char* name = keys_->circuits[i];
    if (circuitFree(name)) continue;
    std::fprintf(out, heading, name);
    const CircuitRecords& c = records_[i];
    for (int32_t k = 0; k < kRecordLapCounts; ++k) {
      // Keys are shared by all circuits and both tables, so a lap count used on one circuit is
      // listed for every named circuit, as N/A where no time was set.
      if (keys_->lapCounts[k] == -1) continue;
      std::snprintf(what, sizeof what, "Race time for %d laps", keys_->lapCounts[k]);
      printTime(out, what, c.raceTimeForLaps[k]);
    }
    printTime(out, "Best lap time", c.bestLapTime);
    for (int32_t k = 0; k < kRecordTimeLimits; ++k) {
      if (keys_->timeLimits[k] < 0.0f) continue;
      std::snprintf(what, sizeof what, "Stunt score for time limit %.0f", keys_->timeLimits[k]);
      printScore(out, what, c.stuntScoreForTimeLimit[k]);
    }
    for (int32_t k = 0; k < kRecordScoreLimits; ++k) {
      if (keys_->scoreLimits[k] == -1) continue;
      std::snprintf(what, sizeof what, "Stunt time for score limit %d", keys_->scoreLimits[k]);
      printTime(out, what, c.stuntTimeForScoreLimit[k]);
    }
    printTime(out, "Stunt hang time", c.stuntHangTime);
    printScore(out, "Best stunt score", c.bestStuntScore);
  }
}

// ---- HighScoreStore ---------------------------------------------------------------------------------------

HighScoreStore::HighScoreStore(const char* path) {
  // The folders below are made from this stored copy, not from `path`, so a path cut to 255
  // characters still matches the folder that is used.
  copyText(folder, sizeof folder, path);
  // Every level of the path in turn, then the whole path; an existing folder is no error.
  const std::string whole(folder);
  // For "a\b\c" this makes "a" and then "a\b", parents first. For ".\HighScores" the only level is
  // ".", which is skipped, and a leading backslash gives an empty level, skipped as well.
  for (size_t at = whole.find('\\'); at != std::string::npos; at = whole.find('\\', at + 1)) {
    const std::string level = whole.substr(0, at);
    if (!level.empty() && level != "." && !platform::folderExists(level)) platform::createFolder(level);
  }
  // The last level has no backslash after it, so the loop does not reach it.
  if (!whole.empty() && !platform::folderExists(whole)) platform::createFolder(whole);
  // Keys and both tables are emptied together: records kept under released indexes would turn up
  // under whichever circuit took the index next.
  keys.clear();
  personal.clear();
  world.clear();
}

HighScoreStore& highScoreStore() {
  // The const covers the pointer only, so callers get a store they can change.
  static const std::unique_ptr<HighScoreStore> store = std::make_unique<HighScoreStore>(".\\HighScores");
  return *store;
}

void PrintPersonalRecords(std::FILE* out) {
  highScoreStore().personal.print(out, "Personal records for circuit: '%s'\n");
}

void PrintWorldRecords(std::FILE* out) { highScoreStore().world.print(out, "World records for circuit: '%s'\n"); }

bool WriteRecordsReport(const char* path) {
  if (path == nullptr) return false;
  // The temporary string lives until fopen returns, so its c_str() is valid for the call. Mode "w"
  // replaces an earlier report.
  std::FILE* out = std::fopen(platform::resolvePath(path).c_str(), "w");
  if (out == nullptr) return false;
  PrintPersonalRecords(out);
  PrintWorldRecords(out);
  // Closing flushes the text still buffered, so a failure at that point also counts as not
  // written.
  return std::fclose(out) == 0;
}
