// TEMPORARY STAND-IN: see rider_state_standin.h.
#include "game/sim/rider_state_standin.h"

bool riderInStates6to9(const GameObject*) { return false; }
bool riderInState10(const GameObject*) { return false; }
