// TEMPORARY STAND-IN for the software rasterizer's texture plotting and translucent spans, which the
// textured spans issue builds. Until then textured primitives draw nothing: the textured stage only
// takes the translucent primitives' pairs out of the delta buffer (their x set to 0x7FFFFFFF), as
// the real stage does, so that the runs they interrupt continue for the flat fills; the translucent
// stage does nothing.
#pragma once

// Stage 11 of the frame.
void DispatchNPlotTextures();
// Stage 13 of the frame.
void PlotAlphaSpans();
