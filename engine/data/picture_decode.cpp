/*
 * Turns picture bytes of a given or guessed type into one decoded bitmap. The settling step fixes
 * the type and checks the BMP or PICT headers, and the calls that prepare, measure or decode a
 * picture all work from the record it fills. A decode first rebuilds the shared channel tables
 * from the preferences, because the 16-bit pixel conversions read them, then passes the record to
 * the decoder for its type. Results reach the caller only after that decoder succeeds.
 */
#include "engine/data/picture_decode.h"

#include <cstdlib>
#include <cstring>

#include "engine/data/bmp.h"
#include "engine/base/errors.h"
#include "engine/data/jpeg.h"
#include "engine/base/memory.h"
#include "engine/data/pict.h"
#include "engine/data/picture_decode_pixels.h"

qvu_DepackPrefsRecord qvu_DepackPrefs;
// Derived from qvu_DepackPrefs; a changed mask has no effect here until PrepareJpegMaskShifts runs
// again.
qvu_MaskShifts gMaskShifts;

namespace {

constexpr uint32_t kMacHeaderSize = 512;

// The length of the run of one-bits from the mask's highest set bit downward.
int runFromTop(uint32_t mask) {
  // A zero mask has no bit to stop the search below, which would go on to shift by a negative
  // count.
  if (mask == 0) return 0;
  int top = 31;
  while (!(mask & (1u << top))) --top;
  // For 0x03E0 top is 9 here and the count ends at 5.
  int bits = 0;
  while (top >= 0 && (mask & (1u << top))) {
    ++bits;
    --top;
  }
  return bits;
}

int highestBit(uint32_t mask) {
  int top = 31;
  while (top > 0 && !(mask & (1u << top))) --top;
  return top;
}

// A mask that is not one run of 4 to 8 bits inside the low 16 bits.
bool badMask(uint32_t mask) {
  const int bits = runFromTop(mask);
  return bits < 4 || bits > 8 || mask > 0xFFFF;
}

// The headers of the settled type, for the decoders.
struct SettledPicture {
  int16_t type;
  // Points into the caller's buffer, 512 bytes in when a PICT was found behind a file header.
  const uint8_t* bytes;
  uint32_t length;
  // Each header is filled only for its own type; a JPEG fills neither.
  qvu_BMPHeader bmp;
  qvu_PICTHeader pict;
};

bool startsWithBM(const uint8_t* bytes, uint32_t length) { return length >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

bool settle(int16_t type, const uint8_t* bytes, uint32_t length, SettledPicture* s) {
  if (type < 0 || type > 4) return qv_ErrorInt(qvu_UnknownPictureFormat, type);
  if (type == qvu_kPictTypeGuess) {
    type = qvu_GuessPictureFileType(bytes, length);
    if (type < 0) return qv_ErrorInt(qvu_UnknownPictureFormat, type);
  }
  s->type = type;
  s->bytes = bytes;
  s->length = length;
  if (type == qvu_kPictTypeBMP || type == qvu_kPictTypeBMP2) {
    if (!ParseBMPHeader(bytes, length, startsWithBM(bytes, length), &s->bmp)) {
      return qv_ErrorInt(qvu_UnknownPictureFormat, static_cast<int32_t>(length));
    }
    return CheckBMPHeader(s->bmp, length, true);
  }
  if (type == qvu_kPictTypePICT) {
    FillPICTHeader(bytes, length, &s->pict);
    // The quiet check lets a failure at byte 0 pass unreported, so the second position can still
    // be tried.
    if (CheckPICTHeader(s->pict, false)) return true;
    // A version-2 picture at byte 0 whose opcodes went wrong is reported as such.
    const bool versionTwoAtStart = s->pict.version == 0x02FF;
    if (length > kMacHeaderSize) {
      // This overwrites s->pict, so the version seen at byte 0 had to be saved first.
      FillPICTHeader(bytes + kMacHeaderSize, length - kMacHeaderSize, &s->pict);
      if (CheckPICTHeader(s->pict, false)) {
        // Positions in the header count from the shifted start, so the decoder needs the shifted
        // bytes and length too.
        s->bytes = bytes + kMacHeaderSize;
        s->length = length - kMacHeaderSize;
        return true;
      }
    }
    if (versionTwoAtStart) return qv_Error(qvu_UnknownMacPICTOpcode);
    return qv_ErrorInt(qvu_UnknownPictureFormat, type);
  }
  return true;  // JPEG: libjpeg reads its own headers
}

}  // namespace

void qvu_FreeDecodedPicture(qvu_DecodedPicture* picture) {
  std::free(picture->bitmap);
  std::free(picture->palette);
  *picture = qvu_DecodedPicture{};
}

// A size of 0 asks for one byte, since malloc(0) may return null and callers take null as failure.
void* qvu_AllocPictureBuffer(size_t size, const char* name) { return qv_AllocNamedBuffer(size == 0 ? 1 : size, name); }

qvu_PaletteEntry* qvu_NewPalette() {
  auto* palette = static_cast<qvu_PaletteEntry*>(
      qvu_AllocPictureBuffer(sizeof(qvu_PaletteEntry) * qvu_kPaletteEntries, "qvu_DepackPict palette"));
  if (!palette) return nullptr;
  // A file may define fewer than 256 colours; decoders overwrite just the entries it has.
  for (int i = 0; i < qvu_kPaletteEntries; ++i) palette[i] = {0, 0, 0, 0xFFFF};
  return palette;
}

bool qvu_CheckPictureSize(int64_t width, int64_t height, int depth) {
  const int64_t bytesPerPixel = depth / 8;
  // Row bytes must fit 16 bits as well: at depth 16 the widest row is 32767 pixels, 65534 bytes.
  if (width <= 0 || width > 0xFFFF || width * bytesPerPixel > 0xFFFF) {
    return qv_ErrorInt(qvu_ZeroWidthPict, static_cast<int32_t>(width));
  }
  if (height <= 0 || height > 0xFFFF) return qv_ErrorInt(qvu_ZeroHeightPict, static_cast<int32_t>(height));
  return true;
}

bool PrepareJpegMaskShifts() {
  const uint32_t masks[3] = {qvu_DepackPrefs.redMask, qvu_DepackPrefs.greenMask, qvu_DepackPrefs.blueMask};
  // All three masks are checked before any table changes, so a bad one leaves the earlier tables
  // whole.
  for (uint32_t mask : masks) {
    if (badMask(mask)) return qv_ErrorInt(qvu_illegalDepackPrefsRGBMask, static_cast<int32_t>(mask));
  }
  for (int c = 0; c < 3; ++c) {
    const int bits = runFromTop(masks[c]);
    // Green 0x03E0 has highest bit 9 and 5 bits, so its lowest bit is 5.
    const int low = highestBit(masks[c]) - bits + 1;
    gMaskShifts.bits[c] = static_cast<uint8_t>(bits);
    gMaskShifts.lowBit[c] = static_cast<uint8_t>(low);
    // With that mask 255 becomes 31, then 0x03E0.
    for (int v = 0; v < 256; ++v) gMaskShifts.from8[c][v] = static_cast<uint16_t>((v >> (8 - bits)) << low);
    // Going through the top of a 16-bit word also serves masks wider than 5 bits: with 0x07E0, 31
    // becomes 62, then 0x07C0.
    for (int v = 0; v < 32; ++v) gMaskShifts.from5[c][v] = static_cast<uint16_t>(((v << 11) >> (16 - bits)) << low);
  }
  return true;
}

int16_t qvu_GuessPictureFileType(const uint8_t* bytes, uint32_t length) {
  QV_TRACE("qvu_GuessPictureFileType");
  if (!bytes) return qvu_kPictTypeUnknown;
  qvu_BMPHeader bmp;
  // The check runs only when parsing succeeded, so an unparsed header is not judged.
  if (ParseBMPHeader(bytes, length, true, &bmp) && CheckBMPHeader(bmp, length, false)) return qvu_kPictTypeBMP;
  qvu_PICTHeader pict;
  FillPICTHeader(bytes, length, &pict);
  if (CheckPICTHeader(pict, false)) return qvu_kPictTypePICT;
  if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return qvu_kPictTypeJPEG;
  if (ParseBMPHeader(bytes, length, false, &bmp) && CheckBMPHeader(bmp, length, false)) return qvu_kPictTypeBMP;
  if (length > kMacHeaderSize) {
    FillPICTHeader(bytes + kMacHeaderSize, length - kMacHeaderSize, &pict);
    // Only the type is returned, not the 512-byte offset, so settle has to find the shifted header
    // again.
    if (CheckPICTHeader(pict, false)) return qvu_kPictTypePICT;
  }
  return qvu_kPictTypeUnknown;
}

bool qvu_PreparePictType(int16_t* type, const uint8_t** bytes, uint32_t* length) {
  QV_TRACE("qvu_PreparePictType");
  QV_REQUIRE_PTRS(false, type, bytes, length);
  // Tests the pointer stored in *bytes, which can be read only once bytes itself has passed.
  QV_REQUIRE_PTRS(false, *bytes);
  SettledPicture s;
  // On failure the caller's three values stay as they were. On success *bytes may point inside the
  // buffer, so the caller must keep the original pointer for freeing it.
  if (!settle(*type, *bytes, *length, &s)) return false;
  *type = s.type;
  *bytes = s.bytes;
  *length = s.length;
  return true;
}

static int16_t storedSize(int16_t type, const uint8_t* bytes, uint32_t length, bool wantWidth) {
  QV_REQUIRE_PTRS(0, bytes);
  SettledPicture s;
  if (!settle(type, bytes, length, &s)) return 0;
  if (s.type == qvu_kPictTypeBMP || s.type == qvu_kPictTypeBMP2) {
    return static_cast<int16_t>(wantWidth ? s.bmp.width : s.bmp.height);
  }
  if (s.type == qvu_kPictTypePICT) return wantWidth ? s.pict.frameRight : s.pict.frameBottom;
  // Only a JPEG gets this far: settle accepts it without reading a size.
  qv_ErrorInt(qvu_UnknownPictureFormat, s.type);
  return 0;
}

int16_t qvu_GetPictFileWidth(int16_t type, const uint8_t* bytes, uint32_t length) {
  QV_TRACE("qvu_GetPictFileWidth");
  return storedSize(type, bytes, length, true);
}

int16_t qvu_GetPictFileHeight(int16_t type, const uint8_t* bytes, uint32_t length) {
  QV_TRACE("qvu_GetPictFileHeight");
  return storedSize(type, bytes, length, false);
}

bool qvu_DepackPict(int16_t type, const uint8_t* bytes, uint32_t length, uint8_t** bitmap, uint16_t* width,
                    uint16_t* height, uint16_t* rowBytes, uint16_t* depth, qvu_PaletteEntry** palette,
                    int16_t* colourCount) {
  QV_TRACE("qvu_DepackPict");
  QV_REQUIRE_PTRS(false, bytes, bitmap, width, height, rowBytes, depth, palette, colourCount);
  // Runs on every decode, so new preferences take effect, and a bad mask fails even a picture that
  // would come out 8-bit.
  if (!PrepareJpegMaskShifts()) return false;
  QV_CALL(qv_CheckAllPointers(false), false);
  SettledPicture s;
  if (!settle(type, bytes, length, &s)) return false;

  qvu_DecodedPicture picture;
  bool ok = false;
  switch (s.type) {
    case qvu_kPictTypeBMP:
    case qvu_kPictTypeBMP2:
      ok = DepackWinBMP(s.bmp, s.bytes, s.length, &picture);
      break;
    case qvu_kPictTypePICT:
      ok = DepackMacPICT(s.pict, s.bytes, s.length, &picture);
      break;
    // settle lets only types 0 to 4 through and replaces the guess, which leaves JPEG here.
    default:
      ok = DepackJPEG(s.bytes, s.length, &picture);
      break;
  }
  if (!ok) {
    // A decoder can fail with buffers already attached, as DepackMacPICT does when the size check
    // follows its palette allocation; they are released here.
    qvu_FreeDecodedPicture(&picture);
    return false;
  }
  *bitmap = picture.bitmap;
  *width = picture.width;
  *height = picture.height;
  *rowBytes = picture.rowBytes;
  *depth = picture.depth;
  *palette = picture.palette;
  *colourCount = picture.colourCount;
  return true;
}
