// Fuzz entry point of the race parameters' reader: the input is decoded as a stored record; every
// decoded name must stay within its field, and a decoded record must write back to the same bytes
// apart from the terminators the reader put into unterminated names.
#include <cstdint>
#include <cstring>

#include "game/racer/race_params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RaceParams params;
  if (!readRaceParams(data, size, &params)) {
    if (size >= kRaceParamsSize) __builtin_trap();
    return 0;
  }
  if (strnlen(params.venue, sizeof params.venue) >= sizeof params.venue) __builtin_trap();
  if (strnlen(params.raceRecordHolder, sizeof params.raceRecordHolder) >= sizeof params.raceRecordHolder) __builtin_trap();
  if (strnlen(params.lapRecordHolder, sizeof params.lapRecordHolder) >= sizeof params.lapRecordHolder) __builtin_trap();
  uint8_t back[kRaceParamsSize];
  writeRaceParams(params, back);
  for (size_t i = 0; i < kRaceParamsSize; ++i) {
    if (back[i] != data[i] && !(back[i] == 0 && (i == 17 || i == 129 || i == 152))) __builtin_trap();
  }
  return 0;
}
