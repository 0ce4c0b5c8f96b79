// TEMPORARY STAND-IN for what the cameras call of the replays: the replay's look-ahead sample, which
// until replays are recorded is the racer's current pose.
#pragma once

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"

struct GameObject;

// The racer's recorded pose `offset` seconds from now: its current pose (false without a body).
bool InterpolateReplaySample(GameObject* racer, float offset, Vector3* position, OrientedObject* orientation);
