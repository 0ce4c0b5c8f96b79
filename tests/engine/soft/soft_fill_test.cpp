// Flat fills of every depth and the edge blur, on hand-made delta lines.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/soft/soft_fill.h"
#include "tests/engine/support/soft_scene.h"

namespace {

using soft_testing::SoftSceneTest;

// Delta lines from lists of pairs (each line gets its -1).
std::vector<int32_t> delta(const std::vector<std::vector<int32_t>>& lines) {
  std::vector<int32_t> out;
  for (const auto& line : lines) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back(-1);
  }
  return out;
}

TEST(SoftFill, OneBitRunFromThreeToTwelve) {
  std::array<uint8_t, 256 * 8> patterns{};
  patterns.fill(0xFF);
  std::array<uint8_t, 4> row{};
  const auto d = delta({{3, 7, 12, 0x3FFFFFFF}});
  PlotFilledScreen1(d.data(), row.data(), 1, 4, patterns.data());
  EXPECT_EQ(row[0], 0x1F);  // bits 4 .. 0: pixels 3 .. 7
  EXPECT_EQ(row[1], 0xF0);  // bits 7 .. 4: pixels 8 .. 11
  EXPECT_EQ(row[2], 0x00);
}

TEST(SoftFill, TwoBitPixelsComeFromThePatternWordHighByteFirst) {
  std::array<uint16_t, 256 * 8> patterns{};
  patterns[5 * 8 + 1] = 0x1B1B;  // row 1 of colour 5: pixels 0 1 2 3 4 5 6 7 = 0 1 2 3 0 1 2 3
  std::array<uint8_t, 4> rows[2] = {};
  const auto d = delta({{0, 0x3FFFFFFF}, {1, 5, 7, 0x3FFFFFFF}});
  PlotFilledScreen2(d.data(), rows[0].data(), 2, 4, reinterpret_cast<const uint8_t*>(patterns.data()));
  EXPECT_EQ(rows[1][0], 0x1B & 0x3F);  // pixel 0 untouched (0), pixels 1 .. 3 = 1 2 3
  EXPECT_EQ(rows[1][1], 0x18);         // pixels 4 5 6 = 0 1 2, pixel 7 untouched
  EXPECT_EQ(rows[0][0], 0);
}

TEST(SoftFill, EightBitDitheredCheckerAndPlain) {
  std::array<uint8_t, 8> rows[2] = {};
  const int32_t v = 5 | (9 << 8) | (5 << 16);
  const auto d = delta({{0, v, 8, 0}, {0, v, 8, 0}});
  PlotFilledScreen8Dithered(d.data(), rows[0].data(), 2, 8);
  EXPECT_EQ(rows[0], (std::array<uint8_t, 8>{5, 9, 5, 9, 5, 9, 5, 9}));
  EXPECT_EQ(rows[1], (std::array<uint8_t, 8>{9, 5, 9, 5, 9, 5, 9, 5}));
  PlotFilledScreen8(d.data(), rows[0].data(), 2, 8);
  EXPECT_EQ(rows[1], (std::array<uint8_t, 8>{5, 5, 5, 5, 5, 5, 5, 5}));
}

TEST(SoftFill, SixteenBitRunsSkipTheSkipValueConsumedPairsAndNoDrawValues) {
  std::array<uint16_t, 12> row{};
  row.fill(0xAAAA);
  const auto d = delta({{0, 0, 2, 0x1234, 0x7FFFFFFF, 0x40000020, 4, 0x40000001, 6, 0x3FFFFFFF, 8, 0x4321, 12, 0}});
  PlotFilledScreen16(d.data(), reinterpret_cast<uint8_t*>(row.data()), 1, 24, 0);
  EXPECT_EQ(row, (std::array<uint16_t, 12>{0xAAAA, 0xAAAA, 0x1234, 0x1234, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0x4321,
                                          0x4321, 0x4321, 0x4321}));
  PlotFilledScreen16(d.data(), reinterpret_cast<uint8_t*>(row.data()), 1, 24, 0x0FFFFFFF);
  EXPECT_EQ(row[0], 0);
}

class EdgeBlur : public SoftSceneTest {};

TEST_F(EdgeBlur, BoundariesBlendTheirTwoPixelsButNotAtTheViewWidth) {
  // Blue and green pixels (5:6:5) with a boundary at 1, a mask run (kept pixels) from 3, and one at the
  // width 6.
  std::array<uint16_t, 6> row = {0x001F, 0x07E0, 0x07E0, 0x001F, 0x001F, 0x001F};
  const auto d = delta({{0, 0x001F, 1, 0x07E0, 3, 0x40000000, 6, 0x001F}});
  EdgeBlurBoundaries16(d.data(), reinterpret_cast<uint8_t*>(row.data()), 1, 6, 12);
  // Pixel 0: 3/4 blue + 1/4 green; pixel 1: 3/4 green + 1/4 blue (per channel, truncated).
  EXPECT_EQ(row[0], ((0x3F / 4) << 5) | (31 * 3 / 4));
  EXPECT_EQ(row[1], ((0x3F * 3 / 4) << 5) | (31 / 4));
  // The boundary at 3 into the mask's run blends too; the one at 6 (the width) does not exist.
  EXPECT_EQ(row[2], ((0x3F * 3 / 4) << 5) | (31 / 4));
  EXPECT_EQ(row[3], ((0x3F / 4) << 5) | (31 * 3 / 4));
  EXPECT_EQ(row[5], 0x001F);
}

TEST_F(EdgeBlur, VerticalRunsCoverTheColumnsWhereTwoLinesDiffer) {
  const auto d = delta({{0, 0, 2, 0x1111, 5, 0, 8, 0}, {0, 0, 3, 0x1111, 5, 0x2222, 6, 0, 8, 0}});
  std::array<int32_t, 20> runs{};
  const int32_t* lower = d.data() + 9;
  MergeBlurLines(d.data(), lower, runs.data(), 10);
  // Columns 2 (upper 0x1111, lower 0) and 5 (0 against 0x2222) differ.
  EXPECT_EQ((std::vector<int32_t>(runs.begin(), runs.begin() + 9)),
            (std::vector<int32_t>{0, 0x3FFFFFFF, 2, 0, 3, 0x3FFFFFFF, 5, 0x2222, 6}));
  EXPECT_EQ(runs[9], 0x3FFFFFFF);
  std::array<uint16_t, 16> rows{};
  rows[2] = 0x001F;
  rows[8 + 5] = 0xF800;
  rows[4] = 0x07E0;  // equal columns are left alone even when the pixels differ
  BlendRowPair16(runs.data(), reinterpret_cast<uint8_t*>(rows.data()), 16);
  EXPECT_EQ(rows[2], 31 * 3 / 4);
  EXPECT_EQ(rows[8 + 2], 31 / 4);
  EXPECT_EQ(rows[5], (31 / 4) << 11);
  EXPECT_EQ(rows[4], 0x07E0);
}

}  // namespace
