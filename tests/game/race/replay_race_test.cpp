// A replay in the real program (race_program_fixture.h, 1/30-s passes of the main loop): a three-lap
// single race on Bear Junction, the local racer on the autopilot and three computer riders on their AI
// laps, is recorded and written; the file read back holds the recorded poses, and played, every frame
// draws each racer at the pose the recording has for the clock, the game events and rider events happen
// again at their times, laps and standings come out the same and the end of the recording is reached;
// the rewind key and the restart from -30 s give the same poses again (the race is the one the
// recorded-runs tests read, observed_race.h, run once per process). A one-lap race recorded twice gives
// the same file byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_setup.h"
#include "game/race/race_start.h"
#include "game/race/race_state.h"
#include "game/race/replay_file.h"
#include "game/race/replay_playback.h"
#include "game/race/run_recorder.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/angles.h"
#include "game/sim/sim_hooks.h"
#include "platform/paths.h"
#include "tests/game/race/observed_race.h"

namespace {

using race_testing::gRiderLog;
using race_testing::gScript;
using race_testing::kPass;
using race_testing::PerformedEvent;
using race_testing::RaceSeen;
using race_testing::RaceSpec;
using race_testing::RiderEventSeen;

constexpr uint32_t kPassLimit = race_testing::kObservedPassLimit;
constexpr int kRewindKey = 64;          // F6
constexpr float kPlayedAfterRewind = 2.0f;
constexpr float kPlayedAfterRestart = 10.0f;  // from -6 s: the start runs, then a few seconds of racing

// The angle between two 16-bit angles, in angle units.
int32_t angleGap(int32_t a, int32_t b) { return std::abs(static_cast<int16_t>(static_cast<uint16_t>(a - b))); }

class ReplayRace : public race_testing::ObservedRace {
 protected:
  void TearDown() override {
    gSimHooks.readReplayRiderEvent = savedReadHook_;
    race_testing::ObservedRace::TearDown();
  }

  bool (*savedReadHook_)(int32_t, int32_t*, int32_t*) = nullptr;
};

TEST_F(ReplayRace, ARecordedRaceWrittenReadAndPlayedHappensAgainAsItWas) {
  const RaceSeen& first = fourRacersThreeLaps();
  ASSERT_GT(first.replayFile.size(), kReplayHeaderSize);
  ASSERT_TRUE(platform::createFolder("Saved games"));
  ASSERT_TRUE(platform::writeWholeFile("Saved games\\race.bin", first.replayFile.data(), first.replayFile.size()));
  EXPECT_EQ(first.replayFile[120 + 40], 3) << "three computer riders";
  EXPECT_EQ(first.replayFile[120 + 39], 4);
  ASSERT_FALSE(first.replayEvents.empty());
  EXPECT_EQ(first.replayRiderEvents.size(), readLe32(first.replayFile.data() + 60)) << "every rider event is in the file";

  // ---- Playback ----
  RaceSeen played;
  gRiderLog = &played.riderEvents;
  std::map<std::pair<int32_t, float>, Vector3> poses;  // (slot, clock): where the racer was drawn
  uint32_t startPass = 0, finishedPass = 0, rewindKeyPass = 0, rewoundPass = 0, restartPass = 0;
  int32_t gameEventsPlayed = 0, poseChecks = 0, rewindChecks = 0, fileSamples = 0;
  float lastClock = -1000.0f, rewoundFrom = 0.0f;
  const GameEventNode* oldest = nullptr;
  bool wasOnRun[kReplaySlots] = {};
  gScript = [&](uint32_t pass) {
    if (startPass == 0) {
      savedReadHook_ = gSimHooks.readReplayRiderEvent;
      gSimHooks.readReplayRiderEvent = [](int32_t slot, int32_t* code, int32_t* argument) {
        int32_t ms = 0;
        const bool due = slot >= 0 && slot < 8 && ReadReplayRiderEvent(gRacersBySlot[slot], code, argument, &ms) >= 0;
        if (due) gRiderLog->push_back(RiderEventSeen{slot, *code, *argument, gGameClock});
        return due;
      };
      gReplayRecording = 0;
      int32_t code = -1;
      if (!readReplayFile("Saved games\\race.bin", &code) || !InitNewGame()) {
        ADD_FAILURE() << "replay start: " << replayResultText(code);
        gQuitGame = 1;
        return;
      }
      // The file holds every recorded pose: at each stored sample's time the replay gives the pose that
      // was recorded there, within the file's resolution.
      for (const auto& [slot, recorded] : first.samples) {
        const ReplayTrack& t = gReplayStore.racers[slot];
        ASSERT_EQ(t.count, static_cast<int32_t>(recorded.size())) << "slot " << slot;
        for (int32_t i = 0; i < t.count; ++i) {
          const ReplaySample& was = recorded[static_cast<size_t>(i)];
          Vector3 at;
          OrientedObject o;
          ASSERT_TRUE(InterpolateReplaySample(gRacersBySlot[slot], t.samples[i].time - gGameClock, &at, &o));
          EXPECT_NEAR(t.samples[i].time, was.time, 0.011f) << "slot " << slot << " sample " << i;  // hundredths
          EXPECT_NEAR(at.x, static_cast<float>(was.x), 1.0f) << "slot " << slot << " sample " << i;
          EXPECT_NEAR(at.y, static_cast<float>(was.y), 1.0f) << "slot " << slot << " sample " << i;
          EXPECT_NEAR(at.z, static_cast<float>(was.z), 1.0f) << "slot " << slot << " sample " << i;
          const int32_t angles[3] = {radiansToAngle16(o.yaw), radiansToAngle16(o.pitch), radiansToAngle16(o.roll)};
          for (int k = 0; k < 3; ++k) EXPECT_LE(angleGap(angles[k], was.angles[k]), 64) << "slot " << slot << " sample " << i;
          ++fileSamples;
        }
      }
      oldest = gGameEventQueue.performed.head;
      while (oldest != nullptr && oldest->next != nullptr) oldest = oldest->next;
      startPass = pass;
      platform::advanceClock(59.0);
      return;
    }
    const bool over = restartPass != 0 && gGameClock > -6.0f + kPlayedAfterRestart;
    if (gRaceRunning == 0 || pass - startPass > kPassLimit || over) {
      gQuitGame = 1;
      return;
    }
    EXPECT_EQ(gReplayPlaying, 1);
    // The game events played in this pass, oldest first.
    for (; gameEventsPlayed < gReplayStore.gameEventsPlayed && oldest != nullptr; ++gameEventsPlayed, oldest = oldest->prev) {
      const GameEvent& e = *oldest->event;
      played.events.push_back(PerformedEvent{e.kind, e.source, e.target, e.value1, e.value2, e.value3, e.value4, gGameClock});
    }
    // Every present racer off its start run was drawn at the recording's pose for the clock. A racer
    // whose start run ended within the frame stood where the run left it.
    for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
      const bool onRun = r->sim.onScriptedPath != 0 || wasOnRun[r->slot];
      wasOnRun[r->slot] = r->sim.onScriptedPath != 0;
      if (!replaySlotPresent(r->slot) || onRun) continue;
      Vector3 at;
      OrientedObject o;
      ASSERT_TRUE(InterpolateReplaySample(r, 0.0f, &at, &o));
      const qv_Pos& drawn = r->instance.pos;
      EXPECT_NEAR(drawn.x, at.x, 1.0f) << "slot " << int(r->slot) << " at " << gGameClock;
      EXPECT_NEAR(drawn.y, at.y, 1.0f) << "slot " << int(r->slot) << " at " << gGameClock;
      EXPECT_NEAR(drawn.z, at.z, 1.0f) << "slot " << int(r->slot) << " at " << gGameClock;
      const int32_t angles[3] = {radiansToAngle16(o.yaw), radiansToAngle16(o.pitch), radiansToAngle16(o.roll)};
      for (int k = 0; k < 3; ++k) {
        EXPECT_LE(angleGap(drawn.angles[k], angles[k]), 64) << "slot " << int(r->slot) << " angle " << k << " at " << gGameClock;
      }
      const Vector3 where{drawn.x, drawn.y, drawn.z};
      if (rewindKeyPass == 0) {
        poses[{r->slot, gGameClock}] = where;
        ++poseChecks;
      } else if (auto seen = poses.find({r->slot, gGameClock}); seen != poses.end()) {
        EXPECT_EQ(where.x, seen->second.x) << "rewound, slot " << int(r->slot) << " at " << gGameClock;
        EXPECT_EQ(where.y, seen->second.y);
        EXPECT_EQ(where.z, seen->second.z);
        ++rewindChecks;
      }
    }
    if (rewindKeyPass == 0 && gReplayFinished != 0 && finishedPass == 0) {
      // The end of the recording: the rewind key goes back 30 s.
      finishedPass = pass;
      race_testing::snapshotStandings(played);
      race_testing::tap(kRewindKey, true);
      rewindKeyPass = pass;
      rewoundFrom = gGameClock;
    } else if (rewindKeyPass != 0 && restartPass == 0 && gGameClock < rewoundFrom - 1.0f) {
      EXPECT_NEAR(gGameClock, rewoundFrom - 30.0f, 0.2f);
      EXPECT_EQ(gReplayFinished, 0);
      rewoundFrom = -1000.0f;
      rewoundPass = pass;
      lastClock = -1000.0f;
    } else if (rewoundPass != 0 && pass == rewoundPass + 5) {
      race_testing::tap(kRewindKey, false);  // held a few frames: one rewind (the clock never goes back again)
    } else if (rewoundPass != 0 && restartPass == 0 && pass - rewoundPass > static_cast<uint32_t>(30.0f * kPlayedAfterRewind)) {
      // Played again from -30 s: the clock starts at -6 s.
      ResetPlayersForRun(-30.0f);
      EXPECT_FLOAT_EQ(gGameClock, -6.0f);
      EXPECT_EQ(gReplayFinished, 0);
      restartPass = pass;
      lastClock = -1000.0f;
    }
    EXPECT_GE(gGameClock, lastClock);
    lastClock = gGameClock;
    platform::advanceClock(kPass);
  };
  EXPECT_EQ(runRace(kPassLimit + 30 * 30), 0);
  gScript = nullptr;

  EXPECT_NE(finishedPass, 0u) << "the end of the recording was reached";
  EXPECT_EQ(rewoundFrom, -1000.0f) << "the rewind key went back";
  EXPECT_NE(restartPass, 0u) << "the replay was restarted";
  EXPECT_GT(poseChecks, 1000);
  EXPECT_GT(rewindChecks, 100);
  // Each slot of the race had its samples in the file.
  EXPECT_EQ(first.samples.size(), 8u);
  int32_t withSamples = 0;
  for (const auto& [slot, samples] : first.samples) withSamples += samples.empty() ? 0 : 1;
  EXPECT_EQ(withSamples, 4);
  EXPECT_GT(fileSamples, 4 * 8 * 60);
  // The same game events at the same times.
  ASSERT_GE(played.events.size(), first.replayEvents.size() - 2);
  for (size_t i = 0; i < first.replayEvents.size() && i < played.events.size(); ++i) {
    EXPECT_TRUE(race_testing::samePayload(first.replayEvents[i], played.events[i]))
        << "event " << i << " kind " << int(first.replayEvents[i].kind);
    EXPECT_NEAR(played.events[i].clock, first.replayEvents[i].clock, kPass + 0.001f) << "event " << i;
  }
  // The same rider events of each racer at the same times.
  std::map<int32_t, std::vector<RiderEventSeen>> before, after;
  for (const RiderEventSeen& e : first.replayRiderEvents) before[e.slot].push_back(e);
  for (const RiderEventSeen& e : played.riderEvents) after[e.slot].push_back(e);
  for (const auto& [slot, events] : before) {
    const std::vector<RiderEventSeen>& again = after[slot];
    ASSERT_GE(again.size(), events.size()) << "slot " << slot;
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(again[i].code, events[i].code) << "slot " << slot << " event " << i;
      EXPECT_EQ(again[i].argument, events[i].argument);
      EXPECT_NEAR(again[i].clock, std::fmax(events[i].clock, 0.0f), kPass + 0.002f) << "slot " << slot << " event " << i;
    }
  }
  EXPECT_EQ(played.laps, first.laps);
  EXPECT_EQ(played.standings, first.standings);
}

// The same race recorded twice in one process, from the same generator seed, gives the same file.
TEST_F(ReplayRace, TheSameRaceRecordedTwiceGivesTheSameFile) {
  RaceSpec spec;
  spec.laps = 1;
  spec.localStartDelay = 0.0f;
  spec.recordReplay = true;
  spec.quitWhenReplayWritten = true;
  const RaceSeen first = race(spec);
  const RaceSeen second = race(spec);
  ASSERT_GT(first.replayFile.size(), kReplayHeaderSize);
  EXPECT_FALSE(first.replayEvents.empty());
  ASSERT_EQ(second.replayFile.size(), first.replayFile.size());
  size_t differ = 0;
  while (differ < first.replayFile.size() && first.replayFile[differ] == second.replayFile[differ]) ++differ;
  EXPECT_EQ(differ, first.replayFile.size()) << "the files differ first at byte " << differ;
}

}  // namespace
