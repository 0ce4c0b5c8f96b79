// The hidden-surface filter: each line of the crossing buffer into the visible runs of that line (the
// span buffer, soft_frame.h). Four variants: a line of 1/z values (the buffer) or a sorted list of
// active spans (SSL), each with or without translucent primitives. PhilterSpans lays out the scratch
// tables, chooses the variant and runs it.
//
// While writing, every variant counts per textured primitive the pairs it writes with that
// primitive's value (gTexIDtoTexSegCntTab), which sizes the texture segment lists.
//
// Span buffer placement: the SSL variant without translucency writes over the crossing buffer (its
// line never needs more room than its crossings); the others write behind the scratch tables, the
// buffer variants too, because a line of 1/z values can change its visible primitive more often than
// the line has crossings (intersecting or coplanar polygons).
#pragma once

#include <cstdint>

// SSL span record.
struct SpanRecord {
  int16_t id;
  int32_t active;  // index in the active list, -1 when not active
  float x0, x1;    // columns of the opening and closing crossing
  float z0, z1;    // 1/z there
  float zMax, zMin;
  uint8_t visible;  // translucent span currently visible (SSL with translucency)
  uint8_t alpha;    // the span belongs to a translucent primitive
};

// Scratch tables and variant by the view port's visibility mode (passMode), z-texel mode (pass) and
// whether the frame has translucent primitives: mode 0: SSL (with translucency when there is some);
// 1 or 2: in the z-texel pass 1 SSL without translucency, else the buffer variant (with translucency
// when there is some); another mode reports 425. 402 when the tables or the output reach the guard
// word or the buffer's end. Afterwards gSpanBuf, gSpanBufBytes, the private statistics (spans) and the
// work cursor behind the span buffer.
void PhilterSpans();

// The variants over the whole crossing buffer: crossings in, *out advanced behind the last -1.
// `records` is the SSL variants' span-record table (gMaxLineSpans entries). Ties on equal 1/z: the
// buffer keeps the run drawn first (whose closing crossing comes first), SSL the span that became the
// front first. 1230 when the output of an SSL variant with translucency does not lie behind its input;
// 1231 when translucent spans are still active at a line's end.
void PhilterZ_PreciseBuffer(const int32_t* cross, int32_t** out);
void PhilterZ_PreciseBuffer_wAlpha(const int32_t* cross, int32_t** out);
void PhilterZ_PreciseSSL(const int32_t* cross, int32_t** out, SpanRecord* records);
void PhilterZ_PreciseSSL_wAlpha(const int32_t* cross, int32_t** out, SpanRecord* records);

// Scratch of the SSL variants besides the records (set by PhilterSpans): per crossing of a line the
// index of its span record, and the active lists (opaque and translucent), gMaxLineSpans x 2 entries
// each.
extern int32_t* gSpanOfCrossing;
extern int32_t* gActiveSpans;
extern int32_t* gActiveAlphaSpans;
