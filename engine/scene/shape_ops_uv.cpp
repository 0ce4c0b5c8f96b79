// Triangulation, per-vertex texture coordinates and material sorting of shapes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/scene/optimised_shape.h"
#include "engine/scene/poly_jump.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_checks.h"
#include "engine/scene/shape_env.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/tesselator.h"
#include "engine/scene/texture_gradient.h"

namespace {

// A C-heap work array released on every way out; 153 when it cannot be had.
template <typename T>
class WorkArray {
 public:
  // A count of 0 still asks for one element, because malloc(0) may return null and would look like
  // a lack of memory. The elements are not initialised.
  WorkArray(size_t count, const char* name) {
    data_ = static_cast<T*>(std::malloc(count ? count * sizeof(T) : sizeof(T)));
    if (!data_) qv_ErrorStr(qv_OutOfMemory, name);
  }
  ~WorkArray() { std::free(data_); }
  // A copy would free the same block a second time.
  WorkArray(const WorkArray&) = delete;
  WorkArray& operator=(const WorkArray&) = delete;
  explicit operator bool() const { return data_ != nullptr; }
  T& operator[](size_t i) { return data_[i]; }
  T* get() { return data_; }
  // Hands the block to the caller, after which the destructor frees nothing. The block comes from
  // malloc, so its new owner must release it with std::free.
  T* release() {
    T* p = data_;
    data_ = nullptr;
    return p;
  }

 private:
  T* data_ = nullptr;
};

bool isSpriteShape(const qv_Shape* shape) {
  const int32_t type = shape->prims[0];
  return type == qv_Sprite || type == qv_SpriteOld || type == qv_SpriteOldTex || type == qv_SpriteTex;
}

// ---- Triangulation -------------------------------------------------------------------------------

constexpr int32_t kTriangleWords = 19;

// The tesselator's callback receives only three corner numbers; everything else a triangle needs
// reaches it through this record.
struct TriangulateWork {
  const qv_Dot* dots;
  const qv_Prim* polygon;       // the polygon being cut
  const qv_Prim* vertexList;    // its vertex list
  const qv_TexGrad* grad;
  qv_Prim* out;                 // where the next triangle goes
  int32_t triangles;
};
// There is a single record, so only one triangulation can run at a time.
TriangulateWork gTriangulate;

// a, b and c are places in the polygon's vertex list, not dot numbers. The triangle takes 16
// words: 3 header words, 6 zeroed words, 3 reference dots, 3 vertices and the end marker.
void writeTriangle(int32_t a, int32_t b, int32_t c) {
  TriangulateWork& w = gTriangulate;
  qv_Prim* t = w.out;
  const int32_t dots[3] = {w.vertexList[a], w.vertexList[b], w.vertexList[c]};
  t[0] = qv_TexPoly;
  t[1] = 3;
  t[2] = w.polygon[2];
  for (int k = 3; k < 9; ++k) t[k] = 0;
  for (int k = 0; k < 3; ++k) {
    t[9 + k] = dots[k];
    t[12 + k] = dots[k];
  }
  t[15] = kPrimListEnd;
  // Comes once all 16 words stand, since the call works on the finished triangle with the gradient
  // of the whole polygon.
  qv_ReApplyTexGrad(w.dots, t, w.grad);
  w.out = t + 16;
  ++w.triangles;
}

void TriangulatePolyCallback(int32_t a, int32_t b, int32_t c) { writeTriangle(a, b, c); }

}  // namespace

// Counts first, then builds the new stream beside the old one and swaps them at the very end. An
// error on the way therefore leaves the shape's arrays as they were, and the work arrays free
// themselves.
void qv_TriangulateShape(qv_Shape* shape) {
  SHAPE_TRACE("qv_TriangulateShape");
  if (!ShapeHasArrays(shape, kShapeNeedsDots | kShapeNeedsPrims)) return;
  if (shape->prims[0] == kPrimStreamEnd || isSpriteShape(shape)) return;
  int64_t triangles = 1;
  for (qv_Prim* p = shape->prims; *p != kPrimStreamEnd; qv_NextPrim(&p)) {
    const int32_t n = qv_CountPrimVertices_LL(p);
    // A polygon of n corners gives n - 2 triangles, and smaller primitives are copied as one. The
    // total starts at 1 to leave room for the stream's end marker: a quad and a triangle give 1 +
    // 2 + 1 = 4, or 76 words.
    triangles += n > 3 ? n - 2 : 1;
  }
  WorkArray<qv_Prim> stream(static_cast<size_t>(triangles * kTriangleWords), "qv_TriangulateShape");
  if (!stream) return;
  WorkArray<qv_PolyPlane> planes(static_cast<size_t>(triangles), "qv_TriangulateShape");
  if (!planes) return;

  qv_SetTesselatorCallback(TriangulatePolyCallback);
  qv_Prim* out = stream.get();
  int32_t count = 0;
  for (qv_Prim* p = shape->prims; *p != kPrimStreamEnd;) {
    const int32_t n = qv_CountPrimVertices_LL(p);
    if (n <= 3) {
      // A copied primitive may be of another type than the triangles written here, so its header,
      // corners and end marker must fit the 19 words counted for it.
      if (primHeaderLength(p[0]) + n + 1 > kTriangleWords) {
        qv_ErrorInt(qv_illegalPrimitiveType, p[0]);
        return;
      }
      // Moves p and out past the primitive, so this branch needs no step of its own.
      qv_CopyPrim(&p, &out);
      if (gErrorCode) return;
      ++count;
      continue;
    }
    const qv_Prim* list = p + primHeaderLength(p[0]);
    qv_PolyPlane plane;
    qv_CalcPolyNormal(shape->dots, list, &plane);
    if (gErrorCode) return;
    qv_PrimInfo info;
    if (!qv_GetPrimInfo(p, &info, true)) return;
    qv_TexGrad grad;
    qv_SaveTexGrad(shape->dots, &info, &plane, &grad);
    if (gErrorCode) return;
    // The polygon is cut in the plane of its best projection, textured or not.
    int16_t axisA = 0, axisB = 0;
    uint8_t flipped = 0;
    qv_GetBest2DProjIndices(&plane, &axisA, &axisB, &flipped);
    // Has to be filled before any cutting starts, because writeTriangle writes through it. out
    // continues where the previous primitive ended.
    gTriangulate = TriangulateWork{shape->dots, p, list, &grad, out, 0};
    // Both branches end in writeTriangle. A fan over n corners writes n - 2 triangles, which
    // matches the room counted above.
    if (n <= kTessMaxCorners) {
      qv_InitTesselatorDots(shape->dots, list, axisA, axisB, flipped);
      qv_Tesselate();
    } else {
      // More corners than the ring holds: a fan from the first corner.
      for (int32_t i = 1; i + 1 < n && !gErrorCode; ++i) writeTriangle(0, i, i + 1);
    }
    if (gErrorCode) return;
    // writeTriangle moved only the record's pointer, so the local one has to catch up before the
    // next primitive.
    out = gTriangulate.out;
    count += gTriangulate.triangles;
    qv_NextPrim(&p);
  }
  *out = kPrimStreamEnd;
  // Nothing from here on can fail, so the old arrays may go.
  std::free(shape->prims);
  shape->prims = stream.release();
  // The plane table follows the new primitive count.
  std::free(shape->polyPlanes);
  // The new table is only sized here. Its entries are uninitialised and must be computed before
  // they are read.
  shape->polyPlanes = planes.release();
  shape->primCount = count;
  shape->flags |= kShapeChanged;
}

// ---- Per-vertex texture coordinates --------------------------------------------------------------

int32_t qv_CalcShapeVertexUVs(qv_Shape* shape, float tolerance) {
  // Gives every dot texture coordinates of its own by rebuilding the dot array: a dot that
  // polygons use with different coordinates is split into one copy per distinct pair. The dot
  // numbers in the primitive stream are rewritten in place to match.
  SHAPE_TRACE("qv_CalcShapeVertexUVs");
  if (!ShapeHasArrays(shape, kShapeNeedsDots | kShapeNeedsPrims)) return 0;
  if (shape->prims[0] == kPrimStreamEnd || isSpriteShape(shape)) return 0;
  const int32_t oldCount = qv_CountDots(shape);
  if (gErrorCode) return 0;
  int32_t vertexTotal = 0;
  qv_CountPrimitives(shape->prims, nullptr, nullptr, &vertexTotal);
  if (gErrorCode) return 0;
  const bool smooth = (shape->flags & kShapeSmooth) && shape->smoothNormals;
  // New dots are capped at vertexTotal in the loop below, so the end marker always finds a slot.
  const size_t capacity = static_cast<size_t>(vertexTotal) + 2;
  WorkArray<qv_Dot> dots(capacity, "qv_CalcShapeVertexUVs");
  if (!dots) return 0;
  WorkArray<qv_SmoothNormal> normals(smooth ? capacity : 0, "qv_CalcShapeVertexUVs");
  if (!normals) return 0;
  // For each original dot the first of its copies; each copy links to the next copy of its dot.
  WorkArray<int32_t> firstCopy(static_cast<size_t>(oldCount), "qv_CalcShapeVertexUVs");
  WorkArray<int32_t> nextCopy(capacity, "qv_CalcShapeVertexUVs");
  if (!firstCopy || !nextCopy) return 0;
  for (int32_t i = 0; i < oldCount; ++i) firstCopy[i] = -1;

  const int32_t primCount = qv_BuildPolyJumpTab(shape->prims);
  if (gErrorCode) return 0;
  // Distances are compared as squares. Squaring loses the sign, so a negative tolerance is tested
  // by itself below; it turns sharing off altogether.
  const float toleranceSq = tolerance * tolerance;
  int32_t newCount = 0;
  for (int32_t i = 0; i < primCount; ++i) {
    const qv_PolyJumpEntry& entry = gPolyJumpTab[i];
    qv_PolyPlane plane;
    // The normal is read through the polygon's old dot numbers, so it has to be taken before the
    // loop below replaces them.
    qv_CalcPolyNormal(shape->dots, entry.vertexList, &plane);
    if (gErrorCode) return 0;
    qv_PrimInfo info;
    if (!qv_GetPrimInfo(entry.prim, &info, true)) return 0;
    qv_TexGrad grad;
    qv_SaveTexGrad(shape->dots, &info, &plane, &grad);
    if (gErrorCode) return 0;
    // The dot list: the reference dots of a textured polygon, then the vertex list. A reference
    // of -1 (older data) stays as it is.
    const int32_t references = static_cast<int32_t>(entry.vertexList - entry.dotList);
    // Within the reference dots a value equal to the end marker does not stop the walk; the marker
    // counts only from the vertex list on.
    for (qv_Prim* slot = entry.dotList; slot < entry.vertexList || *slot != kPrimListEnd; ++slot) {
      const int32_t dot = *slot;
      if (references > 0 && slot < entry.vertexList && dot == -1) continue;
      if (dot < 0 || dot >= oldCount) return qv_ErrorInt(qv_illegalCalcVertexUVNode, dot), 0;
      const qv_Dot& source = shape->dots[dot];
      float u = 0.0f, v = 0.0f;
      qv_CalcVertexUV(&grad, &source.x, &u, &v);
      if (gErrorCode) return 0;
      int32_t use = -1;
      if (tolerance >= 0.0f && firstCopy[dot] != -1) {
        // Without a texture the coordinates make no difference, so the first copy will do.
        if (!grad.textured) {
          use = firstCopy[dot];
        } else {
          float best = 0.0f;
          // Looks for the nearest copy, not just the first one close enough.
          for (int32_t c = firstCopy[dot]; c != -1; c = nextCopy[c]) {
            if (c < 0 || c >= newCount) return qv_ErrorInt(qv_illegalCalcVertexUVNode, c), 0;
            const float du = dots[c].u - u, dv = dots[c].v - v;
            const float d = du * du + dv * dv;
            if (use == -1 || d < best) {
              best = d;
              use = c;
            }
          }
          // The distance must be strictly smaller. With tolerance 2 and a copy at (10, 20), the
          // pair (11, 21) has squared distance 2 and shares it, while (12, 20) reaches 4 and gets
          // a new copy. Tolerance 0 shares nothing between textured uses.
          if (best >= toleranceSq) use = -1;
        }
      }
      if (use == -1) {
        if (newCount >= vertexTotal) return qv_ErrorInt(qv_CalcVertexUVOverflow, newCount + 1), 0;
        use = newCount++;
        dots[use] = qv_Dot{source.x, source.y, source.z, u, v};
        // Normals run parallel to the dots, so a copy takes the normal of the dot it came from.
        if (smooth) normals[use] = shape->smoothNormals[dot];
        // Append to the end of the dot's copy chain, keeping copies in creation order.
        nextCopy[use] = -1;
        if (firstCopy[dot] == -1) {
          firstCopy[dot] = use;
        } else {
          int32_t last = firstCopy[dot];
          while (nextCopy[last] != -1) last = nextCopy[last];
          nextCopy[last] = use;
        }
      }
      *slot = use;
    }
  }
  dots[newCount] = qv_Dot{kDotEndMarkerX, 0.0f, 0.0f, 0.0f, 0.0f};
  // The work array keeps its memory and frees it on return, so the shape must not hold on to this
  // pointer.
  qv_AllocateOptimizedShapeDots(shape, dots.get());
  if (gErrorCode) return 0;
  if (smooth) {
    qv_AllocateOptimizedShapeSmoothNormals(shape, normals.get(), newCount);
    if (gErrorCode) return 0;
  }
  // Can be negative: dots that no primitive names are not carried over. Five dots with one unused
  // and none split give -1.
  return newCount - oldCount;
}

int32_t qv_CalcShapeVertexUVs_LL(qv_Dot* dots, qv_Prim* triangles, qv_SmoothNormal* smoothNormals,
                                 int32_t dotCount, int32_t dotCapacity, float tolerance) {
  // Works in the caller's arrays: the first corner to use a dot stores its coordinates there, and
  // later corners that differ get copies appended behind the existing dots. The count returned
  // after an error includes the copies made so far.
  SHAPE_TRACE("qv_CalcShapeVertexUVs_LL");
  if (!dots || !triangles) {
    qv_Error(qv_NILPointerInParameter);
    return dotCount;
  }
  // Appended dots stay below the dot limit and leave the last slot for the end marker.
  const int32_t limit = std::min(shape_env::maxShapeDots(), dotCapacity - 1);
  // Per dot: used yet, and the next copy of it (-1 at the end of the chain).
  WorkArray<int32_t> nextCopy(static_cast<size_t>(std::max(limit, dotCount)), "qv_CalcShapeVertexUVs_LL");
  // Sized by the larger number because original dots are looked up as far as dotCount even where
  // the limit is lower.
  WorkArray<uint8_t> used(static_cast<size_t>(std::max(limit, dotCount)), "qv_CalcShapeVertexUVs_LL");
  if (!nextCopy || !used) return dotCount;
  for (int32_t i = 0; i < std::max(limit, dotCount); ++i) {
    nextCopy[i] = -1;
    used[i] = 0;
  }
  const float toleranceSq = tolerance * tolerance;
  // Maps a coordinate of 255 to 1 and one of 51 to 0.2.
  const float scale = 1.0f / 255.0f;
  int32_t count = dotCount;
  for (qv_Prim* p = triangles; *p != kPrimStreamEnd; qv_NextPrim(&p)) {
    const int32_t n = qv_CountPrimVertices_LL(p);
    if (n != 3) return qv_ErrorInt(qv_CantGenerateUVsForNonTriangles, n), count;
    qv_PrimInfo info;
    if (!qv_GetPrimInfo(p, &info, true)) return count;
    qv_Prim* list = p + primHeaderLength(p[0]);
    for (int k = 0; k < 3; ++k) {
      const int32_t dot = list[k];
      // Compared with the original count, not the grown one: each list slot is read once, before
      // it is rewritten, so it can name only original dots.
      if (dot < 0 || dot >= dotCount) return qv_ErrorInt(qv_illegalUVVertexLink, dot), count;
      const float u = info.u[k] * scale, v = info.v[k] * scale;
      // The list already names this dot, so nothing needs rewriting.
      if (!used[dot]) {
        used[dot] = 1;
        dots[dot].u = u;
        dots[dot].v = v;
        continue;
      }
      int32_t match = -1;
      int32_t last = dot;
      // The chain begins with the dot itself, and the first copy within the tolerance is taken,
      // limit included, so tolerance 0 still shares equal pairs.
      for (int32_t c = dot; c != -1; c = nextCopy[c]) {
        if (c < 0 || c >= count) return qv_ErrorInt(qv_illegalUVVertexLink, c), count;
        const float du = dots[c].u - u, dv = dots[c].v - v;
        if (du * du + dv * dv <= toleranceSq) {
          match = c;
          break;
        }
        last = c;
      }
      // No match means the whole chain was walked, so last is its tail and the new copy is linked
      // there. With 8 original dots the first copy becomes number 8.
      if (match == -1) {
        if (count >= limit) return qv_ErrorInt(qv_MaxShapeDotNbrOverflow, count + 1), count;
        match = count++;
        dots[match] = qv_Dot{dots[dot].x, dots[dot].y, dots[dot].z, u, v};
        if (smoothNormals) smoothNormals[match] = smoothNormals[dot];
        used[match] = 1;
        nextCopy[last] = match;
      }
      list[k] = match;
    }
  }
  dots[count].x = kDotEndMarkerX;
  return count;
}

// ---- Material sorting ---------------------------------------------------------------------------

void qv_CopySortedMaterialPrims(qv_Shape* shape, qv_Prim* stream) {
  // Rewrites the stream so that the primitives of one material lie together, and records for each
  // material the first and last primitive number.
  SHAPE_TRACE("qv_CopySortedMaterialPrims");
  if (!shape || !stream) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  const int32_t count = qv_BuildPolyJumpTab(stream);
  if (gErrorCode) return;
  // Sorting changes only the order, so the result needs as many words as the input, end marker
  // included.
  const int32_t length = static_cast<int32_t>(qv_FindPrimStreamEnd(stream) - stream) + 1;
  WorkArray<qv_Prim> sorted(static_cast<size_t>(length), "qv_CopySortedMaterialPrims");
  WorkArray<int32_t> order(static_cast<size_t>(count), "qv_CopySortedMaterialPrims");
  if (!sorted || !order) return;
  // Indices are sorted instead of the primitives, which differ in length and cannot be swapped in
  // place.
  for (int32_t i = 0; i < count; ++i) order[i] = i;
  // Word 2 carries other bits beside the material number; unmasked, they would split one material
  // into several runs.
  auto materialOf = [](int32_t i) { return gPolyJumpTab[i].prim[2] & kPrimMaterialMask; };
  // Ascending material, keeping the order within a material.
  std::stable_sort(order.get(), order.get() + count,
                   [&](int32_t a, int32_t b) { return materialOf(a) < materialOf(b); });
  int32_t runCount = 0;
  for (int32_t i = 0; i < count; ++i)
    if (i == 0 || materialOf(order[i]) != materialOf(order[i - 1])) ++runCount;
  WorkArray<qv_MaterialRun> runs(static_cast<size_t>(runCount), "qv_CopySortedMaterialPrims");
  if (!runs) return;
  qv_Prim* out = sorted.get();
  int32_t run = -1;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t material = materialOf(order[i]);
    // Opens a run under the same condition that was counted above, so the table cannot overflow.
    // Materials 5, 2, 5, 2 come out in the order 1, 3, 0, 2 with the runs 2 (0 to 1) and 5 (2 to
    // 3).
    if (run < 0 || runs[run].material != material) runs[++run] = qv_MaterialRun{material, i, i};
    runs[run].last = i;
    // A local pointer, because the copy advances it and the jump table entry must stay.
    qv_Prim* source = gPolyJumpTab[order[i]].prim;
    qv_CopyPrim(&source, &out);
    if (gErrorCode) return;
  }
  *out = kPrimStreamEnd;
  // A created shape owns its stream; a shape being created still points at the caller's.
  if (shape->state == kShapeCreated && shape->prims && shape->prims != sorted.get())
    std::free(shape->prims);
  // gPolyJumpTab still describes the input stream in its old order, so it has to be rebuilt before
  // it is used for this one.
  shape->prims = sorted.release();
  std::free(shape->materialRuns);
  shape->materialRuns = runs.release();
  shape->materialRunCount = runCount;
}
