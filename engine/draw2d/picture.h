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
//  - Direct3D (kind 8): the video driver's Direct3D entry points (no table; drawing reports 1605).
//  - Glide (kind 2): the private palette becomes the back end's table of 256 32-bit colours and the
//    palette is freed; drawing goes through the back end's tiled picture blit (a transparent entry
//    is masked to 0xFCFCFC in that table and keyed out).
#pragma once

#include <cstdint>

#include "engine/data/picture_decode.h"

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

// ---- Picture table ----------------------------------------------------------------------------------

struct qvu_PictTableEntry {
  uint8_t used;
  qvu_Pict pict;
};
// The table (count + 1 entries) and its count, -1 when there is none.
extern qvu_PictTableEntry* gPictArray;
extern int32_t gPictArrayCount;

// 10813 when a table exists. Allocates n + 1 entries and initialises the first n (unused).
bool qvu_NewPictArray(int32_t n);
// 10814 when there is none. Frees the table (not the pictures' bitmaps); count -1.
bool qvu_ReleasePictArray();
// 10814 no table; 10815 id outside 0 to count; 10816 used. Initialises the entry's picture, marks it used.
bool qvu_NewPictID(int32_t id);
// The first unused id below count, claimed; 10815 with the count and 0 when none is free.
int32_t qvu_GetNewPictID();
// The picture of a used id; null (10814, 10815, 10817 not used) otherwise.
qvu_Pict* qvu_GetPictFromID(int32_t id);

// ---- Bitmap utilities ---------------------------------------------------------------------------------

// A new width × height array of display pixels of the current 16-bit colour port, each the pixel of
// its palette entry (indexes beyond the colour count give 0); from the standard allocator. 106; 153.
bool qvu_Convert8to16Pict(const uint8_t* bitmap, int32_t width, int32_t height, int32_t rowBytes,
                          const qvu_PaletteEntry* palette, int32_t colorCount, uint16_t** out);
// Nearest-pixel scaling in 16.16 fixed point for depths 8 and 16 (10810 for others; 106; sizes below 1:
// 10803 / 10804).
bool qvu_RescaleBitmap(int32_t depth, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                       int32_t sourceRowBytes, uint8_t* destination, int32_t destinationWidth,
                       int32_t destinationHeight, int32_t destinationRowBytes);
// Rescales the picture's bitmap into a new one of the new size (row bytes the width, twice that at
// 16 bits). 106; 10802 no bitmap; the rescaling's codes.
bool qvu_RescalePict(qvu_Pict* pict, int32_t newWidth, int32_t newHeight);
// Decodes picture data (engine/data/picture_decode.h) into an initialised picture (10800 otherwise).
bool qvu_DepackPictRecord(int16_t type, const uint8_t* data, uint32_t length, qvu_Pict* pict);
// Swaps row i with row rows - 1 - i; inverts every bit. Nothing for a null bitmap.
void qvu_InvertBitmapTopDown(uint8_t* bitmap, int32_t rowBytes, int32_t rows);
void qvu_InvertBitmapGray(uint8_t* bitmap, int32_t rowBytes, int32_t rows);
// Width and height 1 to 2048 (10803, 10804 with the value), depth 8, 16 or 32 (10810 with it).
bool qvu_CheckPictSize(const qvu_Pict* pict);
// Row bytes depth / 8 × width, a bitmap of row bytes × height (and a 256-entry palette at depth 8),
// zeroed.
bool qvu_AllocPictBitmap(qvu_Pict* pict);
// The size check, 10812 when a bitmap exists, then the allocation.
bool qvu_NewEmptyPict(qvu_Pict* pict);
// Copies the overlap of texture and 32-bit picture texel by texel (alpha << 24 | red << 16 | green << 8
// | blue). The size check; 10802 no bitmap; 10811 a depth other than 32.
bool qvu_TextureToPict(int16_t texture, qvu_Pict* pict);
// A new 32-bit picture of the texture's size holding its texels.
bool qvu_TextureToNewPict(int16_t texture, qvu_Pict* pict);
// Copies the overlap of picture and texture into the texture (qv_BitmapToTexture).
bool qvu_PictToTexture(const qvu_Pict* pict, int16_t texture);
// Copies the bitmap of one 32-bit picture into another of the same bitmap size (10818, 10802, 10811).
bool qvu_DuplicatePict(const qvu_Pict* source, qvu_Pict* destination);
// Fills a 32-bit picture with the colour word, its four bytes in reverse order.
bool qvu_ClearPict(qvu_Pict* pict, uint32_t colour);
// Copies the source rectangle (left, top, right, bottom; limited to the source) of one 32-bit picture
// to (x, y) of another, clipped to it on every side. Mode 0 whole pixels, 1 only the first byte of
// each pixel, 2 only the other three; other modes 10819. 10802, 10811.
bool qvu_FastPictBlit(const qvu_Pict* source, qvu_Pict* destination, const int32_t rect[4], int32_t x, int32_t y,
                      int32_t mode);
