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
// Where across the gate of checkpointBeforeNext (at `gate`) a sled put back there facing `heading`
// (radians, 0 along +y, growing to the left) stands: the racer's own lane (slot 0 the gate's middle,
// then 150 units to the right, to the left, 300 to the right and so on), or, when another racer's sled
// stands within 250 units of it, the next lane in that order (from its own, round) that none does; the lanes
// keep 100 units inside the gate's ends. Two riders put back at one gate at once (each machine of a
// network race posts its own rider's put-back before it hears of the other's) take their own lanes, and
// no put-back lands on a sled already there. The offset from the gate's middle; (0, 0, 0) without gates.
Vector3 gatePutBackLane(const GameObject* racer, const Vector3& gate, float heading);
// The terrain height at (x, y) minus the snow map's depth there.
float snowSurfaceHeightAt(float x, float y);
