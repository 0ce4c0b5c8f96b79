#include "game/sim/sim_hooks.h"

#include "platform/clock.h"

SimHooks gSimHooks;

float gFrameStep = 0.0f;
uint8_t gReplayPlaying = 0;
uint8_t gGhostRace = 0;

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
