// TEMPORARY STAND-IN for the simulation's racer helpers that the race session calls before their
// issues build them (the racer speed routines, the sled and rider creation, the rider's stunt score).
// They live here because the simulation's folder belongs to the sled set-up's issue; each moves to
// game/sim with its real code. Until then each does the least the race relies on.
#pragma once

#include <cstdint>

struct GameObject;
struct ObjectRegistryEntry;

// The local racer's half-second tick: nothing.
void localRacerHalfSecondTick(GameObject* racer);
// The racer's speed from the distance moved (replays): nothing.
void updateObjectSpeed(GameObject* racer);
// Tags the racer's part instances with its registry entry: its own instance only.
void TagPlayerPartInstances(GameObject* racer, ObjectRegistryEntry* entry);
// The rider's stunt score: 0 unless a test answers through gStuntScoreStandIn.
int32_t riderStuntScore(const GameObject* racer);
extern int32_t (*gStuntScoreStandIn)(const GameObject* racer);
