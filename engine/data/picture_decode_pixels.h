// What the picture decoders share: the picture they build, its buffers, and the conversion of
// channel values into 16-bit pixels of the display's masks (set up by PrepareJpegMaskShifts).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/data/picture_decode.h"

struct qvu_DecodedPicture {
  uint8_t* bitmap = nullptr;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t rowBytes = 0;
  uint16_t depth = 0;
  qvu_PaletteEntry* palette = nullptr;
  int16_t colourCount = 0;
};

// Frees the bitmap and the palette and clears the record.
void qvu_FreeDecodedPicture(qvu_DecodedPicture* picture);

// malloc of `size` bytes; 153 with `name` and null when there is no memory.
void* qvu_AllocPictureBuffer(size_t size, const char* name);

// A palette of 256 black entries with alpha 0xFFFF (153 and null when there is no memory).
qvu_PaletteEntry* qvu_NewPalette();

// Width and height a decoder may produce at the depth: both 1 to 65535 and row bytes within 16 bits.
// Fails with 10416 (the width) or 10417 (the height).
bool qvu_CheckPictureSize(int64_t width, int64_t height, int depth);

// Per channel (0 red, 1 green, 2 blue): the mask's bit count and lowest bit, and the 16-bit pixel
// bits of every 8-bit and every 5-bit channel value. Filled by PrepareJpegMaskShifts.
struct qvu_MaskShifts {
  uint8_t bits[3];
  uint8_t lowBit[3];
  uint16_t from8[3][256];
  uint16_t from5[3][32];
};
extern qvu_MaskShifts gMaskShifts;

inline uint16_t qvu_PixelFromRGB8(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(gMaskShifts.from8[0][r] | gMaskShifts.from8[1][g] | gMaskShifts.from8[2][b]);
}

// A 5-5-5 pixel (bits 10-14 red, 5-9 green, 0-4 blue; bit 15 ignored).
inline uint16_t qvu_PixelFrom555(uint16_t v) {
  return static_cast<uint16_t>(gMaskShifts.from5[0][(v >> 10) & 31] | gMaskShifts.from5[1][(v >> 5) & 31] |
                               gMaskShifts.from5[2][v & 31]);
}

// Reads of the input, bounds checked by the caller.
inline uint16_t qvu_ReadBE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t qvu_ReadBE32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline uint16_t qvu_ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t qvu_ReadLE32(const uint8_t* p) {
  return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
