// The hull collision of a racer's sled, run by the rigid-body step in every sub-step: the hull point
// bookkeeping (swap, transform, translate), the search of the hull's motion against the objects of
// the racer's nearby list, the other racers' sleds, the ground patch under the racer and the ball
// table, and the sled body's two checks (layer portals and soft objects).
//
// Every contact found is reported at once to the touched body (gWorldHooks's markHullContacts).
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"
#include "game/world/collision_tree.h"

struct GameObject;

// A contact handed to the body: the triangle and its unit normal, in the frame of its tree.
struct ContactRecord {
  float triangle[9];
  Vector3 normal;
};

// The working record of CollideRacerHull.
struct HullQuery {
  GameObject* racer = nullptr;
  GameObject* other = nullptr;
  Vector3 normal;
  float nearest = 10.5f;  // nearest fraction so far
  uint8_t near = 0;
  int32_t pointIndex = 0;  // hull point of the nearest hit
  int32_t pointTested = 0;  // hull point being tested
};

// Contact kinds.
inline constexpr int32_t kContactObject = 0;
inline constexpr int32_t kContactGround = 1;
inline constexpr int32_t kContactRacer = 2;
inline constexpr int32_t kContactBall = 3;

// Every hull point's current and previous world positions change places.
void SwapHullPointBuffers(GameObject* racer);
// Current world positions from the body's pose; segment boxes and the swept hull box recomputed.
void TransformHullPoints(GameObject* racer);
// Moves the body and every current world position; the boxes recomputed the same way.
void TranslateHullPoints(GameObject* racer, float dx, float dy, float dz);

// The nearest contact of the hull's motion this sub-step. outOther is set to none at entry. On true:
// outNormal (unit, world), outPointIndex, outNear, outFraction, and, from the contact, outFromSelf
// (found with this racer's own points), outOther (the other racer or none) and outKind (0 object,
// 1 ground or a CO_GROUND object, 2 another racer, 3 a ball). objectsOnly skips sleds, ground and
// balls.
bool CollideRacerHull(GameObject* racer, Vector3* outNormal, int32_t* outPointIndex, uint8_t* outNear,
                      uint8_t* outFromSelf, float* outFraction, GameObject** outOther, int32_t* outKind,
                      uint8_t objectsOnly);
// Both racers' hull points in the other's frame: A's current and previous positions in B's current
// frame; B's current position in A's current and in A's previous frame. Pair boxes recomputed.
void PrepareRacerPairHullPoints(GameObject* a, GameObject* b);

// Tree walks of the hull (improvements of the query's nearest fraction; ties replace).
bool coCollideHullWithTree(CollisionBoxNode* node, HullQuery* query);
bool coCollideHullWithRacerTree(CollisionBoxNode* node, HullQuery* query);
bool coCollideRacerHullWithOwnTree(CollisionBoxNode* node, HullQuery* query);

// Switches the racer's layer when its body crosses a portal of its nearby list this sub-step.
void CheckLayerTriggers(GameObject* racer);
// The body's motion this sub-step crosses a soft object of the racer's layer in its nearby list.
bool HullTouchesSoftObject(GameObject* racer);

// The ball table: nothing in a race fills it.
struct CollisionBall {
  float size = 0.0f;
  float box[6] = {};  // node order
  Vector3 centre;
  Vector3 velocity;
  uint8_t fixed = 0;
};
inline constexpr int32_t kMaxCollisionBalls = 16;
extern CollisionBall gCollisionBalls[kMaxCollisionBalls];
extern int32_t gCollisionBallCount;
