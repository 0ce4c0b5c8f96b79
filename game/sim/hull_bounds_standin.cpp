// TEMPORARY STAND-IN: see hull_bounds_standin.h.
#include "game/sim/hull_bounds_standin.h"

#include "game/racer/game_object.h"
#include "game/world/collision_geometry.h"

// Rebuilds a racer's axis-aligned box from nothing on every call: the first hull point sets it,
// and each further point can only push a side outward, so no part of the earlier box survives. A
// racer without hull points returns early.
void updateHullBounds(GameObject* racer) {
  if (racer == nullptr || racer->sim.hullPoints == nullptr || racer->sim.hullPointCount <= 0) return;
  const HullPoint* points = racer->sim.hullPoints;
  SegmentBounds(points[0].current, points[0].current, racer->hullBox);
  for (int32_t i = 1; i < racer->sim.hullPointCount; ++i) {
    const Vector3& p = points[i].current;
    const float v[3] = {p.x, p.y, p.z};
    for (int axis = 0; axis < 3; ++axis) {
      if (v[axis] > nodeBoxMax(racer->hullBox, axis)) nodeBoxMax(racer->hullBox, axis) = v[axis];
      if (v[axis] < nodeBoxMin(racer->hullBox, axis)) nodeBoxMin(racer->hullBox, axis) = v[axis];
    }
  }
}
