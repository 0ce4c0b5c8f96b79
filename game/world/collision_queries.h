// Segment queries against the race's collision objects, the racers' sleds and the ground, and the
// racer's neighbourhood (the nearby list the hull queries walk).
//
// Every walk starts at a root and visits, at an interior node, the children upper, straddling and
// lower in that order, each only when its box overlaps the walk's box; at a leaf it tests every
// triangle with coSegmentCrossesTriangle, so a triangle is hit only from its front side. Results
// depend only on the inputs and the built trees.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"
#include "game/world/collision_tree.h"

struct GameObject;

// The working record of a segment walk.
struct SegmentQuery {
  Vector3 normal;
  float nearest = 1.5f;  // nearest fraction so far
  Vector3 p0;
  Vector3 p1;
  float box[6] = {};     // the walk's box (node order)
  CollisionTriangle triangle{};  // the nearest hit's triangle
};

// An object is in a layer when it has the layer's bit (CO_LAYER_A or CO_LAYER_B) that the mask has.
inline bool coInLayer(uint32_t classFlags, uint32_t mask) {
  return ((classFlags & 0x80u) != 0 && (mask & 0x80u) != 0) || ((classFlags & 0x4u) != 0 && (mask & 0x4u) != 0);
}

// True at the first crossed triangle.
bool coSegmentHitsTree(CollisionBoxNode* node, SegmentQuery* query);
// Replaces the query's fraction, normal and triangle with every nearer hit; whether any was nearer.
bool coSegmentNearestHitInTree(CollisionBoxNode* node, SegmentQuery* query);

// Area box = the body position +-400; the nearby list = the other racers' roots (racers on track
// whose hull box meets the area), the other roots of gCollisionRoots whose box meets it, then the
// grid's meshes for it. The list grows when full.
void UpdatePlayerCollisionArea(GameObject* racer);

// The segment P0 -> P1 against the roots (`nodes`, nodeCount of them, or gCollisionRoots when nodes
// is none): level objects of the layer mask (testObjects), other racers' sleds (testRacers) and the
// ground (groundMode 0 none, 1 box test, 2 sampled; never for a mask with CO_LAYER_A). outRacer is
// set to none at entry. firstHitOnly: true at the first hit, outputs untouched. Otherwise the nearest
// hit's fraction (0 at P0), unit world normal and, for a sled, its racer.
bool CollideSegmentWithObjects(const Vector3& p0, Vector3 p1, uint8_t testObjects, uint8_t testRacers,
                               int16_t groundMode, uint8_t firstHitOnly, uint8_t layerMask,
                               CollisionBoxNode** nodes, int16_t nodeCount, float* outFraction,
                               Vector3* outNormal, GameObject** outRacer);
// The nearest hit among the level objects of the racer's nearby list (gCollisionRoots when the racer
// has no list) in its layer: fraction and the hit triangle (world). No racers, no ground.
bool CollideSegmentWithNearbyObjects(const Vector3& p0, const Vector3& p1, float* outFraction,
                                     GameObject** racerRef, CollisionTriangle* outTriangle);
// Whether the segment meets, from either side, a solid object of the surface layer that the sleds
// hit: a level object or a mesh of the grid's scenery (no sleds, no ground).
bool SegmentMeetsScenery(const Vector3& p0, const Vector3& p1);
