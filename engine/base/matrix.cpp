/*
 * Builds rotation matrices from engine angles, recovers the angles from them, and does the 3x3 and
 * 4x4 arithmetic around that. qv_SetupRotMat and qv_Mat3x3Toqv_Angles mirror each other element by
 * element, so a change of sign or turn order in one has to be made in the other. Nothing is kept
 * between calls; results go straight into the caller's arrays.
 */
#include "engine/base/matrix.h"

#include <cmath>
#include <cstring>

#include "engine/base/errors.h"

namespace {

constexpr double kEnginePi = 3.141592653589795;

void identity4(float m4[16]) {
  std::memset(m4, 0, 16 * sizeof(float));
  m4[0] = m4[5] = m4[10] = m4[15] = 1.0f;
}

}  // namespace

float* qv_SetupRotMat(float m[9], qv_Angle a1, qv_Angle a2, qv_Angle a3) {
  const float s1 = qv_Sin(a1), c1 = qv_Cos(a1);
  const float s2 = qv_Sin(a2), c2 = qv_Cos(a2);
  const float s3 = qv_Sin(a3), c3 = qv_Cos(a3);
  // m[7] is s2 alone, while m[1] and m[4] share the factor c2, as do m[6] and m[8]; the angle
  // extraction relies on this.
  m[0] = c1 * c3 - s1 * s2 * s3;
  m[1] = -s1 * c2;
  m[2] = c1 * s3 + s1 * s2 * c3;
  m[3] = s1 * c3 + c1 * s2 * s3;
  m[4] = c1 * c2;
  m[5] = s1 * s3 - c1 * s2 * c3;
  m[6] = -c2 * s3;
  m[7] = s2;
  m[8] = c2 * c3;
  return m;
}

float* qv_SetupScaleRotMat(float m[9], float sx, float sy, float sz, qv_Angle a1, qv_Angle a2,
                           qv_Angle a3) {
  qv_SetupRotMat(m, a1, a2, a3);
  const float scale[3] = {sx, sy, sz};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) m[row * 3 + col] *= scale[row];
  }
  return m;
}

qv_Angle qv_RadiansToAngle(double radians) {
  // The nudge away from zero keeps the later truncation from losing a unit: pi / 2 comes out near
  // 16383.99999999999, gains about 0.000005 and truncates to 16384, a quarter turn.
  double units = radians >= 0.0 ? (radians * 32768.0 + 1.0 / 65536.0) / kEnginePi
                                : (radians * 32768.0 - 1.0 / 65536.0) / kEnginePi;
  if (!std::isfinite(units)) return 0;
  // Going through a signed 64-bit integer makes negative values wrap: -16384 becomes 0xC000.
  // Converting a negative double straight to an unsigned type would be undefined.
  return static_cast<qv_Angle>(static_cast<int64_t>(std::fmod(std::trunc(units), 65536.0)));
}

void qv_Mat3x3Toqv_Angles(const float m[9], qv_Pos* pos) {
  double c = m[7];
  // asin of a value just outside -1..1 is NaN, which qv_RadiansToAngle turns into 0, so a matrix
  // pointing straight up would read as level.
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  const qv_Angle a2 = qv_RadiansToAngle(std::asin(c));
  qv_Angle a1, a3;
  const float cosine = qv_Cos(a2);
  // Here m[1], m[4], m[6] and m[8] are all close to 0 and their ratios mean nothing. Pointing up,
  // m[3] and m[0] are the sine and cosine of a1 + a3; pointing down, of a1 - a3.
  if (cosine >= -0.001f && cosine <= 0.001f) {
    a1 = qv_RadiansToAngle(std::atan2(static_cast<double>(m[3]), static_cast<double>(m[0])));
    a3 = 0;
  } else {
    // The common factor c2 cancels in each quotient, and asin keeps it from being negative, so
    // atan2 finds the right quadrant.
    a1 = qv_RadiansToAngle(std::atan2(-static_cast<double>(m[1]), static_cast<double>(m[4])));
    a3 = qv_RadiansToAngle(std::atan2(-static_cast<double>(m[6]), static_cast<double>(m[8])));
  }
  if (gErrorCode != 0) return;
  pos->angles[0] = a1;
  pos->angles[1] = a2;
  pos->angles[2] = a3;
}

void qv_Mat3x3ToMat4x4(const float m3[9], float m4[16]) {
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) m4[row * 4 + col] = m3[row * 3 + col];
    m4[row * 4 + 3] = 0.0f;
  }
  m4[12] = m4[13] = m4[14] = 0.0f;
  m4[15] = 1.0f;
}

void qv_Mat4x4ToMat3x3(const float m4[16], float m3[9]) {
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) m3[row * 3 + col] = m4[row * 4 + col];
  }
}

void qv_TranslationToMat4x4(const float v[3], float m4[16]) {
  identity4(m4);
  m4[3] = v[0];
  m4[7] = v[1];
  m4[11] = v[2];
}

void qv_ScaleToMat4x4(const float scale[3], float m4[16]) {
  identity4(m4);
  m4[0] = scale[0];
  m4[5] = scale[1];
  m4[10] = scale[2];
}

void qv_MulMat4x4(const float a[16], const float b[16], float r[16]) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = sum;
    }
  }
}

void qv_PosRotScaleToMat4x4(const qv_Pos* pos, const float scale[3], float m4[16]) {
  float rot[9];
  qv_SetupRotMat(rot, pos->angles[0], pos->angles[1], pos->angles[2]);
  for (int row = 0; row < 3; ++row) {
    // Scaling by column acts before the turn, unlike the scaling by row in qv_SetupScaleRotMat.
    for (int col = 0; col < 3; ++col) m4[row * 4 + col] = rot[row * 3 + col] * scale[col];
  }
  m4[3] = pos->x;
  m4[7] = pos->y;
  m4[11] = pos->z;
  m4[12] = m4[13] = m4[14] = 0.0f;
  m4[15] = 1.0f;
}

void qv_Mat4x4ToPosRotScale(const float m4[16], qv_Pos* pos, float scale[3]) {
  // Position and scale are written whatever code is pending; only the angles are held back.
  pos->x = m4[3];
  pos->y = m4[7];
  pos->z = m4[11];
  scale[0] = scale[1] = scale[2] = 1.0f;
  float m3[9];
  qv_Mat4x4ToMat3x3(m4, m3);
  qv_Mat3x3Toqv_Angles(m3, pos);
}

void qv_InvMat(const float m[9], float inv[9]) {
  // Cofactors of the first column give the determinant.
  const float c0 = m[4] * m[8] - m[5] * m[7];
  const float c3 = m[2] * m[7] - m[1] * m[8];
  const float c6 = m[1] * m[5] - m[2] * m[4];
  float det = m[0] * c0 + m[3] * c3 + m[6] * c6;
  // Keeps the divisions defined; the result is then the adjugate times 10000, not an inverse.
  if (det == 0.0f) det = 0.0001f;
  inv[0] = c0 / det;
  inv[1] = c3 / det;
  inv[2] = c6 / det;
  inv[3] = (m[5] * m[6] - m[3] * m[8]) / det;
  inv[4] = (m[0] * m[8] - m[2] * m[6]) / det;
  inv[5] = (m[2] * m[3] - m[0] * m[5]) / det;
  inv[6] = (m[3] * m[7] - m[4] * m[6]) / det;
  inv[7] = (m[1] * m[6] - m[0] * m[7]) / det;
  inv[8] = (m[0] * m[4] - m[1] * m[3]) / det;
}

void qv_TransposeMat4x4(const float src[16], float dst[16]) {
  // The temporary lets src and dst be the same matrix.
  float t[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) t[j * 4 + i] = src[i * 4 + j];
  }
  std::memcpy(dst, t, sizeof t);
}

void qv_CopyMat4x4(const float src[16], float dst[16]) { std::memmove(dst, src, 16 * sizeof(float)); }

void qv_CopyMat3x3(const float src[9], float dst[9]) { std::memmove(dst, src, 9 * sizeof(float)); }
