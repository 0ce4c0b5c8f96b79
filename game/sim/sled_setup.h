// Each racer's sled: its hull points, probes and sled body with the body's step settings, its
// physics settings per racer kind as it enters a race, its placement on the ground, the reset of its
// body and racer state at a position, and the release of all of it.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"

struct GameObject;

// The racer's local collision box (+-364), nearby list (100), 26 hull points with their contact memory
// (3 per point, held 0.2 s, probed 20 deep, restitution 0.1; 2 pair points each at 0.2), 5 probes, and
// its sled body (mass 250, inertia (1133333.4, 600000, 1133333.4), 1 child slot, 9 contact modes) with
// its step settings and contact tables. What the racer held before is released first. Memory that
// cannot be had ends the race start through FatalClientError.
void CreateSledBody(GameObject* racer);
// Handling (computer racers preset 8; network racers and every racer in replay playback profile 1),
// the body's speed cap and step counts by kind, the racer's control and state cleared, a rider variant
// drawn, then ResetPlayerBody.
void SetupPlayerPhysics(GameObject* racer, const Vector3& position, const Vector3& angles);
// Heads the body along the orientation's heading, resets its suspension, and tilts it to the ground
// normal found straight below the position (pitch and roll 1.5708 for a vertical ground). With `drop`
// the sled is put 40 units above the ground hit (looked for from 1000 above the terrain).
void PlaceSledOnGround(GameObject* racer, Vector3 position, OrientedObject orientation, uint8_t drop);
// The pitch and roll of a sled heading `yaw` on ground of unit normal n: atan(-(n . f) / n.z) and
// atan((n . g) / n.z) with f and g the heading's level forward and right axes; 1.5708 each for n.z 0.
void groundTiltAngles(float yaw, const Vector3& normal, float* pitch, float* roll);
// The body at the position with the angles (yaw, pitch, roll) and no motion, the racer's targets,
// boxes, contact memory and crash, stun and track state reset, the hull placed; a hull point less than
// 10 units above the terrain lifts the whole sled until none is.
void ResetPlayerBody(GameObject* racer, Vector3 position, const Vector3& angles);
// The body moved to the position with the angles and the velocity: its hull placed there (the next
// contact search starts there, not swept from where it stood), its boxes and contact memory made anew;
// the racer's crash, stun and track state are kept.
void MoveSledBody(GameObject* racer, const Vector3& position, const Vector3& angles, const Vector3& velocity);
// Frees the racer's nearby list, hull, pair points, probes and body (the body first leaves the list it
// is on); then, when an engine error is set, ends through FatalClientError with "Player uncreate!".
void DestroyPlayerPhysics(GameObject* racer);
