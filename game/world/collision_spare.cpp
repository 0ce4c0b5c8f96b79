/*
 * Tests segments, probes and hull points against box trees, an object's own triangles and the
 * height field. The long cast goes through CollideSegmentWithObjects piece by piece, the sled test
 * uses the shared nearest-hit walk, and the other hit tests call the triangle tests directly. A
 * tree walk needs its points and box set beforehand in the tree's own frame. Results live in the
 * caller's query records and output pointers, and nothing is remembered between calls.
 */
#include "game/world/collision_spare.h"

#include <cmath>
#include <initializer_list>

#include "game/racer/game_object.h"
#include "game/world/collision_queries.h"
#include "game/world/pose_transform.h"
#include "game/world/terrain.h"

namespace {

bool isLeaf(const CollisionBoxNode* node) {
  return node->upper == nullptr && node->straddling == nullptr && node->lower == nullptr;
}

Vector3 lerp(const Vector3& a, const Vector3& b, float t) {
  return Vector3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

constexpr float kPieceLength = 800.0f;
// Together with the piece length this limits a cast to 16000 units.
constexpr int32_t kMaxPieces = 20;

}  // namespace

bool CastSegmentAgainstWorld(const Vector3& from, const Vector3& to, uint8_t layerMask, Vector3* outPoint) {
  const Vector3 d{to.x - from.x, to.y - from.y, to.z - from.z};
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A length of 2000 gives 3 pieces and a step of 0.4: 0 to 0.4, 0.4 to 0.8 and 0.8 to 1. A length
  // of 20000 would need 25, is held to 20, and with a step of 0.04 the cast ends at 0.8 of the
  // way.
  int32_t pieces = static_cast<int32_t>(std::ceil(length / kPieceLength));
  // A zero length rounds to no pieces; one is kept, and the step becomes 1 to avoid dividing by
  // zero.
  if (pieces < 1) pieces = 1;
  if (pieces > kMaxPieces) pieces = kMaxPieces;
  const float step = length > 0.0f ? kPieceLength / length : 1.0f;
  for (int32_t i = 0; i < pieces; ++i) {
    const float t0 = step * static_cast<float>(i);
    const float t1 = step * static_cast<float>(i + 1) < 1.0f ? step * static_cast<float>(i + 1) : 1.0f;
    const Vector3 a = lerp(from, to, t0), b = lerp(from, to, t1);
    float fraction = 0.0f;
    Vector3 normal;
    GameObject* racer = nullptr;
    // Pieces go outwards from the start and each asks for its nearest hit, so the first piece that
    // hits holds the nearest object. Ground mode is 0 because the ground is tested below.
    if (CollideSegmentWithObjects(a, b, 1, 0, 0, 0, layerMask, nullptr, 0, &fraction, &normal, &racer)) {
      const Vector3 hit = lerp(a, b, fraction);
      // Moving along the normal puts the point in front of the surface: a floor at z 0 gives z 50.
      if (outPoint != nullptr) *outPoint = Vector3{hit.x + normal.x * 50.0f, hit.y + normal.y * 50.0f, hit.z + normal.z * 50.0f};
      return true;
    }
    // Checked only under the piece's end and after the objects, so an object hit in the same piece
    // comes first.
    if ((layerMask & CO_LAYER_A) == 0 && terrainHeightUnder(b) > b.z) {
      if (outPoint != nullptr) *outPoint = Vector3{b.x, b.y, terrainHeightUnder(b) + 100.0f};
      return true;
    }
    if (t1 >= 1.0f) break;
  }
  return false;
}

bool coSegmentHitsRacerTree(GameObject* racer, const Vector3& p0, const Vector3& p1, float* outFraction,
                            Vector3* outNormal) {
  // Removing the trees empties the racer's root, so a null root means there is no tree to test.
  if (racer == nullptr || racer->body == nullptr || racer->collisionRoot == nullptr) return false;
  DynamicOrientedPositionObject* body = racer->body;
  SegmentQuery query;
  query.p0 = Vector3{p0.x - body->position.x, p0.y - body->position.y, p0.z - body->position.z};
  query.p1 = Vector3{p1.x - body->position.x, p1.y - body->position.y, p1.z - body->position.z};
  body->toLocal(query.p0);
  body->toLocal(query.p1);
  // The box must bound the segment after it is shifted and turned, because the sled's node boxes
  // are in body space.
  SegmentBounds(query.p0, query.p1, query.box);
  if (!coSegmentNearestHitInTree(racer->collisionRoot, &query)) return false;
  body->toWorld(query.normal);
  if (outFraction != nullptr) *outFraction = query.nearest;
  if (outNormal != nullptr) *outNormal = query.normal;
  return true;
}

bool coCollideHullPointsWithTree(CollisionBoxNode* node, HullQuery* query, float* nearestPerPoint) {
  GameObject* racer = query->racer;
  bool improved = false;
  if (!isLeaf(node)) {
    for (CollisionBoxNode* child : {node->upper, node->straddling, node->lower}) {
      // Interior nodes are culled with one box for the whole swept hull; a leaf then culls each
      // point by its own segment box.
      if (child != nullptr && coBoxesOverlap(child->box, racer->sweptHullBox) &&
          coCollideHullPointsWithTree(child, query, nearestPerPoint)) {
        improved = true;
      }
    }
    return improved;
  }
  for (int32_t i = 0; i < racer->sim.hullPointCount; ++i) {
    const HullPoint& point = racer->sim.hullPoints[i];
    if (!coBoxesOverlap(point.segmentBox, node->box)) continue;
    for (int32_t k = 0; k < node->triangleCount; ++k) {
      const CollisionTriangle& t = *node->triangles[k];
      Vector3 normal;
      float fraction = 0.0f;
      bool near = false;
      if (!coSegmentCrossesTriangle(point.previous, point.current, triangleCorner(t, 0), triangleCorner(t, 1),
                                    triangleCorner(t, 2), &normal, &fraction, &near)) {
        continue;
      }
      // Set by any crossing, nearest or not, and never cleared here, so the caller clears it
      // before the walk.
      if (near) query->near = 1;
      // Entries are only lowered, so the caller must fill the array first. A point can improve its
      // own entry even when the overall nearest stays.
      if (fraction < nearestPerPoint[i]) nearestPerPoint[i] = fraction;
      if (fraction <= query->nearest) {
        query->nearest = fraction;
        query->normal = normal;
        query->pointIndex = i;
        improved = true;
      }
    }
  }
  return improved;
}

bool coSegmentHitsObjectTriangles(const CollisionObject* object, const Vector3& from, const Vector3& to,
                                  bool* outFront) {
  if (object == nullptr) return false;
  // Reads the object's own array, so it needs no tree and ignores class flags. The hit is the
  // first in array order, which need not be the nearest.
  for (int32_t k = 0; k < object->triangleCount; ++k) {
    const CollisionTriangle& t = object->triangles[k];
    if (coSegmentHitsTriangle(from, to, triangleCorner(t, 0), triangleCorner(t, 1), triangleCorner(t, 2), outFront)) {
      return true;
    }
  }
  return false;
}

bool coSegmentTriangleHitPoint(const Vector3& p0, const Vector3& p1, const Vector3& a, const Vector3& b,
                               const Vector3& c, Vector3* outPoint) {
  Vector3 normal;
  float fraction = 0.0f;
  bool near = false;
  if (!coSegmentCrossesTriangle(p0, p1, a, b, c, &normal, &fraction, &near)) return false;
  if (outPoint != nullptr) *outPoint = lerp(p0, p1, fraction);
  return true;
}

bool coSegmentHitsTerrain(const Vector3& p0, const Vector3& p1, Vector3* outPoint) {
  const float cell = terrainCellSize();
  // Also fails for NaN; the divisions by the cell size depend on this.
  if (!(cell > 0.0f)) return false;
  float box[6];
  SegmentBounds(p0, p1, box);
  auto index = [cell](float v) {
    // Floor keeps cells even across zero: with a cell of 50, -10 falls in cell -1 and 120 in cell
    // 2.
    float f = std::floor(v / cell);
    // Limited because converting a float outside the int32 range is undefined. The negated test
    // also sends NaN to the lower limit.
    if (!(f > -1.0e6f)) f = -1.0e6f;
    if (f > 1.0e6f) f = 1.0e6f;
    return static_cast<int32_t>(f);
  };
  const int32_t x0 = index(box[kNodeXMin]), x1 = index(box[kNodeXMax]);
  const int32_t y0 = index(box[kNodeYMin]), y1 = index(box[kNodeYMax]);
  bool found = false;
  float nearest = 2.0f;
  for (int32_t x = x0; x <= x1; ++x) {
    for (int32_t y = y0; y <= y1; ++y) {
      auto corner = [cell](int32_t cx, int32_t cy) {
        return Vector3{static_cast<float>(cx) * cell, static_cast<float>(cy) * cell, terrainGridHeight(cx, cy)};
      };
      const Vector3 a = corner(x, y), b = corner(x + 1, y), c = corner(x + 1, y + 1), d = corner(x, y + 1);
      // Both halves share the diagonal from a to c and list their corners in the same turning
      // direction, so they face the same side.
      const Vector3* triangles[2][3] = {{&a, &b, &c}, {&a, &c, &d}};
      for (const auto& t : triangles) {
        Vector3 normal;
        float fraction = 0.0f;
        bool near = false;
        // Cells are visited in grid order, not along the segment, so the nearest is kept over all
        // of them.
        if (coSegmentCrossesTriangle(p0, p1, *t[0], *t[1], *t[2], &normal, &fraction, &near) && fraction < nearest) {
          nearest = fraction;
          found = true;
        }
      }
    }
  }
  if (found && outPoint != nullptr) *outPoint = lerp(p0, p1, nearest);
  return found;
}

void coProbeBounds(ProbeQuery* query) {
  // The first probe seeds the box, so its old contents do not matter. Run this again after moving
  // a probe.
  SegmentBounds(query->from[0], query->to[0], query->box);
  for (int i = 1; i < 3; ++i) {
    float box[6];
    SegmentBounds(query->from[i], query->to[i], box);
    for (int axis = 0; axis < 3; ++axis) {
      if (nodeBoxMax(box, axis) > nodeBoxMax(query->box, axis)) nodeBoxMax(query->box, axis) = nodeBoxMax(box, axis);
      if (nodeBoxMin(box, axis) < nodeBoxMin(query->box, axis)) nodeBoxMin(query->box, axis) = nodeBoxMin(box, axis);
    }
  }
}

bool coProbesHitTree(CollisionBoxNode* node, ProbeQuery* query) {
  if (!isLeaf(node)) {
    for (CollisionBoxNode* child : {node->upper, node->straddling, node->lower}) {
      if (child != nullptr && coBoxesOverlap(child->box, query->box) && coProbesHitTree(child, query)) return true;
    }
    return false;
  }
  for (int32_t k = 0; k < node->triangleCount; ++k) {
    const CollisionTriangle& t = *node->triangles[k];
    for (int p = 0; p < 3; ++p) {
      Vector3 normal;
      float fraction = 0.0f;
      bool near = false;
      if (coSegmentCrossesTriangle(query->from[p], query->to[p], triangleCorner(t, 0), triangleCorner(t, 1),
                                   triangleCorner(t, 2), &normal, &fraction, &near)) {
        // Only the probe number is written; the fraction and normal stay as they were. If several
        // probes cross this triangle, the lowest-numbered one is named.
        query->probe = p;
        return true;
      }
    }
  }
  return false;
}

bool coProbesNearestHitInTree(CollisionBoxNode* node, ProbeQuery* query) {
  bool improved = false;
  if (!isLeaf(node)) {
    for (CollisionBoxNode* child : {node->upper, node->straddling, node->lower}) {
      if (child != nullptr && coBoxesOverlap(child->box, query->box) && coProbesNearestHitInTree(child, query)) {
        improved = true;
      }
    }
    return improved;
  }
  for (int32_t k = 0; k < node->triangleCount; ++k) {
    const CollisionTriangle& t = *node->triangles[k];
    for (int p = 0; p < 3; ++p) {
      Vector3 normal;
      float fraction = 0.0f;
      bool near = false;
      // The nearest fraction carries over, so walking several trees with one query leaves the
      // nearest hit among them.
      if (coSegmentCrossesTriangle(query->from[p], query->to[p], triangleCorner(t, 0), triangleCorner(t, 1),
                                   triangleCorner(t, 2), &normal, &fraction, &near) &&
          fraction < query->nearest) {
        query->nearest = fraction;
        query->probe = p;
        query->normal = normal;
        improved = true;
      }
    }
  }
  return improved;
}

bool coSegmentBoxOverlaps(const Vector3& p0, const Vector3& p1, const float box[6]) {
  float own[6];
  SegmentBounds(p0, p1, own);
  // Compares bounds only: a slanting segment can pass a corner of the box and still give true.
  return coBoxesOverlap(own, box);
}

// With a unit c this is the signed distance of a from the plane through b, positive on the side c
// points to.
float coDotOfDifference(const Vector3& a, const Vector3& b, const Vector3& c) {
  return (a.x - b.x) * c.x + (a.y - b.y) * c.y + (a.z - b.z) * c.z;
}

uint32_t coIntegerSquareRoot(uint32_t n) {
  uint32_t root = 0;
  // Starts at the largest power of four in 32 bits and drops to the largest not above n. For n 0
  // it drops to 0, which skips the loop.
  uint32_t bit = 1u << 30;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    // Finds one binary digit of the root per pass while n keeps the remainder. For n 10, bit 4
    // leaves n 6 and root 4; bit 1 fits since 6 >= 5, leaving n 1 and root 3.
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}
