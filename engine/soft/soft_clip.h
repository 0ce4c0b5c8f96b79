// Preparing primitives before their edges reach the X buckets: sprites become bucket entries straight
// from their texture's opaque runs, and polygons that may leave the view are clipped, first against
// the near and far planes in camera space (the new vertices projected as the pipeline projects), then
// against the view's four edges on the screen, so that every edge the stepper gets lies inside.
//
// Dots made by clipping go behind the current shape's dots (gCurDots, gViewRotDotsBuff) from index
// gShapeDotCount on and live only until the next polygon; no dot is written past the end of its array
// (the projected dots: 424; the camera-space dots: 206) and no index list past its buffer (259).
#pragma once

#include <cstdint>

#include "engine/scene/shape.h"

struct qv_ProcUniPrim;
struct qv_ProjectedDot;

// A sprite node's opaque texel runs, scaled to its size on the screen and centred on its dot, as
// bucket entries (one pixel in from each end of every run). 854 material not defined, 855 texture id
// at or above maxTextures, 835 texture not in use, 837 not a sprite texture.
void RasterizeSprite(qv_ProcUniPrim* node);

// True with the polygon's vertex-index list and count when something of it remains in the view; false
// when it is invisible (not an error) or an error was reported (259 more than maxPolyDots vertices,
// 206, 424). gShapeDotCount is the same afterwards.
bool ClipPoly(const qv_Prim* prim, const int32_t** indices, int16_t* count);

// The stage clippers: `in` (n indices) clipped into `out` against one plane, returning the output
// count, or -1 after reporting an error (259 when the output list is full, 424 or 206 when the dot
// array is). The camera-space stages work on gViewRotDotsBuff and advance *dotCount for each new dot;
// the screen stages on the projected dots, advancing gShapeDotCount.
int32_t ClipPolyNearPlane(float* viewDots, const int32_t* in, int32_t* out, float nearDistance, int32_t n,
                          int32_t* dotCount);
int32_t ClipPolyFarPlane(float* viewDots, const int32_t* in, int32_t* out, float yon, int32_t n, int32_t* dotCount);
int32_t ClipPolyLeftEdge(qv_ProjectedDot* dots, const int32_t* in, int32_t* out, float limit, int32_t n);
int32_t ClipPolyBottomEdge(qv_ProjectedDot* dots, const int32_t* in, int32_t* out, float limit, int32_t n);
int32_t ClipPolyRightEdge(qv_ProjectedDot* dots, const int32_t* in, int32_t* out, float limit, int32_t n);
int32_t ClipPolyTopEdge(qv_ProjectedDot* dots, const int32_t* in, int32_t* out, float limit, int32_t n);
