/*
 * Answers questions about a racer's rider by number of state. The tests go through riderState,
 * which prefers gRiderStateOverride, then the racer's FSMRider, and falls back to 1;
 * riderMachineInState10 alone goes straight to the machine. installRiderHooks offers some of these
 * tests to the world, sound and input code through their hook tables.
 */
#include "game/sim/rider_state.h"

#include "game/audio/sound_hooks.h"
#include "game/input/input_hooks.h"
#include "game/racer/game_object.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/world/world_hooks.h"

int32_t (*gRiderStateOverride)(const GameObject* racer) = nullptr;

int32_t riderState(const GameObject* racer) {
  if (gRiderStateOverride != nullptr) return gRiderStateOverride(racer);
  const FSMRider* machine = riderMachine(racer);
  return machine != nullptr ? machine->GetState() : 1;
}

bool riderInStates6to9(const GameObject* racer) {
  const int32_t state = riderState(racer);
  return state >= 6 && state <= 9;
}

bool riderInState10(const GameObject* racer) { return riderState(racer) == 10; }

bool riderMachineInState10(const GameObject* racer) {
  return racer != nullptr && racer->rider != nullptr && racer->rider->stateMachine != nullptr &&
         racer->rider->stateMachine->isState10();
}

bool riderInState0(const GameObject* racer) { return riderState(racer) == 0; }

bool riderInState9(const GameObject* racer) { return riderState(racer) == 9; }

bool riderInState1or10or11(const GameObject* racer) {
  const int32_t state = riderState(racer);
  return state == 1 || state == 10 || state == 11;
}

// Reads the machine even while gRiderStateOverride is set, so an overridden state does not change
// the score.
int32_t riderStuntScore(const GameObject* racer) {
  const FSMRider* machine = riderMachine(racer);
  return machine != nullptr ? machine->getStuntScore() : 0;
}

// The lambdas read gLocalPlayer at each call, so a change of local player needs no second install.
void installRiderHooks() {
  gWorldHooks.riderInStates6to9 = [](GameObject* racer) { return riderInStates6to9(racer); };
  gSoundHooks.localRiderInState10 = [] { return gLocalPlayer != nullptr && riderInState10(gLocalPlayer); };
  gInputHooks.keepsThrottleAndBrake = [] {
    return gLocalPlayer != nullptr && (gLocalPlayer->kind == kRacerReplay || riderInState10(gLocalPlayer));
  };
}
