// The names of the run files and the lap counts that have a best race.
#pragma once

#include <cstdint>
#include <string>

// 1, 2, 3 or 4 for a race of 1, 3, 5 or 9 laps; 0 for any other lap count (no best-race file).
int32_t bestRaceFileNumber(int32_t laps);
// "Best Races\<venue>\<n>.best_races.dat"; empty for a lap count without a file or no venue.
std::string bestRaceFilePath(const char* venue, int32_t laps);
// "<gLevelFolderPath>\Aidata\Laps\<runName>(<duration, six decimals>).dat".
std::string aiLapFilePath(const char* runName, float duration);
// The venue of a single race (the training venue of the configuration).
const char* singleRaceVenueName();
// A log line about a run file.
void runFileLog(const char* what, const std::string& path);
