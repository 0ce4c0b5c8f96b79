// The perspective span loops (span_loops.h) over the shared stepping (span_stepping.h).
#include "engine/soft/span_loops.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/scene/pipeline.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_stepping.h"

namespace {

// 16-bit destination pixels from a colour function of the texel index.
template <class Colour>
auto plot16(int32_t widthLog2, int32_t heightLog2, Colour colour) {
  // The mask is built once per primitive and copied into the function below. For a level of 8 x 4
  // texels, column 9 wraps to 1, and with row 2 the index is 2 x 8 + 1 = 17.
  const TexelMask mask(widthLog2, heightLog2);
  return Plot16{[mask, colour](const uint8_t*, int32_t, uint32_t U, uint32_t V) { return colour(mask(U, V)); }};
}

// Two lookups per pixel: the texel byte selects a palette entry, which is already a display pixel.
// Both pointers are borrowed and must outlive the loop, and the palette needs an entry for every
// byte value the texture uses.
struct PaletteColour {
  const uint8_t* texels;
  const uint16_t* palette;
  uint16_t operator()(uint32_t index) const { return palette[texels[index]]; }
};

void plot8to16(const TexSegment* list, const uint8_t* texels, const uint16_t* palette, int32_t widthLog2,
               int32_t heightLog2, const TexGradient* gradient) {
  auto plot = plot16(widthLog2, heightLog2, PaletteColour{texels, palette});
  qv_StepRunList<false>(list, *gradient, widthLog2, plot);
}

}  // namespace

void PlotTextureLoop8to16(const TexSegment* list, const uint8_t* texels, const uint16_t* palette, int32_t widthLog2,
                          int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop8to16\"");
  plot8to16(list, texels, palette, widthLog2, heightLog2, gradient);
}

// Same drawing as PlotTextureLoop8to16, without the trace entry.
void PlotTextureLoop8to16Untraced(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                                  int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient) {
  plot8to16(list, texels, palette, widthLog2, heightLog2, gradient);
}

void PlotTextureLoop16to16Raw(const TexSegment* list, const uint16_t* texels, int32_t widthLog2, int32_t heightLog2,
                              const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop16to16Raw\"");
  auto plot = plot16(widthLog2, heightLog2, [texels](uint32_t index) { return texels[index]; });
  qv_StepRunList<false>(list, *gradient, widthLog2, plot);
}

void PlotTextureLoop16to16Lum(const TexSegment* list, int32_t level, const uint16_t* texels, int32_t widthLog2,
                              int32_t heightLog2, const TexGradient* gradient) {
  const uint32_t l = static_cast<uint32_t>(level);
  // The branch is taken once per primitive, so the pixel loop carries no test; the split is that
  // of qv_LightS. For a 5-bit channel of 20, level 16 gives 20 x 16 >> 5 = 10. Level 48 works on
  // the inverse: 11 x 15 >> 5 = 5, and 31 - 5 = 26.
  if (l <= 32) {
    auto plot = plot16(widthLog2, heightLog2, [texels, l](uint32_t index) { return qv_DarkenS(texels[index], l); });
    qv_StepRunList<false>(list, *gradient, widthLog2, plot);
  } else {
    auto plot = plot16(widthLog2, heightLog2, [texels, l](uint32_t index) { return qv_BrightenS(texels[index], l); });
    qv_StepRunList<false>(list, *gradient, widthLog2, plot);
  }
}

void PlotTextureLoop8to8(const TexSegment* list, const uint8_t* texels, const uint8_t* table, int32_t widthLog2,
                         int32_t heightLog2, const TexGradient* gradient) {
  struct Plot8 {
    TexelMask mask;
    const uint8_t* texels;
    const uint8_t* table;
    // Null until line() sets it, so line() has to come before one() and eight() for each scan
    // line.
    uint8_t* row = nullptr;
    uint8_t at(uint32_t U, uint32_t V) const { return table[texels[mask(U, V)]]; }
    void line(int32_t y) { row = gSpanDestBase + static_cast<intptr_t>(y) * gSpanDestRowBytes; }
    void one(int32_t x, uint32_t U, uint32_t V) { row[x] = at(U, V); }
    void eight(int32_t x, uint32_t U, uint32_t sU, uint32_t V, uint32_t sV) {
      // Two stores of four pixels each. U and V are not reset between the halves, so the second
      // continues at the fifth pixel. The first pixel goes into the low byte: values 1, 2, 3, 4
      // make 0x04030201, which a little-endian machine stores from left to right.
      for (int half = 0; half < 2; ++half) {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i, U += sU, V += sV) word |= static_cast<uint32_t>(at(U, V)) << (8 * i);
        std::memcpy(row + x + 4 * half, &word, 4);
      }
    }
  } plot{TexelMask(widthLog2, heightLog2), texels, table};
  qv_StepRunList<true>(list, *gradient, widthLog2, plot);
}

void PlotZTexelLoop(const TexSegment* list, const float* texels, int32_t widthLog2, int32_t heightLog2,
                    const TexGradient* gradient) {
  struct PlotZ {
    TexelMask mask;
    const float* texels;
    float* row = nullptr;
    // Draws 1/z values into the depth table instead of pixels into the image. gZBuffZTexelWidth
    // counts floats, whereas the row step of the 8-bit loop counts bytes. The table must be
    // allocated before this runs.
    void line(int32_t y) { row = gZBuffZTexel + static_cast<intptr_t>(y) * gZBuffZTexelWidth; }
    void one(int32_t x, uint32_t U, uint32_t V) { row[x] = texels[mask(U, V)]; }
    void eight(int32_t x, uint32_t U, uint32_t sU, uint32_t V, uint32_t sV) {
      for (int i = 0; i < 8; ++i, U += sU, V += sV) row[x + i] = texels[mask(U, V)];
    }
  } plot{TexelMask(widthLog2, heightLog2), texels};
  // Checking the guarded blocks on both sides of the loop tells damage done earlier from damage
  // done by these writes.
  qv_CheckAllPointers(false);
  qv_StepRunList<false>(list, *gradient, widthLog2, plot);
  qv_CheckAllPointers(false);
}
