// RunRecorder::save and the names of the run files: the venue's best race
// ("Best Races\<venue>\<n>.best_races.dat", n = 1-4 for 1, 3, 5 or 9 laps) and an AI lap
// ("<level path>\Aidata\Laps\<name>(<duration>).dat"). Files are written to a temporary file
// renamed over the old one, and only for a venue of the level table, into its folder (created when
// missing).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/run_files.h"
#include "game/race/run_recorder.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/settings/config_file.h"
#include "game/settings/game_settings.h"
#include "game/settings/race_lap_count.h"
#include "game/settings/sled_tuning.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "game/world/data_archives.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "platform/paths.h"

int32_t bestRaceFileNumber(int32_t laps) {
  switch (laps) {
    case 1: return 1;
    case 3: return 2;
    case 5: return 3;
    case 9: return 4;
    default: return 0;
  }
}

const char* singleRaceVenueName() { return gGameSettings.training_venue; }

std::string bestRaceFilePath(const char* venue, int32_t laps) {
  const int32_t number = bestRaceFileNumber(laps);
  if (venue == nullptr || venue[0] == '\0' || number == 0) return {};
  return std::string("Best Races\\") + venue + "\\" + std::to_string(number) + ".best_races.dat";
}

std::string aiLapFilePath(const char* runName, float duration) {
  char seconds[48];
  formatRunSeconds(duration, seconds, sizeof seconds);
  return std::string(gLevelFolderPath) + "\\Aidata\\Laps\\" + runName + "(" + seconds + ").dat";
}

void runFileLog(const char* what, const std::string& path) {
  std::fprintf(stderr, "run recorder: %s: %s\n", path.c_str(), what);
}

namespace {

// Writes the file through a temporary file, creating its folder first; false on any failure.
bool writeRunFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const size_t cut = path.find_last_of('\\');
  if (cut != std::string::npos) {
    const std::string folder = path.substr(0, cut);
    if (!platform::folderExists(folder) && !platform::createFolder(folder)) {
      runFileLog("the folder cannot be created", folder);
      return false;
    }
  }
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!writeFileAtomically(platform::resolvePath(path), view)) {
    runFileLog("cannot be written", path);
    return false;
  }
  return true;
}

}  // namespace

void RunRecorder::save(const char* runName, bool bestRace) {
  if (runName == nullptr || samples.base == nullptr) return;
  // A run of fewer samples than a reader takes is not stored: a best race would replace a good file
  // with one no ghost can drive; an AI lap that has only begun (the recording starts at the finish
  // line, so the first lap of a race is one sample) is dropped and the next lap starts afresh.
  if (samples.count < kRunMinSamples) {
    if (!bestRace) {
      for (Buffer* b : {&samples, &events, &marks}) b->cursor = b->count = 0;
      timeOrigin = gGameClock;
    }
    return;
  }
  RunFileHeader header;
  header.sledModel = gSledTuning.getModel();
  header.samples = samples.count;
  header.events = events.count;
  header.marks = marks.count;
  std::string path;
  if (bestRace) {
    if (gReplayPlaying != 0) return;
    timeOrigin = 0.0f;
    header.time = gLocalPlayer != nullptr ? gLocalPlayer->lastGateTime : 0.0f;
    header.slot = gLocalPlayer != nullptr ? gLocalPlayer->slot : 0;
    const char* venue = gNetworkGame != 0 ? gSessionRaceParams.venue : singleRaceVenueName();
    if (findLevelName(venue) < 0) return;
    path = bestRaceFilePath(venue, gRaceLapCount);
    if (path.empty()) return;  // a lap count without a best-race file
    std::vector<uint8_t> stored;
    if (platform::readFileRange(path, 0, 4, stored)) {
      float storedTime = 0.0f;
      if (readRunFileTime(stored.data(), stored.size(), &storedTime) && header.time > storedTime) return;
    }
  } else {
    const float duration = gGameClock - timeOrigin;
    if (findLevelName(levelNameOfFolderPath()) < 0) return;
    header.time = duration;
    header.startTime = startTime;
    path = aiLapFilePath(runName, duration);
  }
  const std::vector<uint8_t> bytes =
      composeRunFile(header, bestRace, samples.base.get(), events.base.get(), marks.base.get());
  if (!writeRunFile(path, bytes)) return;
  for (Buffer* b : {&samples, &events, &marks}) b->cursor = b->count = 0;
  timeOrigin = gGameClock;
}
