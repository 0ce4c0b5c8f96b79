// The software rasterizer's mesh entry: each primitive the pipeline hands over becomes X-bucket
// entries, one per scan line an edge crosses, in the list of the column where it crosses it. Also the
// shapes' depth modes (the projected dots rewritten before their edges are stepped) and a primitive's
// mean 1/z (for fog and translucency).
//
// Sub-pixels: a screen coordinate times 16, rounded to the nearest integer (ties to even). Line y is
// sampled at sub-pixel 16 y and column x at 16 x. A polygon owns a line whose sample lies on its top
// edge and not one whose sample lies on its bottom edge; an edge's column on a line is the ceiling of
// its exact crossing.
#pragma once

#include <cstdint>

struct qv_ProcNode;
struct qv_ProcShapeNode;
struct qv_ProcUniPrim;
struct qv_ProjectedDot;

// The current shape (set by its 'SHIN' node): its projected dots (its own or, under a depth mode,
// gOffsetOrForceDepthDotsBuff), how many dots it has, how many dots the arrays hold from the first
// (room for the dots clipping adds), and its depth mode and value.
extern qv_ProjectedDot* gCurDots;
extern int32_t gShapeDotCount;
extern int32_t gCurDotsCapacity;
extern int16_t gShapeDepthMode;
extern int32_t gShapeDepthValue;

// Walks the nodes from shapeNode to the end node: 'SHIN' sets the current shape, 'MDIF' is passed
// over, 'UPRI' is rasterized (a sprite through RasterizeSprite, a polygon clipped first when `clip`
// is set), any other tag reports 1216. A primitive id outside 17 .. min(maxPrimIDs, 32768) - 1 reports
// 1261. A polygon with a vertex whose sub-pixel position is not finite or does not fit 32 bits is
// left out; one of fewer than three vertices adds nothing. The guard word is checked after each
// primitive (402). At the end node the bytes used so far go to the private statistics (buckets).
void qv_Soft_RasterizeMesh(qv_ProcShapeNode* shapeNode, uint8_t clip);

// One edge, in sub-pixels with ya <= yb, into the buckets of lines ceil(ya / 16) .. ceil(yb / 16) - 1
// with primitive id `id`; the 1/z goes linearly from za on the first line by (zb - za) / n per line.
// Lines outside 0 .. view height are not entered and columns are clamped to 0 .. view width, so nothing
// lands outside the tables. 402 when the work buffer has no room.
void AddEdgeToXBuckets(int32_t id, int32_t xa, int32_t ya, float za, int32_t xb, int32_t yb, float zb);

// The current shape's depth mode on dots first .. end - 1 from src into dst (may be the same): 1 gives
// every dot 1/z = 1 / depth value; 2 moves the depth by the value (held to 2 .. 65534) and recomputes
// 1/z; 0 leaves them; another mode reports 217.
void DoDotsDepthMode_LL(const qv_ProjectedDot* src, qv_ProjectedDot* dst, int32_t first, int32_t end);

// The mean 1/z of those dots of gCurDots: three dots (sum) x 0.33333334, four x 0.25, else sum / count.
float CalcMeanOOZ(const int32_t* indices, int32_t count);

// The sub-pixel value of a screen coordinate; false when it is not finite or does not fit 32 bits.
bool qv_SoftSubPixel(float screen, int32_t* out);
