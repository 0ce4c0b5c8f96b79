#include "engine/data/pict.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"

namespace {

constexpr uint32_t kSeventyTwoDpi = 0x00480000;

// Reads fields one by one; a read past the end marks the reader failed and yields 0.
struct PictReader {
  const uint8_t* data;
  uint32_t length;
  uint64_t pos;
  bool failed = false;

  bool has(uint64_t n) const { return !failed && pos + n <= length; }
  uint8_t u8() {
    if (!has(1)) return fail();
    return data[pos++];
  }
  uint16_t u16() {
    if (!has(2)) return fail();
    uint16_t v = qvu_ReadBE16(data + pos);
    pos += 2;
    return v;
  }
  uint32_t u32() {
    if (!has(4)) return fail();
    uint32_t v = qvu_ReadBE32(data + pos);
    pos += 4;
    return v;
  }
  void skip(uint64_t n) {
    if (!has(n)) {
      fail();
      return;
    }
    pos += n;
  }
  uint8_t fail() {
    failed = true;
    pos = length;
    return 0;
  }
};

void readPixMap(PictReader& r, qvu_PICTHeader* h) {
  r.skip(2);  // version
  h->packType = r.u16();
  r.skip(4);  // pack size
  h->hRes = r.u32();
  h->vRes = r.u32();
  r.skip(2);  // pixel type
  h->pixelSize = r.u16();
  h->cmpCount = r.u16();
  h->cmpSize = r.u16();
  h->planeBytes = r.u32();
  r.skip(8);  // table handle, reserved
}

void readColourTable(PictReader& r, qvu_PICTHeader* h) {
  r.skip(4);  // seed
  h->ctFlags = r.u16();
  h->ctEntries = uint32_t{r.u16()} + 1;
  h->ctPos = static_cast<uint32_t>(r.pos);
  r.skip(uint64_t{h->ctEntries} * 8);
}

// One PackBits row of `size` bytes into `out`. The row starts with its packed byte count: a word when
// the pixmap's row bytes exceed 250, else a byte. The runs must fill the row from the counted bytes;
// they may run `slack` bytes past it (an 8-bit row's padding byte, which `out` has room for and the
// caller ignores). The reader then stands after the counted bytes.
bool unpackBitsRow(PictReader& r, uint8_t* out, uint32_t size, bool wordCount, uint32_t slack) {
  const uint32_t count = wordCount ? r.u16() : r.u8();
  const uint32_t room = size + slack;
  if (r.failed || !r.has(count)) return false;
  const uint8_t* p = r.data + r.pos;
  const uint8_t* end = p + count;
  uint32_t filled = 0;
  while (filled < size) {
    if (p >= end) return false;
    const int flag = static_cast<int8_t>(*p++);
    if (flag <= 0) {
      const uint32_t n = static_cast<uint32_t>(1 - flag);
      if (p >= end || n > room - filled) return false;
      std::memset(out + filled, *p++, n);
      filled += n;
    } else {
      const uint32_t n = static_cast<uint32_t>(flag) + 1;
      if (n > static_cast<uint32_t>(end - p) || n > room - filled) return false;
      std::memcpy(out + filled, p, n);
      p += n;
      filled += n;
    }
  }
  r.pos += count;
  return true;
}

// One row of 16-bit runs (1-5-5-5 pixels): a flag of 0 or less repeats the next pixel 1 - flag times,
// a positive flag copies flag + 1 pixels. Pixels past the width are dropped; the runs must stay inside
// the counted bytes and give at least `width` pixels.
bool unpackPict16Row(PictReader& r, uint16_t* out, uint32_t width, bool wordCount) {
  const uint32_t count = wordCount ? r.u16() : r.u8();
  if (r.failed || !r.has(count)) return false;
  const uint8_t* p = r.data + r.pos;
  const uint8_t* end = p + count;
  uint32_t filled = 0;
  while (p < end) {
    const int flag = static_cast<int8_t>(*p++);
    if (flag <= 0) {
      const uint32_t n = static_cast<uint32_t>(1 - flag);
      if (end - p < 2) return false;
      const uint16_t pixel = qvu_PixelFrom555(qvu_ReadBE16(p));
      p += 2;
      for (uint32_t i = 0; i < n && filled < width; ++i) out[filled++] = pixel;
    } else {
      const uint32_t n = static_cast<uint32_t>(flag) + 1;
      if (static_cast<uint32_t>(end - p) < n * 2) return false;
      for (uint32_t i = 0; i < n; ++i, p += 2) {
        if (filled < width) out[filled++] = qvu_PixelFrom555(qvu_ReadBE16(p));
      }
    }
  }
  if (filled < width) return false;
  r.pos += count;
  return true;
}

// A packed row read with the count form the format gives (a word when the pixmap's row bytes exceed
// 250), else with the other form: some writers switch to a word at a shorter row (ImageMagick at more
// than 200 bytes of packed data), and a row only unpacks in full with the form it was written in.
bool unpackBitsRowEitherCount(PictReader& r, uint8_t* out, uint32_t size, bool wordCount, uint32_t slack) {
  const uint64_t at = r.pos;
  if (unpackBitsRow(r, out, size, wordCount, slack)) return true;
  r.pos = at;
  r.failed = false;
  return unpackBitsRow(r, out, size, !wordCount, slack);
}

bool unpackPict16RowEitherCount(PictReader& r, uint16_t* out, uint32_t width, bool wordCount) {
  const uint64_t at = r.pos;
  if (unpackPict16Row(r, out, width, wordCount)) return true;
  r.pos = at;
  r.failed = false;
  return unpackPict16Row(r, out, width, !wordCount);
}

// Spreads packed indexed pixels of 1, 2, 4 or 8 bits (most significant bits first) to one byte each.
void expandIndexedPixels(const uint8_t* src, uint8_t* dst, uint32_t width, uint32_t bits) {
  if (bits == 8) {
    std::memcpy(dst, src, width);
    return;
  }
  const uint32_t mask = (1u << bits) - 1;
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t bit = x * bits;
    dst[x] = static_cast<uint8_t>((src[bit / 8] >> (8 - bits - bit % 8)) & mask);
  }
}

// The fewest data bytes `rows` packed rows can take: the count bytes and, for every 129 bytes (or
// pixels) of the row, a flag and one value.
uint64_t fewestPackedBytes(uint64_t rows, uint64_t unpacked, bool wordCount, uint32_t valueBytes) {
  return rows * ((wordCount ? 2 : 1) + ((unpacked + 128) / 129) * (1 + valueBytes));
}

bool rowsError(uint32_t row) { return qv_ErrorInt(qvu_UnknownPictureFormat, static_cast<int32_t>(row)); }

bool decodeRows(const qvu_PICTHeader& h, const uint8_t* bytes, uint32_t length, uint32_t width, uint32_t height,
                qvu_DecodedPicture* out) {
  PictReader r{bytes, length, h.dataPos};
  const uint64_t available = length - uint64_t{h.dataPos};
  if (!h.packed) {
    const uint32_t srcRow = h.rowBytes & 0x3FFF;
    if (h.pixelSize != 8 && h.pixelSize != 16) return qv_ErrorInt(qvu_UnimplementedUnpackedMacPictDepth, h.pixelSize);
    const uint32_t needRow = width * (h.pixelSize / 8);
    if (srcRow < needRow || uint64_t{srcRow} * height > available) return rowsError(0);
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* src = bytes + r.pos + uint64_t{srcRow} * y;
      if (h.pixelSize == 8) {
        std::memcpy(out->bitmap + size_t{width} * y, src, width);
      } else {
        uint16_t* dst = reinterpret_cast<uint16_t*>(out->bitmap + size_t{out->rowBytes} * y);
        for (uint32_t x = 0; x < width; ++x) dst[x] = qvu_PixelFrom555(qvu_ReadBE16(src + x * 2));
      }
    }
    return true;
  }

  // Packed rows count their bytes in a word when the pixmap's rows are longer than 250 bytes.
  const uint32_t rowBytes = h.rowBytes & 0x3FFF;
  const bool wordCount = rowBytes > 250;
  switch (h.packType) {
    case 0: {
      if (h.pixelSize > 8) return qv_ErrorInt(qvu_UnsupportedPICTPackingFormat, h.packType);
      const uint32_t unpacked = (width * h.pixelSize + 7) / 8;
      // An 8-bit row may carry one padding byte past its width (row bytes are even).
      const uint32_t slack = h.pixelSize == 8 && rowBytes > unpacked ? 1 : 0;
      if (fewestPackedBytes(height, unpacked, false, 1) > available) return rowsError(0);
      uint8_t* row = static_cast<uint8_t*>(qvu_AllocPictureBuffer(unpacked + slack, "DepackMacPICT row"));
      if (!row) return false;
      for (uint32_t y = 0; y < height; ++y) {
        if (!unpackBitsRowEitherCount(r, row, unpacked, wordCount, slack)) {
          std::free(row);
          return rowsError(y);
        }
        expandIndexedPixels(row, out->bitmap + size_t{width} * y, width, h.pixelSize);
      }
      std::free(row);
      return true;
    }
    case 3: {
      if (h.pixelSize != 16) return qv_ErrorInt(qvu_UnsupportedPICTPackingFormat, h.packType);
      if (fewestPackedBytes(height, width, false, 2) > available) return rowsError(0);
      for (uint32_t y = 0; y < height; ++y) {
        if (!unpackPict16RowEitherCount(r, reinterpret_cast<uint16_t*>(out->bitmap + size_t{out->rowBytes} * y),
                                        width, wordCount)) {
          return rowsError(y);
        }
      }
      return true;
    }
    case 4: {
      if (h.pixelSize != 32) return qv_ErrorInt(qvu_UnsupportedPICTPackingFormat, h.packType);
      const uint32_t unpacked = width * 3;
      if (fewestPackedBytes(height, unpacked, false, 1) > available) return rowsError(0);
      uint8_t* planes = static_cast<uint8_t*>(qvu_AllocPictureBuffer(unpacked, "DepackMacPICT row"));
      if (!planes) return false;
      for (uint32_t y = 0; y < height; ++y) {
        if (!unpackBitsRowEitherCount(r, planes, unpacked, wordCount, 0)) {
          std::free(planes);
          return rowsError(y);
        }
        uint16_t* dst = reinterpret_cast<uint16_t*>(out->bitmap + size_t{out->rowBytes} * y);
        for (uint32_t x = 0; x < width; ++x) {
          dst[x] = qvu_PixelFromRGB8(planes[x], planes[width + x], planes[2 * width + x]);
        }
      }
      std::free(planes);
      return true;
    }
    default:
      return qv_ErrorInt(qvu_UnsupportedPICTPackingFormat, h.packType);
  }
}

}  // namespace

void FillPICTHeader(const uint8_t* bytes, uint32_t length, qvu_PICTHeader* h) {
  std::memset(h, 0, sizeof *h);
  PictReader r{bytes, length, 0};
  r.skip(2);  // picture size
  r.skip(4);  // frame top, left
  h->frameBottom = static_cast<int16_t>(r.u16());
  h->frameRight = static_cast<int16_t>(r.u16());
  while (!r.failed) {
    const uint16_t opcode = r.u16();
    if (r.failed) break;
    switch (opcode) {
      case 0x0000:
      case 0x001E:
        break;
      case 0x0001: {
        const uint16_t size = r.u16();
        if (size < 2) r.fail();
        r.skip(size - 2u);
        break;
      }
      case 0x0011:
        h->version = r.u16();
        break;
      case 0x0C00:
        r.skip(24);
        break;
      case 0x00A1: {
        r.skip(2);  // kind
        r.skip(r.u16());
        break;
      }
      case 0x0090:
      case 0x0098:
      case 0x009A: {
        h->pixelOpcode = opcode;
        if (opcode == 0x009A) r.skip(4);  // base address
        h->rowBytes = r.u16();
        r.skip(8);  // bounds
        readPixMap(r, h);
        if (opcode != 0x009A || h->pixelSize <= 8) readColourTable(r, h);
        r.skip(18);  // source and destination rectangles, mode
        h->dataPos = static_cast<uint32_t>(r.pos);
        h->packed = opcode != 0x0090;
        h->error = r.failed;
        return;
      }
      default:
        r.fail();
        break;
    }
  }
  h->error = true;
}

bool CheckPICTHeader(const qvu_PICTHeader& h, bool report) {
  if (!report) return h.version == 0x02FF && !h.error;
  if (h.version != 0x02FF) return qv_ErrorInt(qvu_BadMacPICTVersionNumber, h.version);
  if (h.error) return qv_Error(qvu_UnknownMacPICTOpcode);
  if (h.pixelSize == 24) return qv_ErrorInt(qvu_UnsupportedPICTPixelDepth, 24);
  if (h.hRes != kSeventyTwoDpi) return qv_ErrorInt(qvu_BadMacPICTDPI, static_cast<int32_t>(h.hRes));
  if (h.vRes != kSeventyTwoDpi) return qv_ErrorInt(qvu_BadMacPICTDPI, static_cast<int32_t>(h.vRes));
  return true;
}

bool DepackMacPICT(const qvu_PICTHeader& h, const uint8_t* bytes, uint32_t length, qvu_DecodedPicture* out) {
  QV_TRACE("DepackMacPICT");
  if (!CheckPICTHeader(h, true)) return false;
  if (h.frameRight <= 0) return qv_ErrorInt(qvu_ZeroWidthPict, h.frameRight);
  if (h.frameBottom <= 0) return qv_ErrorInt(qvu_ZeroHeightPict, h.frameBottom);
  const uint32_t width = static_cast<uint32_t>(h.frameRight);
  const uint32_t height = static_cast<uint32_t>(h.frameBottom);

  if (h.pixelSize <= 8) {
    if (h.pixelSize != 1 && h.pixelSize != 2 && h.pixelSize != 4 && h.pixelSize != 8) {
      return qv_ErrorInt(qvu_UnsupportedPICTPixelDepth, h.pixelSize);
    }
    if (h.ctEntries > static_cast<uint32_t>(qvu_kPaletteEntries)) {
      return qv_ErrorInt(qvu_UnknownPictureFormat, static_cast<int32_t>(h.ctEntries));
    }
    out->depth = 8;
    out->rowBytes = static_cast<uint16_t>(width);
    out->palette = qvu_NewPalette();
    if (!out->palette) return false;
    for (uint32_t i = 0; i < h.ctEntries; ++i) {
      const uint8_t* e = bytes + h.ctPos + i * 8;
      out->palette[i] = {qvu_ReadBE16(e + 2), qvu_ReadBE16(e + 4), qvu_ReadBE16(e + 6), 0xFFFF};
    }
    out->colourCount = static_cast<int16_t>(h.ctEntries);
  } else if (h.pixelSize == 16 || h.pixelSize == 32) {
    out->depth = 16;
    out->rowBytes = static_cast<uint16_t>(width * 2);
  } else {
    return qv_ErrorInt(qvu_UnsupportedPICTPixelDepth, h.pixelSize);
  }
  if (!qvu_CheckPictureSize(width, height, out->depth)) return false;

  out->bitmap = static_cast<uint8_t*>(qvu_AllocPictureBuffer(size_t{out->rowBytes} * height, "qvu_DepackPict bitmap"));
  if (!out->bitmap) return false;
  if (!decodeRows(h, bytes, length, width, height, out)) return false;
  out->width = static_cast<uint16_t>(width);
  out->height = static_cast<uint16_t>(height);
  return true;
}
