// Planar and spherical texture coordinates over vertex groups.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/errors.h"
#include "engine/scene/uv_generators.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

class UVGeneratorsTest : public shape_test::ShapeTest {};

TEST_F(UVGeneratorsTest, PlanarModes) {
  // Box x 0..10, z 0..8, y 0..10 (x-min, x-max, z-min, z-max, y-min, y-max).
  const float box[6] = {0, 10, 0, 8, 0, 10};
  struct Case {
    int16_t mode;
    uint8_t keepAspect;
    float uPercent;
    float u, v;  // of the dot (10, 5, 2)
  };
  const Case cases[] = {
      {0, 0, 100, 256, -128},  // x to u, y to v
      {1, 0, 100, 256, -64},   // x and z
      {2, 0, 100, 128, -64},   // y and z
      {1, 1, 100, 256, -51},   // z's extent becomes x's
      {0, 0, 50, 512, -128},
  };
  for (const Case& c : cases) {
    std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {10, 5, 2}, {4, 10, 8}});
    const int32_t list[] = {0, 1, 2, -1};
    const int32_t other[] = {2, -1};
    const qv_UVGroup groups[] = {{list, {1, 1, 0}}, {other, {1, 1, 1}}};
    dots[2].u = 77;
    qv_UVShape shape{dots.data(), groups, 1};
    qv_CalcPlanarUVs(&shape, c.mode, c.keepAspect, box, c.uPercent, 100, 0, 0);
    ASSERT_EQ(gErrorCode, 0);
    EXPECT_FLOAT_EQ(dots[1].u, c.u) << c.mode;
    EXPECT_FLOAT_EQ(dots[1].v, c.v) << c.mode;
    EXPECT_FLOAT_EQ(dots[0].u, 0.0f);
  }
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}});
  const int32_t list[] = {0, -1};
  const qv_UVGroup groups[] = {{list, {1, 1, 1}}};  // takes no part
  dots[0].u = 5;
  qv_UVShape shape{dots.data(), groups, 1};
  qv_CalcPlanarUVs(&shape, 0, 0, box, 100, 100, 3, 3);
  EXPECT_FLOAT_EQ(dots[0].u, 5.0f);
  qv_CalcPlanarUVs(&shape, 3, 0, box, 100, 100, 0, 0);
  EXPECT_EQ(gErrorCode, qv_illegalDirectionalWrappingMode);
  qv_ClearError();
  qv_CalcPlanarUVs(&shape, 0, 0, nullptr, 100, 100, 0, 0);
  EXPECT_EQ(gErrorCode, qv_MissingPrimsPtr);
}

TEST_F(UVGeneratorsTest, SphericalCoordinatesDoNotJumpAtTheSeamInsideAGroup) {
  // Two dots just either side of the +y direction, where the first angle wraps, and one opposite.
  std::vector<qv_Dot> dots = shape_test::makeDots({{-1, 10, 0}, {1, 10, 0}, {0, -10, 0}});
  const int32_t list[] = {0, 1, 2, -1};
  const qv_UVGroup groups[] = {{list, {1, 1, 0}}};
  qv_UVShape shape{dots.data(), groups, 1};
  qv_CalcSphericalUVs(&shape, 256, 256, 0, 0);
  ASSERT_EQ(gErrorCode, 0);
  uint16_t u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  const float d0[3] = {-1, 10, 0};
  const float d1[3] = {1, 10, 0};
  qv_DirToSphereUV(d0, 0, 0, &u0, &v0);
  qv_DirToSphereUV(d1, 0, 0, &u1, &v1);
  ASSERT_GT(std::abs(static_cast<int32_t>(u0) - static_cast<int32_t>(u1)), 32768);  // the raw angles jump
  EXPECT_FLOAT_EQ(dots[0].u, static_cast<float>(u0));
  EXPECT_LT(std::fabs(dots[1].u - dots[0].u), 4096.0f);
  EXPECT_FLOAT_EQ(dots[0].v, static_cast<float>(v0));  // on the equator: 0x4000
  EXPECT_FLOAT_EQ(dots[0].v, 16384.0f);
}

}  // namespace
