// Recorded runs in the real program (observed_race.h, 1/30-s passes of the main loop): three computer
// riders drive the sample venue's AI laps from their start runs through every gate to the finish while
// the autopilot's run is recorded and stored as the venue's best race (the race the replay tests play,
// run once per process); and a ghost race replays a stored best race from its start slot while, under
// the AI-lap switch, every lap the local racer completes is written as an AI lap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/data/ext_files.h"
#include "game/race/ai_laps.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_time_text.h"
#include "game/race/run_record_codec.h"
#include "game/race/run_recorder.h"
#include "game/race/race_state.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/world/level_archive.h"
#include "platform/paths.h"
#include "tests/game/race/observed_race.h"

namespace {

using race_testing::kPass;
using race_testing::RaceSeen;
using race_testing::RaceSpec;

class RecordedRuns : public race_testing::ObservedRace {
 protected:
  static std::vector<int32_t> allGates() {
    std::vector<int32_t> out;
    for (int32_t lap = 0; lap < 3; ++lap) {
      for (int32_t g = 0; g < 8; ++g) out.push_back(g);
    }
    return out;
  }
};

TEST_F(RecordedRuns, ThreeComputerRidersDriveTheirLapsAndTheFinishedRunIsTheBestRace) {
  // ---- Three computer riders and the local racer (its replay is the replay tests') ----
  const RaceSeen& first = fourRacersThreeLaps();
  EXPECT_TRUE(first.ended);
  ASSERT_EQ(first.racers.size(), 4u);
  std::set<std::string> names;
  for (const auto& [slot, r] : first.racers) {
    EXPECT_EQ(r.gates, allGates()) << "slot " << slot;
    EXPECT_EQ(r.laps, 3) << "slot " << slot;
    EXPECT_EQ(r.finished, 1) << "slot " << slot;
    if (r.kind == kRacerComputer) {
      EXPECT_TRUE(r.startPose) << "slot " << slot << ": its start run ended before the start";
      names.insert(r.name);
    }
  }
  EXPECT_EQ(names.size(), 3u);
  // The best race: the 25-byte header, a sample every 0.125 s of frame time (each fourth pass), a
  // mark per gate.
  const std::vector<uint8_t>& bytes = first.bestRace;
  ASSERT_FALSE(bytes.empty()) << race_testing::kBestRaceFile;
  RunFileHeader h;
  ASSERT_EQ(readRunFileHeader(bytes.data(), bytes.size(), true, &h), RunFileError::kNone);
  EXPECT_EQ(bytes.size(), static_cast<size_t>(25 + 13 * h.samples + 4 * h.events + 3 * h.marks));
  EXPECT_FLOAT_EQ(h.time, first.finishTime);
  EXPECT_EQ(h.slot, first.localSlot);
  EXPECT_EQ(h.marks, 24);
  float previous = -1.0f;
  for (int32_t i = 0; i < h.samples; ++i) {
    const float t = decodeRunSample(bytes.data() + 25 + 13 * i).time;
    if (i > 0) {
      EXPECT_GE(t - previous, 0.125f) << "sample " << i;
      EXPECT_LE(t - previous, 0.125f + kPass + 0.002f) << "sample " << i;
    }
    previous = t;
  }
  EXPECT_GE(previous, first.finishTime);  // recorded on to the race's end
}

// The venue's best race as the test makes it: three of the sample venue's AI laps joined by the
// game's loader, on the race clock from 3.5 s, driven from start slot 5; its finish time.
float gBestRaceTime = 0.0f;
void writeBestRaceOfSampleLaps() {
  // The program's start-up leaves the last venue it listed (Lumber Run) mounted as the level archive:
  // its laps folder would be the one found.
  CloseLevelArchive();
  const int32_t stream = qvu_AddMergedFile(qvu_kExtStreamMergedDisk, "LEVELS\\Bear Junction.mrg");
  ASSERT_EQ(gErrorCode, 0);
  std::strcpy(gFolderAidataLaps, "aidata\\Laps");
  resetAiStartSlots(1);
  auto run = std::make_unique<RunRecorder>();
  run->loadAiLapsAndGhosts(6, 3, false, nullptr);
  qvu_ReleaseExtFileStream(stream);
  ASSERT_EQ(run->markCount(), 24);
  for (int32_t i = 0; i < run->sampleCount(); ++i) {
    uint8_t* record = run->samples.base.get() + i * kRunSampleBytes;
    writeRunRecordTime(record, readRunRecordTime(record) + 3.5f);
  }
  for (int32_t i = 0; i < run->markCount(); ++i) {
    uint8_t* record = run->marks.base.get() + i * kRunMarkBytes;
    writeRunRecordTime(record, readRunRecordTime(record) + 3.5f);
  }
  RunFileHeader h;
  h.time = gBestRaceTime = decodeRunMark(run->markRecord(23));
  h.slot = 5;
  h.samples = run->sampleCount();
  h.marks = run->markCount();
  const std::vector<uint8_t> bytes = composeRunFile(h, true, run->sampleRecord(0), nullptr, run->markRecord(0));
  ASSERT_TRUE(platform::createFolder("Best Races\\Bear Junction"));
  ASSERT_TRUE(platform::writeWholeFile(race_testing::kBestRaceFile, bytes.data(), bytes.size()));
}

TEST_F(RecordedRuns, AGhostRaceReplaysTheBestRaceFromItsSlotAndTheAiLapSwitchWritesTheLocalLaps) {
  RaceSpec spec;
  spec.racers = 2;
  spec.ghost = true;
  spec.recordAiLaps = true;
  spec.beforeStart = writeBestRaceOfSampleLaps;
  const RaceSeen second = race(spec);
  EXPECT_TRUE(second.ended);
  ASSERT_EQ(second.racers.size(), 2u);
  for (const auto& [slot, r] : second.racers) {
    EXPECT_EQ(r.gates, allGates()) << "slot " << slot;
    if (r.kind == kRacerComputer) {
      EXPECT_EQ(r.name, "Ghost Rider");
      EXPECT_FALSE(r.braked);
      EXPECT_NEAR(r.startX, 6950.0f, 50.0f);  // start slot 5's place: second row, right of the middle
      // The ghost finishes when its run reaches the last gate mark, to the hundredth the screens show,
      // not at the frame that found the mark passed (its lead-in moved this run, which starts ahead of
      // the grid, earlier than the file has it).
      EXPECT_EQ(r.finished, 1);
      EXPECT_EQ(RaceTimeTotalHundredths(r.lastGateTime), RaceTimeTotalHundredths(r.lastMarkClock))
          << r.lastGateTime << " against " << r.lastMarkClock << " (the file's " << gBestRaceTime << ")";
    }
  }
  // The recording begins as the local racer crosses the start/finish line, just after the start (the
  // grid stands behind it): each of its three laps is an AI lap the reader takes.
  int32_t laps = 0;
  for (const auto& entry : std::filesystem::directory_iterator(platform::resolvePath("LEVELS\\Bear Junction\\Aidata\\Laps"))) {
    std::vector<uint8_t> lap;
    ASSERT_TRUE(platform::readWholeFile(entry.path().string(), lap));
    RunFileHeader l;
    ASSERT_EQ(readRunFileHeader(lap.data(), lap.size(), false, &l), RunFileError::kNone) << entry.path();
    char seconds[48];
    formatRunSeconds(l.time, seconds, sizeof seconds);
    EXPECT_EQ(entry.path().filename().string(), std::string("ai_recorded_data(") + seconds + ").dat");
    EXPECT_EQ(l.marks, 8);
    EXPECT_GT(l.time, 10.0f);
    ++laps;
  }
  EXPECT_EQ(laps, 3);
}

}  // namespace
