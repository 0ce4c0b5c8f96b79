// The occluding shapes and the scene cameras' line of sight.
#include "game/race/camera/line_of_sight.h"

#include "game/race/racer_pool.h"
#include "game/world/collision_geometry.h"
#include "game/world/collision_mesh.h"

std::vector<CollisionObject*> gOccludingShapes;

// The list holds plain pointers and owns nothing; it must be rebuilt whenever the collision
// objects change.
void OccludingShapeList() {
  gOccludingShapes.clear();
  for (CollisionObject* o = gCollisionObjects; o != nullptr; o = o->next) {
    if ((o->classFlags & 0x600u) != 0) gOccludingShapes.push_back(o);
  }
}

void CameraLineOfSight(const Vector3& from, const Vector3& to) {
  float bounds[6];
  SegmentBounds(from, to, bounds);
  bool hit = false;
  bool hitLayerB = false;
  for (const CollisionObject* o : gOccludingShapes) {
    // The cheap box test spares most triangle tests for objects away from the line.
    if (!coBoxesOverlap(bounds, o->nodeBounds)) continue;
    for (int16_t i = 0; i < o->triangleCount; ++i) {
      const CollisionTriangle& t = o->triangles[i];
      bool front = false;
      if (coSegmentHitsTriangle(from, to, triangleCorner(t, 0), triangleCorner(t, 1), triangleCorner(t, 2), &front)) {
        hit = true;
        if ((o->classFlags & 0x200u) != 0) hitLayerB = true;
        // One hit settles this object, but the outer loop goes on: after a hit on a 0x400 object,
        // a later hit on a 0x200 object still changes the choice to layer B.
        break;
      }
    }
  }
  if (!hit) return;
  if (hitLayerB) {
    markObjectsByMaskB();
  } else {
    markObjectsByMaskA();
  }
}
