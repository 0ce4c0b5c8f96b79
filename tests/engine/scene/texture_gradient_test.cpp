// Texture gradients: projection axes, the gradient of a triangle and its use at other points.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/errors.h"
#include "engine/scene/texture_gradient.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

using shape_test::StreamBuilder;

// Gives each test two materials: primitives with material 1 get a texture gradient, while material
// 2, defined with -1, gets none. The usual path is to decode a primitive into qv_PrimInfo, save
// its gradient from the reference dots, then evaluate that gradient at a point or write it back
// into another primitive.
class TextureGradientTest : public shape_test::ShapeTest {
 protected:
  void SetUp() override {
    shape_test::ShapeTest::SetUp();
    shape_test::defineMaterial(1, 0);
    shape_test::defineMaterial(2, -1);
  }
};

TEST_F(TextureGradientTest, ProjectionAxes) {
  struct Case {
    float n[3];
    int16_t axis, a, b;
    uint8_t flipped;
  };
  // The axis dropped is the one where the normal is largest, and the third row shows that z wins a
  // tie with x. The other two stay in ascending order. Since x cross z points to -y, the flip for
  // y is the reverse of that for x and z: +y flips, +x and +z do not.
  const Case cases[] = {
      {{0, 1, 0}, 1, 0, 2, 1},   {{0, -1, 0}, 1, 0, 2, 0}, {{0.7f, 0.1f, 0.7f}, 2, 0, 1, 0},
      {{-1, 0, 0}, 0, 1, 2, 1},  {{1, 0.5f, 0}, 0, 1, 2, 0}, {{0, 0, -1}, 2, 0, 1, 1},
  };
  for (const Case& c : cases) {
    // Start values that no row expects, so an output left unwritten fails.
    int16_t a = -1, b = -1;
    uint8_t flipped = 9;
    EXPECT_EQ(qv_NormalToProjAxes(c.n, &a, &b, &flipped), c.axis);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(flipped, c.flipped);
  }
}

TEST_F(TextureGradientTest, GradientOfATriangleInTheGroundPlane) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
  std::vector<qv_Prim> prim = StreamBuilder().texTri(1, {0, 1, 2}, {0, 256, 0}, {0, 0, 256}).build();
  qv_PrimInfo info;
  ASSERT_TRUE(qv_GetPrimInfo(prim.data(), &info, true));
  const qv_PolyPlane plane{1, 0, 0, 1, 0};
  qv_TexGrad grad;
  qv_SaveTexGrad(dots.data(), &info, &plane, &grad);
  ASSERT_EQ(grad.textured, 1);
  const float p[3] = {5, 5, 0};
  float u = 0, v = 0;
  qv_CalcVertexUV(&grad, p, &u, &v);
  // u rises from 0 to 256 over 10 units of x, 25.6 per unit, so x = 5 gives 128; v does the same
  // along y.
  EXPECT_FLOAT_EQ(u, 128);
  EXPECT_FLOAT_EQ(v, 128);
  qv_GetDotUV(dots.data(), prim.data(), &plane, p, &u, &v);
  EXPECT_FLOAT_EQ(u, 128);
  for (int k = 0; k < 3; ++k) {
    qv_CalcVertexUV(&grad, &dots[k].x, &u, &v);
    EXPECT_FLOAT_EQ(u, info.u[k]) << "the gradient reproduces its references";
    EXPECT_FLOAT_EQ(v, info.v[k]);
  }
}

TEST_F(TextureGradientTest, DegenerateAndUntexturedGradients) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}});
  std::vector<qv_Prim> prim = StreamBuilder().texTri(1, {0, 1, 2}).build();
  qv_PrimInfo info;
  ASSERT_TRUE(qv_GetPrimInfo(prim.data(), &info, true));
  const qv_PolyPlane plane{1, 0, 0, 1, 0};
  qv_TexGrad grad;
  qv_SaveTexGrad(dots.data(), &info, &plane, &grad);
  // The dots lie on one line, so the determinant 1 * 2 - 2 * 1 is 0; a tiny non-zero value is
  // stored in its place.
  EXPECT_EQ(grad.det, 0.000001f);
  info.material = 2;
  qv_SaveTexGrad(dots.data(), &info, &plane, &grad);
  EXPECT_EQ(grad.textured, 0);
  EXPECT_EQ(grad.det, 1.0f);
  EXPECT_EQ(grad.axisA, 0);
  std::vector<qv_Prim> before = prim;
  qv_ReApplyTexGrad(dots.data(), prim.data(), &grad);
  EXPECT_EQ(prim, before) << "an untextured gradient leaves the primitive untouched";
  // Back to the textured material, so that the missing dot is the only reason left for having no
  // gradient.
  info.material = 1;
  info.texVertex[1] = -1;
  qv_SaveTexGrad(dots.data(), &info, &plane, &grad);
  EXPECT_EQ(grad.textured, 0) << "a missing reference dot gives no gradient";
}

TEST_F(TextureGradientTest, ReApplyGivesTheVerticesTheirCoordinates) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}});
  std::vector<qv_Prim> src = StreamBuilder().texTri(1, {0, 1, 2}, {0, 256, 0}, {0, 0, 256}).build();
  qv_PrimInfo info;
  ASSERT_TRUE(qv_GetPrimInfo(src.data(), &info, true));
  const qv_PolyPlane plane{1, 0, 0, 1, 0};
  qv_TexGrad grad;
  qv_SaveTexGrad(dots.data(), &info, &plane, &grad);
  std::vector<qv_Prim> dst = StreamBuilder().texPoly(1, {3, 1, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}).build();
  // Sets bits in the top byte of the material word; the last check expects them gone and the bare
  // material 1 left.
  dst[2] |= 0x10 << 24;
  qv_ReApplyTexGrad(dots.data(), dst.data(), &grad);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(std::vector<int32_t>(dst.begin() + 3, dst.begin() + 12),
            (std::vector<int32_t>{256, 256, 0, 256, 0, 256, 3, 1, 2}));
  EXPECT_EQ(dst[2], 1);
}

TEST_F(TextureGradientTest, CopyDotsAndIdentities) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  // Three dots and the end marker need four entries; the fifth shows that nothing is written
  // beyond them.
  std::vector<qv_Dot> out(5, qv_Dot{-1, -1, -1, -1, -1});
  qv_CopyDots(dots.data(), out.data());
  EXPECT_EQ(out[2].z, 9);
  EXPECT_EQ(out[3].x, kDotEndMarkerX);
  EXPECT_EQ(out[3].y, -1) << "only the marker's x";
  EXPECT_EQ(out[4].x, -1);
  float m3[9], m4[16];
  qv_Mat3x3Identity(m3);
  qv_Mat4x4Identity(m4);
  EXPECT_EQ(m3[4], 1);
  // Index 3 in the 3x3 and index 4 in the 4x4 each start the second row, just off the diagonal.
  EXPECT_EQ(m3[3], 0);
  EXPECT_EQ(m4[15], 1);
  EXPECT_EQ(m4[4], 0);
}

}  // namespace
