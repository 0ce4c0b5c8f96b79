/*
 * Builds Macintosh PICT version 2 files in memory as big-endian bytes appended to one vector. Each
 * writer calls beginPicture, appends a pixel opcode with its pixmap, rectangles and rows, then
 * calls finishPicture, which goes back and fills in the size. The order of the appends is the file
 * format, so none of them can move. Packed rows pass through packBits or pack16 and then
 * putPackedRow. beginPicture and finishPicture must get the same layout, since both work out from
 * it where the picture starts.
 */
#include <cstdlib>

#include "tools/pictures/picture_writers.h"

namespace tools::pictures {
namespace {

// Keeps the low 16 bits of v, high byte first; anything above them is dropped.
void putBE16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void putBE32(std::vector<uint8_t>& out, uint32_t v) {
  putBE16(out, v >> 16);
  putBE16(out, v & 0xFFFF);
}

// The order is top, left, bottom, right, so the height goes before the width: 64 x 32 gives 0, 0,
// 32, 64.
void putRect(std::vector<uint8_t>& out, int width, int height) {
  putBE16(out, 0);
  putBE16(out, 0);
  putBE16(out, static_cast<uint32_t>(height));
  putBE16(out, static_cast<uint32_t>(width));
}

// Picture size, frame, version, the extended header, a highlight default and a clip region.
std::vector<uint8_t> beginPicture(int width, int height, const PictLayout& layout) {
  std::vector<uint8_t> out;
  if (layout.macHeader) out.assign(512, 0);
  putBE16(out, 0);  // picture size, filled in at the end
  putRect(out, width, height);
  putBE16(out, 0x0011);
  putBE16(out, layout.version);
  putBE16(out, 0x0C00);
  putBE16(out, 0xFFFE);  // extended version 2 header
  putBE16(out, 0);
  putBE32(out, layout.resolution);
  putBE32(out, layout.resolution);
  putRect(out, width, height);
  putBE32(out, 0);
  putBE16(out, 0x001E);
  putBE16(out, 0x0001);
  // The region's size counts its own two bytes and the eight of its rectangle.
  putBE16(out, 10);
  putRect(out, width, height);
  return out;
}

void putPixMap(std::vector<uint8_t>& out, uint16_t rowBytes, int width, int height, uint16_t packType,
               uint16_t pixelType, uint16_t pixelSize, uint16_t cmpCount, uint16_t cmpSize, const PictLayout& layout) {
  // The top bit marks a pixmap rather than a one-bit bitmap, so rowBytes itself must stay below
  // 0x8000.
  putBE16(out, static_cast<uint32_t>(rowBytes | 0x8000));
  putRect(out, width, height);
  putBE16(out, 0);  // pixmap version
  putBE16(out, packType);
  putBE32(out, 0);  // pack size
  putBE32(out, layout.resolution);
  putBE32(out, layout.resolution);
  putBE16(out, pixelType);
  putBE16(out, pixelSize);
  putBE16(out, cmpCount);
  putBE16(out, cmpSize);
  putBE32(out, 0);  // plane bytes
  putBE32(out, 0);  // table handle
  putBE32(out, 0);  // reserved
}

void putRectsAndMode(std::vector<uint8_t>& out, int width, int height) {
  // Source and destination are the same rectangle, so the picture is drawn unscaled.
  putRect(out, width, height);
  putRect(out, width, height);
  putBE16(out, 0);  // source copy
}

// A packed row: its byte count (one byte when the pixmap's row bytes are at most 250, else a word), then
// the runs.
void putPackedRow(std::vector<uint8_t>& out, const std::vector<uint8_t>& runs, size_t rowBytes) {
  // The count's width follows the pixmap's row bytes, not runs.size(), because a reader has to
  // know it before it reads the count.
  if (rowBytes <= 250) {
    out.push_back(static_cast<uint8_t>(runs.size()));
  } else {
    putBE16(out, static_cast<uint32_t>(runs.size()));
  }
  out.insert(out.end(), runs.begin(), runs.end());
}

std::vector<uint8_t> finishPicture(std::vector<uint8_t> out, const PictLayout& layout) {
  // Opcodes start at even offsets, and packed rows can leave an odd number of bytes before the end
  // opcode.
  if (out.size() % 2) out.push_back(0);
  putBE16(out, 0x00FF);
  const size_t start = layout.macHeader ? 512 : 0;
  // Counted from the size field itself, without the Macintosh header; the low 16 bits are stored,
  // so 70000 becomes 4464.
  const size_t size = out.size() - start;
  out[start] = static_cast<uint8_t>(size >> 8);
  out[start + 1] = static_cast<uint8_t>(size);
  return out;
}

// Runs of 16-bit pixels: a flag of 0 or less repeats the next pixel 1 - flag times, a positive flag
// copies flag + 1 pixels.
std::vector<uint8_t> pack16(const std::vector<uint16_t>& row) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < row.size()) {
    size_t same = 1;
    while (i + same < row.size() && same < 128 && row[i + same] == row[i]) ++same;
    if (same >= 2) {
      // Three equal pixels give -2, the byte 0xFE. The limit of 128 gives -127, which fits a
      // signed byte and stays off -128, a flag PackBits does not use for a run.
      out.push_back(static_cast<uint8_t>(static_cast<int8_t>(1 - static_cast<int>(same))));
      putBE16(out, row[i]);
      i += same;
      continue;
    }
    size_t literal = 1;
    // Stops before a pixel that begins an equal pair, leaving the pair to the next pass: 5, 6, 7,
    // 7 becomes flag 1 with 5 and 6, then flag -1 with 7.
    while (i + literal < row.size() && literal < 128 &&
           !(i + literal + 1 < row.size() && row[i + literal] == row[i + literal + 1])) {
      ++literal;
    }
    out.push_back(static_cast<uint8_t>(literal - 1));
    for (size_t k = 0; k < literal; ++k) putBE16(out, row[i + k]);
    i += literal;
  }
  return out;
}

}  // namespace

// Works as pack16 does, but on single bytes: 9, 9, 9, 4 becomes FE 09 00 04. A size of 0 gives an
// empty result.
std::vector<uint8_t> packBits(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < size) {
    size_t same = 1;
    while (i + same < size && same < 128 && data[i + same] == data[i]) ++same;
    if (same >= 2) {
      out.push_back(static_cast<uint8_t>(static_cast<int8_t>(1 - static_cast<int>(same))));
      out.push_back(data[i]);
      i += same;
      continue;
    }
    size_t literal = 1;
    while (i + literal < size && literal < 128 && !(i + literal + 1 < size && data[i + literal] == data[i + literal + 1])) {
      ++literal;
    }
    out.push_back(static_cast<uint8_t>(literal - 1));
    out.insert(out.end(), data + i, data + i + literal);
    i += literal;
  }
  return out;
}

std::vector<uint8_t> writePict(const IndexedImage& image, int pixelSize, const PictLayout& layout) {
  if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8) std::abort();
  if (layout.unpacked && pixelSize != 8) std::abort();
  // Bits are rounded up to whole bytes, then to an even count: 5 pixels of 4 bits take 20 bits, so
  // packedRow is 3 and rowBytes 4.
  const size_t packedRow = (static_cast<size_t>(image.width) * pixelSize + 7) / 8;
  const uint16_t rowBytes = static_cast<uint16_t>((packedRow + 1) & ~static_cast<size_t>(1));
  std::vector<uint8_t> out = beginPicture(image.width, image.height, layout);
  putBE16(out, layout.unpacked ? 0x0090 : 0x0098);
  putPixMap(out, rowBytes, image.width, image.height, 0, 0, static_cast<uint16_t>(pixelSize), 1,
            static_cast<uint16_t>(pixelSize), layout);
  putBE32(out, 0);  // colour table seed
  putBE16(out, 0);  // flags
  // The table stores its last index, not its length: 256 colours are written as 255.
  putBE16(out, static_cast<uint32_t>(image.palette.size() - 1));
  for (size_t i = 0; i < image.palette.size(); ++i) {
    putBE16(out, static_cast<uint32_t>(i));
    // Multiplying by 257 repeats the byte in both halves of the word, so 0x12 becomes 0x1212 and
    // 255 becomes the full 65535.
    putBE16(out, image.palette[i].r * 257u);
    putBE16(out, image.palette[i].g * 257u);
    putBE16(out, image.palette[i].b * 257u);
  }
  putRectsAndMode(out, image.width, image.height);
  std::vector<uint8_t> row;
  for (int y = 0; y < image.height; ++y) {
    // Cleared for each row because the pixels are ORed in; padding bits and bytes stay 0.
    row.assign(layout.unpacked || layout.packPadding ? rowBytes : packedRow, 0);
    for (int x = 0; x < image.width; ++x) {
      const uint8_t index = image.indices[static_cast<size_t>(y) * image.width + x];
      const int bit = x * pixelSize;
      // The leftmost pixel takes the highest bits: at 2 bits, x = 5 starts at bit 10, so it goes
      // into byte 1 shifted left by 4.
      const int shift = 8 - pixelSize - (bit % 8);
      row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | ((index & ((1 << pixelSize) - 1)) << shift));
    }
    if (layout.unpacked) {
      out.insert(out.end(), row.begin(), row.end());
    } else {
      putPackedRow(out, packBits(row.data(), row.size()), rowBytes);
    }
  }
  return finishPicture(std::move(out), layout);
}

std::vector<uint8_t> writePict16(const Image& image, const PictLayout& layout) {
  const uint16_t rowBytes = static_cast<uint16_t>(image.width * 2);
  std::vector<uint8_t> out = beginPicture(image.width, image.height, layout);
  if (layout.unpacked) {
    putBE16(out, 0x0090);
    putPixMap(out, rowBytes, image.width, image.height, 0, 16, 16, 3, 5, layout);
    putBE32(out, 0);  // an (empty) colour table: this opcode always has one
    putBE16(out, 0);
    putBE16(out, 0);
    // The last index of 0 above still means one entry, so its index and three colour words must
    // follow.
    putBE16(out, 0);
    putBE16(out, 0);
    putBE16(out, 0);
    putBE16(out, 0);
  } else {
    putBE16(out, 0x009A);
    putBE32(out, 0x000000FF);  // base address
    putPixMap(out, rowBytes, image.width, image.height, 3, 16, 16, 3, 5, layout);
  }
  putRectsAndMode(out, image.width, image.height);
  std::vector<uint16_t> row(static_cast<size_t>(image.width));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) row[x] = to555(image.at(x, y));
    if (layout.unpacked) {
      for (uint16_t v : row) putBE16(out, v);
    } else {
      putPackedRow(out, pack16(row), rowBytes);
    }
  }
  return finishPicture(std::move(out), layout);
}

std::vector<uint8_t> writePict32(const Image& image, const PictLayout& layout) {
  // Counts four bytes a pixel although three planes are stored, and so decides the width of each
  // row's count: 62 pixels give 248 and a byte, 63 give 252 and a word.
  const uint16_t rowBytes = static_cast<uint16_t>(image.width * 4);
  std::vector<uint8_t> out = beginPicture(image.width, image.height, layout);
  putBE16(out, 0x009A);
  putBE32(out, 0x000000FF);
  putPixMap(out, rowBytes, image.width, image.height, 4, 16, 32, 3, 8, layout);
  putRectsAndMode(out, image.width, image.height);
  const size_t w = static_cast<size_t>(image.width);
  std::vector<uint8_t> planes(w * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      planes[x] = image.at(x, y).r;
      planes[w + x] = image.at(x, y).g;
      planes[2 * w + x] = image.at(x, y).b;
    }
    // The three planes are packed in one call, so a run may cross from one colour into the next.
    putPackedRow(out, packBits(planes.data(), planes.size()), rowBytes);
  }
  return finishPicture(std::move(out), layout);
}

}  // namespace tools::pictures
