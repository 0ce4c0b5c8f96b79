/*
 * Keeps an orientation as yaw, pitch and roll and derives a row-major 3x3 matrix from them only
 * when it is needed. Methods that change the angles set dirty, and toWorld, toLocal and getMatrix
 * rebuild the matrix first if it is set, so code that writes an angle directly must set it too.
 * Positioned objects combine that rotation with an offset. Products of two orientations go through
 * matrices and are turned back into angles.
 */
#include "engine/base/oriented_object.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

constexpr float kPi = 3.14159f;
constexpr float kTwoPi = 6.2831898f;
constexpr float kHalfPi = 1.5707999f;
constexpr float kThreeHalfPi = 4.71239f;
constexpr float kCosineGuard = 1e-35f;
// A horizontal length in the units of the direction passed in, not an angle, so a very short level
// vector also counts as vertical.
constexpr float kVerticalLimit = 0.00001f;

}  // namespace

// Keeps the sign but never returns zero. Otherwise m[1] and m[4] would both vanish at vertical
// pitch, and their ratio could no longer give the yaw.
float guardPitchCosine(float cosine) {
  if (cosine > -kCosineGuard && cosine < kCosineGuard) return cosine < 0.0f ? -kCosineGuard : kCosineGuard;
  return cosine;
}

void OrientedObject::updateMatrix() {
  float sA = std::sin(yaw), cA = std::cos(yaw);
  float sB = std::sin(pitch), cB = guardPitchCosine(std::cos(pitch));
  float sC = std::sin(roll), cC = std::cos(roll);
  sines[0] = sA;
  sines[1] = sB;
  sines[2] = sC;
  cosines[0] = cA;
  cosines[1] = cB;
  cosines[2] = cC;
  // The product of yaw about z, pitch about x and roll about y, so roll acts on a vector first.
  // The middle column is the local y axis in world space, the direction setFromDirection aims.
  m[0] = cC * cA - sA * sB * sC;
  m[1] = -sA * cB;
  m[2] = cC * sB * sA + sC * cA;
  m[3] = cC * sA + sC * cA * sB;
  m[4] = cA * cB;
  m[5] = sC * sA - cC * cA * sB;
  m[6] = -sC * cB;
  m[7] = sB;
  m[8] = cC * cB;
  dirty = 0;
}

void OrientedObject::wrap() {
  pitch = std::fmod(pitch, kTwoPi);
  if (pitch > kHalfPi) {
    if (pitch >= kThreeHalfPi) {
      pitch -= kTwoPi;
    } else {
      // Past vertical, the same orientation is expressed by a half turn of yaw and roll and a
      // mirrored pitch: 2.0 becomes 1.14159. From three quarters of a turn on, subtracting a full
      // turn is enough: 5.0 becomes about -1.28319.
      yaw += kPi;
      pitch = kPi - pitch;
      roll += kPi;
    }
  }
  if (pitch < -kHalfPi) {
    if (pitch > -kThreeHalfPi) {
      yaw += kPi;
      pitch = -pitch - kPi;
      roll += kPi;
    } else {
      pitch += kTwoPi;
    }
  }
  // Runs after the pitch step, which may have added half a turn to both. fmod leaves less than a
  // full turn either way, so one correction suffices: 4.0 becomes about -2.28319.
  for (float* angle : {&yaw, &roll}) {
    *angle = std::fmod(*angle, kTwoPi);
    if (*angle > kPi) {
      *angle -= kTwoPi;
    } else if (*angle < -kPi) {
      *angle += kTwoPi;
    }
  }
  dirty = 1;
}

void OrientedObject::toWorld(Vector3& v) {
  if (dirty) updateMatrix();
  matrix3TimesVector(m, v.x, v.y, v.z, &v.x, &v.y, &v.z);
}

void OrientedObject::toLocal(Vector3& v) {
  if (dirty) updateMatrix();
  // Multiplies by the transpose, which is the inverse of a rotation. The copies are needed because
  // v is overwritten while still being read.
  float x = v.x, y = v.y, z = v.z;
  v.x = m[0] * x + m[3] * y + m[6] * z;
  v.y = m[1] * x + m[4] * y + m[7] * z;
  v.z = m[2] * x + m[5] * y + m[8] * z;
}

void OrientedObject::getMatrix(float out[9]) {
  if (dirty) updateMatrix();
  std::memcpy(out, m, sizeof m);
}

void OrientedObject::setFromPoints(float x1, float y1, float z1, float x2, float y2, float z2) {
  setFromDirection(x2 - x1, y2 - y1, z2 - z1);
}

void OrientedObject::setFromDirection(float dx, float dy, float dz) {
  float h = std::sqrt(dx * dx + dy * dy);
  if (h > kVerticalLimit) {
    pitch = std::atan(dz / h);
    yaw = std::asin(-dx / h);
    // asin covers only the half with dy of 0 or more; this mirrors the rest. For (1, -1, 0) the
    // yaw goes from -0.785 to about 3.927, which is not wrapped here. Roll keeps its old value in
    // this branch.
    if (dy < 0.0f) yaw = kPi - yaw;
  } else {
    // A zero vector also ends up here and gives a pitch of minus a quarter turn.
    pitch = dz > 0.0f ? kHalfPi : -kHalfPi;
    yaw = 0.0f;
    roll = 0.0f;
  }
  dirty = 1;
}

OrientedObject& OrientedObject::copy(const OrientedObject& source) {
  if (&source == this) return *this;
  yaw = source.yaw;
  pitch = source.pitch;
  roll = source.roll;
  dirty = source.dirty;
  // A dirty source has a stale matrix, so only its angles and flag are taken and the copy rebuilds
  // on first use.
  if (!source.dirty) {
    std::memcpy(sines, source.sines, sizeof sines);
    std::memcpy(cosines, source.cosines, sizeof cosines);
    std::memcpy(m, source.m, sizeof m);
  }
  return *this;
}

void OrientedObject::setAngles(float newYaw, float newPitch, float newRoll) {
  yaw = newYaw;
  pitch = newPitch;
  roll = newRoll;
  dirty = 1;
}

int matrixProduct3(const float a[9], const float b[9], float out[9]) {
  // The local result lets out be the same array as a or b.
  float product[9];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      product[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    }
  }
  std::memcpy(out, product, sizeof product);
  return 0;
}

void matrix3TimesVector(const float m[9], float x, float y, float z, float* outX, float* outY,
                        float* outZ) {
  float rx = m[0] * x + m[1] * y + m[2] * z;
  float ry = m[3] * x + m[4] * y + m[5] * z;
  float rz = m[6] * x + m[7] * y + m[8] * z;
  *outX = rx;
  *outY = ry;
  *outZ = rz;
}

// Adds to the angles one by one, which is not the same as composing two rotations; setFromProduct
// does that. wrap sets dirty.
void OrientedObject::rotate(float dYaw, float dPitch, float dRoll) {
  yaw += dYaw;
  pitch += dPitch;
  roll += dRoll;
  wrap();
}

void OrientedObject::toWorld(float& x, float& y, float& z) {
  if (dirty) updateMatrix();
  matrix3TimesVector(m, x, y, z, &x, &y, &z);
}

void OrientedObject::setFromProduct(OrientedObject& first, OrientedObject& second) {
  float a[9];
  float b[9];
  // Both matrices are copied out before any angle is written, so either argument may be this
  // object. The second orientation acts on a vector first.
  first.getMatrix(a);
  second.getMatrix(b);
  float product[9];
  matrixProduct3(a, b, product);
  matrixToEuler(product, &yaw, &pitch, &roll);
  dirty = 1;
}

void PositionFirstObject::worldToLocal(Vector3& point) {
  // The offset comes off before rotating, and localToWorld undoes the steps in reverse order.
  point = Vector3::subtract(point, position);
  orientation.toLocal(point);
}

void PositionFirstObject::localToWorld(Vector3& point) {
  orientation.toWorld(point);
  point = Vector3::add(point, position);
}

float fastAtan2(float y, float x) {
  const float ax = std::fabs(x);
  const float ay = std::fabs(y);
  const float larger = ax > ay ? ax : ay;
  if (larger == 0.0f) return 0.0f;
  // The ratio stays within 0 to 1, where the polynomial approximates the arctangent. The next
  // steps undo the folding in order: swapped axes, negative x, negative y. For y = 1, x = -1 the
  // polynomial gives 0.78541 and the result is 2.35618.
  const float r = (ax < ay ? ax : ay) / larger;
  const float r2 = r * r;
  float angle = r * (0.999866f + r2 * (-0.3302995f + r2 * (0.180141f + r2 * (-0.085133f + r2 * 0.0208351f))));
  if (ay > ax) angle = 1.570795f - angle;
  if (x < 0.0f) angle = 3.14159f - angle;
  if (y < 0.0f) angle = -angle;
  return angle;
}

// Inverts updateMatrix: m[7] is the sine of the pitch, and the yaw and roll pairs share the pitch
// cosine as a factor, which cancels in the ratio while it is positive.
void matrixToEuler(const float m[9], float* yaw, float* pitch, float* roll) {
  // cos pitch from the two roll terms, which keeps the pitch in [-pi/2, pi/2].
  const float cosPitch = std::sqrt(m[6] * m[6] + m[8] * m[8]);
  *pitch = fastAtan2(m[7], cosPitch);
  *yaw = fastAtan2(-m[1], m[4]);
  *roll = fastAtan2(-m[6], m[8]);
}
