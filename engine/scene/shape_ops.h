// Operations on whole shapes and vectors: turning vectors and dot arrays by the engine's three
// 16-bit angles, moving, rotating and measuring shapes, checking them, keeping their texture
// coordinates small, triangulating, per-vertex texture coordinates and material sorting.
//
// The engine rotation R(a1, a2, a3) turns a vector about y by a3, then about x by a2, then about z
// by a1 (single-precision arithmetic, sines and cosines from the engine's tables).
// Operations that change dots or primitives in place set the shape's changed flag.
#pragma once

#include <cstdint>

#include "engine/base/geometry.h"
#include "engine/scene/shape.h"

// ---- Vectors -----------------------------------------------------------------------------------
void qv_RotateVectorByAngles(uint16_t a1, uint16_t a2, uint16_t a3, float vector[3]);
void qv_RotateVectorByAnglesAlt(uint16_t a1, uint16_t a2, uint16_t a3, float vector[3]);
float* qv_RotateVectorCopy(uint16_t a1, uint16_t a2, uint16_t a3, float x, float y, float z,
                           float result[3]);
void qv_UnrotateVectorByAngles(uint16_t a1, uint16_t a2, uint16_t a3, float* x, float* y, float* z);
// a = the first angle of `first`, b = the first angle of `second`: about x by b, then about z by a.
void qv_RotateVectorByTwoAngles(const uint16_t* first, const uint16_t* second, float* x, float* y,
                                float* z);
void qv_Rotate2DByAngle(const uint16_t* angle, float point[2]);
void qv_CopyTriple(const void* source, void* destination);
void qv_CopyVector(const float source[3], float destination[3]);
// x, y, z, then zero texture coordinates.
void qv_DotFromVector(const float vector[3], qv_Dot* dot);
// x, y, z only.
void qv_MakeDot(const float vector[3], qv_Dot* dot);

// ---- Dot arrays (ended by the end-marker dot) -------------------------------------------------
void qv_CalcDotsBBox(const qv_Dot* dots, float box[6]);
// dst = m . src for every dot (u and v of dst are not written), then the end marker; returns five
// times the dot count. Source and destination may be the same array.
int32_t qv_ApplyMatrixToDots(const qv_Dot* source, qv_Dot* destination, const float m[9]);
int32_t qv_RotateDotsByAngles(const qv_Dot* source, qv_Dot* destination, uint16_t a1, uint16_t a2,
                              uint16_t a3);
int32_t qv_ApplyAnglesToDots(const qv_Dot* source, qv_Dot* destination, uint16_t a1, uint16_t a2,
                             uint16_t a3);

// ---- Shapes ------------------------------------------------------------------------------------
void qv_RotateShape(qv_Shape* shape, uint16_t a1, uint16_t a2, uint16_t a3);
// Scales the dots of a shape: when size is not 0 every axis by size / the largest extent of the
// dots' box, else x, y and z by sx, sy and sz percent. (The instance form, qv_ScaleShape, scales
// the shape of an instance this way.)
void qv_ScaleShapeDots(qv_Shape* shape, float sx, float sy, float sz, float size);

void qv_CalcShapeRadiusAndBBox(qv_Shape* shape);
float qv_GetShapeRadius(qv_Shape* shape);
void qv_GetShapeBoundingBox(qv_Shape* shape, float box[6]);
bool qv_CheckShape(qv_Shape* shape, bool force);
void qv_NormalizeShapeTexCoords(qv_Shape* shape);
void qv_TriangulateShape(qv_Shape* shape);
int32_t qv_CalcShapeVertexUVs(qv_Shape* shape, float tolerance);
// dotCapacity counts the slots of dots (and smoothNormals) including the one for the end marker.
int32_t qv_CalcShapeVertexUVs_LL(qv_Dot* dots, qv_Prim* triangles, qv_SmoothNormal* smoothNormals,
                                 int32_t dotCount, int32_t dotCapacity, float tolerance);
void qv_CopySortedMaterialPrims(qv_Shape* shape, qv_Prim* stream);

// ---- Positions ---------------------------------------------------------------------------------
struct qv_Pos;
// Adds the offset turned by the position's own angles to the position (106 for null).
void qv_MovePosRelative(qv_Pos* pos, float dx, float dy, float dz);
// Moves every dot by (dx, dy, dz), or, with centre, by minus the centre of the dots' box; a given
// position moves the other way, so that a shape placed at it stays where it was.
void qv_OffsetShape(qv_Shape* shape, bool centre, float dx, float dy, float dz, qv_Pos* pos);
// True when every dot lies within 4 units of the plane through the first three dots.
bool qv_IsShapePlanar(qv_Shape* shape);

// Between the normals of planes i and j of a shape. 106 for a null shape or a shape without planes.
qv_Angle qv_GetAngleBetweenPolys(const qv_Shape* shape, int16_t i, int16_t j);
