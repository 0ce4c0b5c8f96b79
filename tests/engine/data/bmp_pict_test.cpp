// BMP and PICT decoding: generated pictures of every supported layout decode exactly in both display
// masks; broken headers, truncations and bad runs are refused with their codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/memory.h"
#include "tests/doubles/game_doubles.h"
#include "tests/engine/support/picture_test_support.h"
#include "tools/pictures/picture_writers.h"

namespace {

namespace pw = tools::pictures;
using namespace picture_test;

// Both ends of a test reset the same three things: the game doubles, the depack preferences and
// the forced allocation failure. Masks set by useMasks or a countdown that a stopped test left
// running therefore cannot reach the next test.
class PictureDecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qvu_DepackPrefs = qvu_DepackPrefsRecord{};
    qv_FailAllocationAfter(0);
  }
  void TearDown() override {
    qv_FailAllocationAfter(0);
    qvu_DepackPrefs = qvu_DepackPrefsRecord{};
    game_doubles::resetGameDoubles();
  }
};

// The wanted pixel is worked out again from the source image rather than read from a stored
// picture. With fiveBitSource the file held only five bits a channel, so the colour goes through
// to555 first; otherwise the full eight bits are scaled to the masks. An ASSERT here leaves this
// helper only, and the calling test goes on.
void expectTrueColour(const Decoded& d, const pw::Image& image, const Masks& m, bool fiveBitSource) {
  ASSERT_TRUE(d.ok) << "code " << d.code;
  // The sizes are asserted before the pixel loops because those loops index the decoded pixels
  // with the image's width and height.
  ASSERT_EQ(d.width, image.width);
  ASSERT_EQ(d.height, image.height);
  EXPECT_EQ(d.depth, 16);
  // Decoded rows carry no padding: a picture 3 pixels wide has 6 bytes a row here, although its
  // 24-bit file row takes 12.
  EXPECT_EQ(d.rowBytes, image.width * 2);
  EXPECT_TRUE(d.palette.empty());
  EXPECT_EQ(d.colourCount, 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const pw::Rgb& c = image.at(x, y);
      const uint16_t want = fiveBitSource ? expected555(m, pw::to555(c)) : expectedRgb(m, c.r, c.g, c.b);
      ASSERT_EQ(d.pixel16(x, y), want) << "pixel " << x << "," << y << " masks " << m.name;
    }
  }
}

// Checks an 8-bit result whatever the bit count of the file. The palette must have 256 entries
// even when the file defines fewer, and colourCount tells how many the file defined.
void expectIndexed(const Decoded& d, const pw::IndexedImage& image, int definedEntries, bool pictPalette) {
  ASSERT_TRUE(d.ok) << "code " << d.code;
  ASSERT_EQ(d.width, image.width);
  ASSERT_EQ(d.height, image.height);
  EXPECT_EQ(d.depth, 8);
  EXPECT_EQ(d.rowBytes, image.width);
  EXPECT_EQ(d.colourCount, definedEntries);
  ASSERT_EQ(d.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    // An entry past definedEntries, or past the end of the image's own palette, must be black. The
    // second bound matters when a file claims more colours than the image has, such as 16 defined
    // and 7 supplied.
    const pw::Rgb c = i < static_cast<int>(image.palette.size()) && i < definedEntries ? image.palette[i] : pw::Rgb{};
    // The two formats widen a palette byte differently. For 0xAB, times 257 gives 0xABAB (PICT)
    // and times 256 gives 0xAB00 (BMP), so full white is 0xFFFF in one and 0xFF00 in the other.
    const int scale = pictPalette ? 257 : 256;
    EXPECT_EQ(d.palette[i].red, c.r * scale) << i;
    EXPECT_EQ(d.palette[i].green, c.g * scale) << i;
    EXPECT_EQ(d.palette[i].blue, c.b * scale) << i;
    EXPECT_EQ(d.palette[i].alpha, 0xFFFF) << i;
  }
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      ASSERT_EQ(d.pixel8(x, y), image.indices[static_cast<size_t>(y) * image.width + x]) << x << "," << y;
    }
  }
}

// ---- BMP --------------------------------------------------------------------------------------------

struct BmpCase {
  const char* name;
  // A value of 16 or more takes the true-colour path in the test; smaller values take the indexed
  // path and use colours.
  int bits;
  int width, height;
  pw::BmpLayout layout;
  int colours;  // indexed only
};

// Below 32 bits each width gives a row whose length is not a multiple of four, so a decoder that
// forgets the padding shifts the later rows. Examples are 5 pixels of 16 bits (10 bytes, stored as
// 12) and 13 pixels of 8 bits (stored as 16). The 4-bit cases of width 9 also end in a half-used
// byte.
const BmpCase kBmpCases[] = {
    {"24-bit 3x2 bottom-up", 24, 3, 2, {}, 0},
    {"24-bit top-down", 24, 5, 3, {.topDown = true}, 0},
    {"24-bit headerless", 24, 6, 4, {.fileHeader = false}, 0},
    {"32-bit bottom-up", 32, 7, 4, {}, 0},
    {"32-bit top-down", 32, 7, 4, {.topDown = true}, 0},
    {"16-bit", 16, 5, 3, {}, 0},
    {"16-bit top-down headerless", 16, 9, 2, {.topDown = true, .fileHeader = false}, 0},
    {"8-bit 16 colours used", 8, 11, 5, {}, 16},
    {"8-bit colours used 0", 8, 11, 5, {.coloursUsedZero = true}, 200},
    {"8-bit headerless top-down", 8, 13, 3, {.topDown = true, .fileHeader = false}, 40},
    {"4-bit width 9", 4, 9, 4, {}, 16},
    {"4-bit colours used 0 headerless", 4, 9, 4, {.fileHeader = false, .coloursUsedZero = true}, 7},
};

TEST_F(PictureDecodeTest, BmpLayoutsDecodeExactlyInBothMasks) {
  for (const BmpCase& c : kBmpCases) {
    SCOPED_TRACE(c.name);
    for (const Masks* m : {&k555, &k565}) {
      // The masks must be set before decoding, and the expected pixels are computed from the same
      // set, so the two sides cannot drift apart.
      useMasks(*m);
      if (c.bits >= 16) {
        const pw::Image image = pw::testImage(c.width, c.height, 3);
        const auto bytes = pw::writeBmp(image, c.bits, c.layout);
        // Guessing the type and naming it either way must give the same pixels, also for the cases
        // stored without a file header.
        for (int16_t type : {qvu_kPictTypeGuess, qvu_kPictTypeBMP, qvu_kPictTypeBMP2}) {
          expectTrueColour(decode(type, bytes), image, *m, c.bits == 16);
        }
      } else {
        const pw::IndexedImage image = pw::testIndexedImage(c.width, c.height, c.colours, 5);
        const auto bytes = pw::writeIndexedBmp(image, c.bits, c.layout);
        // A colours used field of 0 stands for the full table of the bit count: the 8-bit case
        // with 200 colours counts as 256, and the 4-bit case with 7 counts as 16.
        const int defined = c.layout.coloursUsedZero ? (1 << c.bits) : c.colours;
        expectIndexed(decode(qvu_kPictTypeGuess, bytes), image, defined, false);
        expectIndexed(decode(qvu_kPictTypeBMP, bytes), image, defined, false);
      }
    }
  }
}

TEST_F(PictureDecodeTest, BmpRowsArePaddedToFourBytes) {
  // 24-bit, 3 pixels: 9 bytes and 3 padding bytes a row; 4-bit, 9 pixels: 5 bytes and 3 padding.
  const auto rgb = pw::writeBmp(pw::testImage(3, 2), 24);
  // 54 is the 14-byte file header plus the 40-byte information header, so the whole file is 54 +
  // 24 = 78 bytes.
  EXPECT_EQ(rgb.size(), 54u + 2 * 12);
  const auto nibbles = pw::writeIndexedBmp(pw::testIndexedImage(9, 4, 16), 4);
  // The table takes 16 entries of 4 bytes and each of the 4 rows takes 8 bytes: 54 + 64 + 32 =
  // 150.
  EXPECT_EQ(nibbles.size(), 54u + 16 * 4 + 4 * 8);
  // The decoded row is 3 pixels of 2 bytes; the file's padding is not carried over.
  EXPECT_EQ(decode(qvu_kPictTypeGuess, rgb).rowBytes, 6);
}

// With 5, 6 and 5 bits, one step of a channel is 8, 4 and 8 in the source bytes. This pins down
// both the shift of each channel and its place in the pixel.
TEST_F(PictureDecodeTest, FullWhiteAndTheSmallestStepsLandInTheMasks) {
  qvu_DepackPrefs.redMask = 0xF800;
  qvu_DepackPrefs.greenMask = 0x07E0;
  qvu_DepackPrefs.blueMask = 0x001F;
  pw::Image image = pw::testImage(2, 1);
  image.at(0, 0) = {255, 255, 255};
  image.at(1, 0) = {8, 4, 8};
  const Decoded d = decode(qvu_kPictTypeGuess, pw::writeBmp(image, 24));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixel16(0, 0), 0xFFFF);
  // Red 8 >> 3 = 1 lands at bit 11 (0x0800), green 4 >> 2 = 1 at bit 5 (0x0020) and blue 8 >> 3 =
  // 1 at bit 0, together 0x0821.
  EXPECT_EQ(d.pixel16(1, 0), 0x0821);
}

// Byte surgery on a file-headered BMP: field offsets from the start of the file.
void putLE32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  // BMP numbers are stored low byte first, so 70000 (0x00011170) becomes 70 11 01 00. There is no
  // bounds check: at + 4 must lie within the vector.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void putLE16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

struct BmpBreak {
  const char* name;
  int16_t type;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  void (*apply)(std::vector<uint8_t>&);
  int16_t code;
};

// Each entry damages a valid 8 x 6 picture of 8 bits. A width of 40000 at 16 bits needs 80000
// bytes a row, which does not fit the 16-bit rowBytes. A height of 60 needs 480 bytes of pixels
// where 48 are present. The most negative height has no positive counterpart in 32 bits, so it
// cannot be read as a top-down height.
const BmpBreak kBmpBreaks[] = {
    {"bit count 7", qvu_kPictTypeBMP, [](std::vector<uint8_t>& b) { putLE16(b, 28, 7); }, qvu_BadBMPBitCount},
    {"compression 5", qvu_kPictTypeBMP, [](std::vector<uint8_t>& b) { putLE32(b, 30, 5); }, qvu_BadBMPCompressionType},
    {"run-length compressed", qvu_kPictTypeGuess, [](std::vector<uint8_t>& b) { putLE32(b, 30, 1); },
     qvu_BMPCompressionNotSupported},
    {"width 0", qvu_kPictTypeGuess, [](std::vector<uint8_t>& b) { putLE32(b, 18, 0); }, qvu_ZeroWidthPict},
    {"negative width", qvu_kPictTypeGuess, [](std::vector<uint8_t>& b) { putLE32(b, 18, static_cast<uint32_t>(-4)); },
     qvu_ZeroWidthPict},
    {"width above 65535", qvu_kPictTypeGuess, [](std::vector<uint8_t>& b) { putLE32(b, 18, 70000); }, qvu_ZeroWidthPict},
    {"16-bit row bytes past 65535", qvu_kPictTypeGuess,
     [](std::vector<uint8_t>& b) { putLE16(b, 28, 16); putLE32(b, 18, 40000); }, qvu_ZeroWidthPict},
    {"height 0", qvu_kPictTypeGuess, [](std::vector<uint8_t>& b) { putLE32(b, 22, 0); }, qvu_ZeroHeightPict},
    {"height above 65535", qvu_kPictTypeGuess, [](std::vector<uint8_t>& b) { putLE32(b, 22, 70000); }, qvu_ZeroHeightPict},
    {"most negative height", qvu_kPictTypeGuess, [](std::vector<uint8_t>& b) { putLE32(b, 22, 0x80000000u); },
     qvu_ZeroHeightPict},
    {"more rows than data", qvu_kPictTypeGuess, [](std::vector<uint8_t>& b) { putLE32(b, 22, 60); },
     qvu_UnknownPictureFormat},
    {"pixel offset past the end", qvu_kPictTypeGuess, [](std::vector<uint8_t>& b) { putLE32(b, 10, 0xFFFFFFF0u); },
     qvu_UnknownPictureFormat},
    {"300 colours used", qvu_kPictTypeGuess, [](std::vector<uint8_t>& b) { putLE32(b, 46, 300); },
     qvu_UnknownPictureFormat},
};

TEST_F(PictureDecodeTest, BrokenBmpHeadersAreRefusedWithTheirCodes) {
  const auto indexed = pw::writeIndexedBmp(pw::testIndexedImage(8, 6, 16), 8);
  for (const BmpBreak& c : kBmpBreaks) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each break keeps the damage from adding up, so a code belongs to one entry
    // alone.
    std::vector<uint8_t> bytes = indexed;
    c.apply(bytes);
    const Decoded d = decode(c.type, bytes);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.code, c.code);
  }
}

// The guess looks at less than the decoder does: it names the file a BMP, and the decoder then
// refuses the depth with its own code instead of calling the format unknown.
TEST_F(PictureDecodeTest, OneBitBmpIsGuessedAndThenRefused) {
  const auto bytes = pw::writeIndexedBmp(pw::testIndexedImage(16, 4, 2), 1);
  EXPECT_EQ(qvu_GuessPictureFileType(bytes.data(), static_cast<uint32_t>(bytes.size())), qvu_kPictTypeBMP);
  EXPECT_EQ(decode(qvu_kPictTypeGuess, bytes).code, qvu_UnsupportedBMPPixelDepth);
}

TEST_F(PictureDecodeTest, BmpWhoseFileSizeFieldDiffersIsNotGuessed) {
  auto bytes = pw::writeBmp(pw::testImage(4, 4), 24);
  // Offset 2 holds the file's own length; being off by a single byte is enough to make the guess
  // fail.
  putLE32(bytes, 2, static_cast<uint32_t>(bytes.size() + 1));
  EXPECT_EQ(qvu_GuessPictureFileType(bytes.data(), static_cast<uint32_t>(bytes.size())), qvu_kPictTypeUnknown);
  // Named as a BMP it still decodes: the size field is only the guess's test.
  EXPECT_TRUE(decode(qvu_kPictTypeBMP, bytes).ok);
}

TEST_F(PictureDecodeTest, StoredWidthAndHeightAreReportedAsStored) {
  const auto bytes = pw::writeBmp(pw::testImage(5, 3), 24, {.topDown = true});
  EXPECT_EQ(qvu_GetPictFileWidth(qvu_kPictTypeGuess, bytes.data(), static_cast<uint32_t>(bytes.size())), 5);
  // A top-down BMP stores its height as a negative number and this call passes the sign on, while
  // a decode of the same layout reports a positive height.
  EXPECT_EQ(qvu_GetPictFileHeight(qvu_kPictTypeGuess, bytes.data(), static_cast<uint32_t>(bytes.size())), -3);
  // The picture data starts behind a 512-byte header here, so the right answers also show that the
  // size calls skip it.
  const auto pict = pw::writePict16(pw::testImage(7, 2), {.macHeader = true});
  EXPECT_EQ(qvu_GetPictFileWidth(qvu_kPictTypePICT, pict.data(), static_cast<uint32_t>(pict.size())), 7);
  EXPECT_EQ(qvu_GetPictFileHeight(qvu_kPictTypePICT, pict.data(), static_cast<uint32_t>(pict.size())), 2);
  // The negative height above is a result and not a failure, so no code may have been set.
  EXPECT_EQ(gErrorCode, 0);
}

// ---- PICT -------------------------------------------------------------------------------------------

struct PictCase {
  const char* name;
  int pixelSize;  // 1, 2, 4, 8 indexed; 16; 32
  int width, height;
  pw::PictLayout layout;
};

// The word count cases have rows of 300, 260 and 360 bytes, above the 250 at which PICT row counts
// grow from one byte to two. The 1, 2 and 4-bit widths end inside a byte: 21 pixels of 1 bit, for
// instance, fill two bytes and five bits of a third.
const PictCase kPictCases[] = {
    {"1-bit packed", 1, 21, 5, {}},
    {"2-bit packed", 2, 19, 5, {}},
    {"4-bit packed", 4, 17, 6, {.macHeader = true}},
    {"8-bit packed", 8, 33, 7, {}},
    {"8-bit packed, word counts", 8, 300, 4, {}},
    {"8-bit unpacked", 8, 9, 3, {.unpacked = true}},
    {"16-bit runs", 16, 37, 6, {}},
    {"16-bit runs, word counts", 16, 130, 3, {.macHeader = true}},
    {"16-bit unpacked", 16, 7, 3, {.unpacked = true}},
    {"32-bit planes", 32, 20, 5, {}},
    {"32-bit planes, word counts", 32, 90, 3, {.macHeader = true}},
};

// Fills just one of the two outputs: indexed for pixel sizes up to 8, image for 16 and 32. The
// caller must make the same choice when it compares, since the other one keeps its old contents.
// The table is always full, for example 16 colours at 4 bits.
std::vector<uint8_t> writePictCase(const PictCase& c, pw::Image* image, pw::IndexedImage* indexed) {
  if (c.pixelSize <= 8) {
    *indexed = pw::testIndexedImage(c.width, c.height, 1 << c.pixelSize, 9);
    return pw::writePict(*indexed, c.pixelSize, c.layout);
  }
  *image = pw::testImage(c.width, c.height, 11);
  return c.pixelSize == 16 ? pw::writePict16(*image, c.layout) : pw::writePict32(*image, c.layout);
}

TEST_F(PictureDecodeTest, PictLayoutsDecodeExactlyInBothMasks) {
  for (const PictCase& c : kPictCases) {
    SCOPED_TRACE(c.name);
    pw::Image image;
    pw::IndexedImage indexed;
    const auto bytes = writePictCase(c, &image, &indexed);
    EXPECT_EQ(qvu_GuessPictureFileType(bytes.data(), static_cast<uint32_t>(bytes.size())), qvu_kPictTypePICT);
    for (const Masks* m : {&k555, &k565}) {
      useMasks(*m);
      for (int16_t type : {qvu_kPictTypeGuess, qvu_kPictTypePICT}) {
        const Decoded d = decode(type, bytes);
        if (c.pixelSize <= 8) {
          // The last argument selects the PICT palette scale of 257.
          expectIndexed(d, indexed, 1 << c.pixelSize, true);
        } else {
          expectTrueColour(d, image, *m, c.pixelSize == 16);
        }
      }
    }
  }
}

// Positions in a picture made by the writer (no Macintosh header): the frame, the version, the
// pixel opcode and its pixel map.
constexpr size_t kFrameBottom = 6, kFrameRight = 8, kVersion = 12;
// The sum is 54. Its first 10 bytes are a 2-byte size and the 8-byte frame (top, left, bottom,
// right), which is why the bottom sits at 6 and the right edge at 8. If the writer puts anything
// else before the pixels, this and the offsets built on it must change too.
constexpr size_t kPixelOpcode = 10 + 4 + 26 + 2 + 12;  // frame, version, header op, highlight, clip region
// PICT numbers are stored high byte first, the reverse of the BMP helpers above.
void putBE16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void putBE32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  putBE16(b, at, static_cast<uint16_t>(v >> 16));
  putBE16(b, at + 2, static_cast<uint16_t>(v));
}
// Pixel map fields after opcode 0x0098 (row bytes, bounds, version first).
constexpr size_t kPackType = kPixelOpcode + 2 + 2 + 8 + 2;
// 68 + 2 + 4 = 74: past the pack type itself and the 4-byte pack size.
constexpr size_t kHRes = kPackType + 2 + 4;
// 74 + 8 + 2 = 84: past both 4-byte resolutions and the 2-byte pixel type.
constexpr size_t kPixelSize = kHRes + 8 + 2;
// 84 + 24 = 108: past the rest of the pixel map, then the colour table's 4-byte seed and 2-byte
// flags.
constexpr size_t kTableSize = kPixelSize + 6 + 12 + 4 + 2;

struct PictBreak {
  const char* name;
  void (*apply)(std::vector<uint8_t>&);
  int16_t code;
};

// The resolution is a 16.16 fixed-point number, hence 300 shifted into the upper half. A right
// edge of 0xFFF0 reads as -16 when signed. The size breaks touch the frame alone, so 40 rows or
// 200 pixels are asked of data packed as 6 rows of 24. At 8 bytes an entry, a table size of 9999
// needs about 80000 bytes.
const PictBreak kPictBreaks[] = {
    {"version 1", [](std::vector<uint8_t>& b) { putBE16(b, kVersion, 0x0101); }, qvu_UnknownPictureFormat},
    {"unknown opcode", [](std::vector<uint8_t>& b) { putBE16(b, kPixelOpcode, 0x0071); }, qvu_UnknownMacPICTOpcode},
    {"300 dpi", [](std::vector<uint8_t>& b) { putBE32(b, kHRes, 300u << 16); }, qvu_BadMacPICTDPI},
    {"pixel size 24", [](std::vector<uint8_t>& b) { putBE16(b, kPixelSize, 24); }, qvu_UnsupportedPICTPixelDepth},
    {"pixel size 3", [](std::vector<uint8_t>& b) { putBE16(b, kPixelSize, 3); }, qvu_UnsupportedPICTPixelDepth},
    {"pack type 2", [](std::vector<uint8_t>& b) { putBE16(b, kPackType, 2); }, qvu_UnsupportedPICTPackingFormat},
    {"16-bit runs on indexed pixels", [](std::vector<uint8_t>& b) { putBE16(b, kPackType, 3); },
     qvu_UnsupportedPICTPackingFormat},
    {"width 0", [](std::vector<uint8_t>& b) { putBE16(b, kFrameRight, 0); }, qvu_ZeroWidthPict},
    {"negative width", [](std::vector<uint8_t>& b) { putBE16(b, kFrameRight, 0xFFF0); }, qvu_ZeroWidthPict},
    {"height 0", [](std::vector<uint8_t>& b) { putBE16(b, kFrameBottom, 0); }, qvu_ZeroHeightPict},
    {"more rows than data", [](std::vector<uint8_t>& b) { putBE16(b, kFrameBottom, 40); }, qvu_UnknownPictureFormat},
    {"wider rows than packed", [](std::vector<uint8_t>& b) { putBE16(b, kFrameRight, 200); }, qvu_UnknownPictureFormat},
    {"colour table past the data", [](std::vector<uint8_t>& b) { putBE16(b, kTableSize, 9999); },
     qvu_UnknownMacPICTOpcode},
};

TEST_F(PictureDecodeTest, BrokenPictHeadersAreRefusedWithTheirCodes) {
  const auto packed = pw::writePict(pw::testIndexedImage(24, 6, 256, 2), 8);
  // Checks that the computed offsets really point at the opcode's low byte. Without this, a change
  // in the writer would let the breaks below hit other fields and fail for the wrong reason.
  ASSERT_EQ(packed[kPixelOpcode + 1], 0x98);
  for (const PictBreak& c : kPictBreaks) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = packed;
    c.apply(bytes);
    const Decoded d = decode(qvu_kPictTypePICT, bytes);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.code, c.code);
  }
}

TEST_F(PictureDecodeTest, ColourTablesOfMoreThan256EntriesAreRefused) {
  pw::IndexedImage image = pw::testIndexedImage(16, 4, 256, 3);
  // The added entries are black and no pixel refers to them, so the length of the table is the one
  // thing wrong. Eight-bit pixels can reach 256 entries at most.
  image.palette.resize(300);
  const auto bytes = pw::writePict(image, 8);
  const Decoded d = decode(qvu_kPictTypeGuess, bytes);
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.code, qvu_UnknownPictureFormat);
}

TEST_F(PictureDecodeTest, UnpackedPixelsOfFourBitsAreNotImplemented) {
  auto bytes = pw::writePict(pw::testIndexedImage(8, 2, 16), 8, {.unpacked = true});
  // The picture is written as unpacked 8-bit and only the pixel size field is changed, which leads
  // the decoder to the unpacked path with a depth it has no code for.
  putBE16(bytes, kPixelSize, 4);
  EXPECT_EQ(decode(qvu_kPictTypePICT, bytes).code, qvu_UnimplementedUnpackedMacPictDepth);
}

// A hand-made 8-bit picture of 4 x 1 pixels (two palette entries) whose one packed row is given.
std::vector<uint8_t> pictWithRow(const std::vector<uint8_t>& row) {
  auto bytes = pw::writePict(pw::testIndexedImage(4, 1, 2), 8);
  // Opcode, row bytes, bounds, pixel map, table (8 + 2 x 8 bytes), rectangles and mode.
  const size_t dataPos = kPixelOpcode + 2 + 2 + 8 + 36 + 8 + 2 * 8 + 18;
  // Cuts off the writer's own packed row and end opcode at byte 144. That position holds only for
  // a table of two entries, as made in the line above.
  bytes.resize(dataPos);
  bytes.insert(bytes.end(), row.begin(), row.end());
  // Opcodes start at even positions. A row of 3 bytes ends at 147, gets one pad byte, and the end
  // opcode 0x00FF then sits at 148.
  if (bytes.size() % 2) bytes.push_back(0);
  bytes.push_back(0x00);
  bytes.push_back(0xFF);
  return bytes;
}

TEST_F(PictureDecodeTest, PackBitsRowsMustFillTheirRowFromTheirOwnBytes) {
  const auto good = pw::packBits(std::vector<uint8_t>{1, 1, 0, 1}.data(), 4);
  // The first byte of a row counts the packed bytes after it, without counting itself; rows this
  // short use a one-byte count.
  std::vector<uint8_t> goodRow{static_cast<uint8_t>(good.size())};
  goodRow.insert(goodRow.end(), good.begin(), good.end());
  // The intact row must decode first. Otherwise the refusals below could come from the hand-made
  // picture around the row.
  ASSERT_TRUE(decode(qvu_kPictTypePICT, pictWithRow(goodRow)).ok);

  const struct {
    const char* name;
    // The count byte comes first, then a control byte n. From 0 up, n means n + 1 literal bytes; a
    // negative n means 1 - n copies of the next byte. So 0xFC (-4) gives 5 copies, 0xFF (-1) gives
    // 2, and 0x03 asks for 4 literals. In the last row the missing bytes are present in the file,
    // so the limit must be the count and not the end of the data.
    std::vector<uint8_t> row;
  } kBad[] = {
      {"repeat run past the row", {2, 0xFC, 1}},          // 5 copies into 4 pixels
      {"copy run past the row", {6, 0x04, 1, 1, 1, 1, 1}},  // 5 literal bytes into 4 pixels
      {"row not filled by its bytes", {2, 0xFF, 1}},       // 2 of 4 pixels
      {"run past its counted bytes", {2, 0x03, 1, 1, 1}},  // literal run of 4 with 1 counted byte
  };
  for (const auto& c : kBad) {
    SCOPED_TRACE(c.name);
    const Decoded d = decode(qvu_kPictTypePICT, pictWithRow(c.row));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.code, qvu_UnknownPictureFormat);
  }
}

TEST_F(PictureDecodeTest, MacintoshHeaderIsOnlyTriedPastByte512) {
  const auto behind = pw::writePict16(pw::testImage(6, 3), {.macHeader = true});
  EXPECT_EQ(qvu_GuessPictureFileType(behind.data(), static_cast<uint32_t>(behind.size())), qvu_kPictTypePICT);
  // At exactly 512 bytes nothing is left behind the header, so the picture there is not looked
  // for.
  EXPECT_EQ(qvu_GuessPictureFileType(behind.data(), 512), qvu_kPictTypeUnknown);
  const uint8_t* bytes = behind.data();
  uint32_t length = static_cast<uint32_t>(behind.size());
  int16_t type = qvu_kPictTypeGuess;
  // All three arguments are read and rewritten: the guess is replaced by the type found, and the
  // pointer and length move past the header. The pointer still points into the caller's buffer,
  // which must therefore outlive its use.
  ASSERT_TRUE(qvu_PreparePictType(&type, &bytes, &length));
  EXPECT_EQ(type, qvu_kPictTypePICT);
  EXPECT_EQ(bytes, behind.data() + 512);
  EXPECT_EQ(length, behind.size() - 512);
}

// ---- Everything the pictures share ------------------------------------------------------------------

std::vector<std::vector<uint8_t>> validFixtures() {
  std::vector<std::vector<uint8_t>> out;
  out.push_back(pw::writeBmp(pw::testImage(5, 3), 24));
  out.push_back(pw::writeBmp(pw::testImage(4, 3), 32, {.fileHeader = false}));
  out.push_back(pw::writeBmp(pw::testImage(3, 3), 16, {.topDown = true}));
  out.push_back(pw::writeIndexedBmp(pw::testIndexedImage(9, 3, 16), 4, {.fileHeader = false}));
  out.push_back(pw::writeIndexedBmp(pw::testIndexedImage(6, 4, 20), 8));
  for (const PictCase& c : kPictCases) {
    // Leaves out the 300, 130 and 90 pixel cases. The truncation test decodes each fixture three
    // times for every length, so its work grows quickly with the size of the picture.
    if (c.width > 40) continue;
    pw::Image image;
    pw::IndexedImage indexed;
    out.push_back(writePictCase(c, &image, &indexed));
  }
  return out;
}

// A PICT decode reads nothing of the end opcode (and the pad byte before it) after the rows.
size_t neededLength(const std::vector<uint8_t>& bytes) {
  // A BMP starts with its letters or, without a file header, with the information header's size of
  // 40. For a PICT, three bytes are taken off: two of end opcode and one that may be padding,
  // because a cut there can still decode.
  const bool bmp = (bytes[0] == 'B' && bytes[1] == 'M') || (bytes[0] == 40 && bytes[1] == 0);
  return bmp ? bytes.size() : bytes.size() - 3;
}

TEST_F(PictureDecodeTest, EveryTruncationIsRefused) {
  for (const auto& fixture : validFixtures()) {
    ASSERT_TRUE(decode(qvu_kPictTypeGuess, fixture).ok);
    const size_t needed = neededLength(fixture);
    for (size_t length = 0; length < needed; ++length) {
      // Naming the type skips the guess, so the format's own length checks have to catch the cut
      // as well.
      for (int16_t type : {qvu_kPictTypeGuess, qvu_kPictTypeBMP, qvu_kPictTypePICT}) {
        const Decoded d = decode(type, fixture, length);
        ASSERT_FALSE(d.ok) << "length " << length << " of " << fixture.size() << " type " << type;
        // A refusal must also leave a code; returning false alone is not enough.
        ASSERT_NE(d.code, 0);
      }
    }
  }
}

TEST_F(PictureDecodeTest, MasksMustBeOneRunOfFourToEightBits) {
  const auto bytes = pw::writeBmp(pw::testImage(2, 2), 24);
  // 0x7000 has three bits, 0x1FF00 has nine, and 0 has none. 0xFF0000 is a single run of eight
  // bits but lies wholly above the 16 bits of a pixel.
  const uint32_t kBad[] = {0x7000, 0x1FF00, 0x0, 0xFF0000};
  for (uint32_t bad : kBad) {
    for (int channel = 0; channel < 3; ++channel) {
      // Valid masks are restored before each change, so exactly one channel is bad at a time.
      useMasks(k565);
      (channel == 0 ? qvu_DepackPrefs.redMask : channel == 1 ? qvu_DepackPrefs.greenMask : qvu_DepackPrefs.blueMask) = bad;
      EXPECT_EQ(decode(qvu_kPictTypeGuess, bytes).code, qvu_illegalDepackPrefsRGBMask) << std::hex << bad;
    }
  }
}

TEST_F(PictureDecodeTest, TypesOutsideTheListAndUnknownBytesAre10400) {
  const auto bytes = pw::writeBmp(pw::testImage(2, 2), 24);
  EXPECT_EQ(decode(5, bytes).code, qvu_UnknownPictureFormat);
  EXPECT_EQ(decode(-1, bytes).code, qvu_UnknownPictureFormat);
  EXPECT_EQ(decode(qvu_kPictTypeGuess, std::vector<uint8_t>(100, 0x11)).code, qvu_UnknownPictureFormat);
  uint8_t* bitmap = nullptr;
  uint16_t w, h, rb, depth;
  int16_t count;
  // The palette pointer is the null one. The 10 bytes would be too short for a picture as well,
  // but the code shows that the pointer is what gets reported.
  EXPECT_FALSE(qvu_DepackPict(qvu_kPictTypeGuess, bytes.data(), 10, &bitmap, &w, &h, &rb, &depth, nullptr, &count));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(PictureDecodeTest, FailedAllocationsAreReportedAndLeaveNothingBehind) {
  const std::vector<std::vector<uint8_t>> fixtures = {
      pw::writeIndexedBmp(pw::testIndexedImage(6, 4, 20), 8), pw::writeBmp(pw::testImage(5, 3), 24),
      pw::writePict(pw::testIndexedImage(24, 6, 256, 2), 8), pw::writePict32(pw::testImage(9, 4))};
  for (const auto& bytes : fixtures) {
    int countdown = 1;
    // Fails the first allocation, then the second, and so on until a decode gets through. With two
    // allocations, countdowns 1 and 2 fail and 3 succeeds. The loop ends on success alone, so the
    // fixtures must be valid pictures.
    for (;; ++countdown) {
      qv_FailAllocationAfter(countdown);
      const Decoded d = decode(qvu_kPictTypeGuess, bytes);
      qv_FailAllocationAfter(0);
      if (d.ok) break;
      EXPECT_EQ(d.code, qv_OutOfMemory) << "allocation " << countdown;
    }
    EXPECT_GT(countdown, 1);  // at least one allocation failed and was reported
  }
}

}  // namespace
