// Collision routines beside the queries that nothing in the game calls (the spare sled routines use
// the first and the older hull walk): a long cast against the world in pieces, a segment against one
// racer's sled, an older hull walk, a body's motion against an object's triangles, segment hits on
// the height field, two walks of a three-probe body, and small helpers.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"
#include "game/world/collision_hull.h"
#include "game/world/collision_tree.h"

struct GameObject;

// The segment cut into pieces of 800 units (at most 20), each tested against the layer's objects of
// gCollisionRoots and, for a layer-B mask, the ground: true at the first piece that hits, with a
// point 50 units back from an object's hit along its normal, or 100 units above the ground under the
// piece's end.
bool CastSegmentAgainstWorld(const Vector3& from, const Vector3& to, uint8_t layerMask, Vector3* outPoint);
// The segment against the racer's own sled tree, in its body's frame: the nearest hit's fraction and
// world normal.
bool coSegmentHitsRacerTree(GameObject* racer, const Vector3& p0, const Vector3& p1, float* outFraction,
                            Vector3* outNormal);
// The older hull walk (walk box: the racer's swept hull box): each hull point keeps its own nearest
// fraction in nearestPerPoint (hullPointCount entries); the query keeps the overall nearest (ties
// replace). No contacts are reported.
bool coCollideHullPointsWithTree(CollisionBoxNode* node, HullQuery* query, float* nearestPerPoint);
// The motion from one point to another against every triangle of the object, two-sided: true at the
// first hit, with the side it came from.
bool coSegmentHitsObjectTriangles(const CollisionObject* object, const Vector3& from, const Vector3& to,
                                  bool* outFront);
// One-sided hit of the segment on the triangle, with the hit point.
bool coSegmentTriangleHitPoint(const Vector3& p0, const Vector3& p1, const Vector3& a, const Vector3& b,
                               const Vector3& c, Vector3* outPoint);
// The segment against the height field's triangles under its box (grid heights, each cell split along
// its diagonal as the terrain is): the nearest hit point.
bool coSegmentHitsTerrain(const Vector3& p0, const Vector3& p1, Vector3* outPoint);

// A body probed by three segments (from[i] -> to[i]); walk box: the bounds of all three.
struct ProbeQuery {
  Vector3 from[3];
  Vector3 to[3];
  float box[6] = {};
  float nearest = 1.5f;
  int32_t probe = -1;  // the probe of the nearest hit
  Vector3 normal;
};
// Sets the query's box from the probes.
void coProbeBounds(ProbeQuery* query);
// True at the first probe that crosses a triangle of the tree.
bool coProbesHitTree(CollisionBoxNode* node, ProbeQuery* query);
// The nearest crossing of any probe (fraction, probe, normal); whether any was nearer.
bool coProbesNearestHitInTree(CollisionBoxNode* node, ProbeQuery* query);

// The segment's bounds overlap the node-order box.
bool coSegmentBoxOverlaps(const Vector3& p0, const Vector3& p1, const float box[6]);
// (a - b) . c
float coDotOfDifference(const Vector3& a, const Vector3& b, const Vector3& c);
// The largest r with r * r <= n.
uint32_t coIntegerSquareRoot(uint32_t n);
