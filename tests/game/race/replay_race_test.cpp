// A replay in the real program (race_program_fixture.h, 1/30-s passes of the main loop): a three-lap
// single race on Bear Junction, the local racer on the autopilot and three computer riders on their AI
// laps, is recorded and written; the file read back holds the recorded poses, and played, every frame
// draws each racer at the pose the recording has for the clock, the game events and rider events happen
// again at their times, laps and standings come out the same and the end of the recording is reached;
// the rewind key and the restart from -30 s give the same poses again (the race is the one the
// recorded-runs tests read, observed_race.h, run once per process). A one-lap race recorded twice gives
// the same file byte for byte. A short race in which the local racer crashes and is put back plays back
// with the rider events as they were raised (-1 arguments included) and every racer where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/hud_overlays.h"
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
#include "game/sim/fsm_rider.h"
#include "game/sim/sim_hooks.h"
#include "platform/paths.h"
#include "tests/game/race/observed_race.h"
#include "tests/game/support/race_autopilot.h"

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

// Where and when the live race put each racer back (rider event 12 is raised once the sled is placed),
// in order.
struct PutBack {
  qv_Pos pose;
  float clock;
};
std::map<int32_t, std::vector<PutBack>> gPutBackPoses;

class ReplayRace : public race_testing::ObservedRace {
 protected:
  void TearDown() override {
    gSimHooks.readReplayRiderEvent = savedReadHook_;
    race_testing::ObservedRace::TearDown();
  }

  bool (*savedReadHook_)(int32_t, int32_t*, int32_t*) = nullptr;

  // Reads the saved race and starts its playback, logging each rider event the replay hands out into
  // gRiderLog; a failure ends the program's run.
  bool startPlayback() {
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
      return false;
    }
    return true;
  }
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
      gGameSettings.training_maxplayers = 1;  // the single-play page's choice now: none of it is the replay's
      if (!startPlayback()) return;
      // The replay's racers are the file's four: the status panel's "of" digit counts them (it read 1).
      EXPECT_EQ(gRace.racerCount, 4);
      EXPECT_EQ(race_testing::hudSlot(kHudRacerCount).texture, hudMediumDigit(4));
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

// A two-racer race, the local racer on the autopilot, crashed by the script a few seconds after the
// start; once it has been put back and has ridden for a while the replay is written. Played back, the
// rider events come again with their codes and arguments (the crash's -1s among them), and every racer
// is drawn at the pose of the recording for the clock, frame by frame (the frame that puts the crashed
// racer back included): at the clocks where the live race took a sample, at the pose the live race
// recorded there.
TEST_F(ReplayRace, ACrashAndARespawnPlayBackAsTheyWereRidden) {
  constexpr float kCrashAt = 4.0f;
  constexpr float kRiddenAfterControl = 3.0f;
  RaceSeen live;
  gRiderLog = &live.riderEvents;
  gPutBackPoses.clear();
  {
    race_testing::RaceAutopilot autopilot;
    uint32_t startPass = 0;
    float controlAt = -1.0f;
    bool crashed = false, written = false;
    gScript = [&](uint32_t pass) {
      if (startPass == 0) {
        savedRecordHook_ = gSimHooks.recordReplayRiderEvent;
        gSimHooks.recordReplayRiderEvent = [](int32_t slot, int32_t code, int32_t argument) {
          gRiderLog->push_back(RiderEventSeen{slot, code, argument, gGameClock});
          if (code == kRiderEventPlaced) gPutBackPoses[slot].push_back(PutBack{gRacersBySlot[slot]->instance.pos, gGameClock});
          recordReplayRiderEventOfSlot(slot, code, argument);
        };
        gGameSettings.training_difficulty = 6;
        gReplayRecording = 1;
        if (!race_testing::startTrainingRace(2, 1)) {
          ADD_FAILURE() << "race start";
          gQuitGame = 1;
          return;
        }
        startPass = pass;
        platform::advanceClock(59.0);
        return;
      }
      if (gRaceRunning == 0 || gLocalPlayer == nullptr || pass - startPass > kPassLimit || written) {
        if (!written) ADD_FAILURE() << "the race ended before its replay was written, at " << gGameClock;
        autopilot.release();
        gQuitGame = 1;
        return;
      }
      if (gGameClock >= 0.0f) autopilot.step(gLocalPlayer);
      if (!crashed && gGameClock >= kCrashAt) {
        crashed = true;
        riderMachine(gLocalPlayer)->SendEvent(6, 0);
      }
      for (const RiderEventSeen& e : live.riderEvents) {
        if (controlAt < 0.0f && e.slot == gLocalPlayer->slot && e.code == kRiderEventControl) controlAt = e.clock;
      }
      if (controlAt >= 0.0f && gGameClock >= controlAt + kRiddenAfterControl) {
        written = true;
        live.replayRiderEvents = live.riderEvents;
        for (int32_t slot = 0; slot < kReplaySlots; ++slot) {
          const ReplayTrack& t = gReplayStore.racers[slot];
          if (t.samples != nullptr) live.samples[slot].assign(t.samples, t.samples + t.count);
        }
        int32_t code = -1;
        EXPECT_TRUE(writeReplayFile("Saved games\\race.bin", &code)) << replayResultText(code);
        autopilot.release();
        gQuitGame = 1;
        return;
      }
      platform::advanceClock(kPass);
    };
    EXPECT_EQ(runRace(kPassLimit), 0);
    gScript = nullptr;
    gSimHooks.recordReplayRiderEvent = savedRecordHook_;
    ASSERT_TRUE(written) << "the crashed racer was never given control back";
  }
  std::vector<int32_t> raised;
  for (const RiderEventSeen& e : live.replayRiderEvents) raised.push_back(e.code);
  ASSERT_NE(std::find(raised.begin(), raised.end(), kRiderEventCrash), raised.end());
  ASSERT_NE(std::find(raised.begin(), raised.end(), kRiderEventPlaced), raised.end());

  // ---- Playback ----
  RaceSeen played;
  gRiderLog = &played.riderEvents;
  uint32_t startPass = 0;
  int32_t poseChecks = 0, liveChecks = 0, putBacks = 0;
  bool wasOnRun[kReplaySlots] = {};
  gScript = [&](uint32_t pass) {
    if (startPass == 0) {
      if (!startPlayback()) return;
      startPass = pass;
      platform::advanceClock(59.0);
      return;
    }
    if (gRaceRunning == 0 || pass - startPass > kPassLimit || gReplayFinished != 0) {
      gQuitGame = 1;
      return;
    }
    for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
      const bool onRun = r->sim.onScriptedPath != 0 || wasOnRun[r->slot];
      wasOnRun[r->slot] = r->sim.onScriptedPath != 0;
      if (!replaySlotPresent(r->slot) || onRun) continue;
      Vector3 at;
      OrientedObject o;
      ASSERT_TRUE(InterpolateReplaySample(r, 0.0f, &at, &o));
      const qv_Pos& drawn = r->instance.pos;
      // In the frame that puts a racer back it is drawn where the live race put it (and where the
      // recording has it), not where the playback's own placement would set it: within what it moves
      // on from there in the up to 10 ms by which the file's hundredths of a second (truncated) move the
      // put-back (the playback's frames need not fall on the live ones; a sled set down on a slope
      // drops some 100 units a second).
      const bool putBack = std::any_of(played.riderEvents.rbegin(), played.riderEvents.rend(), [&](const RiderEventSeen& e) {
        return e.clock == gGameClock && e.slot == r->slot && e.code == kRiderEventPlaced;
      });
      if (putBack) {
        std::vector<PutBack>& poses = gPutBackPoses[r->slot];
        ASSERT_FALSE(poses.empty()) << "slot " << int(r->slot) << " put back at " << gGameClock << " only in the replay";
        const qv_Pos was = poses.front().pose;
        const float putAt = poses.front().clock;
        poses.erase(poses.begin());
        // The live recording's sample taken as the racer was put back, and its speed on to the next.
        const std::vector<ReplaySample>& samples = live.samples[r->slot];
        const auto put = std::find_if(samples.begin(), samples.end(), [&](const ReplaySample& s) { return s.time == putAt; });
        ASSERT_NE(put, samples.end()) << "slot " << int(r->slot) << ": no sample where it was put back at " << putAt;
        float speed = 0.0f;
        if (put + 1 != samples.end() && put[1].time > put->time) {
          const float dx = static_cast<float>(put[1].x - put->x), dy = static_cast<float>(put[1].y - put->y),
                      dz = static_cast<float>(put[1].z - put->z);
          speed = std::sqrt(dx * dx + dy * dy + dz * dz) / (put[1].time - put->time);
        }
        const float reach = 1.0f + speed * 0.0101f;
        EXPECT_NEAR(drawn.x, was.x, reach) << "slot " << int(r->slot) << " put back at " << gGameClock;
        EXPECT_NEAR(drawn.y, was.y, reach) << "slot " << int(r->slot) << " put back at " << gGameClock;
        EXPECT_NEAR(drawn.z, was.z, reach) << "slot " << int(r->slot) << " put back at " << gGameClock;
        for (int k = 0; k < 3; ++k) {
          EXPECT_LE(angleGap(drawn.angles[k], was.angles[k]), 64)
              << "slot " << int(r->slot) << " angle " << k << " put back at " << gGameClock;
        }
        ++putBacks;
      }
      EXPECT_NEAR(drawn.x, at.x, 1.0f) << "slot " << int(r->slot) << " at " << gGameClock;
      EXPECT_NEAR(drawn.y, at.y, 1.0f) << "slot " << int(r->slot) << " at " << gGameClock;
      EXPECT_NEAR(drawn.z, at.z, 1.0f) << "slot " << int(r->slot) << " at " << gGameClock;
      const int32_t angles[3] = {radiansToAngle16(o.yaw), radiansToAngle16(o.pitch), radiansToAngle16(o.roll)};
      for (int k = 0; k < 3; ++k) {
        EXPECT_LE(angleGap(drawn.angles[k], angles[k]), 64) << "slot " << int(r->slot) << " angle " << k << " at " << gGameClock;
      }
      ++poseChecks;
      // At the clocks where the live race took a sample, the racer is drawn where the live race had it,
      // within what it moves in the up to 10 ms by which the file's hundredths of a second (truncated) move
      // a sample.
      const std::vector<ReplaySample>& samples = live.samples[r->slot];
      const auto was = std::find_if(samples.begin(), samples.end(),
                                    [](const ReplaySample& s) { return std::fabs(s.time - gGameClock) < 0.0005f; });
      if (was == samples.end()) continue;
      float speed = 0.0f;  // units a second, the faster of the steps into and out of the sample
      for (const auto step : {was - 1, was + 1}) {
        if (step < samples.begin() || step >= samples.end()) continue;
        const float dt = std::fabs(step->time - was->time);
        const float dx = static_cast<float>(step->x - was->x), dy = static_cast<float>(step->y - was->y),
                    dz = static_cast<float>(step->z - was->z);
        if (dt > 0.0f) speed = std::fmax(speed, std::sqrt(dx * dx + dy * dy + dz * dz) / dt);
      }
      const float reach = 1.0f + speed * 0.0101f;
      EXPECT_NEAR(drawn.x, static_cast<float>(was->x), reach) << "slot " << int(r->slot) << " at " << gGameClock;
      EXPECT_NEAR(drawn.y, static_cast<float>(was->y), reach) << "slot " << int(r->slot) << " at " << gGameClock;
      EXPECT_NEAR(drawn.z, static_cast<float>(was->z), reach) << "slot " << int(r->slot) << " at " << gGameClock;
      ++liveChecks;
    }
    platform::advanceClock(kPass);
  };
  EXPECT_EQ(runRace(kPassLimit), 0);
  gScript = nullptr;
  EXPECT_GT(poseChecks, 2 * 30 * 5);
  EXPECT_GT(liveChecks, 2 * 8 * 5);
  EXPECT_GE(putBacks, 1);

  // The same rider events of each racer, with their arguments, at the same times.
  std::map<int32_t, std::vector<RiderEventSeen>> before, after;
  for (const RiderEventSeen& e : live.replayRiderEvents) before[e.slot].push_back(e);
  for (const RiderEventSeen& e : played.riderEvents) after[e.slot].push_back(e);
  for (const auto& [slot, events] : before) {
    const std::vector<RiderEventSeen>& again = after[slot];
    ASSERT_GE(again.size(), events.size()) << "slot " << slot;
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(again[i].code, events[i].code) << "slot " << slot << " event " << i;
      EXPECT_EQ(again[i].argument, events[i].argument) << "slot " << slot << " event " << i << " code " << events[i].code;
      EXPECT_NEAR(again[i].clock, std::fmax(events[i].clock, 0.0f), kPass + 0.002f) << "slot " << slot << " event " << i;
    }
  }
}

}  // namespace
