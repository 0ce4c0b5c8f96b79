// A three-lap single race on Bear Junction through the real program, the local racer alone, driven by
// the test autopilot: the race is begun in the main loop's pass hook and from then on run by the main
// loop alone, in 1/30-s passes of the manual clock, with the autopilot's keys arriving as SDL events,
// until the race end's bookkeeping returns to the menus. The performed game events and the sled's pose
// are recorded every frame; two runs from the same generator seed repeat them bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_handlers.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_limits.h"
#include "game/race/run_recorder.h"
#include "game/race/race_state.h"
#include "game/race/highscore_files.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/world/checkpoints.h"
#include "platform/paths.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"
#include "tests/support/test_paths.h"

namespace {

using race_testing::bodyOf;
using race_testing::gScript;
using race_testing::kPass;
using race_testing::startTrainingRace;

constexpr int kLaps = 3;
constexpr uint32_t kPassLimit = 30 * 120;  // two minutes of race time

// The sled's pose after a frame, compared bit for bit.
struct Pose {
  float clock;
  float x, y, z, yaw, pitch, roll;
};

struct RaceRecord {
  std::vector<GameEvent> events;  // performed, in sequence order
  std::vector<Pose> poses;        // every frame from the race clock 0 on
  std::string trace;              // the autopilot's view, for reading
  int32_t gateCount = 0;
  uint8_t slot = 0;
  int16_t laps = 0;
  uint8_t finished = 0;
  float lastGateTime = 0.0f, bestLap = 0.0f;
  float overClock = -1.0f;    // the race clock of the frame that declared the race over
  float overTime = 0.0f;      // and its real time
  float endTime = -1.0f;      // the real time of the frame that did the race end's bookkeeping
  int16_t screen = 0;         // the front end after it
  int16_t subPage = 0;
  uint8_t menuActive = 0, raceRunning = 1;
  size_t highscoreInserts = 0;
  bool bestRaceSaved = false;
  int exitCode = -1;
};

// The events numbered since the last call, oldest first.
void collectPerformed(std::vector<GameEvent>& out) {
  std::vector<GameEvent> fresh;
  const int32_t seen = static_cast<int32_t>(out.size());
  for (GameEventNode* n = gGameEventQueue.performed.head; n != nullptr && n->event->sequence >= seen; n = n->next) {
    fresh.push_back(*n->event);
  }
  out.insert(out.end(), fresh.rbegin(), fresh.rend());
}

class ThreeLaps : public race_testing::RaceProgram {
 protected:
  void SetUp() override {
    RaceProgram::SetUp();
    useSmallestScreen();
    drawWithoutPixelWork();
  }
  RaceRecord runThreeLaps();
};

// One race: begun in the pass hook, then the autopilot's keys each frame until the finish, then the
// race runs on until its end returns to the menus.
RaceRecord ThreeLaps::runThreeLaps() {
  RaceRecord record;
  race_testing::RaceAutopilot autopilot;
  uint32_t startPass = 0;
  platform::removeFile("HighScores\\Bear Junction");
  gScript = [&](uint32_t pass) {
    if (startPass == 0) {
      if (!startTrainingRace(1, kLaps)) {
        ADD_FAILURE() << "race start";
        gQuitGame = 1;
        return;
      }
      startPass = pass;
      record.gateCount = gCheckPointList != nullptr ? gCheckPointList->getCount() : 0;
      platform::advanceClock(59.0);  // on to the countdown
      return;
    }
    GameObject* me = gLocalPlayer;
    if (gRaceRunning == 0 || me == nullptr || pass - startPass > kPassLimit) {
      // The race end's bookkeeping ran in this pass's race frame.
      if (gRaceRunning != 0 || me == nullptr) ADD_FAILURE() << "no race end within " << kPassLimit << " passes";
      record.endTime = gFrameTime;
      record.screen = gGameScreen;
      record.subPage = gGameSubPage;
      record.menuActive = gMenuActive;
      record.raceRunning = gRaceRunning;
      HighscoreFile highscores;
      loadHighscoreFile("Bear Junction", &highscores);
      record.highscoreInserts = highscores.slots.size();
      record.bestRaceSaved = platform::fileExists("Best Races\\Bear Junction\\2.best_races.dat");
      autopilot.release();
      gQuitGame = 1;
      return;
    }
    platform::advanceClock(kPass);
    collectPerformed(record.events);
    if (gRace.raceOver != 0 && record.overClock < 0.0f) {
      record.overClock = gGameClock;
      record.overTime = gRace.raceOverTime;
    }
    if (gGameClock < 0.0f) return;
    const PhysicalObject* body = bodyOf(me);
    record.poses.push_back(Pose{gGameClock, body->position.x, body->position.y, body->position.z, body->yaw,
                                body->pitch, body->roll});
    char line[200];
    std::snprintf(line, sizeof line, "%.3f %.1f %.1f %.3f %.1f gate %d lap %d err %.2f keys %d %d\n", gGameClock,
                  body->position.x, body->position.y, body->yaw, std::hypot(body->velocity.x, body->velocity.y),
                  me->nextGate, me->laps, autopilot.headingError(), autopilot.throttle() ? 1 : 0,
                  autopilot.steering());
    record.trace += line;
    record.slot = me->slot;
    record.laps = me->laps;
    record.finished = me->finished;
    record.lastGateTime = me->lastGateTime;
    record.bestLap = me->bestLap;
    // Driven until the finish; the keys go up then.
    if (me->finished != 0) {
      autopilot.release();
    } else {
      autopilot.step(me);
    }
  };
  record.exitCode = runRace(kPassLimit);
  gScript = nullptr;
  return record;
}

std::string traceFile(const char* name) {
  const std::string folder = std::filesystem::path(testing_support::sampleRoot()).parent_path().string() + "/traces";
  std::filesystem::create_directories(folder);
  return folder + "/" + name;
}

std::vector<uint8_t> storedForm(const std::vector<GameEvent>& events) {
  std::vector<uint8_t> bytes;
  for (const GameEvent& e : events) {
    uint8_t record[kGameEventRecordSize];
    writeGameEventRecord(e, record);
    bytes.insert(bytes.end(), record, record + kGameEventRecordSize);
  }
  return bytes;
}

TEST_F(ThreeLaps, TheAutopilotRacesThreeLapsFromTheStartToTheRaceEndAndTwoRunsRepeatBitForBit) {
  const RaceRecord first = runThreeLaps();
  std::ofstream(traceFile("three_laps.txt")) << first.trace;
  EXPECT_EQ(first.exitCode, 0);
  ASSERT_EQ(first.gateCount, 8);
  // A gate event for every gate of every lap, in order, for the local racer; the laps' times from the
  // finish gate's events.
  std::vector<int32_t> gates, expected;
  std::vector<float> lapTimes;
  float lapStart = 0.0f;
  for (const GameEvent& e : first.events) {
    if (e.kind != 6) continue;
    EXPECT_EQ(e.target, first.slot);
    gates.push_back((e.value1 + 500) / 1000);
    if (gates.back() == first.gateCount - 1) {
      lapTimes.push_back(gateEventTime(&e) - lapStart);
      lapStart = gateEventTime(&e);
    }
  }
  for (int lap = 0; lap < kLaps; ++lap) {
    for (int32_t g = 0; g < first.gateCount; ++g) expected.push_back(g);
  }
  EXPECT_EQ(gates, expected);
  EXPECT_EQ(first.laps, kLaps);
  EXPECT_EQ(first.finished, 1);
  ASSERT_EQ(lapTimes.size(), static_cast<size_t>(kLaps));
  EXPECT_FLOAT_EQ(first.bestLap, *std::min_element(lapTimes.begin(), lapTimes.end()));
  EXPECT_FLOAT_EQ(first.lastGateTime, lapStart);
  // The race limits: one first-finisher and one all-finished event, nothing else.
  std::vector<uint8_t> limits;
  for (const GameEvent& e : first.events) {
    if (e.kind == 10) limits.push_back(e.reason);
  }
  EXPECT_EQ(limits, (std::vector<uint8_t>{kLimitFirstFinisher, kLimitAllFinished}));
  // Over in the first frame 5 s past the finish; the bookkeeping in the first frame 5 s of real time
  // after that, back to the single-race results page with one highscore and one best race.
  EXPECT_GT(first.overClock, first.lastGateTime + 5.0f);
  EXPECT_LE(first.overClock, first.lastGateTime + 5.0f + kPass + 0.001f);
  EXPECT_GT(first.endTime - first.overTime, 5.0f);
  EXPECT_LE(first.endTime - first.overTime, 5.0f + kPass + 0.001f);
  EXPECT_EQ(first.screen, 13);
  EXPECT_EQ(first.subPage, 1);
  EXPECT_EQ(first.menuActive, 1);
  EXPECT_EQ(first.raceRunning, 0);
  EXPECT_EQ(first.highscoreInserts, 2u);  // the race entry and the best-lap entry
  EXPECT_TRUE(first.bestRaceSaved);

  // The same seed, the same keys: the same events at the same times and the same pose every frame.
  const RaceRecord second = runThreeLaps();
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_TRUE(storedForm(first.events) == storedForm(second.events));
  ASSERT_EQ(first.poses.size(), second.poses.size());
  for (size_t i = 0; i < first.poses.size(); ++i) {
    ASSERT_EQ(std::memcmp(&first.poses[i], &second.poses[i], sizeof(Pose)), 0) << "frame " << i;
  }
}

}  // namespace
