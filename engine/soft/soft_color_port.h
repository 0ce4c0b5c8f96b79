// The software renderer's colour-port code: creation of a colour port (the tables derived from its
// pixel format), pixel packing and unpacking for the current port, and the 8-bit tables.
//
// Tables a created port holds (all from the engine memory manager, named after the field):
//  - ditherTab (depths 1 and 2): an ordered 8 x 8 dither; entry [level x 64 + (y & 7) x 8 + (x & 7)]
//    is the pixel value for grey `level` (0 .. levels - 1, levels = 32 at depth 1 and 64 at depth 2)
//    at screen position (x, y).
//  - colorReductionTab (8-bit ports): for each colour reduced to 4 (mode 0) or 5 (mode 1) bits per
//    channel (red highest), the index of the nearest palette entry.
//  - lumNFogTabs (8-bit ports): for luminosity step l (0 .. lumSteps), fog step f (0 .. fogSteps) and
//    palette index c, at ((l x (fogSteps + 1)) + f) x 256 + c, the palette index of colour c scaled by
//    l / lumSteps and blended toward backColor by f / fogSteps.
#pragma once

#include <cstdint>

struct qv_ColorPort;

// Creates an initialised port (state 17, else 500): lumSteps (507) and fogSteps (508) non-negative
// powers of two, colorReductionMode 0 or 1 (503); with a renderer kind other than 1 the masks are
// forced to 5-5-5 and the depth to 16. Depth 1 and 2 get a dither table, 8 is refused (511), 16 needs
// three non-zero masks (506 with 0) and derives the channel shifts, widths, halfMask and packing
// constants, any other depth is 505. Depths below 16 get a palette of 2^depth entries. With
// realTimeLumNFog the cache and its texture ids are allocated. State 34; false on any error, the port
// then stays in state 17 with nothing allocated by this call.
bool qv_NewColorPort(qv_ColorPort* port);
// Frees what creation (and the 8-bit table builders) allocated and sets the state to 0; the port
// stops being current. Nothing for null.
void qv_DisposeColorPort(qv_ColorPort* port);

// The current 16-bit port's pixel for a colour: each argument's low 8 bits cut to the channel's
// width and moved to its place. 100 engine not started, 502 no port, 501 not created; another depth
// reports 115 and gives 0.
uint32_t qv_Soft_RGBToPixel(uint32_t red, uint32_t green, uint32_t blue);
// A pixel of the current 16-bit port as red, green, blue and alpha (255) bytes; each channel is
// widened to 8 bits with its high bits repeated below. Same checks as qv_Soft_RGBToPixel.
void qv_Soft_PixelToRGBA(uint16_t pixel, uint8_t colour[4]);

// For the current port (depth 8 with a palette): fills colorReductionTab, allocating it when needed.
void qv_Soft_BuildColorReductionTab();
// For an 8-bit port with a palette: fills lumNFogTabs (allocating it and the reduction table when
// needed).
void qv_CalcLumNFogs(qv_ColorPort* port);
