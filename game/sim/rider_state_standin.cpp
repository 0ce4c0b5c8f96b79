// TEMPORARY STAND-IN: see rider_state_standin.h.
#include "game/sim/rider_state_standin.h"

// While this is null, stateOf gives 1 for whatever racer is passed, so riderInState1or10or11 is
// true and the other tests are false.
int32_t (*gRiderStateStandIn)(const GameObject* racer) = nullptr;

namespace {

int32_t stateOf(const GameObject* racer) { return gRiderStateStandIn != nullptr ? gRiderStateStandIn(racer) : 1; }

}  // namespace

// rider_state.cpp defines these same five tests, so a program can link only one of the two.
bool riderInStates6to9(const GameObject* racer) {
  const int32_t state = stateOf(racer);
  return state >= 6 && state <= 9;
}

bool riderInState10(const GameObject* racer) { return stateOf(racer) == 10; }

bool riderInState0(const GameObject* racer) { return stateOf(racer) == 0; }

bool riderInState9(const GameObject* racer) { return stateOf(racer) == 9; }

bool riderInState1or10or11(const GameObject* racer) {
  const int32_t state = stateOf(racer);
  return state == 1 || state == 10 || state == 11;
}
