/*
 * Exercises the steps that turn a text list of points into a square height grid: placing points on
 * samples, filling the gaps between them, smoothing marked samples, and packing the grid into
 * bytes and back. Filling and smoothing are run beside plain reference versions kept here, each on
 * its own copy of the same grid, and the two results must agree bit for bit. Grids are flat arrays
 * of g x g floats in which kUnknownHeight marks a sample without a height; the references and the
 * hand-written columns rely on that mark being -1.
 */
#include "game/world/height_build.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/support/terrain_test_support.h"

namespace {

using terrain_test::Random;

std::vector<float> unknownArray(int32_t g) { return std::vector<float>(static_cast<size_t>(g) * g, kUnknownHeight); }

int32_t readList(const std::string& text, int32_t g, float cell, std::vector<float>& heights) {
  return readVertexList(reinterpret_cast<const uint8_t*>(text.data()), text.size(), g, cell, heights.data());
}

// The gap filling as the description of it reads: every pass scans every array column, then every
// array row, element by element.
void referenceFill(std::vector<float>& h, int32_t g) {
  // A pass number is the distance between the two known samples around a gap, so pass 3 fills gaps
  // of two. The largest distance that fits in a line is g - 1.
  for (int32_t pass = 2; pass < g; ++pass) {
    bool opened = false;
    // The accessor returns a reference, so one scan serves both directions and writes straight
    // into the grid.
    auto scan = [&](auto element) {
      int32_t lastKnown = -1;
      bool inRun = false;
      for (int32_t i = 0; i < g; ++i) {
        if (element(i) != -1.0f) {
          if (inRun && i - lastKnown == pass) {
            const float from = element(lastKnown), to = element(i);
            // Between 4 and 10 in pass 3 this gives 4 + 1 x 6 / 3 = 6, then 8. Multiplying before
            // dividing is part of the result, because the comparison is by bits.
            for (int32_t k = 1; k < pass; ++k) element(lastKnown + k) = from + static_cast<float>(k) * (to - from) / static_cast<float>(pass);
          }
          inRun = false;
          lastKnown = i;
        } else if (lastKnown >= 0 && !inRun) {
          inRun = true;
          opened = true;
        }
      }
    };
    for (int32_t a = 0; a < g; ++a) scan([&](int32_t b) -> float& { return h[a + static_cast<size_t>(b) * g]; });
    // Rows come second and see what the column scans of this same pass have just filled; swapping
    // the two loops would change the heights.
    for (int32_t b = 0; b < g; ++b) scan([&](int32_t a) -> float& { return h[a + static_cast<size_t>(b) * g]; });
    if (!opened) break;
  }
}

// The smoothing as its description reads, neighbour by neighbour.
void referenceSmooth(std::vector<float>& h, int32_t g, const std::vector<uint8_t>& locked) {
  // The lock array is only g - 1 wide, so the last row and column are never smoothed, though they
  // still count as neighbours.
  for (int32_t a = 0; a <= g - 2; ++a) {
    for (int32_t b = 0; b <= g - 2; ++b) {
      if (locked[a + static_cast<size_t>(b) * (g - 1)] == 0) continue;
      float s = 0.0f;
      int32_t w = 0;
      auto add = [&](int32_t na, int32_t nb, int32_t weight) {
        // A neighbour outside the grid loses its weight too. At corner (0, 0) the weights left are
        // 3 + 3 + 2 + 1 + 1 = 10, and the divisor becomes 15.
        if (na < 0 || nb < 0 || na >= g || nb >= g) return;
        s += static_cast<float>(weight) * h[na + static_cast<size_t>(nb) * g];
        w += weight;
      };
      // Float sums depend on their order, so rearranging these calls could break the bit
      // comparison.
      add(a - 1, b, 3), add(a + 1, b, 3), add(a, b - 1, 3), add(a, b + 1, 3);
      add(a - 1, b - 1, 2), add(a + 1, b - 1, 2), add(a - 1, b + 1, 2), add(a + 1, b + 1, 2);
      add(a - 2, b, 1), add(a + 2, b, 1), add(a, b - 2, 1), add(a, b + 2, 1);
      float& e = h[a + static_cast<size_t>(b) * g];
      // Written in place: samples visited later average in heights already smoothed, which makes
      // the loop order matter.
      e = (5.0f * e + s) / static_cast<float>(5 + w);
    }
  }
}

void expectSameBits(const std::vector<float>& a, const std::vector<float>& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size());
  size_t differences = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Comparing bytes tells 0.0 from -0.0, which == would not.
    if (std::memcmp(&a[i], &b[i], 4) != 0) ++differences;
  }
  EXPECT_EQ(differences, 0u) << what;
}

TEST(HeightBuild, VertexListPointsLandOnTheNearestSample) {
  const int32_t g = 9;
  const float cell = 10.0f;
  auto heights = unknownArray(g);
  const std::string text =
      "header line\r\nVERTEX local coordinates\r\n"
      "25 0 1\r\n"          // 2.5 cells: column 3
      "24.9 10 2\r\n"       // 2.49 cells: column 2, row 1
      "0 0 3\r\n"
      "0 0 4\r\n"           // the later point replaces the earlier one
      "-1 0 5\r\n"          // outside: ignored
      "85 0 6\r\n"          // column 9 (8.5 rounds up): outside
      "1e30 0 7\r\n"        // far outside, tested before it becomes an integer
      "80 80 8\r\n"
      "end of points\r\n"
      "30 30 9\r\n";        // after the list's end
  // The count covers accepted points, not distinct samples: both points at 0 0 are in the five.
  EXPECT_EQ(readList(text, g, cell, heights), 5);
  EXPECT_EQ(heights[heightIndex(g, 3, 0)], 1.0f);
  EXPECT_EQ(heights[heightIndex(g, 2, 1)], 2.0f);
  // Also shows that x = -1 is rejected before rounding; -0.1 cells rounded to column 0 would have
  // left 5 here.
  EXPECT_EQ(heights[heightIndex(g, 0, 0)], 4.0f);
  EXPECT_EQ(heights[heightIndex(g, 8, 8)], 8.0f);
  EXPECT_EQ(heights[heightIndex(g, 3, 3)], kUnknownHeight);
  // Reads the sample of row 8, column 8 by its raw position, so the row flip is checked without
  // heightIndex.
  EXPECT_EQ(heights[8 + 0 * g], 8.0f);  // row 8 is the array's first row
}

TEST(HeightBuild, WithoutTheVertexMarkerNothingIsKnownAndFillingLeavesIt) {
  const int32_t g = 9;
  auto heights = unknownArray(g);
  EXPECT_EQ(readList("10 10 5\n20 20 6\n", g, 10.0f, heights), 0);
  fillHeightGaps(heights.data(), g);
  for (float h : heights) EXPECT_EQ(h, kUnknownHeight);
}

TEST(HeightBuild, EachRunIsFilledInThePassOfItsLength) {
  // One array column with runs of one, two and three unknowns, filled in passes 2, 3 and 4.
  const int32_t g = 10;
  auto heights = unknownArray(g);
  // The known samples lie 2, 3 and 4 apart, with steps of 2, 2 and 4 between them.
  const float column[10] = {0, -1, 4, -1, -1, 10, -1, -1, -1, 26};
  for (int b = 0; b < g; ++b) heights[0 + b * g] = column[b];
  auto reference = heights;
  fillHeightGaps(heights.data(), g);
  referenceFill(reference, g);
  expectSameBits(heights, reference, "column runs");
  const float filled[10] = {0, 2, 4, 6, 8, 10, 14, 18, 22, 26};
  for (int b = 0; b < g; ++b) EXPECT_EQ(heights[0 + b * g], filled[b]) << b;
  // Nothing closes the array rows: they stay unknown after their first element.
  EXPECT_EQ(heights[5 + 5 * g], kUnknownHeight);
}

TEST(HeightBuild, GapFillingEqualsTheStraightforwardPassesOnSmallGrids) {
  Random random(7);
  for (int trial = 0; trial < 300; ++trial) {
    // Size 3 is the smallest for which the reference makes a pass at all.
    const int32_t g = 3 + random.below(30);
    const int32_t density = 1 + random.below(60);  // percent of samples known
    auto heights = unknownArray(g);
    for (float& h : heights) {
      if (random.below(100) < density) {
        // Some heights that make interpolations land exactly on -1.0.
        const int kind = random.below(10);
        // -2 and 0 two samples apart have the midpoint -1, which later scans take for unknown
        // again; both versions must treat it alike.
        h = kind == 0 ? -2.0f : kind == 1 ? 0.0f : static_cast<float>(random.below(2000) - 1000) * 0.25f;
      }
    }
    auto reference = heights;
    fillHeightGaps(heights.data(), g);
    referenceFill(reference, g);
    expectSameBits(heights, reference, "trial " + std::to_string(trial) + " size " + std::to_string(g));
    if (HasFailure()) return;
  }
}

TEST(HeightBuild, GapFillingOfSparseGridsEqualsTheReference) {
  Random random(11);
  for (int trial = 0; trial < 20; ++trial) {
    const int32_t g = 65;
    auto heights = unknownArray(g);
    // At most 31 of 4225 samples are known, so long gaps and late passes get exercised.
    for (int p = 0; p < 12 + trial; ++p) {
      heights[random.below(g * g)] = static_cast<float>(random.below(400));
    }
    auto reference = heights;
    fillHeightGaps(heights.data(), g);
    referenceFill(reference, g);
    expectSameBits(heights, reference, "sparse trial " + std::to_string(trial));
  }
}

TEST(HeightBuild, SmoothingFollowsTheWeightedMeanInPlace) {
  // A 4 x 4 array with one locked sample in the middle of a flat field and a spike.
  const int32_t g = 4;
  std::vector<float> h(16, 10.0f);
  h[1 + 1 * g] = 40.0f;
  std::vector<uint8_t> locked(9, 0);
  // The stride is 3, not 4, because the lock array is one narrower than the heights.
  locked[1 + 1 * 3] = 1;
  smoothLockedHeights(h.data(), g, locked.data());
  // Neighbours inside: 4 at weight 3, 4 at weight 2, (3, 1) and (1, 3) at weight 1 (the others fall
  // outside): W = 12 + 8 + 2 = 22, S = 22 x 10.
  EXPECT_FLOAT_EQ(h[1 + 1 * g], (5.0f * 40.0f + 220.0f) / 27.0f);

  Random random(3);
  for (int trial = 0; trial < 50; ++trial) {
    const int32_t n = 3 + random.below(20);
    std::vector<float> a(static_cast<size_t>(n) * n);
    for (float& x : a) x = static_cast<float>(random.below(1000)) * 0.5f;
    std::vector<uint8_t> lock(static_cast<size_t>(n - 1) * (n - 1));
    // Locked entries take varied nonzero values, since any nonzero byte must count as locked.
    for (uint8_t& x : lock) x = random.below(3) == 0 ? static_cast<uint8_t>(1 + random.below(255)) : 0;
    auto b = a;
    smoothLockedHeights(a.data(), n, lock.data());
    referenceSmooth(b, n, lock);
    expectSameBits(a, b, "smoothing trial " + std::to_string(trial));
  }
}

TEST(HeightBuild, CacheBytesAreLittleEndianFloatsAndALongerFileIsFine) {
  const int32_t g = 3;
  std::vector<float> heights = {0.0f, 1.5f, -2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 1e6f};
  std::vector<uint8_t> bytes = encodeHeightCache(heights.data(), g);
  ASSERT_EQ(bytes.size(), 36u);
  EXPECT_EQ(bytes[4], 0x00);  // 1.5 = 0x3FC00000
  EXPECT_EQ(bytes[6], 0xC0);
  EXPECT_EQ(bytes[7], 0x3F);
  std::vector<float> back(9, 0.0f);
  ASSERT_TRUE(decodeHeightCache(bytes.data(), bytes.size(), g, back.data()));
  EXPECT_EQ(back, heights);
  // Nine extra bytes make 45, not a multiple of four, so only a minimum length may be required.
  bytes.push_back(0xAB);
  bytes.insert(bytes.end(), 8, 0);
  std::vector<float> longer(9, 0.0f);
  ASSERT_TRUE(decodeHeightCache(bytes.data(), bytes.size(), g, longer.data()));
  EXPECT_EQ(longer, heights);
  std::vector<float> untouched(9, 42.0f);
  // One byte short of the 36 needed: decoding must refuse and leave the last sample as it was.
  EXPECT_FALSE(decodeHeightCache(bytes.data(), 35, g, untouched.data()));
  EXPECT_EQ(untouched[8], 42.0f);
}

}  // namespace
