/*
 * Checks the engine's 3x3 and 4x4 matrix routines against hand-worked vectors, a double-precision
 * reference product and one another. Matrices are flat row-major arrays that multiply column
 * vectors, so the rightmost factor of a product acts first. The tests go from building a rotation
 * to reading its angles back, then to composing, splitting, transposing and inverting. They share
 * the global gErrorCode, and the one test that sets it by hand puts it back to 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/matrix.h"
#include "tests/engine/support/math_fixture.h"

namespace {

using MatrixTest = MathTest;

// Row-major matrix times column vector. The output must be a different array from v, because v is
// read again for rows 1 and 2 after out[0] has been written.
void apply(const float m[9], const float v[3], float out[3]) {
  for (int r = 0; r < 3; ++r) out[r] = m[r * 3] * v[0] + m[r * 3 + 1] * v[1] + m[r * 3 + 2] * v[2];
}

// Rz(a1) Rx(a2) Ry(a3) built in double from the angles in radians.
void reference(double a1, double a2, double a3, double out[9]) {
  double rz[9] = {std::cos(a1), -std::sin(a1), 0, std::sin(a1), std::cos(a1), 0, 0, 0, 1};
  double rx[9] = {1, 0, 0, 0, std::cos(a2), -std::sin(a2), 0, std::sin(a2), std::cos(a2)};
  double ry[9] = {std::cos(a3), 0, std::sin(a3), 0, 1, 0, -std::sin(a3), 0, std::cos(a3)};
  double t[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i * 3 + j] = rz[i * 3] * rx[j] + rz[i * 3 + 1] * rx[3 + j] + rz[i * 3 + 2] * rx[6 + j];
  // Ry is multiplied in last and on the right, so it is the first turn a column vector goes
  // through.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i * 3 + j] = t[i * 3] * ry[j] + t[i * 3 + 1] * ry[3 + j] + t[i * 3 + 2] * ry[6 + j];
}

// A full turn is 65536 units: 0x4000 is 16384, and 16384 * 2 pi / 65536 gives pi / 2.
double radians(qv_Angle a) { return a * 2.0 * M_PI / 65536.0; }

struct TurnCase {
  qv_Angle a1, a2, a3;
  float in[3];
  float out[3];
};

// The results are compared exactly, so the sines and cosines of quarter turns must come out as 0,
// 1 or -1. A cosine that is merely close to 0 would fail here. A negative zero still passes, since
// it compares equal to 0.
TEST_F(MatrixTest, RotationConventionExactTurns) {
  const TurnCase cases[] = {
      {0x4000, 0, 0, {0, 1, 0}, {-1, 0, 0}},  // heading a quarter turn: forward +y becomes -x
      {0, 0x4000, 0, {0, 1, 0}, {0, 0, 1}},   // elevation: forward becomes up
      {0, 0, 0x4000, {1, 0, 0}, {0, 0, -1}},  // roll about y
      {0, 0, 0x4000, {0, 1, 0}, {0, 1, 0}},   // forward stays on the roll axis
      {0x8000, 0, 0, {1, 2, 3}, {-1, -2, 3}},
      {0xC000, 0, 0, {0, 1, 0}, {1, 0, 0}},
      // y first, then x, then z: (1,0,0) -> (0,0,-1) -> (0,1,0) -> (-1,0,0)
      {0x4000, 0x4000, 0x4000, {1, 0, 0}, {-1, 0, 0}},
  };
  for (const TurnCase& c : cases) {
    float m[9], out[3];
    EXPECT_EQ(qv_SetupRotMat(m, c.a1, c.a2, c.a3), m);
    apply(m, c.in, out);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], c.out[i]) << c.a1 << " " << c.a2 << " " << c.a3 << " [" << i << "]";
  }
}

TEST_F(MatrixTest, RotationMatchesTheProductOfAxisTurns) {
  const qv_Angle triples[][3] = {{0x1234, 0x2345, 0x3456}, {0xF000, 0x0800, 0x9000}, {0x8000, 0xC000, 0x0100}};
  for (const auto& t : triples) {
    float m[9];
    qv_SetupRotMat(m, t[0], t[1], t[2]);
    double want[9];
    // The reference uses the angles with their low two bits cleared, so 0x2345 is compared as
    // 0x2344. One unit is about 9.6e-5 radians, far above the 1e-6 tolerance, so without the mask
    // the odd angles would not match.
    reference(radians(t[0] & 0xFFFC), radians(t[1] & 0xFFFC), radians(t[2] & 0xFFFC), want);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], want[i], 1e-6) << i;
    // Forward axis formula.
    float fwd[3], y[3] = {0, 1, 0};
    apply(m, y, fwd);
    // The y axis is the roll axis, so the third angle drops out: the middle column of Rz Rx Ry is
    // (-sin a1 cos a2, cos a1 cos a2, sin a2).
    EXPECT_NEAR(fwd[0], -qv_Sin(t[0]) * qv_Cos(t[1]), 1e-6);
    EXPECT_NEAR(fwd[2], qv_Sin(t[1]), 1e-6);
  }
}

TEST_F(MatrixTest, ScaleRotScalesTheRows) {
  float r[9], s[9];
  qv_SetupRotMat(r, 0x1000, 0x2000, 0x3000);
  EXPECT_EQ(qv_SetupScaleRotMat(s, 2, 3, 4, 0x1000, 0x2000, 0x3000), s);
  // i / 3 is the row, giving factors 2, 3 and 4. Scaling rows means the scale acts after the
  // rotation.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(s[i], r[i] * static_cast<float>(2 + i / 3)) << i;
}

TEST_F(MatrixTest, AnglesFromMatrixRoundTrip) {
  const qv_Angle triples[][3] = {{0x1000, 0x0800, 0x2000}, {0xE000, 0xF000, 0x7000}, {0x4000, 0x2000, 0xC000}, {0, 0, 0}};
  for (const auto& t : triples) {
    float m[9];
    qv_SetupRotMat(m, t[0], t[1], t[2]);
    qv_Pos pos{7, 8, 9, {1, 2, 3}};
    qv_Mat3x3Toqv_Angles(m, &pos);
    for (int k = 0; k < 3; ++k) {
      // Angles wrap, so the difference is taken modulo 65536 and then made signed: 0xFFFF read
      // back for 0 gives 0xFFFF, which becomes -1 and passes.
      int diff = (pos.angles[k] - t[k]) & 0xFFFF;
      if (diff > 0x8000) diff -= 0x10000;
      EXPECT_LE(std::abs(diff), 2) << k << ": " << pos.angles[k] << " vs " << t[k];
    }
    EXPECT_EQ(pos.x, 7.0f);
  }
}

TEST_F(MatrixTest, GimbalLockFoldsTheRollIntoTheHeading) {
  float m[9];
  // With the second angle at a quarter turn, the first and third turn about the same line and only
  // their sum can be recovered: 0x1000 + 0x0800 = 0x1800.
  qv_SetupRotMat(m, 0x1000, 0x4000, 0x0800);
  qv_Pos pos{0, 0, 0, {9, 9, 9}};
  qv_Mat3x3Toqv_Angles(m, &pos);
  EXPECT_EQ(pos.angles[1], 0x4000);
  EXPECT_EQ(pos.angles[2], 0);
  EXPECT_NEAR(pos.angles[0], 0x1800, 2);
  float back[9];
  qv_SetupRotMat(back, pos.angles[0], pos.angles[1], pos.angles[2]);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], m[i], 1e-3) << i;
}

TEST_F(MatrixTest, AnglesAreNotWrittenWithACodePending) {
  float m[9];
  qv_SetupRotMat(m, 0x1000, 0x0800, 0x2000);
  qv_Pos pos{0, 0, 0, {1, 2, 3}};
  // With an error pending the conversion must leave its output alone, so the starting angles 1 and
  // 3 survive.
  gErrorCode = qv_OutOfMemory;
  qv_Mat3x3Toqv_Angles(m, &pos);
  EXPECT_EQ(pos.angles[0], 1);
  EXPECT_EQ(pos.angles[2], 3);
  gErrorCode = 0;
}

TEST_F(MatrixTest, RadiansToEngineUnits) {
  EXPECT_EQ(qv_RadiansToAngle(0.0), 0);
  EXPECT_EQ(qv_RadiansToAngle(M_PI / 2), 0x4000);
  EXPECT_EQ(qv_RadiansToAngle(-M_PI / 2), 0xC000);
  EXPECT_EQ(qv_RadiansToAngle(M_PI), 0x8000);
  // Half turns in either direction share one value: -32768 and 98304 both wrap to 32768.
  EXPECT_EQ(qv_RadiansToAngle(-M_PI), 0x8000);
  EXPECT_EQ(qv_RadiansToAngle(3 * M_PI), 0x8000);
}

TEST_F(MatrixTest, FourByFourComposition) {
  qv_Pos pos{10, 20, 30, {0x4000, 0, 0}};
  const float scale[3] = {2, 3, 4};
  float m4[16];
  qv_PosRotScaleToMat4x4(&pos, scale, m4);
  // (1, 1, 1) in object space: scaled to (2, 3, 4), turned a quarter about z to (-3, 2, 4), moved.
  float p[4] = {1, 1, 1, 1}, out[4];
  for (int r = 0; r < 4; ++r) out[r] = m4[r * 4] * p[0] + m4[r * 4 + 1] * p[1] + m4[r * 4 + 2] * p[2] + m4[r * 4 + 3] * p[3];
  // The move (10, 20, 30) is added to (-3, 2, 4), giving (7, 22, 34).
  EXPECT_EQ(out[0], 7.0f);
  EXPECT_EQ(out[1], 22.0f);
  EXPECT_EQ(out[2], 34.0f);
  EXPECT_EQ(out[3], 1.0f);

  // T R S equals the product of the three matrices.
  float t4[16], r4[16], s4[16], r3[9], tr[16], trs[16];
  const float move[3] = {10, 20, 30};
  qv_TranslationToMat4x4(move, t4);
  qv_SetupRotMat(r3, 0x4000, 0, 0);
  qv_Mat3x3ToMat4x4(r3, r4);
  qv_ScaleToMat4x4(scale, s4);
  qv_MulMat4x4(t4, r4, tr);
  qv_MulMat4x4(tr, s4, trs);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(trs[i], m4[i]) << i;

  qv_Pos back{0, 0, 0, {0, 0, 0}};
  float backScale[3] = {9, 9, 9};
  // The 9s prove that the scale is written. It comes back as 1 on each axis although m4 was built
  // with 2, 3 and 4, so splitting does not undo the composition completely.
  qv_Mat4x4ToPosRotScale(m4, &back, backScale);
  EXPECT_EQ(back.x, 10.0f);
  EXPECT_EQ(back.z, 30.0f);
  EXPECT_EQ(backScale[0], 1.0f);
  EXPECT_EQ(backScale[1], 1.0f);
  EXPECT_EQ(backScale[2], 1.0f);

  float m3[9];
  qv_Mat4x4ToMat3x3(r4, m3);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m3[i], r3[i]);
  EXPECT_EQ(r4[3], 0.0f);
  EXPECT_EQ(r4[15], 1.0f);

  float tt[16];
  qv_TransposeMat4x4(t4, tt);
  EXPECT_EQ(tt[12], 10.0f);
  EXPECT_EQ(tt[3], 0.0f);
  qv_TransposeMat4x4(tt, tt);  // in place
  EXPECT_EQ(tt[3], 10.0f);
  float copy[16];
  qv_CopyMat4x4(trs, copy);
  EXPECT_EQ(copy[5], trs[5]);
  float copy3[9];
  qv_CopyMat3x3(r3, copy3);
  EXPECT_EQ(copy3[1], r3[1]);
}

TEST_F(MatrixTest, Inverse) {
  const float m[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
  float inv[9], product[9];
  qv_InvMat(m, inv);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) product[i * 3 + j] = m[i * 3] * inv[j] + m[i * 3 + 1] * inv[3 + j] + m[i * 3 + 2] * inv[6 + j];
  // Indices 0, 4 and 8 are the diagonal, the multiples of 4.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(product[i], (i % 4 == 0) ? 1.0f : 0.0f, 1e-6) << i;

  const float zero[9] = {};
  qv_InvMat(zero, inv);
  for (float v : inv) EXPECT_EQ(v, 0.0f);

  // A singular matrix is inverted with the determinant taken as 0.0001.
  const float singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
  qv_InvMat(singular, inv);
  for (float v : inv) EXPECT_TRUE(std::isfinite(v));
  // The second row is twice the first, so the true determinant is 0. The first cofactor is 4 * 1 -
  // 6 * 0 = 4, and dividing by 0.0001 gives about 40000.
  EXPECT_EQ(inv[0], (4.0f * 1 - 6.0f * 0) / 0.0001f);
}

}  // namespace
