// TEMPORARY STAND-IN for the race world's systems that the race start, the race frame and the race
// teardown call before their issues build them: the level resources and scenery, snowfall, sled
// shadows, snow track marks, checkpoint gates, camera distance factors, particles, glow quads, the
// occluding shapes and the collision grid's release. The race world's issues replace this file (each
// its own part). Until then each keeps only what the race relies on: created and released in pairs,
// racers added, nothing drawn; no gate is ever passed.
#pragma once

#include <cstdint>

struct GameObject;

// Level resources (setUpLevelResources: collision grid and scenery system once); the scenery system
// never exists yet.
void standInSetUpLevelResources();
bool sceneryExists();
// The world systems of one race: snowfall (3000.0, 600, 2500.0, 125), sled shadows, snow track marks,
// checkpoint list (40 gates, then its file), camera distance factors.
void createRaceWorldSystems();
// A racer into the sled shadows, the track marks (three tracks) and the camera distance table.
void addRacerToWorldSystems(GameObject* racer);
// One frame of scenery, shadows, track marks, snowfall (unless skipped) and distance factors.
void updateRaceWorldSystems(bool skipSnowfall);
// Deletes what createRaceWorldSystems made (and the collision grid, the HUD pop-ups' world part, the
// checkpoint list and the scenery system); safe when none exists.
void releaseRaceWorldSystems();
// The number of systems alive (tests: 0 after the teardown).
int32_t raceWorldSystemsAlive();

// Particles: the system (created per race), the emitters' update and the particle instances.
void InitParticleSystem();
void updateParticleEmitters();
void placeParticleInstances();
bool removeParticleSystem();
// Glow quads and the sled light sprites; the occluding shape list.
void UpdateGlowQuads();
void freeGlowQuads();
void buildOccludingShapeList();
// Checkpoints: whether the racer crossed its next gate this frame (never), the gate passage
// (CheckPointList::PassedCheckPoint), and the
// oldest pending gate event handed on (none).
bool crossedNextGate(const GameObject* racer);
void standInPassedCheckPoint(GameObject* racer);
void postOldestCheckpointEvent();
