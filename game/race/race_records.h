// The race's record bookkeeping: the local racer's new personal records at the end of a network race,
// the race's world records carried in the session parameters, and the personal-record values the lobby
// shows for the current race.
#pragma once

#include <cstdint>

// The personal records of the current race as the lobby shows them (-1 none), with the sled model of
// the record last loaded or stored.
struct RecordValues {
  float raceTime = -1.0f;
  float bestLap = -1.0f;
  int32_t stuntScore = -1;
  float scoreTime = -1.0f;
  int32_t sledModel = 0;
};
extern RecordValues gRecordValues;

// Stores the local racer's new personal records: looked up with the session race's venue, laps, score
// limit and time limit, stored under the venue and values passed in (see race_records.cpp).
void updateRaceRecords(const char* racerName, const char* venue, int32_t raceLaps, int32_t scoreLimitChoice,
                       int32_t timeLimit, int32_t racerLaps, float finishTime, float bestLap, int32_t stuntScore,
                       float contestEndTime, int32_t sledModel, const char* country, const char* onlineUser);
// The session race's two world-record groups from the world record table; true.
bool loadRaceRecords();
// The personal records of the current race into gRecordValues; refreshRecordValues only on a host that
// is not a dedicated host.
void loadRecordValues();
void refreshRecordValues();

// The country code of a login's demographic text ("AGE=%d SEX=%d COUNTRY=%s"): at most 3 characters,
// empty without one.
void countryFromDemographic(const char* demographic, char out[4]);
