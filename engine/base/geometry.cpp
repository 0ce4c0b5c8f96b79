/*
 * Aims positions, carries points from a position's local frame into the world, builds planes and
 * normals from points, and measures angles. Normals go through unitCross and angles through
 * angleFromCosine, so both depend on the lookup tables and qv_InitMath has to run first. The
 * functions opened by QV_TRACE check their pointers; the others leave valid pointers to the
 * caller.
 */
#include "engine/base/geometry.h"

#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/fast_math.h"

namespace {

// |c| * 8192 rounded through tACosTab; the obtuse side as 0x8000 minus it (modulo 65536).
int32_t angleFromCosine(float c) {
  long double k = std::fabs(static_cast<long double>(c)) * 8192.0L;
  // Float error can push a cosine slightly past 1, so anything from 8192 up takes the last of the
  // 8193 entries, angle 0; a NaN fails the comparison and lands there too.
  int32_t index = k < 8192.0L ? static_cast<int32_t>(std::lrint(static_cast<double>(k))) : 8192;
  int32_t angle = tACosTab[index];
  if (c < 0.0f) angle = (0x8000 - angle) & 0xFFFF;
  return angle;
}

qv_Angle limitedAngle(float c) {
  int32_t angle = angleFromCosine(c);
  return static_cast<qv_Angle>(angle == 0x8000 ? 0x7FFF : angle);
}

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// (a x b), normalised with the table root.
void unitCross(const float a[3], const float b[3], float n[3]) {
  n[0] = a[1] * b[2] - a[2] * b[1];
  n[1] = a[2] * b[0] - a[0] * b[2];
  n[2] = a[0] * b[1] - a[1] * b[0];
  qv_Normalize3f(&n[0], &n[1], &n[2]);
}

void difference(const qv_Dot& a, const qv_Dot& b, float out[3]) {
  out[0] = a.x - b.x;
  out[1] = a.y - b.y;
  out[2] = a.z - b.z;
}

}  // namespace

void qv_LookAt(qv_Pos* pos, float x, float y, float z) {
  QV_TRACE("qv_LookAt");
  QV_REQUIRE_PTRS(, pos);
  qv_VectToAng(x - pos->x, y - pos->y, z - pos->z, pos);
}

void qv_LocalToWorldPos(float v[3], const qv_Pos* pos) {
  QV_TRACE("qv_LocalToWorldPos");
  QV_REQUIRE_PTRS(, v, pos);
  const qv_Angle a1 = pos->angles[0], a2 = pos->angles[1], a3 = pos->angles[2];
  // Copied first because v is also the output.
  const float x = v[0], y = v[1], z = v[2];
  // About y by a3, about x by a2, about z by a1, every step in floats.
  const float x1 = x * qv_Cos(a3) + z * qv_Sin(a3);
  const float z1 = z * qv_Cos(a3) - x * qv_Sin(a3);
  const float y2 = y * qv_Cos(a2) - z1 * qv_Sin(a2);
  const float z2 = z1 * qv_Cos(a2) + y * qv_Sin(a2);
  // With a1 a quarter turn and the other angles 0, the forward point (0, 1, 0) becomes (-1, 0, 0)
  // before the position is added.
  const float rx = x1 * qv_Cos(a1) - y2 * qv_Sin(a1);
  const float ry = x1 * qv_Sin(a1) + y2 * qv_Cos(a1);
  // Tested after the last lookup and before the first write, so v is either moved completely or
  // left alone.
  QV_RETURN_IF_ERROR();
  v[0] = pos->x + rx;
  v[1] = pos->y + ry;
  v[2] = pos->z + z2;
}

void qv_LocalToWorldPoint(const float v[3], const qv_Pos* pos, float out[3]) {
  QV_TRACE("qv_LocalToWorldPoint");
  QV_REQUIRE_PTRS(, v, pos, out);
  // Thanks to the copy, out may be the same array as v.
  float copy[3] = {v[0], v[1], v[2]};
  QV_CALL(qv_LocalToWorldPos(copy, pos), );
  out[0] = copy[0];
  out[1] = copy[1];
  out[2] = copy[2];
}

void qv_PlaneFromPoints(qv_Plane* out, const float p1[3], const float p2[3], const float p3[3]) {
  const float a[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
  const float b[3] = {p1[0] - p3[0], p1[1] - p3[1], p1[2] - p3[2]};
  float n[3];
  // Points (0,0,5), (1,0,5), (0,1,5) give a = (-1,0,0) and b = (0,-1,0): the normal points along
  // +z and d is about -5.
  unitCross(a, b, n);
  out->nx = n[0];
  out->ny = n[1];
  out->nz = n[2];
  out->d = -dot3(n, p1);
}

void qv_CalcPolyNormal(const qv_Dot* dots, const int32_t idx[3], qv_PolyPlane* out) {
  QV_TRACE("qv_CalcPolyNormal");
  QV_REQUIRE_PTRS(, dots, idx, out);
  float n[3];
  qv_CalcPrimPolyNormal(dots, idx[0], idx[1], idx[2], n);
  const qv_Dot& anchor = dots[idx[1]];
  out->index = idx[1];
  out->nx = n[0];
  out->ny = n[1];
  out->nz = n[2];
  out->d = -(n[0] * anchor.x + n[1] * anchor.y + n[2] * anchor.z);
}

void qv_CalcPrimPolyNormal(const qv_Dot* dots, int32_t i0, int32_t i1, int32_t i2, float n[3]) {
  QV_TRACE("qv_CalcPrimPolyNormal");
  QV_REQUIRE_PTRS(, dots, n);
  float toP2[3], toP0[3];
  difference(dots[i2], dots[i1], toP2);
  difference(dots[i0], dots[i1], toP0);
  // The order of the factors decides the side; swapping them would flip the normal.
  unitCross(toP2, toP0, n);
}

qv_Angle qv_AngleBetweenVectors(const float u[3], const float v[3]) { return limitedAngle(dot3(u, v)); }

qv_Angle qv_AngleBetweenPrimNormals(const qv_PolyPlane* a, const qv_PolyPlane* b) {
  const float u[3] = {a->nx, a->ny, a->nz};
  const float v[3] = {b->nx, b->ny, b->nz};
  return qv_AngleBetweenVectors(u, v);
}

qv_Angle qv_CornerAngle(const qv_Dot* dots, int32_t a, int32_t b, int32_t c) {
  QV_TRACE("qv_CornerAngle");
  QV_REQUIRE_PTRS(0, dots);
  float u[3], v[3];
  difference(dots[a], dots[b], u);
  difference(dots[c], dots[b], v);
  // The dot product equals the cosine only for unit lengths; longer edges would run into the index
  // limit and read as angle 0 or a half turn.
  qv_Normalize3f(&u[0], &u[1], &u[2]);
  qv_Normalize3f(&v[0], &v[1], &v[2]);
  return qv_AngleBetweenVectors(u, v);
}

qv_Angle qv_AngleBetweenDirections(float ux, float uy, float uz, float vx, float vy, float vz) {
  qv_Normalize3f(&ux, &uy, &uz);
  qv_Normalize3f(&vx, &vy, &vz);
  return static_cast<qv_Angle>(angleFromCosine(ux * vx + uy * vy + uz * vz));
}
