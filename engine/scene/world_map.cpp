// The 2D world map: building it from a world's static instances, freeing it, and the cell queries.
#include "engine/scene/world_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/base/memory.h"
#include "engine/scene/instance.h"
#include "engine/scene/instance_collector.h"
#include "engine/scene/shape.h"
#include "engine/scene/visibility.h"
#include "engine/scene/world.h"

namespace {

// Grids beyond this many cells are refused with 309 (the instances lie too far apart for the block
// size; the grid would not fit in memory).
constexpr int64_t kMaxGridCells = int64_t{1} << 26;
// Coordinates are kept well inside 64-bit arithmetic.
constexpr double kCoordinateLimit = 1.0e12;

// NaN becomes 0, and everything else is clamped before the cast, since casting an out-of-range
// double to int64_t is undefined. Floor rather than truncation keeps negative coordinates in
// order: -0.5 gives -1, not 0.
int64_t floorToInt(double v) {
  if (!(v == v)) return 0;
  v = std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
  return static_cast<int64_t>(std::floor(v));
}

// The x-y units an instance covers: [lo, hi) on each axis. A rotatable instance covers the square
// around its bounding circle, any other its shape-space box at its position. One unit more on every
// side keeps the footprint conservative against the truncation of the raster queries' corners.
struct Footprint {
  int64_t lo[2];
  int64_t hi[2];
};

// Returns false with the engine error code set when the radius or box query fails; *f is then left
// unwritten. Build and burn both call this, so the cells counted for the pool and the cells filled
// later come from the same bounds.
bool footprint(qv_Instance* instance, Footprint* f) {
  const double c[2] = {instance->pos.x, instance->pos.y};
  double lo[2];
  double hi[2];
  if ((instance->flags & kInstanceRotatable) != 0) {
    const float r = qv_GetInstanceRadius(instance);
    QV_RETURN_IF_ERROR(false);
    for (int k = 0; k < 2; ++k) {
      lo[k] = c[k] - r;
      hi[k] = c[k] + r;
    }
  } else {
    float box[6];
    qv_GetInstanceBoundingBox(instance, box, false, false);
    QV_RETURN_IF_ERROR(false);
    // An inverted box has no extent, so it collapses to the instance's position. The margin below
    // still gives it three units per axis: position 5 becomes [4, 7).
    if (box[kBoxXMin] > box[kBoxXMax] || box[kBoxYMin] > box[kBoxYMax]) {
      box[kBoxXMin] = box[kBoxXMax] = box[kBoxYMin] = box[kBoxYMax] = 0.0f;
    }
    lo[0] = c[0] + box[kBoxXMin];
    hi[0] = c[0] + box[kBoxXMax];
    lo[1] = c[1] + box[kBoxYMin];
    hi[1] = c[1] + box[kBoxYMax];
  }
  for (int k = 0; k < 2; ++k) {
    // The upper bound adds 2, one for the exclusive end and one for the margin. With position 10.5
    // and radius 2 the range 8.5 to 12.5 becomes [7, 14).
    f->lo[k] = floorToInt(lo[k]) - 1;
    f->hi[k] = floorToInt(hi[k]) + 2;
  }
  return true;
}

// Cells touched by [lo, hi) on one axis. As hi is exclusive, the last unit is hi - 1: [7, 14) with
// shift 2 runs from cell 1 to cell 3, so 3. The right shift rounds down for negative coordinates
// too.
int64_t cellSpan(int64_t lo, int64_t hi, int32_t shift) { return ((hi - 1) >> shift) - (lo >> shift) + 1; }

// Burns one instance into the cells it covers (BurnOneStaticShape).
void burn(qv_WorldMap* map, qv_Instance* instance) {
  Footprint f;
  if (!footprint(instance, &f)) return;
  const int32_t s = map->blockShift;
  const int64_t cols = cellSpan(f.lo[0], f.hi[0], s);
  const int64_t rows = cellSpan(f.lo[1], f.hi[1], s);
  // freeEnd is itself a usable node, hence the + 1.
  const int64_t remaining = map->freeEnd - map->freePtr + 1;
  // The whole rectangle is checked against the pool before the first node is taken, so a refused
  // instance leaves no partial entries.
  QV_REQUIRE_INT(cols * rows <= remaining, qv_WorldMapOverflow, std::min<int64_t>(cols * rows, INT32_MAX), );
  QV_REQUIRE(cols <= map->hBlocks && rows <= map->vBlocks, qv_BurnOneStaticShapeMapOverflow, );
  // Both terms are world cell numbers, and their difference is the grid column. With shift 2,
  // origin -8 and lo -5 both lie in world cell -2, giving column 0.
  const int64_t col0 = (f.lo[0] >> s) - (int64_t{map->originX} >> s);
  const int64_t row0 = (f.lo[1] >> s) - (int64_t{map->originY} >> s);
  QV_REQUIRE(col0 >= 0 && row0 >= 0 && col0 + cols <= map->hBlocks && row0 + rows <= map->vBlocks,
             qv_BurnOneStaticShapeMapOverflow, );
  for (int64_t r = row0; r < row0 + rows; ++r) {
    for (int64_t c = col0; c < col0 + cols; ++c) {
      // A reference to the grid entry, so assigning it relinks the cell. Nodes go in at the front,
      // which makes a cell list its instances in the reverse of their staticInstances order.
      qv_MapNode*& head = map->gridPtr[r * map->hBlocks + c];
      qv_MapNode* node = map->freePtr++;
      node->next = head;
      node->instance = instance;
      head = node;
    }
  }
}

// With groupFilter 0 the mask is ignored. Otherwise one common bit is enough, and a mask of 0
// matches nothing.
bool groupMatches(const qv_World* world, const qv_Instance* instance, int32_t mask) {
  return world->groupFilter == 0 || (instance->collisionGroups & mask) != 0;
}

// The checks of the map queries; the map or null.
qv_WorldMap* queryMap(qv_World* world) {
  QV_REQUIRE_STARTED(nullptr);
  QV_REQUIRE_PTRS(nullptr, world);
  QV_REQUIRE(world->state == kWorldCreated, qv_WorldWasntNewed, nullptr);
  // A world built without static instances is done but has no map, so queries on it end here with
  // an error.
  QV_REQUIRE(world->mapType == kWorldMap2D && world->worldMap != nullptr, qv_CollectNeeds2DWorldMap, nullptr);
  QV_REQUIRE(world->done != 0, qv_WorldWasntDone, nullptr);
  return world->worldMap;
}

// The list of the cell under a map-relative point, or null outside the map.
qv_MapNode* cellList(const qv_WorldMap* map, int32_t x, int32_t y) {
  // Negative values must go before the shift: -1 >> s stays -1 and would index outside the row.
  if (x < 0 || y < 0) return nullptr;
  const int64_t col = int64_t{x} >> map->blockShift;
  const int64_t row = int64_t{y} >> map->blockShift;
  if (col >= map->hBlocks || row >= map->vBlocks) return nullptr;
  return map->gridPtr[row * map->hBlocks + col];
}

}  // namespace

// Works in two passes over the static list: the first measures the bounds and counts the cell
// entries, the second burns the instances into a grid and pool of exactly that size plus spare
// nodes. The done flag is set last, so a failure on the way returns without setting it.
void qv_Build2DWorldMap(qv_World* world, int32_t blockSize) {
  QV_TRACE("qv_Build2DWorldMap");
  QV_REQUIRE_PTRS(, world);
  // A cell needs a positive edge: 0 is refused with the negative sizes.
  QV_REQUIRE(blockSize > 0, qv_MissingWorldMapBlockSize, );
  // Rounds the size down to a power of two so that cells can be found by shifting: 100 gives shift
  // 6 and blocks of 64.
  const int32_t s = qv_HighestSetBit(blockSize);
  const int64_t block = int64_t{1} << s;

  int64_t lo[2] = {INT64_MAX, INT64_MAX};
  int64_t hi[2] = {INT64_MIN, INT64_MIN};
  int64_t sum = 0;
  for (qv_Instance* i = world->staticInstances; i != nullptr; i = i->next) {
    QV_REQUIRE(i->next != i, qv_InstanceLinkInfiniteLoop, );
    Footprint f;
    if (!footprint(i, &f)) return;
    for (int k = 0; k < 2; ++k) {
      lo[k] = std::min(lo[k], f.lo[k]);
      hi[k] = std::max(hi[k], f.hi[k]);
    }
    // One pool node is needed per instance and cell, so overlapping instances each add their own
    // share.
    sum += cellSpan(f.lo[0], f.hi[0], s) * cellSpan(f.lo[1], f.hi[1], s);
  }
  // Each footprint spans at least one cell, so a zero sum means the static list is empty.
  if (sum == 0) {
    world->mapType = kWorldMapNone;
    world->done = 1;
    return;
  }
  const int64_t hBlocks = (hi[0] >> s) - (lo[0] >> s) + 1;
  const int64_t vBlocks = (hi[1] >> s) - (lo[1] >> s) + 1;
  const int64_t cells = hBlocks * vBlocks;
  // Besides limiting memory, this makes the later narrowing of the origin to 32 bits lossless. The
  // reported count is capped to fit the error value.
  QV_REQUIRE_INT(cells <= kMaxGridCells && sum <= kMaxGridCells && lo[0] >= INT32_MIN && lo[1] >= INT32_MIN &&
                     hi[0] <= INT32_MAX && hi[1] <= INT32_MAX,
                 qv_WorldMapOverflow, std::min<int64_t>(std::max(cells, sum), INT32_MAX), );

  qv_WorldMap* map = nullptr;
  QV_CALL(qv_NewBuffer(map, sizeof(qv_WorldMap), "DaWorld->worldMap"), );
  // Attached before its buffers are allocated, so that after a later failure qv_Dispose2DWorldMap
  // can still reach the record.
  world->worldMap = map;
  map->extentX = static_cast<int32_t>(hi[0] - lo[0]);
  map->extentY = static_cast<int32_t>(std::max(hi[1] - lo[1], block));
  map->hBlocks = static_cast<int32_t>(hBlocks);
  map->vBlocks = static_cast<int32_t>(vBlocks);
  map->originX = static_cast<int32_t>((lo[0] >> s) << s);
  map->originY = static_cast<int32_t>((lo[1] >> s) << s);
  map->blockSize = static_cast<int32_t>(block);
  map->blockShift = s;
  map->rowStart = 0;
  map->rowLimit = static_cast<int32_t>(std::min<int64_t>(vBlocks * block, INT32_MAX));
  QV_CALL(qv_NewBufferField(map->gridPtr, sizeof(qv_MapNode*) * static_cast<size_t>(cells), "Da2DMap->gridPtr"), );
  QV_CALL(qv_NewBufferField(map->poolBase, sizeof(qv_MapNode) * static_cast<size_t>(sum + 20), "Da2DMap->freePtr"), );
  map->freePtr = map->poolBase;
  // With sum 5 the pool has 25 nodes and freeEnd is node 14, so burn may hand out 15.
  map->freeEnd = map->poolBase + sum + 9;
  QV_CALL(qv_NewBufferField(map->rasterizedMap, 2 * sizeof(int32_t) * static_cast<size_t>(vBlocks),
                            "Da2DMap->rasterizedMap"), );
  for (qv_Instance* i = world->staticInstances; i != nullptr; i = i->next) QV_CALL(burn(map, i), );
  world->done = 1;
}

void qv_Dispose2DWorldMap(qv_World* world) {
  QV_TRACE("qv_Dispose2DWorldMap");
  QV_REQUIRE_PTRS(, world);
  qv_WorldMap* map = world->worldMap;
  if (map == nullptr) return;
  // The buffers go before the record, because their pointers are stored in it.
  qv_ReleaseBufferField(map->gridPtr, "Da2DMap->gridPtr");
  qv_ReleaseBufferField(map->poolBase, "Da2DMap->freePtr");
  map->freePtr = map->freeEnd = nullptr;
  qv_ReleaseBufferField(map->rasterizedMap, "Da2DMap->rasterizedMap");
  qv_ReleaseBuffer(world->worldMap, "DaWorld->worldMap");
}

// Since burn inserts at the front, the match returned is the one latest in the static list.
qv_Instance* qv_GetMapCellShape(qv_World* world, int32_t x, int32_t y, int32_t groupMask) {
  QV_TRACE("qv_GetMapCellShape");
  const qv_WorldMap* map = queryMap(world);
  if (map == nullptr) return nullptr;
  for (qv_MapNode* n = cellList(map, x, y); n != nullptr; n = n->next) {
    if (groupMatches(world, n->instance, groupMask)) return n->instance;
  }
  return nullptr;
}

int32_t qv_GetMapCellMaxHeight(qv_World* world, int32_t x, int32_t y, int32_t groupMask) {
  QV_TRACE("qv_GetMapCellMaxHeight");
  const qv_WorldMap* map = queryMap(world);
  if (map == nullptr) return INT32_MIN;
  int32_t highest = INT32_MIN;
  for (qv_MapNode* n = cellList(map, x, y); n != nullptr; n = n->next) {
    if (!groupMatches(world, n->instance, groupMask)) continue;
    const float h = qv_GetInstanceMaxHeight(n->instance);
    QV_RETURN_IF_ERROR(highest);
    // The clamp keeps the cast to int32_t defined; the cast then drops the fraction towards zero,
    // so 12.75 gives 12 and -2.5 gives -2.
    const double top = std::clamp(static_cast<double>(h) + n->instance->pos.z, -2147483648.0, 2147483647.0);
    highest = std::max(highest, static_cast<int32_t>(top));
  }
  return highest;
}

int32_t qv_CollectMapShapesAround(qv_World* world, int32_t x, int32_t y, int32_t halfSize, int32_t groupMask) {
  QV_TRACE("qv_CollectMapShapesAround");
  const qv_WorldMap* map = queryMap(world);
  if (map == nullptr) return 0;
  // Emptied before the size check, so a halfSize too small for one cell leaves an empty collector.
  // A failed queryMap leaves the old contents in place.
  qv_ResetCollector(&gCollisionInstances, gCollisionInstances.overflowError);
  // For halfSize 50 and shift 5 this is 100 >> 5 = 3 cells per side; with x = 100 they are columns
  // 1 to 3. The loops below cut the window to the grid.
  const int64_t n = (2 * int64_t{halfSize}) >> map->blockShift;
  if (n < 1) return 0;
  const int64_t col0 = (int64_t{x} - halfSize) >> map->blockShift;
  const int64_t row0 = (int64_t{y} - halfSize) >> map->blockShift;
  // Each instance once, however many of the cells it covers.
  ++gInstancePass;
  int32_t matched = 0;
  for (int64_t r = std::max<int64_t>(row0, 0); r < std::min<int64_t>(row0 + n, map->vBlocks); ++r) {
    for (int64_t c = std::max<int64_t>(col0, 0); c < std::min<int64_t>(col0 + n, map->hBlocks); ++c) {
      for (qv_MapNode* node = map->gridPtr[r * map->hBlocks + c]; node != nullptr; node = node->next) {
        qv_Instance* i = node->instance;
        // A stamp equal to the current pass marks an instance already counted from another cell.
        // This depends on the pass number being advanced once per query.
        if (i->processStamp == gInstancePass || !groupMatches(world, i, groupMask)) continue;
        i->processStamp = gInstancePass;
        ++matched;
        if ((i->flags & kInstanceNoShape) == 0) {
          qv_CollectInstance(&gCollisionInstances, i);
          // On a collector error the count returned already includes the instance that failed.
          QV_RETURN_IF_ERROR(matched);
        }
      }
    }
  }
  return matched;
}

// The copy is shallow: its grid and pool pointers still refer to the world's own buffers and
// dangle once the map is disposed. When a check fails, *out stays unchanged.
void qv_Get2DWorldMapInfo(qv_World* world, qv_WorldMap* out) {
  QV_TRACE("qv_Get2DWorldMapInfo");
  QV_REQUIRE_PTRS(, out);
  const qv_WorldMap* map = queryMap(world);
  if (map == nullptr) return;
  *out = *map;
}
