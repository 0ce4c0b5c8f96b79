// Per-vertex texture coordinates of a loaded shape: dots are shared only within a sub-object.
#include <cstdlib>

#include "engine/base/errors.h"
#include "engine/base/geometry.h"
#include "engine/base/memory.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/optimised_shape.h"
#include "engine/scene/poly_jump.h"
#include "engine/scene/prim.h"
#include "engine/scene/texture_gradient.h"

namespace {

// A work array from the C allocator, freed when it goes.
template <typename T>
struct Work {
  T* data;
  // The allocation may fail; the user of the array has to check data before indexing.
  explicit Work(int64_t count) : data(static_cast<T*>(qv_AllocNamedBuffer(static_cast<size_t>(count) * sizeof(T), "qv_CalcOldShapeVertexUVs"))) {}
  // Frees the array on every return path of the function below, including the early returns hidden
  // in the error macros.
  ~Work() { std::free(data); }
  T& operator[](int64_t i) { return data[i]; }
};

}  // namespace

// Builds a new dot array from scratch. For each vertex reference it computes the texture
// coordinates, looks for a fitting copy of the dot in the same sub-object, adds one if there is
// none, and writes the copy's index back into the primitive stream. The shape's dots are replaced
// only at the end.
int32_t qv_CalcOldShapeVertexUVs(qv_OldShape* shape, float tolerance) {
  QV_TRACE("qv_CalcOldShapeVertexUVs");
  QV_REQUIRE_PTRS(0, shape);
  QV_REQUIRE(shape->dots, qv_MissingDotsPtr, 0);
  QV_REQUIRE(shape->prims, qv_MissingPrimsPtr, 0);
  if (shape->prims[0] == kPrimStreamEnd) return 0;
  QV_CALL(GetPrimInfo_LL(shape->prims, false), 0);
  if (gWorkPrimInfo.info.isSprite) return 0;
  const int32_t oldCount = qv_CountDots_LL(shape->dots);
  int32_t primCount = 0, vertexTotal = 0;
  QV_CALL(qv_CountPrimitives(shape->prims, &primCount, nullptr, &vertexTotal), 0);
  // In the worst case each vertex gets a copy of its own; the extra room takes the end marker.
  const int64_t capacity = int64_t{vertexTotal} + 2;
  Work<qv_Dot> dots(capacity);
  // The copies of one old dot form a linked list: firstCopy gives its head by old index, nextCopy
  // links on by new index, and -1 ends it. copyOwner records the sub-object a copy was made for.
  Work<int32_t> firstCopy(int64_t{oldCount} + 1), nextCopy(capacity), copyOwner(capacity), owner(int64_t{primCount} + 1);
  if (!dots.data || !firstCopy.data || !nextCopy.data || !copyOwner.data || !owner.data) return 0;
  for (int32_t i = 0; i < oldCount; ++i) firstCopy[i] = -1;
  // The sub-object of each primitive (-1 for one outside every range).
  for (int32_t p = 0; p < primCount; ++p) owner[p] = -1;
  // Where ranges overlap, the later sub-object takes the primitive. Unset ranges of -1 to -2
  // contribute nothing.
  for (int32_t s = 0; s < shape->subObjCount && shape->subObjs; ++s)
    for (int32_t p = shape->subObjs[s].firstPrim; p <= shape->subObjs[s].lastPrim; ++p)
      if (p >= 0 && p < primCount) owner[p] = s;
  QV_CALL(qv_BuildPolyJumpTab(shape->prims), 0);
  const float toleranceSq = tolerance * tolerance;
  int32_t newCount = 0;
  for (int32_t i = 0; i < primCount; ++i) {
    const qv_PolyJumpEntry& entry = gPolyJumpTab[i];
    // The first three vertices are checked before the plane calculation uses them to index the
    // dots.
    for (int k = 0; k < 3; ++k) {
      const int32_t dot = entry.vertexList[k];
      QV_REQUIRE_INT(dot >= 0 && dot < oldCount, qv_illegalCalcVertexUVNode, dot, 0);
    }
    qv_PolyPlane plane;
    QV_CALL(qv_CalcPolyNormal(shape->dots, entry.vertexList, &plane), 0);
    qv_PrimInfo info;
    if (!qv_GetPrimInfo(entry.prim, &info, true)) return 0;
    qv_TexGrad grad;
    // The plane and the gradient have to be ready before the loop below, which replaces this
    // primitive's old dot indices with new ones that no longer fit shape->dots.
    QV_CALL(qv_SaveTexGrad(shape->dots, &info, &plane, &grad), 0);
    const int32_t references = static_cast<int32_t>(entry.vertexList - entry.dotList);
    // Words before vertexList are visited whatever their value; from vertexList on, kPrimListEnd
    // ends the list.
    for (qv_Prim* slot = entry.dotList; slot < entry.vertexList || *slot != kPrimListEnd; ++slot) {
      const int32_t dot = *slot;
      // In the part before vertexList, -1 is an entry without a dot and stays as it is.
      if (references > 0 && slot < entry.vertexList && dot == -1) continue;
      QV_REQUIRE_INT(dot >= 0 && dot < oldCount, qv_illegalCalcVertexUVNode, dot, 0);
      const qv_Dot& source = shape->dots[dot];
      float u = 0.0f, v = 0.0f;
      QV_CALL(qv_CalcVertexUV(&grad, &source.x, &u, &v), 0);
      // The nearest copy of the dot made for this sub-object (the earliest one when untextured).
      int32_t use = -1;
      float best = 0.0f;
      int32_t last = -1;
      for (int32_t c = firstCopy[dot]; c != -1; c = nextCopy[c]) {
        // Recorded before the owner test, so that a new copy is linked behind the true end of the
        // list and not behind the last fitting one.
        last = c;
        // A negative tolerance turns sharing off. The test is needed because squaring would lose
        // the sign.
        if (tolerance < 0.0f || copyOwner[c] != owner[i]) continue;
        const float du = dots[c].u - u, dv = dots[c].v - v;
        const float d = grad.textured ? du * du + dv * dv : 0.0f;
        if (use == -1 || d < best) {
          best = d;
          use = c;
        }
      }
      // With a tolerance of 0.01 the limit is 0.0001: a copy 0.005 away in u alone gives 0.000025
      // and is shared, one 0.02 away gives 0.0004 and is not. A tolerance of 0 shares no textured
      // vertex, even at equal coordinates.
      if (use != -1 && grad.textured && best >= toleranceSq) use = -1;
      if (use == -1) {
        QV_REQUIRE_INT(newCount < vertexTotal, qv_CalcVertexUVOverflow, newCount + 1, 0);
        use = newCount++;
        dots[use] = qv_Dot{source.x, source.y, source.z, u, v};
        copyOwner[use] = owner[i];
        nextCopy[use] = -1;
        if (last == -1)
          firstCopy[dot] = use;
        else
          nextCopy[last] = use;
      }
      *slot = use;
    }
  }
  // The marker closes the array for qv_CountDots_LL() and is not part of newCount.
  dots[newCount] = qv_Dot{kDotEndMarkerX, 0.0f, 0.0f, 0.0f, 0.0f};
  qv_Dot* replaced = static_cast<qv_Dot*>(std::malloc((static_cast<size_t>(newCount) + 1) * sizeof(qv_Dot)));
  if (!replaced) return qv_ErrorStr(qv_OutOfMemory, "qv_CalcOldShapeVertexUVs"), 0;
  for (int32_t i = 0; i <= newCount; ++i) replaced[i] = dots[i];
  // The old dots can go only now, since every copy and gradient above was read from them.
  std::free(shape->dots);
  shape->dots = replaced;
  shape->dotCount = newCount;
  // Dots that no primitive refers to are not carried over, so the result can be negative: 10 dots
  // of which 8 are used, each with one copy, give -2.
  return newCount - oldCount;
}
