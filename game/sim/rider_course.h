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
// The terrain height at (x, y) minus the snow map's depth there.
float snowSurfaceHeightAt(float x, float y);
