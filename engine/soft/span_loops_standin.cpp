// TEMPORARY STAND-IN: see span_loops_standin.h. Every loop draws nothing.
#include "engine/soft/span_loops_standin.h"

void PlotTextureLoop8to16Gouraud(const TexSegment*, const uint8_t*, const uint16_t*, int32_t, int32_t, const TexGradient*, const LightGradient*) {}
void PlotTextureLoop8to16GouraudFog(const TexSegment*, const uint8_t*, const uint16_t*, int32_t, int32_t, const TexGradient*, const LightGradient*, int32_t) {}
void PlotTextureLoop16to16Gouraud(const TexSegment*, const uint16_t*, int32_t, int32_t, const TexGradient*, const LightGradient*) {}
void PlotGouraudLoop16(const TexSegment*, uint16_t, const LightGradient*) {}
void PlotTextureLoop8to16LightMap(const TexSegment*, const uint8_t*, const uint16_t*, int32_t, int32_t, const TexGradient*, const uint8_t*, int32_t, int32_t, const LightMapGradient*) {}
void PlotTextureLoop16to16LightMap(const TexSegment*, const uint16_t*, int32_t, int32_t, const TexGradient*, const uint8_t*, int32_t, int32_t, const LightMapGradient*) {}
void PlotTextureLoop8to16Bump(const TexSegment*, const uint8_t*, const uint16_t*, int32_t, int32_t, const TexGradient*, const uint8_t*, int32_t, int32_t, const LightMapGradient*, const uint8_t*) {}
void PlotTextureLoop8to16Filtered(const TexSegment*, const uint8_t*, const uint32_t*, int32_t, int32_t, const TexGradient*) {}
void PlotSpriteLoop8to16(const TexSegment*, const uint8_t*, const uint16_t*, const SpriteMapping*) {}
void PlotSpriteLoop8to16Filtered(const TexSegment*, const uint8_t*, const uint32_t*, const SpriteMapping*) {}
void PlotSpriteLoop16to16(const TexSegment*, const uint16_t*, const SpriteMapping*) {}
void PlotSpriteLoop16_5ARGBto16Raw(const TexSegment*, const ARGBTexel*, const SpriteMapping*) {}
void PlotSpriteLoop8to16RealAlpha(const TexSegment*, const uint8_t*, const AlphaPltEntry*, const SpriteMapping*) {}
void PlotSpriteLoop88to16RealAlpha(const TexSegment*, const uint16_t*, const uint32_t*, const SpriteMapping*) {}
void PlotSpriteLoop8to16AddColor(const TexSegment*, const uint8_t*, const uint32_t*, const SpriteMapping*) {}
void PlotSpriteLoop8to16AlphaDarken(const TexSegment*, const uint8_t*, const SpriteMapping*) {}
