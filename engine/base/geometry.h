// Aiming, planes, polygon normals and angles between directions.
//
// Angles between directions are engine angles from 0 to 0x7FFF (the half turn itself reads 0x7FFF),
// taken from the arc-cosine table of the math tables.
#pragma once

#include <cstdint>

#include "engine/base/math_tables.h"
#include "engine/base/pos.h"
#include "engine/base/mesh_records.h"

// Four floats: unit normal and d, with n . p + d = 0 for the points p of the plane.
struct qv_Plane {
  float nx;
  float ny;
  float nz;
  float d;
};

// Turns pos so that its forward axis (+y) points at (x, y, z): angles[0] and angles[1] from the
// direction (qv_VectToAng), angles[2] and the position unchanged. 106 for a null pos.
void qv_LookAt(qv_Pos* pos, float x, float y, float z);

// v := pos position + R(pos angles) v (turned about y, then x, then z, each step in floats).
// Nothing is written when an error code is pending. 106 for a null argument.
void qv_LocalToWorldPos(float v[3], const qv_Pos* pos);
// The same into `out`, from a copy of v.
void qv_LocalToWorldPoint(const float v[3], const qv_Pos* pos, float out[3]);

// n = normalise((p1 - p2) x (p1 - p3)) (table root), d = -n . p1: the normal points to the side
// from which p1, p2, p3 run counter-clockwise. Three collinear points give a zero normal.
void qv_PlaneFromPoints(qv_Plane* out, const float p1[3], const float p2[3], const float p3[3]);
// The plane of dots idx[0], idx[1], idx[2]: anchor idx[1], n = normalise((P2 - P1) x (P0 - P1)),
// d = -n . P1; counter-clockwise vertices give a normal toward the viewer. 106 for a null argument.
void qv_CalcPolyNormal(const qv_Dot* dots, const int32_t idx[3], qv_PolyPlane* out);
// The same normal without the record. 106 for a null argument.
void qv_CalcPrimPolyNormal(const qv_Dot* dots, int32_t i0, int32_t i1, int32_t i2, float n[3]);

// The angle between two unit vectors: |u . v| through tACosTab, the obtuse side as 0x8000 minus it,
// the half turn as 0x7FFF.
qv_Angle qv_AngleBetweenVectors(const float u[3], const float v[3]);
qv_Angle qv_AngleBetweenPrimNormals(const qv_PolyPlane* a, const qv_PolyPlane* b);
// The angle at dot b between the directions to dots a and c (both normalised). 106 and 0 for null.
qv_Angle qv_CornerAngle(const qv_Dot* dots, int32_t a, int32_t b, int32_t c);
// Between two directions, each normalised first; obtuse angles are 0x8000 minus the table value,
// without the 0x7FFF limit.
qv_Angle qv_AngleBetweenDirections(float ux, float uy, float uz, float vx, float vy, float vz);
