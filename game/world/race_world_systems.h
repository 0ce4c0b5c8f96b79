// The race world's per-race systems around the sleds, in the order the race uses them: the snowfall,
// the sled shadows, the snow track marks and the camera distance factors (the particles and the glow
// quads have their own files). Made at race start, one racer after another added, updated once per
// race frame and released at the teardown, each global emptied.
#pragma once

#include <cstdint>

struct GameObject;

// SnowFall (3000.0, 600, 2500.0, 125), SledShadows, TrackSystem, CameraDistanceFactors.
void createRaceWorldSystems();
// The racer's shadows, its three track-mark sources (belt, first ski, second ski) and its distance slot.
void addRacerToWorldSystems(GameObject* racer);
// Shadows, track marks, snowfall (unless skipped: the frames in which the world does not run) and
// distance factors.
void updateRaceWorldSystems(bool skipSnowfall);
// Track marks, snowfall, distance factors, shadows; safe when none exists.
void releaseRaceWorldSystems();
// The number of systems alive, the particle system counted (0 after the teardown).
int32_t raceWorldSystemsAlive();

// SnowFall::setEnabled of the race's snowfall (nothing outside a race).
void setSnowFallEnabled(bool enabled);
