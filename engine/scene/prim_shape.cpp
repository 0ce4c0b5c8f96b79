// The n-th primitive of a shape, whole-shape material and alpha changes, texture-coordinate turns.
#include <cmath>

#include "engine/scene/prim.h"
#include "engine/scene/shape_checks.h"
#include "engine/scene/shape_env.h"

// Finds a primitive by walking the shape's stream from its start, since primitives differ in
// length and cannot be indexed directly. The functions for one primitive pass the pointer found
// here to the single-primitive accessors, and return 0 or do nothing when it is null, the error
// having been raised already. The whole-shape functions loop over the same stream up to its end
// mark. Material and alpha changes set kShapeChanged as their last step, after the stream has been
// altered.
qv_Prim* qv_GetNthPrim(qv_Shape* shape, int16_t n) {
  if (!ShapeHasArrays(shape, kShapeNeedsPrims)) return nullptr;
  if (n < 0) {
    qv_ErrorInt(qv_PrimitiveNotFound, n);
    return nullptr;
  }
  qv_Prim* p = shape->prims;
  for (int16_t k = 0; k < n; ++k) {
    if (*p == kPrimStreamEnd) break;
    qv_NextPrim(&p);
  }
  // Covers an empty stream and an index equal to the count: with three primitives, n = 3 stops on
  // the end mark.
  if (*p == kPrimStreamEnd) {
    qv_ErrorInt(qv_PrimitiveNotFound, n);
    return nullptr;
  }
  return p;
}

int32_t qv_GetShapePrimMaterial(qv_Shape* shape, int16_t n) {
  qv_Prim* p = qv_GetNthPrim(shape, n);
  if (!p) return 0;
  return qv_GetPrimMaterial(p);
}

void qv_SetShapePrimMaterial(qv_Shape* shape, int16_t n, int32_t material) {
  qv_Prim* p = qv_GetNthPrim(shape, n);
  if (!p) return;
  qv_SetPrimMaterial(p, material);
  if (gErrorCode) return;
  shape->flags |= kShapeChanged;
}

int16_t qv_GetShapePrimType(qv_Shape* shape, int16_t n) {
  qv_Prim* p = qv_GetNthPrim(shape, n);
  if (!p) return 0;
  return static_cast<int16_t>(p[0] & 0xFFFF);
}

int32_t qv_GetShapePrimTexU(qv_Shape* shape, int16_t n, int16_t i) {
  qv_Prim* p = qv_GetNthPrim(shape, n);
  if (!p) return 0;
  return qv_GetPrimTexU(p, i);
}

int32_t qv_GetShapePrimTexV(qv_Shape* shape, int16_t n, int16_t i) {
  qv_Prim* p = qv_GetNthPrim(shape, n);
  if (!p) return 0;
  return qv_GetPrimTexV(p, i);
}

int32_t qv_CountPrimVertices(qv_Shape* shape, int16_t n) {
  SHAPE_TRACE("qv_CountPrimVertices");
  qv_Prim* p = qv_GetNthPrim(shape, n);
  if (!p) return 0;
  return qv_CountPrimVertices_LL(p);
}

void qv_RemoveShapePrim(qv_Shape* shape, int16_t n) {
  qv_Prim* p = qv_GetNthPrim(shape, n);
  if (!p) return;
  // The rest of the stream slides down over the primitive, so p now stands on its successor and
  // later indices drop by one.
  qv_RemovePrim(p);
  if (gErrorCode) return;
  qv_ShapeChanged(shape);
}

void qv_SetShapeMaterial(qv_Shape* shape, int32_t material) {
  SHAPE_TRACE("qv_SetShapeMaterial");
  if (!ShapeHasArrays(shape, kShapeNeedsPrims)) return;
  for (qv_Prim* p = shape->prims; *p != kPrimStreamEnd; qv_NextPrim(&p)) {
    qv_SetPrimMaterial(p, material);
    // An error ends the walk with the earlier primitives already changed and the flag not set.
    if (gErrorCode) return;
  }
  shape->flags |= kShapeChanged;
}

void qv_SetShapeAlpha(qv_Shape* shape, uint8_t alpha) {
  SHAPE_TRACE("qv_SetShapeAlpha");
  if (!ShapeHasArrays(shape, kShapeNeedsPrims)) return;
  for (qv_Prim* p = shape->prims; *p != kPrimStreamEnd; qv_NextPrim(&p)) qv_SetPrimAlpha(p, alpha);
  shape->flags |= kShapeChanged;
}

void qv_OffsetShapeMaterial(qv_Shape* shape, int16_t delta) {
  SHAPE_TRACE("qv_OffsetShapeMaterial");
  if (!ShapeHasArrays(shape, kShapeNeedsPrims)) return;
  for (qv_Prim* p = shape->prims; *p != kPrimStreamEnd; qv_NextPrim(&p)) {
    const int32_t material = qv_GetPrimMaterial(p);
    if (gErrorCode) return;
    // Only the low 16 bits take part, and a value of -1 there is left alone. Material 5 with delta
    // -2 becomes 3; 65530 is read as -6, so delta 10 gives 4.
    const int16_t m16 = static_cast<int16_t>(material & 0xFFFF);
    if (m16 == -1) continue;
    // The sum is a 16-bit material number.
    const uint16_t offset = static_cast<uint16_t>(m16 + delta);
    qv_SetPrimMaterial(p, offset);
    if (gErrorCode) return;
  }
  shape->flags |= kShapeChanged;
}

namespace {

int32_t truncateProduct(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

// Turns the three reference coordinates about the point u = 128, v = -128, writing the words
// directly so the alpha byte survives. With cosine 0 and sine 1, (256, -128) gives a = 128, b = 0,
// then a2 = 0, b2 = 128, and is stored as (128, -256). Other primitive types are left unchanged
// without an error.
void qv_RotatePrimTexCoords(qv_Prim* prim, uint16_t angle) {
  if (!prim) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  if (prim[0] != qv_TexPoly) return;
  const uint16_t turn = static_cast<uint16_t>(-angle);
  const float c = shape_env::cosOf(turn);
  const float s = shape_env::sinOf(turn);
  for (int k = 0; k < 3; ++k) {
    const int16_t u = static_cast<int16_t>(prim[3 + k]);
    const int16_t v = static_cast<int16_t>(prim[6 + k]);
    const int16_t a = static_cast<int16_t>(u - 128);
    const int16_t b = static_cast<int16_t>(-128 - v);
    const int32_t a2 = truncateProduct(a * c - b * s);
    const int32_t b2 = truncateProduct(a * s + b * c);
    prim[3 + k] = static_cast<int16_t>(a2 + 128);
    prim[6 + k] = static_cast<int16_t>(-128 - b2);
  }
}

void qv_RotateShapePrimTexCoords(qv_Shape* shape, int16_t n, uint16_t angle) {
  qv_Prim* p = qv_GetNthPrim(shape, n);
  if (!p) return;
  qv_RotatePrimTexCoords(p, angle);
}
