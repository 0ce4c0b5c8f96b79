/*
 * Checks the base-2 logarithm and the power-of-two test at their edges: zero, neighbours of powers
 * of two, and the top bit.
 */
#include <gtest/gtest.h>

#include "engine/base/bit_utils.h"

namespace {

TEST(BitUtilsTest, Log2RoundsDown) {
  // Zero shares the answer 0 with one, so callers cannot tell them apart.
  const struct {
    uint32_t value;
    int16_t log2;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {255, 7}, {256, 8}, {1023, 9}, {1024, 10},
               {0x80000000u, 31}, {0xFFFFFFFFu, 31}};
  for (const auto& c : cases) EXPECT_EQ(qvu_Log2(c.value), c.log2) << c.value;
}

TEST(BitUtilsTest, PowerOfTwoCountsBits) {
  for (uint32_t value : {0u, 1u, 2u, 64u, 0x80000000u}) EXPECT_TRUE(qvu_IsPowerOfTwo(value)) << value;
  for (uint32_t value : {3u, 6u, 255u, 0x80000001u, 0xFFFFFFFFu}) EXPECT_FALSE(qvu_IsPowerOfTwo(value)) << value;
}

}  // namespace
