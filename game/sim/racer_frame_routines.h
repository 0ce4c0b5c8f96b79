// The small per-racer routines the race frame and the game event handlers call: every game object's
// speed from the distance it moved over the frame, the local racer's half-second tick, the start of a
// racer's death (the perform step of the death event), the start countdown's cue and the own view's
// camera placed at the rider.
#pragma once

struct GameObject;

// speed := |position after the physics step - position before it| / (gFrameFactor / 30), in units per
// second, from the x, y, z of the object's two position blocks; 0 when the frame factor is not above 0.
void updateObjectSpeed(GameObject* object);

// For the local racer while it is neither crashing nor held at the start, the race is not over and its
// fire control is set: once gFrameTime has passed nextTickTime, nextTickTime := gFrameTime + 0.5.
// Nothing else changes.
void localRacerHalfSecondTick(GameObject* racer);

// Clears crashing and crashed, starts the racer's death (startPlayerDeath through gSimHooks); for the
// local racer, unless the producer camera is on (gCameraState 2), the own view: gCameraState 0 and
// gCameraProc placeRiderViewCamera; the death timer back to 0.
void beginRacerDeath(GameObject* racer, float time);

// The start countdown's cues by the race clock (playStartCountdown).
void updateStartCountdown();

// The own view's camera: clears bit 0 of the local racer's view flags and puts the game view port's
// camera at the rider model's position record moved along its own axes by the rider's head point plus
// its camera offset.
// Nothing without a local racer, its rider record or the rider model's record.
void placeRiderViewCamera();
