/*
 * Holds the simulation's hook table and shared race values, and wraps hooks in functions that test
 * for null before calling. Owners fill gSimHooks, and the simulation calls the wrappers, which
 * pass arguments through unchanged or give a fixed answer when the entry is empty.
 * postRiderGameEvent and postStuntScoreEvent have no wrapper here, so whoever uses those two must
 * test the table entry itself.
 */
#include "game/sim/sim_hooks.h"

#include "game/racer/game_object.h"
#include "platform/clock.h"

// The entries start out null by constant initialisation, so the wrappers can be called before an
// owner has filled anything.
SimHooks gSimHooks;

float gFrameStep = 0.0f;
// Starts at 1 while gFrameStep starts at 0, so a value multiplied by it is left unchanged until
// the race frame sets it. A step of 1/60 s corresponds to 0.5.
float gFrameFactor = 1.0f;
uint8_t gReplayPlaying = 0;
uint8_t gGhostRace = 0;
uint8_t gReplayRecording = 0;
uint8_t gChampionshipRace = 0;
float gHostClockOffset = 0.0f;
uint8_t gRacePreStart = 0;
uint8_t gCheatSuperboost = 0;
uint8_t gCheatFlyHigh = 0;
uint8_t gCheatGravity = 0;
int32_t gCameraState = 0;
void (*gCameraProc)() = nullptr;

// The == nullptr || form makes an empty hook answer true; simNetworkPlayerActive does the same.
// The other bool wrappers use != nullptr && and answer false, so keep the form when editing one.
bool simReplaySlotPresent(int32_t slot) {
  return gSimHooks.replaySlotPresent == nullptr || gSimHooks.replaySlotPresent(slot);
}

void simApplyDelayPenalty(RunRecorder* recorder, float seconds) {
  if (gSimHooks.applyDelayPenalty != nullptr) gSimHooks.applyDelayPenalty(recorder, seconds);
}

bool simIsAtFirstSample(RunRecorder* recorder) {
  return gSimHooks.isAtFirstSample != nullptr && gSimHooks.isAtFirstSample(recorder);
}

float simFrameTime() { return gSimHooks.frameTime != nullptr ? gSimHooks.frameTime() : platform::clockSecondsFloat(); }

// With an empty hook the three outputs keep what the caller put in them, so they need valid values
// before the call.
void simFollowStep(RunRecorder* recorder, Vector3* position, OrientedObject* orientation, Vector3* velocity) {
  if (gSimHooks.followStep != nullptr) gSimHooks.followStep(recorder, position, orientation, velocity);
}

bool simReachedEnd(RunRecorder* recorder) {
  return gSimHooks.reachedEnd != nullptr && gSimHooks.reachedEnd(recorder);
}

bool simInRunOut(RunRecorder* recorder) { return gSimHooks.inRunOut != nullptr && gSimHooks.inRunOut(recorder); }

float simGetRampRemaining(RunRecorder* recorder) {
  return gSimHooks.getRampRemaining != nullptr ? gSimHooks.getRampRemaining(recorder) : 0.0f;
}

void simFollowScriptedPath(GameObject* racer, Vector3* position, Vector3* angles) {
  if (gSimHooks.followScriptedPath != nullptr) {
    gSimHooks.followScriptedPath(racer, position, angles);
  } else {
    // Clearing the flag ends the scripted path when nothing can supply a pose. This branch
    // dereferences racer, so it must not be null here.
    racer->sim.onScriptedPath = 0;
  }
}

bool simRecordReplayFlagEvent(int32_t slot, int32_t kind) {
  return gSimHooks.recordReplayFlagEvent != nullptr && gSimHooks.recordReplayFlagEvent(slot, kind);
}

bool simRecordReplayImpactEvent(const uint8_t* record, int32_t slot) {
  return gSimHooks.recordReplayImpactEvent != nullptr && gSimHooks.recordReplayImpactEvent(record, slot);
}

bool simNetworkPlayerActive(int32_t slot) {
  return gSimHooks.networkPlayerActive == nullptr || gSimHooks.networkPlayerActive(slot);
}

void simNotifyPlayerHealthChanged(GameObject* racer) {
  if (gSimHooks.notifyPlayerHealthChanged != nullptr) gSimHooks.notifyPlayerHealthChanged(racer);
}

void simRecordRunEvent(RunRecorder* recorder, int32_t code, int32_t argument) {
  if (gSimHooks.recordRunEvent != nullptr) gSimHooks.recordRunEvent(recorder, code, argument);
}

void simRecordReplayRiderEvent(int32_t slot, int32_t code, int32_t argument) {
  if (gSimHooks.recordReplayRiderEvent != nullptr) gSimHooks.recordReplayRiderEvent(slot, code, argument);
}

// An empty hook gives false without writing code or argument, so read them only after a true
// result.
bool simReadReplayRiderEvent(int32_t slot, int32_t* code, int32_t* argument) {
  return gSimHooks.readReplayRiderEvent != nullptr && gSimHooks.readReplayRiderEvent(slot, code, argument);
}

bool simReadRunEvent(RunRecorder* recorder, int32_t* code, int32_t* argument) {
  return gSimHooks.readRunEvent != nullptr && gSimHooks.readRunEvent(recorder, code, argument);
}

// There is no result to show whether the outputs were written, so position and heading should hold
// usable values beforehand.
void simPauseRun(RunRecorder* recorder, Vector3* position, float* heading) {
  if (gSimHooks.pauseRun != nullptr) gSimHooks.pauseRun(recorder, position, heading);
}

void simResumeRun(RunRecorder* recorder) {
  if (gSimHooks.resumeRun != nullptr) gSimHooks.resumeRun(recorder);
}

bool simPlayRun(RunRecorder* recorder, float ahead, Vector3* position, float* heading) {
  return gSimHooks.playRun != nullptr && gSimHooks.playRun(recorder, ahead, position, heading);
}

bool simReplaySampleAhead(int32_t slot, float ahead, Vector3* position, float* heading) {
  return gSimHooks.replaySampleAhead != nullptr && gSimHooks.replaySampleAhead(slot, ahead, position, heading);
}

void simHoldReplayPose(int32_t slot) {
  if (gSimHooks.holdReplayPose != nullptr) gSimHooks.holdReplayPose(slot);
}

void simStartCrashCameras(GameObject* racer) {
  if (gSimHooks.startCrashCameras != nullptr) gSimHooks.startCrashCameras(racer);
}

void simEndCrashCameras(GameObject* racer) {
  if (gSimHooks.endCrashCameras != nullptr) gSimHooks.endCrashCameras(racer);
}

// The fallback 0 is also the number of first place, so a caller cannot tell an empty hook from the
// leader.
int32_t simStandingsPlace(GameObject* racer) {
  return gSimHooks.standingsPlace != nullptr ? gSimHooks.standingsPlace(racer) : 0;
}

bool simOwnViewShown() { return gSimHooks.ownViewShown != nullptr && gSimHooks.ownViewShown(); }

bool simStuntAwardBlocked() { return gSimHooks.stuntAwardBlocked != nullptr && gSimHooks.stuntAwardBlocked(); }

void simStartPlayerDeath(GameObject* racer, float time) {
  if (gSimHooks.startPlayerDeath != nullptr) gSimHooks.startPlayerDeath(racer, time);
}

bool simRaceOver() { return gSimHooks.raceOver != nullptr && gSimHooks.raceOver(); }
