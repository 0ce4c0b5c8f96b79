// Macintosh PICT version 2 pictures: the opcodes up to the first pixel map, their checks, and the
// decoders of unpacked rows, PackBits rows of indexed pixels (pack type 0), 16-bit runs (pack type 3)
// and 32-bit component planes (pack type 4). All fields are big-endian.
#pragma once

#include <cstdint>

#include "engine/data/picture_decode_pixels.h"

struct qvu_PICTHeader {
  int16_t frameBottom;  // the picture spans 0 to right by 0 to bottom
  int16_t frameRight;
  uint16_t version;  // from the version opcode; 0x02FF for version 2
  uint16_t pixelOpcode;  // 0x0090 unpacked, 0x0098 packed indexed, 0x009A packed direct
  // Pixel map
  uint16_t rowBytes;  // as stored (the low 14 bits are the row length)
  uint16_t packType;
  uint32_t hRes;  // 16.16 fixed point dots per inch
  uint32_t vRes;
  uint16_t pixelSize;
  uint16_t cmpCount;
  uint16_t cmpSize;
  uint32_t planeBytes;
  // Colour table
  uint16_t ctFlags;
  uint32_t ctPos;      // position of the first entry
  uint32_t ctEntries;  // 0 when the pixel map has no table
  // Pixel data
  uint32_t dataPos;
  bool packed;
  bool error;  // an unknown opcode or a field past the end of the data
};

// Reads the frame, then opcodes until the first pixel opcode (0x0090, 0x0098, 0x009A) and its pixel
// map; sets the error flag for an unknown opcode or a read past the end of the data.
void FillPICTHeader(const uint8_t* bytes, uint32_t length, qvu_PICTHeader* header);

// The quiet form (the guess) needs version 0x02FF and a clear error flag and reports nothing. The
// reporting form reports 10406 (version), 10407 (error flag), then refuses a pixel size of 24 (10401)
// and resolutions other than 72 dpi (10408).
bool CheckPICTHeader(const qvu_PICTHeader& header, bool report);

// Decodes the pixels of a checked header into `out`: pixel sizes up to 8 give 8-bit pixels with the
// colour table as palette, 16 and 32 give 16-bit pixels. Width (frame right) of 0 or less: 10416;
// height (frame bottom) of 0 or less: 10417; more than 256 colour-table entries, rows past the end of
// the data and runs past the end of a row: 10400; pixel sizes 10401, unpacked depths 10418, pack types
// 10410.
bool DepackMacPICT(const qvu_PICTHeader& header, const uint8_t* bytes, uint32_t length, qvu_DecodedPicture* out);
