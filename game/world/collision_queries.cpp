/*
 * Tests a segment against the box trees of the collision roots and reports whether, where and on
 * what it hits. The public queries fill a SegmentQuery, filter each root by class flags, layer and
 * box, and pass the rest to one of two recursive walks: one stops at the first hit, the other
 * keeps the nearest. The nearest fraction carries over from root to root, so a later root must
 * beat it. UpdatePlayerCollisionArea prepares the list that the nearby query reads; its root
 * pointers hold only while the trees stand.
 */
#include "game/world/collision_queries.h"

#include "game/racer/game_object.h"
#include "game/world/collision_grid.h"
#include "game/world/collision_ground.h"
#include "game/world/pose_transform.h"
#include "game/world/terrain.h"

namespace {

bool testLeafTriangle(const CollisionTriangle& t, SegmentQuery* query, Vector3* normal, float* fraction) {
  bool near = false;
  return coSegmentCrossesTriangle(query->p0, query->p1, triangleCorner(t, 0), triangleCorner(t, 1),
                                  triangleCorner(t, 2), normal, fraction, &near);
}

// The point in the body's frame: minus its position, then turned back by its orientation.
Vector3 toBodyFrame(DynamicOrientedPositionObject* body, const Vector3& point) {
  // The position is taken off first because toLocal turns about the origin; turning an unshifted
  // point would swing it round the world origin.
  Vector3 v{point.x - body->position.x, point.y - body->position.y, point.z - body->position.z};
  body->toLocal(v);
  return v;
}

constexpr float kAreaHalfSize = 400.0f;
constexpr int32_t kNearbyListSize = 100;

void addNearby(GameObject* racer, CollisionBoxNode* root) {
  // Capacity starts at 100 and doubles when full: 100, 200, 400. If growing fails, this root is
  // left out.
  if (racer->nearbyCount >= racer->nearbyCapacity &&
      !reserveNearbyList(racer, racer->nearbyCapacity > 0 ? racer->nearbyCapacity * 2 : kNearbyListSize)) {
    return;
  }
  racer->nearby[racer->nearbyCount++] = root;
}

}  // namespace

bool coSegmentHitsTree(CollisionBoxNode* node, SegmentQuery* query) {
  // Having no child marks a leaf. The build empties the list of a node it splits, so an interior
  // node has no triangles to test here.
  if (node->upper != nullptr || node->straddling != nullptr || node->lower != nullptr) {
    for (CollisionBoxNode* child : {node->upper, node->straddling, node->lower}) {
      if (child != nullptr && coBoxesOverlap(child->box, query->box) && coSegmentHitsTree(child, query)) return true;
    }
    return false;
  }
  for (int32_t i = 0; i < node->triangleCount; ++i) {
    Vector3 normal;
    float fraction;
    if (testLeafTriangle(*node->triangles[i], query, &normal, &fraction)) return true;
  }
  return false;
}

// Unlike the first-hit walk, this visits each overlapping child, since a later one can hold a
// nearer hit. The result says whether this subtree beat the fraction the query came in with, so a
// caller can tie the hit to the root it just walked.
bool coSegmentNearestHitInTree(CollisionBoxNode* node, SegmentQuery* query) {
  bool improved = false;
  if (node->upper != nullptr || node->straddling != nullptr || node->lower != nullptr) {
    for (CollisionBoxNode* child : {node->upper, node->straddling, node->lower}) {
      if (child != nullptr && coBoxesOverlap(child->box, query->box) && coSegmentNearestHitInTree(child, query)) {
        improved = true;
      }
    }
    return improved;
  }
  for (int32_t i = 0; i < node->triangleCount; ++i) {
    Vector3 normal;
    float fraction;
    // Strictly less, so of two hits at the same fraction the first one visited stays.
    if (testLeafTriangle(*node->triangles[i], query, &normal, &fraction) && fraction < query->nearest) {
      query->nearest = fraction;
      query->normal = normal;
      query->triangle = *node->triangles[i];
      improved = true;
    }
  }
  return improved;
}

void UpdatePlayerCollisionArea(GameObject* racer) {
  // Without a body there is no centre; the old area and list are left as they were.
  if (racer == nullptr || racer->body == nullptr) return;
  const Vector3& p = racer->body->position;
  float* area = racer->areaBox;
  area[kNodeXMax] = p.x + kAreaHalfSize;
  area[kNodeXMin] = p.x - kAreaHalfSize;
  area[kNodeYMax] = p.y + kAreaHalfSize;
  area[kNodeYMin] = p.y - kAreaHalfSize;
  area[kNodeZMax] = p.z + kAreaHalfSize;
  area[kNodeZMin] = p.z - kAreaHalfSize;
  racer->nearbyCount = 0;
  for (CollisionBoxNode* root = gCollisionRoots; root != nullptr; root = root->nextRoot) {
    const CollisionObject* object = root->object;
    if ((object->classFlags & CO_RACER) != 0) {
      GameObject* other = object->owner;
      // A sled's mesh is in its body's frame, so the owner's hull box is compared with the area,
      // not the root's box. The racer's own sled and a sled without an owner are dropped here.
      if (other != nullptr && other != racer && other->sim.metBySleds() && coBoxesOverlap(other->hullBox, area)) {
        addNearby(racer, root);
      }
    } else if (coBoxesOverlap(root->box, area)) {
      addNearby(racer, root);
    }
  }
  if (gCollisionGrid != nullptr) {
    for (CollisionBoxNode* root = gCollisionGrid->queryBox(0, area); root != nullptr; root = root->nextRoot) {
      addNearby(racer, root);
    }
  }
}

bool CollideSegmentWithObjects(const Vector3& p0, Vector3 p1, uint8_t testObjects, uint8_t testRacers,
                               int16_t groundMode, uint8_t firstHitOnly, uint8_t layerMask,
                               CollisionBoxNode** nodes, int16_t nodeCount, float* outFraction,
                               Vector3* outNormal, GameObject** outRacer) {
  if (outRacer != nullptr) *outRacer = nullptr;
  GameObject* racerHit = nullptr;
  SegmentQuery query;
  query.p0 = p0;
  query.p1 = p1;
  SegmentBounds(p0, p1, query.box);
  // Kept apart from query.box, which is changed to a sled's frame during a visit.
  float worldBox[6];
  SegmentBounds(p0, p1, worldBox);
  bool found = false;
  // One root; true when firstHitOnly found a hit.
  auto visit = [&](CollisionBoxNode* root) {
    CollisionObject* object = root->object;
    const uint32_t flags = object->classFlags;
    if ((flags & CO_DISABLED) != 0) return false;
    if (coInLayer(flags, layerMask) && testObjects && (flags & (CO_PORTAL_TO_A | CO_PORTAL_TO_B | CO_SOFT)) == 0) {
      if (!coBoxesOverlap(worldBox, root->box)) return false;
      if (firstHitOnly) return coSegmentHitsTree(root, &query);
      if (coSegmentNearestHitInTree(root, &query)) {
        found = true;
        // This object is nearer than the hits before it, so a sled found earlier no longer counts.
        racerHit = nullptr;
      }
      return false;
    }
    if ((flags & CO_RACER) == 0 || !testRacers) return false;
    GameObject* owner = object->owner;
    if (owner == nullptr || !owner->sim.metBySleds() || owner->body == nullptr || !coBoxesOverlap(worldBox, owner->hullBox)) {
      return false;
    }
    // The segment is brought to the sled's triangles. Shifting and turning keep ratios along it,
    // so a fraction of 0.4 is the same point in both frames and compares directly with hits on
    // other roots.
    query.p0 = toBodyFrame(owner->body, p0);
    query.p1 = toBodyFrame(owner->body, p1);
    SegmentBounds(query.p0, query.p1, query.box);
    bool hit = false;
    if (firstHitOnly) {
      hit = coSegmentHitsTree(root, &query);
    } else if (coSegmentNearestHitInTree(root, &query)) {
      // Turned only when this sled gave the normal; one kept from an earlier root is already in
      // world space.
      owner->body->toWorld(query.normal);
      found = true;
      racerHit = owner;
    }
    // Restored after a miss too, because the next root may be a level object tested in world
    // space.
    query.p0 = p0;
    query.p1 = p1;
    SegmentBounds(p0, p1, query.box);
    return hit;
  };
  if (nodes != nullptr) {
    for (int32_t i = 0; i < nodeCount; ++i) {
      if (nodes[i] != nullptr && visit(nodes[i])) return true;
    }
  } else {
    for (CollisionBoxNode* root = gCollisionRoots; root != nullptr; root = root->nextRoot) {
      if (visit(root)) return true;
    }
  }
  if ((layerMask & CO_LAYER_A) == 0) {
    if (groundMode == 1) {
      if (coBoxTouchesGround(worldBox)) {
        if (firstHitOnly) return true;
        // The box test gives no crossing point, so the hit is placed at the start of the segment,
        // facing up.
        query.nearest = 0.0f;
        query.normal = Vector3{0.0f, 0.0f, 1.0f};
        racerHit = nullptr;
        found = true;
      }
    } else if (groundMode == 2) {
      if (coBoxTouchesGround(worldBox)) {
        const Vector3 step{(p0.x - p1.x) / 4.0f, (p0.y - p1.y) / 4.0f, (p0.z - p1.z) / 4.0f};
        Vector3 sample = p1;
        for (int k = 0; k < 4; ++k) {
          // Samples go from p1 back towards p0 and stop at the first one not under the ground.
          // With p0 at z 10, p1 at z -10 and flat ground at 0, the sample at -10 gives 0.75, the
          // one at -5 gives 0.5, and the one at 0 ends the loop.
          if (!(terrainHeightUnder(sample) > sample.z)) break;
          if (firstHitOnly) return true;
          query.nearest = 1.0f - static_cast<float>(k + 1) / 4.0f;
          query.normal = Vector3{0.0f, 0.0f, 1.0f};
          racerHit = nullptr;
          found = true;
          sample = Vector3{sample.x + step.x, sample.y + step.y, sample.z + step.z};
        }
      }
    }
  }
  // The fraction and normal are written only here, so after a miss they keep the caller's values.
  if (found) {
    if (outFraction != nullptr) *outFraction = query.nearest;
    if (outNormal != nullptr) *outNormal = query.normal;
    if (outRacer != nullptr) *outRacer = racerHit;
  }
  return found;
}

bool CollideSegmentWithNearbyObjects(const Vector3& p0, const Vector3& p1, float* outFraction,
                                     GameObject** racerRef, CollisionTriangle* outTriangle) {
  // The racer supplies both the layer mask and the list, so without one the answer is false.
  GameObject* racer = racerRef != nullptr ? *racerRef : nullptr;
  if (racer == nullptr) return false;
  SegmentQuery query;
  query.p0 = p0;
  query.p1 = p1;
  SegmentBounds(p0, p1, query.box);
  bool found = false;
  auto visit = [&](CollisionBoxNode* root) {
    const uint32_t flags = root->object->classFlags;
    // The nearby list can hold sleds, but this walk stays in world space and their triangles are
    // in body space, so they are passed over.
    if ((flags & (CO_RACER | CO_DISABLED)) != 0) return;
    if (!coInLayer(flags, racer->collisionMask)) return;
    if ((flags & (CO_PORTAL_TO_A | CO_PORTAL_TO_B | CO_SOFT)) != 0) return;
    if (!coBoxesOverlap(root->box, query.box)) return;
    if (coSegmentNearestHitInTree(root, &query)) found = true;
  };
  // A list that exists but is empty means nothing is near; it does not lead to the full walk.
  if (racer->nearby != nullptr) {
    for (int32_t i = 0; i < racer->nearbyCount; ++i) visit(racer->nearby[i]);
  } else {
    for (CollisionBoxNode* root = gCollisionRoots; root != nullptr; root = root->nextRoot) visit(root);
  }
  if (found) {
    if (outFraction != nullptr) *outFraction = query.nearest;
    if (outTriangle != nullptr) *outTriangle = query.triangle;
  }
  return found;
}

bool SegmentMeetsScenery(const Vector3& p0, const Vector3& p1) {
  SegmentQuery query;
  float box[6];
  SegmentBounds(p0, p1, box);
  // Triangles are met from their front side only: the segment is walked both ways.
  auto meets = [&](CollisionBoxNode* root) {
    const uint32_t flags = root->object->classFlags;
    if ((flags & (CO_RACER | CO_DISABLED | CO_PORTAL_TO_A | CO_PORTAL_TO_B | CO_SOFT)) != 0) return false;
    if (!coInLayer(flags, CO_LAYER_B) || !coBoxesOverlap(root->box, box)) return false;
    // One direction meets the triangles that face p0, the other those that face p1.
    for (int way = 0; way < 2; ++way) {
      query.p0 = way == 0 ? p0 : p1;
      query.p1 = way == 0 ? p1 : p0;
      SegmentBounds(query.p0, query.p1, query.box);
      if (coSegmentHitsTree(root, &query)) return true;
    }
    return false;
  };
  for (CollisionBoxNode* root = gCollisionRoots; root != nullptr; root = root->nextRoot) {
    if (meets(root)) return true;
  }
  if (gCollisionGrid == nullptr) return false;
  for (CollisionBoxNode* root = gCollisionGrid->queryBox(0, box); root != nullptr; root = root->nextRoot) {
    if (meets(root)) return true;
  }
  return false;
}
