// Reading and writing single primitives through the working record.
#include <cmath>
#include <cstdint>

#include "engine/scene/prim.h"
#include "engine/scene/shape_env.h"

// Reads a primitive of a known form into one shared working record and writes that record back, so
// callers need not know which header word holds which field. A table of word positions, one row
// for each type code, drives both directions. The setters for material and texture data load the
// primitive, change the record and store it again, so no other read may come between those steps.
// Alpha and vertex-list access skip the record and go straight to the primitive's words.
qv_WorkPrimInfo gWorkPrimInfo;

namespace {

// Header word positions of the fields of one primitive form; -1 where the form has no such field.
struct PrimLayout {
  int32_t type;
  bool sprite;
  bool triangle;
  bool writable;
  int textureWord;   // word of the texture number
  int smoothGroup;   // word of the smoothing group; -2 when reading sets the group to 0
  int u;             // first of three u words
  int v;             // first of three v words
  int texVertex;     // first of three reference words (for triangles the vertex list)
};

// Positions count from the type word: in the qv_TexPoly row u takes words 3 to 5, v words 6 to 8
// and the reference dots words 9 to 11. Reader and writer both use these rows, so a wrong position
// damages the stream on the next store.
constexpr PrimLayout kLayouts[] = {
    {qv_SpriteOld, true, false, true, -1, -1, -1, -1, -1},
    {qv_SpriteOldTex, true, false, true, 3, -1, -1, -1, -1},
    {qv_Sprite, true, false, true, -1, -1, -1, -1, -1},
    {qv_SpriteTex, true, false, true, 3, -1, -1, -1, -1},
    {qv_TexTri, false, true, true, -1, -1, 3, 6, 9},
    {qv_TexTriSmooth, false, true, false, -1, 3, 4, 7, 13},
    {qv_TexTriLine, false, true, false, 3, -2, 4, 7, 13},
    {qv_TexTriTexSmooth, false, true, true, 3, 4, 5, 8, 14},
    {qv_FlatPoly, false, false, true, -1, -1, -1, -1, -1},
    {qv_FlatTriLine, false, true, false, -1, -2, -1, -1, -1},
    {qv_TexPoly, false, false, true, -1, -1, 3, 6, 9},
    {qv_TexPolyTex, false, false, true, 3, -1, 4, 7, 10},
};

const PrimLayout* findLayout(int32_t type) {
  for (const PrimLayout& layout : kLayouts)
    if (layout.type == type) return &layout;
  return nullptr;
}

// Float to stream integer, truncated toward zero; values beyond the 32-bit range saturate and
// NaN becomes 0 (a plain cast would be undefined there).
int32_t truncateToWord(float value) {
  if (std::isnan(value)) return 0;
  // As a float 2147483647 rounds up to 2147483648, so this test catches exactly the values too
  // large for the cast; the next smaller float, 2147483520, still fits.
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool isTexIndex(int16_t i) { return i >= 0 && i <= 2; }

// Reads a primitive into the working record for an operation on it: false, after 106 for a null
// primitive or the reader's error, when the operation must stop.
bool loadPrim(const qv_Prim* prim) {
  if (!prim) {
    qv_Error(qv_NILPointerInParameter);
    return false;
  }
  GetPrimInfo_LL(prim, true);
  return gErrorCode == 0;
}

// The same for an operation on texture vertex `i`, whose index (0..2) is checked first.
bool loadPrimForTexVertex(const qv_Prim* prim, int16_t i) {
  if (!isTexIndex(i)) {
    qv_ErrorInt(qv_illegalTextureVertex, i);
    return false;
  }
  return loadPrim(prim);
}

}  // namespace

void GetPrimInfo_LL(const qv_Prim* prim, bool full) {
  SHAPE_TRACE("GetPrimInfo_LL");
  qv_WorkPrimInfo& w = gWorkPrimInfo;
  qv_PrimInfo& info = w.info;
  info.type = prim[0];
  info.isKnown = 0;
  info.isSprite = 0;
  w.isTriangle = 0;
  // Defaults go in first, so a field the form lacks reads as -1 and nothing of the previously read
  // primitive shows through.
  if (full) {
    info.material = -1;
    w.textureWord = -1;
    w.smoothGroup = -1;
    for (int k = 0; k < 3; ++k) {
      info.texVertex[k] = -1;
      info.u[k] = -1.0f;
      info.v[k] = -1.0f;
    }
    info.vertexCount = prim[1];
  }
  const PrimLayout* layout = findLayout(info.type);
  if (!layout) {
    qv_ErrorInt(qv_illegalPrimitiveType, info.type);
    return;
  }
  info.isKnown = 1;
  info.isSprite = layout->sprite ? 1 : 0;
  w.isTriangle = layout->triangle ? 1 : 0;
  if (!full) return;
  info.material = prim[2] & kPrimMaterialMask;
  if (layout->textureWord >= 0) w.textureWord = prim[layout->textureWord];
  // A position of -1 leaves the group at its default of -1, while -2 sets it to 0 without reading
  // a word.
  if (layout->smoothGroup >= 0)
    w.smoothGroup = prim[layout->smoothGroup];
  else if (layout->smoothGroup == -2)
    w.smoothGroup = 0;
  if (layout->u >= 0) {
    for (int k = 0; k < 3; ++k) {
      info.u[k] = static_cast<float>(prim[layout->u + k]);
      info.v[k] = static_cast<float>(prim[layout->v + k]);
    }
  }
  if (layout->texVertex >= 0)
    for (int k = 0; k < 3; ++k) info.texVertex[k] = prim[layout->texVertex + k];
}

bool qv_GetPrimInfo(const qv_Prim* prim, qv_PrimInfo* info, bool full) {
  SHAPE_TRACE("qv_GetPrimInfo");
  if (!prim || !info) return qv_Error(qv_NILPointerInParameter);
  GetPrimInfo_LL(prim, full);
  if (gErrorCode) return false;
  *info = gWorkPrimInfo.info;
  return true;
}

// The stored vertex-count word, prim[1], is not written, so a changed vertexCount in the record
// has no effect on the stream.
void SetPrimInfo_LL(qv_Prim* prim) {
  SHAPE_TRACE("SetPrimInfo_LL");
  const qv_WorkPrimInfo& w = gWorkPrimInfo;
  const qv_PrimInfo& info = w.info;
  prim[0] = info.type;
  const PrimLayout* layout = findLayout(info.type);
  if (!layout || !layout->writable) {
    qv_ErrorInt(qv_illegalPrimitiveType, info.type);
    return;
  }
  // The whole word: the alpha byte above the material becomes 0 (opaque).
  prim[2] = info.material;
  if (layout->textureWord >= 0) prim[layout->textureWord] = w.textureWord;
  if (layout->smoothGroup >= 0) prim[layout->smoothGroup] = w.smoothGroup;
  if (layout->u >= 0) {
    for (int k = 0; k < 3; ++k) {
      prim[layout->u + k] = truncateToWord(info.u[k]);
      prim[layout->v + k] = truncateToWord(info.v[k]);
    }
  }
  // For the triangle forms these words are the vertex list itself, so this also replaces the
  // triangle's corners.
  if (layout->texVertex >= 0)
    for (int k = 0; k < 3; ++k) prim[layout->texVertex + k] = info.texVertex[k];
}

bool qv_SetPrimInfo(qv_Prim* prim, const qv_PrimInfo* info) {
  SHAPE_TRACE("qv_SetPrimInfo");
  if (!prim || !info) return qv_Error(qv_NILPointerInParameter);
  // Only the public part is replaced: textureWord and smoothGroup still hold what the last full
  // read left, and forms with such words receive those values. To keep a primitive's own, read it
  // with full set first.
  gWorkPrimInfo.info = *info;
  SetPrimInfo_LL(prim);
  return gErrorCode == 0;
}

// Describes a qv_TexPoly with texture corners (0, 0), (0, 256) and (256, 256); isKnown and
// isSprite stay as the caller had them.
void qv_GetPrimDefault(qv_PrimInfo* info) {
  SHAPE_TRACE("qv_GetPrimDefault");
  if (!info) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  info->type = qv_TexPoly;
  info->vertexCount = 0;
  info->material = 1;
  for (int k = 0; k < 3; ++k) info->texVertex[k] = 0;
  info->u[0] = 0.0f;
  info->u[1] = 0.0f;
  info->u[2] = 256.0f;
  info->v[0] = 0.0f;
  info->v[1] = 256.0f;
  info->v[2] = 256.0f;
}

int32_t qv_GetPrimMaterial(const qv_Prim* prim) {
  SHAPE_TRACE("qv_GetPrimMaterial");
  if (!loadPrim(prim)) return 0;
  return gWorkPrimInfo.info.material;
}

// The store needs a writable form, so a type that can be read but not written, such as
// qv_TexTriSmooth, ends in an error here. Set alpha after the material, not before, because the
// store clears it.
void qv_SetPrimMaterial(qv_Prim* prim, int32_t material) {
  SHAPE_TRACE("qv_SetPrimMaterial");
  if (!loadPrim(prim)) return;
  gWorkPrimInfo.info.material = material;
  SetPrimInfo_LL(prim);
}

void qv_SetPrimAlpha(qv_Prim* prim, uint8_t alpha) {
  SHAPE_TRACE("qv_SetPrimAlpha");
  if (!prim) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  // The top byte holds the inverse of alpha: 255 gives 0x00 (opaque) and 64 gives 0xBF. The
  // material in the low 24 bits is kept.
  const uint32_t top = static_cast<uint32_t>(static_cast<uint8_t>(~alpha)) << 24;
  prim[2] = static_cast<int32_t>(top | (static_cast<uint32_t>(prim[2]) & 0x00FFFFFFu));
}

int32_t qv_GetPrimVertex(const qv_Prim* prim, int32_t i) {
  SHAPE_TRACE("qv_GetPrimVertex");
  if (gErrorCode) return 0;
  if (!prim) {
    qv_Error(qv_NILPointerInParameter);
    return 0;
  }
  return prim[primHeaderLength(prim[0]) + i];
}

// i counts from the first word after the header; the caller must keep it within the vertex list.
void qv_SetPrimVertex(qv_Prim* prim, int32_t i, int32_t dot) {
  if (!prim) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  prim[primHeaderLength(prim[0]) + i] = dot;
}

int32_t qv_GetPrimTexVertex(const qv_Prim* prim, int16_t i) {
  if (!loadPrimForTexVertex(prim, i)) return 0;
  return gWorkPrimInfo.info.texVertex[i];
}

void qv_SetPrimTexVertex(qv_Prim* prim, int16_t i, int32_t dot) {
  if (!loadPrimForTexVertex(prim, i)) return;
  gWorkPrimInfo.info.texVertex[i] = dot;
  SetPrimInfo_LL(prim);
}

int32_t qv_GetPrimTexU(const qv_Prim* prim, int16_t i) {
  if (!loadPrimForTexVertex(prim, i)) return 0;
  return truncateToWord(gWorkPrimInfo.info.u[i]);
}

int32_t qv_GetPrimTexV(const qv_Prim* prim, int16_t i) {
  if (!loadPrimForTexVertex(prim, i)) return 0;
  return truncateToWord(gWorkPrimInfo.info.v[i]);
}

namespace {

// A null u or v leaves that coordinate alone, which lets the three public setters share one load
// and store.
void setTexCoords(qv_Prim* prim, int16_t i, const int32_t* u, const int32_t* v) {
  if (!loadPrimForTexVertex(prim, i)) return;
  if (u) gWorkPrimInfo.info.u[i] = static_cast<float>(*u);
  if (v) gWorkPrimInfo.info.v[i] = static_cast<float>(*v);
  SetPrimInfo_LL(prim);
}

}  // namespace

void qv_SetPrimTexU(qv_Prim* prim, int16_t i, int32_t u) { setTexCoords(prim, i, &u, nullptr); }
void qv_SetPrimTexV(qv_Prim* prim, int16_t i, int32_t v) { setTexCoords(prim, i, nullptr, &v); }
void qv_SetPrimTexUV(qv_Prim* prim, int16_t i, int32_t u, int32_t v) {
  setTexCoords(prim, i, &u, &v);
}

// Counts entries up to the list's end mark instead of using the stored count in prim[1]; an empty
// list gives 0.
int32_t qv_CountPrimVertices_LL(const qv_Prim* prim) {
  const qv_Prim* list = prim + primHeaderLength(prim[0]);
  int32_t n = 0;
  while (list[n] != kPrimListEnd) ++n;
  return n;
}

// Forms that reach the default case fail whatever their list holds, so qv_RemovePrim, which relies
// on this test, refuses them.
bool qv_CheckPrimVertexCount(const qv_Prim* prim) {
  const int32_t n = qv_CountPrimVertices_LL(prim);
  switch (prim[0]) {
    case qv_TexTri:
      return n == 3;
    case qv_Sprite:
      return n == 1;
    case qv_TexPoly:
      return n > 2;
    default:
      return false;
  }
}

const char* qv_PrimTypeName(int32_t type) {
  switch (type) {
    case qv_TexTri:
      return "qv_TexTri";
    case qv_Sprite:
      return "qv_Sprite";
    case qv_TexPoly:
      return "qv_TexPoly";
    default:
      return "???";
  }
}
