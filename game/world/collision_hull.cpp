/*
 * Finds the nearest contact of a sled's hull points as they move from their previous to their
 * current positions. The point functions have to run first, because they fill the segment boxes
 * and the swept hull box by which the searches reject distant objects. CollideRacerHull then takes
 * one HullQuery through the nearby objects, the other sleds, the ground and the balls; a tree hit
 * replaces the best so far when its fraction is no larger, while a ball hit forces the fraction to
 * 0. The two checks at the end follow the body's position instead of the hull points.
 */
#include "game/world/collision_hull.h"

#include <cmath>
#include <initializer_list>
#include <cstring>

#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/world/collision_ground.h"
#include "game/world/collision_queries.h"
#include "game/world/pose_transform.h"
#include "game/world/collision_hooks.h"

CollisionBall gCollisionBalls[kMaxCollisionBalls];
int32_t gCollisionBallCount = 0;

namespace {

// The walks below read triangles at leaves only, so a node with even one child has its own
// triangle list ignored.
bool isLeaf(const CollisionBoxNode* node) {
  return node->upper == nullptr && node->straddling == nullptr && node->lower == nullptr;
}

ContactRecord contactOf(const CollisionTriangle& t, const Vector3& normal) {
  ContactRecord record;
  // Copies nine floats from the start of the triangle, so its corners a, b and c must stay its
  // first members, in that order and without gaps.
  std::memcpy(record.triangle, &t, sizeof record.triangle);
  record.normal = normal;
  return record;
}

void growBox(float box[6], const float other[6]) {
  for (int axis = 0; axis < 3; ++axis) {
    if (nodeBoxMax(other, axis) > nodeBoxMax(box, axis)) nodeBoxMax(box, axis) = nodeBoxMax(other, axis);
    if (nodeBoxMin(other, axis) < nodeBoxMin(box, axis)) nodeBoxMin(box, axis) = nodeBoxMin(other, axis);
  }
}

void recomputeHullBoxes(GameObject* racer) {
  RacerSimBlock& sim = racer->sim;
  if (sim.hullPoints == nullptr || sim.hullPointCount <= 0) return;
  // Starting from a box around the first point, not from the stored box, lets the swept box shrink
  // as well as grow between calls. A racer without hull points has already returned and keeps its
  // old box.
  SegmentBounds(sim.hullPoints[0].current, sim.hullPoints[0].current, racer->sweptHullBox);
  for (int32_t i = 0; i < sim.hullPointCount; ++i) {
    HullPoint& point = sim.hullPoints[i];
    SegmentBounds(point.previous, point.current, point.segmentBox);
    growBox(racer->sweptHullBox, point.segmentBox);
  }
}

Vector3 inFrame(const Vector3& point, const Vector3& position, OrientedObject& orientation) {
  Vector3 v{point.x - position.x, point.y - position.y, point.z - position.z};
  orientation.toLocal(v);
  return v;
}

Vector3 normalised(const Vector3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // The negated test also catches a NaN length. A zero vector comes back unchanged, so the result
  // is not a unit vector in that case.
  if (!(length > 0.0f)) return v;
  return Vector3{v.x / length, v.y / length, v.z / length};
}

// The ball pass: pushes hull points out of the balls of the table (step 4 of the hull search).
bool collideBalls(GameObject* racer, HullQuery* query, uint8_t* outFromSelf, GameObject** outOther, int32_t* outKind) {
  bool found = false;
  RacerSimBlock& sim = racer->sim;
  // The second bound keeps the loop inside the table if the count is set above kMaxCollisionBalls.
  for (int32_t b = 0; b < gCollisionBallCount && b < kMaxCollisionBalls; ++b) {
    CollisionBall& ball = gCollisionBalls[b];
    if (!(ball.size > 1.01f) || !coBoxesOverlap(ball.box, racer->sweptHullBox)) continue;
    // The radius grows by 52 per unit of size on top of a fixed 25: size 2 gives 129.
    const float radius = ball.size * 52.0f + 25.0f;
    for (int32_t i = 0; i < sim.hullPointCount; ++i) {
      HullPoint& point = sim.hullPoints[i];
      if (!coPointInBox(ball.box, point.current)) continue;
      Vector3 push;
      if (!coSpherePushOut(ball.centre, point.current, radius * radius, radius, &push, &query->nearest)) continue;
      const Vector3 depth{-push.x, -push.y, -push.z};
      // The impulse receives the vector at its full length; the query stores the same direction as
      // a unit normal.
      hookApplySledCollisionImpulse(racer, &depth, &point.local);
      query->normal = normalised(depth);
      *outOther = nullptr;
      *outFromSelf = 1;
      *outKind = kContactBall;
      query->pointIndex = i;
      query->near = 1;
      // Fraction 0 outranks whatever positive fraction the objects, sleds and ground left in the
      // query.
      query->nearest = 0.0f;
      found = true;
      if (!ball.fixed) {
        const Vector3 v = hookBodyVelocity(racer);
        const Vector3& n = query->normal;
        // The sled's speed relative to the ball along the normal; below zero the sled moves
        // against the normal. With s = -10, k is 19 and the ball's change brings the relative
        // speed to -10 + 19 = 9, a bounce that keeps nine tenths. A later point with the same
        // normal then sees 9 and adds no second kick, as long as the body's velocity is unchanged.
        const float s = (v.x - ball.velocity.x) * n.x + (v.y - ball.velocity.y) * n.y + (v.z - ball.velocity.z) * n.z;
        if (s < 0.0f) {
          const float k = 1.9f * std::fabs(s);
          ball.velocity = Vector3{ball.velocity.x - k * n.x, ball.velocity.y - k * n.y, ball.velocity.z - k * n.z};
        }
      }
    }
  }
  return found;
}

}  // namespace

// Run before TransformHullPoints, this turns the last current positions into the previous ones.
// For a point that went from 10 to 12 the swap leaves previous 12 and current 10, and a transform
// to 15 then makes the segment 12 to 15. The boxes are not recomputed here.
void SwapHullPointBuffers(GameObject* racer) {
  if (racer == nullptr || racer->sim.hullPoints == nullptr) return;
  for (int32_t i = 0; i < racer->sim.hullPointCount; ++i) {
    HullPoint& point = racer->sim.hullPoints[i];
    const Vector3 current = point.current;
    point.current = point.previous;
    point.previous = current;
  }
}

void TransformHullPoints(GameObject* racer) {
  if (racer == nullptr || racer->body == nullptr || racer->sim.hullPoints == nullptr) return;
  DynamicOrientedPositionObject* body = racer->body;
  for (int32_t i = 0; i < racer->sim.hullPointCount; ++i) {
    HullPoint& point = racer->sim.hullPoints[i];
    Vector3 v = point.local;
    // The vector is turned first and the position added after. The previous position is left
    // alone, so the boxes recomputed below cover the whole motion since the last swap.
    body->toWorld(v);
    point.current = Vector3{v.x + body->position.x, v.y + body->position.y, v.z + body->position.z};
  }
  recomputeHullBoxes(racer);
}

// Shifts the current end of each segment and not the previous one, so the shift becomes part of
// the motion the next search tests. The body moves even when the racer has no hull points.
void TranslateHullPoints(GameObject* racer, float dx, float dy, float dz) {
  if (racer == nullptr || racer->body == nullptr) return;
  Vector3& p = racer->body->position;
  p = Vector3{p.x + dx, p.y + dy, p.z + dz};
  for (int32_t i = 0; racer->sim.hullPoints != nullptr && i < racer->sim.hullPointCount; ++i) {
    Vector3& c = racer->sim.hullPoints[i].current;
    c = Vector3{c.x + dx, c.y + dy, c.z + dz};
  }
  recomputeHullBoxes(racer);
}

// Both halves hold b still at its current pose, so the segments show a's motion alone and the two
// arguments cannot be exchanged freely. The pair fields of both racers are overwritten, so this
// has to run again for each pair before its trees are walked.
void PrepareRacerPairHullPoints(GameObject* a, GameObject* b) {
  if (a == nullptr || b == nullptr || a->body == nullptr || b->body == nullptr) return;
  DynamicOrientedPositionObject* bodyA = a->body;
  DynamicOrientedPositionObject* bodyB = b->body;
  for (int32_t i = 0; a->sim.hullPoints != nullptr && i < a->sim.hullPointCount; ++i) {
    HullPoint& point = a->sim.hullPoints[i];
    point.pairCurrent = inFrame(point.current, bodyB->position, *bodyB);
    point.pairPrevious = inFrame(point.previous, bodyB->position, *bodyB);
    SegmentBounds(point.pairPrevious, point.pairCurrent, point.pairBox);
  }
  for (int32_t i = 0; b->sim.hullPoints != nullptr && i < b->sim.hullPointCount; ++i) {
    HullPoint& point = b->sim.hullPoints[i];
    point.pairCurrent = inFrame(point.current, bodyA->position, *bodyA);
    // The same world point seen from a's earlier pose. If a moved 5 along x without turning, its
    // axes along the world's, a point now at 20 in its frame was at 25 before, and the segment
    // runs from 25 to 20.
    point.pairPrevious = inFrame(point.current, bodyA->previousPosition, bodyA->previousOrientation);
    SegmentBounds(point.pairPrevious, point.pairCurrent, point.pairBox);
  }
}

// The node's own box is not tested here: the caller must have done so, as the child loop and
// CollideRacerHull do. The child loop has no early exit, since a hit in one child does not rule
// out a nearer one in the next.
bool coCollideHullWithTree(CollisionBoxNode* node, HullQuery* query) {
  GameObject* racer = query->racer;
  if (!isLeaf(node)) {
    bool improved = false;
    for (CollisionBoxNode* child : {node->upper, node->straddling, node->lower}) {
      if (child != nullptr && coBoxesOverlap(child->box, racer->sweptHullBox) && coCollideHullWithTree(child, query)) {
        improved = true;
      }
    }
    return improved;
  }
  bool improved = false;
  // The masked flag itself serves as the contact kind, so CO_GROUND must keep the value of
  // kContactGround; a clear bit gives kContactObject.
  const int32_t groundBit = static_cast<int32_t>(node->object->classFlags & CO_GROUND);
  for (int32_t i = 0; i < racer->sim.hullPointCount; ++i) {
    const HullPoint& point = racer->sim.hullPoints[i];
    if (!coBoxesOverlap(point.segmentBox, node->box)) continue;
    for (int32_t k = 0; k < node->triangleCount; ++k) {
      const CollisionTriangle& t = *node->triangles[k];
      Vector3 normal;
      float fraction = 0.0f;
      bool near = false;
      const bool hit = coSegmentCrossesTriangle(point.previous, point.current, triangleCorner(t, 0),
                                                triangleCorner(t, 1), triangleCorner(t, 2), &normal, &fraction, &near);
      // Kept even when the triangle is missed or its hit is too far, so the flag may stem from
      // another triangle than the one finally returned.
      if (near) query->near = 1;
      if (!hit || fraction > query->nearest) continue;
      query->normal = normal;
      query->nearest = fraction;
      query->pointIndex = i;
      improved = true;
      const ContactRecord record = contactOf(t, normal);
      // Reported as soon as the best improves and not withdrawn later: fractions 0.6, 0.7 and 0.3
      // in that order report 0.6 and 0.3, and the query ends with 0.3.
      hookMarkHullContacts(racer->body, &record, nullptr, groundBit, 1, i);
    }
  }
  return improved;
}

namespace {

// The sled-against-sled walk of one hull point's pair segment: `ownTree` false walks the other racer's
// tree with this racer's point; true walks this racer's tree with the other's point, whose normal is
// turned round. Normals go to world space by the orientation of the tree's owner.
bool collidePairWithTree(CollisionBoxNode* node, HullQuery* query, bool ownTree) {
  GameObject* racer = query->racer;
  GameObject* other = query->other;
  // pointTested counts in the hull the point comes from, so the caller sets it for the tree it is
  // about to walk, after the pair segments are prepared.
  const HullPoint& point = (ownTree ? other : racer)->sim.hullPoints[query->pointTested];
  if (!isLeaf(node)) {
    bool improved = false;
    for (CollisionBoxNode* child : {node->upper, node->straddling, node->lower}) {
      if (child != nullptr && coBoxesOverlap(child->box, point.pairBox) && collidePairWithTree(child, query, ownTree)) {
        improved = true;
      }
    }
    return improved;
  }
  bool improved = false;
  for (int32_t k = 0; k < node->triangleCount; ++k) {
    const CollisionTriangle& t = *node->triangles[k];
    Vector3 normal;
    float fraction = 0.0f;
    bool near = false;
    if (!coSegmentCrossesTriangle(point.pairPrevious, point.pairCurrent, triangleCorner(t, 0), triangleCorner(t, 1),
                                  triangleCorner(t, 2), &normal, &fraction, &near) ||
        fraction > query->nearest) {
      continue;
    }
    Vector3 world = ownTree ? Vector3{-normal.x, -normal.y, -normal.z} : normal;
    (ownTree ? racer : other)->body->toWorld(world);
    query->normal = world;
    query->nearest = fraction;
    query->pointIndex = query->pointTested;
    improved = true;
    // The record keeps the normal as the crossing test gave it, unreversed and in the same frame
    // as the triangle; the world normal goes to the query alone.
    const ContactRecord record = contactOf(t, normal);
    hookMarkHullContacts(racer->body, &record, ownTree ? racer->body : other->body, kContactRacer, ownTree ? 0 : 1,
                         query->pointTested);
  }
  return improved;
}

}  // namespace

bool coCollideHullWithRacerTree(CollisionBoxNode* node, HullQuery* query) {
  return collidePairWithTree(node, query, false);
}

bool coCollideRacerHullWithOwnTree(CollisionBoxNode* node, HullQuery* query) {
  return collidePairWithTree(node, query, true);
}

bool CollideRacerHull(GameObject* racer, Vector3* outNormal, int32_t* outPointIndex, uint8_t* outNear,
                      uint8_t* outFromSelf, float* outFraction, GameObject** outOther, int32_t* outKind,
                      uint8_t objectsOnly) {
  if (outOther != nullptr) *outOther = nullptr;
  if (racer == nullptr || racer->body == nullptr || racer->sim.hullPoints == nullptr) return false;
  uint8_t fromSelf = 0;
  GameObject* otherHit = nullptr;
  int32_t kind = 0;
  // Shared by the passes below. Whenever one of them improves it, fromSelf, otherHit and kind are
  // set along with it, so that they describe the same contact as the stored normal and fraction.
  HullQuery query;
  query.racer = racer;
  bool found = false;
  // Ghost mode switches sled contacts off unless a network game is on, and a racer with runOver
  // set meets no sled in either case.
  const bool sledsMeet = (gGameSettings.ghost_mode == 0 || gNetworkGame != 0) && racer->sim.runOver == 0;
  for (int32_t n = 0; racer->nearby != nullptr && n < racer->nearbyCount; ++n) {
    CollisionBoxNode* root = racer->nearby[n];
    CollisionObject* object = root->object;
    const uint32_t flags = object->classFlags;
    if ((flags & CO_DISABLED) != 0) continue;
    if (coInLayer(flags, racer->collisionMask) && (flags & CO_SOFT) == 0 &&
        coBoxesOverlap(root->box, racer->sweptHullBox)) {
      if (coCollideHullWithTree(root, &query)) {
        found = true;
        fromSelf = 1;
        otherHit = nullptr;
        kind = static_cast<int32_t>(flags & CO_GROUND);
      }
    }
    if ((flags & CO_RACER) == 0 || objectsOnly || !sledsMeet) continue;
    GameObject* other = object->owner;
    if (other == nullptr || other == racer || !other->sim.metBySleds() || other->body == nullptr) continue;
    if (!racer->sim.trackCounters || !other->sim.trackCounters || other->sim.farAbove) continue;
    // A sled's tree is walked in that sled's own frame, so the overlap is judged by hullBox and
    // not by the root's box.
    if (!coBoxesOverlap(other->hullBox, racer->sweptHullBox) || other->sim.hullPoints == nullptr) continue;
    PrepareRacerPairHullPoints(racer, other);
    query.other = other;
    for (int32_t j = 0; j < racer->sim.hullPointCount; ++j) {
      query.pointTested = j;
      if (coCollideHullWithRacerTree(root, &query)) {
        found = true;
        fromSelf = 1;
        otherHit = other;
        kind = kContactRacer;
      }
    }
    // Second half of the pair: the other's points against this racer's tree. A slot at or above
    // kMaxRacerSlots has no root, which leaves the first half alone.
    CollisionBoxNode* own = racer->slot < kMaxRacerSlots ? gRacerCollisionRoots[racer->slot] : nullptr;
    for (int32_t j = 0; own != nullptr && j < other->sim.hullPointCount; ++j) {
      query.pointTested = j;
      if (coCollideRacerHullWithOwnTree(own, &query)) {
        found = true;
        // With 0 here the returned point index counts in the other racer's hull, not in this
        // one's.
        fromSelf = 0;
        otherHit = other;
        kind = kContactRacer;
      }
    }
  }
  if (!objectsOnly) {
    if ((racer->collisionMask & CO_LAYER_B) != 0) {
      const bool riding = racer->sim.followsTarget != 0 && racer->sim.trackContact != 0;
      // While riding, the racer skips the ground unless the rider is in one of those states; the
      // hook is not asked otherwise.
      if (!riding || hookRiderInStates6to9(racer)) {
        // The test that follows reads the slot's patch, so the patch has to be cut first, and from
        // the box of this very motion.
        coBuildGroundPatch(racer->sweptHullBox, racer->slot);
        uint8_t near = query.near;
        if (coCollideHullWithGround(racer, &query.normal, &query.pointIndex, &near, &query.nearest)) {
          found = true;
          fromSelf = 1;
          otherHit = nullptr;
          kind = kContactGround;
        }
        // Copied back without a hit too, so what the ground test noted survives when the contact
        // returned is another one.
        query.near = near;
      }
    }
    // Runs last, so a ball hit has the final word on kind and other racer as well as on the
    // fraction.
    if (collideBalls(racer, &query, &fromSelf, &otherHit, &kind)) found = true;
  }
  // Without a contact the outputs other than outOther are left as the caller had them.
  if (!found) return false;
  if (outNormal != nullptr) *outNormal = query.normal;
  if (outPointIndex != nullptr) *outPointIndex = query.pointIndex;
  if (outNear != nullptr) *outNear = query.near;
  if (outFraction != nullptr) *outFraction = query.nearest;
  if (outFromSelf != nullptr) *outFromSelf = fromSelf;
  if (outOther != nullptr) *outOther = otherHit;
  if (outKind != nullptr) *outKind = kind;
  return true;
}

void CheckLayerTriggers(GameObject* racer) {
  if (racer == nullptr || racer->body == nullptr) return;
  // Portals are crossed by the path of the body's position; the swept hull box serves only to
  // reject distant ones.
  const Vector3 from = racer->body->previousPosition, to = racer->body->position;
  for (int32_t n = 0; racer->nearby != nullptr && n < racer->nearbyCount; ++n) {
    CollisionObject* object = racer->nearby[n]->object;
    const uint32_t flags = object->classFlags;
    if ((flags & (CO_PORTAL_TO_A | CO_PORTAL_TO_B)) == 0) continue;
    if (!coBoxesOverlap(object->nodeBounds, racer->sweptHullBox)) continue;
    // The loop does not stop at the first crossing: if the path crosses several triangles, the
    // last one in the array decides the layer.
    for (int32_t k = 0; k < object->triangleCount; ++k) {
      const CollisionTriangle& t = object->triangles[k];
      bool front = false;
      if (!coSegmentHitsTriangle(from, to, triangleCorner(t, 0), triangleCorner(t, 1), triangleCorner(t, 2), &front)) {
        continue;
      }
      if ((flags & CO_PORTAL_TO_A) != 0) {
        // The mask is replaced, not added to, so the racer is in a single layer afterwards. A
        // crossing from the front enters the portal's layer; one from behind returns to the other
        // and keeps the old portalOffset.
        racer->collisionMask = static_cast<uint16_t>(front ? CO_LAYER_A : CO_LAYER_B);
        racer->portalPassed = front ? 1 : 0;
        if (front) racer->portalOffset = object->portalOffset;
      }
      if ((flags & CO_PORTAL_TO_B) != 0) {
        racer->collisionMask = static_cast<uint16_t>(front ? CO_LAYER_B : CO_LAYER_A);
        racer->portalPassed = front ? 1 : 0;
        if (front) racer->portalOffset = object->portalOffset;
      }
      // Comes after the mask is set, because the new mask chooses which marking is run.
      if (racer == gViewedRacer) {
        if (racer->collisionMask == CO_LAYER_A) {
          hookMarkObjectsByMaskA();
        } else {
          hookMarkObjectsByMaskB();
        }
      }
    }
  }
}

// Tests the body's path against the trees, but culls with the larger swept hull box, and stops at
// the first hit because no nearest one is wanted.
bool HullTouchesSoftObject(GameObject* racer) {
  if (racer == nullptr || racer->body == nullptr) return false;
  SegmentQuery query;
  query.p0 = racer->body->previousPosition;
  query.p1 = racer->body->position;
  std::memcpy(query.box, racer->sweptHullBox, sizeof query.box);
  for (int32_t n = 0; racer->nearby != nullptr && n < racer->nearbyCount; ++n) {
    CollisionBoxNode* root = racer->nearby[n];
    const uint32_t flags = root->object->classFlags;
    if ((flags & CO_SOFT) == 0 || (flags & CO_DISABLED) != 0) continue;
    if (!coInLayer(flags, racer->collisionMask) || !coBoxesOverlap(root->box, racer->sweptHullBox)) continue;
    if (coSegmentHitsTree(root, &query)) return true;
  }
  return false;
}
