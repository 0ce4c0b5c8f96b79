// JPEG decoding through libjpeg, the reduction to 8 bits and JPEG file names.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/data/jpeg.h"
#include "engine/base/memory.h"
#include "tests/doubles/game_doubles.h"
#include "tests/engine/support/picture_test_support.h"
#include "tools/pictures/picture_writers.h"

namespace {

namespace pw = tools::pictures;
using namespace picture_test;

// The error proc installed in SetUp captures nothing, so its count has to live at namespace scope.
int gProcCalls = 0;

// Puts the global decoder preferences, the allocation countdown and the error proc into a known
// state before each test. TearDown clears them again because they are globals and would otherwise
// carry over into whatever test runs next in the same process.
class JpegTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qvu_DepackPrefs = qvu_DepackPrefsRecord{};
    qv_FailAllocationAfter(0);
    gProcCalls = 0;
    gErrorProc = [](qv_ErrorRecord*) { ++gProcCalls; };
  }
  void TearDown() override {
    qv_FailAllocationAfter(0);
    qvu_DepackPrefs = qvu_DepackPrefsRecord{};
    game_doubles::resetGameDoubles();
  }
};

// A failed write is only recorded with EXPECT, so the caller still receives the empty vector and
// carries on with it.
std::vector<uint8_t> jpegOf(const pw::Image& image, int quality = 92, bool grey = false) {
  std::string error;
  auto bytes = pw::writeJpeg(image, quality, grey, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

// libjpeg's own decode of the same data to RGB, the reference the engine's pixels must match.
struct Reference {
  // The rows are packed without padding: pixel (x, y) starts at (y * width + x) * 3.
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};
// The manager has to stay the first member. libjpeg hands back only a pointer to it, and the error
// exit casts that pointer to the whole struct to reach the jump buffer.
struct RefErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};
Reference referenceDecode(const std::vector<uint8_t>& bytes) {
  Reference ref;
  jpeg_decompress_struct info;
  RefErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  // libjpeg requires that error_exit does not return to it, so the handler jumps back to the
  // setjmp below.
  errors.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<RefErrors*>(c->err)->jump, 1); };
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    ADD_FAILURE() << "reference decode failed";
    return {};
  }
  jpeg_create_decompress(&info);
  // The memory source reads straight from the vector's storage, so the bytes must outlive the
  // decompressor.
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  jpeg_read_header(&info, TRUE);
  // The output colour space can only be chosen here: reading the header sets a default that would
  // overwrite an earlier choice, and starting the decompression fixes the output format.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // The output dimensions are final only once jpeg_start_decompress has run.
  ref.width = static_cast<int>(info.output_width);
  ref.height = static_cast<int>(info.output_height);
  ref.rgb.resize(static_cast<size_t>(ref.width) * ref.height * 3);
  // jpeg_read_scanlines advances output_scanline itself, so the counter both ends the loop and
  // places the next row. At width 61, scanline 2 goes to byte 2 * 61 * 3 = 366.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = ref.rgb.data() + static_cast<size_t>(info.output_scanline) * ref.width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return ref;
}

// Two comparisons run on each pixel. The first is exact, against libjpeg's own RGB packed with the
// same masks; the second is a loose average against the source picture, which would catch a
// mistake that both decodes shared, such as swapped channels in the encoded data.
TEST_F(JpegTest, ColourPicturesDecodeToTheMasksAsLibjpegDecodesThem) {
  const pw::Image image = pw::testImage(61, 37, 4);
  const auto bytes = jpegOf(image);
  const Reference ref = referenceDecode(bytes);
  ASSERT_EQ(qvu_GuessPictureFileType(bytes.data(), static_cast<uint32_t>(bytes.size())), qvu_kPictTypeJPEG);
  for (const Masks* m : {&k555, &k565}) {
    useMasks(*m);
    for (int16_t type : {qvu_kPictTypeGuess, qvu_kPictTypeJPEG}) {
      const Decoded d = decode(type, bytes);
      ASSERT_TRUE(d.ok) << d.code;
      ASSERT_EQ(d.width, 61);
      ASSERT_EQ(d.height, 37);
      EXPECT_EQ(d.depth, 16);
      // 61 pixels of 2 bytes each, with no padding at the end of the row.
      EXPECT_EQ(d.rowBytes, 122);
      EXPECT_TRUE(d.palette.empty());
      long totalError = 0;
      for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
          const uint8_t* r = &ref.rgb[(static_cast<size_t>(y) * ref.width + x) * 3];
          ASSERT_EQ(d.pixel16(x, y), expectedRgb(*m, r[0], r[1], r[2])) << x << "," << y;
          const pw::Rgb& c = image.at(x, y);
          // The differences add up over 61 * 37 * 3 = 6771 channel samples, so the limit of 12
          // allows a total just under 81252.
          totalError += std::abs(channel8(d.pixel16(x, y), m->red) - c.r) +
                        std::abs(channel8(d.pixel16(x, y), m->green) - c.g) +
                        std::abs(channel8(d.pixel16(x, y), m->blue) - c.b);
        }
      }
      // Against the source picture: lossy compression and 5- or 6-bit channels, within 12 per channel
      // on average.
      EXPECT_LT(totalError / (61.0 * 37 * 3), 12.0) << m->name;
    }
  }
}

// Pins the byte order red, green, blue, 255. Since a row is exactly 17 * 4 = 68 bytes, one running
// index can walk the bitmap and the packed reference together.
TEST_F(JpegTest, TrueColourGivesFourBytesPerPixel) {
  qvu_DepackPrefs.trueColor = 1;
  const auto bytes = jpegOf(pw::testImage(17, 9));
  const Reference ref = referenceDecode(bytes);
  const Decoded d = decode(qvu_kPictTypeJPEG, bytes);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.depth, 32);
  EXPECT_EQ(d.rowBytes, 17 * 4);
  for (size_t i = 0; i < 17u * 9; ++i) {
    EXPECT_EQ(d.bitmap[i * 4], ref.rgb[i * 3]);
    EXPECT_EQ(d.bitmap[i * 4 + 1], ref.rgb[i * 3 + 1]);
    EXPECT_EQ(d.bitmap[i * 4 + 2], ref.rgb[i * 3 + 2]);
    EXPECT_EQ(d.bitmap[i * 4 + 3], 255);
  }
}

// Runs all four combinations of the two preferences, because neither may change the format of a
// one-component picture.
TEST_F(JpegTest, GreyscaleIsAlwaysEightBitWithAGreyPalette) {
  const auto bytes = jpegOf(pw::testImage(20, 10), 90, true);
  for (uint8_t reduce : {0, 1}) {
    for (uint8_t trueColour : {0, 1}) {
      qvu_DepackPrefs.reduceTo8Bits = reduce;
      qvu_DepackPrefs.trueColor = trueColour;
      const Decoded d = decode(qvu_kPictTypeGuess, bytes);
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.depth, 8);
      EXPECT_EQ(d.rowBytes, 20);
      EXPECT_EQ(d.colourCount, 256);
      ASSERT_EQ(d.palette.size(), 256u);
      for (int i = 0; i < 256; ++i) {
        // The 8-bit level goes into the high byte of the 16-bit channel and the low byte stays 0,
        // so level 255 gives 65280, whereas alpha is the full 0xFFFF.
        EXPECT_EQ(d.palette[i].red, i * 256);
        EXPECT_EQ(d.palette[i].blue, i * 256);
        EXPECT_EQ(d.palette[i].alpha, 0xFFFF);
      }
    }
  }
}

TEST_F(JpegTest, ReducingToEightBitsGivesAtMost256Colours) {
  pw::Image image = pw::testImage(96, 64, 8);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) image.at(x, y) = {200, 60, 100};  // a flat patch
  }
  const auto bytes = jpegOf(image, 95);
  qvu_DepackPrefs.reduceTo8Bits = 1;
  for (uint8_t dither : {0, 1}) {
    qvu_DepackPrefs.dither = dither;
    const Decoded d = decode(qvu_kPictTypeJPEG, bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.depth, 8);
    EXPECT_EQ(d.rowBytes, 96);
    ASSERT_GT(d.colourCount, 1);
    ASSERT_LE(d.colourCount, 256);
    std::set<uint8_t> used(d.bitmap.begin(), d.bitmap.end());
    // The set is ordered, so its last element is the highest index in the bitmap. Keeping it below
    // colourCount means no pixel points at an unused palette entry.
    EXPECT_LT(*used.rbegin(), d.colourCount);
    // The palette can be read up to entry 255 even when fewer colours are in use; the unused tail
    // must hold zero.
    for (int i = d.colourCount; i < 256; ++i) EXPECT_EQ(d.palette[i].red, 0);
    if (!dither) {
      // Without dithering the middle of the flat patch is one colour.
      std::set<uint8_t> patch;
      // Pixels 4 to 11 keep four pixels away from the patch's inner edges, where JPEG compression
      // and chroma upsampling can mix in neighbouring colours.
      for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x) patch.insert(d.pixel8(x, y));
      }
      EXPECT_EQ(patch.size(), 1u);
    }
  }
}

TEST_F(JpegTest, LibjpegFailuresSetCodeOneWithoutAReport) {
  // 0xFF 0xD8 is the JPEG start-of-image marker. The filler behind it contains no 0xFF, so no
  // further marker can be found, while the all-zero input in the loop lacks even the opening one.
  std::vector<uint8_t> notJpeg(300, 0x42);
  notJpeg[0] = 0xFF;
  notJpeg[1] = 0xD8;
  notJpeg[2] = 0x17;  // not a marker
  for (const auto& bytes : {notJpeg, std::vector<uint8_t>(64, 0x00)}) {
    gProcCalls = 0;
    // The type is named outright, so the data reaches the JPEG decoder without having to be
    // recognised first.
    const Decoded d = decode(qvu_kPictTypeJPEG, bytes);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.code, 1);
    EXPECT_EQ(gProcCalls, 0);
  }
  // With a code already pending, it stays.
  gErrorCode = 0;
  uint8_t* bitmap = nullptr;
  qvu_PaletteEntry* palette = nullptr;
  uint16_t w, h, rb, depth;
  int16_t count;
  qvu_DecodedPicture picture;
  // Any value other than 0 and 1 would do: it must differ from the code 1 that a libjpeg failure
  // sets when nothing is pending.
  gErrorCode = 777;
  EXPECT_FALSE(DepackJPEG(notJpeg.data(), static_cast<uint32_t>(notJpeg.size()), &picture));
  EXPECT_EQ(gErrorCode, 777);
  qvu_FreeDecodedPicture(&picture);
  gErrorCode = 0;
  // Guessing refuses what is no picture at all before libjpeg sees it.
  EXPECT_FALSE(qvu_DepackPict(qvu_kPictTypeGuess, notJpeg.data() + 2, 64, &bitmap, &w, &h, &rb, &depth, &palette, &count));
  EXPECT_EQ(gErrorCode, qvu_UnknownPictureFormat);
}

// A four-component (CMYK) JPEG, written with libjpeg directly.
std::vector<uint8_t> cmykJpeg(int width, int height) {
  jpeg_compress_struct info;
  RefErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<RefErrors*>(c->err)->jump, 1); };
  // A null buffer with size 0 makes jpeg_mem_dest allocate the output itself with malloc, which is
  // why this function ends with std::free.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    ADD_FAILURE() << "CMYK encode failed";
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  // The component count and colour space must be set before jpeg_set_defaults, which derives the
  // compression parameters from the input colour space.
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  // One row serves for the whole picture, as only the number of components matters to the test.
  // For width 24 it holds 96 samples.
  std::vector<JSAMPLE> row(static_cast<size_t>(width) * 4, 100);
  while (info.next_scanline < info.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  // Finishing flushes the last bytes and stores the final pointer and size, so buffer may be
  // copied only after this call.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// The refusal carries its own code, different from the 1 that libjpeg failures give, and it holds
// with and without the reduction to 8 bits.
TEST_F(JpegTest, FourComponentPicturesAreRefused) {
  const auto bytes = cmykJpeg(24, 8);
  for (uint8_t reduce : {0, 1}) {
    qvu_DepackPrefs.reduceTo8Bits = reduce;
    const Decoded d = decode(qvu_kPictTypeJPEG, bytes);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.code, qvu_DepackJPEGError);
  }
}

TEST_F(JpegTest, TruncatedDataDecodesWithAWarningOrIsRefusedNeverReadPast) {
  const auto bytes = jpegOf(pw::testImage(40, 24, 2), 80);
  int decoded = 0, refused = 0;
  // Tries each prefix from 0 to 699 bytes, where the header tables sit, and then every seventh
  // length to keep the run short.
  for (size_t length = 0; length < bytes.size(); length += (length < 700 ? 1 : 7)) {
    const Decoded d = decode(qvu_kPictTypeJPEG, bytes, length);
    if (d.ok) {
      ++decoded;
      EXPECT_EQ(d.width, 40);
    } else {
      ++refused;
      EXPECT_NE(d.code, 0);
    }
  }
  EXPECT_GT(decoded, 0);  // cut after the header: libjpeg fills in the rest
  EXPECT_GT(refused, 0);  // cut inside the header
  EXPECT_EQ(gProcCalls, 0);
}

// Raises the countdown until a decode succeeds, which fails each allocation in turn. Without
// reduction the first fails and the decode at 2 succeeds; with it, 1 and 2 fail and 3 succeeds. An
// extra allocation in the decoder changes these numbers.
TEST_F(JpegTest, FailedAllocationsAreReported) {
  const auto bytes = jpegOf(pw::testImage(16, 16));
  for (uint8_t reduce : {0, 1}) {
    qvu_DepackPrefs.reduceTo8Bits = reduce;
    int countdown = 1;
    for (;; ++countdown) {
      qv_FailAllocationAfter(countdown);
      const Decoded d = decode(qvu_kPictTypeJPEG, bytes);
      // Switched off before the results are checked, so that no failure stays armed for later
      // allocations.
      qv_FailAllocationAfter(0);
      if (d.ok) break;
      EXPECT_EQ(d.code, qv_OutOfMemory);
    }
    EXPECT_EQ(countdown, reduce ? 3 : 2);  // palette (reduced only) and bitmap
  }
}

// ---- Reducing decoded pictures ------------------------------------------------------------------------

struct Picture16 {
  // The bitmap is malloc memory because qvu_QuantizePict takes the pointer's address and may
  // replace it; the test frees whatever pointer is left there afterwards.
  uint8_t* bitmap;
  uint16_t width, height, rowBytes, depth;
};
Picture16 make16(const pw::Image& image, const Masks& m) {
  Picture16 p{static_cast<uint8_t*>(std::malloc(static_cast<size_t>(image.width) * image.height * 2)),
              static_cast<uint16_t>(image.width), static_cast<uint16_t>(image.height),
              static_cast<uint16_t>(image.width * 2), 16};
  auto* pixels = reinterpret_cast<uint16_t*>(p.bitmap);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    pixels[i] = expectedRgb(m, image.pixels[i].r, image.pixels[i].g, image.pixels[i].b);
  }
  return p;
}

TEST_F(JpegTest, QuantizeKeepsFewColoursExactly) {
  useMasks(k565);
  pw::Image image = pw::testImage(30, 20);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // Seven reds and five greens repeat with periods that share no factor, so the 600 pixels run
    // through all 7 * 5 = 35 pairs. The values are multiples of 8 for red and blue and of 4 for
    // green, so 5-6-5 packing loses nothing.
    image.pixels[i] = pw::Rgb{static_cast<uint8_t>((i % 7) * 32), static_cast<uint8_t>((i % 5) * 60), 8};
  }
  // Dithering must make no difference here: with an exact palette entry for each colour there is
  // no error to spread.
  for (uint8_t dither : {0, 1}) {
    Picture16 p = make16(image, k565);
    qvu_PaletteEntry* palette = nullptr;
    int16_t count = 0;
    ASSERT_TRUE(qvu_QuantizePict(&p.bitmap, p.width, p.height, &p.rowBytes, &p.depth, &palette, &count, dither));
    EXPECT_EQ(p.depth, 8);
    EXPECT_EQ(p.rowBytes, 30);
    EXPECT_EQ(count, 35);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      // Looking each pixel up through the palette keeps the test independent of the order in which
      // the entries are stored.
      const qvu_PaletteEntry& e = palette[p.bitmap[i]];
      const pw::Rgb& c = image.pixels[i];
      ASSERT_EQ(e.red >> 8, (c.r >> 3) << 3);
      ASSERT_EQ(e.green >> 8, (c.g >> 2) << 2);
      ASSERT_EQ(e.blue >> 8, (c.b >> 3) << 3);
    }
    std::free(p.bitmap);
    std::free(palette);
  }
}

TEST_F(JpegTest, QuantizeReducesManyColoursTo256) {
  useMasks(k555);
  const pw::Image image = pw::testImage(128, 96, 6);
  for (uint8_t dither : {0, 1}) {
    Picture16 p = make16(image, k555);
    qvu_PaletteEntry* palette = nullptr;
    int16_t count = 0;
    ASSERT_TRUE(qvu_QuantizePict(&p.bitmap, p.width, p.height, &p.rowBytes, &p.depth, &palette, &count, dither));
    // The picture has more colours than the palette can hold, so all 256 entries are expected to
    // be used, with or without dithering.
    ASSERT_EQ(count, 256);
    long totalError = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      const qvu_PaletteEntry& e = palette[p.bitmap[i]];
      totalError += std::abs((e.red >> 8) - image.pixels[i].r) + std::abs((e.green >> 8) - image.pixels[i].g) +
                    std::abs((e.blue >> 8) - image.pixels[i].b);
    }
    // Mean error per channel against the 8-bit source (5-bit channels cost about 3.5 already);
    // libjpeg's own two-pass quantiser gives about 11 and 12 on this picture.
    EXPECT_LT(totalError / (128.0 * 96 * 3), dither ? 11.5 : 10.0);
    std::free(p.bitmap);
    std::free(palette);
  }
}

TEST_F(JpegTest, QuantizeLeavesEightBitAloneAndRefusesOtherDepths) {
  uint8_t* bitmap = static_cast<uint8_t*>(std::malloc(16));
  uint8_t* const original = bitmap;
  uint16_t rowBytes = 4, depth = 8;
  qvu_PaletteEntry* palette = nullptr;
  // A count no quantisation could produce, so finding it unchanged shows that the 8-bit case
  // returned without writing its outputs.
  int16_t count = -5;
  EXPECT_TRUE(qvu_QuantizePict(&bitmap, 4, 4, &rowBytes, &depth, &palette, &count, 1));
  EXPECT_EQ(bitmap, original);
  EXPECT_EQ(count, -5);
  // The buffer still holds only 16 bytes, while 4 by 4 pixels at depth 32 would need 64, so the
  // refusal has to come before any pixel is read.
  depth = 32;
  EXPECT_FALSE(qvu_QuantizePict(&bitmap, 4, 4, &rowBytes, &depth, &palette, &count, 1));
  EXPECT_EQ(gErrorCode, qvu_UnsupportedQuantizePictDepth);
  EXPECT_EQ(bitmap, original);
  std::free(bitmap);
}

TEST_F(JpegTest, JpegFileNames) {
  // The match ignores case and is not tied to the end of the name: \".jpeg\" in the middle counts,
  // while an earlier \"jpg\" without a dot keeps a later \".jpg\" from counting.
  const struct {
    const char* name;
    bool jpeg;
  } kNames[] = {{"a.jpg", true},          {"B.JPEG", true},          {"x.Jpg", true},  {"photo_jpg.bmp", false},
                {"photo_jpg.a.jpg", false}, {"jpg", false},          {"a.jpe", false}, {"dir.jpeg.txt", true},
                {"", false}};
  for (const auto& c : kNames) EXPECT_EQ(qvu_IsJPEGFileName(c.name), c.jpeg) << c.name;
  EXPECT_FALSE(qvu_IsJPEGFileName(nullptr));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

// Calls the exit directly on a live decompressor. Unlike libjpeg's standard handler, which ends
// the process, this one returns, and the test needs no destroy call of its own because the exit
// has already done that work.
TEST_F(JpegTest, TheDefaultExitReleasesTheDecompressorAndReports10415) {
  jpeg_error_mgr manager;
  qvu_JpegErrorDefaults(&manager);
  EXPECT_EQ(manager.error_exit, JpegDefaultErrorExit);
  EXPECT_EQ(manager.trace_level, 0);
  jpeg_decompress_struct info;
  info.err = &manager;
  jpeg_create_decompress(&info);
  // Checked first, so that the null pointer found after the exit proves a release and not a failed
  // creation.
  ASSERT_NE(info.mem, nullptr);
  JpegDefaultErrorExit(reinterpret_cast<j_common_ptr>(&info));
  EXPECT_EQ(gErrorCode, qvu_illegalNonCustomJPEGErrProc);
  EXPECT_EQ(info.mem, nullptr);  // released
  EXPECT_EQ(info.global_state, 0);
}

// The returned pointer lies inside the table, at least 256 entries from its start, so negative
// indices are valid.
TEST_F(JpegTest, TheRangeLimitTableClampsAndKeepsLibjpegsLayout) {
  const uint8_t* limit = qvu_JpegPrepareRangeLimit();
  for (int v = -256; v < 640; ++v) EXPECT_EQ(limit[v], v < 0 ? 0 : (v > 255 ? 255 : v)) << v;
  for (int v = 640; v < 1024; ++v) EXPECT_EQ(limit[v], 0) << v;
  // libjpeg's classic inverse transform masks its index to 10 bits and reads from limit + 128. A
  // result of -1 thus becomes 1023 and reads limit[1151] = 127, one below the middle level, so
  // this wrapped part must follow the zeros.
  for (int v = 1024; v < 1152; ++v) EXPECT_EQ(limit[v], v - 1024) << v;
}

}  // namespace
