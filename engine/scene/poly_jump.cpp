// The polygon jump table.
#include "engine/scene/poly_jump.h"

#include "engine/scene/shape_env.h"

// Builds an index of a primitive stream in one pass, with one record of three pointers into the
// caller's stream for each primitive, so the records go stale once the stream is moved or edited.
qv_PolyJumpEntry* gPolyJumpTab = nullptr;

int32_t qv_BuildPolyJumpTab(qv_Prim* stream) {
  SHAPE_TRACE("qv_BuildPolyJumpTab");
  if (!qv_IsInitialized()) {
    qv_Error(qv_QARVWasntInitialized);
    return 0;
  }
  if (!stream) {
    qv_Error(qv_NILPointerInParameter);
    return 0;
  }
  const int32_t limit = shape_env::maxShapePrims() - 1;
  qv_PolyJumpEntry* entry = gPolyJumpTab;
  int32_t count = 0;
  qv_Prim* p = stream;
  while (*p != kPrimStreamEnd) {
    // The table holds maxShapePrims + 2 entries; stop before writing past it.
    if (count >= limit) {
      qv_ErrorInt(qv_MaxShapePrimNbrOverflow, count + 1);
      return 0;
    }
    qv_Prim* list = p + primHeaderLength(p[0]);
    qv_Prim* dotList = list;
    // A textured polygon keeps its three reference dots in header words 9 to 11; with texture -1
    // dotList stays on the vertex list.
    if (p[0] == qv_TexPoly) {
      const int16_t texture = qv_GetMaterialTexture(p[2] & kPrimMaterialMask);
      if (gErrorCode) return 0;
      if (texture != -1) dotList = p + 9;
    }
    entry->prim = p;
    entry->vertexList = list;
    entry->dotList = dotList;
    ++entry;
    ++count;
    while (*list != kPrimListEnd) ++list;
    p = list + 1;
  }
  *entry = qv_PolyJumpEntry{nullptr, nullptr, nullptr};
  return count;
}
