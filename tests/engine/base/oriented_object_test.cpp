/*
 * Checks an object whose yaw, pitch and roll are turned into a cached 3x3 rotation matrix. The
 * tests set angles, then read through getMatrix, toWorld or toLocal, and compare with a matrix
 * computed separately in double or with vectors worked out by hand. The dirty flag links the two
 * halves: changing an angle has to leave it at 1, and the next matrix read rebuilds the cache and
 * returns it to 0. Further tests cover folding angles into range, aiming along a direction,
 * copying, and the free matrix helpers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/oriented_object.h"

namespace {

// Pi cut to six digits, slightly below the true value; the Wrap test uses it both for expected
// angles and as the limit for yaw and roll.
constexpr float kP = 3.14159f;

// Rz(yaw) Rx(pitch) Ry(roll) multiplied out independently, in double.
void referenceMatrix(double yaw, double pitch, double roll, double out[9]) {
  double rz[9] = {std::cos(yaw), -std::sin(yaw), 0, std::sin(yaw), std::cos(yaw), 0, 0, 0, 1};
  double rx[9] = {1, 0, 0, 0, std::cos(pitch), -std::sin(pitch), 0, std::sin(pitch), std::cos(pitch)};
  double ry[9] = {std::cos(roll), 0, std::sin(roll), 0, 1, 0, -std::sin(roll), 0, std::cos(roll)};
  double t[9];
  // Row-major product Rz Rx first: entry i * 3 + j is row i of rz times column j of rx. The second
  // loop multiplies by ry on the right, so roll acts on a vector first and yaw last.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i * 3 + j] = rz[i * 3] * rx[j] + rz[i * 3 + 1] * rx[3 + j] + rz[i * 3 + 2] * rx[6 + j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i * 3 + j] = t[i * 3] * ry[j] + t[i * 3 + 1] * ry[3 + j] + t[i * 3 + 2] * ry[6 + j];
}

TEST(OrientedObjectTest, MatrixIsYawPitchRollProduct) {
  const float angles[][3] = {{0.3f, -0.7f, 1.1f}, {-2.5f, 1.2f, -0.4f}, {3.0f, 0.0f, 2.0f}};
  for (const auto& a : angles) {
    OrientedObject o;
    o.setAngles(a[0], a[1], a[2]);
    float m[9];
    o.getMatrix(m);
    double expected[9];
    referenceMatrix(a[0], a[1], a[2], expected);
    // The tolerance absorbs float rounding, since the reference is computed in double.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], expected[i], 2e-6) << "element " << i;
    EXPECT_EQ(o.dirty, 0);
    // The sine and cosine caches are indexed in the order yaw, pitch, roll, so 1 is pitch and 2 is
    // roll.
    EXPECT_FLOAT_EQ(o.sines[1], std::sin(a[1]));
    EXPECT_FLOAT_EQ(o.cosines[2], std::cos(a[2]));
  }
}

TEST(OrientedObjectTest, ForwardAxisFollowsYawAndPitch) {
  OrientedObject o;
  o.setAngles(kP / 2, 0.0f, 0.0f);  // a quarter turn left: forward +y becomes -x
  Vector3 forward{0, 1, 0};
  o.toWorld(forward);
  EXPECT_NEAR(forward.x, -1.0f, 1e-5);
  EXPECT_NEAR(forward.y, 0.0f, 1e-5);
  // The first toWorld has already built a matrix, so setAngles must invalidate it or this half
  // would still see the quarter turn left.
  o.setAngles(0.0f, kP / 2, 0.0f);  // nose up
  forward = {0, 1, 0};
  o.toWorld(forward);
  EXPECT_NEAR(forward.z, 1.0f, 1e-5);
}

TEST(OrientedObjectTest, ReadingAfterWritingAnAngleRebuilds) {
  OrientedObject o;
  float m[9];
  o.getMatrix(m);
  EXPECT_EQ(m[4], 1.0f);
  o.yaw = kP;  // written directly, as the animation code does
  // A direct write to yaw does not touch the flag, so the writer has to set it; otherwise
  // getMatrix would return the identity cached above.
  o.dirty = 1;
  o.getMatrix(m);
  // m[4] is cos(yaw) * cos(pitch), here cos(3.14159) * 1, about -1.
  EXPECT_NEAR(m[4], -1.0f, 1e-6);
  EXPECT_EQ(o.dirty, 0);
}

TEST(OrientedObjectTest, ToWorldThenToLocalReturnsTheVector) {
  OrientedObject o;
  o.setAngles(0.8f, -0.3f, 2.2f);
  const Vector3 vectors[] = {{1, 2, 3}, {-50, 0.25f, 7}, {0, 0, -1}};
  for (Vector3 v : vectors) {
    Vector3 w = v;
    o.toWorld(w);
    EXPECT_NEAR(w.length(), v.length(), 1e-4);
    // The inverse of a rotation is its transpose, so going back restores the vector up to
    // rounding; the length check before it shows that no scaling crept in.
    o.toLocal(w);
    EXPECT_NEAR(w.x, v.x, 1e-4);
    EXPECT_NEAR(w.y, v.y, 1e-4);
    EXPECT_NEAR(w.z, v.z, 1e-4);
  }
}

TEST(OrientedObjectTest, PitchCosineGuard) {
  struct Case {
    float in, out;
  } cases[] = {
      {0.0f, 1e-35f},      {-0.0f, 1e-35f},     {1e-36f, 1e-35f},  {-1e-36f, -1e-35f},
      {-9.9e-36f, -1e-35f}, {1e-35f, 1e-35f},   {-1e-35f, -1e-35f}, {1e-30f, 1e-30f},
      {-0.5f, -0.5f},      {1.0f, 1.0f},
  };
  // Magnitudes below 1e-35 are raised to 1e-35 with their sign kept, and both zeros become
  // positive; anything larger passes unchanged, hence the exact comparison.
  for (const Case& c : cases) EXPECT_EQ(guardPitchCosine(c.in), c.out) << c.in;

  // The cache holds the guarded cosine, so a matrix built from it never holds exact zeros that
  // callers divide by.
  OrientedObject o;
  o.setAngles(0.0f, 0.0f, 0.0f);
  o.updateMatrix();
  EXPECT_EQ(o.cosines[1], 1.0f);
}

// Input angles and the angles expected after wrap(), in radians.
struct WrapCase {
  float yaw, pitch, roll;
  float wantYaw, wantPitch, wantRoll;
};

TEST(OrientedObjectTest, Wrap) {
  const WrapCase cases[] = {
      {0.0f, 2.0f, 0.0f, kP, kP - 2.0f, kP},                  // folds over the top pole
      {0.0f, 5.0f, 0.0f, 0.0f, 5.0f - 6.2831898f, 0.0f},      // more than three quarters: one turn back
      {0.0f, -2.0f, 0.0f, kP, 2.0f - kP, kP},                 // folds over the bottom pole
      {0.0f, -5.0f, 0.0f, 0.0f, -5.0f + 6.2831898f, 0.0f},
      {4.0f, 0.0f, -4.0f, 4.0f - 6.2831898f, 0.0f, -4.0f + 6.2831898f},
      {13.0f, 0.5f, 0.0f, std::fmod(13.0f, 6.2831898f), 0.5f, 0.0f},
      {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},                   // in range: unchanged
  };
  // Pitch 2.0 lies past a quarter turn, so it becomes pi - 2.0 = 1.14 while yaw and roll each gain
  // half a turn. Yaw 4.0 only loses a full turn: 4.0 - 6.28319 = -2.28319.
  for (const WrapCase& c : cases) {
    OrientedObject o;
    o.setAngles(c.yaw, c.pitch, c.roll);
    o.updateMatrix();
    o.wrap();
    EXPECT_NEAR(o.yaw, c.wantYaw, 1e-5) << c.yaw << " " << c.pitch << " " << c.roll;
    EXPECT_NEAR(o.pitch, c.wantPitch, 1e-5);
    EXPECT_NEAR(o.roll, c.wantRoll, 1e-5);
    // Expected for the in-range row as well, so wrap() marks the cache stale even when no angle
    // moves.
    EXPECT_EQ(o.dirty, 1);
    EXPECT_LE(std::fabs(o.yaw), kP);
    EXPECT_LE(std::fabs(o.roll), kP);
    EXPECT_LE(std::fabs(o.pitch), 1.5708f);
  }
}

TEST(OrientedObjectTest, WrapKeepsTheSameRotation) {
  OrientedObject o;
  // Pitch 2.0 forces a fold, which changes all three angles; together the changes must cancel out
  // in the matrix.
  o.setAngles(0.4f, 2.0f, -0.9f);
  float before[9], after[9];
  o.getMatrix(before);
  o.wrap();
  o.getMatrix(after);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(after[i], before[i], 1e-5) << i;
}

TEST(OrientedObjectTest, SetFromPoints) {
  OrientedObject o;
  o.roll = 0.7f;
  o.setFromPoints(1, 1, 1, 1, 11, 1);  // straight ahead along +y
  EXPECT_FLOAT_EQ(o.yaw, 0.0f);
  EXPECT_FLOAT_EQ(o.pitch, 0.0f);
  EXPECT_FLOAT_EQ(o.roll, 0.7f);  // kept
  EXPECT_EQ(o.dirty, 1);

  // Any direction: the forward axis ends up along it.
  const Vector3 directions[] = {{3, 4, 5}, {-2, -7, 1}, {5, -0.5f, -3}, {-1, 0.001f, 0}};
  for (const Vector3& d : directions) {
    // Only the difference of the two points matters. For {3, 4, 5} the length is 7.071, so forward
    // must come out near (0.424, 0.566, 0.707).
    o.setFromPoints(10, 20, 30, 10 + d.x, 20 + d.y, 30 + d.z);
    Vector3 forward{0, 1, 0};
    o.toWorld(forward);
    float len = d.length();
    EXPECT_NEAR(forward.x, d.x / len, 1e-4);
    EXPECT_NEAR(forward.y, d.y / len, 1e-4);
    EXPECT_NEAR(forward.z, d.z / len, 1e-4);
  }
  o.setFromDirection(0.5f, -3.0f, 0.0f);  // dy < 0: yaw beyond a quarter turn
  EXPECT_GT(std::fabs(o.yaw), 1.5708f);

  // Vertical: pitch +-1.5707999, yaw and roll cleared.
  o.roll = 0.3f;
  o.setFromPoints(5, 5, 0, 5, 5, 10);
  EXPECT_EQ(o.pitch, 1.5707999f);
  EXPECT_EQ(o.yaw, 0.0f);
  EXPECT_EQ(o.roll, 0.0f);
  // The x offset of about 1e-6 is small enough to count as vertical, so the pitch is exactly the
  // downward limit.
  o.setFromPoints(5, 5, 0, 5.000001f, 5, -10);
  EXPECT_EQ(o.pitch, -1.5707999f);
  o.setFromDirection(0, 0, 0);
  EXPECT_EQ(o.pitch, -1.5707999f);
}

TEST(OrientedObjectTest, CopyTakesTheCacheOnlyWhenItIsCurrent) {
  OrientedObject fresh;
  fresh.setAngles(1.0f, 0.2f, 0.3f);
  fresh.updateMatrix();
  OrientedObject target;
  target.copy(fresh);
  EXPECT_EQ(target.dirty, 0);
  EXPECT_EQ(target.m[1], fresh.m[1]);

  OrientedObject stale;
  stale.setAngles(-1.0f, 0.0f, 0.0f);  // dirty, cache still the identity
  // A marker value in the stale cache: if copy() took the matrix despite dirty being 1, 42 would
  // show up in the target.
  stale.m[0] = 42.0f;
  OrientedObject other;
  other.copy(stale);
  EXPECT_EQ(other.dirty, 1);
  EXPECT_EQ(other.yaw, -1.0f);
  EXPECT_NE(other.m[0], 42.0f);

  other.reset();
  EXPECT_EQ(other.yaw, 0.0f);
  EXPECT_EQ(other.dirty, 1);
}

TEST(MatrixHelpersTest, ProductAndVector) {
  const float a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  const float b[9] = {0, 1, 0, -1, 0, 0, 0, 0, 2};
  float p[9];
  EXPECT_EQ(matrixProduct3(a, b, p), 0);
  // Row-major a * b; the first entry is 1*0 + 2*(-1) + 3*0 = -2.
  const float expected[9] = {-2, 1, 6, -5, 4, 12, -8, 7, 20};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(p[i], expected[i]) << i;

  float inPlace[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  // The output may be the left operand itself, so its entries must not be overwritten while they
  // are still needed.
  matrixProduct3(inPlace, b, inPlace);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(inPlace[i], expected[i]) << i;

  float x, y, z;
  // The vector is a column on the right: the first row gives 1*1 + 2*0 + 3*(-1) = -2.
  matrix3TimesVector(a, 1, 0, -1, &x, &y, &z);
  EXPECT_EQ(x, -2.0f);
  EXPECT_EQ(y, -2.0f);
  EXPECT_EQ(z, -3.0f);
}

}  // namespace
