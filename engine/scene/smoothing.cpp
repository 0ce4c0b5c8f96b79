// Smooth normals from the planes of the primitives around each dot.
#include "engine/scene/smoothing.h"

#include <cstdlib>

#include "engine/scene/optimised_shape.h"
#include "engine/scene/poly_jump.h"
#include "engine/scene/shape_env.h"

// Builds the shape's list of primitives per dot, computes one plane per primitive, then gives each
// dot the normalised average of its primitives' plane normals. groups reaches only
// BuildDotToPrimLists, so any separation by smoothing group comes from those lists and not from
// the averaging loop.
bool qv_CalcShapeSmoothNormals(qv_Shape* shape, const int32_t* groups) {
  SHAPE_TRACE("qv_CalcShapeSmoothNormals");
  if (!shape) return qv_Error(qv_NILPointerInParameter);
  // Tested before groups, so a shape without the smooth flag succeeds even when groups is null.
  if (!(shape->flags & kShapeSmooth)) return true;
  if (!groups) return qv_Error(qv_NILPointerInParameter);
  qv_CheckAllPointers(false);
  if (gErrorCode) return false;
  qv_BuildPolyJumpTab(shape->prims);
  if (gErrorCode) return false;
  // The loops below run on these counts, so they are refreshed after the dots or primitives may
  // have changed, as when qv_MakeOneSmoothNormalPerVertex has added dots.
  qv_CountShapeDotsAndPrims(shape);
  if (gErrorCode) return false;
  const int32_t dotCount = shape->dotCount;
  const int32_t primCount = shape->primCount;
  if (dotCount > shape_env::maxShapeDots()) return qv_ErrorInt(qv_MaxShapeDotNbrOverflow, dotCount);
  if (primCount > shape_env::maxShapePrims()) return qv_ErrorInt(qv_MaxShapePrimNbrOverflow, primCount);
  if (!shape->smoothNormals) {
    // Every dot is written below, so the array holds at least one entry per dot.
    int64_t entries = dotCount;
    // With 10 dots and 8 primitives, an explodable shape gets 24 entries and another shape 10,
    // plus one spare in both cases.
    if ((shape->flags & kShapeExplodable) && 3 * static_cast<int64_t>(primCount) > entries)
      entries = 3 * static_cast<int64_t>(primCount);
    shape->smoothNormals =
        static_cast<qv_SmoothNormal*>(std::calloc(static_cast<size_t>(entries) + 1, sizeof(qv_SmoothNormal)));
    if (!shape->smoothNormals) return qv_Error(qv_MissingShapeSmoothNormals);
  }
  if (!BuildDotToPrimLists(shape, groups)) return false;
  qv_PolyPlane* planes = static_cast<qv_PolyPlane*>(
      std::malloc((static_cast<size_t>(primCount) + 1) * sizeof(qv_PolyPlane)));
  if (!planes) return qv_ErrorStr(qv_OutOfMemory, "qv_CalcShapeSmoothNormals");
  qv_CalcShapePolyNormals(shape, planes);
  if (gErrorCode) {
    std::free(planes);
    return false;
  }
  const qv_DotPrimNode* nodes = shape_env::dotPrimNodes();
  const int32_t* twins = qv_DotTwins();
  qv_SmoothNormal* normals = shape->smoothNormals;
  bool ok = true;
  for (int32_t dot = 0; ok && dot < dotCount; ++dot) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int32_t used = 0;
    for (int32_t node = gDotToPrimListTab[dot]; node != -1; node = nodes[node].next) {
      const int32_t prim = nodes[node].prim;
      // Checked before use because the index goes straight into planes, which has primCount
      // entries to read.
      if (prim < 0 || prim >= primCount) {
        ok = qv_ErrorInt(qv_illegalPrimIndexInVertexLinkedList, prim);
        break;
      }
      x += planes[prim].nx;
      y += planes[prim].ny;
      z += planes[prim].nz;
      ++used;
    }
    if (!ok) break;
    if (used == 0) {
      // No list of its own: a dot with an earlier twin shares the twin's normal (already written,
      // as twins come first); an unused dot gets a zero normal.
      if (qv_HeavyCheck && twins[dot] == dot &&
          !qv_ErrorRecoverableInt(qv_illegalEmptyVertexLinkedList, dot)) {
        ok = false;
        break;
      }
      normals[dot] = twins[dot] != dot ? normals[twins[dot]] : qv_SmoothNormal{0.0f, 0.0f, 0.0f};
      continue;
    }
    // Each listed plane counts once, with no weighting here by area or angle. Normals (1,0,0) and
    // (0,1,0) average to (0.5,0.5,0), which normalises to about (0.707,0.707,0).
    const float inverse = 1.0f / static_cast<float>(used);
    x *= inverse;
    y *= inverse;
    z *= inverse;
    qv_Normalize3f(&x, &y, &z);
    normals[dot] = qv_SmoothNormal{x, y, z};
  }
  std::free(planes);
  if (!ok) return false;
  qv_CheckAllPointers(false);
  return gErrorCode == 0;
}

namespace {
bool samePoint(const qv_Dot& a, const qv_Dot& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}  // namespace

// Compares the corners by position and not by index, so two different dots at the same place also
// make a triangle degenerate. Corner indices are used unchecked and must lie inside dots.
void qv_MarkDegenerateTriangles(qv_SmoothWorkList* list) {
  SHAPE_TRACE("qv_MarkDegenerateTriangles");
  QV_REQUIRE_PTRS(, list);
  QV_REQUIRE(list->dots != nullptr, qv_MissingDotsPtr, );
  for (int32_t i = 0; i < list->triangleCount; ++i) {
    qv_SmoothTriangle& t = list->triangles[i];
    const qv_Dot& a = list->dots[t.corners[0]];
    const qv_Dot& b = list->dots[t.corners[1]];
    const qv_Dot& c = list->dots[t.corners[2]];
    if (samePoint(a, b) || samePoint(b, c) || samePoint(a, c)) {
      t.degenerate = 1;
      t.usable = 0;
    }
  }
}
