// Windows BMP pictures: the file and info headers, their checks and the decoders of 4-, 8-, 16-, 24-
// and 32-bit pixels (uncompressed; rows bottom-up, or top-down for a negative height).
#pragma once

#include <cstdint>

#include "engine/data/picture_decode_pixels.h"

struct qvu_BMPHeader {
  // File header (little-endian); without one the signature is "BM", the file size the data's length
  // and the pixel offset 0.
  uint8_t signature[2];
  uint32_t fileSize;
  uint32_t pixelOffset;
  // Info header (40 bytes; its size field is not used).
  uint32_t infoSize;
  int32_t width;
  int32_t height;  // negative: the rows are stored top row first
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t imageSize;
  int32_t xPixelsPerMetre;
  int32_t yPixelsPerMetre;
  uint32_t coloursUsed;
  uint32_t coloursImportant;
  // Positions from the start of the data.
  uint64_t tablePos;
  uint64_t pixelPos;
};

// Reads the headers. With a file header the colour table starts at byte 54 and the pixels at the
// stored offset; without one the table starts at byte 40, colours used of 0 becomes 2^bits for fewer
// than 16 bits, and the pixels follow the table. False when the data is too short for the headers.
bool ParseBMPHeader(const uint8_t* bytes, uint32_t length, bool withFileHeader, qvu_BMPHeader* header);

// The quiet form (the guess) checks the signature, the file size against the length, a bit count of
// 1, 4, 8, 16, 24 or 32 and a compression of 0 to 3, and reports nothing. The reporting form checks the
// signature (10402), the bit count (10403) and the compression (10404), then accepts only 4, 8, 16, 24
// and 32 bits (10409) and no compression (10405).
bool CheckBMPHeader(const qvu_BMPHeader& header, uint32_t length, bool report);

// Decodes the pixels of a checked header into `out`. Width of 0 or less or above 65535: 10416; height 0
// or above 65535: 10417; a colour table of more than 256 entries or rows past the end of the data: 10400.
bool DepackWinBMP(const qvu_BMPHeader& header, const uint8_t* bytes, uint32_t length, qvu_DecodedPicture* out);
