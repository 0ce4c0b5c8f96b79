// The software rasterizer's per-view-port tables and the set-up at the start of each frame: the
// view-port check that sizes the bucket, edge-blur and 1/z tables for the largest view port seen, and
// the frame set-up that empties the buckets and enters the view port's masks as primitives 1 to 16.
//
// View-port fields under their rasterizer names: visibility mode = passMode (0 sorted span lists, 1
// line 1/z buffer, 2 line 1/z buffer with the full-frame 1/z buffer, drawn in two passes), z-texel
// mode = pass, mip-mapping = softFlag, anti-alias = edgeBlur, 8-bit dither = flatFillMode, mask
// interlace = softFlag2, back fill = backColor[3], background pixel = clearPixel.
#pragma once

#include <cstdint>

struct qv_ViewPort;

// 106 null, 407 not created; an inactive view port: false, nothing done. Rebuilds the per-view-port
// tables ("gXBucketTab", "gYBucketTab", "gEdgeBlurLineBuff", "gZBuffIDTab", "gZBuffZTab", and in
// visibility mode 2 "gZBuffZTexel") for W = width + 2 and H = height + 2 when the visibility mode
// changed or W or H grew past the tables (they never shrink). Then, when the size, position, line
// mode or the changed flag differ from what it saw last: 415 for a width below 1, 416 for a height
// below 1, else the pipeline globals are reloaded and the changed flag cleared. True on success.
bool qv_Soft_CheckViewPortChanged(qv_ViewPort* vp);

// Start of a frame: the view port's image, mip-mapping, fog and yon copied; the work cursor back to
// the buffer's start (rounded up to 16); buckets and open-crossing table emptied; every active mask
// entered (418 a mask not initialised, 419 one without runs; rows outside 0 .. height are skipped,
// with the interlace flag odd rows are dropped and even ones halved; columns clamped to 0 .. width).
// Then the guard word (402). True on success.
bool qv_Soft_SetupRasterizerGlobals(qv_ViewPort* vp);

// The rasterizer's extra span-buffer check (1200) runs when this is set; off in the program.
extern uint8_t gSoftExtraChecks;
