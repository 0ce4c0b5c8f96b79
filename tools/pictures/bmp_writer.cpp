/*
 * Builds Windows bitmaps in memory from true-colour or palette pictures. Both writers size the
 * rows first, since the headers hold the image size, then append the headers, the palette if there
 * is one, and a zeroed block of rows that they fill in place. BmpLayout decides whether the file
 * header is written and whether rows run top down. Other bit counts than those a writer handles
 * abort the program.
 */
#include <cstdlib>

#include "tools/pictures/picture_writers.h"

namespace tools::pictures {
namespace {

void putLE16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void putLE32(std::vector<uint8_t>& out, uint32_t v) {
  putLE16(out, v & 0xFFFF);
  putLE16(out, v >> 16);
}

// File header (when asked) and info header; returns the position of the file size field or -1.
void writeHeaders(std::vector<uint8_t>& out, int width, int height, int bitCount, uint32_t coloursUsed,
                  uint32_t tableBytes, uint32_t imageBytes, const BmpLayout& layout) {
  if (layout.fileHeader) {
    out.push_back('B');
    out.push_back('M');
    putLE32(out, 14 + 40 + tableBytes + imageBytes);
    putLE16(out, 0);
    putLE16(out, 0);
    putLE32(out, 14 + 40 + tableBytes);
  }
  putLE32(out, 40);
  putLE32(out, static_cast<uint32_t>(width));
  // A negative height marks rows stored from the top; it has to agree with fileRow(), which places
  // them.
  putLE32(out, static_cast<uint32_t>(layout.topDown ? -height : height));
  putLE16(out, 1);
  putLE16(out, static_cast<uint32_t>(bitCount));
  putLE32(out, layout.compression);
  putLE32(out, imageBytes);
  putLE32(out, 2835);
  putLE32(out, 2835);
  putLE32(out, coloursUsed);
  putLE32(out, 0);
}

size_t strideOf(int width, int bitCount) {
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, 12 bytes.
  return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
}

// The file row that holds picture row y.
int fileRow(int y, int height, bool topDown) { return topDown ? y : height - 1 - y; }

}  // namespace

std::vector<uint8_t> writeBmp(const Image& image, int bitCount, const BmpLayout& layout) {
  if (bitCount != 16 && bitCount != 24 && bitCount != 32) std::abort();
  const size_t stride = strideOf(image.width, bitCount);
  const uint32_t imageBytes = static_cast<uint32_t>(stride * image.height);
  std::vector<uint8_t> out;
  writeHeaders(out, image.width, image.height, bitCount, 0, 0, imageBytes, layout);
  const size_t start = out.size();
  // The zero fill supplies the row padding, which the loop never writes.
  out.resize(start + imageBytes, 0);
  for (int y = 0; y < image.height; ++y) {
    uint8_t* row = out.data() + start + stride * fileRow(y, image.height, layout.topDown);
    for (int x = 0; x < image.width; ++x) {
      const Rgb& c = image.at(x, y);
      switch (bitCount) {
        case 16: {
          uint16_t v = to555(c);
          row[x * 2] = static_cast<uint8_t>(v);
          row[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
          break;
        }
        case 24:
          row[x * 3] = c.b;
          row[x * 3 + 1] = c.g;
          row[x * 3 + 2] = c.r;
          break;
        default:
          row[x * 4] = c.b;
          row[x * 4 + 1] = c.g;
          row[x * 4 + 2] = c.r;
          row[x * 4 + 3] = 0;
          break;
      }
    }
  }
  return out;
}

std::vector<uint8_t> writeIndexedBmp(const IndexedImage& image, int bitCount, const BmpLayout& layout) {
  if (bitCount != 1 && bitCount != 4 && bitCount != 8) std::abort();
  const size_t stride = strideOf(image.width, bitCount);
  const uint32_t imageBytes = static_cast<uint32_t>(stride * image.height);
  // The table is full, 2 to the power of bitCount, when the header gives 0 colours, as readers
  // then assume that size; a shorter palette is filled up with default colours.
  const uint32_t entries =
      layout.coloursUsedZero ? (1u << bitCount) : static_cast<uint32_t>(image.palette.size());
  std::vector<uint8_t> out;
  writeHeaders(out, image.width, image.height, bitCount, layout.coloursUsedZero ? 0 : entries, entries * 4,
               imageBytes, layout);
  for (uint32_t i = 0; i < entries; ++i) {
    Rgb c = i < image.palette.size() ? image.palette[i] : Rgb{};
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  const size_t start = out.size();
  out.resize(start + imageBytes, 0);
  for (int y = 0; y < image.height; ++y) {
    uint8_t* row = out.data() + start + stride * fileRow(y, image.height, layout.topDown);
    for (int x = 0; x < image.width; ++x) {
      const uint8_t index = image.indices[static_cast<size_t>(y) * image.width + x];
      const int bit = x * bitCount;
      // The leftmost pixel goes in the high bits. With 4 bits, x = 3 starts at bit 12, so byte 1
      // and shift 8 - 4 - 4 = 0.
      const int shift = 8 - bitCount - (bit % 8);
      // The mask keeps an index that is too large out of its neighbours, and the OR relies on the
      // block being zeroed.
      row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | ((index & ((1 << bitCount) - 1)) << shift));
    }
  }
  return out;
}

}  // namespace tools::pictures
