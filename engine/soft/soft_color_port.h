// The software renderer's colour-port code: creation of a colour port (the packing fields and tables
// derived from its pixel format), pixel packing and unpacking for the current port, the nearest
// palette colour, the colour-reduction table of palette ports and the release of a port.
//
// Tables a created port holds (all from the engine memory manager, named after the field):
//  - ditherTab (depths 1 and 2): ordered-dither patterns from the 8 x 8 matrix below, one pattern
//    per grey level 0..255. Depth 1: 8 bytes a level, byte r (row r) has bit j set when the level is
//    above M[r][j]. Depth 2: 16 bytes a level, one 16-bit word per row holding eight 2-bit values
//    (value j at bits 2j): (3 x level) >> 8, plus 1 when the level's remainder ((3 x level) & 255)
//    is above M[r][j].
//  - lumNFogCache / lumNFogCacheTexID (16-bit ports with realTimeLumNFog): (lumSteps + 1) x
//    (fogSteps + 1) rows of 256 pixels, and per row the texture id it holds (-1 empty).
//  - colorReductionTab (palette ports): for each colour reduced to 4 (mode 0) or 5 (mode 1) bits per
//    channel (red highest), the index of the nearest palette colour.
#pragma once

#include <cstdint>

struct qv_ColorPort;

// The 8 x 8 ordered-dither matrix (values 0 to 252 in steps of 4).
extern const uint8_t qv_kDitherMatrix[8][8];

// Creates an initialised port (state 17, else 500): 100 engine not started, 106 null, lumSteps (507)
// and fogSteps (508) non-negative powers of two (0 passes); with a renderer kind other than 1 the
// masks become 5:5:5 and the depth 16. Depth 1 and 2 get a dither table and a palette, 8 is refused
// (511), 16 needs three non-zero masks (506 with 0) and derives the channel shifts and widths,
// halfMask, splitMask, packedGuardBits and the 32-bit masks and shifts; any other depth is 505. With
// realTimeLumNFog the cache and its texture ids are allocated and lumNFogCacheDirty set. State 34;
// false on any error, the port then stays in state 17 with nothing allocated by this call.
bool qv_NewColorPort(qv_ColorPort* port);
// 100 engine not started, 106 null, 501 not created. Frees the palette, the reduction table, the
// dither table, the luminance-and-fog tables and the cache; state 0. A port that was current stops
// being current.
bool qv_Soft_ReleaseColorPort(qv_ColorPort* port);

// The current 16-bit port's pixel for a colour: each channel byte c becomes (c >> (8 - bits)) <<
// lowBit. 100 engine not started, 502 no port, 501 not created; another depth reports 115 and gives 0.
uint32_t qv_Soft_RGBToPixel(uint32_t red, uint32_t green, uint32_t blue);
// A pixel of the current 16-bit port as red, green, blue (the channel's bits at the top of the byte,
// the low bits zero) and alpha 255. 502, 501; another depth reports 505 with the depth.
void qv_Soft_PixelToRGBA(uint16_t pixel, uint8_t colour[4]);

// The index of the current port's palette colour nearest to a colour of 16-bit channels: channels
// compared at 8 bits, sum of squared differences, the lower index wins a tie. 502, 501; 106 when the
// port has no palette (0 then).
int32_t qv_Soft_NearestPaletteIndex(uint16_t red, uint16_t green, uint16_t blue);
// Fills a palette port's colorReductionTab (allocated when missing): reductionMode 2 builds nothing,
// 0 and 1 the 12- and 15-bit tables, another mode 503. Without a palette: 106, the table holds 0.
void qv_Soft_BuildColorReductionTab(qv_ColorPort* port);
// The reductions of a colour of 16-bit channels to a colorReductionTab index: 4 bits a channel
// (red << 8 | green << 4 | blue) and 5 bits a channel (red << 10 | green << 5 | blue).
int32_t qv_Soft_ReduceColor12(uint16_t red, uint16_t green, uint16_t blue);
int32_t qv_Soft_ReduceColor15(uint16_t red, uint16_t green, uint16_t blue);

// The nearest palette colour of `entries` palette colours (no checks), shared by the search above
// and the luminance-and-fog tables.
struct qv_PaletteEntry;
int32_t qv_Soft_NearestIndexIn(const qv_PaletteEntry* palette, int32_t entries, uint16_t red, uint16_t green,
                               uint16_t blue);
