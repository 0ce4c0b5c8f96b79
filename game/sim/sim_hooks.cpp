#include "game/sim/sim_hooks.h"

#include "game/racer/game_object.h"
#include "platform/clock.h"

SimHooks gSimHooks;

float gFrameStep = 0.0f;
uint8_t gReplayPlaying = 0;
uint8_t gGhostRace = 0;
uint8_t gReplayRecording = 0;
uint8_t gChampionshipRace = 0;
float gHostClockOffset = 0.0f;
uint8_t gCheatSuperboost = 0;
uint8_t gCheatFlyHigh = 0;
uint8_t gCheatGravity = 0;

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

void simFollowStep(RunRecorder* recorder, Vector3* position, OrientedObject* orientation, Vector3* velocity) {
  if (gSimHooks.followStep != nullptr) gSimHooks.followStep(recorder, position, orientation, velocity);
}

bool simReachedEnd(RunRecorder* recorder) {
  return gSimHooks.reachedEnd != nullptr && gSimHooks.reachedEnd(recorder);
}

float simGetRampRemaining(RunRecorder* recorder) {
  return gSimHooks.getRampRemaining != nullptr ? gSimHooks.getRampRemaining(recorder) : 0.0f;
}

void simFollowScriptedPath(GameObject* racer, Vector3* position, Vector3* angles) {
  if (gSimHooks.followScriptedPath != nullptr) {
    gSimHooks.followScriptedPath(racer, position, angles);
  } else {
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
