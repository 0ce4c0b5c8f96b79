// The scenery between a scene camera and its subject: the level collision objects that can stand in
// the way (class bits 0x600) are listed at race set-up, and the camera's line of sight through them
// chooses which layer of scenery is drawn.
#pragma once

#include <vector>

#include "engine/base/vector3.h"

struct CollisionObject;

// The listed objects of this race.
extern std::vector<CollisionObject*> gOccludingShapes;

// Lists every collision object whose class flags have a bit of 0x600 (race set-up).
void OccludingShapeList();
// The segment against the triangles (either side) of the listed objects whose boxes meet its bounds:
// no hit changes nothing; hits only on objects without 0x200 show the scenery of class bit 7 (layer A),
// a hit on a 0x200 object that of bit 2 (layer B).
void CameraLineOfSight(const Vector3& from, const Vector3& to);
