/*
 * Checks conversions between quaternions, rotation matrices and axis-angle pairs, plus the
 * quaternion product, inverse and normalization. Most tests go through two routes, for example
 * matrix to quaternion and back, and compare the resulting matrices within a tolerance.
 * Quaternions are stored as x, y, z, w with the scalar last. Integer angles use 0x4000 for a
 * quarter turn, while the axis-angle functions take radians.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/matrix.h"
#include "engine/base/quaternion.h"
#include "tests/engine/support/math_fixture.h"

namespace {

using QuaternionTest = MathTest;

void expectMatrixNear(const float a[9], const float b[9], float tolerance) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

TEST(QuaternionBasicsTest, EdgeCases) {
  float m[9];
  // Length 2 instead of 1: the conversion allows for the length itself, so the identity must still
  // come out exactly.
  const qv_Quat two{0, 0, 0, 2};
  qv_QuatToMat3x3(&two, m);
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], identity[i]);

  const qv_Quat zero{0, 0, 0, 0};
  qv_QuatToMat3x3(&zero, m);  // s counts as 1 for a zero quaternion
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], identity[i]);

  // The fives show that every component checked below is really written. A zero quaternion
  // normalizes to the identity, but its inverse is all zeros instead of a division by zero.
  qv_Quat out{5, 5, 5, 5};
  qv_NormalizeQuat(&zero, &out);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.w, 1.0f);
  qv_InvertQuat(&zero, &out);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_EQ(out.z, 0.0f);
  EXPECT_EQ(out.w, 0.0f);

  const qv_Quat q{1, 2, 3, 4};
  qv_InvertQuat(&q, &out);
  // The inverse is the conjugate over the squared length: 1 + 4 + 9 + 16 = 30, so x is -1/30 and w
  // is 4/30.
  EXPECT_FLOAT_EQ(out.x, -1.0f / 30);
  EXPECT_FLOAT_EQ(out.w, 4.0f / 30);
  qv_Quat product;
  qv_MulQuat(&q, &out, &product);  // q q^-1 = 1
  EXPECT_NEAR(product.x, 0, 1e-6);
  EXPECT_NEAR(product.w, 1, 1e-6);

  qv_Quat n = q;
  qv_NormalizeQuat(&n, &n);  // in place
  EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z + n.w * n.w, 1.0f, 1e-6);
}

TEST(QuaternionBasicsTest, HamiltonProduct) {
  const qv_Quat i{1, 0, 0, 0}, j{0, 1, 0, 0};
  qv_Quat k;
  qv_MulQuat(&i, &j, &k);  // i j = k
  EXPECT_EQ(k.x, 0.0f);
  EXPECT_EQ(k.y, 0.0f);
  EXPECT_EQ(k.z, 1.0f);
  EXPECT_EQ(k.w, 0.0f);
  qv_MulQuat(&j, &i, &k);  // j i = -k
  EXPECT_EQ(k.z, -1.0f);
}

TEST_F(QuaternionTest, MatrixAndQuaternionAgree) {
  // The 0x8000 rows are half turns, where w is 0 and the other components cannot be found by
  // dividing by it.
  const qv_Angle triples[][3] = {{0x1000, 0x0800, 0x2000}, {0x9000, 0x3000, 0xE000}, {0x8000, 0, 0},
                                 {0, 0x8000, 0}, {0, 0, 0x8000}, {0x7FF0, 0x10, 0x4000}};
  for (const auto& t : triples) {
    float m[9], back[9];
    qv_SetupRotMat(m, t[0], t[1], t[2]);
    qv_Quat q;
    qv_Mat3x3ToQuat(m, &q);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5);
    qv_QuatToMat3x3(&q, back);
    // Matrices are compared, not quaternions, because q and -q stand for the same rotation.
    expectMatrixNear(back, m, 1e-5f);
  }
}

TEST_F(QuaternionTest, AxisAngle) {
  const float axis[3] = {0, 0, 1};
  qv_Quat q;
  qv_AxisAngleToQuat(static_cast<float>(M_PI / 2), axis, &q);
  float m[9], rz[9];
  qv_QuatToMat3x3(&q, m);
  qv_SetupRotMat(rz, 0x4000, 0, 0);  // a quarter turn about z, counter-clockwise
  expectMatrixNear(m, rz, 1e-6f);

  float angle = 0, outAxis[3] = {7, 7, 7};
  qv_QuatToAxisAngle(&q, &angle, outAxis);
  EXPECT_NEAR(angle, M_PI / 2, 1e-6);
  EXPECT_NEAR(outAxis[2], 1.0f, 1e-6);

  // No turn: the axis is left as it was.
  const qv_Quat none{0, 0, 0, 1};
  float keep[3] = {1, 2, 3};
  // A zero turn has no defined axis, so a caller must give outAxis a usable value beforehand.
  qv_QuatToAxisAngle(&none, &angle, keep);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(keep[1], 2.0f);

  // The axis-angle matrix turns the other way (by -angle).
  qv_AxisAngle record;
  qv_MakeAxisAngle(static_cast<float>(M_PI / 2), axis, &record);
  float split[3];
  float splitAngle;
  qv_SplitAxisAngle(&record, &splitAngle, split);
  EXPECT_EQ(splitAngle, record.angle);
  EXPECT_EQ(split[2], 1.0f);
  qv_AxisAngleToMat3x3(&record, m);
  float rzBack[9];
  // 0xC000 is three quarters of a turn, the same as a quarter turn backwards.
  qv_SetupRotMat(rzBack, 0xC000, 0, 0);
  expectMatrixNear(m, rzBack, 1e-6f);
  float m4[16];
  qv_AxisAngleToMat4x4(&record, m4);
  EXPECT_NEAR(m4[1], rzBack[1], 1e-6);
  EXPECT_EQ(m4[15], 1.0f);

  // The difference of two turns about one axis.
  qv_Quat a, b;
  qv_AxisAngleToQuat(0.25f, axis, &a);
  qv_AxisAngleToQuat(1.0f, axis, &b);
  float diffAxis[3] = {0, 0, 0};
  // The result is the turn from a to b, 1.0 - 0.25 = 0.75; swapping the arguments would reverse
  // its direction.
  EXPECT_NEAR(qv_QuatDifference(&a, &b, diffAxis), 0.75f, 1e-5);
  EXPECT_NEAR(diffAxis[2], 1.0f, 1e-5);
}

}  // namespace
