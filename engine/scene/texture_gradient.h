// Texture gradients: u and v of a textured primitive as linear functions of two coordinates of
// its dominant projection plane, so the texture of a plane can be evaluated at any point of it.
#pragma once

#include <cstdint>

#include "engine/scene/prim.h"
#include "engine/scene/shape.h"

struct qv_TexGrad {
  uint8_t textured;  // the primitive's material has a texture
  int16_t axisA;     // first projection axis (0 x, 1 y, 2 z)
  int16_t axisB;     // second projection axis
  uint8_t flipped;   // sign flag of the projection
  float A0, B0;      // coordinates A and B of the first reference dot
  float refU, refV;  // its texture coordinates
  float uA, uB, vA, vB;
  float det;         // common denominator; 1e-6 where it would be 0, 1.0 when untextured
};

// Dominant axis of a normal (0, 1, 2) and the two remaining axes with the sign flag.
int16_t qv_NormalToProjAxes(const float n[3], int16_t* a, int16_t* b, uint8_t* flipped);
int16_t qv_GetBest2DProjIndices(const qv_PolyPlane* plane, int16_t* a, int16_t* b, uint8_t* flipped);

// Gradient of the primitive described by info (its three reference dots and their u, v).
// A reference dot of -1 (older shape data) gives an untextured gradient.
void qv_SaveTexGrad(const qv_Dot* dots, const qv_PrimInfo* info, const qv_PolyPlane* plane,
                    qv_TexGrad* out);
void qv_CalcVertexUV(const qv_TexGrad* grad, const float p[3], float* u, float* v);
void qv_GetDotUV(const qv_Dot* dots, const qv_Prim* prim, const qv_PolyPlane* plane,
                 const float p[3], float* u, float* v);
// Gives the first three vertices of the primitive the gradient's coordinates at their dots (they
// become its reference dots) and writes the primitive back.
void qv_ReApplyTexGrad(const qv_Dot* dots, qv_Prim* prim, const qv_TexGrad* grad);
// Copies whole dots up to the end marker, then writes the marker's x.
void qv_CopyDots(const qv_Dot* src, qv_Dot* dst);
void qv_Mat3x3Identity(float m[9]);
void qv_Mat4x4Identity(float m[16]);
