// One view port's frame of the software rasterizer, after the pipeline put every primitive into the
// X buckets: fog levels, the background pixel, the entries redistributed by line into the crossing
// buffer, the hidden-surface filter (soft_filter.h) into the span buffer, the delta buffer, textured
// primitives (soft_texture_plot.h), flat runs and edge blur (soft_fill.h), translucent primitives.
//
// Buffers, each carved from the work buffer on a 16-byte boundary:
//   crossing buffer (gCrossBuf): per line 0 .. height - 1 its Crossing records in order of increasing
//     column (equal columns in the order the entries were made), then a record of id -1;
//   span buffer (gSpanBuf): per line pairs of 32-bit words {x, value} (a run from x to the next pair's
//     x), then one word -1; a value is a flat pixel, 0x40000000 + a non-flat id (ids 1 to 16, the view
//     port's masks, are 0x40000000 .. 0x4000000F and keep the image's pixels), or 0x3FFFFFFF;
//   delta buffer (gDeltaBuf): per line {0, background}, the span buffer's pairs, {width, background},
//     -1. Stages that consume a pair set its x to 0x7FFFFFFF; readers skip such pairs.
// Any error ends the frame at the stage that raised it; what was drawn stays.
#pragma once

#include <cstdint>

struct qv_ViewPort;
struct qv_ColorPort;

extern int32_t* gCrossBufStart;  // gCrossBuf
extern int32_t* gSpanBuf;
extern int32_t* gDeltaBuf;
extern int32_t gMaxLineSpans;    // largest number of crossing pairs on one line, plus 2
extern int32_t gSpanBufBytes;    // bytes of the span buffer (its -1 words included)

// The frame. 106 null, 407 not created, 400 no world; an inactive view port or world draws nothing.
void qv_Soft_RasterizePrimitives(qv_ViewPort* vp);

// The stages (globals in, globals out).
// Fog level (0 .. 256) of every primitive of gProcPrimBuffer from its mean 1/z; a forced-depth shape's
// primitives get 0. 423 / 417 for a fog start / end of 0xFFFFFFFF (no level is written then).
void MakeFog(qv_ViewPort* vp);
// The view port's background colour as a pixel of the current 16-bit colour port, into entry 0 of
// gIDtoComplexIDnPixelTab and the view port's clearPixel.
void ConvertBackgroundColor(qv_ViewPort* vp);
// Every X-bucket entry into the Y bucket of its line, so that each line's list runs by increasing
// column (entries of equal columns in the order they were made). Entries of lines outside 0 .. height
// are dropped.
void XtoYBucket();
void YBucketToSpanBuffer();
void MakeDelta();
// 1200 when a line of the span buffer holds an odd number of words before its -1.
void CheckSpanBuffer();
// The non-flat ids' segment counts 16 .. gNonFlatIDCount - 1 set to 0.
void InitTexSegCnt();
