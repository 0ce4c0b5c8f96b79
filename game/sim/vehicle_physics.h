// The vehicle physics at start-up and per frame: the constant tables every new sled body takes its
// contact-mode weights and friction from, the global body list, the backup of the tuned tunables and
// the surface records, the sled tuning's defaults; the per-frame racer counters the race step runs
// first, the racer's hull box the body step refreshes last, and the release of the body list.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

struct GameObject;

constexpr int32_t kBodyModeCount = 9;
// Per contact mode, the torque weights and the friction of a new sled body (row 8's weights are also
// the three factors of the hull-hit impulse).
extern Vector3 gBodyModeWeights[kBodyModeCount];
extern float gBodyModeFriction[kBodyModeCount];
// Four groups of six values and one value only routines nothing calls read.
extern float gSpareBodyGroups[4][6];
extern float gSpareBodyValue;

// The tables, the body list (none when it cannot be allocated; kept when it exists), the tunables'
// backup, the surface records, and the sled tuning's defaults (studs 1, every other option 0).
void InitVehiclePhysics();
// Frees the body list (not the bodies, which their racers own) and clears its pointer; safe when none.
void DeletePhysicalObjectList();
// Per race frame, before everything else: every racer's per-frame hit cleared, its contact partner
// kept while its frame counter lasts (only when trackCounters is set), its effect timer counted down;
// then the local racer's per-frame flag cleared.
void tickRacerFrameCounters();
// The racer's hull box from its hull points' current world positions (a racer without hull points
// keeps its box).
void UpdateHullBounds(GameObject* racer);
// The race step's per-racer hook; does nothing.
void racerFrameHookNoop(GameObject* racer);
