// Writers of the picture files the game reads: Windows BMP, Macintosh PICT version 2 (PackBits and
// the 16- and 32-bit packings) and JPEG through libjpeg's encoder. The game only decodes pictures;
// the sample data builder, the tests and the benchmarks make them here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::pictures {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// True-colour pixels, the top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // width * height
  Rgb& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  const Rgb& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Indexed pixels with their palette, the top row first.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;  // width * height
  std::vector<Rgb> palette;
};

// A picture of smooth gradients and a few hard edges, the same for the same arguments.
Image testImage(int width, int height, uint32_t seed = 1);
// Indexed pixels using `colours` palette entries (at most 2^bits of the depth they will be written at).
IndexedImage testIndexedImage(int width, int height, int colours, uint32_t seed = 1);

// ---- BMP -------------------------------------------------------------------------------------------

struct BmpLayout {
  bool topDown = false;          // negative height, rows stored top row first
  bool fileHeader = true;        // false: the data starts with the 40-byte info header
  bool coloursUsedZero = false;  // write 0 as colours used and a full table of 2^bits entries
  uint32_t compression = 0;      // written as it is (the game reads only 0)
};

// 16 (5-5-5), 24 or 32 bits per pixel.
std::vector<uint8_t> writeBmp(const Image& image, int bitCount, const BmpLayout& layout = {});
// 1, 4 or 8 bits per pixel; the palette is written as the colour table.
std::vector<uint8_t> writeIndexedBmp(const IndexedImage& image, int bitCount, const BmpLayout& layout = {});

// ---- PICT ------------------------------------------------------------------------------------------

struct PictLayout {
  bool macHeader = false;          // 512 zero bytes in front, as a Macintosh file header
  uint32_t resolution = 0x00480000;  // both resolutions, 16.16 fixed point dots per inch
  bool unpacked = false;           // rows stored unpacked (8- and 16-bit pixels only)
  uint16_t version = 0x02FF;
  bool packPadding = false;        // packed 8-bit rows also pack the padding byte that makes row bytes even
};

// Indexed pixels of 1, 2, 4 or 8 bits, PackBits rows (pack type 0) or unpacked rows.
std::vector<uint8_t> writePict(const IndexedImage& image, int pixelSize, const PictLayout& layout = {});
// 16-bit direct pixels (1-5-5-5), pack type 3 (or unpacked rows).
std::vector<uint8_t> writePict16(const Image& image, const PictLayout& layout = {});
// 32-bit direct pixels as red, green and blue planes, pack type 4.
std::vector<uint8_t> writePict32(const Image& image, const PictLayout& layout = {});

// PackBits runs of one row (without the row's byte count).
std::vector<uint8_t> packBits(const uint8_t* data, size_t size);

// ---- JPEG ------------------------------------------------------------------------------------------

// Baseline JPEG of the image at the quality (1 to 100); greyscale writes one component.
// Empty on failure (with a reason).
std::vector<uint8_t> writeJpeg(const Image& image, int quality, bool greyscale = false, std::string* error = nullptr);

// ---- helpers for expected values -------------------------------------------------------------------

// The 5-bit channels a 16-bit BMP or PICT pixel keeps of an 8-bit colour.
inline uint16_t to555(const Rgb& c) {
  return static_cast<uint16_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
}

}  // namespace tools::pictures
