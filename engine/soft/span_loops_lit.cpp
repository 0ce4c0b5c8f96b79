// The lit span loops (span_loops_lit.h) over the shared stepping (span_stepping.h).
#include "engine/soft/span_loops_lit.h"

#include <algorithm>

#include "engine/scene/color_port.h"
#include "engine/scene/pipeline.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_stepping.h"

namespace {

// The largest 16.16 light whose whole part is still 63; one more, 0x400000, would give level 64.
constexpr int32_t kMaxLight = 0x3FFFFF;

// The rounded light arrives as an unsigned bit pattern. It is read as signed before the
// comparison, so a slightly negative light such as 0xFFFF0000 becomes 0 and not the maximum.
int32_t clampLight(uint32_t v) {
  const auto s = static_cast<int32_t>(v);
  return s < 0 ? 0 : (s > kMaxLight ? kMaxLight : s);
}

// Destination pixels from a colour function of the texel index and the pixel's x; `begin` prepares a
// run before its pixels are stepped.
template <bool kTruncateTail, class Colour>
void stepRuns(const TexSegment* list, const TexGradient& g, int32_t widthLog2, int32_t heightLog2, Colour& colour) {
  const TexelMask mask(widthLog2, heightLog2);
  // The colour object is captured by reference because begin() changes its state for each run; a
  // copy would go on lighting every run with the state it had when the functor was built.
  auto plot = Plot16{[mask, &colour](const uint8_t*, int32_t x, uint32_t U, uint32_t V) {
    return colour(mask(U, V), x);
  }};
  const float rowScale = qv_SpanRowScale(widthLog2);
  // A run list has one entry per run and ends at y == -1, so an empty list is just that
  // terminator.
  for (const TexSegment* s = list; s->y != -1; ++s) {
    // This must precede the stepping: operator() measures x from the start that begin() records.
    colour.begin(s->y, s->x, s->count);
    qv_StepPerspectiveSegment<false, kTruncateTail>(g, rowScale, s->y, s->x, s->count, plot);
  }
}

// The plane's value at its anchor (x0, y0) plus the slopes times the distance from it. Each call
// evaluates it afresh, so no error builds up from run to run.
float planeAt(const LightGradient& l, int32_t x, int32_t y) {
  return (static_cast<float>(x) - l.x0) * l.dx + (static_cast<float>(y) - l.y0) * l.dy + l.value;
}
float zAt(const TexGradient& g, int32_t x, int32_t y) {
  return (static_cast<float>(x) - g.x0) * g.dZdx + (static_cast<float>(y) - g.y0) * g.dZdy + g.zAtOrigin;
}

// A light stepped linearly along a run: start + (x - x0) x step, both ends clamped.
struct RunLight {
  // Start and step are unsigned so that a falling light can wrap modulo 2^32 without signed
  // overflow.
  int32_t x0 = 0;
  uint32_t start = 0, step = 0;
  // The light b belongs to x + n, one past the last pixel, and n must not be 0. The division
  // truncates toward zero, so pixels x to x + n - 1 stay between a and b and need no clamp of
  // their own. From 0 to 0x3FFFFF over 8 pixels the step is 524287, and the last pixel gets
  // 3670009, level 55.
  void set(int32_t x, int32_t n, int32_t a, int32_t b) {
    x0 = x;
    start = static_cast<uint32_t>(a);
    step = static_cast<uint32_t>((b - a) / n);
  }
  // Multiplying from the start, not accumulating, lets pixels be asked for in any order. From
  // 0x200000 down to 0x100000 over 16 pixels the step is 0xFFFF0000, and the second pixel wraps to
  // 0x1F0000, level 31.
  uint32_t at(int32_t x) const { return start + static_cast<uint32_t>(x - x0) * step; }
};

// The perspective-correct light of the textured Gouraud loops at a run's two ends.
RunLight perspectiveLight(const TexGradient& g, const LightGradient& l, int32_t y, int32_t x, int32_t n) {
  RunLight r;
  // The plane holds light times 1/z, so multiplying by the reciprocal of the 1/z plane recovers
  // the light: 1048576 over a 1/z of 0.5 gives 0x200000, level 32. Only the two ends pay for the
  // division; between them the light is linear.
  const int32_t a = clampLight(qv_SpanRound(planeAt(l, x, y) * (1.0f / zAt(g, x, y))));
  const int32_t b = clampLight(qv_SpanRound(planeAt(l, x + n, y) * (1.0f / zAt(g, x + n, y))));
  r.set(x, n, a, b);
  return r;
}

// A light map's coordinates, affine, in the texture loops' form (12 fractional bits, rows scaled).
struct MapCoords {
  float u, dudx, dudy, v, dvdx, dvdy, x0, y0;
  MapCoords(const LightMapGradient& m, int32_t widthLog2) {
    // Turns a 16.16 row into row times map width with 12 fractional bits. For a map 64 wide the
    // factor is 2^18 / 65536 = 4, so row 1 (65536) becomes 262144, which is 64 << 12. The 64-bit
    // shift keeps large widths from overflowing before the conversion to float.
    const float rows = static_cast<float>(int64_t{1} << (widthLog2 + 12)) / 65536.0f;
    // Dividing by 16 takes columns from 16 to 12 fractional bits, so one column is 4096.
    u = m.uOrigin / 16.0f;
    dudx = m.dudx / 16.0f;
    dudy = m.dudy / 16.0f;
    v = m.vOrigin * rows;
    dvdx = m.dvdx * rows;
    dvdy = m.dvdy * rows;
    x0 = m.x0;
    y0 = m.y0;
  }
  uint32_t U(int32_t x, int32_t y) const {
    return qv_SpanRound((static_cast<float>(x) - x0) * dudx + (static_cast<float>(y) - y0) * dudy + u);
  }
  uint32_t V(int32_t x, int32_t y) const {
    return qv_SpanRound((static_cast<float>(x) - x0) * dvdx + (static_cast<float>(y) - y0) * dvdy + v);
  }
};

// The light-map level of each pixel of a run; kEnds: steps from the run's two ends, otherwise the
// rounded x-derivatives.
template <bool kEnds>
struct LightMapLevel {
  MapCoords c;
  // Built from the light map's own size, so the map is masked independently of the texture it
  // lights.
  TexelMask mask;
  const uint8_t* map;
  uint32_t sU = 0, sV = 0, U = 0, V = 0;
  int32_t x0 = 0;
  LightMapLevel(const LightMapGradient& m, const uint8_t* levels, int32_t lw, int32_t lh)
      : c(m, lw), mask(lw, lh), map(levels) {
    // These steps are the same for the whole primitive, so they are set once here and begin()
    // leaves them alone.
    if (!kEnds) {
      sU = qv_SpanRound(c.dudx);
      sV = qv_SpanRound(c.dvdx);
    }
  }
  void begin(int32_t y, int32_t x, int32_t n) {
    x0 = x;
    U = c.U(x, y);
    V = c.V(x, y);
    if (kEnds) {
      // The difference is taken unsigned and then read as signed, so that a coordinate running
      // backwards divides correctly: from 4096 down to 0 over 8 pixels the step is -512.
      sU = static_cast<uint32_t>(static_cast<int32_t>(c.U(x + n, y) - U) / n);
      sV = static_cast<uint32_t>(static_cast<int32_t>(c.V(x + n, y) - V) / n);
    }
  }
  uint32_t at(int32_t x) const {
    // The offset is counted from the start stored by begin(), so any error in the step grows only
    // along one run and is gone at the next.
    const auto i = static_cast<uint32_t>(x - x0);
    return map[mask(U + i * sU, V + i * sV)];
  }
};

}  // namespace

void PlotTextureLoop8to16Gouraud(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                                 int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
                                 const LightGradient* light) {
  struct {
    const TexGradient& g;
    const LightGradient& l;
    const uint8_t* texels;
    const uint16_t* palette;
    RunLight run;
    // Two perspective divisions per run; the pixels then only add and shift.
    void begin(int32_t y, int32_t x, int32_t n) { run = perspectiveLight(g, l, y, x, n); }
    // Both ends were clamped to at most 0x3FFFFF, so the shift yields a level from 0 to 63.
    uint16_t operator()(uint32_t index, int32_t x) const { return qv_LightS(palette[texels[index]], run.at(x) >> 16); }
  } colour{*gradient, *light, texels, palette, {}};
  stepRuns<false>(list, *gradient, widthLog2, heightLog2, colour);
}

void PlotTextureLoop8to16GouraudFog(const TexSegment* list, const uint8_t* texels, const uint16_t* table,
                                    int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
                                    const LightGradient* light, int32_t rowStride) {
  struct {
    const TexGradient& g;
    const LightGradient& l;
    const uint8_t* texels;
    const uint16_t* table;
    int32_t stride;
    int32_t shift;
    RunLight run;
    void begin(int32_t y, int32_t x, int32_t n) {
      // Only lit.start is used from this result; its step is in light units, while the table needs
      // steps in rows.
      const RunLight lit = perspectiveLight(g, l, y, x, n);
      const auto a = static_cast<int32_t>((lit.start >> 6) << shift);
      // The end light is computed again because RunLight keeps no end value, and start + n x step
      // can fall short of it by the remainder lost in the division.
      const auto b = static_cast<int32_t>((static_cast<uint32_t>(clampLight(qv_SpanRound(
                                               planeAt(l, x + n, y) * (1.0f / zAt(g, x + n, y))))) >>
                                           6)
                                          << shift);
      // Interpolation runs on the converted ends, whose whole part is the table row. Light
      // 0x200000 with shift 6 stays 0x200000, row 32; with shift 5 it becomes 0x100000, row 16.
      run.set(x, n, a, b);
    }
    uint16_t operator()(uint32_t index, int32_t x) const {
      // The row already carries the lighting and the table entry is the final colour, so qv_LightS
      // is not applied. The stride is widened before the multiplication to keep the offset at
      // pointer width.
      return table[texels[index] + static_cast<intptr_t>(stride) * (run.at(x) >> 16)];
    }
  } colour{*gradient, *light, texels, table, rowStride, DaColorPort != nullptr ? DaColorPort->lumShift : 6, {}};
  stepRuns<true>(list, *gradient, widthLog2, heightLog2, colour);
}

void PlotTextureLoop16to16Gouraud(const TexSegment* list, const uint16_t* texels, int32_t widthLog2,
                                  int32_t heightLog2, const TexGradient* gradient, const LightGradient* light) {
  struct {
    const TexGradient& g;
    const LightGradient& l;
    const uint16_t* texels;
    RunLight run;
    void begin(int32_t y, int32_t x, int32_t n) { run = perspectiveLight(g, l, y, x, n); }
    uint16_t operator()(uint32_t index, int32_t x) const { return qv_LightS(texels[index], run.at(x) >> 16); }
  } colour{*gradient, *light, texels, {}};
  stepRuns<true>(list, *gradient, widthLog2, heightLog2, colour);
}

void PlotGouraudLoop16(const TexSegment* list, uint16_t colour, const LightGradient* light) {
  for (const TexSegment* s = list; s->y != -1; ++s) {
    uint8_t* row = gSpanDestBase + static_cast<intptr_t>(s->y) * gSpanDestRowBytes;
    RunLight run;
    // The plane gives the light itself here, so nothing is divided by 1/z; clamping the two ends
    // is enough for the whole run.
    run.set(s->x, s->count, clampLight(qv_SpanRound(planeAt(*light, s->x, s->y))),
            clampLight(qv_SpanRound(planeAt(*light, s->x + s->count, s->y))));
    for (int32_t x = s->x; x < s->x + s->count; ++x) qv_Store16(row + 2 * x, qv_LightS(colour, run.at(x) >> 16));
  }
}

void PlotTextureLoop8to16LightMap(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                                  int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
                                  const uint8_t* lightMap, int32_t lightWidthLog2, int32_t lightHeightLog2,
                                  const LightMapGradient* lightGradient) {
  struct {
    LightMapLevel<true> level;
    const uint8_t* texels;
    const uint16_t* palette;
    // The map is positioned once per run and then stepped by x alone, separately from the
    // perspective stepping of the texture.
    void begin(int32_t y, int32_t x, int32_t n) { level.begin(y, x, n); }
    // The map byte is used directly as a level, without the >> 16 that the interpolated lights
    // need.
    uint16_t operator()(uint32_t index, int32_t x) const { return qv_LightS(palette[texels[index]], level.at(x)); }
  } colour{LightMapLevel<true>(*lightGradient, lightMap, lightWidthLog2, lightHeightLog2), texels, palette};
  stepRuns<false>(list, *gradient, widthLog2, heightLog2, colour);
}

void PlotTextureLoop16to16LightMap(const TexSegment* list, const uint16_t* texels, int32_t widthLog2,
                                   int32_t heightLog2, const TexGradient* gradient, const uint8_t* lightMap,
                                   int32_t lightWidthLog2, int32_t lightHeightLog2,
                                   const LightMapGradient* lightGradient) {
  struct {
    // With false the steps come from the gradient, so begin() evaluates only the run's start and
    // does no division.
    LightMapLevel<false> level;
    const uint16_t* texels;
    void begin(int32_t y, int32_t x, int32_t n) { level.begin(y, x, n); }
    uint16_t operator()(uint32_t index, int32_t x) const { return qv_LightS(texels[index], level.at(x)); }
  } colour{LightMapLevel<false>(*lightGradient, lightMap, lightWidthLog2, lightHeightLog2), texels};
  stepRuns<false>(list, *gradient, widthLog2, heightLog2, colour);
}

void PlotTextureLoop8to16Bump(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                              int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
                              const uint8_t* bumpMap, int32_t bumpWidthLog2, int32_t bumpHeightLog2,
                              const LightMapGradient*, const uint8_t* levels) {
  struct {
    const uint8_t* texels;
    const uint16_t* palette;
    const uint8_t* bump;
    const uint8_t* levels;
    int32_t w, bw;
    // Each mask covers the smaller of the two sizes. With a texture 16 wide and a bump map 64
    // wide, columns is 15; a mask of 63 would let row bits of the texel index pass as column bits.
    uint32_t columns, rows;
    // Empty because the level depends on the texel index alone, but stepRuns calls it for every
    // run.
    void begin(int32_t, int32_t, int32_t) {}
    uint16_t operator()(uint32_t index, int32_t) const {
      // Splits the texel index into row and column and rebuilds it at the bump map's width. For a
      // 64 x 64 texture and a 16 x 16 map, column 38 of row 21 is index 1382; the masks leave row
      // 5 and column 6, so k is 5 x 16 + 6 = 86.
      const uint32_t k = (((index >> w) & rows) << bw) | (index & columns);
      return qv_LightS(palette[texels[index]], levels[bump[k]]);
    }
  } colour{texels,
           palette,
           bumpMap,
           levels,
           widthLog2,
           bumpWidthLog2,
           (1u << std::min(widthLog2, bumpWidthLog2)) - 1u,
           (1u << std::min(heightLog2, bumpHeightLog2)) - 1u};
  stepRuns<false>(list, *gradient, widthLog2, heightLog2, colour);
}
