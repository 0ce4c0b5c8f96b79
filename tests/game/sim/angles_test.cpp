// The angle routines: differences wrapped to half a turn, pitch folding over the poles in radians and
// in 16-bit units, and the radians-to-16-bit conversion with its out-of-range guard.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/sim/angles.h"

namespace {

TEST(Angles, Difference16WrapsToHalfATurn) {
  struct Case {
    int32_t a, b, expected;
  };
  const Case cases[] = {{100, 65000, 636}, {65000, 100, -636}, {0, 32768, -32768}, {32768, 0, -32768},
                        {-32768, 32767, 1}, {1, 0, 1},          {-100, 100, -200}, {0x12345, 0x2345, 0}};
  for (const Case& c : cases) EXPECT_EQ(angleDiff16(c.a, c.b), c.expected) << c.a << " - " << c.b;
}

TEST(Angles, DifferenceRadiansWrapsToHalfATurn) {
  EXPECT_NEAR(angleDiffRadians(3.0f, -3.0f), -0.2832f, 1e-4f);
  EXPECT_NEAR(angleDiffRadians(-3.0f, 3.0f), 0.2832f, 1e-4f);
  EXPECT_FLOAT_EQ(angleDiffRadians(1.0f, 0.5f), 0.5f);
  EXPECT_NEAR(angleDiffRadians(20.0f, 0.0f), 20.0f - 3.0f * 6.2831855f, 1e-4f);
  EXPECT_TRUE(std::isnan(angleDiffRadians(std::numeric_limits<float>::quiet_NaN(), 0.0f)));
}

TEST(Angles, RadiansFoldAcrossTheQuarterTurnAndHalfTurn) {
  struct Case {
    float yaw, pitch, roll, yawOut, pitchOut, rollOut;
  };
  const Case cases[] = {
      {0.0f, 1.6f, 0.0f, 3.141592f - 6.28319f, 3.141592f - 1.6f, 3.141592f - 6.28319f},  // over the pole
      {0.0f, 4.8f, 0.0f, 0.0f, 4.8f - 6.28319f, 0.0f},                                   // a turn less
      {0.0f, -1.6f, 0.5f, 3.141592f - 6.28319f, -3.141592f + 1.6f, 3.641592f - 6.28319f},
      {0.0f, -4.8f, 0.0f, 0.0f, -4.8f + 6.28319f, 0.0f},
      {3.2f, 0.1f, -3.2f, 3.2f - 6.28319f, 0.1f, -3.2f + 6.28319f},  // yaw and roll past half a turn
      {3.14159f, 0.0f, -3.14159f, 3.14159f, 0.0f, -3.14159f},       // exactly at the limit: kept
  };
  for (const Case& c : cases) {
    float yaw = c.yaw, pitch = c.pitch, roll = c.roll;
    wrapAnglesRadians(yaw, pitch, roll);
    EXPECT_NEAR(yaw, c.yawOut, 2e-6f) << c.pitch;
    EXPECT_NEAR(pitch, c.pitchOut, 2e-6f) << c.pitch;
    EXPECT_NEAR(roll, c.rollOut, 2e-6f) << c.pitch;
  }
}

TEST(Angles, SixteenBitFoldAcrossTheQuarterTurnAndHalfTurn) {
  struct Case {
    int32_t yaw, pitch, roll, yawOut, pitchOut, rollOut;
  };
  const Case cases[] = {
      {0, 20000, 0, 32768, 12768, 32768},         // over the pole: yaw and roll turn by half a turn
      {1000, -20000, -1000, -31768, -12768, 31768},
      {0, 16384, 0, 0, 16384, 0},                 // the quarter turn itself stays
      {0, 60000, 0, 0, -5536, 0},                 // first taken to -32768..32767
      {40000, 0, -40000, -25536, 0, 25536},       // yaw and roll wrapped
      {32768, 0, -32768, 32768, 0, -32768},       // half a turn either way is kept
      {65536 * 3 + 5, 0, 0, 5, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t yaw = c.yaw, pitch = c.pitch, roll = c.roll;
    wrapEulerAngles16(yaw, pitch, roll);
    EXPECT_EQ(yaw, c.yawOut) << c.yaw << " " << c.pitch << " " << c.roll;
    EXPECT_EQ(pitch, c.pitchOut) << c.yaw << " " << c.pitch << " " << c.roll;
    EXPECT_EQ(roll, c.rollOut) << c.yaw << " " << c.pitch << " " << c.roll;
  }
}

TEST(Angles, RadiansTo16BitTruncatesAndKeepsTheLowBits) {
  struct Case {
    float radians;
    int16_t expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {{3.14159f, -32768},     {-1.5707964f, -16384}, {1.5707964f, 16384}, {0.0f, 0},
                        {0.00005f, 0},          {-0.00005f, 0},        {5.0f, -13385},      {1e10f, 0},
                        {std::nanf(""), 0},     {inf, 0},              {-inf, 0}};
  for (const Case& c : cases) EXPECT_EQ(radiansToAngle16(c.radians), c.expected) << c.radians;
  EXPECT_FLOAT_EQ(angle16ToRadians(16384), 1.570795f);
  EXPECT_FLOAT_EQ(angle16ToRadians(-32768), -3.14159f);
}

}  // namespace
