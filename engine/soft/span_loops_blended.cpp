// The blended span loops (span_loops_blended.h) over the shared stepping (span_stepping.h).
#include "engine/soft/span_loops_blended.h"

#include "engine/base/errors.h"
#include "engine/scene/pipeline.h"
#include "engine/soft/span_stepping.h"

namespace {

// Destination pixels from a blend of the destination colour and the texel index.
template <class Blend>
void stepPairs(const TexSegment* list, int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
               Blend blend) {
  // The mask is built once per list and captured by value, so each pixel costs one mask call and
  // one blend. The x argument stays unnamed because these blends depend only on the destination
  // colour and the texel index.
  const TexelMask mask(widthLog2, heightLog2);
  auto plot = Plot16{[mask, blend](const uint8_t* at, int32_t, uint32_t U, uint32_t V) {
    // The destination is read inside the plot call, so the blend sees the colour that was there
    // before this pixel's own store.
    return blend(qv_Load16(at), mask(U, V));
  }};
  // Only widthLog2 reaches the stepper; heightLog2 takes effect through the mask alone.
  qv_StepPairList(list, *gradient, widthLog2, plot);
}

}  // namespace

void PlotTextureLoop8to16ScaleAlpha(const TexSegment* list, const uint8_t* texels, int32_t widthLog2,
                                    int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop8to16ScaleAlpha\"");
  // No palette is involved: the destination pixel takes the colour argument of qv_LightS and the
  // texel is its level.
  stepPairs(list, widthLog2, heightLog2, gradient,
            [texels](uint32_t d, uint32_t index) { return qv_LightS(d, texels[index]); });
}

void PlotTextureLoop16_5ARGBto16Raw(const TexSegment* list, const ARGBTexel* texels, int32_t widthLog2,
                                    int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop16_5ARGBto16Raw\"");
  // Colour and weight come from the same ARGBTexel, so one index serves both.
  stepPairs(list, widthLog2, heightLog2, gradient, [texels](uint32_t d, uint32_t index) {
    return qv_BlendB(d, texels[index].colour, texels[index].weight);
  });
}

void PlotTextureLoop8to16RealAlpha(const TexSegment* list, const uint8_t* texels, const AlphaPltEntry* palette,
                                   int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop8to16RealAlpha\"");
  stepPairs(list, widthLog2, heightLog2, gradient, [texels, palette](uint32_t d, uint32_t index) {
    // The entry's colour is already packed, so qv_BlendRealAlpha has only the destination to pack.
    const AlphaPltEntry& e = palette[texels[index]];
    return qv_BlendRealAlpha(d, e.packed, e.weight);
  });
}

void PlotTextureLoop88to16RealAlpha(const TexSegment* list, const uint16_t* texels, const uint32_t* expanded,
                                    int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop88to16RealAlpha\"");
  stepPairs(list, widthLog2, heightLog2, gradient, [texels, expanded](uint32_t d, uint32_t index) {
    // The texel is widened first so that both halves come from one read: 0x0C05 gives palette
    // index 5 and weight 12, which moves the destination 12/16 of the way to that entry.
    const uint32_t t = texels[index];
    return qv_BlendRealAlpha(d, expanded[t & 0xFFu], t >> 8);
  });
}

void PlotTextureLoop8to16AddColor(const TexSegment* list, const uint8_t* texels, const uint32_t* add,
                                  int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop8to16AddColor\"");
  // Table entries must be packed already, since qv_BlendAdd packs only d before it looks for
  // channel carries.
  stepPairs(list, widthLog2, heightLog2, gradient,
            [texels, add](uint32_t d, uint32_t index) { return qv_BlendAdd(d, add[texels[index]]); });
}

void PlotTextureLoop8to16AlphaDarken(const TexSegment* list, const uint8_t* texels, int32_t widthLog2,
                                     int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop8to16AlphaDarken\"");
  // The texel goes in unscaled as a weight out of 32: 16 halves each channel, and the lost half is
  // truncated.
  stepPairs(list, widthLog2, heightLog2, gradient,
            [texels](uint32_t d, uint32_t index) { return qv_BlendDarken(d, texels[index]); });
}
