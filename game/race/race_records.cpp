/*
 * Compares a racer's result with the stored personal records and copies stored records into the
 * session parameters and gRecordValues. In updateRaceRecords and loadRaceRecords the session's
 * race style picks the tables: style 0 uses race and best-lap times, another style uses a score
 * for a time limit or a time for a score limit. The update writes the personal table,
 * loadRaceRecords reads the world table, and loadRecordValues reads the personal table again. The
 * update also reads gRaceLimits.scoreLimitReached, so it must run before the limit flags are
 * reset.
 */
#include "game/race/race_records.h"

#include <cstdio>
#include <cstring>

#include "game/race/race_hooks.h"
#include "game/race/race_limits.h"
#include "game/race/race_setup.h"
#include "game/race/highscore_store.h"
#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"

RecordValues gRecordValues;

namespace {

// A stored time or score below 1 counts as none.
bool noTime(const StoredRecord* r) { return r == nullptr || r->time < 1.0f; }
bool noScore(const StoredRecord* r) { return r == nullptr || r->score < 1; }

// The record when one is stored (a table answers an empty record as none).
const StoredRecord* storedTime(const StoredRecord* r) { return r != nullptr && r->time >= -0.1f ? r : nullptr; }
// storedTime and storedScore choose what is shown, noTime and noScore what may be replaced. A
// stored 0 therefore passes here as a record, yet any new result that qualifies may overwrite it.
const StoredRecord* storedScore(const StoredRecord* r) { return r != nullptr && r->score != -1 ? r : nullptr; }

// Without a record the name is emptied and value and model become 0, so nothing of an earlier
// race's record stays in the group.
void writeGroup(char* holder, size_t holderSize, int32_t* value, uint8_t* model, const StoredRecord* r,
                int32_t recordValue) {
  std::snprintf(holder, holderSize, "%s", r != nullptr ? r->racerName : "");
  *value = r != nullptr ? recordValue : 0;
  *model = static_cast<uint8_t>(r != nullptr ? r->sledModel : 0);
}

}  // namespace

void countryFromDemographic(const char* demographic, char out[4]) {
  out[0] = 0;
  const char* at = demographic != nullptr ? std::strstr(demographic, "COUNTRY=") : nullptr;
  if (at == nullptr) return;
  at += 8;
  size_t n = 0;
  // Stopping at three characters leaves out[3] for the terminator. COUNTRY=US gives "US" and
  // COUNTRY=CANADA gives "CAN".
  while (n < 3 && at[n] != 0 && at[n] != ' ') {
    out[n] = at[n];
    ++n;
  }
  out[n] = 0;
}

// One lap race can store two records, a stunt contest at most one. The old record is found with
// the session's values and the new one stored under the arguments, so both must describe the same
// race, or the entry compared is not the entry replaced.
void updateRaceRecords(const char* racerName, const char* venue, int32_t raceLaps, int32_t scoreLimitChoice,
                       int32_t timeLimit, int32_t racerLaps, float finishTime, float bestLap, int32_t stuntScore,
                       float contestEndTime, int32_t sledModel, const char* country, const char* onlineUser) {
  PersonalRecordTable& table = highScoreStore().personal;
  const RaceParams& session = gSessionRaceParams;
  const char* sessionVenue = session.venue;
  if (session.raceStyle == 0) {
    const StoredRecord* race = table.getRaceTimeForLaps(sessionVenue, session.laps);
    // Only a racer with all laps done has a race time to store. An equal time does not replace the
    // old one: against 96.0 a time of 95.9 is stored, another 96.0 is not.
    if (racerLaps >= raceLaps && (noTime(race) || finishTime < race->time)) {
      table.setRaceTimeForLaps(venue, raceLaps, finishTime, racerName, sledModel, country, onlineUser);
      gRecordValues.raceTime = finishTime;
      gRecordValues.sledModel = sledModel;
    }
    const StoredRecord* lap = table.getBestLapTime(sessionVenue);
    // One completed lap is enough, so a racer that did not finish the race can still set a lap
    // record.
    if (racerLaps >= 1 && (noTime(lap) || bestLap < lap->time)) {
      table.setBestLapTime(venue, bestLap, racerName, sledModel, country, onlineUser);
      gRecordValues.bestLap = bestLap;
      gRecordValues.sledModel = sledModel;
    }
    return;
  }
  const int32_t sessionScoreLimit = scoreLimitForChoice(session.scoreLimitChoice);
  if (session.scoreLimitChoice == 0) {
    if (gRaceLimits.scoreLimitReached != 0) return;
    const StoredRecord* score = table.getStuntScoreForTimeLimit(sessionVenue, static_cast<float>(session.timeLimit));
    if (noScore(score) || stuntScore > score->score) {
      table.setStuntScoreForTimeLimit(venue, static_cast<float>(timeLimit), stuntScore, racerName, sledModel, country,
                                      onlineUser);
      gRecordValues.stuntScore = stuntScore;
      gRecordValues.sledModel = sledModel;
    }
    return;
  }
  const int32_t limit = scoreLimitForChoice(scoreLimitChoice);
  const StoredRecord* time = table.getStuntTimeForScoreLimit(sessionVenue, sessionScoreLimit);
  // The flag belongs to the contest, not to one racer, so the racer's own score is tested too:
  // with a limit of 50000 and the flag set, a racer at 42000 stores nothing.
  if (gRaceLimits.scoreLimitReached != 0 && stuntScore >= limit && (noTime(time) || contestEndTime < time->time)) {
    table.setStuntTimeForScoreLimit(venue, limit, contestEndTime, racerName, sledModel, country, onlineUser);
    gRecordValues.scoreTime = contestEndTime;
    gRecordValues.sledModel = sledModel;
  }
}

bool loadRaceRecords() {
  RaceParams& p = gSessionRaceParams;
  WorldRecordTable& world = highScoreStore().world;
  if (p.raceStyle == 0) {
    const StoredRecord* race = storedTime(world.getRaceTimeForLaps(p.venue, p.laps));
    // Times are carried as whole ten-thousandths of a second: 83.25 s becomes 832500.
    writeGroup(p.raceRecordHolder, sizeof p.raceRecordHolder, &p.raceRecordValue, &p.raceRecordModel, race,
               race != nullptr ? static_cast<int32_t>(race->time * 10000.0f) : 0);
    const StoredRecord* lap = storedTime(world.getBestLapTime(p.venue));
    writeGroup(p.lapRecordHolder, sizeof p.lapRecordHolder, &p.lapRecordValue, &p.lapRecordModel, lap,
               lap != nullptr ? static_cast<int32_t>(lap->time * 10000.0f) : 0);
  } else if (p.scoreLimitChoice == 0) {
    // Here the lap-record group carries points instead of a scaled time, and the race-record group
    // keeps what it held before.
    const StoredRecord* score = storedScore(world.getStuntScoreForTimeLimit(p.venue, static_cast<float>(p.timeLimit)));
    writeGroup(p.lapRecordHolder, sizeof p.lapRecordHolder, &p.lapRecordValue, &p.lapRecordModel, score,
               score != nullptr ? score->score : 0);
  } else {
    const StoredRecord* time = storedTime(world.getStuntTimeForScoreLimit(p.venue, scoreLimitForChoice(p.scoreLimitChoice)));
    writeGroup(p.raceRecordHolder, sizeof p.raceRecordHolder, &p.raceRecordValue, &p.raceRecordModel, time,
               time != nullptr ? static_cast<int32_t>(time->time * 10000.0f) : 0);
  }
  const bool connected = gRaceHooks.recordDatabaseConnected != nullptr && gRaceHooks.recordDatabaseConnected();
  // Must come after the groups are written, since writeGroup would replace the 255 in the model
  // fields. An unset hook counts as not connected.
  if (raceNetIsHost() && !connected) {
    p.raceRecordModel = 255;
    p.lapRecordModel = 255;
  }
  return true;
}

void loadRecordValues() {
  PersonalRecordTable& table = highScoreStore().personal;
  const RaceParams& p = gSessionRaceParams;
  // Filled as a fresh copy, so a kind without a record shows its -1 default and not the value of
  // an earlier race.
  RecordValues v;
  const StoredRecord* last = nullptr;
  if (const StoredRecord* r = storedTime(table.getRaceTimeForLaps(p.venue, p.laps))) v.raceTime = r->time, last = r;
  if (const StoredRecord* r = storedTime(table.getBestLapTime(p.venue))) v.bestLap = r->time, last = r;
  if (const StoredRecord* r = storedScore(table.getStuntScoreForTimeLimit(p.venue, static_cast<float>(p.timeLimit)))) {
    v.stuntScore = r->score;
    last = r;
  }
  if (const StoredRecord* r =
          storedTime(table.getStuntTimeForScoreLimit(p.venue, scoreLimitForChoice(p.scoreLimitChoice)))) {
    v.scoreTime = r->time;
    last = r;
  }
  // The last record found wins, in the order race time, best lap, stunt score, score time. With a
  // best lap and a stunt score stored, the score's sled model is taken.
  if (last != nullptr) v.sledModel = last->sledModel;
  gRecordValues = v;
}

void refreshRecordValues() {
  if (raceNetIsHost() && gDedicatedHost == 0) loadRecordValues();
}
