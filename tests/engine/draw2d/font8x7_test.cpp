// The built-in 8 × 7 font: layout of the table, the letter A's given shape and the blank margins.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/draw2d/font8x7.h"

namespace {

// A glyph as seven rows of '#' and '.'.
std::vector<std::string> rowsOf(int32_t character) {
  // qvu_GetFontGlyph returns null outside codes 32 to 164 and the result is read unchecked, so
  // callers must pass a code in that range.
  const uint8_t* glyph = qvu_GetFontGlyph(character);
  std::vector<std::string> rows;
  for (int32_t y = 0; y < qvu_kFontGlyphHeight; ++y) {
    std::string row;
    for (int32_t x = 0; x < qvu_kFontGlyphWidth; ++x) row += glyph[qvu_FontPixelOffset(x, y)] == 0xFF ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(Font8x7, LetterAHasItsShape) {
  const std::vector<std::string> expected = {".#####..", "##...##.", "##...##.", "#######.",
                                             "##...##.", "##...##.", "........"};
  EXPECT_EQ(rowsOf('A'), expected);
}

// A glyph is four blocks of 14 bytes, one for each pair of columns, with seven rows of two bytes
// in each. Row 6 is blank, hence the two zeros that end the first block.
TEST(Font8x7, BytesAreOrderedByPairsOfColumns) {
  const uint8_t* a = qvu_GetFontGlyph('A');
  // Columns 0 and 1 of rows 0 to 6 come first: row 0 is ".#", row 1 "##".
  const uint8_t firstPair[14] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(a[i], firstPair[i]) << i;
  EXPECT_EQ(qvu_GetFontGlyph('A'), &qvu_Font8x7[('A' - 32) * 56]);
  // The bottom right pixel has the last offset: 42 + 12 + 1 = 55 in a glyph of 56 bytes.
  EXPECT_EQ(qvu_FontPixelOffset(7, 6), 3 * 14 + 6 * 2 + 1);
}

TEST(Font8x7, OnlyCodes32To164HaveGlyphs) {
  for (int32_t c : {-1, 0, 10, 31, 165, 200, 255, 256}) EXPECT_EQ(qvu_GetFontGlyph(c), nullptr) << c;
  for (int32_t c : {32, 127, 164}) EXPECT_NE(qvu_GetFontGlyph(c), nullptr) << c;
}

TEST(Font8x7, GlyphsAreDistinctWithBlankMargins) {
  std::set<std::vector<std::string>> seen;
  for (int32_t c = qvu_kFontFirstChar; c <= qvu_kFontLastChar; ++c) {
    const std::vector<std::string> rows = rowsOf(c);
    EXPECT_EQ(rows[6], "........") << c << ": the bottom row is blank";
    if (c < 128 && std::isalnum(c)) {
      for (const std::string& row : rows) EXPECT_EQ(row[7], '.') << c << ": the right column is blank";
    }
    const uint8_t* glyph = qvu_GetFontGlyph(c);
    for (int32_t i = 0; i < qvu_kFontGlyphBytes; ++i) {
      // rowsOf shows any byte but 0xFF as '.', so a stray value would slip through the row checks;
      // this looks at the bytes themselves.
      ASSERT_TRUE(glyph[i] == 0x00 || glyph[i] == 0xFF) << c;
    }
    if (c != ' ') {
      // insert reports false for a pattern already in the set, which reveals two equal glyphs.
      EXPECT_TRUE(seen.insert(rows).second) << c << " looks like another glyph";
    }
  }
}

}  // namespace
