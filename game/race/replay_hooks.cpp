// The replay entries of the lower rooms' hook tables: the rider's replay events and look-ahead pose,
// the sled body's records, the input layer's and the sound layer's replay state.
#include "game/race/replay_hooks.h"

#include "game/audio/sound_hooks.h"
#include "game/input/input_hooks.h"
#include "game/race/replay_playback.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"

// Connects the replay code to the tables through which the simulation, input and sound layers call
// it. The entries are plain functions or small lambdas, and the lambdas that take a slot check it
// against kReplaySlots before indexing gRacersBySlot. ResetPlayersForRun sets the resume time
// below, and the sound layer reads it through its hook.
float gReplaySoundResumeTime = 0.0f;

void installReplayHooks() {
  gSimHooks.replaySlotPresent = replaySlotPresent;
  gSimHooks.recordReplayFlagEvent = RecordReplayFlagEvent;
  gSimHooks.recordReplayImpactEvent = RecordReplayImpactEvent;
  gSimHooks.recordReplayRiderEvent = recordReplayRiderEventOfSlot;
  // ReadReplayRiderEvent gives 0 or 1 for a delivered event and -1 for none, so the test is >= 0;
  // the hint that another record is due is dropped here.
  gSimHooks.readReplayRiderEvent = [](int32_t slot, int32_t* code, int32_t* argument) {
    return slot >= 0 && slot < kReplaySlots && ReadReplayRiderEvent(gRacersBySlot[slot], code, argument, nullptr) >= 0;
  };
  gSimHooks.replaySampleAhead = [](int32_t slot, float ahead, Vector3* position, float* heading) {
    if (slot < 0 || slot >= kReplaySlots) return false;
    OrientedObject o;
    if (!InterpolateReplaySample(gRacersBySlot[slot], ahead, position, &o)) return false;
    if (heading != nullptr) *heading = o.yaw;
    return true;
  };
  gSimHooks.holdReplayPose = [](int32_t slot) {
    if (slot >= 0 && slot < kReplaySlots) holdReplayPose(gRacersBySlot[slot]);
  };
  gInputHooks.replayPlaying = [] { return gReplayPlaying != 0; };
  gInputHooks.keepsThrottleAndBrake = [] {
    return gLocalPlayer != nullptr && (gLocalPlayer->kind == kRacerReplay || riderInState10(gLocalPlayer));
  };
  gSoundHooks.replayPlaying = [] { return gReplayPlaying != 0; };
  gSoundHooks.replaySoundResumeTime = [] { return gReplaySoundResumeTime; };
}
