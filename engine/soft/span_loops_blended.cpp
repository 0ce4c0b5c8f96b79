// The blended span loops (span_loops_blended.h) over the shared stepping (span_stepping.h).
#include "engine/soft/span_loops_blended.h"

#include "engine/base/errors.h"
#include "engine/scene/pipeline.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_stepping.h"

namespace {

// Destination pixels from a blend of the destination colour and the texel index.
template <class Blend>
struct BlendPlot16 {
  TexelMask mask;
  Blend blend;
  uint8_t* row = nullptr;
  void line(int32_t y) { row = gSpanDestBase + static_cast<intptr_t>(y) * gSpanDestRowBytes; }
  void one(int32_t x, uint32_t U, uint32_t V) {
    uint8_t* at = row + 2 * x;
    qv_Store16(at, blend(qv_Load16(at), mask(U, V)));
  }
  void eight(int32_t x, uint32_t U, uint32_t sU, uint32_t V, uint32_t sV) {
    uint8_t* at = row + 2 * x;
    uint16_t d[8];
    for (int i = 0; i < 8; ++i) d[i] = qv_Load16(at + 2 * i);
    for (int i = 0; i < 4; ++i) {
      const uint16_t left = blend(d[2 * i], mask(U, V));
      U += sU;
      V += sV;
      const uint16_t right = blend(d[2 * i + 1], mask(U, V));
      U += sU;
      V += sV;
      qv_StorePair16(at + 4 * i, left, right);
    }
  }
};

template <class Blend>
void stepPairs(const TexSegment* list, int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
               Blend blend) {
  BlendPlot16<Blend> plot{TexelMask(widthLog2, heightLog2), blend};
  qv_StepPairList(list, *gradient, widthLog2, plot);
}

}  // namespace

void PlotTextureLoop8to16ScaleAlpha(const TexSegment* list, const uint8_t* texels, int32_t widthLog2,
                                    int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop8to16ScaleAlpha\"");
  stepPairs(list, widthLog2, heightLog2, gradient,
            [texels](uint32_t d, uint32_t index) { return qv_LightS(d, texels[index]); });
}

void PlotTextureLoop16_5ARGBto16Raw(const TexSegment* list, const ARGBTexel* texels, int32_t widthLog2,
                                    int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop16_5ARGBto16Raw\"");
  stepPairs(list, widthLog2, heightLog2, gradient, [texels](uint32_t d, uint32_t index) {
    return qv_BlendB(d, texels[index].colour, texels[index].weight);
  });
}

void PlotTextureLoop8to16RealAlpha(const TexSegment* list, const uint8_t* texels, const AlphaPltEntry* palette,
                                   int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop8to16RealAlpha\"");
  stepPairs(list, widthLog2, heightLog2, gradient, [texels, palette](uint32_t d, uint32_t index) {
    const AlphaPltEntry& e = palette[texels[index]];
    return qv_BlendRealAlpha(d, e.packed, e.weight);
  });
}

void PlotTextureLoop88to16RealAlpha(const TexSegment* list, const uint16_t* texels, const uint32_t* expanded,
                                    int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop88to16RealAlpha\"");
  stepPairs(list, widthLog2, heightLog2, gradient, [texels, expanded](uint32_t d, uint32_t index) {
    const uint32_t t = texels[index];
    return qv_BlendRealAlpha(d, expanded[t & 0xFFu], t >> 8);
  });
}

void PlotTextureLoop8to16AddColor(const TexSegment* list, const uint8_t* texels, const uint32_t* add,
                                  int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop8to16AddColor\"");
  stepPairs(list, widthLog2, heightLog2, gradient,
            [texels, add](uint32_t d, uint32_t index) { return qv_BlendAdd(d, add[texels[index]]); });
}

void PlotTextureLoop8to16AlphaDarken(const TexSegment* list, const uint8_t* texels, int32_t widthLog2,
                                     int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop8to16AlphaDarken\"");
  stepPairs(list, widthLog2, heightLog2, gradient,
            [texels](uint32_t d, uint32_t index) { return qv_BlendDarken(d, texels[index]); });
}
