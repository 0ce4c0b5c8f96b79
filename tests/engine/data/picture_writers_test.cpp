// BMP and PICT files written by a common image writer (ImageMagick's convert, run during the test)
// decode pixel for pixel to the picture they were written from: BMPs with the longer info headers,
// 32-bit PICTs whose rows need a word byte count, and 8-bit PICTs with a padding byte per row.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/doubles/game_doubles.h"
#include "tests/support/test_paths.h"
#include "tools/pictures/picture_writers.h"
#include "tests/engine/support/picture_test_support.h"

namespace {

using namespace picture_test;

struct Rgb {
  uint8_t r, g, b;
};

struct Source {
  int width;
  int height;
  std::vector<Rgb> pixels;
  // Pixels lie row by row from the top without padding; x and y are not checked against the size.
  const Rgb& at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// A picture of `colours` distinct colours (at most 256 keeps it indexable).
Source makeSource(int width, int height, int colours) {
  Source s{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The two steps make neighbours differ both along a row and between rows, so a shifted or
      // skewed decode shows up. With 40 colours, pixel (1, 1) has k = 20 and the colour 228, 35,
      // 100.
      const int k = (x * 7 + y * 13) % colours;
      s.pixels.push_back(Rgb{static_cast<uint8_t>(k * 37 % 256), static_cast<uint8_t>(255 - k * 11 % 256),
                             static_cast<uint8_t>(k * 5 % 256)});
    }
  }
  return s;
}

// Writes the source as a PPM and converts it with ImageMagick's convert into `format` ("BMP", "PICT");
// `options` go before the output. The file's bytes, or empty when convert failed.
std::vector<uint8_t> convert(const std::string& folder, const Source& s, const std::string& options, const std::string& format,
                             const std::string& name) {
  const std::string base = folder + "/" + name;
  const std::string ppm = base + ".ppm";
  const std::string out = base + "." + format;
  {
    // The inner block closes the stream, so the whole file is written out before convert reads it.
    std::ofstream f(ppm, std::ios::binary);
    f << "P6\n" << s.width << " " << s.height << "\n255\n";
    for (const Rgb& c : s.pixels) f.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
  }
  // Loops reuse the same name; without this, a file left by the previous round could be read as
  // the new result.
  std::remove(out.c_str());
  // The format prefix on the output picks the writer, whatever the file's extension. Messages are
  // discarded, so a failure shows only as an empty result.
  const std::string command = "convert " + ppm + " " + options + " " + format + ":" + out + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(out, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class PictureWritersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    // These preferences are global: they are set to defaults before each test and again
    // afterwards, so no setting leaks in or out.
    qvu_DepackPrefs = qvu_DepackPrefsRecord{};
    folder_ = testing_support::freshScratchFolder();
  }
  void TearDown() override { qvu_DepackPrefs = qvu_DepackPrefsRecord{}; }
  std::string folder_;
};

// Compares colours through the palette, not the indices, since the writer is free to order the
// palette its own way. A failed ASSERT leaves only this helper; the calling test goes on.
void expectIndexedMatches(const Decoded& d, const Source& s) {
  ASSERT_TRUE(d.ok) << "code " << d.code;
  ASSERT_EQ(d.width, s.width);
  ASSERT_EQ(d.height, s.height);
  ASSERT_EQ(d.depth, 8);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const qvu_PaletteEntry& e = d.palette[d.pixel8(x, y)];
      const Rgb& c = s.at(x, y);
      // Palette channels have 16 bits and the source 8, so the high byte is compared.
      ASSERT_EQ(e.red >> 8, c.r) << x << "," << y;
      ASSERT_EQ(e.green >> 8, c.g) << x << "," << y;
      ASSERT_EQ(e.blue >> 8, c.b) << x << "," << y;
    }
  }
}

void expectTrueColourMatches(const Decoded& d, const Source& s) {
  ASSERT_TRUE(d.ok) << "code " << d.code;
  ASSERT_EQ(d.width, s.width);
  ASSERT_EQ(d.height, s.height);
  ASSERT_EQ(d.depth, 16);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const Rgb& c = s.at(x, y);
      // The decoder gives 16-bit pixels here, so the source colour is first reduced to the same
      // layout; the lost low bits cannot be compared.
      ASSERT_EQ(d.pixel16(x, y), expectedRgb(k555, c.r, c.g, c.b)) << x << "," << y;
    }
  }
}

TEST_F(PictureWritersTest, BmpsWithLongerInfoHeaders) {
  // A width of 21 needs row padding in both BMP kinds, whose rows fill up to four bytes: 21
  // becomes 24 at 8 bits, and 63 becomes 64 at 24 bits.
  const Source s = makeSource(21, 9, 40);
  const std::vector<uint8_t> indexed = convert(folder_, s, "-type Palette -compress None", "BMP", "writers_indexed");
  ASSERT_GT(indexed.size(), 54u) << "ImageMagick's convert is needed (the set-up script installs it)";
  // The info header follows the 14-byte file header and begins with its own size, low byte first.
  ASSERT_GT(indexed[14], 40);  // the info header is longer than 40 bytes
  expectIndexedMatches(decode(qvu_kPictTypeGuess, indexed), s);

  const std::vector<uint8_t> direct = convert(folder_, s, "-type TrueColor", "BMP", "writers_direct");
  ASSERT_GT(direct.size(), 54u);
  expectTrueColourMatches(decode(qvu_kPictTypeGuess, direct), s);

  // The 40-byte form decodes as before.
  const std::vector<uint8_t> old = convert(folder_, s, "-type Palette -compress None", "BMP3", "writers_bmp3");
  ASSERT_EQ(old[14], 40);
  expectIndexedMatches(decode(qvu_kPictTypeGuess, old), s);
}

TEST_F(PictureWritersTest, PictsOfThirtyTwoBitsAndOfEightBitsWithPaddedRows) {
  // PICT stores a packed row's byte count as a word once the row exceeds 250 bytes. The widths lie
  // on both sides of that: at four bytes a pixel 62 gives 248 and 63 gives 252; at three, 83 gives
  // 249 and 84 gives 252.
  for (int width : {5, 62, 63, 66, 67, 83, 84, 130}) {
    SCOPED_TRACE(width);
    const Source s = makeSource(width, 4, 300);
    const std::vector<uint8_t> bytes = convert(folder_, s, "-type TrueColor -units PixelsPerInch -density 72", "PICT", "writers_pict32");
    ASSERT_GT(bytes.size(), 512u) << "ImageMagick's convert is needed (the set-up script installs it)";
    expectTrueColourMatches(decode(qvu_kPictTypeGuess, bytes), s);
  }
  // Rows have an even length, so 7, 67, 251 and 301 get a padding byte while 8 and 250 do not.
  for (int width : {7, 8, 67, 250, 251, 301}) {
    SCOPED_TRACE(width);
    const Source s = makeSource(width, 3, 30);
    const std::vector<uint8_t> bytes = convert(folder_, s, "-type Palette -units PixelsPerInch -density 72", "PICT", "writers_pict8");
    ASSERT_GT(bytes.size(), 512u);
    expectIndexedMatches(decode(qvu_kPictTypeGuess, bytes), s);
  }
}

TEST_F(PictureWritersTest, EightBitPictRowsMayPackTheirPaddingByte) {
  namespace pw = tools::pictures;
  // All widths are odd, so each row has a padding byte; 249 and 251 fill up to 250 and 252, on
  // either side of the byte count limit.
  for (int width : {5, 67, 249, 251}) {
    pw::IndexedImage image;
    image.width = width;
    image.height = 3;
    for (int i = 0; i < 40; ++i) image.palette.push_back(pw::Rgb{static_cast<uint8_t>(i * 6), 7, static_cast<uint8_t>(255 - i)});
    for (int k = 0; k < width * 3; ++k) image.indices.push_back(static_cast<uint8_t>((k * 7) % 40));
    pw::PictLayout layout;
    layout.packPadding = true;
    const Decoded d = decode(qvu_kPictTypePICT, pw::writePict(image, 8, layout));
    ASSERT_TRUE(d.ok) << width << " code " << d.code;
    // The palette order is known here, so indices are compared directly. A padding byte taken for
    // a pixel would shift the rows after it.
    for (int k = 0; k < width * 3; ++k) ASSERT_EQ(d.pixel8(k % width, k / width), image.indices[static_cast<size_t>(k)]) << width;
  }
}

}  // namespace
