/*
 * Turns the height field near a racer into a small triangle patch and tests the movement of the
 * racer's hull points against it. coAllocContactBuffers must run first to give each slot a patch;
 * a build call then fills the slot for a box, and the matching collide call reads whatever that
 * slot last received. There are two such pairs: one uses a surface lowered by the snow and a fixed
 * depth, the other the plain heights with a wider margin. coBoxTouchesGround needs no patch and
 * reads the terrain directly.
 */
#include "game/world/collision_ground.h"

#include <cmath>
#include <new>

#include "game/racer/game_object.h"
#include "game/world/collision_hull.h"
#include "game/world/terrain.h"
#include "game/world/collision_hooks.h"

// Indexed by the racer's slot. Each entry owns its object and that object's triangle array.
CollisionObject* gGroundPatches[8] = {};

namespace {

// Must not exceed the length of gGroundPatches, because patchOf relies on it as the bounds check.
constexpr int kPatchSlots = 8;
constexpr float kContactDepth = 20.0f;

// floor(value / cell) as an integer, the float kept within the integer range first.
int32_t cellFloor(float value, float cell) {
  // Floor, not truncation, so that negative coordinates fall in the right cell: -50 with cells of
  // 100 gives -1, not 0.
  float f = std::floor(value / cell);
  if (std::isnan(f)) return 0;
  if (f < -1.0e9f) f = -1.0e9f;
  if (f > 1.0e9f) f = 1.0e9f;
  return static_cast<int32_t>(f);
}

// Both ends are inclusive; a range whose end is below its start is empty.
struct CellRange {
  int32_t x0, x1, y0, y1;
};

CellRange cellsUnder(const float box[6], float cell, int32_t margin) {
  // The high side takes one extra cell. With cells of 100, x from 120 to 250 gives 1 to 3 without
  // margin and -1 to 5 with a margin of 2.
  return CellRange{cellFloor(nodeBoxMin(box, 0), cell) - margin, cellFloor(nodeBoxMax(box, 0), cell) + 1 + margin,
                   cellFloor(nodeBoxMin(box, 1), cell) - margin, cellFloor(nodeBoxMax(box, 1), cell) + 1 + margin};
}

float patchCornerHeight(int32_t x, int32_t y, float cell) {
  // The snow map is read in world coordinates, the height grid by index. A grid height of 300
  // under 15 of snow gives 300 - 15 - 20 = 265.
  const float snow = snow_map ? snowMapValueAt(static_cast<float>(x) * cell, static_cast<float>(y) * cell) : snow_depth;
  return terrainGridHeight(x, y) - snow - kContactDepth;
}

void setCorner(float out[3], float x, float y, float z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

// Fills the patch from the cells of the range; heights from `height`; the z range over every
// visited cell, x and y from the box.
template <typename Height>
void fillPatch(CollisionObject* patch, const float box[6], const CellRange& r, float cell, Height height) {
  int32_t count = 0;
  float zMin = 0.0f, zMax = 0.0f;
  bool first = true;
  // A triangle with no corner above the box's bottom can't reach into the box, so it is left out
  // to save room in the fixed array. Its heights still count towards the z range.
  const float bottom = nodeBoxMin(box, 2);
  for (int32_t x = r.x0; x <= r.x1 && count < kGroundPatchTriangles; ++x) {
    for (int32_t y = r.y0; y <= r.y1 && count < kGroundPatchTriangles; ++y) {
      // A, B, C, D go round the cell from its low corner, and the cell is split along A to C. Both
      // triangles, A C D and A B C, are wound so that their normals point up, which the one-sided
      // segment test needs to catch points coming down.
      const float hA = height(x, y), hB = height(x + 1, y), hC = height(x + 1, y + 1), hD = height(x, y + 1);
      for (float h : {hA, hB, hC, hD}) {
        if (first || h < zMin) zMin = h;
        if (first || h > zMax) zMax = h;
        first = false;
      }
      const float x0 = static_cast<float>(x) * cell, x1 = static_cast<float>(x + 1) * cell;
      const float y0 = static_cast<float>(y) * cell, y1 = static_cast<float>(y + 1) * cell;
      if (!(hA <= bottom && hC <= bottom && hD <= bottom)) {
        CollisionTriangle& t = patch->triangles[count++];
        setCorner(t.a, x0, y0, hA);
        setCorner(t.b, x1, y1, hC);
        setCorner(t.c, x0, y1, hD);
        // The first triangle may have taken the last place; without this stop the second would be
        // written past the end of the array.
        if (count == kGroundPatchTriangles) break;
      }
      if (!(hA <= bottom && hB <= bottom && hC <= bottom)) {
        CollisionTriangle& t = patch->triangles[count++];
        setCorner(t.a, x0, y0, hA);
        setCorner(t.b, x1, y0, hB);
        setCorner(t.c, x1, y1, hC);
      }
    }
  }
  patch->triangleCount = static_cast<int16_t>(count);
  float* bounds = patch->nodeBounds;
  for (int axis = 0; axis < 2; ++axis) {
    nodeBoxMax(bounds, axis) = nodeBoxMax(box, axis);
    nodeBoxMin(bounds, axis) = nodeBoxMin(box, axis);
  }
  // When no cell was visited, first is still set and zMin and zMax mean nothing, so the box's own
  // z range is used.
  nodeBoxMax(bounds, 2) = first ? nodeBoxMax(box, 2) : zMax;
  nodeBoxMin(bounds, 2) = first ? nodeBoxMin(box, 2) : zMin;
  nodeToEngineBox(bounds, patch->engineBounds);
}

CollisionObject* patchOf(int32_t slot) {
  return slot >= 0 && slot < kPatchSlots ? gGroundPatches[slot] : nullptr;
}

}  // namespace

// Only forgets the pointers and frees nothing. Patches still held must go through
// coFreeContactBuffers instead, or they leak.
void coClearContactTable() {
  for (auto& patch : gGroundPatches) patch = nullptr;
}

void coAllocContactBuffers() {
  for (auto& patch : gGroundPatches) {
    // Filled slots are kept, so calling this again only fills the gaps.
    if (patch != nullptr) continue;
    patch = new (std::nothrow) CollisionObject;
    if (patch == nullptr) continue;
    // This allocation can fail on its own, leaving a patch without triangles; buildPatch checks
    // for that before writing.
    patch->triangles = new (std::nothrow) CollisionTriangle[kGroundPatchTriangles];
    patch->classFlags = CO_GROUND | CO_LAYER_B;
    patch->buildKind = kCollisionKindGroundPatch;
  }
}

void coFreeContactBuffers() {
  for (auto& patch : gGroundPatches) {
    if (patch == nullptr) continue;
    delete[] patch->triangles;
    delete patch;
    // Clearing the slot lets the buffers be allocated again and makes a second free harmless.
    patch = nullptr;
  }
}

namespace {

// The slot's patch over the box's cells with `margin` more on every side; `snow`: the contact surface
// under the snow (patchCornerHeight), else the plain grid heights. Empty without a height field.
void buildPatch(const float box[6], int32_t slot, int32_t margin, bool snow) {
  CollisionObject* patch = patchOf(slot);
  if (patch == nullptr || patch->triangles == nullptr) return;
  const float cell = terrainCellSize();
  if (!(cell > 0.0f)) {
    // The range 0 to -1 visits no cell, so the patch ends with no triangles and the box as its
    // bounds, instead of keeping those of an earlier build.
    fillPatch(patch, box, CellRange{0, -1, 0, -1}, 1.0f, [](int32_t, int32_t) { return 0.0f; });
    return;
  }
  fillPatch(patch, box, cellsUnder(box, cell, margin), cell, [cell, snow](int32_t x, int32_t y) {
    return snow ? patchCornerHeight(x, y, cell) : terrainGridHeight(x, y);
  });
}

}  // namespace

void coBuildGroundPatch(const float box[6], int32_t slot) { buildPatch(box, slot, 0, true); }

// Compares heights at grid corners only, without interpolating between them and without taking off
// snow. The box's top plays no part, and a height equal to its bottom does not count.
bool coBoxTouchesGround(const float box[6]) {
  const float cell = terrainCellSize();
  if (!(cell > 0.0f)) return false;
  const CellRange r = cellsUnder(box, cell, 0);
  const float bottom = nodeBoxMin(box, 2);
  for (int32_t x = r.x0; x <= r.x1; ++x) {
    for (int32_t y = r.y0; y <= r.y1; ++y) {
      if (isTerrainCellMarked(x, y)) continue;
      if (static_cast<float>(terrainGridHeightInt(x, y)) > bottom) return true;
    }
  }
  return false;
}

bool coCollideHullWithGround(GameObject* racer, Vector3* outNormal, int32_t* outPointIndex, uint8_t* outNear,
                             float* inoutFraction) {
  if (racer == nullptr || racer->sim.hullPoints == nullptr) return false;
  CollisionObject* patch = patchOf(racer->slot);
  // Cheap rejection before the loops over points and triangles; outNear is left alone here too.
  if (patch == nullptr || !coBoxesOverlap(patch->nodeBounds, racer->sweptHullBox)) return false;
  bool improved = false;
  for (int32_t i = 0; i < racer->sim.hullPointCount; ++i) {
    const HullPoint& point = racer->sim.hullPoints[i];
    for (int32_t k = 0; k < patch->triangleCount; ++k) {
      const CollisionTriangle& t = patch->triangles[k];
      Vector3 normal;
      float fraction = 0.0f;
      bool near = false;
      const bool hit = coSegmentCrossesTriangle(point.previous, point.current, triangleCorner(t, 0),
                                                triangleCorner(t, 1), triangleCorner(t, 2), &normal, &fraction, &near);
      // Raised by any point and never cleared here, so the caller must reset it.
      if (near) *outNear = 1;
      // inoutFraction comes in as the limit to beat, which lets earlier results carry over; a
      // start of 1 admits every hit. An equal fraction replaces the earlier one.
      if (!hit || fraction > *inoutFraction) continue;
      *outNormal = normal;
      *inoutFraction = fraction;
      *outPointIndex = i;
      improved = true;
      ContactRecord record;
      const float* corners[3] = {t.a, t.b, t.c};
      for (int c = 0; c < 3; ++c) {
        for (int axis = 0; axis < 3; ++axis) record.triangle[c * 3 + axis] = corners[c][axis];
      }
      record.normal = normal;
      // Called for each improvement as it is found, so one call of this function can report
      // several contacts, not just the final one.
      hookMarkHullContacts(racer->body, &record, nullptr, kContactGround, 1, i);
    }
  }
  return improved;
}

void coBuildGroundPatchOld(const float box[6], int32_t slot) { buildPatch(box, slot, 2, false); }

bool coCollideHullPointsWithGroundOld(GameObject* racer, Vector3* outNormal, int32_t* outPointIndex,
                                      float* outFraction) {
  if (racer == nullptr || racer->sim.hullPoints == nullptr) return false;
  CollisionObject* patch = patchOf(racer->slot);
  if (patch == nullptr) return false;
  bool found = false;
  // Hit fractions lie between 0 and 1, so this start lets the first hit through. Unlike the other
  // test, the caller's value is not used as a limit.
  float nearest = 10.5f;
  for (int32_t i = 0; i < racer->sim.hullPointCount; ++i) {
    const HullPoint& point = racer->sim.hullPoints[i];
    for (int32_t k = 0; k < patch->triangleCount; ++k) {
      const CollisionTriangle& t = patch->triangles[k];
      // Kept local because the segment test can write a normal even when it reports no hit; the
      // caller's copy changes only for an accepted one.
      Vector3 normal;
      float fraction = 0.0f;
      bool near = false;
      if (!coSegmentCrossesTriangle(point.previous, point.current, triangleCorner(t, 0), triangleCorner(t, 1),
                                    triangleCorner(t, 2), &normal, &fraction, &near) ||
          fraction >= nearest) {
        continue;
      }
      nearest = fraction;
      *outNormal = normal;
      *outPointIndex = i;
      found = true;
    }
  }
  // Without a hit, outFraction and the other outputs keep the caller's values.
  if (found) *outFraction = nearest;
  return found;
}
