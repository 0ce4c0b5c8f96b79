/*
 * Tests how a terrain description is read in two steps: the text becomes a list of numbers with a
 * count, and that list becomes a TerrainGrid or a refusal with a reason. The first step accepts a
 * text with too few numbers, since the count and the ranges are judged in the second. One valid
 * text of nine numbers is the base for the tests of comments, surplus lines and derived grid
 * values.
 */
#include "game/world/terrain_description.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The values come back even when parsing failed, so a test that expects a failure has to pass ok.
TerrainDescriptionValues parse(const std::string& text, bool* ok = nullptr) {
  TerrainDescriptionValues values;
  const bool parsed = parseTerrainDescription(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &values);
  if (ok) *ok = parsed;
  return values;
}

const char* kPlain = "129\n17\n8192\n64\n256\n100000\n30000\n4.5\n1.5\n";

TEST(TerrainDescription, CommentsAndBlankLinesReadTheSame) {
  const TerrainDescriptionValues plain = parse(kPlain);
  // Mixes both kinds of line end, empty lines, a bare # and a last line without a line end; none
  // of them may shift a value to another index.
  const TerrainDescriptionValues commented =
      parse("# grid\r\n129\r\n\r\n# tiles\r\n17\r\n8192\r\n\n\n64\r\n#\r\n256\r\n100000\r\n30000\r\n4.5\r\n1.5");
  ASSERT_EQ(plain.count, 9);
  ASSERT_EQ(commented.count, 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(plain.values[i], commented.values[i]) << i;
}

TEST(TerrainDescription, ALineStartingWithANumberReadsTheNumber) {
  bool ok = false;
  const TerrainDescriptionValues values = parse("12abc\n  3.5 units\n", &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(values.count, 2);
  EXPECT_EQ(values.values[0], 12.0f);
  EXPECT_EQ(values.values[1], 3.5f);
}

TEST(TerrainDescription, ALineStartingWithALetterFails) {
  bool ok = true;
  parse("129\ngrid 17\n", &ok);
  EXPECT_FALSE(ok);
}

TEST(TerrainDescription, ValuesAfterTheNinthAreIgnored) {
  const TerrainDescriptionValues values = parse(std::string(kPlain) + "7\n8\n");
  // The count includes the two surplus lines, 9 + 2 = 11, so it can exceed the nine values in use.
  EXPECT_EQ(values.count, 11);
  EXPECT_EQ(values.values[8], 1.5f);
}

TEST(TerrainDescription, ACheckedDescriptionGivesTheGridNumbers) {
  TerrainGrid grid;
  std::string reason;
  ASSERT_TRUE(checkTerrainDescription(parse(kPlain), &grid, &reason)) << reason;
  EXPECT_EQ(grid.gridSize, 129);
  EXPECT_EQ(grid.tileVertices, 17);
  // 17 vertices enclose 16 = 2^4 cells, hence the shift 4. A cell is 8192 / 128 = 64 units, a row
  // holds 128 / 16 = 8 tiles and a tile spans 16 * 64 = 1024.
  EXPECT_EQ(grid.tileCells, 16);
  EXPECT_EQ(grid.tileShift, 4);
  EXPECT_EQ(grid.cell, 64.0f);
  EXPECT_EQ(grid.cellInt, 64);
  EXPECT_EQ(grid.invCell, 1.0f / 64.0f);
  EXPECT_EQ(grid.tilesPerRow, 8);
  EXPECT_EQ(grid.tileSpan, 1024);
  EXPECT_EQ(grid.detailLevels, 9);
  EXPECT_EQ(grid.bins, 64);
  EXPECT_EQ(grid.binRange, 256);
  EXPECT_EQ(grid.farClipHigh, 100000);
  EXPECT_EQ(grid.farClipLow, 30000);
  EXPECT_EQ(grid.threshold0, 4.5f);
  EXPECT_EQ(grid.threshold4, 1.5f);
}

TEST(TerrainDescription, FaultyDescriptionsAreRefusedWithAReason) {
  struct Case {
    const char* name;
    float values[9];
    int count;
    const char* reasonPart;
  };
  // Each row breaks one rule. For example, 130 samples give 129 cells, no multiple of 16, and a
  // world of 9000 gives a span of 9000 / 128 * 16 = 1125, no power of two.
  const Case cases[] = {
      {"too few values", {129, 17, 8192, 64, 256}, 5, "nine"},
      {"grid too small", {2, 3, 8192, 64, 256, 1, 1, 1, 1}, 9, "grid size"},
      {"grid too large", {8193, 17, 8192, 64, 256, 1, 1, 1, 1}, 9, "grid size"},
      {"tile cells not a power of two", {129, 7, 8192, 64, 256, 1, 1, 1, 1}, 9, "tile vertices"},
      {"tile too large", {129, 33, 8192, 64, 256, 1, 1, 1, 1}, 9, "tile vertices"},
      {"one cell per tile", {129, 2, 8192, 64, 256, 1, 1, 1, 1}, 9, "tile vertices"},
      {"grid not a whole number of tiles", {130, 17, 8192, 64, 256, 1, 1, 1, 1}, 9, "multiple"},
      {"world size zero", {129, 17, 0, 64, 256, 1, 1, 1, 1}, 9, "world size"},
      {"world size negative", {129, 17, -8192, 64, 256, 1, 1, 1, 1}, 9, "world size"},
      {"no bins", {129, 17, 8192, 0, 256, 1, 1, 1, 1}, 9, "bins"},
      {"bin range zero", {129, 17, 8192, 64, 0.5f, 1, 1, 1, 1}, 9, "bin range"},
      {"tile span not a power of two", {129, 17, 9000, 64, 256, 1, 1, 1, 1}, 9, "tile span"},
      {"grid size beyond an integer", {3e10f, 17, 8192, 64, 256, 1, 1, 1, 1}, 9, "integer"},
      {"far clip beyond an integer", {129, 17, 8192, 64, 256, 1e20f, 1, 1, 1}, 9, "integer"},
  };
  for (const Case& c : cases) {
    TerrainDescriptionValues values;
    values.count = c.count;
    for (int i = 0; i < 9; ++i) values.values[i] = c.values[i];
    TerrainGrid grid;
    std::string reason;
    EXPECT_FALSE(checkTerrainDescription(values, &grid, &reason)) << c.name;
    // Matching part of the reason shows that the intended check refused the row, not another one.
    EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.name << ": " << reason;
  }
}

}  // namespace
