// The lit span loops of the software rasterizer: opaque textured primitives lit per pixel. Gouraud
// loops interpolate a light plane (16.16 light, levels 0 to 63) between the ends of each run; the
// light-map loops scale the texture by an affinely mapped 8-bit map of light levels; the bump loop
// takes its level from a bump map through a 256-entry level table. Light scales colours with
// S(c, L) (span_loop_common.h) except in the Gouraud-fog loop, which picks a luminance row of the
// palette table. Texture coordinates, blocks and stores are those of the perspective loops
// (span_stepping.h); every loop reads a run list. None is traced; none checks its inputs.
//
// Destination: pixel (x, y) at gSpanDestBase + y x gSpanDestRowBytes + 2x.
#pragma once

#include <cstdint>

#include "engine/soft/span_loop_common.h"

// The light plane holds light x (1/z) for the three textured Gouraud loops: each divides it by the
// texture's 1/z plane at both ends of a run, clamps to 0..0x3FFFFF and steps linearly in between.
void PlotTextureLoop8to16Gouraud(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                                 int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
                                 const LightGradient* light);
// table: the palette table's row of light 0 at the primitive's fog level; rowStride: entries between
// light rows. The row of a light value is ((light >> 6) << lumShift) >> 16 (the current port's
// lumShift). The tail's end coordinates truncate.
void PlotTextureLoop8to16GouraudFog(const TexSegment* list, const uint8_t* texels, const uint16_t* table,
                                    int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
                                    const LightGradient* light, int32_t rowStride);
// 16-bit texels; the tail's end coordinates truncate.
void PlotTextureLoop16to16Gouraud(const TexSegment* list, const uint16_t* texels, int32_t widthLog2,
                                  int32_t heightLog2, const TexGradient* gradient, const LightGradient* light);
// One colour under a light plane without perspective (nothing in the renderer calls it).
void PlotGouraudLoop16(const TexSegment* list, uint16_t colour, const LightGradient* light);
// A light map of 2^LW x 2^LH levels, mapped affinely (16.16 columns and rows as floats): the 8-bit loop
// steps each run from its two ends, the 16-bit loop by the rounded x-derivatives.
void PlotTextureLoop8to16LightMap(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                                  int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
                                  const uint8_t* lightMap, int32_t lightWidthLog2, int32_t lightHeightLog2,
                                  const LightMapGradient* lightGradient);
void PlotTextureLoop16to16LightMap(const TexSegment* list, const uint16_t* texels, int32_t widthLog2,
                                   int32_t heightLog2, const TexGradient* gradient, const uint8_t* lightMap,
                                   int32_t lightWidthLog2, int32_t lightHeightLog2,
                                   const LightMapGradient* lightGradient);
// The bump map is read at the texel's own column and row (the texture level's size; a map of another
// size is read at those coordinates masked to its own size); its texel picks a level from `levels`.
// The bump gradient is not used.
void PlotTextureLoop8to16Bump(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                              int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
                              const uint8_t* bumpMap, int32_t bumpWidthLog2, int32_t bumpHeightLog2,
                              const LightMapGradient* bumpGradient, const uint8_t* levels);
