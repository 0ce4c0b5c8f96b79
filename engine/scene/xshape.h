// Editable shapes and the mesh clean-up tools that work on them: merging coincident dots, merging
// neighbouring coplanar polygons whose texture mappings agree into larger polygons, removing nearly
// straight corners and dots that no polygon uses.
//
// A qv_XShape holds its dots and a growable array of qv_XPoly records, each with its own vertex list
// (dot numbers ended by -1) in the shape's vertex-list stream. Merged polygons are appended as new
// records whose lists are written at the stream pointer; the merged pair is marked deleted and loses
// its lists. The caller gives the stream room up to `streamLimit` (a merge that would write past it
// reports 153 "qv_XShape::stream" and stops).
//
// The public operations check their arguments (106) and, where noted, the engine (100), run the
// memory guard check before and after their work, report progress through the engine's progress
// procedure, and return at once on error.
#pragma once

#include <cstdint>

#include "engine/base/memory.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape.h"

struct qv_XPoly {
  qv_Prim* vertices;     // dot numbers ended by -1; null once deleted
  qv_PrimInfo info;      // the polygon's texture mapping (material, reference dots, u, v)
  qv_PolyPlane plane;    // unit normal and offset
  int32_t material;
  int32_t vertexCount;   // must equal the position of the list's -1 (else 1266)
  int32_t group;         // compared when merging asks for the same group
  uint8_t live;
  uint8_t mergeable;
  uint8_t deleted;
};

struct qv_XShape {
  qv_Dot* dots;            // ended by the end-marker dot; texture coordinates per dot
  void* spare;             // not used by the tools
  qv_Prim* stream;         // where the next vertex list is appended; lists end with -1, the stream with -2
  int32_t dotCount;
  int32_t polyCount;
  int32_t vertexTotal;     // the sum of the polygons' vertex counts
  int32_t spareValue;      // not used by the tools
  qv_ResizeableMem polys;  // qv_XPoly records (element size sizeof(qv_XPoly), contents kept)
  qv_Prim* streamLimit;    // one past the last word the stream may use
};

inline qv_XPoly* qv_XPolys(qv_XShape* shape) { return static_cast<qv_XPoly*>(shape->polys.buffer); }

// ---- Dot-to-polygon lists -------------------------------------------------------------------------
// One list per group of coincident dots (dots within `tolerance`; 0: equal coordinates), holding the
// polygons that are mergeable and not deleted and use a dot of the group. 208 for a vertex number
// above the dot count.
void qv_MakeDotToPolyList(qv_XShape* shape, float tolerance);
// The group of dot `dot` (the first dot of its group) and the head pair of that group's list (-1 none).
int32_t qv_DotGroup(int32_t dot);
int32_t qv_DotToPolyHead(int32_t group);
// The pair after `pair` (-1 at the end) and its polygon.
int32_t qv_DotToPolyNext(int32_t pair);
int32_t qv_DotToPolyPoly(int32_t pair);
// Frees the lists.
void qv_ReleaseDotToPolyList();

// ---- Polygon merging --------------------------------------------------------------------------------
// Merges neighbours (same material, the same group when asked, a shared edge held in opposite
// directions, planes within maxAngle, and texture mappings within uvTolerance) until a pass merges
// nothing. 100 when the engine is not started. Progress caption "Poly Merge: ".
void qv_MergeXShapePolys(qv_XShape* shape, int16_t maxAngle, float uvTolerance, uint8_t sameGroup);
// The first edge of polygon i (in order, the closing edge last) that j holds in the other direction:
// true with its start positions in both lists.
bool qv_FindSharedReversedEdge(const qv_Prim* listI, const qv_Prim* listJ, int32_t* positionI, int32_t* positionJ);
// True when every vertex of j except the two of the shared edge (starting at edgePositionJ) has its
// dot's u and v within the tolerance (squared: uvTolerance2) of what i's gradient gives there.
struct qv_TexGrad;
bool TestPolyUVMatch(const qv_Dot* dots, const qv_TexGrad* gradI, const qv_Prim* listJ, int32_t edgePositionJ,
                     float uvTolerance2);
// Writes the merged list of polygons i and j (shared edge at positions a in i and b in j) into out:
// j from b + 1 round to b - 1, then i from a + 1 round to a - 1, then -1 and -2; spikes removed and
// the first vertices chosen by i's plane. Returns the merged vertex count (0 after an error: 1266
// for a count that does not match its list, 216, 259).
int32_t MergeTwoPolys_LL(const qv_Dot* dots, const qv_XPoly* polys, int32_t i, int32_t j, qv_Prim* out, int32_t a,
                         int32_t b);
// Removes spikes (a vertex equal to the one two places on): the two vertices after such a position go,
// while more than three remain. Returns the new count.
int32_t qv_RemoveXPolySpikes(qv_Prim* list, int32_t count);
// Rotates the list to start at the corner whose signed area in the plane's best projection is largest
// (the first on ties). 216 below three vertices, 259 above the preferences' limit, the recoverable 1254
// when no corner is convex (the list is left as it is).
void qv_ChooseXPolyFirstVertices(const qv_Dot* dots, qv_Prim* list, int32_t count, const qv_PolyPlane* plane);
// Removes the vertex at `position` (the rest of the list, -1 included, moves down).
void qv_RemoveVertexAt(qv_Prim* list, int32_t position);

// ---- Corners and dots -------------------------------------------------------------------------------
// Removes corners whose angle (0 to 32768 for 0 to 180 degrees) is at least `upperAngle` or at most
// `lowerAngle`, never leaving fewer than three vertices; planes of changed polygons are computed
// again. 210 without dots. Progress caption "Colinear Dots: ".
void qv_RemoveColinearVertices(qv_XShape* shape, int16_t upperAngle, int16_t lowerAngle);
// Drops the dots no live polygon uses and renumbers the lists.
void qv_RemoveUnusedShapeDots(qv_XShape* shape);
// Merges coincident dots (within `tolerance` in x, y, z and strictly within `uvTolerance` in u, v).
// `mask` holds one byte per old dot (null: every dot takes part); a dot that takes part is compared
// only with kept dots that take part. Returns the new count; remap[k] is old dot k's new number.
// Progress caption "Merging Dots: ".
int32_t MergeDots_LL(qv_Dot* dots, int32_t count, const uint8_t* mask, float tolerance, float uvTolerance,
                     int32_t* remap);
// MergeDots_LL over an editable shape (211 for a live polygon without a list) or an ordinary shape
// (210, 211; 208 for a vertex number outside the old or new count; 236 without polygon planes).
void qv_MergeXShapeDots(qv_XShape* shape, const uint8_t* mask, float tolerance, float uvTolerance);
void qv_MergeNShapeDots(qv_Shape* shape, const uint8_t* mask, float tolerance, float uvTolerance);
