// The running race's values that the session's exchanges report: whether the race session is busy
// setting a race up or ending one (no joins or pings are answered then), and the running race's
// limits, laps, gate count and style as a join answer carries them.
#pragma once

#include <cstdint>

// True while a race is being set up (before its start time is known) or is ending (from the race being
// over until the race end returns to the chat room): the race's not-racing flag.
bool raceNotRacing();

struct RunningRaceValues {
  int32_t scoreLimit = 0;
  int32_t timeLimitSeconds = 0;
  uint8_t laps = 0;
  uint8_t checkpoints = 0;   // 0 when no venue is loaded
  uint8_t style = 0;
};
RunningRaceValues runningRaceValues();
