// JPEG pictures through libjpeg, and the reduction of 16-bit pictures to 8-bit indexed ones.
#pragma once

#include <cstdint>

#include "engine/data/picture_decode_pixels.h"

// Decodes JPEG data held in memory, honouring qvu_DepackPrefs:
//  - a greyscale picture: 8-bit pixels with a palette of 256 greys (entry i = i x 256), colour count 256;
//  - a colour picture reduced to 8 bits (reduceTo8Bits): libjpeg's two-pass quantiser with 256 wanted
//    colours, Floyd-Steinberg dithering when `dither` is set; the palette holds the chosen colours;
//  - otherwise 16-bit pixels in the masks, or 32-bit pixels (red, green, blue, 255) with trueColor.
// libjpeg never reads past `length`: data that ends early reads as an end-of-image marker (libjpeg
// decodes what it has and counts a warning). A failure inside libjpeg sets gErrorCode to 1 when no
// code is pending, without calling the error procedure. Four-component (CMYK) pictures fail with
// 10412; sizes as for every picture (10416, 10417); 153 when memory runs out. On failure `out` may hold
// partial buffers, which the caller frees (qvu_FreeDecodedPicture).
bool DepackJPEG(const uint8_t* bytes, uint32_t length, qvu_DecodedPicture* out);

// Reduces a 16-bit picture (pixels in the masks of qvu_DepackPrefs) to 8-bit indexed pixels with a
// palette of at most 256 colours: a histogram pass, then a median cut of the colours when there are
// more than 256 (fewer are kept exactly), then a mapping pass, with Floyd-Steinberg dithering when
// `dither` is set. Depth 8 returns true at once with nothing changed; another depth than 8 or 16
// fails with 10414. On success the input bitmap is freed and replaced; row bytes become the width,
// depth 8, and the caller owns the new bitmap and palette (256 entries, colourCount defined). On
// failure nothing is changed. 106 for null pointers, 10416/10417 for an empty picture, 10805 for row
// bytes shorter than the row, 10411 for a bad mask, 153 when memory runs out.
bool qvu_QuantizePict(uint8_t** bitmap, uint16_t width, uint16_t height, uint16_t* rowBytes, uint16_t* depth,
                      qvu_PaletteEntry** palette, int16_t* colourCount, uint8_t dither);

// The engine's error-manager defaults: libjpeg's standard message table, warnings and traces silent,
// trace level 0, and JpegDefaultErrorExit as the exit. Every decode replaces that exit by a jump back
// to itself before it calls libjpeg.
struct jpeg_error_mgr;
struct jpeg_common_struct;
void qvu_JpegErrorDefaults(jpeg_error_mgr* manager);
// The exit the defaults start with, reached only by a caller that did not arm its own: releases the
// decompressor (jpeg_destroy) and reports 10415.
void JpegDefaultErrorExit(jpeg_common_struct* info);

// The quantiser's clamping table, laid out as libjpeg's sample range limit: the pointer addresses the
// entry of sample 0; entries -256 to -1 are 0, 0 to 255 themselves, 256 to 639 are 255, then 384
// zeros and 0 to 127 (the wrap-around part of the layout). Built once.
const uint8_t* qvu_JpegPrepareRangeLimit();

// True when the first "JPG" in the name (ignoring case) directly follows a '.', or else when the first
// "JPEG" does: a.jpg, B.JPEG, x.Jpg are JPEG names; photo_jpg.bmp and photo_jpg.a.jpg are not. 106 for null.
bool qvu_IsJPEGFileName(const char* name);
