// The race restart, the racers' start state, a racer's death and a racer's removal.
#include "game/race/racer_reset.h"

#include "engine/base/game_clock.h"
#include "game/audio/sound.h"
#include "game/audio/sound_race.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/chase_camera.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/direction_arrow.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_hooks.h"
#include "game/race/race_limits.h"
#include "game/race/replay_playback.h"
#include "game/race/run_recorder.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/race/team_setup.h"
#include "game/racer/game_object.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/physical_object.h"
#include "game/sim/racer_frame_routines.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "game/world/track_marks.h"

namespace {

// A death at race time 30 therefore restarts at race time 34; the value is added to a race time,
// not to the frame time.
constexpr float kRestartDelay = 4.0f;  // a dead racer's start sequence begins this long after its death
constexpr float kCountdownClock = -6.0f;
constexpr int32_t kEngineSoundBase = 20;  // a racer's engine sound is slot 20 + its racer slot

// The kinds are tested as one range, so kRacerLocal to kRacerReplay must stay adjacent in the
// enumeration; a record still at its default kind 5 falls outside it and keeps its callbacks.
bool racerKind(const GameObject* r) { return r->kind >= kRacerLocal && r->kind <= kRacerReplay; }

// The racer's spray emitter stopped and forgotten (the emitter belongs to the particle pool).
void stopSprayEmitter(GameObject* r) { r->sprayEmitter = nullptr; }

// Leaves updateObjectSpeed as the only one of the three callbacks, so a routine that was driving
// the racer before its death or the restart is no longer called.
void resetCallbacksAndEnergy(GameObject* r) {
  r->auxCallback = nullptr;
  r->updateCallback = nullptr;
  r->stepCallback = updateObjectSpeed;
  for (int16_t& v : r->cameraValues) v = 0;
  r->sim.health = 100;
}

// The three axes rest at 127, not 0, so zeroing the whole block would not give neutral controls.
void neutralControls(RacerControls& c) {
  c.pitch = c.roll = c.steer = 127;
  c.throttle = 0.0f;
  c.trick = c.trick2 = c.restart = c.shortReset = 0;
  c.brake = c.fire = c.rotate = c.changeView = 0;
  for (uint8_t& a : c.actions) a = 0;
}

void resetRaceProgress(GameObject* r) {
  r->nextGate = 0;
  r->laps = 0;
  r->bestLap = kNoBestLap;
  // The same value initRacerObject gives a new record, so a restarted racer begins with the
  // progress of a fresh one.
  r->previousBestLap = 99999.1f;
  r->lapStartTime = 0.0f;
  r->lastLapTime = 0.0f;
  r->lastGateTime = 0.0f;
  r->finished = 0;
}

}  // namespace

void startPlayerRespawn(GameObject* racer) {
  if (racer == nullptr) return;
  if (racerKind(racer)) resetCallbacksAndEnergy(racer);
  resetRacerCamera(racer);
}

// Resets state only; resetRacersForRace places the racers on their start paths in a later pass,
// once the clock and cameras are ready.
void respawnAllRacers() {
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) startPlayerRespawn(r);
}

void startPlayerDeath(GameObject* racer, float time) {
  if (racer == nullptr) return;
  if (racerKind(racer)) resetCallbacksAndEnergy(racer);
  neutralControls(racer->controls);
  const float restart = time + kRestartDelay;
  // With a death at 30 and the replay clock already at 40, the restart at 34 has passed, so the
  // racer is released instead of placed. A clock of exactly 34 still places it.
  if (gReplayPlaying != 0 && restart < gGameClock) {
    racer->heldAtStart = 0;
    return;
  }
  resetRacerCamera(racer);
  // placeRacerOnStartPath takes frame time, so the race-relative restart is shifted by the race
  // start: a start at 106 and a restart at 34 give 140.
  placeRacerOnStartPath(racer, gRace.raceStartTime + restart, false, gFrameTime);
}

// The order matters: progress is cleared first, then the clock is set, and only then are racers
// placed, because placement reads the new gRace.raceStartTime.
void resetRacersForRace() {
  // 1-2. Limits and every racer's progress.
  resetRaceLimitState();
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    stopSprayEmitter(r);
    if (r->rider != nullptr && r->rider->stateMachine != nullptr) r->rider->stateMachine->SendEvent(-1, 0);
    resetRaceProgress(r);
    if (r->runRecorder != nullptr) {
      if (r == gLocalPlayer) {
        // Only the local racer's recorder is restarted, with the same argument as in
        // activateRacer; the others, such as a computer racer's with its loaded laps, are rewound.
        r->runRecorder->restart(0.125f);
      } else {
        r->runRecorder->rewind();
      }
    }
    if (r->kind == kRacerComputer) r->remoteDriven = 1;
  }
  // 3. The countdown starts at once.
  gRace.raceStartTime = gFrameTime - kCountdownClock;
  // At frame time 100 the race start lies at 106, so the clock reads -6 and reaches 0 six seconds
  // later.
  gGameClock = gFrameTime - gRace.raceStartTime;
  gRace.standingsUntil = 0.0f;
  gRace.raceOverReason = 0;
  gRace.raceOver = 0;
  gRace.raceOverTime = 0.0f;
  gRace.raceFlagA = 0;
  gRace.paused = 0;  // the restarted race runs, whether or not the old one was paused
  resetCameraSelection();
  // 4-5.
  resetCountdownSounds();
  respawnAllRacers();
  resetProducerCameras();
  endCrashCameras(gLocalPlayer);
  // The slot check keeps the index inside the eight racer slots; gLocalPlayer can be a dedicated
  // host's spare record, whose slot is cast from the session's own slot number.
  if (gLocalPlayer != nullptr && gLocalPlayer->slot < 8) gRace.pendingStart[gLocalPlayer->slot] = 0.0f;
  resetViewedRacer();
  // 6. Events and the replay recording start over.
  resetGameEvents();
  gReplayState = 3;
  InitReplayRecording();
  startReplayRecording();
  // 7. Every racer into its start sequence (or straight into the race past the start).
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (gGameClock >= 0.0f) {
      resetRacerCamera(r);
      r->heldAtStart = 0;
    } else {
      resetCameraStartState();
      resetRacerCamera(r);
      updateViewSelection();
      placeRacerOnStartPath(r, gRace.raceStartTime, false, gFrameTime);
    }
    r->crashing = 0;
    resetSledTrackMarks(r);
  }
  // 8.
  resetDirectionArrowGuide();
  clearTeamScores();
}

// In a network race the session slot doubles as the mark that removal is still due, so it is freed
// last and a repeated call returns at the second check.
void removePlayerObject(GameObject* racer) {
  if (racer == nullptr) return;
  if (gNetworkGame != 0 && !raceNetSessionSlotInUse(racer->slot)) return;
  // Every racer in the list drops its target on this one before the unlinking, so none keeps
  // aiming at a racer that has left.
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (r->targetRacer == racer) {
      r->targetRacer = nullptr;
      r->targetActive = 0;
    }
  }
  stopSprayEmitter(racer);
  racer->sim.fullSimulation = 0;
  racer->sim.fullSimulationBefore = 0;
  auto* body = static_cast<PhysicalObject*>(racer->body);
  // A replay returns here with the racer still in gPlayerList and gRace.racerCount unchanged.
  if (gReplayPlaying != 0) {
    markReplaySlotAbsent(racer->slot);
    if (body != nullptr) body->clearMotion();
    return;
  }
  if (racer != gLocalPlayer) stopSound(kEngineSoundBase + racer->slot);
  if (racer->kind == kRacerNetwork && gDedicatedHost == 0) gRacerList.markDidNotFinish(racer);
  // A racer already out of the list is not unlinked or counted again.
  if (racerInList(gPlayerList, racer)) {
    removeRacer(&gPlayerList, racer);
    --gRace.racerCount;
  }
  // The body is removed only when the current physics list owns it, so one that was never added,
  // or belongs to another list, is left alone.
  if (body != nullptr && gPhysicalObjectList != nullptr && body->ownerList == gPhysicalObjectList) {
    gPhysicalObjectList->remove(body);
  }
  moveRacerToOrderEnd(racer);
  if (raceNetIsHost()) clearPeerResendList(racer->slot);
  raceNetFreeSessionSlot(racer->slot);
}
