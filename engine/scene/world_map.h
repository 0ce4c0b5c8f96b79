// The 2D world map: a grid of square cells over the x-y plane (z is height) in which every cell lists
// the static instances whose extent overlaps it. qv_WorldDone builds it once from the world's static
// instances; visibility and collision queries rasterise a region ("fat", i.e. conservatively: every
// cell the region touches) onto the grid and collect the instances of the covered cells once each.
//
// Fat rasters: a table of row spans, two int32 per row (first cell, last cell, both inclusive; a row
// without cells holds -1, -1), with the number of its first row and the row count. Rows and cells
// are counted in the grid of the query. A raster holds at most kFatRasterMaxRows rows.
//
// Everything here is integer and 16.16 fixed-point arithmetic. Errors are engine codes; every step
// returns at once when the engine error code is set.
#pragma once

#include <cstdint>

struct qv_World;
struct qv_Instance;

inline constexpr int32_t kFatRasterMaxRows = 512;

// One node of a cell's list.
struct qv_MapNode {
  qv_MapNode* next;
  qv_Instance* instance;
};

struct qv_WorldMap {
  int32_t extentX;          // x-max minus x-min of all burned instances
  int32_t extentY;          // y-max minus y-min, at least one block
  int32_t rowStart;         // 0: first y (relative to originY) of raster queries
  int32_t rowLimit;         // vBlocks x blockSize
  int32_t hBlocks;          // cell columns
  int32_t vBlocks;          // cell rows
  int32_t originX;          // world x of cell (0, 0)'s corner: x-min rounded down to a block
  int32_t originY;
  int32_t blockSize;        // 2^blockShift
  int32_t blockShift;
  qv_MapNode** gridPtr;     // hBlocks x vBlocks cell heads, row by row (null: empty cell)
  qv_MapNode* freePtr;      // the node pool (next node to hand out)
  qv_MapNode* freeEnd;      // the last node that may be handed out (10 more stand behind it)
  int32_t* rasterizedMap;   // vBlocks spans: the output of the map's raster queries
  qv_MapNode* poolBase;     // the pool's first node (for freeing)
};

// Builds the map of a world (map type 1) with cells of the highest power of two in blockSize: 312
// for a negative size, 1275 for a static list that loops, 309 / 1207 when burning overflows. A world
// without any static extent gets map type 0 and no map. Sets the world's done flag.
void qv_Build2DWorldMap(qv_World* world, int32_t blockSize);
// Frees the map's grid, node pool, raster rows and the record; the world's worldMap becomes null.
void qv_Dispose2DWorldMap(qv_World* world);

// ---- Fat rasterisation ------------------------------------------------------------------------------

// The convex outline of `dotCount` (at most 8) integer dots (x, y pairs), rasterised fat. With
// clipping, rows are limited to clipYMin .. clipYLimit and cells to 0 .. columns - 1 (rows entirely
// outside become -1, -1); without, rows and cells stay as walked. The query's grid starts at the
// clipped box's minimum row rounded down to a block. raster receives rowCount spans.
// 1255 for a zero clip height, 1276 (with the count) for more than 512 rows.
void RasterizeFrustumOnMap(const int32_t* dots, int32_t dotCount, int32_t* raster, int32_t clipYMin,
                           int32_t clipYLimit, bool clipping, int32_t columns, int32_t blockSize,
                           int32_t blockShift, int32_t* firstRow, int32_t* rowCount);
// A rectangle around the path (x0, y0, x1, y1) widened by halfWidth (at least 2) to each side and at
// both ends, rasterised fat as above.
void RasterizeLineOnMap(const int32_t path[4], int32_t halfWidth, int32_t* raster, int32_t clipYMin,
                        int32_t clipYLimit, bool clipping, int32_t columns, int32_t blockSize,
                        int32_t blockShift, int32_t* firstRow, int32_t* rowCount);
// RasterizeLineOnMap on a world's map (path in world units), clipped, into the map's rasterizedMap.
void RasterizeLineOn2DWorldMap(qv_World* world, const int32_t path[4], int32_t halfWidth,
                               int32_t* firstRow, int32_t* rowCount);

// ---- Map queries ------------------------------------------------------------------------------------
// Each needs the engine (100), a world (106) that is created (301), has a 2D map (311) and is done
// (302). Coordinates are relative to the map origin.

// The first static instance of the cell under (x, y) whose collision groups meet the mask (any when
// the world's groupFilter is off); null outside the map.
qv_Instance* qv_GetMapCellShape(qv_World* world, int32_t x, int32_t y, int32_t groupMask);
// The largest (max height + z), truncated, over the matching instances of the cell; INT32_MIN when
// none or outside.
int32_t qv_GetMapCellMaxHeight(qv_World* world, int32_t x, int32_t y, int32_t groupMask);
// Empties the collision collector and adds the matching static instances of the n x n cells
// (n = 2 halfSize >> blockShift) starting with the cell of (x - halfSize, y - halfSize); returns how
// many matched (no-shape instances count but are not copied).
int32_t qv_CollectMapShapesAround(qv_World* world, int32_t x, int32_t y, int32_t halfSize,
                                  int32_t groupMask);
// Copies the map record.
void qv_Get2DWorldMapInfo(qv_World* world, qv_WorldMap* out);

// The empty box: +1.8e38 into every minimum, -1.8e38 into every maximum.
void qv_EmptyBBox(float box[6]);
