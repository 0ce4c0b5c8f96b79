// The orientation and triangle routines beside the main ones: the polynomial arctangent, angles from a
// matrix product, the position-first transforms, the further segment-test forms and the matrix of
// doubles, each checked against the main routine it mirrors.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/matrix3d.h"
#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void expectNear(const Vector3& a, const Vector3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(FastAtan2, WithinATenThousandthOfARadianInAllFourQuadrants) {
  double worst = 0.0;
  for (int step = -1800; step <= 1800; ++step) {
    const double angle = step * kPi / 1800.0;
    for (double radius : {1e-3, 1.0, 250.0, 1e6}) {
      const float y = static_cast<float>(radius * std::sin(angle));
      const float x = static_cast<float>(radius * std::cos(angle));
      const double error = std::fabs(fastAtan2(y, x) - std::atan2(static_cast<double>(y), static_cast<double>(x)));
      // -pi and pi are the same direction.
      worst = std::fmax(worst, std::fmin(error, std::fabs(error - 2.0 * kPi)));
    }
  }
  EXPECT_LT(worst, 1e-4);
  EXPECT_EQ(fastAtan2(0.0f, 0.0f), 0.0f);
  EXPECT_NEAR(fastAtan2(1.0f, 0.0f), 1.570795f, 1e-6);
  EXPECT_NEAR(fastAtan2(0.0f, -1.0f), 3.14159f, 1e-6);
}

TEST(OrientationExtras, RotateWrapsAndTheFloatFormsMatchTheVectorForms) {
  OrientedObject o;
  o.setAngles(0.3f, 1.5f, -0.2f);
  o.rotate(0.1f, 0.5f, 0.0f);  // pitch 2.0 folds over the pole
  EXPECT_NEAR(o.pitch, 3.14159f - 2.0f, 1e-5);
  EXPECT_NEAR(o.yaw, 0.4f + 3.14159f - 6.2831898f, 1e-5);
  EXPECT_NEAR(o.roll, -0.2f + 3.14159f, 1e-5);
  EXPECT_EQ(o.dirty, 1);

  Vector3 v{12.0f, -3.0f, 7.5f};
  float x = v.x, y = v.y, z = v.z;
  o.toWorld(v);
  o.toWorld(x, y, z);
  EXPECT_EQ(x, v.x);
  EXPECT_EQ(y, v.y);
  EXPECT_EQ(z, v.z);

  // Position first: local to world is M p + position, and world to local undoes it.
  PositionFirstObject body;
  body.position = {100.0f, -50.0f, 20.0f};
  body.orientation.setAngles(0.7f, -0.3f, 1.1f);
  Vector3 local{3.0f, 4.0f, -5.0f};
  Vector3 expected = local;
  body.orientation.toWorld(expected);
  expected = Vector3::add(expected, body.position);
  Vector3 point = local;
  body.localToWorld(point);
  expectNear(point, expected, 1e-4f);
  body.worldToLocal(point);
  expectNear(point, local, 1e-4f);
}

TEST(OrientationExtras, AnglesFromAMatrixAndFromAProductOfTwo) {
  struct Angles {
    float yaw, pitch, roll;
  };
  for (const Angles a : {Angles{0.0f, 0.0f, 0.0f}, Angles{2.5f, -1.2f, 0.4f}, Angles{-2.9f, 0.6f, -3.0f},
                         Angles{1.0f, 1.4f, 2.0f}}) {
    OrientedObject o;
    o.setAngles(a.yaw, a.pitch, a.roll);
    float m[9];
    o.getMatrix(m);
    float yaw, pitch, roll;
    matrixToEuler(m, &yaw, &pitch, &roll);
    EXPECT_NEAR(yaw, a.yaw, 1e-4) << a.yaw;
    EXPECT_NEAR(pitch, a.pitch, 1e-4) << a.pitch;
    EXPECT_NEAR(roll, a.roll, 1e-4) << a.roll;
  }

  OrientedObject first, second, product;
  first.setAngles(0.8f, 0.2f, -0.5f);
  second.setAngles(-1.3f, 0.4f, 0.9f);
  product.setFromProduct(first, second);
  EXPECT_EQ(product.dirty, 1);
  float a[9], b[9], expected[9], got[9];
  first.getMatrix(a);
  second.getMatrix(b);
  matrixProduct3(a, b, expected);
  product.getMatrix(got);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], expected[i], 2e-4) << i;
}

// The triangle x = 0..10, y = 0..10 at z = 0, front side up; its stored normal deliberately not the
// computed one, to show that the stored forms copy it.
const Vector3 kTriangle[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0.6f, 0.0f, 0.8f}};

TEST(SegmentTestForms, AgreeWithTheMainTestsAndAddTheBackSideAndTheNormals) {
  struct Case {
    const char* name;
    Vector3 start, end;
    bool front;  // a hit from the front side (the main one-sided test hits)
    bool back;   // a hit from the back side
  };
  const Case cases[] = {
      {"down through the front", {2, 2, 5}, {2, 2, -5}, true, false},
      {"up through the back", {2, 2, -5}, {2, 2, 5}, false, true},
      {"ends on the face", {1, 1, 4}, {1, 1, 0}, true, false},
      {"starts on the back face", {1, 1, 0}, {1, 1, 4}, false, true},
      {"through the far edge", {5, 5, 1}, {5, 5, -1}, true, false},
      {"beside the triangle", {8, 8, 1}, {8, 8, -1}, false, false},
      {"short of the plane", {2, 2, 5}, {2, 2, 1}, false, false},
      {"parallel to the plane", {2, 2, 1}, {4, 3, 1}, false, false},
  };
  Vector3 unit;
  triangleUnitNormal(kTriangle, &unit);
  const Vector3 raw = triangleNormal(kTriangle);
  expectNear(raw, {0, 0, 100}, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float tMain = -7.0f;
    const bool main = segmentHitsTriangle(kTriangle, c.start, c.end, &tMain);
    EXPECT_EQ(main, c.front);

    float t = -7.0f;
    Vector3 normal{9, 9, 9};
    EXPECT_EQ(segmentHitsTriangleWithNormal(kTriangle, c.start, c.end, &t, &normal), c.front);
    if (c.front) {
      EXPECT_EQ(t, tMain);
      expectNear(normal, unit, 0.0f);
    }
    normal = {9, 9, 9};
    EXPECT_EQ(segmentHitsTriangleStoredNormal(kTriangle, c.start, c.end, &t, &normal), c.front);
    if (c.front) expectNear(normal, kTriangle[3], 0.0f);

    bool front = !c.front;
    EXPECT_EQ(segmentHitsTriangleTwoSided(kTriangle, c.start, c.end, &t, &front), c.front || c.back);
    if (c.front || c.back) {
      EXPECT_EQ(front, c.front);
    }
    normal = {9, 9, 9};
    EXPECT_EQ(segmentHitsTriangleTwoSidedWithNormal(kTriangle, c.start, c.end, &t, &front, &normal), c.front || c.back);
    if (c.front || c.back) {
      expectNear(normal, unit, 0.0f);
    }
    normal = {9, 9, 9};
    EXPECT_EQ(segmentHitsTriangleTwoSidedStoredNormal(kTriangle, c.start, c.end, &t, &front, &normal),
              c.front || c.back);
    if (c.front || c.back) {
      expectNear(normal, kTriangle[3], 0.0f);
      // Seen from either side, the hit point is the same.
      const Vector3 d = Vector3::subtract(c.end, c.start);
      const Vector3 hit = Vector3::add(c.start, Vector3::scale(d, t));
      EXPECT_NEAR(hit.z, 0.0f, 1e-5);
    }
  }
}

TEST(Matrix3d, RotationsBuildTheGameOrientationAndGiveItsAnglesInDegrees) {
  const double yaw = 0.9, pitch = -0.4, roll = 1.3;
  Matrix3d m;
  m.rotateY(roll);   // first about y ...
  m.rotateX(pitch);  // ... then x ...
  m.rotateZ(yaw);    // ... then z, each multiplied in from the left: Rz Rx Ry
  OrientedObject o;
  o.setAngles(static_cast<float>(yaw), static_cast<float>(pitch), static_cast<float>(roll));
  float expected[9];
  o.getMatrix(expected);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-6) << i;
  double degrees[3];
  m.toEulerDegrees(degrees);
  EXPECT_NEAR(degrees[0], yaw * 57.29578, 1e-4);
  EXPECT_NEAR(degrees[1], pitch * 57.29578, 1e-4);
  EXPECT_NEAR(degrees[2], roll * 57.29578, 1e-4);

  // A quarter turn about z takes x to y; identity again after setIdentity.
  Matrix3d quarter;
  quarter.rotateZ(kPi / 2.0);
  EXPECT_NEAR(quarter.m[3], 1.0, 1e-12);  // row y, column x
  EXPECT_NEAR(quarter.m[1], -1.0, 1e-12);
  quarter.setIdentity();
  EXPECT_EQ(quarter.m[0], 1.0);
  EXPECT_EQ(quarter.m[1], 0.0);
}

}  // namespace
