// Test fixture of the run recorder's files: a scratch game root with a lap folder mounted as the
// venue's AI lap folder, lap files written by the test, and a listed venue for best races.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/data/ext_files.h"
#include "game/race/ai_laps.h"
#include "game/race/ghost_names.h"
#include "game/race/run_record_codec.h"
#include "game/race/run_recorder.h"
#include "game/settings/game_settings.h"
#include "game/settings/race_lap_count.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "tests/support/test_paths.h"

namespace run_files_testing {

// A lap of `samples` samples 0.125 s apart along x (one unit a sample) at height `id` x 10, so that
// a loaded sample tells which file it came from; `marks` marks spread over it; the duration is the
// header's time (given, so that tests choose the order).
inline std::vector<uint8_t> lapBytes(float duration, int32_t id, int32_t samples = 40, int32_t marks = 2,
                                     int32_t events = 0, float startTime = 3.0f) {
  std::vector<uint8_t> s(static_cast<size_t>(samples) * kRunSampleBytes);
  for (int32_t i = 0; i < samples; ++i) {
    RunSample r;
    r.time = static_cast<float>(i) * 0.125f;
    r.x = 1000.0f + static_cast<float>(i) * 100.0f;
    r.y = 500.0f;
    r.z = static_cast<float>(id) * 10.0f;
    encodeRunSample(r, s.data() + i * kRunSampleBytes);
  }
  std::vector<uint8_t> e(static_cast<size_t>(events) * kRunEventBytes);
  for (int32_t i = 0; i < events; ++i) encodeRunEvent(static_cast<float>(i) * 0.5f, 3, i & 15, e.data() + i * kRunEventBytes);
  std::vector<uint8_t> m(static_cast<size_t>(marks) * kRunMarkBytes);
  for (int32_t i = 0; i < marks; ++i) encodeRunMark(static_cast<float>(i + 1) * 0.5f, m.data() + i * kRunMarkBytes);
  RunFileHeader h;
  h.time = duration;
  h.startTime = startTime;
  h.samples = samples, h.events = events, h.marks = marks;
  return composeRunFile(h, false, s.data(), e.data(), m.data());
}

// The file a loaded sample came from (its height / 10).
inline int32_t idOfSample(const RunRecorder& r, int32_t index) {
  return static_cast<int32_t>(decodeRunSample(r.sampleRecord(index)).z / 10.0f + 0.5f);
}

class RunFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvu_ExtFilesInitialized()) qvu_InitExtFiles();
    qv_ClearError();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    oldRoot_ = platform::gameRoot();
    root_ = std::filesystem::absolute(testing_support::freshScratchFolder()).string();
    ASSERT_EQ(chdir(root_.c_str()), 0);
    platform::setGameRoot(root_);
    laps_ = root_ + "/Laps";
    std::filesystem::create_directories(laps_);
    std::memcpy(oldLapFolder_, gFolderAidataLaps, sizeof oldLapFolder_);
    std::memcpy(oldLevel_, gLevelNames[0], sizeof oldLevel_);
    std::memcpy(oldVenue_, gGameSettings.training_venue, sizeof oldVenue_);
    std::memcpy(oldLevelPath_, gLevelFolderPath, sizeof oldLevelPath_);
    std::strcpy(gLevelNames[0], "Bear Junction");
    std::strcpy(gGameSettings.training_venue, "Bear Junction");
    std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
    gGhostRace = gChampionshipRace = gNetworkGame = gReplayPlaying = 0;
    gAiDifficulty = 1;
    gRaceLapCount = 3;
    gGameClock = 0.0f;
    gFrameTime = 100.0f;
    gFrameStep = 1.0f / 30.0f;
    platform::gameSeedRandom(7);
    resetAiStartSlots(7);
    resetGhostNames();
  }
  void TearDown() override {
    unmount();
    std::memcpy(gFolderAidataLaps, oldLapFolder_, sizeof oldLapFolder_);
    std::memcpy(gLevelNames[0], oldLevel_, sizeof oldLevel_);
    std::memcpy(gGameSettings.training_venue, oldVenue_, sizeof oldVenue_);
    std::memcpy(gLevelFolderPath, oldLevelPath_, sizeof oldLevelPath_);
    gGhostRace = gChampionshipRace = 0;
    gGameClock = 0.0f;
    platform::setGameRoot(oldRoot_);
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    qv_ClearError();
  }
  void writeLap(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(laps_ + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                             static_cast<std::streamsize>(bytes.size()));
  }
  // Mounts the lap folder as the venue's AI lap folder (after the files are written).
  void mount() {
    unmount();
    stream_ = qvu_AddMergedFile(qvu_kExtStreamOSFolders, "Laps");  // relative to the scratch root
    ASSERT_EQ(gErrorCode, 0);
    std::strcpy(gFolderAidataLaps, "Laps");
  }
  void unmount() {
    if (stream_ >= 0) qvu_ReleaseExtFileStream(stream_);
    stream_ = -1;
    qv_ClearError();
  }
  std::string root_, laps_, oldRoot_, oldCwd_;
  int32_t stream_ = -1;
  char oldLapFolder_[sizeof gFolderAidataLaps] = {};
  char oldLevel_[kLevelNameSize] = {};
  char oldVenue_[sizeof gGameSettings.training_venue] = {};
  char oldLevelPath_[sizeof gLevelFolderPath] = {};
};

}  // namespace run_files_testing
