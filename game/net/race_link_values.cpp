/*
 * Copies the running race's globals into a value, so a result already taken does not follow later
 * changes.
 */
#include "game/net/race_link_values.h"

#include "game/net/wire_fields.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/settings/race_lap_count.h"
#include "game/world/checkpoints.h"

bool raceNotRacing() { return gRace.notRacing != 0; }

RunningRaceValues runningRaceValues() {
  RunningRaceValues v;
  v.scoreLimit = gScoreLimit;
  v.timeLimitSeconds = cutToInt(gRaceTimeLimit);
  v.laps = static_cast<uint8_t>(gRaceLapCount);
  // The list is asked for its count only when it exists.
  v.checkpoints = gCheckPointList != nullptr ? static_cast<uint8_t>(gCheckPointList->getCount()) : 0;
  v.style = static_cast<uint8_t>(gRaceStyle);
  return v;
}
