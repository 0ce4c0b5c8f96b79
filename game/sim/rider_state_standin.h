// TEMPORARY STAND-IN for the rider state machine's state tests that the rigid bodies read. The rider
// state machine replaces this file; until then every rider is riding (never down, never finished)
// unless a test names the state through gRiderStateStandIn.
#pragma once

#include <cstdint>

struct GameObject;

// The racer's rider is in states 6 to 9 (down: falling, lying, getting up, thrown).
bool riderInStates6to9(const GameObject* racer);
// The racer's rider is in state 10 (finished).
bool riderInState10(const GameObject* racer);
// The racer's rider is in state 0 (not yet riding), state 9 (thrown), or in state 1, 10 or 11.
bool riderInState0(const GameObject* racer);
bool riderInState9(const GameObject* racer);
bool riderInState1or10or11(const GameObject* racer);

// When set, the rider state of a racer (tests only); empty: riding.
extern int32_t (*gRiderStateStandIn)(const GameObject* racer);
