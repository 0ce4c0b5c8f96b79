// Measuring, checking and texture-coordinate normalising of shapes.
#include <cstring>

#include "engine/scene/box_grow.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_checks.h"
#include "engine/scene/shape_env.h"
#include "engine/scene/shape_ops.h"

// Measures shapes, checks them and shifts their texture coordinates by whole repeats. The radius
// and box are cached in the shape: the two getters recompute them only while the changed flag is
// set and clear it after a computation without error, so code that moves dots has to raise that
// flag. The check tests the shape's own fields first, then the counts, then every primitive
// against them, and stops at the first error. Helpers that return nothing report through
// gErrorCode, which is why it is read right after they are called.
void qv_CalcShapeRadiusAndBBox(qv_Shape* shape) {
  SHAPE_TRACE("qv_CalcShapeRadiusAndBBox");
  if (!ShapeHasArrays(shape, kShapeNeedsDots | kShapeNeedsPrims)) return;
  shape_env::countRadiusComputation();
  const qv_Dot* dots = shape->dots;
  float* box = shape->bbox;
  float far[3] = {0.0f, 0.0f, 0.0f};
  // A shape without dots gets an all-zero box, and since far stays zero its dots add nothing to
  // the radius. Under heavy checking the work goes on only when qv_ErrorRecoverable returns true.
  if (dots[0].x == kDotEndMarkerX) {
    if (qv_HeavyCheck && !qv_ErrorRecoverable(qv_ShapeHasZeroDots)) return;
    for (int k = 0; k < 6; ++k) box[k] = 0.0f;
  } else {
    box[kBoxXMin] = box[kBoxXMax] = dots[0].x;
    box[kBoxYMin] = box[kBoxYMax] = dots[0].y;
    box[kBoxZMin] = box[kBoxZMax] = dots[0].z;
    far[0] = dots[0].x;
    far[1] = dots[0].y;
    far[2] = dots[0].z;
  }
  float farSq = far[0] * far[0] + far[1] * far[1] + far[2] * far[2];
  // The radius is measured from the shape's origin, not from the middle of the box: dots at x =
  // 100 and x = 110 give 110, not 5. Comparing squares avoids a root per dot.
  for (const qv_Dot* d = dots; d->x != kDotEndMarkerX; ++d) {
    qv_scene::growBox(box, d->x, d->y, d->z);
    const float sq = d->x * d->x + d->y * d->y + d->z * d->z;
    if (sq > farSq) {
      farSq = sq;
      far[0] = d->x;
      far[1] = d->y;
      far[2] = d->z;
    }
  }
  // Only the first primitive's type is tested, so a stream that starts with a sprite is read as
  // sprites throughout.
  if (shape->prims[0] == qv_Sprite) {
    // A sprite reaches D = max(width, height) beyond its dot on every axis.
    for (const qv_Prim* p = shape->prims; *p != kPrimStreamEnd;) {
      float width, height;
      // Words 3 and 4 hold the bits of floats, so they are copied byte for byte rather than
      // converted as integers.
      std::memcpy(&width, &p[3], sizeof(float));
      std::memcpy(&height, &p[4], sizeof(float));
      const float D = width > height ? width : height;
      const qv_Prim* list = p + primHeaderLength(p[0]);
      const qv_Dot& d = dots[list[0]];
      // Each axis moves away from the origin: with D = 4, x = 10 is tested as 14 and x = -10 as
      // -14. Only the radius takes in this reach; the box stays that of the dots.
      const float c[3] = {d.x > 0.0f ? d.x + D : d.x - D, d.y > 0.0f ? d.y + D : d.y - D,
                          d.z > 0.0f ? d.z + D : d.z - D};
      const float sq = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
      if (sq > farSq) {
        farSq = sq;
        far[0] = c[0];
        far[1] = c[1];
        far[2] = c[2];
      }
      while (*list != kPrimListEnd) ++list;
      p = list + 1;
    }
  }
  shape->radius = qv_FastLength3(far[0], far[1], far[2]);
}

float qv_GetShapeRadius(qv_Shape* shape) {
  SHAPE_TRACE("qv_GetShapeRadius");
  if (!shape) {
    qv_Error(qv_NILPointerInParameter);
    return 0.0f;
  }
  if (shape->flags & kShapeChanged) {
    qv_CalcShapeRadiusAndBBox(shape);
    // On an error the flag stays set, so the next call computes again instead of returning an old
    // radius.
    if (gErrorCode) return 0.0f;
    shape->flags &= static_cast<uint8_t>(~kShapeChanged);
  }
  return shape->radius;
}

void qv_GetShapeBoundingBox(qv_Shape* shape, float box[6]) {
  SHAPE_TRACE("qv_GetShapeBoundingBox");
  if (!shape || !box) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  if (shape->flags & kShapeChanged) {
    qv_CalcShapeRadiusAndBBox(shape);
    if (gErrorCode) return;
    shape->flags &= static_cast<uint8_t>(~kShapeChanged);
  }
  std::memcpy(box, shape->bbox, sizeof(shape->bbox));
}

bool qv_CheckShape(qv_Shape* shape, bool force) {
  SHAPE_TRACE("qv_CheckShape");
  if (!shape) return qv_Error(qv_NILPointerInParameter);
  if (shape->state != kShapeCreated) return qv_Error(qv_ShapeWasntNewed);
  // Null and state are tested on every call; the costlier walk below needs force or heavy
  // checking, so a true result without either says nothing about the contents.
  if (!force && !qv_HeavyCheck) return true;
  if (!shape->dots) return qv_Error(qv_MissingDotsPtr);
  if (!shape->prims) return qv_Error(qv_MissingPrimsPtr);
  const bool smooth = (shape->flags & kShapeSmooth) != 0;
  if (smooth && !shape->smoothNormals) return qv_Error(qv_MissingShapeSmoothNormals);
  const int32_t dotCount = shape->dotCount;
  if (dotCount > shape_env::maxShapeDots()) return qv_ErrorInt(qv_MaxShapeDotNbrOverflow, dotCount);
  // None of the three counts is wanted here, only the error code the call may set.
  qv_CountPrimitives(shape->prims, nullptr, nullptr, nullptr);
  if (gErrorCode) return false;
  if (shape_env::rendererKind() != kRendererSoftware && shape->polyPlanes) {
    TagConcavePrims(shape->dots, shape->prims, shape->polyPlanes);
    if (gErrorCode) return false;
  }
  // A negative dot count becomes limit 0, and the indices below are compared as unsigned, so one
  // comparison rejects both ends: -1 turns into 4294967295.
  const uint32_t limit = static_cast<uint32_t>(dotCount < 0 ? 0 : dotCount);
  for (qv_Prim* p = shape->prims; *p != kPrimStreamEnd; qv_NextPrim(&p)) {
    if (!qv_CheckPrimVertexCount(p)) return qv_ErrorInt(qv_illegalPrimitiveType, p[0]);
    qv_PrimInfo info;
    if (!qv_GetPrimInfo(p, &info, true)) return false;
    const int16_t texture = qv_GetMaterialTexture(info.material);
    if (gErrorCode) return false;
    // Untextured primitives (-1) and sprites skip both the texture tests and the tests of the
    // three reference vertices.
    if (texture != -1 && !info.isSprite) {
      if (texture < 0 || texture >= shape_env::maxTextures())
        return qv_ErrorInt(qv_TextureOverflow, texture);
      if (!qv_IsTextureActive(texture)) return qv_ErrorInt(qv_TextureNotActive, texture);
      for (int k = 0; k < 3; ++k)
        if (static_cast<uint32_t>(info.texVertex[k]) >= limit)
          return qv_ErrorInt(qv_illegalTexVertex, info.texVertex[k]);
    }
    const qv_Prim* list = p + primHeaderLength(p[0]);
    int32_t n = 0;
    for (; list[n] != kPrimListEnd; ++n)
      if (static_cast<uint32_t>(list[n]) >= limit) return qv_ErrorInt(qv_illegalPrimVertexIndex, list[n]);
    if (smooth && n != 3) return qv_ErrorInt(qv_illegalNonTrianglePrimInSmoothMesh, n);
  }
  return true;
}

void qv_NormalizeShapeTexCoords(qv_Shape* shape) {
  SHAPE_TRACE("qv_NormalizeShapeTexCoords");
  if (!ShapeHasArrays(shape, kShapeNeedsPrims)) return;
  for (qv_Prim* p = shape->prims; *p != kPrimStreamEnd; qv_NextPrim(&p)) {
    qv_PrimInfo info;
    if (!qv_GetPrimInfo(p, &info, true)) return;
    const int16_t texture = qv_GetMaterialTexture(info.material);
    if (gErrorCode) return;
    if (texture == -1) continue;
    int32_t minU = static_cast<int32_t>(info.u[0]);
    int32_t minV = static_cast<int32_t>(info.v[0]);
    for (int k = 1; k < 3; ++k) {
      if (static_cast<int32_t>(info.u[k]) < minU) minU = static_cast<int32_t>(info.u[k]);
      if (static_cast<int32_t>(info.v[k]) < minV) minV = static_cast<int32_t>(info.v[k]);
    }
    // Whole texture repeats only: clear the low 8 bits (rounds negative values down too).
    minU &= ~0xFF;
    minV &= ~0xFF;
    for (int k = 0; k < 3; ++k) {
      // All three corners move by the same amount, so their differences stay. With u = 300, 520,
      // 700 the minimum masks to 256 and leaves 44, 264, 444; a minimum of -10 masks to -256 and
      // becomes 246.
      info.u[k] -= static_cast<float>(minU);
      info.v[k] -= static_cast<float>(minV);
    }
    qv_SetPrimInfo(p, &info);
    if (gErrorCode) return;
  }
}

// Indexes the plane table with i and j as given, so both must be numbers of existing planes. The
// shape is tested before its table, because the second test reads through it.
qv_Angle qv_GetAngleBetweenPolys(const qv_Shape* shape, int16_t i, int16_t j) {
  QV_TRACE("qv_GetAngleBetweenPolys");
  QV_REQUIRE_PTRS(0, shape);
  QV_REQUIRE_PTRS(0, shape->polyPlanes);
  return qv_AngleBetweenPrimNormals(&shape->polyPlanes[i], &shape->polyPlanes[j]);
}
