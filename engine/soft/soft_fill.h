// Flat span fills and edge blur: after the textured primitives, every run of the delta buffer whose
// value is a flat pixel (below 0x3FFFFFFF) is filled with the colour port's pixel format, and, when the
// view port asks for anti-aliasing on a 16-bit port, the edges between runs are blurred: horizontally
// at every boundary between two different runs of a line (except at the view's right edge), and
// vertically wherever two adjacent lines show different values (pixels blended 3 : 1 per channel).
// Runs under a view-port mask keep the image's pixels but their boundaries are blurred.
//
// Delta lines (soft_frame.h): pairs {x, value}, a run lasting to the next pair's x; pairs with x
// 0x7FFFFFFF are skipped; a negative x ends the line.
#pragma once

#include <cstdint>

struct qv_ViewPort;

// Stage of the frame: 106 null, 407 not created, 400 no world; inactive view port or world: nothing.
// Locks the display, fills by the port's depth (1, 2, 8 or, with flatFillMode, 8 dithered, 16 with
// runs of value 0 left undrawn unless backColor[3] is set and the visibility mode is not 2), blurs,
// unlocks and turns the work buffer's byte counts into the private statistics.
void DrawFlatShadedViewPortAndAntiAlias(qv_ViewPort* vp);

// The fills (lines of the delta buffer into `lines` image rows `pitch` bytes apart, from `image`).
// Depth 1: pixel x of row y is bit 7 - (x & 7) of byte x / 8, taken from the same bit of pattern byte
// patterns[(v & 0xFF) x 8 + (y & 7)]. Depth 2: pixel x in bits 2 (3 - (x & 3)) of byte x / 4, from bits
// 2 (7 - (x & 7)) of the 16-bit pattern word [(v & 0xFF) x 8 + (y & 7)]. Depth 8: the low byte of v;
// dithered: byte (x & 1) + (y & 1) of v. Depth 16: v, except runs whose v equals `skip`.
void PlotFilledScreen1(const int32_t* delta, uint8_t* image, int32_t lines, int32_t pitch, const uint8_t* patterns);
void PlotFilledScreen2(const int32_t* delta, uint8_t* image, int32_t lines, int32_t pitch, const uint8_t* patterns);
void PlotFilledScreen8(const int32_t* delta, uint8_t* image, int32_t lines, int32_t pitch);
void PlotFilledScreen8Dithered(const int32_t* delta, uint8_t* image, int32_t lines, int32_t pitch);
void PlotFilledScreen16(const int32_t* delta, uint8_t* image, int32_t lines, int32_t pitch, int32_t skip);

// Horizontal blur of 16-bit rows at every boundary (x, v) -> (x', v') with v not 0x3FFFFFFF, v != v',
// x < x' < width: pixels x' - 1 and x' blended 3 : 1 toward themselves. Uses the current colour port's
// channel masks.
void EdgeBlurBoundaries16(const int32_t* delta, uint8_t* image, int32_t lines, int32_t width, int32_t pitch);
// Vertical blur of row `row` and the row below it over the runs of `runs` ({x, value} pairs ended by a
// negative x) whose value is not 0x3FFFFFFF.
void BlendRowPair16(const int32_t* runs, uint8_t* row, int32_t pitch);
// The run list of lines `upper` and `lower` of the delta buffer: 0x3FFFFFFF where their values agree,
// the lower line's value where they differ; ended by -1. At most `capacityPairs` pairs (the -1
// included) are written.
void MergeBlurLines(const int32_t* upper, const int32_t* lower, int32_t* out, int32_t capacityPairs);
