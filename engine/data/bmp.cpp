/*
 * Decodes uncompressed Windows bitmaps: 4- and 8-bit images become 8-bit indices with a palette,
 * deeper ones become 16-bit pixels, and both come out top row first. Parsing fills the header
 * along with the positions of the colour table and pixels; depacking then checks the header, the
 * size and the extent of the rows before a decoder reads any pixel. The header must come from the
 * same bytes and length that are depacked. After a failure, buffers already allocated remain in
 * the output structure.
 */
#include "engine/data/bmp.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

bool validBitCount(uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Bytes of one stored row: the pixels' bits rounded up to a multiple of 4 bytes.
uint64_t storedRowBytes(uint64_t width, uint32_t bits) { return ((width * bits + 31) / 32) * 4; }

bool decodeIndexed(const qvu_BMPHeader& h, const uint8_t* bytes, uint32_t length, uint32_t width, uint32_t height,
                   qvu_DecodedPicture* out) {
  // A stored count of 0 means the full table: 16 entries at 4 bits, 256 at 8 bits.
  const uint32_t entries = h.coloursUsed != 0 ? h.coloursUsed : (1u << h.bitCount);
  if (entries > static_cast<uint32_t>(qvu_kPaletteEntries)) return qv_ErrorInt(qvu_UnknownPictureFormat, static_cast<int32_t>(entries));
  // The sum is made in 64 bits, so a large header size cannot wrap round and pass the test.
  if (h.tablePos + uint64_t{entries} * 4 > length) return qv_ErrorInt(qvu_UnknownPictureFormat, static_cast<int32_t>(length));

  out->palette = qvu_NewPalette();
  if (!out->palette) return false;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* e = bytes + h.tablePos + i * 4;
    // Table entries are stored blue, green, red and a fourth byte that is ignored. Components are
    // kept as c × 256, so 0x80 becomes 0x8000.
    out->palette[i] = {static_cast<uint16_t>(e[2] << 8), static_cast<uint16_t>(e[1] << 8),
                       static_cast<uint16_t>(e[0] << 8), 0xFFFF};
  }
  out->colourCount = static_cast<int16_t>(entries);
  out->bitmap = static_cast<uint8_t*>(qvu_AllocPictureBuffer(size_t{width} * height, "qvu_DepackPict bitmap"));
  if (!out->bitmap) return false;
  out->depth = 8;
  out->rowBytes = static_cast<uint16_t>(width);

  const uint64_t stride = storedRowBytes(width, h.bitCount);
  const bool topDown = h.height < 0;
  for (uint32_t y = 0; y < height; ++y) {
    // A positive height means the bottom row is stored first: with 3 rows, output row 0 reads
    // stored row 2. A negative height marks top-down storage, read in order.
    const uint8_t* src = bytes + h.pixelPos + stride * (topDown ? y : height - 1 - y);
    uint8_t* dst = out->bitmap + size_t{width} * y;
    if (h.bitCount == 8) {
      std::memcpy(dst, src, width);
    } else {
      for (uint32_t x = 0; x < width; ++x) {
        // The high half of a byte is the left pixel: 0x3A gives index 3, then 10.
        const uint8_t pair = src[x / 2];
        dst[x] = (x & 1) ? (pair & 0x0F) : (pair >> 4);
      }
    }
  }
  return true;
}

bool decodeDirect(const qvu_BMPHeader& h, const uint8_t* bytes, uint32_t width, uint32_t height,
                  qvu_DecodedPicture* out) {
  out->bitmap = static_cast<uint8_t*>(qvu_AllocPictureBuffer(size_t{width} * height * 2, "qvu_DepackPict bitmap"));
  if (!out->bitmap) return false;
  out->depth = 16;
  out->rowBytes = static_cast<uint16_t>(width * 2);
  // Stored rows are padded and output rows are not: 5 pixels at 24 bits take 15 bytes, but the
  // stride is 16.
  const uint64_t stride = storedRowBytes(width, h.bitCount);
  const bool topDown = h.height < 0;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* src = bytes + h.pixelPos + stride * (topDown ? y : height - 1 - y);
    uint16_t* dst = reinterpret_cast<uint16_t*>(out->bitmap + size_t{out->rowBytes} * y);
    switch (h.bitCount) {
      case 16:
        for (uint32_t x = 0; x < width; ++x) dst[x] = qvu_PixelFrom555(qvu_ReadLE16(src + x * 2));
        break;
      case 24:
        for (uint32_t x = 0; x < width; ++x, src += 3) dst[x] = qvu_PixelFromRGB8(src[2], src[1], src[0]);
        break;
      // Only 32 bits can arrive here, as DepackWinBMP lets no other depth through; the fourth byte
      // of each pixel is skipped.
      default:
        for (uint32_t x = 0; x < width; ++x, src += 4) dst[x] = qvu_PixelFromRGB8(src[2], src[1], src[0]);
        break;
    }
  }
  return true;
}

}  // namespace

bool ParseBMPHeader(const uint8_t* bytes, uint32_t length, bool withFileHeader, qvu_BMPHeader* h) {
  std::memset(h, 0, sizeof *h);
  const uint32_t infoAt = withFileHeader ? kFileHeaderSize : 0;
  // Data too short for the headers returns false with the structure zeroed and no error reported.
  if (length < infoAt + kInfoHeaderSize) return false;
  if (withFileHeader) {
    h->signature[0] = bytes[0];
    h->signature[1] = bytes[1];
    h->fileSize = qvu_ReadLE32(bytes + 2);
    h->pixelOffset = qvu_ReadLE32(bytes + 10);
  } else {
    // Without a file header the signature and size are filled in, so that CheckBMPHeader accepts
    // both forms.
    h->signature[0] = 'B';
    h->signature[1] = 'M';
    h->fileSize = length;
    h->pixelOffset = 0;
  }
  const uint8_t* info = bytes + infoAt;
  h->infoSize = qvu_ReadLE32(info);
  h->width = static_cast<int32_t>(qvu_ReadLE32(info + 4));
  h->height = static_cast<int32_t>(qvu_ReadLE32(info + 8));
  h->planes = qvu_ReadLE16(info + 12);
  h->bitCount = qvu_ReadLE16(info + 14);
  h->compression = qvu_ReadLE32(info + 16);
  h->imageSize = qvu_ReadLE32(info + 20);
  h->xPixelsPerMetre = static_cast<int32_t>(qvu_ReadLE32(info + 24));
  h->yPixelsPerMetre = static_cast<int32_t>(qvu_ReadLE32(info + 28));
  h->coloursUsed = qvu_ReadLE32(info + 32);
  h->coloursImportant = qvu_ReadLE32(info + 36);
  // The colour table follows the info header as stored: the longer forms (108 and 124 bytes) carry
  // masks and colour-space fields before it. Shorter sizes keep the 40-byte reading.
  const uint32_t infoBytes = h->infoSize > kInfoHeaderSize ? h->infoSize : kInfoHeaderSize;
  if (withFileHeader) {
    h->tablePos = kFileHeaderSize + uint64_t{infoBytes};
    h->pixelPos = h->pixelOffset;
  } else {
    h->tablePos = infoBytes;
    // The count is made explicit because the pixels follow the table directly: 8 bits with a
    // 40-byte header give 40 + 256 * 4 = 1064.
    if (h->bitCount < 16 && h->coloursUsed == 0) h->coloursUsed = 1u << h->bitCount;
    h->pixelPos = uint64_t{infoBytes} + uint64_t{h->coloursUsed} * 4;
  }
  return true;
}

bool CheckBMPHeader(const qvu_BMPHeader& h, uint32_t length, bool report) {
  // The quiet form only recognises a bitmap: it insists that the stored size equals the length,
  // yet accepts 1-bit and compressed files, which the reporting form refuses.
  if (!report) {
    return h.signature[0] == 'B' && h.signature[1] == 'M' && h.fileSize == length && validBitCount(h.bitCount) &&
           h.compression <= 3;
  }
  if (h.signature[0] != 'B' || h.signature[1] != 'M') return qv_Error(qvu_BadBMPType);
  if (!validBitCount(h.bitCount)) return qv_ErrorInt(qvu_BadBMPBitCount, h.bitCount);
  if (h.compression > 3) return qv_ErrorInt(qvu_BadBMPCompressionType, static_cast<int32_t>(h.compression));
  if (h.bitCount == 1) return qv_ErrorInt(qvu_UnsupportedBMPPixelDepth, h.bitCount);
  if (h.compression != 0) return qv_ErrorInt(qvu_BMPCompressionNotSupported, static_cast<int32_t>(h.compression));
  return true;
}

bool DepackWinBMP(const qvu_BMPHeader& h, const uint8_t* bytes, uint32_t length, qvu_DecodedPicture* out) {
  QV_TRACE("DepackWinBMP");
  if (!CheckBMPHeader(h, length, true)) return false;
  if (h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32) {
    return qv_ErrorInt(qvu_UnsupportedBMPPixelDepth, h.bitCount);
  }
  // Widened before the sign change, because the lowest 32-bit value has no positive counterpart in
  // 32 bits.
  const int64_t height = h.height < 0 ? -int64_t{h.height} : int64_t{h.height};
  // Checked with the depth of the output, not of the file, and before the casts below, which rely
  // on a usable size.
  if (!qvu_CheckPictureSize(h.width, height, h.bitCount <= 8 ? 8 : 16)) return false;
  const uint32_t width = static_cast<uint32_t>(h.width);
  const uint32_t rows = static_cast<uint32_t>(height);

  // Every row must lie inside the data.
  const uint64_t needed = h.pixelPos + storedRowBytes(width, h.bitCount) * rows;
  if (needed > length) return qv_ErrorInt(qvu_UnknownPictureFormat, static_cast<int32_t>(length));

  const bool ok = h.bitCount <= 8 ? decodeIndexed(h, bytes, length, width, rows, out)
                                  : decodeDirect(h, bytes, width, rows, out);
  if (!ok) return false;
  out->width = static_cast<uint16_t>(width);
  out->height = static_cast<uint16_t>(rows);
  return true;
}
