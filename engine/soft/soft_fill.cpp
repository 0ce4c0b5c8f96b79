// Flat span fills of every pixel format.
#include "engine/soft/soft_fill.h"

#include <algorithm>
#include <cstring>

#include "engine/soft/soft_fill_runs.h"

using soft_fill::forEachRun;

// Paints flat-coloured runs into image memory, one routine per pixel depth. Each routine hands the
// delta buffer to forEachRun, which walks the lines in order and calls back with a row, a
// half-open column range and a flat value; the routine turns that value into its own pixel layout.
// They share no state. The pitch counts bytes at each depth, so row addresses are formed on byte
// pointers before any cast to wider pixels.
void PlotFilledScreen16(const int32_t* delta, uint8_t* image, int32_t lines, int32_t pitch, int32_t skip) {
  QV_TRACE("PlotFilledScreen16");
  forEachRun(delta, lines, [&](int32_t y, int32_t x0, int32_t x1, int32_t v) {
    if (v == skip) return;
    auto* row = reinterpret_cast<uint16_t*>(image + static_cast<intptr_t>(y) * pitch);
    std::fill(row + x0, row + x1, static_cast<uint16_t>(v));
  });
}

void PlotFilledScreen8(const int32_t* delta, uint8_t* image, int32_t lines, int32_t pitch) {
  QV_TRACE("PlotFilledScreen8");
  forEachRun(delta, lines, [&](int32_t y, int32_t x0, int32_t x1, int32_t v) {
    std::memset(image + static_cast<intptr_t>(y) * pitch + x0, v & 0xFF, static_cast<size_t>(x1 - x0));
  });
}

void PlotFilledScreen8Dithered(const int32_t* delta, uint8_t* image, int32_t lines, int32_t pitch) {
  QV_TRACE("PlotFilledScreen8Dithered");
  forEachRun(delta, lines, [&](int32_t y, int32_t x0, int32_t x1, int32_t v) {
    uint8_t* row = image + static_cast<intptr_t>(y) * pitch;
    const uint32_t u = static_cast<uint32_t>(v);
    // Three bytes of v are used, the middle one on both row parities. With v = 0x341234 an even
    // row alternates 34, 12 and an odd row 12, 34: a checkerboard.
    const uint8_t pattern[2] = {static_cast<uint8_t>(u >> (8 * (y & 1))), static_cast<uint8_t>(u >> (8 * (1 + (y & 1))))};
    for (int32_t x = x0; x < x1; ++x) row[x] = pattern[x & 1];
  });
}

void PlotFilledScreen1(const int32_t* delta, uint8_t* image, int32_t lines, int32_t pitch, const uint8_t* patterns) {
  QV_TRACE("PlotFilledScreen1");
  forEachRun(delta, lines, [&](int32_t y, int32_t x0, int32_t x1, int32_t v) {
    uint8_t* row = image + static_cast<intptr_t>(y) * pitch;
    const uint8_t pattern = patterns[(v & 0xFF) * 8 + (y & 7)];
    int32_t x = x0;
    // Only partly covered bytes need read and mask. For x0 = 5, x1 = 22 this loop sets 5 to 7, the
    // next writes 8 to 15 as one byte, and the last sets 16 to 21.
    for (; x < x1 && (x & 7) != 0; ++x) {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>((row[x >> 3] & ~bit) | (pattern & bit));
    }
    for (; x + 8 <= x1; x += 8) row[x >> 3] = pattern;
    for (; x < x1; ++x) {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>((row[x >> 3] & ~bit) | (pattern & bit));
    }
  });
}

void PlotFilledScreen2(const int32_t* delta, uint8_t* image, int32_t lines, int32_t pitch, const uint8_t* patterns) {
  QV_TRACE("PlotFilledScreen2");
  forEachRun(delta, lines, [&](int32_t y, int32_t x0, int32_t x1, int32_t v) {
    uint8_t* row = image + static_cast<intptr_t>(y) * pitch;
    uint16_t word;
    std::memcpy(&word, patterns + ((v & 0xFF) * 8 + (y & 7)) * 2, 2);
    for (int32_t x = x0; x < x1; ++x) {
      // The word holds eight pixels and an image byte four, so the shifts wrap differently: x = 1
      // reads from bit 12 and writes at bit 4.
      const int shiftIn = 2 * (7 - (x & 7));
      const int shiftOut = 2 * (3 - (x & 3));
      const uint8_t bits = static_cast<uint8_t>((word >> shiftIn) & 3);
      uint8_t& b = row[x >> 2];
      b = static_cast<uint8_t>((b & ~(3 << shiftOut)) | (bits << shiftOut));
    }
  });
}
