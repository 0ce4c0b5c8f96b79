// Shape records: creation, refresh, release, counting, planes and concave tagging.
#include "engine/scene/shape.h"

#include <cstdlib>

#include "engine/scene/explosion.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_checks.h"
#include "engine/scene/shape_env.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/texture_gradient.h"

namespace {

// Sprites are set apart in two places: qv_CountPrimitives refuses to mix them with other types,
// and qv_CalcShapePolyNormals gives them an all-zero plane.
bool isSpriteType(int32_t type) {
  return type == qv_Sprite || type == qv_SpriteOld || type == qv_SpriteOldTex || type == qv_SpriteTex;
}

// Takes the pointer by reference so that the record's own field becomes null, not just a copy. A
// null field is left alone.
template <typename T>
void freeField(T*& field) {
  if (field) {
    std::free(field);
    field = nullptr;
  }
}

}  // namespace

// Puts a record into the state that both creation functions require. The array pointers are
// overwritten without being freed, so a shape that still owns arrays must go through
// qv_ReleaseShape first.
void qv_InitShape(qv_Shape* shape) {
  SHAPE_TRACE("qv_InitShape");
  if (!qv_IsInitialized()) {
    qv_Error(qv_QARVWasntInitialized);
    return;
  }
  if (!shape) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  shape->dots = nullptr;
  shape->prims = nullptr;
  shape->polyPlanes = nullptr;
  shape->smoothNormals = nullptr;
  shape->explosion = nullptr;
  shape->dotCount = 0;
  shape->primCount = 0;
  shape->depthMode = 0;
  shape->depthValue = 0;
  // The mask 0xF3 clears the bits of value 4 and 8 and keeps the other flags, then the cull flag
  // is set.
  shape->flags = static_cast<uint8_t>((shape->flags & 0xF3) | kShapeCull);
  qv_SetEmptyBBox(shape->bbox);
  // The state is written last and only with no error pending, so a failed initialisation leaves a
  // record that does not become kShapeInitialised here.
  if (gErrorCode == 0) {
    shape->reservedWord1 = 0;
    shape->reservedWord2 = 0;
    shape->extraBlock = nullptr;
    shape->materialRunCount = 0;
    shape->materialRuns = nullptr;
    shape->state = kShapeInitialised;
  }
}

bool qv_NewShapeExt(qv_Shape* shape) {
  SHAPE_TRACE("qv_NewShapeExt");
  if (!qv_IsInitialized()) return qv_Error(qv_QARVWasntInitialized);
  if (!shape) return qv_Error(qv_NILPointerInParameter);
  if (shape->state != kShapeInitialised) return qv_Error(qv_ShapeWasntInitialized);
  if (!shape->dots) return qv_Error(qv_MissingDotsPtr);
  if (!shape->prims) return qv_Error(qv_MissingPrimsPtr);
  // The dispatch returns nothing, so success is read from the shape: the back end has to move the
  // state to kShapeCreated. A kind with no such operation gives false without an error code.
  qv_NewShape_LL(shape, shape_env::rendererKind());
  return gErrorCode == 0 && shape->state == kShapeCreated;
}

// Builds a shape directly on the caller's arrays, without copying them and without going through
// the back end. qv_ReleaseShape later hands these pointers to std::free, so they must come from
// the matching allocator.
bool qv_NewShapeOnArrays(qv_Shape* shape, int32_t dotCount, int32_t primCount, qv_Dot* dots,
                         qv_Prim* prims, qv_PolyPlane* planes, qv_SmoothNormal* smoothNormals,
                         bool computePlanes) {
  if (!qv_IsInitialized()) return qv_Error(qv_QARVWasntInitialized);
  if (!shape) return qv_Error(qv_NILPointerInParameter);
  if (shape->state != kShapeInitialised) return qv_Error(qv_ShapeWasntInitialized);
  if (dotCount > shape_env::maxShapeDots()) return qv_ErrorInt(qv_MaxShapeDotNbrOverflow, dotCount);
  if (primCount > shape_env::maxShapePrims()) return qv_ErrorInt(qv_MaxShapePrimNbrOverflow, primCount);
  // Every vertex index must name one of the dots before the arrays are taken over.
  if (prims && !CheckPrimDotIndices(prims, dotCount)) return false;
  shape->dotCount = dotCount;
  shape->primCount = primCount;
  shape->dots = dots;
  shape->prims = prims;
  shape->polyPlanes = planes;
  shape->smoothNormals = smoothNormals;
  if (smoothNormals)
    shape->flags |= kShapeSmooth;
  else
    shape->flags &= static_cast<uint8_t>(~kShapeSmooth);
  // The plane pass reads the dot count, dots and primitives from the record, so they are stored
  // first. If it fails, the state is still kShapeInitialised although the arrays are already in
  // place.
  if (computePlanes) {
    qv_CalcShapePolyNormals(shape, planes);
    if (gErrorCode) return false;
  }
  // No radius is measured on this path; 2 to the power of 31 is stored instead. qv_ShapeChanged is
  // the function that calls qv_CalcShapeRadiusAndBBox.
  shape->radius = 2147483648.0f;
  shape->flags &= static_cast<uint8_t>(~kShapeChanged);
  shape->state = kShapeCreated;
  return true;
}

// Brings the derived data up to date after the dots or primitives were edited. The order matters:
// the index check and the planes need the new dot count, and concave tagging needs the planes and
// the rewritten count words. kShapeChanged is cleared only at the end, so a failed refresh leaves
// it as it was.
bool qv_ShapeChanged(qv_Shape* shape) {
  SHAPE_TRACE("qv_ShapeChanged");
  if (!shape) return qv_Error(qv_NILPointerInParameter);
  int32_t dotCount = qv_CountDots(shape);
  if (gErrorCode) return false;
  if (dotCount > shape_env::maxShapeDots()) return qv_ErrorInt(qv_MaxShapeDotNbrOverflow, dotCount);
  int32_t primCount = 0;
  // False can mean an error or just a polygon with more than three vertices, so the error code
  // decides before allSmall is used.
  bool allSmall = qv_CountPrimitives(shape->prims, &primCount, nullptr, nullptr);
  if (gErrorCode) return false;
  if (primCount > shape_env::maxShapePrims())
    return qv_ErrorInt(qv_MaxShapePrimNbrOverflow, primCount);
  shape->primCount = primCount;
  if (!CheckPrimDotIndices(shape->prims, dotCount)) return false;
  qv_CalcShapePolyNormals(shape, shape->polyPlanes);
  if (gErrorCode) return false;
  // A triangle cannot be concave, so shapes without larger polygons skip the tagging. No old
  // concave bit survives the skip, because qv_CountPrimitives has just rewritten the count words.
  if (shape_env::rendererKind() != kRendererSoftware && !allSmall) {
    TagConcavePrims(shape->dots, shape->prims, shape->polyPlanes);
    if (gErrorCode) return false;
  }
  qv_NormalizeShapeTexCoords(shape);
  if (gErrorCode) return false;
  qv_CalcShapeRadiusAndBBox(shape);
  if (gErrorCode) return false;
  qv_CheckShape(shape, false);
  if (gErrorCode) return false;
  shape->flags &= static_cast<uint8_t>(~kShapeChanged);
  return true;
}

bool qv_ReleaseShape(qv_Shape* shape) {
  SHAPE_TRACE("qv_ReleaseShape");
  if (!qv_IsInitialized()) return qv_Error(qv_QARVWasntInitialized);
  if (!shape) return qv_Error(qv_NILPointerInParameter);
  if (shape->state != kShapeCreated) return qv_Error(qv_ShapeWasntNewed);
  // A running explosion first gives the shape its own arrays back, so that nothing of it is lost.
  ReleaseShapeExplosion_LL(shape);
  freeField(shape->dots);
  freeField(shape->prims);
  freeField(shape->smoothNormals);
  freeField(shape->polyPlanes);
  if (shape->extraBlock) {
    std::free(shape->extraBlock);
    shape->extraBlock = nullptr;
  }
  freeField(shape->materialRuns);
  // A second release fails on the state check, so the arrays are not freed twice; the record needs
  // qv_InitShape before it can be used again.
  shape->state = kShapeReleased;
  return true;
}

int32_t qv_CountDots_LL(const qv_Dot* dots) {
  SHAPE_TRACE("qv_CountDots_LL");
  if (!dots) {
    qv_Error(qv_NILPointerInParameter);
    return 0;
  }
  // The end marker is the only bound, so the array must contain a dot with exactly this x. The
  // marker is not counted: eight dots and a marker give 8.
  int32_t count = 0;
  while (dots[count].x != kDotEndMarkerX) ++count;
  return count;
}

int32_t qv_CountDots(qv_Shape* shape) {
  SHAPE_TRACE("qv_CountDots");
  if (!ShapeHasArrays(shape, kShapeNeedsDots)) return 0;
  shape->dotCount = qv_CountDots_LL(shape->dots);
  return shape->dotCount;
}

// Walks the primitive stream: each primitive is a header, its vertex indices and kPrimListEnd, and
// kPrimStreamEnd closes the stream. It also writes each vertex count back into the header. The
// outputs are set only on success, but headers before a faulty primitive are already rewritten by
// then.
bool qv_CountPrimitives(qv_Prim* prims, int32_t* primCount, int32_t* streamLength,
                        int32_t* vertexTotal) {
  SHAPE_TRACE("qv_CountPrimitives");
  if (!prims) return qv_Error(qv_NILPointerInParameter);
  const int32_t maxPolyDots = shape_env::maxPolyDots();
  bool allSmall = true;
  bool firstIsSprite = false;
  int32_t count = 0;
  int32_t total = 0;
  qv_Prim* p = prims;
  while (*p != kPrimStreamEnd) {
    const int32_t type = p[0];
    const int32_t headerLength = primHeaderLength(type);
    // A header must at least hold the type, count and material words.
    if (headerLength < 3) return qv_ErrorInt(qv_illegalPrimitiveType, type);
    const bool sprite = isSpriteType(type);
    // The first primitive decides whether this is a sprite shape. The number reported is the
    // zero-based position of the first primitive that differs.
    if (count == 0)
      firstIsSprite = sprite;
    else if (sprite != firstIsSprite)
      return qv_ErrorInt(qv_illegalSpriteShape, count);
    ++count;
    qv_Prim* list = p + headerLength;
    int32_t n = 0;
    while (list[n] != kPrimListEnd) ++n;
    if (n > maxPolyDots) return qv_ErrorInt(qv_MaxPolyDotNbrOverflow, n);
    // Storing the plain count also removes a kPrimConcaveBit left by an earlier tagging.
    p[1] = n;
    total += n;
    // Three more for the reference dots in the header of this type, so a four-sided qv_TexPoly
    // adds 7.
    if (type == qv_TexPoly) total += 3;
    if (n > 3) allSmall = false;
    p = list + n + 1;
  }
  if (primCount) *primCount = count;
  // The length is in stream words and includes the end word: a single triangle with a three-word
  // header takes 3 + 3 + 1 words, plus 1, giving 8.
  if (streamLength) *streamLength = static_cast<int32_t>(p - prims) + 1;
  if (vertexTotal) *vertexTotal = total;
  return allSmall;
}

// Stores both counts in the shape but returns the stream length in words, or 0 after an error.
int32_t qv_CountShapeDotsAndPrims(qv_Shape* shape) {
  SHAPE_TRACE("qv_CountShapeDotsAndPrims");
  if (!shape) {
    qv_Error(qv_NILPointerInParameter);
    return 0;
  }
  qv_CountDots(shape);
  if (gErrorCode) return 0;
  int32_t count = 0;
  int32_t length = 0;
  qv_CountPrimitives(shape->prims, &count, &length, nullptr);
  if (gErrorCode) return 0;
  shape->primCount = count;
  return length;
}

bool CheckPrimDotIndices(const qv_Prim* prims, int32_t dotCount) {
  if (!prims) return qv_Error(qv_NILPointerInParameter);
  // Indices are compared as unsigned, so one test covers both ends: -5 becomes 4294967291 and
  // fails. A negative dot count gives limit 0, which refuses every index.
  const uint32_t limit = static_cast<uint32_t>(dotCount < 0 ? 0 : dotCount);
  const qv_Prim* p = prims;
  while (*p != kPrimStreamEnd) {
    const int32_t type = p[0];
    if (type == qv_TexPoly || type == qv_TexPolyTex) {
      // Reference dots; older shape data writes -1 there.
      const int first = type == qv_TexPoly ? 9 : 10;
      for (int k = 0; k < 3; ++k) {
        const int32_t ref = p[first + k];
        if (ref != -1 && static_cast<uint32_t>(ref) >= limit)
          return qv_ErrorInt(qv_illegalTexVertex, ref);
      }
    }
    const qv_Prim* list = p + primHeaderLength(type);
    while (*list != kPrimListEnd) {
      if (static_cast<uint32_t>(*list) >= limit) return qv_ErrorInt(qv_illegalPrimVertexIndex, *list);
      ++list;
    }
    p = list + 1;
  }
  return true;
}

// Writes one plane per primitive in stream order, so polyPlanes needs room for as many entries as
// there are primitives. shape->dotCount must be current, because the corner check relies on it.
bool qv_CalcShapePolyNormals(qv_Shape* shape, qv_PolyPlane* polyPlanes) {
  SHAPE_TRACE("qv_CalcShapePolyNormals");
  if (!shape || !polyPlanes) return qv_Error(qv_NILPointerInParameter);
  if (!shape->dots) return qv_Error(qv_MissingDotsPtr);
  if (!shape->prims) return qv_Error(qv_MissingPrimsPtr);
  const uint32_t limit = static_cast<uint32_t>(shape->dotCount < 0 ? 0 : shape->dotCount);
  const qv_Dot* dots = shape->dots;
  qv_PolyPlane* plane = polyPlanes;
  qv_Prim* p = shape->prims;
  while (*p != kPrimStreamEnd) {
    const int32_t type = p[0];
    qv_Prim* list = p + primHeaderLength(type);
    // A sprite has no plane but still fills its entry, which keeps later planes lined up with
    // their primitives.
    if (isSpriteType(type)) {
      *plane = qv_PolyPlane{0, 0.0f, 0.0f, 0.0f, 0.0f};
    } else {
      // Read the three corners one at a time: a short list ends in -1, which fails the check
      // before anything past it is read.
      int32_t idx[3];
      for (int k = 0; k < 3; ++k) {
        idx[k] = list[k];
        if (static_cast<uint32_t>(idx[k]) >= limit)
          return qv_ErrorInt(qv_PolyVertexDotNbrOverflow, idx[k]);
      }
      const qv_Dot& a = dots[idx[0]];
      const qv_Dot& b = dots[idx[1]];
      const qv_Dot& c = dots[idx[2]];
      // The normal is (c - b) x (a - b), from the first three corners only. With a = (1,0,2), b =
      // (0,0,2) and c = (0,1,2) it is (0,0,-1), and d below becomes 2, so that n * p + d is 0 on
      // the plane.
      const float ex = c.x - b.x, ey = c.y - b.y, ez = c.z - b.z;
      const float fx = a.x - b.x, fy = a.y - b.y, fz = a.z - b.z;
      float nx = ey * fz - ez * fy;
      float ny = ez * fx - ex * fz;
      float nz = ex * fy - ey * fx;
      qv_Normalize3f(&nx, &ny, &nz);
      plane->index = idx[1];
      plane->nx = nx;
      plane->ny = ny;
      plane->nz = nz;
      plane->d = -(nx * b.x + ny * b.y + nz * b.z);
    }
    ++plane;
    while (*list != kPrimListEnd) ++list;
    p = list + 1;
  }
  return true;
}

void TagConcavePrims(const qv_Dot* dots, qv_Prim* prims, const qv_PolyPlane* polyPlanes) {
  SHAPE_TRACE("TagConcavePrims");
  if (!dots || !prims || !polyPlanes) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  const qv_PolyPlane* plane = polyPlanes;
  qv_Prim* p = prims;
  while (*p != kPrimStreamEnd) {
    // Clears the result of an earlier run, so a polygon that has become convex loses its concave
    // bit.
    p[1] &= kPrimCountMask;
    qv_Prim* v = p + primHeaderLength(p[0]);
    int32_t n = 0;
    while (v[n] != kPrimListEnd) ++n;
    if (n > 3) {
      const float normal[3] = {plane->nx, plane->ny, plane->nz};
      int16_t a = 0, b = 0;
      uint8_t flipped = 0;
      // The polygon is tested in two dimensions, on the axes a and b chosen from its normal;
      // flipped reverses the sign so that one comparison serves both orientations.
      qv_NormalToProjAxes(normal, &a, &b, &flipped);
      const float s = flipped ? -1.0f : 1.0f;
      for (int32_t i = 0; i < n; ++i) {
        // P, Q and R are consecutive corners and the modulo closes the ring: with n = 4 and i = 0
        // they are corners 2, 3 and 0.
        const float* P = &dots[v[(i + n - 2) % n]].x;
        const float* Q = &dots[v[(i + n - 1) % n]].x;
        const float* R = &dots[v[i]].x;
        // The sign tells which way the outline turns at Q. On the axes (a, b), with s = 1, P =
        // (0,0), Q = (1,0) and R = (1,1) give 1, while R = (1,-1) gives -1 and tags the polygon.
        // The margin of 0.01 keeps nearly straight corners from counting, and one inward corner is
        // enough.
        const float cross = ((R[b] - P[b]) * (Q[a] - P[a]) - (R[a] - P[a]) * (Q[b] - P[b])) * s;
        if (cross < -0.01f) {
          p[1] |= kPrimConcaveBit;
          break;
        }
      }
    }
    // Advances for small primitives too, since the planes hold one entry per primitive.
    ++plane;
    p = v + n + 1;
  }
}
