/*
 * With a limit of 0.5, the ratio a/0.5 is capped at 1 and the falloff 1-0.5a stops at 0; neither
 * is clamped for negative a.
 */
#include <gtest/gtest.h>

#include "engine/base/clamped_ratio.h"

namespace {

TEST(ClampedFactorsTest, ClampAtTheirLimits) {
  const float half = 0.5f;
  struct Case {
    float a, ratio, falloff;
  };
  for (Case c : {Case{0, 0, 1}, Case{0.25f, 0.5f, 0.875f}, Case{0.5f, 1, 0.75f}, Case{3, 1, 0}, Case{-1, -2, 1.5f}}) {
    SCOPED_TRACE(c.a);
    EXPECT_FLOAT_EQ(ClampedRatio(&half, c.a), c.ratio);
    EXPECT_FLOAT_EQ(ClampedFalloff(&half, c.a), c.falloff);
  }
}

}  // namespace
