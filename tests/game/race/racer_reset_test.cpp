// Racer reset, death and removal on racer records without a world: the race restarted from the
// countdown, a dead racer's restart time, and removal in single play, network races and replays.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/camera/camera_paths.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_hooks.h"
#include "game/race/run_recorder.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/race/racer_reset.h"
#include "game/race/team_setup.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/racer_frame_routines.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

namespace {

struct Session {
  bool host = false;
  bool inUse[8] = {};
  std::vector<int32_t> freed;
};
Session gSession;

class RacerReset : public ::testing::Test {
 protected:
  void SetUp() override {
    gSession = Session{};
    gRaceHooks = RaceHooks{};
    gNetworkGame = 0;
    gReplayPlaying = 0;
    gRace = RaceContext{};
    gFrameTime = 500.0f;
    gRace.raceStartTime = 300.0f;
    gGameClock = 200.0f;
    gPlayerList = nullptr;
    for (int i = 3; i >= 0; --i) {
      initRacerObject(&racers[i]);
      racers[i].slot = static_cast<uint8_t>(i);
      racers[i].kind = i == 0 ? kRacerLocal : i == 3 ? kRacerComputer : kRacerNetwork;
      racers[i].runRecorder = &recorders[i];
      insertRacer(&gPlayerList, &racers[i]);
      gSession.inUse[i] = true;
    }
    gLocalPlayer = &racers[0];
    gRace.racerCount = 4;
    buildRaceOrderList();
    indexRacersBySlot();
    ASSERT_TRUE(initGameEventPools());
    resetGameEvents();
  }
  void TearDown() override {
    gRaceHooks = RaceHooks{};
    gNetworkGame = 0;
    gReplayPlaying = 0;
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
    gRaceOrder = nullptr;
    for (GameObject*& e : gRacersBySlot) e = nullptr;
    gRace = RaceContext{};
    deleteTeamManagers();
    resetGameEvents();
  }
  void networkSession(bool host) {
    gNetworkGame = 1;
    gSession.host = host;
    gRaceHooks.isHost = [] { return gSession.host; };
    gRaceHooks.localSessionSlot = [] { return 0; };
    gRaceHooks.slotInUse = [](int32_t s) { return s >= 0 && s < 8 && gSession.inUse[s]; };
    gRaceHooks.freeSessionSlot = [](int32_t s) {
      gSession.freed.push_back(s);
      gSession.inUse[s] = false;
    };
    gRaceHooks.queueGameEventMessage = [](int32_t, const uint8_t*, int32_t) {};
  }
  std::vector<int> listed() const {
    std::vector<int> out;
    for (const GameObject* r = gPlayerList; r != nullptr; r = r->next) out.push_back(r->slot);
    return out;
  }
  GameObject racers[4];
  RunRecorder recorders[4];
};

TEST_F(RacerReset, ARestartPutsTheClockAtMinusSixAndEveryRacerBackAtTheStart) {
  setupFreeForAll();
  for (GameObject& r : racers) {
    r.laps = 2;
    r.nextGate = 5;
    r.bestLap = 20.0f;
    r.lastGateTime = 150.0f;
    r.finished = 1;
    r.crashing = 1;
    r.remoteDriven = 0;
    r.controls.steer = 0;
    r.sim.health = 12;
    ASSERT_TRUE(joinRacerToTeam(&r, 0, 0));
  }
  racers[1].teamMember->addScore(7);
  gRace.raceOver = 1;
  gRace.raceOverReason = 1;
  gRace.raceOverTime = 180.0f;
  gRace.raceFlagA = 1;
  gRace.pendingStart[0] = 2.0f;
  gRace.paused = 1;  // restarted from the in-race menu while paused
  resetRacersForRace();
  EXPECT_EQ(gRace.paused, 0) << "the restarted race runs";
  EXPECT_FLOAT_EQ(gGameClock, -6.0f);
  EXPECT_FLOAT_EQ(gRace.raceStartTime, gFrameTime + 6.0f);
  EXPECT_EQ(gRace.raceOver, 0);
  EXPECT_EQ(gRace.raceOverReason, 0);
  EXPECT_FLOAT_EQ(gRace.raceOverTime, 0.0f);
  EXPECT_EQ(gRace.raceFlagA, 0);
  EXPECT_FLOAT_EQ(gRace.pendingStart[0], 0.0f);
  for (const GameObject& r : racers) {
    SCOPED_TRACE(r.slot);
    EXPECT_EQ(r.laps, 0);
    EXPECT_EQ(r.nextGate, 0);
    EXPECT_FLOAT_EQ(r.bestLap, 99999.9f);
    EXPECT_FLOAT_EQ(r.previousBestLap, 99999.1f);
    EXPECT_FLOAT_EQ(r.lastGateTime, 0.0f);
    EXPECT_EQ(r.finished, 0);
    EXPECT_EQ(r.crashing, 0);
    EXPECT_EQ(r.sim.health, 100);
    EXPECT_EQ(r.stepCallback, &updateObjectSpeed);
    EXPECT_FLOAT_EQ(gStartRuns[r.slot].runEnd, gRace.raceStartTime);  // the countdown's start
    EXPECT_EQ(r.teamMember->score(), 0);
  }
  EXPECT_EQ(racers[3].remoteDriven, 1);  // the computer racer
  EXPECT_EQ(racers[1].remoteDriven, 0);
  // The local racer records afresh every 0.125 s; the others' runs go back to their start.
  EXPECT_FLOAT_EQ(recorders[0].sampleInterval, 0.125f);
  EXPECT_FALSE(recorders[0].hasStarted());
  EXPECT_TRUE(recorders[1].isAtFirstSample());
  EXPECT_EQ(gReplayState, 3);
  EXPECT_EQ(racers[1].teamMember->team()->getScore(), 0);
}

TEST_F(RacerReset, ADeadRacerRestartsFourSecondsAfterItsDeath) {
  GameObject& r = racers[2];
  r.controls.steer = 0;
  r.controls.pitch = 255;
  r.controls.throttle = 1.0f;
  r.controls.brake = 1;
  r.controls.actions[4] = 1;
  r.auxCallback = [](GameObject*) {};
  r.sim.health = 0;
  r.heldAtStart = 1;
  gStartRuns[2].runEnd = -1.0f;
  startPlayerDeath(&r, 100.0f);
  EXPECT_FLOAT_EQ(gStartRuns[2].runEnd - gRace.raceStartTime, 104.0f);
  EXPECT_EQ(r.controls.steer, 127);
  EXPECT_EQ(r.controls.pitch, 127);
  EXPECT_EQ(r.controls.roll, 127);
  EXPECT_FLOAT_EQ(r.controls.throttle, 0.0f);
  EXPECT_EQ(r.controls.brake, 0);
  EXPECT_EQ(r.controls.actions[4], 0);
  EXPECT_EQ(r.auxCallback, nullptr);
  EXPECT_EQ(r.sim.health, 100);
  // A replay already past the restart only lets the racer go.
  gReplayPlaying = 1;
  gGameClock = 110.0f;
  gStartRuns[2].runEnd = -1.0f;
  r.heldAtStart = 1;
  startPlayerDeath(&r, 100.0f);
  EXPECT_EQ(r.heldAtStart, 0);
  EXPECT_FLOAT_EQ(gStartRuns[2].runEnd, -1.0f);
  // Not yet past it: the restart as in a race.
  gGameClock = 103.0f;
  startPlayerDeath(&r, 100.0f);
  EXPECT_FLOAT_EQ(gStartRuns[2].runEnd - gRace.raceStartTime, 104.0f);
}

TEST_F(RacerReset, ANetworkRacerIsRemovedOnceAndAFreeSlotRemovesNothing) {
  networkSession(true);
  racers[1].targetRacer = &racers[2];
  racers[1].targetActive = 1;
  racers[2].sim.fullSimulation = 1;
  // The host has an unacknowledged event out to every peer.
  const int32_t freeResends = freeResendNodeCount();
  postGameEvent(3, 0, 0, 1, nullptr, 0.0f);
  ASSERT_EQ(freeResendNodeCount(), freeResends - 3);
  removePlayerObject(&racers[2]);
  EXPECT_EQ(listed(), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(gRace.racerCount, 3);
  EXPECT_EQ(racers[1].targetRacer, nullptr);
  EXPECT_EQ(racers[1].targetActive, 0);
  EXPECT_EQ(racers[2].sim.fullSimulation, 0);
  EXPECT_EQ(freeResendNodeCount(), freeResends - 2);
  EXPECT_EQ(gSession.freed, std::vector<int32_t>{2});
  // The removed racer is behind the racers still in the session.
  GameObject* last = gRaceOrder;
  while (last->orderNext != nullptr) last = last->orderNext;
  EXPECT_EQ(last, &racers[2]);
  // Again, and for a slot that was never in use: nothing.
  removePlayerObject(&racers[2]);
  gSession.inUse[1] = false;
  removePlayerObject(&racers[1]);
  EXPECT_EQ(listed(), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(gRace.racerCount, 3);
  EXPECT_EQ(gSession.freed.size(), 1u);
}

TEST_F(RacerReset, RemovalOutsideNetworkRacesAndDuringReplays) {
  // Single play: a second removal finds the racer out of the list and counts nothing.
  removePlayerObject(&racers[3]);
  removePlayerObject(&racers[3]);
  EXPECT_EQ(listed(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(gRace.racerCount, 3);
  // A replay keeps the racer in the list.
  gReplayPlaying = 1;
  removePlayerObject(&racers[1]);
  EXPECT_EQ(listed(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(gRace.racerCount, 3);
}

}  // namespace
