// TEMPORARY STAND-IN for the simulation's racer helpers that the race session calls before their
// issues build them (the racer speed routines, the sled and rider creation around the sled set-up, the
// rider's pose and stunt score, the countdown's routine, the spray and light sprites). Each moves to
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

// The sled and the rider of a racer: no rider record yet, the sled from the sled set-up
// (CreateSledBody), released with DestroyPlayerPhysics.
void CreatePlayerSled(GameObject* racer);
void DestroyPlayerSled(GameObject* racer);
// Puts the racer's sled on the ground at the position with the heading (engine angle units), through
// the sled set-up (SetupPlayerPhysics, then PlaceSledOnGround dropping it 40 units above the ground).
void placeSledOnStartLine(GameObject* racer, float x, float y, uint16_t heading);
// The start countdown's sounds and pop-ups (the cues through the sound layer), the spray detail
// (SprayDetail) and the sled light sprites: nothing yet.
void updateStartCountdown();
void standInSprayDetail();
void updateSledLightSprites(GameObject* racer);
// The rider's pose: counted per slot (gRiderPoseUpdates).
void updateRiderPose(GameObject* racer, float dt);
extern int32_t gRiderPoseUpdates[8];
