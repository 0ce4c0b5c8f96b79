/*
 * Finds the nearest hit of a segment by testing the one terrain triangle under its start and then
 * the scenery objects. The terrain result is written first and replaced if an object lies nearer.
 */
#include "game/sim/ground_ray.h"

#include "game/racer/game_object.h"
#include "game/world/collision_queries.h"
#include "game/world/terrain.h"

bool CastCollisionRay(GameObject* racer, const Vector3& start, const Vector3& end, Vector3* normalOut,
                      uint8_t useTerrain, float* fractionOut) {
  bool hit = false;
  float terrainFraction = 0.0f;
  if (useTerrain != 0) {
    Vector3 corners[3];
    float t = 0.0f;
    if (terrainTriangleUnder(start, corners) && segmentHitsTriangle(corners, start, end, &t)) {
      terrainFraction = t;
      *fractionOut = t;
      triangleUnitNormal(corners, normalOut);
      hit = true;
    }
  }
  const uint8_t mask = racer != nullptr ? static_cast<uint8_t>(racer->collisionMask) : 0;
  float objectFraction = 0.0f;
  Vector3 objectNormal;
  GameObject* other = nullptr;
  // With a terrain hit at 0.6, an object at 0.4 replaces it and one at 0.8 does not. The object's
  // results stay in locals until then, so a farther object cannot spoil the terrain's output.
  if (CollideSegmentWithObjects(start, end, 1, 0, 0, 0, mask, nullptr, 0, &objectFraction, &objectNormal, &other) &&
      (!hit || objectFraction < terrainFraction)) {
    *fractionOut = objectFraction;
    *normalOut = objectNormal;
    return true;
  }
  return hit;
}
