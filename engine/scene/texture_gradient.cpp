// Texture gradients and vertex texture coordinates.
#include "engine/scene/texture_gradient.h"

#include <cmath>

#include "engine/scene/shape_env.h"

// Picks the axis with the largest absolute component. Ties go to the later axis: (1, 1, 0) yields
// 1 with axes 0 and 2, and a zero normal falls through to 2 with axes 0 and 1.
int16_t qv_NormalToProjAxes(const float n[3], int16_t* a, int16_t* b, uint8_t* flipped) {
  const float ax = std::fabs(n[0]);
  const float ay = std::fabs(n[1]);
  const float az = std::fabs(n[2]);
  if (ax > ay && ax > az) {
    *a = 1;
    *b = 2;
    *flipped = n[0] < 0.0f ? 1 : 0;
    return 0;
  }
  // The sign test is reversed for y because x cross z points along minus y, whereas y cross z and
  // x cross y point along plus x and plus z.
  if (ay >= ax && ay > az) {
    *a = 0;
    *b = 2;
    *flipped = n[1] > 0.0f ? 1 : 0;
    return 1;
  }
  *a = 0;
  *b = 1;
  *flipped = n[2] < 0.0f ? 1 : 0;
  return 2;
}

int16_t qv_GetBest2DProjIndices(const qv_PolyPlane* plane, int16_t* a, int16_t* b, uint8_t* flipped) {
  const float n[3] = {plane->nx, plane->ny, plane->nz};
  return qv_NormalToProjAxes(n, a, b, flipped);
}

namespace {

void setUntextured(qv_TexGrad* out) {
  *out = qv_TexGrad{};
  out->det = 1.0f;
}

}  // namespace

void qv_SaveTexGrad(const qv_Dot* dots, const qv_PrimInfo* info, const qv_PolyPlane* plane,
                    qv_TexGrad* out) {
  SHAPE_TRACE("qv_SaveTexGrad");
  if (!dots || !info || !plane || !out) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  const int16_t texture = qv_GetMaterialTexture(info->material);
  if (gErrorCode) return;
  // A reference dot below 0 cannot index dots, so this test must come before the loop that reads
  // them.
  if (texture == -1 || info->texVertex[0] < 0 || info->texVertex[1] < 0 || info->texVertex[2] < 0) {
    setUntextured(out);
    return;
  }
  out->textured = 1;
  qv_GetBest2DProjIndices(plane, &out->axisA, &out->axisB, &out->flipped);
  float A[3], B[3];
  for (int k = 0; k < 3; ++k) {
    const float* d = &dots[info->texVertex[k]].x;
    A[k] = d[out->axisA];
    B[k] = d[out->axisB];
  }
  const float* U = info->u;
  const float* V = info->v;
  out->A0 = A[0];
  out->B0 = B[0];
  out->refU = U[0];
  out->refV = V[0];
  // Twice the signed area of the projected reference triangle. For (A, B) = (4, 0), (0, 2), (0, 0)
  // it is -8; with U = 8, 0, 0, uA is -16, so u grows by -16 / -8 = 2 per unit of A.
  float det = (B[0] - B[2]) * (A[1] - A[2]) - (A[0] - A[2]) * (B[1] - B[2]);
  // Reference dots that project onto one line give 0, which qv_CalcVertexUV would divide by.
  if (det == 0.0f) det = 0.000001f;
  out->det = det;
  // The four numerators stay undivided; qv_CalcVertexUV divides by det.
  out->uA = (B[0] - B[2]) * (U[1] - U[2]) - (U[0] - U[2]) * (B[1] - B[2]);
  out->uB = (A[1] - A[2]) * (U[0] - U[2]) - (A[0] - A[2]) * (U[1] - U[2]);
  out->vA = (B[0] - B[2]) * (V[1] - V[2]) - (B[1] - B[2]) * (V[0] - V[2]);
  out->vB = (A[1] - A[2]) * (V[0] - V[2]) - (A[0] - A[2]) * (V[1] - V[2]);
}

void qv_CalcVertexUV(const qv_TexGrad* grad, const float p[3], float* u, float* v) {
  SHAPE_TRACE("qv_CalcVertexUV");
  if (!grad || !p || !u || !v) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  if (!grad->textured) {
    *u = 0.0f;
    *v = 0.0f;
    return;
  }
  // Offsets are taken from the first reference dot, so that dot itself gets exactly refU and refV.
  const float dA = p[grad->axisA] - grad->A0;
  const float dB = p[grad->axisB] - grad->B0;
  *u = (dA * grad->uA + dB * grad->uB) / grad->det + grad->refU;
  *v = (dA * grad->vA + dB * grad->vB) / grad->det + grad->refV;
}

// Rebuilds the gradient on each call. For many points of one primitive, call qv_SaveTexGrad once
// and qv_CalcVertexUV per point.
void qv_GetDotUV(const qv_Dot* dots, const qv_Prim* prim, const qv_PolyPlane* plane,
                 const float p[3], float* u, float* v) {
  SHAPE_TRACE("qv_GetDotUV");
  if (!dots || !prim || !plane || !p || !u || !v) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  qv_PrimInfo info;
  qv_GetPrimInfo(prim, &info, true);
  if (gErrorCode) return;
  qv_TexGrad grad;
  qv_SaveTexGrad(dots, &info, plane, &grad);
  if (gErrorCode) return;
  qv_CalcVertexUV(&grad, p, u, v);
}

void qv_ReApplyTexGrad(const qv_Dot* dots, qv_Prim* prim, const qv_TexGrad* grad) {
  SHAPE_TRACE("qv_ReApplyTexGrad");
  if (!dots || !prim || !grad) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  // An untextured gradient leaves the primitive as it is, without an error.
  if (!grad->textured) return;
  qv_PrimInfo info;
  qv_GetPrimInfo(prim, &info, true);
  if (gErrorCode) return;
  for (int k = 0; k < 3; ++k) {
    const int32_t dot = qv_GetPrimVertex(prim, k);
    if (gErrorCode) return;
    info.texVertex[k] = dot;
    qv_CalcVertexUV(grad, &dots[dot].x, &info.u[k], &info.v[k]);
    if (gErrorCode) return;
  }
  // The changes are collected in the local info and written only after all three vertices succeed,
  // so an earlier error leaves the primitive's coordinates alone.
  qv_SetPrimInfo(prim, &info);
}

void qv_CopyDots(const qv_Dot* src, qv_Dot* dst) {
  SHAPE_TRACE("qv_CopyDots");
  if (!src || !dst) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  while (src->x != kDotEndMarkerX) *dst++ = *src++;
  dst->x = kDotEndMarkerX;
}

void qv_Mat3x3Identity(float m[9]) {
  // In a 3x3 matrix the diagonal sits at 0, 4 and 8; in the 4x4 below it sits at multiples of 5.
  for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

void qv_Mat4x4Identity(float m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
