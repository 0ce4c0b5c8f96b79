#include "game/world/snow_map.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(SnowMap, ByteTable) {
  struct Case {
    int byte;
    float value;
    int surface;
  };
  const Case cases[] = {{0, 0, 0},       {14, 0, 14},     {15, -1000, 15},    {16, 70, 64},
                        {31, 70, 64},    {32, 75, 64},    {33, 70, 64},       {63, 70, 64},
                        {64, 0, 64},     {100, 39.6f, 64}, {127, 63 * 1.1f, 64}, {128, 0, 64},
                        {255, 63 * 1.1f, 64}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(snowValueOfByte(static_cast<uint8_t>(c.byte)), c.value) << c.byte;
    EXPECT_EQ(surfaceClassOfByte(static_cast<uint8_t>(c.byte)), c.surface) << c.byte;
  }
}

struct SnowFixture : ::testing::Test {
  // A 4 x 4 map over a world of 512 units: one pixel per 128 units.
  std::vector<uint8_t> pixels = {
      0, 1,  2,   3,    //
      4, 100, 164, 7,   //
      8, 15,  32,  11,  //
      12, 13, 14,  66,  //
  };
  SnowMapView map{pixels.data(), 4, 4, 4.0f / 512.0f};

  // (x, y) of pixel (p, q): u = p, v = q.
  static float xOf(float p) { return p * 128.0f; }
  static float yOf(float q) { return (4.0f - q) * 128.0f; }
};

TEST_F(SnowFixture, AtAPixelThePixelsValueAndClass) {
  int32_t surface = -1;
  EXPECT_FLOAT_EQ(snowMapSample(map, xOf(1), yOf(1), &surface), 39.6f);
  EXPECT_EQ(surface, 64);
  EXPECT_FLOAT_EQ(snowMapSample(map, xOf(1), yOf(2), &surface), -1000.0f);
  EXPECT_EQ(surface, 15);
}

TEST_F(SnowFixture, BilinearValueAndTheNearestPixelsClass) {
  int32_t surface = -1;
  // fu = 0.6, fv = 0.2 around pixel (0, 1): the right upper pixel (1, 1) gives the class.
  const float value = snowMapSample(map, xOf(0.6f), yOf(1.2f), &surface);
  const float expected = 0.4f * 0.8f * 0.0f + 0.6f * 0.8f * 39.6f + 0.4f * 0.2f * 0.0f + 0.6f * 0.2f * -1000.0f;
  EXPECT_NEAR(value, expected, 1e-3f);
  EXPECT_EQ(surface, 64);
  // fu = 0.2, fv = 0.7 around pixel (0, 1): the left lower pixel (0, 2), class 8.
  snowMapSample(map, xOf(0.2f), yOf(1.7f), &surface);
  EXPECT_EQ(surface, 8);
}

TEST_F(SnowFixture, OutsideTheMapTheEdgePixelsAreUsedWithoutReadingPast) {
  int32_t surface = -1;
  // u = W and v = H (the grid's far x and y = 0): clamped to pixel (2, 2), fractions 0.
  EXPECT_FLOAT_EQ(snowMapSample(map, xOf(4), 0.0f, &surface), 75.0f);
  EXPECT_EQ(surface, 64);
  // Far outside on every side: finite values from the clamped pixels.
  for (float x : {-1e30f, -500.0f, 5000.0f, 1e30f}) {
    for (float y : {-1e30f, -500.0f, 5000.0f, 1e30f}) {
      snowMapSample(map, x, y, &surface);
      EXPECT_GE(surface, 0);
    }
  }
}

}  // namespace
