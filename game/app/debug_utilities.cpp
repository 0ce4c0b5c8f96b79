/*
 * Writes a 16-bit picture by building the complete file in memory and handing it over in one call,
 * beside an empty routine and a short text test that share nothing with it.
 */
#include "game/app/debug_utilities.h"

#include <cstring>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/draw2d/picture.h"
#include "platform/paths.h"

namespace {

constexpr size_t kTgaHeaderSize = 22;

uint8_t widen(uint32_t value, int bits) {
  // Repeats the channel's top bits in the freed low bits, so full intensity becomes 255: 31 in 5
  // bits gives 248 | 7, and 63 in 6 bits gives 252 | 3. bits must be 4 to 8, or a shift count
  // turns negative.
  return static_cast<uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

}  // namespace

void emptyShellRoutine() {}

bool writePictureTga(const qvu_Pict& picture, const char* gamePath) {
  if (picture.depth != 16 || picture.bitmap == nullptr || picture.width <= 0 || picture.height <= 0 ||
      picture.rowBytes < picture.width * 2 || gamePath == nullptr) {
    return false;
  }
  const size_t width = static_cast<size_t>(picture.width);
  const size_t height = static_cast<size_t>(picture.height);
  std::vector<uint8_t> file(kTgaHeaderSize + width * height * 3, 0);
  file[2] = 2;
  writeLe32(&file[12], static_cast<uint32_t>(picture.width));
  writeLe32(&file[16], static_cast<uint32_t>(picture.height));
  file[20] = 16;
  file[21] = 0;
  uint8_t* out = file.data() + kTgaHeaderSize;
  // The test comes before the decrement, so the body sees height - 1 down to 0 with an unsigned
  // counter.
  for (size_t row = height; row-- > 0;) {
    const uint8_t* in = picture.bitmap + row * static_cast<size_t>(picture.rowBytes);
    for (size_t x = 0; x < width; ++x) {
      uint16_t pixel = 0;
      // Copying the bytes avoids any need for the bitmap to be aligned to 2.
      std::memcpy(&pixel, in + x * 2, 2);
      *out++ = widen(pixel & 0x1Fu, 5);
      *out++ = widen((pixel >> 5) & 0x3Fu, 6);
      *out++ = widen((pixel >> 11) & 0x1Fu, 5);
    }
  }
  return platform::writeWholeFile(gamePath, file.data(), file.size());
}

bool firstThreeCharactersMatch(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  return std::strncmp(a, b, 3) == 0;
}
