// The run recorder on its own: recording by frame time, the best race kept or replaced by its time,
// the file a lap count picks, the ghost's run, and playback: the lead-in, due events, pause and resume,
// delay penalties and the end of the run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game/race/run_files.h"
#include "game/race/racer_pool.h"
#include "game/racer/game_object.h"
#include "tests/game/race/run_files_fixture.h"
#include "tests/game/world/collision_test_support.h"

namespace {

using run_files_testing::lapBytes;
using run_files_testing::RunFiles;

class RunRecorderTest : public RunFiles {
 protected:
  void SetUp() override {
    RunFiles::SetUp();
    initRacerObject(&me);
    me.slot = 5;
    gLocalPlayer = &me;
  }
  void TearDown() override {
    gLocalPlayer = nullptr;
    RunFiles::TearDown();
  }
  // Records `frames` frames of 1/60 s from clock `from` moving along x at 600 units a second.
  void drive(RunRecorder& r, int32_t frames, float from = 0.0f) {
    for (int32_t i = 0; i < frames; ++i) {
      gFrameTime = 100.0f + static_cast<float>(i) / 60.0f;
      gGameClock = from + static_cast<float>(i) / 60.0f;
      r.recordSample(Vector3{static_cast<float>(i) * 10.0f, 0.0f, 100.0f}, OrientedObject{});
    }
  }
  std::vector<uint8_t> stored(int32_t number) {
    std::vector<uint8_t> bytes;
    platform::readWholeFile("Best Races\\Bear Junction\\" + std::to_string(number) + ".best_races.dat", bytes);
    return bytes;
  }
  GameObject me;
};

TEST_F(RunRecorderTest, ASampleEveryIntervalOfFrameTimeEventsAndMarksAtTheirClock) {
  RunRecorder r;
  r.restart(0.125f);
  EXPECT_FALSE(r.hasStarted());
  gGameClock = -2.0f;
  EXPECT_EQ(r.recordEvent(5, 3), 1);  // before the first sample: held at time 0
  r.recordMark();
  drive(r, 60);  // one second of 60 frames: samples at 0, 0.133, ... (8 in all)
  EXPECT_TRUE(r.hasStarted());
  EXPECT_EQ(r.sampleCount(), 8);
  float t1;
  r.decodeSample(1, &t1, nullptr, nullptr, false);
  EXPECT_NEAR(t1, 8.0f / 60.0f, 0.002f);
  float time;
  int32_t kind, argument;
  decodeRunEvent(r.eventRecord(0), &time, &kind, &argument);
  EXPECT_EQ(time, 0.0f);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(argument, 3);
  EXPECT_EQ(decodeRunMark(r.markRecord(0)), 0.0f);  // no start time yet
  gGameClock = 2.5f;
  r.recordMark();
  EXPECT_NEAR(decodeRunMark(r.markRecord(1)), 2.5f, 0.001f);
  // Full buffers take nothing more.
  for (int32_t i = 0; i < kRunMaxEvents + 5; ++i) r.recordEvent(1, 1);
  EXPECT_EQ(r.eventCount(), kRunMaxEvents);
  EXPECT_EQ(r.recordEvent(1, 1), 0);
  for (int32_t i = 0; i < kRunMaxMarks + 5; ++i) r.recordMark();
  EXPECT_EQ(r.markCount(), kRunMaxMarks);
}

// A race's run keeps race clock times (its ghost plays it from time origin 0 and must pass each gate
// when the run did); an AI lap counts from its first sample.
TEST_F(RunRecorderTest, ARaceIsRecordedOnTheRaceClockAndAnAiLapFromItsStart) {
  const struct {
    uint8_t aiLaps;
    float firstSample, mark;
  } cases[] = {{0, 0.03f, 2.5f}, {1, 0.0f, 2.47f}};
  for (const auto& c : cases) {
    gRecordAiLaps = c.aiLaps;
    RunRecorder r;
    r.restart(0.125f);
    drive(r, 60, 0.03f);
    gGameClock = 2.5f;
    r.recordMark();
    gRecordAiLaps = 0;
    float first = -1.0f;
    r.decodeSample(0, &first, nullptr, nullptr, false);
    EXPECT_NEAR(first, c.firstSample, 0.0011f) << int(c.aiLaps);
    EXPECT_NEAR(decodeRunMark(r.markRecord(0)), c.mark, 0.0011f) << int(c.aiLaps);
  }
}

TEST_F(RunRecorderTest, TheBestRaceIsKeptUnlessTheNewTimeIsNoBetter) {
  struct Step {
    float time;
    float storedAfter;
  };
  // The first race is stored; a slower one keeps it; an equal one replaces it; a faster one too.
  const Step steps[] = {{60.0f, 60.0f}, {61.0f, 60.0f}, {60.0f, 60.0f}, {55.5f, 55.5f}};
  int32_t slot = 1;
  for (const Step& s : steps) {
    RunRecorder r;
    r.restart(0.125f);
    drive(r, 30);
    me.lastGateTime = s.time;
    me.slot = static_cast<uint8_t>(slot);
    r.save("best_races", true);
    const std::vector<uint8_t> bytes = stored(2);
    RunFileHeader h;
    ASSERT_EQ(readRunFileHeader(bytes.data(), bytes.size(), true, &h), RunFileError::kNone);
    EXPECT_FLOAT_EQ(h.time, s.storedAfter);
    if (s.time <= s.storedAfter) {
      EXPECT_EQ(h.slot, slot);  // written by this race
      EXPECT_EQ(r.sampleCount(), 0);  // and emptied for the next
    } else {
      EXPECT_EQ(r.sampleCount(), 4);  // kept: nothing written
    }
    ++slot;
  }
}

TEST_F(RunRecorderTest, TheLapCountPicksTheBestRaceFileAndOtherCountsHaveNone) {
  const struct {
    int16_t laps;
    int32_t number;
  } cases[] = {{1, 1}, {3, 2}, {5, 3}, {9, 4}, {2, 0}, {7, 0}, {60, 0}};
  for (const auto& c : cases) {
    std::filesystem::remove_all(root_ + "/Best Races");
    gRaceLapCount = c.laps;
    RunRecorder r;
    r.restart(0.125f);
    drive(r, 30);
    me.lastGateTime = 40.0f;
    r.save("best_races", true);
    for (int32_t n = 1; n <= 4; ++n) EXPECT_EQ(!stored(n).empty(), n == c.number) << c.laps << " laps, file " << n;
    // The ghost of that lap count reads it back (a lap count without a file gives no run).
    resetAiStartSlots(1);
    RunRecorder ghost;
    ghost.loadAiLapsAndGhosts(0, c.laps, true, nullptr);
    EXPECT_EQ(ghost.sampleCount(), c.number != 0 ? 4 : 0) << c.laps << " laps";
  }
  // A venue outside the level table gets no file.
  std::strcpy(gGameSettings.training_venue, "Nowhere");
  gRaceLapCount = 3;
  std::filesystem::remove_all(root_ + "/Best Races");
  RunRecorder r;
  r.restart(0.125f);
  drive(r, 30);
  r.save("best_races", true);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/Best Races"));
}

TEST_F(RunRecorderTest, AGhostReplaysTheBestRaceFromItsSlotWithoutRampOrBrakes) {
  RunRecorder r;
  r.restart(0.125f);
  drive(r, 120);
  me.lastGateTime = 2.0f;
  me.slot = 6;
  r.save("best_races", true);
  gGhostRace = 1;
  GameObject rider;
  initRacerObject(&rider);
  RunRecorder ghost;
  ghost.loadAiLapsAndGhosts(0, 3, true, &rider);
  EXPECT_EQ(ghost.sampleCount(), 15);
  EXPECT_EQ(ghost.ghostStartSlot, 6);
  EXPECT_FLOAT_EQ(ghost.timeScale, 1.0f);
  EXPECT_FLOAT_EQ(ghost.startTime, 0.0f);
  EXPECT_FLOAT_EQ(ghost.getRampRemaining(), -1.0f);
  EXPECT_FLOAT_EQ(ghost.bestFileTime, 2.0f);
  // On the clock it is where the race was; the brake is never touched.
  ghost.setStartPose(Vector3{0.0f, 0.0f, 100.0f}, OrientedObject{});
  rider.controls.brake = 7;
  Vector3 at, velocity;
  OrientedObject o;
  for (int32_t i = 1; i <= 45; ++i) {
    gGameClock = static_cast<float>(i) / 30.0f;
    at = Vector3{};
    ghost.followStep(&at, &o, &velocity);
  }
  EXPECT_NEAR(at.x, 900.0f, 2.0f);
  EXPECT_EQ(rider.controls.brake, 7);
  EXPECT_FLOAT_EQ(ghost.getRampRemaining(), -1.0f);
  // Without a best race the ghost has no run and stands.
  std::filesystem::remove_all(root_ + "/Best Races");
  RunRecorder none;
  none.loadAiLapsAndGhosts(0, 3, true, &rider);
  EXPECT_EQ(none.sampleCount(), 0);
  at = Vector3{1.0f, 2.0f, 3.0f};
  velocity = Vector3{9.0f, 9.0f, 9.0f};
  none.followStep(&at, &o, &velocity);
  EXPECT_FLOAT_EQ(at.x, 1.0f);
  EXPECT_FLOAT_EQ(velocity.x, 0.0f);
  EXPECT_TRUE(none.reachedEnd());
}

// A run of samples along x at `speed` units a second from `first` on, every 0.125 s.
void loadLine(RunRecorder& r, float firstTime, float firstX, float speed, int32_t samples, float startTime = 0.0f) {
  std::vector<uint8_t> s(static_cast<size_t>(samples) * kRunSampleBytes);
  for (int32_t i = 0; i < samples; ++i) {
    RunSample x;
    x.time = firstTime + static_cast<float>(i) * 0.125f;
    x.x = firstX + speed * static_cast<float>(i) * 0.125f;
    x.angles[0] = -1.5708f;
    encodeRunSample(x, s.data() + i * kRunSampleBytes);
  }
  RunFileHeader h;
  h.samples = samples;
  h.startTime = startTime;
  const std::vector<uint8_t> bytes = composeRunFile(h, true, s.data(), nullptr, nullptr);
  ASSERT_TRUE(r.loadGhostBytes(bytes.data(), bytes.size()));
  r.timeOrigin = r.startTime;
  r.ghost = true;
  r.resetPlayback();
}

TEST_F(RunRecorderTest, AShortLeadInMeetsTheFirstSampleAtItsTimeAtTheSpeedItCanReach) {
  // Start pose 2000 behind the first sample (t0 = 3 s, the run then at 800 a second): the lead-in
  // would accelerate for less than 2 s, so it runs at d / (t0 - 1) = 1000 a second.
  RunRecorder r;
  loadLine(r, 3.0f, 1000.0f, 800.0f, 40);
  r.setStartPose(Vector3{-1000.0f, 0.0f, 0.0f}, OrientedObject{});
  Vector3 at, velocity;
  OrientedObject o;
  float previous = -1000.0f;
  for (int32_t i = 1; i <= 90; ++i) {
    gGameClock = static_cast<float>(i) / 30.0f;
    at = Vector3{previous, 0.0f, 0.0f};
    r.followStep(&at, &o, &velocity);
    if (i == 75) {
      EXPECT_NEAR(velocity.x, 1000.0f, 1.0f) << "constant speed after 2 s";
    }
    EXPECT_TRUE(r.isAtFirstSample());
    previous = at.x;
  }
  EXPECT_NEAR(at.x, 1000.0f, 0.5f);  // at 3 s: the first sample
  EXPECT_NEAR(o.yaw, -1.5708f, 0.01f);
  // Identical points never give inf or NaN: the rider holds its start pose.
  RunRecorder same;
  loadLine(same, 3.0f, 0.0f, 0.0f, 10);
  same.setStartPose(Vector3{0.0f, 0.0f, 0.0f}, OrientedObject{});
  gGameClock = 1.0f;
  at = Vector3{};
  same.followStep(&at, &o, &velocity);
  EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(velocity.x));
  EXPECT_FLOAT_EQ(at.x, 0.0f);
}

TEST_F(RunRecorderTest, EventsAreHandedOutWhenDueAndSayWhenAnotherIsDueToo) {
  RunRecorder r;
  const std::vector<uint8_t> lap = lapBytes(5.0f, 1, 10, 0, 3, 0.0f);  // events at 0, 0.5 and 1.0 s
  ASSERT_TRUE(appendRunFile(r, lap.data(), lap.size(), false, 0.0f, false, 0, nullptr, nullptr, nullptr));
  r.timeOrigin = 0.0f;
  r.resetPlayback();
  int32_t kind, argument;
  gGameClock = 0.0f;
  EXPECT_EQ(r.readEvent(&kind, &argument), -1);  // not yet below the clock
  gGameClock = 0.6f;
  EXPECT_EQ(r.readEvent(&kind, &argument), 1);  // the next is due too
  EXPECT_EQ(argument, 0);
  EXPECT_EQ(r.readEvent(&kind, &argument), 0);
  EXPECT_EQ(argument, 1);
  EXPECT_EQ(r.readEvent(&kind, &argument), -1);
  r.markPaused();
  gGameClock = 5.0f;
  EXPECT_EQ(r.readEvent(&kind, &argument), -1);  // paused
}

TEST_F(RunRecorderTest, AFallPausesTheRunAndTheResumeRampsItUpOverTwoSeconds) {
  RunRecorder r;
  loadLine(r, 0.0f, 0.0f, 600.0f, 200);
  r.ghost = false;
  r.resetPlayback();
  Vector3 at, velocity;
  OrientedObject o;
  auto frame = [&](float clock) {
    gGameClock = clock;
    at = Vector3{};
    r.followStep(&at, &o, &velocity);
  };
  for (int32_t i = 1; i <= 30; ++i) frame(static_cast<float>(i) / 30.0f);  // the start ramp (0.5 s)
  EXPECT_LE(r.getRampRemaining(), 0.0f);
  Vector3 where;
  OrientedObject heading;
  r.pause(&where, &heading);
  EXPECT_TRUE(r.isPaused());
  const float held = where.x;
  frame(2.0f);
  EXPECT_FLOAT_EQ(velocity.x, 0.0f);  // still while paused
  const float origin = r.timeOrigin;
  r.resume();
  EXPECT_FLOAT_EQ(r.timeOrigin, origin + (2.0f - 1.0f));  // the pause's length
  int32_t frames = 0;
  while (r.getRampRemaining() > 0.0f && frames < 200) {
    frame(2.0f + static_cast<float>(++frames) / 30.0f);
  }
  EXPECT_NEAR(static_cast<float>(frames) / 30.0f, 2.0f, 0.05f);
  EXPECT_GT(at.x, held);
}

TEST_F(RunRecorderTest, ADelayPenaltyMovesTheRunAndWaitsItsIntervalBeforeTheNext) {
  RunRecorder r;
  loadLine(r, 0.0f, 0.0f, 600.0f, 20);
  const float origin = r.timeOrigin;
  struct Step {
    float clock;
    float originAfter;
  };
  const Step steps[] = {{1.0f, 0.2f}, {1.2f, 0.2f}, {1.31f, 0.4f}, {1.5f, 0.4f}};
  for (const Step& s : steps) {
    gGameClock = s.clock;
    r.applyDelayPenalty(0.3f);
    EXPECT_NEAR(r.timeOrigin - origin, s.originAfter, 1e-5f) << "at " << s.clock;
  }
  r.markPaused();
  gGameClock = 9.0f;
  r.applyDelayPenalty(0.3f);
  EXPECT_NEAR(r.timeOrigin - origin, 0.4f, 1e-5f);  // not while paused
}

TEST_F(RunRecorderTest, PlayLooksAheadWithoutMovingThePlaybackAndMarksComeDue) {
  RunRecorder r;
  const std::vector<uint8_t> lap = lapBytes(5.0f, 1, 40, 2, 0, 0.0f);  // marks at 0.5 and 1.0 s
  ASSERT_TRUE(appendRunFile(r, lap.data(), lap.size(), false, 0.0f, false, 0, nullptr, nullptr, nullptr));
  r.timeOrigin = 0.0f;
  r.ghost = true;  // no start ramp
  r.resetPlayback();
  gGameClock = 1.0f;
  Vector3 at{}, velocity;
  OrientedObject o;
  r.followStep(&at, &o, &velocity);
  EXPECT_NEAR(at.x, 1800.0f, 1.0f);  // 100 a sample of 0.125 s
  const int32_t cursor = r.sampleCursor();
  Vector3 ahead;
  r.play(&ahead, &o, 0.4f);
  EXPECT_NEAR(ahead.x, 1800.0f + 320.0f, 1.0f);
  EXPECT_EQ(r.sampleCursor(), cursor);
  EXPECT_FLOAT_EQ(r.timeOrigin, 0.0f);
  EXPECT_TRUE(r.readMark());
  EXPECT_FALSE(r.readMark());  // 1.0 is not below the clock
  gGameClock = 1.01f;
  float passed = 0.0f;
  EXPECT_TRUE(r.readMark(&passed));
  EXPECT_NEAR(passed, 1.0f, 0.0005f);  // the mark's own clock, not the frame's that found it
  // Past the last sample: the end, standing on it.
  gGameClock = 30.0f;
  r.followStep(&at, &o, &velocity);
  EXPECT_TRUE(r.reachedEnd());
  EXPECT_NEAR(at.x, 1000.0f + 39 * 100.0f, 1.0f);
}

TEST_F(RunRecorderTest, TheLookAheadProbeBrakesForAnObstacleAndHoldsTheRiderBack) {
  collision_testing::resetCollisionWorld();
  // A wall across the way 1000 ahead of a rider at the origin facing +y (half its probe's length).
  collision_testing::makeObject({collision_testing::tri({-50, 1000, 0}, {50, 1000, 0}, {50, 1000, 100}),
                                 collision_testing::tri({-50, 1000, 0}, {50, 1000, 100}, {-50, 1000, 100})},
                                CO_LAYER_B);
  coBuildRecursiveBoundingBoxes();
  GameObject rider;
  initRacerObject(&rider);
  rider.collisionMask = CO_LAYER_B;
  DynamicOrientedPositionObject body;
  body.position = Vector3{0.0f, 0.0f, 30.0f};
  rider.body = &body;
  RunRecorder r;
  loadLine(r, 0.0f, 0.0f, 600.0f, 40);
  r.ghost = false;
  r.resetPlayback();
  r.rampRemaining = -1.0f;  // no start ramp: only the probe moves the run
  r.driven = &rider;
  const float origin = r.timeOrigin;
  Vector3 at, velocity;
  OrientedObject o;
  gGameClock = 0.5f;
  r.followStep(&at, &o, &velocity);
  EXPECT_FLOAT_EQ(r.brakeTimer, 0.5f);
  EXPECT_NEAR(r.timeOrigin - origin, (1.0f - 1000.0f / 1500.0f) * gFrameStep, 1e-4f);
  // The next frame holds the brake and counts its timer down; without the wall it lets go in time.
  collision_testing::resetCollisionWorld();
  gGameClock += gFrameStep;
  r.followStep(&at, &o, &velocity);
  EXPECT_EQ(rider.controls.brake, 1);
  EXPECT_NEAR(r.brakeTimer, 0.5f - gFrameStep, 1e-5f);
  for (int32_t i = 0; i < 20; ++i) {
    gGameClock += gFrameStep;
    r.followStep(&at, &o, &velocity);
  }
  EXPECT_EQ(rider.controls.brake, 0);
  rider.body = nullptr;
}

TEST_F(RunRecorderTest, WithTheAiLapSwitchALapIsWrittenUnderItsDurationAndReadsBack) {
  RunRecorder r;
  r.restart(0.125f);
  // The recording begins at the finish line: the first lap's save has one sample and the marks of the
  // gates before it; it writes nothing and the next lap starts afresh.
  for (int32_t i = 0; i < 8; ++i) r.recordMark();
  drive(r, 1);
  r.save("ai_recorded_data", false);
  EXPECT_EQ(r.sampleCount(), 0);
  EXPECT_EQ(r.markCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/LEVELS"));
  drive(r, 60);
  gGameClock = 17.25f;
  r.recordMark();
  r.save("ai_recorded_data", false);
  EXPECT_EQ(r.sampleCount(), 0);
  EXPECT_FLOAT_EQ(r.timeOrigin, 17.25f);
  const std::string path = aiLapFilePath("ai_recorded_data", 17.25f);
  EXPECT_EQ(path, "LEVELS\\Bear Junction\\Aidata\\Laps\\ai_recorded_data(17.250000).dat");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::readWholeFile(path, bytes));
  RunFileHeader h;
  ASSERT_EQ(readRunFileHeader(bytes.data(), bytes.size(), false, &h), RunFileError::kNone);
  EXPECT_FLOAT_EQ(h.time, 17.25f);
  EXPECT_EQ(h.samples, 7);  // the frame of the first sample is within the interval of the dropped one
  EXPECT_EQ(h.marks, 1);
}

}  // namespace
