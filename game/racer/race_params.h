// RaceParams: one race's parameters (venue, limits, racers, the race's two world records). The host
// sends the record whole to every client and replays store it whole, so its stored form is a fixed
// 164-byte little-endian layout; readRaceParams and writeRaceParams convert field by field and carry
// the bytes the race does not use unchanged.
//
// The record lives in this low room because the race world's venue check reads the session's venue
// id; the race session fills and uses the three instances (game/race/race_setup.h).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kRaceParamsSize = 164;

struct RaceParams {
  char venue[18] = {};          // 0: archive name under "LEVELS\", NUL-terminated
  int16_t venueId = 0;          // 18: the venue's id from its pre-level information
  uint8_t teamMode = 0;         // 20: 0 every racer for itself
  uint8_t unused21[3] = {};
  int16_t raceStyle = 0;        // 24: 0 lap race, otherwise the stunt contest
  uint8_t sessionByte2 = 0;     // 26: carried for the network session
  uint8_t unused27 = 0;
  int32_t timeLimit = 0;        // 28: seconds
  int16_t finishTimeoutChoice = 0;  // 32: index of the race-over time-out
  uint8_t laps = 0;             // 34
  uint8_t weather = 0;          // 35: 0 none, 1 medium, 2 rough
  int16_t scoreLimitChoice = 0;  // 36: index of the score limit, 0 none
  uint8_t maxRacers = 0;        // 38
  uint8_t playerCount = 0;      // 39
  uint8_t isSet = 0;            // 40: 1 once filled
  uint8_t unused41[72] = {};
  char raceRecordHolder[17] = {};  // 113
  uint8_t unused130[2] = {};
  int32_t raceRecordValue = 0;     // 132: time x 10000
  char lapRecordHolder[17] = {};   // 136
  uint8_t unused153[3] = {};
  int32_t lapRecordValue = 0;      // 156: best lap x 10000 or stunt score
  uint8_t raceRecordModel = 0;     // 160: sled model 0-2, 255 without a record database
  uint8_t lapRecordModel = 0;      // 161
  uint8_t unused162[2] = {};
};

// The three instances: the network session's race, the training and single race, and the current
// race's copy (the one replays and saved games store).
extern RaceParams gSessionRaceParams;
extern RaceParams gTrainingRaceParams;
extern RaceParams gCurrentRaceParams;

// Decodes the stored form; false (and `out` unchanged) when fewer than 164 bytes are given. Texts
// that fill their field without a NUL are cut to one character less.
bool readRaceParams(const uint8_t* bytes, size_t length, RaceParams* out);
// Writes the 164-byte stored form.
void writeRaceParams(const RaceParams& params, uint8_t out[kRaceParamsSize]);
