// The tesselator: cuts one simple polygon at a time into triangles by ear clipping over a ring of
// vertices, and hands each triangle, as the output numbers of its three corners, to the installed
// callback. It works in two dimensions on the points its loaders were given.
//
// There is one tesselator in the engine (one ring, one callback, one flip flag). Per polygon:
// install the callback (once per frame or walk), load, optionally qv_CheckTesselatorWinding, then
// qv_Tesselate. The callback must not load or start the tesselator again.
//
// The ring holds kTessMaxCorners corners, the engine's default limit of vertices per polygon. A
// loader given fewer than 3 or more corners loads nothing and reports 259 for too many; the next
// qv_Tesselate then reports nothing.
#pragma once

#include <cstdint>

#include "engine/scene/shape.h"

inline constexpr int32_t kTessMaxCorners = 512;

struct qv_TessNode {
  int32_t output;  // reported to the callback for this corner
  float x;
  float y;
  qv_TessNode* next;
  qv_TessNode* previous;
};

using qv_TessTriangleProc = void (*)(int32_t a, int32_t b, int32_t c);

void qv_SetTesselatorCallback(qv_TessTriangleProc proc);

// Points are 16-byte records whose first two floats are x and y; loaders store minus y.
// Node k: point k, output k.
void qv_InitTesselator(uint32_t count, const float* points);
// Node k: point indices[k], output indices[k].
void qv_InitTesselatorIndexed(int32_t count, const float* points, const int32_t* indices);
// Node k: point indices[k], output k.
void qv_InitTesselatorNotIndexed(int32_t count, const float* points, const int32_t* indices);
// Node k: dot list[k] (list ends with -1), x its coordinate firstAxis and y its coordinate
// secondAxis as stored; output k; the flip flag becomes `flip`.
void qv_InitTesselatorDots(const qv_Dot* dots, const int32_t* list, int16_t firstAxis,
                           int16_t secondAxis, uint8_t flip);

// True when the loaded polygon has both convex and reflex corners; sets the flip flag when every
// corner is reflex (the polygon was loaded in the opposite winding).
bool qv_CheckTesselatorWinding();
// Reports count - 2 triangles through the callback (1503 when none is installed).
void qv_Tesselate();

// Corners still in the ring and the flip flag (for tests and callers that check what was loaded).
int16_t qv_TesselatorCount();
bool qv_TesselatorFlip();
