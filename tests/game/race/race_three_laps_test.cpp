// A three-lap single race on Bear Junction through the real program, the local racer alone, driven by
// the test autopilot: the race is begun in the main loop's pass hook and from then on run by the main
// loop alone, in 1/30-s passes of the manual clock, with the autopilot's keys arriving as SDL events.
// The performed game events and the sled's pose are recorded every frame; two runs from the same
// generator seed repeat them bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_state.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/world/checkpoints.h"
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
  RaceRecord runThreeLaps();
};

// One race: begun in the pass hook, then the autopilot's keys each frame until a second after the
// finish.
RaceRecord ThreeLaps::runThreeLaps() {
  RaceRecord record;
  race_testing::RaceAutopilot autopilot;
  uint32_t startPass = 0;
  float finishClock = -1.0f;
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
    platform::advanceClock(kPass);
    GameObject* me = gLocalPlayer;
    if (me == nullptr || pass - startPass > kPassLimit) {
      ADD_FAILURE() << "no local racer, or no finish within " << kPassLimit << " passes";
      autopilot.release();
      gQuitGame = 1;
      return;
    }
    collectPerformed(record.events);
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
    if (me->finished != 0 && finishClock < 0.0f) finishClock = gGameClock;
    if (finishClock >= 0.0f && gGameClock > finishClock + 1.0f) {
      record.slot = me->slot;
      record.laps = me->laps;
      record.finished = me->finished;
      autopilot.release();
      gQuitGame = 1;
      return;
    }
    autopilot.step(me);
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

TEST_F(ThreeLaps, TheAutopilotRacesThreeLapsThroughEveryGateInOrderAndTwoRunsRepeatBitForBit) {
  const RaceRecord first = runThreeLaps();
  std::ofstream(traceFile("three_laps.txt")) << first.trace;
  EXPECT_EQ(first.exitCode, 0);
  ASSERT_EQ(first.gateCount, 8);
  // A gate event for every gate of every lap, in order, for the local racer.
  std::vector<int32_t> gates, expected;
  for (const GameEvent& e : first.events) {
    if (e.kind != 6) continue;
    EXPECT_EQ(e.target, first.slot);
    gates.push_back((e.value1 + 500) / 1000);
  }
  for (int lap = 0; lap < kLaps; ++lap) {
    for (int32_t g = 0; g < first.gateCount; ++g) expected.push_back(g);
  }
  EXPECT_EQ(gates, expected);
  EXPECT_EQ(first.laps, kLaps);
  EXPECT_EQ(first.finished, 1);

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
