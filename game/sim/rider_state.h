// The rider's state as the rest of the simulation and the race read it: the state tests of the racer's
// FSMRider and its stunt total. A racer without a rider machine counts as riding (state 1) with no
// stunt score.
#pragma once

#include <cstdint>

struct GameObject;

int32_t riderState(const GameObject* racer);
// States 6 to 9 (thrown, falling, lying, put back).
bool riderInStates6to9(const GameObject* racer);
bool riderInState10(const GameObject* racer);
// The rider machine's own state 10, whatever gRiderStateOverride says; false without a racer or machine.
bool riderMachineInState10(const GameObject* racer);
bool riderInState0(const GameObject* racer);
bool riderInState9(const GameObject* racer);
bool riderInState1or10or11(const GameObject* racer);
// FSMRider::getStuntScore, 0 without a rider.
int32_t riderStuntScore(const GameObject* racer);

// Tests put a racer's rider into a state without driving its machine; empty: the machine's state.
extern int32_t (*gRiderStateOverride)(const GameObject* racer);

// Fills the rider's entries of the input, sound and world hook tables.
void installRiderHooks();
