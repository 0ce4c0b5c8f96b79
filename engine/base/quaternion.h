// Quaternions and axis-angle records, for key-frame interpolation.
//
// A quaternion is (x, y, z, w), the scalar last; its matrix is the standard rotation for column
// vectors in the engine's row-major layout (m1 = 2(xy - wz), m3 = 2(xy + wz), ...). Angles here are
// radians. The operations check nothing and never allocate.
#pragma once

struct qv_Quat {
  float x;
  float y;
  float z;
  float w;
};

struct qv_AxisAngle {
  float angle;  // radians
  float axis[3];
};

// The rotation matrix of q scaled by s = 2 / |q|^2 (1 for a zero quaternion), so q need not be unit.
void qv_QuatToMat3x3(const qv_Quat* q, float m[9]);
// The quaternion of a rotation matrix (trace method).
void qv_Mat3x3ToQuat(const float m[9], qv_Quat* q);
// q / |q| (a true square root); a zero quaternion gives (0, 0, 0, 1). dst may be src.
void qv_NormalizeQuat(const qv_Quat* src, qv_Quat* dst);
// The Hamilton product p q. out may be p or q.
void qv_MulQuat(const qv_Quat* p, const qv_Quat* q, qv_Quat* out);
// (-x, -y, -z, w) / |q|^2 (a zero sum counts as 1). out may be q.
void qv_InvertQuat(const qv_Quat* q, qv_Quat* out);
// (axis sin(angle / 2), cos(angle / 2)); the axis is taken as given (not normalised).
void qv_AxisAngleToQuat(float angle, const float axis[3], qv_Quat* out);
// From a normalised copy of q: angle = 2 acos(w); axis = (x, y, z) / sin(acos w) unless that sine is
// within 1e-6 of 0, when the axis is left as it was.
void qv_QuatToAxisAngle(const qv_Quat* q, float* angle, float axis[3]);
void qv_MakeAxisAngle(float angle, const float axis[3], qv_AxisAngle* out);
void qv_SplitAxisAngle(const qv_AxisAngle* in, float* angle, float axis[3]);
// The matrix of the quaternion (axis sin(angle / 2), -cos(angle / 2)): the turn by -angle.
void qv_AxisAngleToMat3x3(const qv_AxisAngle* in, float m[9]);
void qv_AxisAngleToMat4x4(const qv_AxisAngle* in, float m4[16]);
// The turn from q1 to q2: inverse(q1) q2, its angle returned and its axis written as
// qv_QuatToAxisAngle does.
float qv_QuatDifference(const qv_Quat* q1, const qv_Quat* q2, float axis[3]);
