// Pictures (qvu_Pict): bitmaps in memory with their size, depth and palette that the engine draws
// straight onto the screen, independent of the 3D view. Creating a picture prepares its palette for
// the renderer back end chosen at start-up; drawing goes to that back end.
//
// A picture's bitmap, palette and private palette come from the standard allocator; the picture owns
// them once created, and qvu_ReleasePict frees them.
//
// Back ends:
//  - software (kind 1): with a 16-bit colour port the private palette becomes one display pixel per
//    palette entry (the palette's 8-bit channels handed to the colour port's pixel converter) and the
//    palette is freed; drawing copies into the display record's frame buffer, clipped to it.
//  - OpenGL (kind 4): the transparent entry's alpha becomes 0 and the palette itself serves as the
//    private palette; drawing goes through the back end's picture blit.
//  - Glide (kind 2) and Direct3D (kind 8): no picture drawing here (see each operation).
#pragma once

#include <cstdint>

#include "engine/core/picture_decode.h"

struct qvu_VRAMRecord;

struct qvu_Pict {
  int16_t state;              // 0 released, 17 initialised, 34 created
  uint8_t* bitmap;            // pixels, row after row
  int32_t width;              // pixels; -1 unset
  int32_t height;
  int32_t rowBytes;           // bytes from one row to the next; -1 unset
  int32_t depth;              // bits per pixel: 8, 16 or 32
  qvu_PaletteEntry* palette;  // colorCount entries; 8-bit components stored as c × 256
  int32_t colorCount;
  uint8_t transparent;        // pixels of the transparent index are not drawn
  int32_t transparentIndex;   // -1 none
  void* privatePalette;       // the back end's form of the palette
  int32_t bitmapSize;         // bytes of the bitmap
};

inline constexpr int16_t qvu_kPictInitialised = 17;
inline constexpr int16_t qvu_kPictCreated = 34;

// Draw mode bits of qvu_DrawPict.
enum : int32_t {
  qvu_kPictFrontBuffer = 1,   // hardware back ends
  qvu_kPictBackBuffer = 2,    // hardware back ends
  qvu_kPictEveryOtherLine = 4,  // software back end
};

// 100 engine not started; 106 null. The defaults: state 17, no bitmap, width, height and row bytes
// -1, no palette, colour count 0, not transparent (index -1), no private palette. The depth and bitmap
// size are left as they are.
bool qvu_InitPict(qvu_Pict* pict);
// Creates a picture its producer filled: 100; 106; 10800 state not 17; 10802 no bitmap; 10803 width
// -1; 10804 height -1; 10805 row bytes -1; 10806 no palette; 10808 colour count below 1; 10807
// transparent without index. Then the back end's preparation (see the file comment); state 34.
bool qvu_NewPict(qvu_Pict* pict);
// Draws a created picture with its top-left pixel at (x, y). 100; 106 (picture or display record);
// 10801 not created; 10807 transparent without index. Mode: qvu_kPict... bits.
bool qvu_DrawPict(qvu_Pict* pict, int32_t x, int32_t y, qvu_VRAMRecord* vram, int32_t mode);
// 100; 106; 10801 not created. Frees the bitmap, palette and private palette; sizes 0, not
// transparent (index -1); state 0.
bool qvu_ReleasePict(qvu_Pict* pict);

// The software back end's 16-bit private palette: one display pixel of the current 16-bit colour
// port per palette entry. 10809 when the picture already has one; 115 when the colour port is not
// 16-bit; the colour port's codes (100, 501, 502).
bool qvu_CreatePictConvTab555(qvu_Pict* pict);
