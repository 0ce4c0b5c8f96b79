// TEMPORARY STAND-IN for the race world's systems that the race start, the race frame and the race
// teardown call before their issues build them: snowfall, sled shadows, snow track marks, camera
// distance factors (the particles are game/world/particles.h, the glow quads game/world/glow_quads.h). The race world's issues replace
// this file (each its own part). Until then each keeps only what the race relies on: created and
// released in pairs, racers added, nothing drawn.
#pragma once

#include <cstdint>

struct GameObject;

// The world systems of one race: snowfall (3000.0, 600, 2500.0, 125), sled shadows, snow track marks,
// camera distance factors.
void createRaceWorldSystems();
// A racer into the sled shadows, the track marks (three tracks) and the camera distance table.
void addRacerToWorldSystems(GameObject* racer);
// One frame of shadows, track marks, snowfall (unless skipped) and distance factors.
void updateRaceWorldSystems(bool skipSnowfall);
// Deletes what createRaceWorldSystems made (and the HUD pop-ups' world part); safe when none exists.
void releaseRaceWorldSystems();
// The number of systems alive, the particle system counted (tests: 0 after the teardown).
int32_t raceWorldSystemsAlive();

