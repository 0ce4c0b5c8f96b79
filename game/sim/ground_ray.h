// Where a segment first meets the ground or a scenery object, and the surface normal there: the
// placement of a sled on the ground, the height correction of sleds that follow a target state, the
// extrapolation of remote racers and the rider use it.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

struct GameObject;

// The segment start -> end against the terrain triangle under start (when useTerrain; the ray is
// meant to point nearly straight down) and the static scenery objects of the racer's collision mask
// (the nearest hit). On a hit: true, the fraction from start in *fractionOut and the unit world normal
// in *normalOut; an object wins over the terrain only when it is nearer. A miss leaves both untouched.
bool CastCollisionRay(GameObject* racer, const Vector3& start, const Vector3& end, Vector3* normalOut,
                      uint8_t useTerrain, float* fractionOut);
