// Computer riders' runs: the window of lap files each difficulty draws from, the different laps,
// start delays and names of one race's riders, joined laps, and lap folders and files that are refused
// or limited.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/race/ai_laps.h"
#include "game/race/ghost_names.h"
#include "game/racer/game_object.h"
#include "tests/game/race/run_files_fixture.h"

namespace {

using run_files_testing::idOfSample;
using run_files_testing::lapBytes;
using run_files_testing::RunFiles;

TEST(AiLapWindow, EachDifficultyDrawsFromItsWindowAtItsTimeScale) {
  struct Case {
    int32_t files, level;
    bool championship;
    int32_t lo, hi;
    float scale;
  };
  const Case cases[] = {
      // Single race, twelve files (window 7).
      {12, 0, false, 0, 7, 1.3f},
      {12, 1, false, 0, 7, 1.1f},
      {12, 2, false, 0, 6, 1.0f},
      {12, 3, false, 3, 10, 1.0f},
      {12, 4, false, 4, 11, 1.0f},
      {12, 5, false, 4, 11, 0.98f},
      {12, 6, false, 4, 11, 0.95f},
      // Championship.
      {12, 0, true, 0, 7, 1.1f},
      {12, 2, true, 1, 8, 1.0f},
      {12, 6, true, 4, 11, 0.98f},
      {12, 9, true, 4, 11, 0.98f},
      // Fewer files than the window: all of them.
      {3, 0, false, 0, 2, 1.3f},
      {3, 3, false, 0, 2, 1.0f},
      {3, 6, false, 0, 2, 0.95f},
      {1, 4, false, 0, 0, 1.0f},
      // Many files: the window grows with them.
      {128, 6, false, 84, 127, 0.95f},
  };
  for (const Case& c : cases) {
    const AiLapWindow w = aiLapWindow(c.files, c.level, c.championship);
    EXPECT_EQ(w.lo, c.lo) << c.files << " files, level " << c.level << (c.championship ? " championship" : "");
    EXPECT_EQ(w.hi, c.hi) << c.files << " files, level " << c.level << (c.championship ? " championship" : "");
    EXPECT_FLOAT_EQ(w.timeScale, c.scale) << c.files << " files, level " << c.level;
  }
}

class AiLaps : public RunFiles {
 protected:
  // Twelve laps of different durations: file i lasts 20 + i seconds, so the slowest (sorted first) is
  // file 11 and sorted place p holds file 11 - p.
  void twelveLaps() {
    for (int32_t i = 0; i < 12; ++i) writeLap("lap" + std::to_string(100 + i) + ".dat", lapBytes(20.0f + static_cast<float>(i), i));
    mount();
  }
  // The sorted places of the files the riders got for lap `lap` (laps of 40 samples).
  static int32_t placeOfLap(const RunRecorder& r, int32_t lap) { return 11 - idOfSample(r, lap * 40 + 20); }
};

TEST_F(AiLaps, RidersOfOneRaceDrawDifferentLapsOfTheirWindowAndEveryFileOfItOnce) {
  twelveLaps();
  struct Case {
    int32_t level;
    bool championship;
    int32_t lo, hi;
    float scale;
  };
  const Case cases[] = {{0, false, 0, 7, 1.3f}, {1, false, 0, 7, 1.1f}, {3, false, 3, 10, 1.0f},
                        {5, false, 4, 11, 0.98f}, {6, false, 4, 11, 0.95f}, {2, true, 1, 8, 1.0f},
                        {6, true, 4, 11, 0.98f}};
  for (const Case& c : cases) {
    gChampionshipRace = c.championship ? 1 : 0;
    resetAiStartSlots(7);
    // As many riders as the window has files: each lap's files are the window, each once.
    const int32_t riders = c.hi - c.lo + 1;
    std::vector<std::unique_ptr<RunRecorder>> runs;
    for (int32_t k = 0; k < 2; ++k) {
      std::multiset<int32_t> places;
      for (int32_t n = 0; n < riders; ++n) {
        if (k == 0) {
          runs.push_back(std::make_unique<RunRecorder>());
          runs.back()->loadAiLapsAndGhosts(c.level, 2, false, nullptr);
          EXPECT_FLOAT_EQ(runs.back()->timeScale, c.scale) << "level " << c.level;
        }
        places.insert(placeOfLap(*runs[static_cast<size_t>(n)], k));
      }
      std::multiset<int32_t> window;
      for (int32_t p = c.lo; p <= c.hi; ++p) window.insert(p);
      EXPECT_EQ(places, window) << "level " << c.level << (c.championship ? " championship" : "") << " lap " << k;
    }
  }
}

TEST_F(AiLaps, ThreeRidersGetDifferentLapsStartDelaysAndNames) {
  twelveLaps();
  gAiDifficulty = 3;
  resetAiStartSlots(3);
  std::set<std::string> names;
  std::vector<float> delays;
  GameObject riders[3];
  std::vector<std::unique_ptr<RunRecorder>> runs;
  for (GameObject& rider : riders) {
    pickGhostRiderName(&rider);
    names.insert(rider.name);
    EXPECT_GT(std::strlen(rider.name), 0u);
    runs.push_back(std::make_unique<RunRecorder>());
    runs.back()->loadAiLapsAndGhosts(3, 3, false, &rider);
    delays.push_back(runs.back()->startTime - 3.0f);  // the files' start time is 3 s
    EXPECT_EQ(runs.back()->driven, &rider);
  }
  EXPECT_EQ(names.size(), 3u);
  std::sort(delays.begin(), delays.end());
  EXPECT_NEAR(delays[0], 0.0f, 1e-5f);
  EXPECT_NEAR(delays[1], 0.05f, 1e-5f);
  EXPECT_NEAR(delays[2], 0.10f, 1e-5f);
  for (int32_t lap = 0; lap < 3; ++lap) {
    std::set<int32_t> files;
    for (const auto& r : runs) files.insert(idOfSample(*r, lap * 40 + 20));
    EXPECT_EQ(files.size(), 3u) << "lap " << lap;
  }
  // Three joined laps of 40 samples and the trailing one; the run ends at its last sample's clock.
  const RunRecorder& r = *runs[0];
  EXPECT_EQ(r.sampleCount(), 121);
  EXPECT_EQ(r.markCount(), 6);
  float last = 0.0f;
  r.decodeSample(120, &last, nullptr, nullptr, true);
  EXPECT_FLOAT_EQ(r.runEndTime, last);
  EXPECT_LT(r.bestFileTime, 1.0e9f);
}

TEST_F(AiLaps, NamesComeFromTheDifficultysGroupAndAGhostRaceHasItsGhost) {
  for (int32_t level : {0, 6}) {
    resetGhostNames();
    gAiDifficulty = level;
    std::set<std::string> names;
    for (int32_t i = 0; i < 12; ++i) {  // more riders than the group has names: never past it
      GameObject rider;
      pickGhostRiderName(&rider);
      names.insert(rider.name);
    }
    std::set<std::string> group;
    for (int32_t i = 0; i < kAiRiderNameGroup; ++i) group.insert(getAiRiderName(level * kAiRiderNameGroup + i));
    EXPECT_EQ(names, group) << "level " << level;
  }
  gGhostRace = 1;
  GameObject ghost;
  pickGhostRiderName(&ghost);
  EXPECT_STREQ(ghost.name, "Ghost Rider");
  for (int32_t i = 0; i < kAiRiderNameCount; ++i) EXPECT_LE(std::strlen(getAiRiderName(i)), 16u);
}

TEST_F(AiLaps, JoinedLapsMeetOnAnEvenTimeStepAlongTheLineBetweenTheirEnds) {
  // One lap whose end lies 500 units away from its start: the join jumps unless smoothed.
  writeLap("1.dat", lapBytes(5.0f, 1, 40, 0));
  mount();
  RunRecorder r;
  r.loadAiLapsAndGhosts(1, 2, false, nullptr);
  ASSERT_EQ(r.sampleCount(), 81);
  const int32_t w = 40, b = w - 8, a = w + 8;
  float tb, ta;
  Vector3 pb, pa;
  float angles[3];
  r.decodeSample(b, &tb, &pb, angles, false);
  r.decodeSample(a, &ta, &pa, angles, false);
  // The laps run along +x, so the join travels back along -x: every rewritten sample heads the way
  // from the sample before it to the one after it in time.
  for (int32_t i = b; i <= a; ++i) {
    float t;
    Vector3 p, from, to;
    r.decodeSample(i, &t, &p, angles, false);
    const float u = static_cast<float>(i - b) / 16.0f;
    EXPECT_NEAR(t, tb + (ta - tb) * u, 0.0011f) << "sample " << i;
    if (i == b || i == a) continue;
    r.decodeSample(i <= w ? i - 1 : i, nullptr, &from, nullptr, false);
    r.decodeSample(i <= w ? i : i + 1, nullptr, &to, nullptr, false);
    EXPECT_NEAR(angles[0], std::atan2(-(to.x - from.x), to.y - from.y), 0.02f) << "sample " << i;
  }
  Vector3 pw;
  r.decodeSample(w, nullptr, &pw, angles, false);
  EXPECT_NEAR(pw.x, (pb.x + pa.x) / 2.0f, 1.0f);
  // The trailing sample: half a second past the last, on along the last step.
  float t80, t79;
  Vector3 p80, p79;
  r.decodeSample(80, &t80, &p80, angles, false);
  r.decodeSample(79, &t79, &p79, angles, false);
  EXPECT_NEAR(t80 - t79, 0.5f, 0.0011f);
  EXPECT_NEAR(p80.x - p79.x, 400.0f, 1.0f);  // 100 units a sample of 0.125 s, for 0.5 s
}

TEST_F(AiLaps, AJoinWithFewerThanEightSamplesOnASideIsLeftAsItIs) {
  writeLap("1.dat", lapBytes(5.0f, 1, 6, 0));
  mount();
  RunRecorder r;
  r.loadAiLapsAndGhosts(1, 2, false, nullptr);
  ASSERT_EQ(r.sampleCount(), 13);
  Vector3 p;
  r.decodeSample(6, nullptr, &p, nullptr, false);
  EXPECT_FLOAT_EQ(p.x, 1000.0f);  // the second lap's first sample, untouched
}

// Lap folders and files the loader refuses or limits: the rider gets the run it can, nothing is read
// or written outside the buffers.
TEST_F(AiLaps, BadLapFoldersAndFilesAreRefusedOrLimited) {
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> files;
    int32_t laps;
    int32_t samples;  // of the loaded run (0: no run)
  };
  auto withCount = [](std::vector<uint8_t> bytes, int at, int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  std::vector<uint8_t> truncated = lapBytes(9.0f, 1);
  truncated.resize(20);
  std::vector<uint8_t> cut = lapBytes(9.0f, 1);
  cut.resize(cut.size() - 1);
  const Case cases[] = {
      {"no files", {}, 3, 0},
      {"samples above the capacity", {withCount(lapBytes(9.0f, 1), 12, 21601)}, 1, 0},
      {"a negative event count", {withCount(lapBytes(9.0f, 1), 16, -1)}, 1, 0},
      {"marks above the capacity", {withCount(lapBytes(9.0f, 1), 20, 361)}, 1, 0},
      {"counts beyond the file", {withCount(lapBytes(9.0f, 1), 12, 41)}, 1, 0},
      {"one byte short", {cut}, 1, 0},
      {"a truncated header", {truncated}, 1, 0},
      {"an empty file", {std::vector<uint8_t>{}}, 1, 0},
      // A lap so long that three do not fit: two are joined (and the trailing sample).
      {"three long laps", {lapBytes(9.0f, 1, 8000)}, 3, 16001},
      {"events that overflow", {lapBytes(9.0f, 1, 10, 0, 6000)}, 3, 21},
  };
  for (const Case& c : cases) {
    unmount();
    std::filesystem::remove_all(laps_);
    std::filesystem::create_directories(laps_);
    for (size_t i = 0; i < c.files.size(); ++i) writeLap(std::to_string(i) + ".dat", c.files[i]);
    mount();
    RunRecorder r;
    r.loadAiLapsAndGhosts(1, c.laps, false, nullptr);
    EXPECT_EQ(r.sampleCount(), c.samples) << c.what;
    EXPECT_LE(r.eventCount(), kRunMaxEvents) << c.what;
    // A rider without a run stands: no velocity, the end reached at once.
    if (c.samples == 0) {
      Vector3 at{5.0f, 6.0f, 7.0f}, velocity{1.0f, 1.0f, 1.0f};
      OrientedObject o;
      gGameClock = 1.0f;
      r.followStep(&at, &o, &velocity);
      EXPECT_FLOAT_EQ(at.x, 5.0f) << c.what;
      EXPECT_FLOAT_EQ(velocity.x, 0.0f) << c.what;
      EXPECT_FALSE(r.readMark()) << c.what;
      int32_t kind, argument;
      EXPECT_EQ(r.readEvent(&kind, &argument), -1) << c.what;
      gGameClock = 0.0f;
    }
  }
  // A refused lap after good ones ends the run there; refused first, there is no run.
  unmount();
  std::filesystem::remove_all(laps_);
  std::filesystem::create_directories(laps_);
  writeLap("0.dat", lapBytes(30.0f, 1));
  writeLap("1.dat", withCount(lapBytes(10.0f, 2), 12, 50));
  mount();
  std::set<int32_t> outcomes;
  for (int32_t n = 0; n < 40; ++n) {
    resetAiStartSlots(1);
    RunRecorder r;
    r.loadAiLapsAndGhosts(0, 3, false, nullptr);
    outcomes.insert(r.sampleCount());
  }
  EXPECT_TRUE(outcomes.count(0) == 1 && outcomes.size() >= 2);
  for (int32_t count : outcomes) EXPECT_TRUE(count == 0 || count == 41 || count == 81 || count == 121) << count;
}

TEST_F(AiLaps, AFolderOfMoreThan128LapsUsesTheFirst128) {
  // 129 files; the last one in folder order is the fastest and would head the top window.
  for (int32_t i = 0; i < 129; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "lap%03d.dat", i);
    writeLap(name, lapBytes(i == 128 ? 1.0f : 200.0f - static_cast<float>(i), i == 128 ? 99 : 1, 3, 0));
  }
  mount();
  for (int32_t n = 0; n < 50; ++n) {
    RunRecorder r;
    r.loadAiLapsAndGhosts(6, 9, false, nullptr);
    ASSERT_EQ(r.sampleCount(), 9 * 3 + 1);
    for (int32_t i = 0; i < r.sampleCount(); ++i) ASSERT_NE(idOfSample(r, i), 99);
  }
}

}  // namespace
