/*
 * Converts rotations between quaternions, 3 x 3 matrices and axis-angle form, with the quaternion
 * as the hub. An axis-angle record becomes a matrix by way of a quaternion, and the turn between
 * two quaternions is an inverse and a product read back as angle and axis. No state is kept
 * between calls.
 */
#include "engine/base/quaternion.h"

#include <cmath>

#include "engine/base/matrix.h"

void qv_QuatToMat3x3(const qv_Quat* q, float m[9]) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  const float sum = x * x + y * y + z * z + w * w;
  // Dividing by the squared length removes any scale: (0, 0, 2, 2) has sum 8 and s 0.25, giving m1
  // = -1 and m3 = 1, a quarter turn about z. A zero quaternion gives the identity, since its
  // products are all 0.
  const float s = sum == 0.0f ? 1.0f : 2.0f / sum;
  m[0] = 1.0f - s * (y * y + z * z);
  m[1] = s * (x * y - w * z);
  m[2] = s * (x * z + w * y);
  m[3] = s * (x * y + w * z);
  m[4] = 1.0f - s * (x * x + z * z);
  m[5] = s * (y * z - w * x);
  m[6] = s * (x * z - w * y);
  m[7] = s * (y * z + w * x);
  m[8] = 1.0f - s * (x * x + y * y);
}

void qv_Mat3x3ToQuat(const float m[9], qv_Quat* q) {
  const float t = m[0] + m[4] + m[8];
  // For a rotation matrix t + 1 is 4w^2, so a positive trace means |w| is above 0.5 and s above 1,
  // which keeps the divisions well conditioned.
  if (t > 0.0f) {
    const float s = std::sqrt(t + 1.0f);
    q->w = s / 2.0f;
    q->x = (m[7] - m[5]) * 0.5f / s;
    q->y = (m[2] - m[6]) * 0.5f / s;
    q->z = (m[3] - m[1]) * 0.5f / s;
    return;
  }
  auto at = [m](int row, int col) { return m[row * 3 + col]; };
  // Otherwise start from the largest diagonal element, so the square root yields the largest of x,
  // y and z. A half turn about z has diagonal (-1, -1, 1): i = 2, h = 2, and the result is (0, 0,
  // 1, 0).
  int i = 0;
  if (m[4] > m[0]) i = 1;
  if (m[8] > at(i, i)) i = 2;
  // i, j, k must stay in cyclic order; exchanging j and k would flip the sign of w.
  static constexpr int kNext[3] = {1, 2, 0};
  const int j = kNext[i];
  const int k = kNext[j];
  const float h = std::sqrt(at(i, i) - (at(k, k) + at(j, j)) + 1.0f);
  float parts[3];
  parts[i] = h / 2.0f;
  const float f = h == 0.0f ? 0.0f : 0.5f / h;
  q->w = f * (at(k, j) - at(j, k));
  parts[j] = f * (at(i, j) + at(j, i));
  parts[k] = f * (at(i, k) + at(k, i));
  q->x = parts[0];
  q->y = parts[1];
  q->z = parts[2];
}

void qv_NormalizeQuat(const qv_Quat* src, qv_Quat* dst) {
  const float length = std::sqrt(src->x * src->x + src->y * src->y + src->z * src->z + src->w * src->w);
  if (length == 0.0f) {
    *dst = {0.0f, 0.0f, 0.0f, 1.0f};
    return;
  }
  *dst = {src->x / length, src->y / length, src->z / length, src->w / length};
}

void qv_MulQuat(const qv_Quat* p, const qv_Quat* q, qv_Quat* out) {
  const qv_Quat r{
      p->w * q->x + p->x * q->w + p->y * q->z - p->z * q->y,
      p->w * q->y - p->x * q->z + p->y * q->w + p->z * q->x,
      p->w * q->z + p->x * q->y - p->y * q->x + p->z * q->w,
      p->w * q->w - p->x * q->x - p->y * q->y - p->z * q->z,
  };
  *out = r;
}

void qv_InvertQuat(const qv_Quat* q, qv_Quat* out) {
  float sum = q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
  if (sum == 0.0f) sum = 1.0f;
  *out = {-q->x / sum, -q->y / sum, -q->z / sum, q->w / sum};
}

void qv_AxisAngleToQuat(float angle, const float axis[3], qv_Quat* out) {
  const float s = std::sin(angle / 2.0f);
  *out = {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(angle / 2.0f)};
}

void qv_QuatToAxisAngle(const qv_Quat* q, float* angle, float axis[3]) {
  qv_Quat n;
  qv_NormalizeQuat(q, &n);
  // Rounding can leave |w| a hair above 1; the arc cosine takes it as 1.
  const float w = n.w > 1.0f ? 1.0f : (n.w < -1.0f ? -1.0f : n.w);
  // The arc cosine lies in 0 to pi, so the angle runs up to 2 pi and is not reduced to the shorter
  // way round: w = -0.7071 gives about 4.712.
  const float half = std::acos(w);
  *angle = 2.0f * half;
  const float s = std::sin(half);
  if (std::fabs(s) > 0.000001f) {
    axis[0] = n.x / s;
    axis[1] = n.y / s;
    axis[2] = n.z / s;
  }
}

void qv_MakeAxisAngle(float angle, const float axis[3], qv_AxisAngle* out) {
  out->angle = angle;
  out->axis[0] = axis[0];
  out->axis[1] = axis[1];
  out->axis[2] = axis[2];
}

void qv_SplitAxisAngle(const qv_AxisAngle* in, float* angle, float axis[3]) {
  *angle = in->angle;
  axis[0] = in->axis[0];
  axis[1] = in->axis[1];
  axis[2] = in->axis[2];
}

void qv_AxisAngleToMat3x3(const qv_AxisAngle* in, float m[9]) {
  const float s = std::sin(in->angle / 2.0f);
  // The matrix conversion normalises the whole quaternion, so an axis that is not of unit length
  // changes the angle too. A quarter turn about z gives m1 = 1 and m3 = -1.
  const qv_Quat q{in->axis[0] * s, in->axis[1] * s, in->axis[2] * s, -std::cos(in->angle / 2.0f)};
  qv_QuatToMat3x3(&q, m);
}

void qv_AxisAngleToMat4x4(const qv_AxisAngle* in, float m4[16]) {
  float m3[9];
  qv_AxisAngleToMat3x3(in, m3);
  qv_Mat3x3ToMat4x4(m3, m4);
}

float qv_QuatDifference(const qv_Quat* q1, const qv_Quat* q2, float axis[3]) {
  qv_Quat inverse, difference;
  qv_InvertQuat(q1, &inverse);
  qv_MulQuat(&inverse, q2, &difference);
  float angle = 0.0f;
  // For equal rotations the angle is 0 or 2 pi and the axis is not written, so callers should not
  // rely on it then.
  qv_QuatToAxisAngle(&difference, &angle, axis);
  return angle;
}
