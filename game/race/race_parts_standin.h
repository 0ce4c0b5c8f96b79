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

// The sled and the rider of a racer: no rider record yet, and a sled body that falls under gravity and
// rests 40 units above the terrain (no hull, no collisions), linked both ways with the racer.
void CreatePlayerSled(GameObject* racer);
void DestroyPlayerSled(GameObject* racer);
// Puts the racer's sled at the position, `lift` above its resting height (40 above the terrain), with
// the heading (engine angle units), at rest.
void placeSledOnStartLine(GameObject* racer, float x, float y, uint16_t heading, float lift);
// The handling profile into the racer (CopyHandlingProfileToPlayer): nothing yet.
void standInCopyHandlingProfile(GameObject* racer, int32_t profile);
// The simulation's per-frame counters (tickRacerFrameCounters), the start countdown's sounds and
// pop-ups, the spray detail (SprayDetail) and the sled light sprites: nothing (the countdown plays its
// cues through the sound layer).
void standInTickRacerFrameCounters();
void updateStartCountdown();
void standInSprayDetail();
void updateSledLightSprites(GameObject* racer);
// The rider's pose: counted per slot (gRiderPoseUpdates).
void updateRiderPose(GameObject* racer, float dt);
extern int32_t gRiderPoseUpdates[8];
