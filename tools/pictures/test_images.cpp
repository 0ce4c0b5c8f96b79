/*
 * Makes repeatable pictures from a size and a seed. Both functions draw from a generator whose
 * state is a local variable, so calls don't affect each other, but changing the order of draws
 * changes the picture.
 */
#include "tools/pictures/picture_writers.h"

namespace tools::pictures {
namespace {

// Advances the caller's state and returns 15 of its upper bits, 0 to 32767.
uint32_t next(uint32_t& state) {
  state = state * 214013u + 2531011u;
  return (state >> 16) & 0x7FFF;
}

}  // namespace

Image testImage(int width, int height, uint32_t seed) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height);
  uint32_t state = seed;
  const int blockX = static_cast<int>(next(state) % (width > 1 ? width : 1));
  const int blockY = static_cast<int>(next(state) % (height > 1 ? height : 1));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb c;
      // The last column reaches exactly 255; a width of 1 takes 128 instead of dividing by zero.
      c.r = static_cast<uint8_t>(width > 1 ? x * 255 / (width - 1) : 128);
      c.g = static_cast<uint8_t>(height > 1 ? y * 255 / (height - 1) : 128);
      c.b = static_cast<uint8_t>((x * 7 + y * 13 + seed * 31) & 0xFF);
      // The block is width / 4 + 1 columns wide, 17 for 64, and is cut off at the picture's edges.
      if (x >= blockX && y >= blockY && x < blockX + width / 4 + 1 && y < blockY + height / 4 + 1) {
        c = Rgb{static_cast<uint8_t>(255 - c.r), 40, static_cast<uint8_t>(200 + (seed & 31))};
      }
      image.at(x, y) = c;
    }
  }
  return image;
}

IndexedImage testIndexedImage(int width, int height, int colours, uint32_t seed) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  image.indices.resize(static_cast<size_t>(width) * height);
  uint32_t state = seed;
  for (int i = 0; i < colours; ++i) {
    image.palette.push_back(Rgb{static_cast<uint8_t>(next(state)), static_cast<uint8_t>(next(state)),
                                static_cast<uint8_t>(next(state))});
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Long runs on some rows, noise on others, so both kinds of packed run occur.
      uint32_t value = (y % 3 == 0) ? static_cast<uint32_t>(x / 5) : next(state);
      // Needs at least one colour; with 4 colours, x = 22 on a run row gives 4 % 4 = 0.
      image.indices[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(value % colours);
    }
  }
  return image;
}

}  // namespace tools::pictures
