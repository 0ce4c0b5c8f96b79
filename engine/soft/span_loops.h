// The perspective span loops of the software rasterizer: 8-bit textures through a palette row, 16-bit
// textures copied or scaled by a light level, an 8-bit destination through a byte table, and the
// z-texel copy into the full-frame 1/z buffer. Each takes one primitive's whole segment list (run
// lists; span_loop_common.h) and steps it as span_stepping.h says; head and tail pixels are single
// 16-bit stores, the 8 pixels of a block four 32-bit stores of two pixels each. The loops check
// nothing and report nothing: the dispatcher validated texture, palette and table, the masks keep
// every texel inside the level.
//
// Destination: pixel (x, y) at gSpanDestBase + y x gSpanDestRowBytes + 2x (one byte a pixel for the
// 8-bit loop); the z-texel loop writes gZBuffZTexel[y x gZBuffZTexelWidth + x].
#pragma once

#include <cstdint>

#include "engine/soft/span_loop_common.h"

// palette[texel]. Traced.
void PlotTextureLoop8to16(const TexSegment* list, const uint8_t* texels, const uint16_t* palette, int32_t widthLog2,
                          int32_t heightLog2, const TexGradient* gradient);
// The same without the trace step.
void PlotTextureLoop8to16Untraced(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                                  int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient);
// The texel itself. Traced.
void PlotTextureLoop16to16Raw(const TexSegment* list, const uint16_t* texels, int32_t widthLog2, int32_t heightLog2,
                              const TexGradient* gradient);
// S(texel, level) for a light level 0..63 (32 leaves the texel unchanged; the dispatcher draws that
// level with the raw loop).
void PlotTextureLoop16to16Lum(const TexSegment* list, int32_t level, const uint16_t* texels, int32_t widthLog2,
                              int32_t heightLog2, const TexGradient* gradient);
// An 8-bit destination: table[texel]; the start, head end and tail coordinates truncated, a block's
// 8 bytes written as two 32-bit stores (the leftmost pixel in the lowest byte).
void PlotTextureLoop8to8(const TexSegment* list, const uint8_t* texels, const uint8_t* table, int32_t widthLog2,
                         int32_t heightLog2, const TexGradient* gradient);
// Copies 32-bit z-texels into gZBuffZTexel; the engine's guarded-block check before the first
// segment and after the last.
void PlotZTexelLoop(const TexSegment* list, const float* texels, int32_t widthLog2, int32_t heightLog2,
                    const TexGradient* gradient);
