// Where on the course the rider machine puts a rider back: the start point of the racer's slot (the
// last point of the slot's start path) with the heading from its first to its last point, the
// checkpoint before the racer's next one, and the snow surface height.
#pragma once

#include "engine/base/vector3.h"

struct GameObject;

// False (and (0, 0, 0), heading 0) when the slot's start path is empty.
bool riderStartPoint(const GameObject* racer, Vector3* point, float* heading);
// The checkpoint before the racer's next one and that checkpoint's heading; false without gates.
bool checkpointBeforeNext(const GameObject* racer, Vector3* point, float* heading);
// The racer's own lane across the gate of checkpointBeforeNext for a sled put back there facing
// `heading` (radians, 0 along +y, growing to the left): slot 0 the gate's middle, then 150 units to
// the right, to the left, 300 to the right and so on, kept 100 units inside the gate's ends. Two riders
// put back at one gate at once (each machine of a network race posts its own rider's put-back before it
// hears of the other's) do not stand one inside the other. (0, 0, 0) without gates.
Vector3 gatePutBackLane(const GameObject* racer, float heading);
// The terrain height at (x, y) minus the snow map's depth there.
float snowSurfaceHeightAt(float x, float y);
