// The perspective stepping every perspective span loop shares: true texel coordinates at a segment's
// start and at every eighth pixel boundary of the screen, linear steps in between, so that one
// reciprocal serves 8 pixels.
//
// Per segment (y, x, n), with dx = x - x0 and dy = y - y0:
//   Z = plane of 1/z at the pixel, Uz = (u/z) x 4096, Vz = (v/z) x 2^(W+12);  U, V = Uz / Z, Vz / Z;
//   head: N = 8 - x mod 8 pixels to the first boundary, stepping (boundary value - U) / N (truncating
//         toward zero); none when x is a multiple of 8;
//   blocks of 8 from the boundary on, stepping (next boundary value - U) >> 3;
//   tail: the rest, stepping an eighth of the way to the next boundary, which lies past the segment.
// Conversions round to nearest (ties to even), or truncate toward zero where the loop asks for it
// (the start, head end and tail of the 8-bit destination loop); out of range or NaN gives 0x80000000.
// Coordinates and their steps wrap in unsigned 32-bit arithmetic.
//
// A plot object supplies the pixels:
//   void line(int32_t y);                                            // the segment's row
//   void one(int32_t x, uint32_t U, uint32_t V);                     // one pixel
//   void eight(int32_t x, uint32_t U, uint32_t sU, uint32_t V, uint32_t sV);  // x = 0 mod 8: pixels
//                                                                    // x + i at (U + i sU, V + i sV)
#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "engine/soft/soft_float.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_loop_common.h"

// Rounding conversion of a float product (processor rounding: nearest, ties to even).
inline uint32_t qv_SpanRound(float v) {
#if defined(__SSE__) || defined(__x86_64__)
  return static_cast<uint32_t>(_mm_cvtss_si32(_mm_set_ss(v)));
#else
  return static_cast<uint32_t>(qv_SoftRound(v));
#endif
}
inline uint32_t qv_SpanTrunc(float v) { return static_cast<uint32_t>(qv_SoftTrunc(v)); }
// Truncation of the exact product a x b (two floats multiply exactly in double precision).
inline uint32_t qv_SpanTruncProduct(float a, float b) {
  const double p = static_cast<double>(a) * static_cast<double>(b);
  return p >= -2147483648.0 && p < 2147483648.0 ? static_cast<uint32_t>(static_cast<int32_t>(p))
                                                 : static_cast<uint32_t>(kSoftBadInt);
}

// 2^(W + 12) as a float.
inline float qv_SpanRowScale(int32_t widthLog2) { return static_cast<float>(int64_t{1} << (widthLog2 + 12)); }

// The texel index of (U, V) in a level of 2^W x 2^H texels.
struct TexelMask {
  uint32_t column;
  uint32_t row;
  explicit TexelMask(int32_t widthLog2, int32_t heightLog2)
      : column(((1u << widthLog2) - 1u) << 12), row(((1u << heightLog2) - 1u) << (widthLog2 + 12)) {}
  uint32_t operator()(uint32_t U, uint32_t V) const { return ((V & row) | (U & column)) >> 12; }
};

// The plot of the 16-bit destination loops: pixel(at, x, U, V) gives the colour of the pixel at
// address `at` (column x, texel coordinates U, V), read before the pixel is written; a block's 8
// pixels are stored as four pairs.
template <class Pixel>
struct Plot16 {
  Pixel pixel;
  uint8_t* row = nullptr;
  void line(int32_t y) { row = gSpanDestBase + static_cast<intptr_t>(y) * gSpanDestRowBytes; }
  void one(int32_t x, uint32_t U, uint32_t V) {
    uint8_t* at = row + 2 * x;
    qv_Store16(at, pixel(at, x, U, V));
  }
  void eight(int32_t x, uint32_t U, uint32_t sU, uint32_t V, uint32_t sV) {
    uint8_t* at = row + 2 * x;
    for (int32_t i = 0; i < 8; i += 2, at += 4) {
      const uint16_t left = pixel(at, x + i, U, V);
      U += sU;
      V += sV;
      const uint16_t right = pixel(at + 2, x + i + 1, U, V);
      U += sU;
      V += sV;
      qv_StorePair16(at, left, right);
    }
  }
};

// Lets plot16() name the plot by its colour function alone (compilers without aggregate deduction).
template <class Pixel>
Plot16(Pixel) -> Plot16<Pixel>;

// Steps one segment of `count` pixels from (x, y) through the plot. kTruncateTail: the tail's end
// coordinates truncate the exact product instead of rounding the float one (two lit loops).
template <bool kTruncateEnds, bool kTruncateTail = false, class Plot>
inline void qv_StepPerspectiveSegment(const TexGradient& g, float rowScale, int32_t y, int32_t x, int32_t count,
                                      Plot& plot) {
  const float z8 = 8.0f * g.dZdx;
  const float u8 = 32768.0f * g.dUdx;
  const float v8 = 8.0f * rowScale * g.dVdx;
  const auto ends = [](float v) { return kTruncateEnds ? qv_SpanTrunc(v) : qv_SpanRound(v); };
  const float dx = static_cast<float>(x) - g.x0;
  const float dy = static_cast<float>(y) - g.y0;
  float z = dx * g.dZdx + dy * g.dZdy + g.zAtOrigin;
  float uz = (dx * g.dUdx + dy * g.dUdy + g.uAtOrigin) * 4096.0f;
  float vz = (dx * g.dVdx + dy * g.dVdy + g.vAtOrigin) * rowScale;
  float r = 1.0f / z;
  uint32_t U = ends(uz * r);
  uint32_t V = ends(vz * r);
  const int32_t head = 8 - (x & 7);
  const float n = static_cast<float>(head);
  z += n * g.dZdx;
  uz += n * 4096.0f * g.dUdx;
  vz += n * rowScale * g.dVdx;
  r = 1.0f / z;
  plot.line(y);
  if (head != 8) {
    const uint32_t ue = ends(uz * r);
    const uint32_t ve = ends(vz * r);
    z += z8;
    uz += u8;
    vz += v8;
    r = 1.0f / z;
    const uint32_t su = static_cast<uint32_t>(static_cast<int32_t>(ue - U) / head);
    const uint32_t sv = static_cast<uint32_t>(static_cast<int32_t>(ve - V) / head);
    const int32_t drawn = count < head ? count : head;
    for (int32_t i = 0; i < drawn; ++i, U += su, V += sv) plot.one(x + i, U, V);
    count -= drawn;
    if (count == 0) return;
    x += head;
    U = ue;
    V = ve;
  }
  for (; count >= 8; count -= 8, x += 8) {
    const uint32_t ue = qv_SpanRound(uz * r);
    const uint32_t ve = qv_SpanRound(vz * r);
    const uint32_t su = static_cast<uint32_t>(static_cast<int32_t>(ue - U) >> 3);
    const uint32_t sv = static_cast<uint32_t>(static_cast<int32_t>(ve - V) >> 3);
    z += z8;
    r = 1.0f / z;
    uz += u8;
    vz += v8;
    plot.eight(x, U, su, V, sv);
    U = ue;
    V = ve;
  }
  if (count > 0) {
    const uint32_t ue = kTruncateTail ? qv_SpanTruncProduct(uz, r) : ends(uz * r);
    const uint32_t ve = kTruncateTail ? qv_SpanTruncProduct(vz, r) : ends(vz * r);
    const uint32_t su = static_cast<uint32_t>(static_cast<int32_t>(ue - U) >> 3);
    const uint32_t sv = static_cast<uint32_t>(static_cast<int32_t>(ve - V) >> 3);
    for (int32_t i = 0; i < count; ++i, U += su, V += sv) plot.one(x + i, U, V);
  }
}

// Every run of a run list.
template <bool kTruncateEnds, class Plot>
inline void qv_StepRunList(const TexSegment* list, const TexGradient& g, int32_t widthLog2, Plot& plot) {
  const float rowScale = qv_SpanRowScale(widthLog2);
  for (const TexSegment* s = list; s->y != -1; ++s) {
    qv_StepPerspectiveSegment<kTruncateEnds>(g, rowScale, s->y, s->x, s->count, plot);
  }
}

// Every piece [x0, x1) of a pair list (pieces with x1 <= x0 skipped).
template <class Plot>
inline void qv_StepPairList(const TexSegment* list, const TexGradient& g, int32_t widthLog2, Plot& plot) {
  const float rowScale = qv_SpanRowScale(widthLog2);
  for (const TexSegment* s = list; s->y != -1; s += 2) {
    if (s[1].x > s[0].x) qv_StepPerspectiveSegment<false>(g, rowScale, s[0].y, s[0].x, s[1].x - s[0].x, plot);
  }
}
