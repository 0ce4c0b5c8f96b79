// The engine's rotation convention and its 3x3 and 4x4 matrices.
//
// Matrices are row-major and act on column vectors (v' = M v). A 4x4 matrix keeps its translation in
// elements 3, 7 and 11 and its bottom row is 0, 0, 0, 1.
//
// R(a1, a2, a3) = Rz(a1) Rx(a2) Ry(a3): a point is turned about y by a3, then about x by a2, then
// about z by a1. The forward axis +y becomes (-sin a1 cos a2, cos a1 cos a2, sin a2): a1 is the
// heading about z, a2 the elevation toward +z, a3 the roll about the forward axis. Sines and cosines
// come from the engine's tables (qv_InitMath), so multiples of a quarter turn are exact.
//
// The matrix operations check nothing and never allocate.
#pragma once

#include <cstdint>

#include "engine/base/math_tables.h"
#include "engine/base/pos.h"

// R(a1, a2, a3) into m; returns m.
float* qv_SetupRotMat(float m[9], qv_Angle a1, qv_Angle a2, qv_Angle a3);
// diag(sx, sy, sz) R(a1, a2, a3): R's rows scaled, i.e. scaled along the world axes after the turn.
float* qv_SetupScaleRotMat(float m[9], float sx, float sy, float sz, qv_Angle a1, qv_Angle a2,
                           qv_Angle a3);
// The angles of a rotation matrix into pos->angles. Near the poles (table cosine of a2 within
// +-0.001) the whole turn about z goes into a1 and a3 is 0. Nothing is written when an error code
// is pending.
void qv_Mat3x3Toqv_Angles(const float m[9], qv_Pos* pos);

void qv_Mat3x3ToMat4x4(const float m3[9], float m4[16]);
void qv_Mat4x4ToMat3x3(const float m4[16], float m3[9]);
void qv_TranslationToMat4x4(const float v[3], float m4[16]);
void qv_ScaleToMat4x4(const float scale[3], float m4[16]);
// r = a b; r must not be a or b.
void qv_MulMat4x4(const float a[16], const float b[16], float r[16]);
// T(position) R(angles) S(scale): scaled along the object's own axes, turned, then moved.
void qv_PosRotScaleToMat4x4(const qv_Pos* pos, const float scale[3], float m4[16]);
// Position from elements 3, 7, 11; scale always (1, 1, 1); angles from the upper-left block as it
// stands (no scale removed), not written when an error code is pending.
void qv_Mat4x4ToPosRotScale(const float m4[16], qv_Pos* pos, float scale[3]);
// The inverse (adjugate over the determinant along the first column); a determinant of exactly 0
// counts as 0.0001. inv must not be m.
void qv_InvMat(const float m[9], float inv[9]);
void qv_TransposeMat4x4(const float src[16], float dst[16]);
void qv_CopyMat4x4(const float src[16], float dst[16]);
void qv_CopyMat3x3(const float src[9], float dst[9]);

// Radians to engine units the way the matrix conversions round: (r * 32768 +- 1/65536) / pi,
// truncated toward zero, modulo 65536.
qv_Angle qv_RadiansToAngle(double radians);
