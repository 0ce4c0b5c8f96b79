// A single race on Bear Junction through the real program (race_program_fixture.h, 1/30-s passes of the
// main loop), computer riders at difficulty 6 on their AI laps and the local racer on the autopilot from
// a given race clock on, seen pass by pass: the performed game events with their clocks, the rider
// events, each racer's kind, name, start, gates, laps and finish; with a replay recorded, the replay
// file written once the race has been over for a second, with the store's samples and the standings
// then; the venue's best-race file after the run.
//
// The three-lap race of four with the local racer setting off 15 s late (the computer riders finish
// first; a single race is over 5 s after the local racer's finish) is read by the replay tests and the
// recorded-runs tests alike: it is run once per process, by the first test that asks, and run on to the
// race end after its replay is written.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_state.h"
#include "game/race/replay_file.h"
#include "game/race/replay_store.h"
#include "game/race/run_recorder.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "platform/paths.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"

namespace race_testing {

// A game event as it was performed, with the clock of the pass that performed it.
struct PerformedEvent {
  uint8_t kind, source, target;
  int32_t value1, value2, value3;
  float value4;
  float clock;
};
inline bool samePayload(const PerformedEvent& a, const PerformedEvent& b) {
  return std::tie(a.kind, a.source, a.target, a.value1, a.value2, a.value3) ==
             std::tie(b.kind, b.source, b.target, b.value1, b.value2, b.value3) &&
         a.value4 == b.value4;
}

struct RiderEventSeen {
  int32_t slot, code, argument;
  float clock;
};

struct RacerSeen {
  int32_t kind = -1;
  std::vector<int32_t> gates;  // performed gate passages, in order
  int16_t laps = 0;
  uint8_t finished = 0;
  float lastGateTime = 0.0f;
  float lastMarkClock = 0.0f;  // a computer rider's last gate mark on the game clock, as its run plays
  bool startPose = false;   // its recorder had a start pose by the race clock 0
  bool braked = false;      // its brake control was ever held by the run
  std::string name;
  float startX = 0.0f;      // its body's x on the last pass before the race clock 0
};

struct RaceSeen {
  std::vector<PerformedEvent> events;
  std::vector<RiderEventSeen> riderEvents;
  std::map<int32_t, RacerSeen> racers;  // by slot
  int32_t localSlot = -1;
  float finishTime = 0.0f;  // the local racer's last gate time
  bool ended = false;       // the race end returned to the menus
  std::vector<uint8_t> bestRace;  // the venue's best-race file after the run (empty when none)
  // With a replay recorded: what was recorded up to the moment the file was written, and the file.
  std::vector<PerformedEvent> replayEvents;
  std::vector<RiderEventSeen> replayRiderEvents;
  std::map<int32_t, std::pair<int16_t, uint8_t>> laps;  // slot: laps, finished
  std::vector<int32_t> standings;                       // slots, front runner first
  std::vector<uint8_t> replayFile;
  std::map<int32_t, std::vector<ReplaySample>> samples;  // by slot: the store's samples when it was written
};

struct RaceSpec {
  int32_t racers = 4;
  int32_t laps = 3;
  float localStartDelay = 15.0f;
  bool ghost = false;
  bool recordAiLaps = false;
  bool recordReplay = false;
  bool quitWhenReplayWritten = false;  // else on to the race end
  std::function<void()> beforeStart;
};

inline constexpr uint32_t kObservedPassLimit = 30 * 200;
inline constexpr float kReplayKeptAfterOver = 1.0f;  // the replay is written this long after the race is over
inline constexpr const char* kBestRaceFile = "Best Races\\Bear Junction\\2.best_races.dat";

// The rider events go on their way to the replay store through this log (the hooks take no context).
inline std::vector<RiderEventSeen>* gRiderLog = nullptr;

inline void snapshotStandings(RaceSeen& seen) {
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) seen.laps[r->slot] = {r->laps, r->finished};
  seen.standings.clear();
  for (int32_t p = 1; p <= 8; ++p) {
    if (GameObject* r = gRacerList.racerAt(p)) seen.standings.push_back(r->slot);
  }
}

class ObservedRace : public RaceProgram {
 protected:
  void SetUp() override {
    RaceProgram::SetUp();
    useSmallestScreen();
    drawWithoutPixelWork();
  }
  void TearDown() override {
    gSimHooks.recordReplayRiderEvent = savedRecordHook_;
    gRiderLog = nullptr;
    gRecordAiLaps = 0;
    gReplayRecording = 0;
    RaceProgram::TearDown();
  }

  RaceSeen race(const RaceSpec& spec) {
    RaceSeen seen;
    // The local racer's autopilot lets its arrow keys go ahead of its line: swinging across it, the
    // sled came wide into the south-west bend on its second lap, struck the gate's outer post and was
    // thrown among the firs west of the course, where it stuck against a trunk.
    AutopilotSettings steady;
    steady.yawLead = 0.2f;
    RaceAutopilot autopilot(steady);
    uint32_t startPass = 0;
    int32_t performed = 0;
    float overClock = -1.0f;
    bool written = false;
    gRiderLog = &seen.riderEvents;
    savedRecordHook_ = gSimHooks.recordReplayRiderEvent;
    gScript = [&](uint32_t pass) {
      if (startPass == 0) {
        // The hooks are the program's once it has started: the rider events are logged on their way.
        savedRecordHook_ = gSimHooks.recordReplayRiderEvent;
        gSimHooks.recordReplayRiderEvent = [](int32_t slot, int32_t code, int32_t argument) {
          gRiderLog->push_back(RiderEventSeen{slot, code, argument, gGameClock});
          recordReplayRiderEventOfSlot(slot, code, argument);
        };
        gGameSettings.training_difficulty = 6;
        gGameSettings.ghost_mode = spec.ghost ? 1 : 0;
        gRecordAiLaps = spec.recordAiLaps ? 1 : 0;
        gReplayRecording = spec.recordReplay ? 1 : 0;
        if (spec.beforeStart) spec.beforeStart();
        if (!startTrainingRace(spec.racers, spec.laps)) {
          ADD_FAILURE() << "race start";
          gQuitGame = 1;
          return;
        }
        startPass = pass;
        platform::advanceClock(59.0);
        return;
      }
      if (gRaceRunning == 0 || gLocalPlayer == nullptr || pass - startPass > kObservedPassLimit) {
        seen.ended = gRaceRunning == 0;
        if (spec.recordReplay && !written) ADD_FAILURE() << "the race ended before its replay was written";
        autopilot.release();
        gQuitGame = 1;
        return;
      }
      // The events performed since the last pass, newest first in the list.
      std::vector<PerformedEvent> fresh;
      for (GameEventNode* n = gGameEventQueue.performed.head; n != nullptr && n->event->sequence >= performed;
           n = n->next) {
        const GameEvent& e = *n->event;
        fresh.push_back(PerformedEvent{e.kind, e.source, e.target, e.value1, e.value2, e.value3, e.value4, gGameClock});
      }
      if (!fresh.empty()) performed = gGameEventQueue.performed.head->event->sequence + 1;
      seen.events.insert(seen.events.end(), fresh.rbegin(), fresh.rend());
      if (spec.recordReplay && !written) {
        if (gRace.raceOver != 0 && overClock < 0.0f) overClock = gGameClock;
        if (overClock >= 0.0f && gGameClock >= overClock + kReplayKeptAfterOver) {
          written = true;
          snapshotStandings(seen);
          seen.replayEvents = seen.events;
          seen.replayRiderEvents = seen.riderEvents;
          for (int32_t slot = 0; slot < kReplaySlots; ++slot) {
            const ReplayTrack& t = gReplayStore.racers[slot];
            if (t.samples != nullptr) seen.samples[slot].assign(t.samples, t.samples + t.count);
          }
          int32_t code = -1;
          EXPECT_TRUE(writeReplayFile("Saved games\\race.bin", &code)) << replayResultText(code);
          EXPECT_TRUE(platform::readWholeFile("Saved games\\race.bin", seen.replayFile));
          if (spec.quitWhenReplayWritten) {
            autopilot.release();
            gQuitGame = 1;
            return;
          }
        }
      }
      platform::advanceClock(kPass);
      seen.localSlot = gLocalPlayer->slot;
      for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
        RacerSeen& s = seen.racers[r->slot];
        s.kind = r->kind;
        s.laps = r->laps;
        s.finished = r->finished;
        s.lastGateTime = r->lastGateTime;
        s.name = r->name;
        if (gGameClock < 0.0f && r->body != nullptr) s.startX = r->body->position.x;
        if (r->kind == kRacerComputer && r->runRecorder != nullptr) {
          if (gGameClock <= 0.2f && r->runRecorder->hasStartPose()) s.startPose = true;
          if (r->controls.brake != 0) s.braked = true;
          const RunRecorder& run = *r->runRecorder;
          if (run.markCount() > 0) {
            s.lastMarkClock = decodeRunMark(run.markRecord(run.markCount() - 1)) * run.timeScale + run.timeOrigin;
          }
        }
      }
      if (gLocalPlayer->finished != 0) {
        seen.finishTime = gLocalPlayer->lastGateTime;
        autopilot.release();
      } else if (gGameClock >= spec.localStartDelay) {
        autopilot.step(gLocalPlayer);
      }
    };
    EXPECT_EQ(runRace(kObservedPassLimit), 0);
    gScript = nullptr;
    gSimHooks.recordReplayRiderEvent = savedRecordHook_;
    gRiderLog = nullptr;
    gRecordAiLaps = 0;
    for (const PerformedEvent& e : seen.events) {
      if (e.kind == 6) seen.racers[e.target].gates.push_back((e.value1 + 500) / 1000);
    }
    platform::readWholeFile(kBestRaceFile, seen.bestRace);
    return seen;
  }

  // The three-lap race of four with the late local start and its replay, run once per process.
  const RaceSeen& fourRacersThreeLaps() {
    static std::unique_ptr<RaceSeen> shared;
    if (shared == nullptr) {
      RaceSpec spec;
      spec.recordReplay = true;
      shared = std::make_unique<RaceSeen>(race(spec));
    }
    return *shared;
  }

  void (*savedRecordHook_)(int32_t, int32_t, int32_t) = nullptr;
};

}  // namespace race_testing
