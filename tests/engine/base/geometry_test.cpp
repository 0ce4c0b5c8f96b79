/*
 * Checks the geometry helpers that turn directions into angles, move points from local to world
 * space, build planes and measure angles between vectors, normals and polygon corners. Simple axis
 * cases fix the sign conventions, and oblique cases are compared with the rotation matrix, so that
 * these helpers and the matrix code have to agree. Invalid pointers are expected to set the global
 * error code, which is cleared by hand where a further check follows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/geometry.h"
#include "engine/scene/shape_ops.h"
#include "engine/base/matrix.h"
#include "tests/engine/support/math_fixture.h"

namespace {

using GeometryTest = MathTest;

TEST_F(GeometryTest, LookAt) {
  // The first angle is 0 toward +y and grows toward -x, so +x is three quarters of a turn, 0xC000.
  // A target straight above leaves no horizontal direction, and the first angle is then 0xC000 as
  // well.
  struct Case {
    float x, y, z;
    qv_Angle a1, a2;
  } cases[] = {
      {0, 10, 0, 0, 0},
      {10, 0, 0, 0xC000, 0},
      {-10, 0, 0, 0x4000, 0},
      {0, -10, 0, 0x8000, 0},
      {0, 0, 10, 0xC000, 0x4000},
  };
  for (const Case& c : cases) {
    // The starting angles are not zero, so the cases expecting 0 prove that the first two are
    // really overwritten.
    qv_Pos pos{0, 0, 0, {0x1234, 0x1234, 0x0777}};
    qv_LookAt(&pos, c.x, c.y, c.z);
    EXPECT_EQ(pos.angles[0], c.a1) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(pos.angles[1], c.a2);
    EXPECT_EQ(pos.angles[2], 0x0777);  // the roll is left alone
    EXPECT_EQ(pos.x, 0.0f);
  }
  // From elsewhere, the forward axis then points at the target.
  qv_Pos eye{5, 5, 5, {0, 0, 0}};
  qv_LookAt(&eye, 5 + 30, 5 + 40, 5 + 50);
  float m[9];
  qv_SetupRotMat(m, eye.angles[0], eye.angles[1], eye.angles[2]);
  float len = std::sqrt(30.f * 30 + 40 * 40 + 50 * 50);
  // The forward axis is the middle column of the row-major matrix, elements 1, 4 and 7. It should
  // equal the unit vector to the target, here 30 / 70.7 = 0.424 for x.
  EXPECT_NEAR(m[1], 30 / len, 2e-3);
  EXPECT_NEAR(m[4], 40 / len, 2e-3);
  EXPECT_NEAR(m[7], 50 / len, 2e-3);

  qv_LookAt(nullptr, 1, 2, 3);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(GeometryTest, LocalToWorld) {
  // A quarter turn carries local +y to world -x, so the point ends at 100 - 1 = 99, with y and z
  // equal to the position.
  qv_Pos pos{100, 200, 300, {0x4000, 0, 0}};
  float v[3] = {0, 1, 0};
  qv_LocalToWorldPos(v, &pos);
  EXPECT_EQ(v[0], 99.0f);
  EXPECT_EQ(v[1], 200.0f);
  EXPECT_EQ(v[2], 300.0f);

  // Agrees with the rotation matrix for any angles.
  qv_Pos turned{1, 2, 3, {0x1357, 0x2468, 0x9ABC}};
  const float local[3] = {4, -5, 6};
  float world[3];
  qv_LocalToWorldPoint(local, &turned, world);
  float m[9];
  qv_SetupRotMat(m, 0x1357, 0x2468, 0x9ABC);
  for (int r = 0; r < 3; ++r) {
    // Each world coordinate is the position plus one matrix row times the local vector; a
    // transposed matrix would fail here because all three angles are oblique.
    float want = (&turned.x)[r] + m[r * 3] * local[0] + m[r * 3 + 1] * local[1] + m[r * 3 + 2] * local[2];
    EXPECT_NEAR(world[r], want, 1e-4) << r;
  }
  EXPECT_EQ(local[0], 4.0f);

  float untouched[3] = {1, 1, 1};
  // While an error is pending the call leaves the vector alone. The code has to be cleared
  // afterwards, or the null check below could not show its own error.
  gErrorCode = qv_OutOfMemory;
  qv_LocalToWorldPos(untouched, &pos);
  EXPECT_EQ(untouched[0], 1.0f);
  gErrorCode = 0;
  qv_LocalToWorldPos(untouched, nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(GeometryTest, PlanesAndPolygonNormals) {
  // Counter-clockwise seen from +z.
  const float p1[3] = {0, 0, 5}, p2[3] = {1, 0, 5}, p3[3] = {0, 1, 5};
  qv_Plane plane;
  qv_PlaneFromPoints(&plane, p1, p2, p3);
  EXPECT_EQ(plane.nx, 0.0f);
  EXPECT_EQ(plane.ny, 0.0f);
  EXPECT_EQ(plane.nz, 1.0f);
  // The offset is minus the normal times a point of the plane, -(1 * 5) = -5, so points on the
  // plane satisfy normal * point + d = 0.
  EXPECT_EQ(plane.d, -5.0f);

  const float q[3] = {2, 2, 5};
  qv_PlaneFromPoints(&plane, p1, q, q);  // degenerate: zero normal, no NaN
  EXPECT_EQ(plane.nx, 0.0f);
  EXPECT_EQ(plane.nz, 0.0f);
  EXPECT_EQ(plane.d, 0.0f);

  const qv_Dot dots[] = {{0, 0, 2, 0, 0}, {4, 0, 2, 0, 0}, {0, 4, 2, 0, 0}, {1.8e38f, 0, 0, 0, 0}};
  const int32_t idx[3] = {0, 1, 2};
  qv_PolyPlane pp{};
  qv_CalcPolyNormal(dots, idx, &pp);
  EXPECT_EQ(pp.index, 1);
  // (P2 - P1) x (P0 - P1) = (-4,4,0) x (-4,0,0) = (0, 0, 16): toward +z for this order.
  EXPECT_EQ(pp.nz, 1.0f);
  EXPECT_EQ(pp.d, -2.0f);
  float n[3];
  // Passing the same three corners in reverse order turns the normal round to -z.
  qv_CalcPrimPolyNormal(dots, 2, 1, 0, n);
  EXPECT_EQ(n[2], -1.0f);

  qv_CalcPolyNormal(nullptr, idx, &pp);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(GeometryTest, AnglesBetween) {
  const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, minusX[3] = {-1, 0, 0};
  EXPECT_EQ(qv_AngleBetweenVectors(x, x), 0);
  // Opposite unit vectors are half a turn apart, 0x8000, but this form stops one unit lower at
  // 0x7FFF, the largest signed 16-bit value.
  EXPECT_EQ(qv_AngleBetweenVectors(x, minusX), 0x7FFF);
  EXPECT_EQ(qv_AngleBetweenVectors(x, y), 16384);
  const float diag[3] = {static_cast<float>(M_SQRT1_2), static_cast<float>(M_SQRT1_2), 0};
  EXPECT_NEAR(qv_AngleBetweenVectors(x, diag), 0x2000, 2);
  // This vector leans away from x, so its negative cosine must give an angle beyond a quarter
  // turn: 135 degrees is 0x6000.
  const float back[3] = {-static_cast<float>(M_SQRT1_2), static_cast<float>(M_SQRT1_2), 0};
  EXPECT_NEAR(qv_AngleBetweenVectors(x, back), 0x6000, 2);

  const qv_PolyPlane a{0, 0, 0, 1, 0}, b{0, 0, 0, -1, 0};
  EXPECT_EQ(qv_AngleBetweenPrimNormals(&a, &b), 0x7FFF);

  // Unlimited form: opposite directions give the full half turn; lengths do not matter.
  EXPECT_EQ(qv_AngleBetweenDirections(3, 0, 0, -7, 0, 0), 0x8000);
  EXPECT_EQ(qv_AngleBetweenDirections(0, 2, 0, 0, 0, 5), 16384);

  const qv_Dot corner[] = {{5, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 9, 0, 0, 0}, {-3, 0, 0, 0, 0}};
  // The angle is taken at the middle index, the origin, between the directions to (5, 0, 0) and
  // (0, 9, 0). The unequal edges show that length has no influence.
  EXPECT_EQ(qv_CornerAngle(corner, 0, 1, 2), 16384);
  // Corners 0 and 3 lie on opposite sides of the origin, so the edges form a straight line and the
  // result is again capped at 0x7FFF.
  EXPECT_EQ(qv_CornerAngle(corner, 0, 1, 3), 0x7FFF);
  EXPECT_EQ(qv_CornerAngle(nullptr, 0, 1, 2), 0);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  gErrorCode = 0;

  qv_PolyPlane planes[2] = {{0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}};
  qv_Shape shape{};
  shape.polyPlanes = planes;
  EXPECT_EQ(qv_GetAngleBetweenPolys(&shape, 0, 1), 16384);
  // A shape without planes gives 0 together with an error. Since 0 is also a valid angle, only the
  // error code tells the two apart.
  shape.polyPlanes = nullptr;
  EXPECT_EQ(qv_GetAngleBetweenPolys(&shape, 0, 1), 0);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

}  // namespace
