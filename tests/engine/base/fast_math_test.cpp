/*
 * Checks approximate float helpers for roots, lengths, normalising and angles, and integer helpers
 * for scaling and bit positions. The float tests run on the shared maths fixture and the integer
 * tests stand alone. Results that the approximation hits exactly are compared with equality; the
 * others get a tolerance derived from the precision of the root or the resolution of the angle
 * table. Angles are in units of 65536 to a full turn, so 0x4000 is a quarter turn, and comparisons
 * near zero have to allow for wrapping.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/base/fast_math.h"
#include "platform/random.h"
#include "tests/engine/support/math_fixture.h"

namespace {

using FastMathTest = MathTest;

// The function under test takes the address of its argument, so this wrapper gives literals an
// addressable copy.
float fastSqrt(float v) { return qv_FastSqrt(&v); }

TEST_F(FastMathTest, TableSquareRootExactValues) {
  EXPECT_EQ(fastSqrt(4.0f), 2.0f);
  // The fraction of the true root 1.41421 is 424.15/1024; cutting it to ten fraction bits leaves
  // 424/1024, which is exactly 1.4140625.
  EXPECT_EQ(fastSqrt(2.0f), 1.4140625f);
  EXPECT_EQ(fastSqrt(1.0f), 1.0f);
  EXPECT_EQ(fastSqrt(0.25f), 0.5f);
  EXPECT_EQ(fastSqrt(65536.0f), 256.0f);
  EXPECT_EQ(fastSqrt(0.0f), 0.0f);
  // Equality treats both zeros alike, so the sign of the returned zero is not pinned down here.
  EXPECT_EQ(fastSqrt(-0.0f), 0.0f);
  EXPECT_EQ(fastSqrt(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST_F(FastMathTest, TableSquareRootKeepsElevenBits) {
  // Over many magnitudes the root is never above the true one and within 2^-10 of it (11 bits
  // of the argument pick the entry, 11 bits of the root are kept).
  platform::GameRandom random(7);
  // The fixed seed repeats the same inputs on every run. For a non-negative draw the exponent runs
  // from -100 to 99, which keeps the value among the normal floats.
  for (int i = 0; i < 20000; ++i) {
    float mantissa = 1.0f + random.next() / 32768.0f;
    float v = std::ldexp(mantissa, random.next() % 200 - 100);
    double exact = std::sqrt(static_cast<double>(v));
    double got = fastSqrt(v);
    // The slack of 1e-7 only absorbs float rounding. The error is one-sided because the root is
    // cut off, not rounded.
    ASSERT_LE(got, exact * (1 + 1e-7)) << v;
    ASSERT_GT(got, exact * (1 - 1.0 / 1024)) << v;
  }
}

TEST_F(FastMathTest, LengthsAndRadius) {
  // 9 + 16 + 144 = 169, so the exact length is 13. The tolerance scales with the result because
  // the root's error is relative, at most one part in 1024.
  EXPECT_NEAR(qv_FastLength3(3, 4, 12), 13.0f, 13.0f / 1024);
  EXPECT_NEAR(qv_FastLength2(-3, 4), 5.0f, 5.0f / 1024);
  EXPECT_EQ(qv_FastLength3(0, 0, 0), 0.0f);
  EXPECT_EQ(qv_FastLength3(0, -2, 0), 2.0f);

  EXPECT_FALSE(qv_VectorExceedsRadius(3, 4, 0, 5));  // equal is not beyond
  EXPECT_TRUE(qv_VectorExceedsRadius(3, 4, 0, 4.99f));
  // Radius 0 is the limit of the strict comparison: a unit vector lies beyond it, while the zero
  // vector has length 0, which is equal and therefore not beyond.
  EXPECT_TRUE(qv_VectorExceedsRadius(0, 0, -1, 0));
  EXPECT_FALSE(qv_VectorExceedsRadius(0, 0, 0, 0));
}

TEST_F(FastMathTest, Normalize) {
  float x = 0, y = 0, z = 0;
  // A zero vector must come back as zeros with length 0; dividing by that length would put NaN in
  // the components.
  EXPECT_EQ(qv_Normalize3f(&x, &y, &z), 0.0f);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(z, 0.0f);
  // The root of 16 is exact, so both the length 4 and the component -4 / 4 = -1 can be compared
  // with equality.
  x = 0, y = -4, z = 0;
  EXPECT_EQ(qv_Normalize3f(&x, &y, &z), 4.0f);
  EXPECT_EQ(y, -1.0f);
  x = 1, y = 2, z = 2;
  EXPECT_NEAR(qv_Normalize3f(&x, &y, &z), 3.0f, 3.0f / 1024);
  // A length wrong by 1/1024 shifts the squared length by about twice that, 1/512, so 1/256 leaves
  // a margin of two.
  EXPECT_NEAR(x * x + y * y + z * z, 1.0f, 1.0f / 256);
  float u = 0, v = 0;
  EXPECT_EQ(qv_Normalize2f(&u, &v), 0.0f);
  u = 6, v = 8;
  EXPECT_NEAR(qv_Normalize2f(&u, &v), 10.0f, 10.0f / 1024);
  EXPECT_NEAR(u, 0.6f, 1e-3);

  // Length and components are both rounded to nearest. For (-7, 7, 0) the length 9.9 becomes 10
  // and the components of about 0.71 become -1 and 1, while for (3, 1, 0) the length 3.16 becomes
  // 3 and 1 / 3.16 becomes 0.
  struct IntCase {
    int32_t x, y, z, wantX, wantY, wantZ, length;
  } cases[] = {
      {3, 1, 0, 1, 0, 0, 3},    {1, 1, 0, 1, 1, 0, 1},      {0, 0, 0, 0, 0, 0, 0},
      {0, 0, -5, 0, 0, -1, 5},  {-7, 7, 0, -1, 1, 0, 10},   {100, 1, 1, 1, 0, 0, 100},
  };
  for (const IntCase& c : cases) {
    // The call overwrites its arguments, so it works on copies and the case stays intact for the
    // failure message.
    int32_t ix = c.x, iy = c.y, iz = c.z;
    EXPECT_EQ(qv_NormalizeInt3(&ix, &iy, &iz), c.length) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(ix, c.wantX);
    EXPECT_EQ(iy, c.wantY);
    EXPECT_EQ(iz, c.wantZ);
  }
  int32_t a = 3, b = 1;
  EXPECT_EQ(qv_NormalizeInt2(&a, &b), 3);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
}

TEST_F(FastMathTest, AngleOfA2DVector) {
  // Angle 0 points along +y and grows toward +x, so (1, 0) is 0x4000. The zero vector also yields
  // 0x4000. For (1, 0.001) the true angle is about 10.4 units short of 0x4000, hence the tolerance
  // of 12.
  struct Case {
    float x, y;
    int expected;
    int tolerance;
  } cases[] = {
      {1, 0, 0x4000, 0},   {0, -1, 0x8000, 0},  {-1, 0, 0xC000, 0}, {0, 1, 0, 0},
      {0, 0, 0x4000, 0},   {5, 5, 0x2000, 2},   {5, -5, 0x6000, 2}, {-5, -5, 0xA000, 2},
      {-5, 5, 0xE000, 2},  {1, 1e-3f, 0x4000, 12}, {1e-20f, 1, 0, 0},
  };
  for (const Case& c : cases) {
    int got = qv_GetfAngle(c.x, c.y);
    EXPECT_NEAR(got, c.expected, c.tolerance) << c.x << "," << c.y;
  }
  // Against the library over the circle, within the table's resolution.
  for (int degrees = 0; degrees < 360; degrees += 7) {
    double r = degrees * M_PI / 180.0;
    // Sine feeds x and cosine feeds y because the angle is measured from +y.
    float x = static_cast<float>(std::sin(r)) * 50, y = static_cast<float>(std::cos(r)) * 50;
    int want = static_cast<int>(std::lround(degrees * 65536.0 / 360.0)) & 0xFFFF;
    // The difference is reduced to 16 bits and then read as signed, so neighbours across zero stay
    // close: 0xFFFE against 2 gives 0xFFFC, which becomes -4 and not 65532.
    int diff = (qv_GetfAngle(x, y) - want) & 0xFFFF;
    if (diff > 0x8000) diff -= 0x10000;
    // 64 units are about 0.35 degrees.
    EXPECT_LE(std::abs(diff), 64) << degrees;
  }
}

TEST_F(FastMathTest, VectorToAngles) {
  // Distinct starting values make it visible which fields the call overwrites and which it keeps.
  qv_Pos pos{1, 2, 3, {0x1111, 0x2222, 0x3333}};
  // Even a zero direction replaces the first two angles, while the third angle and the position
  // survive.
  qv_VectToAng(0, 0, 0, &pos);
  EXPECT_EQ(pos.angles[0], 0xC000);
  EXPECT_EQ(pos.angles[1], 0xC000);
  EXPECT_EQ(pos.angles[2], 0x3333);
  EXPECT_EQ(pos.x, 1.0f);
  EXPECT_EQ(pos.z, 3.0f);

  qv_VectToAng(0, 10, 0, &pos);
  EXPECT_EQ(pos.angles[0], 0);
  EXPECT_EQ(pos.angles[1], 0);
  qv_VectToAng(0, 0, 10, &pos);
  EXPECT_EQ(pos.angles[1], 0x4000);
  // The second angle is the elevation: equal horizontal and downward parts give minus an eighth of
  // a turn, -0x2000, which wraps to 0xE000.
  qv_VectToAng(3, 0, -3, &pos);
  EXPECT_EQ(pos.angles[0], 0xC000);
  EXPECT_NEAR(pos.angles[1], 0xE000, 2);

  qv_VectToAng(1, 1, 1, nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(FastMathTest, FastArcTangent) {
  EXPECT_EQ(qv_FastAtan(0.0f), 0);
  EXPECT_NEAR(qv_FastAtan(1.0f), 0x2000, 8);
  EXPECT_NEAR(qv_FastAtan(-1.0f), -0x2000, 8);
  // Half a turn, pi radians, is 32768 units, so atan(0.5) = 0.4636 becomes about 4836.
  EXPECT_NEAR(qv_FastAtan(0.5f), std::atan(0.5) * 32768 / M_PI, 8);
  EXPECT_NEAR(qv_FastAtan(1e6f), 0x4000, 2);
  EXPECT_NEAR(qv_FastAtan(-1e30f), -0x4000, 2);
  EXPECT_EQ(qv_FastAtan(std::numeric_limits<float>::quiet_NaN()), 0);

  // The entry with the arguments of qv_GetfAngle: the arc tangent of x / y.
  struct Case {
    float x, y;
    int32_t angle;
  };
  // Only the quotient counts, so the result spans half a turn: (2, -8) gives the small negative
  // angle of -0.25, not a direction in another quadrant. With y at 0 the sign of x selects plus or
  // minus a quarter turn, and (0, 0) gives 0.
  const Case cases[] = {
      {1, 1, qv_FastAtan(1.0f)},   {-3, 2, qv_FastAtan(-1.5f)}, {2, -8, qv_FastAtan(-0.25f)},
      {5, 0, 0x4000},              {-5, 0, -0x4000},            {0, 0, 0},
      {0, 7, 0},                   {1e-20f, 0, 0x4000},
  };
  for (const Case& c : cases) EXPECT_EQ(qv_FastAtan(c.x, c.y), c.angle) << c.x << "," << c.y;
}

// 200 / 3 = 66.67 gives 66 and its negative gives -66, so the fraction is dropped in both
// directions; flooring would give -67.
TEST(IntegerMathTest, MulDiv) {
  struct Case {
    int32_t a, b, c, want;
  } cases[] = {
      {10, 20, 3, 66},
      {-10, 20, 3, -66},
      {7, -3, 2, -10},  // -10.5 truncated toward zero
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},  // the product does not overflow
      {1000000000, 10, 1, INT32_MAX},                // beyond 32 bits saturates
      {-1000000000, 10, 1, INT32_MIN},
      {5, 5, 0, 0},                                  // no division by zero
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(qv_MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(IntegerMathTest, PowersAndBits) {
  // Exponents below zero are treated as 0, and 32 gives 0 because the bit has left the 32-bit
  // result.
  EXPECT_EQ(qv_PowerOfTwo(-3), 1u);
  EXPECT_EQ(qv_PowerOfTwo(0), 1u);
  EXPECT_EQ(qv_PowerOfTwo(1), 2u);
  EXPECT_EQ(qv_PowerOfTwo(31), 0x80000000u);
  EXPECT_EQ(qv_PowerOfTwo(32), 0u);

  // Zero shares the result 0 with one here, so a caller that must tell them apart needs
  // qv_HighestSetBit, which answers INT32_MIN for zero.
  EXPECT_EQ(qv_Log2(0), 0);
  EXPECT_EQ(qv_Log2(1), 0);
  EXPECT_EQ(qv_Log2(3), 1);
  EXPECT_EQ(qv_Log2(1024), 10);
  EXPECT_EQ(qv_Log2(0xFFFFFFFFu), 31);

  EXPECT_EQ(qv_HighestSetBit(1), 0);
  EXPECT_EQ(qv_HighestSetBit(0x40), 6);
  EXPECT_EQ(qv_HighestSetBit(-1), 31);
  EXPECT_EQ(qv_HighestSetBit(0), INT32_MIN);

  // Zero counts as a power of two, so callers that need a real one must exclude it themselves.
  // INT32_MIN passes because only bit 31 is set.
  EXPECT_TRUE(qv_IsPowerOfTwo(0));
  EXPECT_TRUE(qv_IsPowerOfTwo(1));
  EXPECT_TRUE(qv_IsPowerOfTwo(INT32_MIN));
  EXPECT_FALSE(qv_IsPowerOfTwo(6));
  EXPECT_FALSE(qv_IsPowerOfTwo(-1));

  EXPECT_EQ(qv_RoundedLog2(0), INT32_MIN);
  EXPECT_EQ(qv_RoundedLog2(1), 0);
  // The bit below the highest one decides the rounding: 5 is 101 in binary and stays at 2, 6 is
  // 110 and goes up to 3.
  EXPECT_EQ(qv_RoundedLog2(3), 2);
  EXPECT_EQ(qv_RoundedLog2(4), 2);
  EXPECT_EQ(qv_RoundedLog2(5), 2);
  EXPECT_EQ(qv_RoundedLog2(6), 3);
  EXPECT_EQ(qv_RoundedLog2(INT32_MIN), 31);
  EXPECT_EQ(qv_RoundedLog2(static_cast<int32_t>(0xC0000000u)), 31);  // bit 31 is never rounded up

  EXPECT_EQ(qv_HighestSetBit16(0x10000), 0x10000);  // low 16 bits clear: the value itself
  // Bit 16 is ignored; the low half 0x8001 has its highest bit at 15.
  EXPECT_EQ(qv_HighestSetBit16(0x18001), 15);
  EXPECT_EQ(qv_HighestSetBit16(1), 0);
}

}  // namespace
