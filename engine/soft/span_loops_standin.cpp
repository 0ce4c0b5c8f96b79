// TEMPORARY STAND-IN: see span_loops_standin.h. Every loop draws nothing.
#include "engine/soft/span_loops_standin.h"

// The parameters are unnamed because no body reads them, so a null list or palette is not
// dereferenced here. The types must stay identical to the header's declarations: a changed
// parameter type would define a separate overload, and calls to the declared one would no longer
// link.
void PlotTextureLoop8to16Filtered(const TexSegment*, const uint8_t*, const uint32_t*, int32_t, int32_t, const TexGradient*) {}
void PlotSpriteLoop8to16(const TexSegment*, const uint8_t*, const uint16_t*, const SpriteMapping*) {}
void PlotSpriteLoop8to16Filtered(const TexSegment*, const uint8_t*, const uint32_t*, const SpriteMapping*) {}
void PlotSpriteLoop16to16(const TexSegment*, const uint16_t*, const SpriteMapping*) {}
void PlotSpriteLoop16_5ARGBto16Raw(const TexSegment*, const ARGBTexel*, const SpriteMapping*) {}
void PlotSpriteLoop8to16RealAlpha(const TexSegment*, const uint8_t*, const AlphaPltEntry*, const SpriteMapping*) {}
void PlotSpriteLoop88to16RealAlpha(const TexSegment*, const uint16_t*, const uint32_t*, const SpriteMapping*) {}
void PlotSpriteLoop8to16AddColor(const TexSegment*, const uint8_t*, const uint32_t*, const SpriteMapping*) {}
void PlotSpriteLoop8to16AlphaDarken(const TexSegment*, const uint8_t*, const SpriteMapping*) {}
