// Optimised shapes: compact C-heap arrays for shapes the engine builds itself, cleaning steps for
// primitive streams, and the dot tables behind smooth normals (dot twins and dot-to-primitive
// lists).
#pragma once

#include <cstdint>

#include "engine/scene/shape.h"

// One node of a dot's primitive list.
struct qv_DotPrimNode {
  int32_t prim;  // primitive index
  int32_t next;  // next node, -1 at the end
};

// The engine start allocates the tables these operations share: gDotToPrimListTab (per dot the
// first node of its primitive list, -1 none), gDotToPrimNodes (the nodes, grown by 1.3) and
// gDotTwinTab (one int32 per dot: the first dot that stands for it, itself when it has none).
#include "engine/scene/pipeline_buffers.h"

inline constexpr int32_t kDotPartitionBuckets = 512;

// Every operation that replaces an array of the shape sets its changed flag.
void qv_AllocateOptimizedShapeDots(qv_Shape* shape, const qv_Dot* dots);
void qv_AllocateOptimizedShapeSmoothNormals(qv_Shape* shape, const qv_SmoothNormal* normals,
                                            int32_t count);
void qv_AllocateOptimizedShapePrims(qv_Shape* shape, const qv_Prim* stream);
void qv_AllocateOptimizedShapeMem(qv_Shape* shape, const qv_Dot* dots, const qv_Prim* stream);
void qv_ReplaceShapePrims(qv_Shape* shape, const qv_Prim* stream);

void qv_RemoveDuplicateVertices(qv_Shape* shape);
void qv_RemoveIllegalPrims(qv_Shape* shape);
// 1 when the edge is found as (a, b), 2 as (b, a), 0 when absent; *position = its first vertex.
int32_t qv_FindPrimEdge(const qv_Prim* vertexList, int32_t a, int32_t b, int32_t* position);
// Searches the dots from the last to the first for one within radius (unless alwaysAdd) and
// returns its index; else appends the point. 203 when the index or the count reaches the limit
// (nothing is written then; the result is -1).
int32_t qv_AddDot(qv_Dot* dots, int32_t* count, int32_t limit, float x, float y, float z,
                  bool alwaysAdd, float radius);

// Spatial hash of the dots into kDotPartitionBuckets chains in increasing index order: heads[b] is
// the first dot of bucket b (-1 empty), next[i] the dot after i in its chain (-1 at the end).
bool PartitionDots(const qv_Dot* dots, int32_t dotCount, int32_t* next, int32_t* heads);
// Fills gDotTwinTab for dotCount dots: each dot's twin is the first earlier dot with exactly the
// same position (and, with useGroups, the same smoothing group), else itself.
bool qv_BuildDotTwinTab(const qv_Dot* dots, int32_t dotCount, bool buildTwins, bool useGroups,
                        const qv_Prim* prims, int32_t primCount, const int32_t* groups);
// gDotTwinTab as an int32 array (valid after qv_BuildDotTwinTab).
int32_t* qv_DotTwins();
// Builds the twins (from the preferences' dotPrimListOption) and each dot's primitive list from
// the first three vertices of every primitive (gPolyJumpTab must index the shape's stream).
bool BuildDotToPrimLists(qv_Shape* shape, const int32_t* groups);
