/*
 * Checks two seeded pseudo-random generators and the conversion between colour bit counts and
 * channel masks. Each generator keeps its own seed, and a draw replaces it by a multiply and add
 * that wraps at 32 bits. The exact sequences are fixed here, so a change of constants, or a range
 * call that starts or stops moving the seed, shows up as a wrong later value.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/base/color_bits.h"
#include "engine/base/random_gen.h"
#include "engine/base/errors.h"
#include "engine/base/vram.h"
#include "tests/doubles/game_doubles.h"

namespace {

TEST(RandomGenerators, SequencesFromSeedZero) {
  qvu_SetRandomSeed(0);
  EXPECT_EQ(qvu_Random(), 4411687u);
  EXPECT_EQ(qvu_Random(), 1906350526u);
  // As a signed number this is -1106992955, whose remainder by 10 is -5; that is why the third
  // qvu_RandomRange(10) below is negative.
  EXPECT_EQ(qvu_Random(), 3187974341u);
  qvu_SetRandomSeed(0);
  EXPECT_EQ(qvu_RandomRange(10), 7);
  EXPECT_EQ(qvu_RandomRange(10), 6);
  EXPECT_EQ(qvu_RandomRange(10), -5);
  qvu_SetRandomSeed(0);
  EXPECT_EQ(qvu_RandomRange(0), 0);  // does not move the seed
  EXPECT_EQ(qvu_Random(), 4411687u);
  qvu_SetRandomSeed(0);
  EXPECT_EQ(qvu_RandomRange(-10), 7);  // the sign follows the seed, not n
  qvu_SetRandomSeed(0);
  EXPECT_EQ(qvu_RandomRangeUnsigned(0), 0u);
  // Still the first value after seeding, so the zero-range call above did not advance the seed:
  // 4411687 % 1000 = 687.
  EXPECT_EQ(qvu_RandomRangeUnsigned(1000), 4411687u % 1000);

  qvu_SetRandomSeed2(0);
  EXPECT_EQ(qvu_Random2(), 8983313u);
  EXPECT_EQ(qvu_Random2(), 1910922152u);
  EXPECT_EQ(qvu_Random2(), 983118249u);
  qvu_SetRandomSeed2(0);
  EXPECT_EQ(qvu_RandomRange2(10), 3);
  EXPECT_EQ(qvu_RandomRange2(0), 0);  // no division by zero, and the seed stays
  EXPECT_EQ(qvu_RandomRange2Unsigned(0), 0u);
  EXPECT_EQ(qvu_Random2(), 1910922152u);
}

TEST(RandomGenerators, RangeStaysWithinBoundsForExtremeN) {
  qvu_SetRandomSeed(12345);
  for (int i = 0; i < 1000; ++i) {
    int32_t value = qvu_RandomRange(3);
    // The signed remainder lies between -(n - 1) and n - 1, so n = 3 gives -2 to 2, not 0 to 2.
    EXPECT_GE(value, -2);
    EXPECT_LE(value, 2);
    EXPECT_EQ(qvu_RandomRange(1), 0);
    EXPECT_EQ(qvu_RandomRange(-1), 0);
    (void)qvu_RandomRange(INT_MIN);
  }
  // A new seed of 0x80000000 (the most negative value) by -1 must not trap.
  qvu_SetRandomSeed(0xC7844F49u);
  EXPECT_EQ(qvu_RandomRange(-1), 0);
  // Computed unsigned so that it wraps; it also proves that the call with -1 did advance the seed
  // to 0x80000000.
  EXPECT_EQ(qvu_Random() - 4411687u, (0x80000000u) * 8983313u);
}

TEST(ColorBits, MasksAndCounts) {
  struct Case {
    int32_t r, g, b;
    int32_t redMask, greenMask, blueMask;
  };
  const Case cases[] = {
      {5, 5, 5, 0x7C00, 0x03E0, 0x001F},
      {5, 6, 5, 0xF800, 0x07E0, 0x001F},
      {8, 8, 8, 0xFF0000, 0x00FF00, 0x0000FF},
      {0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t r = c.r, g = c.g, b = c.b;
    // The arguments go in as bit counts and come back as masks, so copies are passed. For 5, 6, 5
    // blue takes the low 5 bits, green the next 6 (0x07E0) and red the 5 above them (0xF800).
    qvu_CalcColorMasks(&r, &g, &b);
    EXPECT_EQ(r, c.redMask);
    EXPECT_EQ(g, c.greenMask);
    EXPECT_EQ(b, c.blueMask);
  }

  qvu_VRAMRecord vram{};
  vram.redMask = 0xF800;
  vram.greenMask = 0x07E0;
  vram.blueMask = 0x0000;
  qvu_CalcVRAMColorBits(&vram);
  EXPECT_EQ(vram.redBits, 5);
  EXPECT_EQ(vram.greenBits, 6);
  EXPECT_EQ(vram.blueBits, 0);
  vram.redMask = 0xB000;  // 1011: the run from the highest bit is one bit long
  qvu_CalcVRAMColorBits(&vram);
  EXPECT_EQ(vram.redBits, 1);

  game_doubles::resetGameDoubles();
  qvu_CalcVRAMColorBits(nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  // There is no fixture here, so the error code has to be cleared by hand before other tests run.
  game_doubles::resetGameDoubles();
}

}  // namespace
