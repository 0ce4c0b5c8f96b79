// Decoding helpers for the picture tests: exact-size input copies (so a read past the end is caught
// by the address sanitizer), the decoded outputs as values, and the expected 16-bit pixels computed
// from the channel masks independently of the decoders.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"

namespace picture_test {

struct Masks {
  uint32_t red, green, blue;
  const char* name;
};
inline const Masks k555{0x7C00, 0x03E0, 0x001F, "555"};
inline const Masks k565{0xF800, 0x07E0, 0x001F, "565"};

inline void useMasks(const Masks& m) {
  qvu_DepackPrefs.redMask = m.red;
  qvu_DepackPrefs.greenMask = m.green;
  qvu_DepackPrefs.blueMask = m.blue;
}

inline int bitsOf(uint32_t mask) { return __builtin_popcount(mask); }
inline int lowOf(uint32_t mask) { return __builtin_ctz(mask); }

// An 8-bit channel value into the mask's bits.
inline uint16_t put8(uint32_t mask, uint8_t v) {
  return static_cast<uint16_t>((v >> (8 - bitsOf(mask))) << lowOf(mask));
}
// A 5-bit channel value into the mask's bits (placed in the top of 16 bits first).
inline uint16_t put5(uint32_t mask, uint32_t v) {
  return static_cast<uint16_t>(((v << 11) >> (16 - bitsOf(mask))) << lowOf(mask));
}
inline uint16_t expectedRgb(const Masks& m, uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(put8(m.red, r) | put8(m.green, g) | put8(m.blue, b));
}
inline uint16_t expected555(const Masks& m, uint16_t v) {
  return static_cast<uint16_t>(put5(m.red, (v >> 10) & 31) | put5(m.green, (v >> 5) & 31) | put5(m.blue, v & 31));
}
// A 16-bit pixel's channel widened back to 8 bits.
inline int channel8(uint16_t pixel, uint32_t mask) {
  return static_cast<int>(((pixel & mask) >> lowOf(mask)) << (8 - bitsOf(mask)));
}

struct Decoded {
  bool ok = false;
  int16_t code = 0;
  uint16_t width = 0, height = 0, rowBytes = 0, depth = 0;
  int16_t colourCount = 0;
  std::vector<uint8_t> bitmap;
  std::vector<qvu_PaletteEntry> palette;  // 256 entries when there is one

  uint16_t pixel16(int x, int y) const {
    uint16_t v;
    std::memcpy(&v, bitmap.data() + static_cast<size_t>(y) * rowBytes + x * 2, 2);
    return v;
  }
  uint8_t pixel8(int x, int y) const { return bitmap[static_cast<size_t>(y) * rowBytes + x]; }
};

// Decodes a copy of exactly `bytes` (the outputs are freed after copying them).
inline Decoded decode(int16_t type, const std::vector<uint8_t>& bytes, size_t length = SIZE_MAX) {
  if (length > bytes.size()) length = bytes.size();
  std::unique_ptr<uint8_t[]> exact(new uint8_t[length == 0 ? 1 : length]);
  if (length) std::memcpy(exact.get(), bytes.data(), length);
  Decoded d;
  uint8_t* bitmap = nullptr;
  qvu_PaletteEntry* palette = nullptr;
  gErrorCode = 0;
  d.ok = qvu_DepackPict(type, exact.get(), static_cast<uint32_t>(length), &bitmap, &d.width, &d.height, &d.rowBytes,
                        &d.depth, &palette, &d.colourCount);
  d.code = gErrorCode;
  if (d.ok) {
    d.bitmap.assign(bitmap, bitmap + static_cast<size_t>(d.rowBytes) * d.height);
    if (palette) d.palette.assign(palette, palette + qvu_kPaletteEntries);
    std::free(bitmap);
    std::free(palette);
  }
  gErrorCode = 0;
  return d;
}

}  // namespace picture_test
