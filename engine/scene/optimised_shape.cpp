// Optimised shape arrays, stream cleaning, dot twins and dot-to-primitive lists.
#include "engine/scene/optimised_shape.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/scene/poly_jump.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_checks.h"
#include "engine/scene/shape_env.h"

namespace {

// Returns uninitialised C-heap memory for count elements, to be released with std::free. No
// constructor runs, so T has to be a plain type. When malloc fails, the error is raised under the
// caller's name and the result is null, which each caller here tests before it copies.
template <typename T>
T* allocate(size_t count, const char* name) {
  T* p = static_cast<T*>(std::malloc(count * sizeof(T)));
  if (!p) qv_ErrorStr(qv_OutOfMemory, name);
  return p;
}

// Measures, copies and only then swaps, so a failure on the way leaves the shape with its old
// array and count. The shape owns the copy, not the caller's stream. With setCount false the old
// primCount stays, even if the new stream holds another number of primitives.
bool replacePrims(qv_Shape* shape, const qv_Prim* stream, bool setCount, const char* name) {
  if (!shape || !stream) return qv_Error(qv_NILPointerInParameter);
  // Counting rewrites the vertex-count words; the stream is the caller's to have them rewritten.
  int32_t count = 0, length = 0;
  qv_CountPrimitives(const_cast<qv_Prim*>(stream), &count, &length, nullptr);
  if (gErrorCode) return false;
  qv_Prim* copy = allocate<qv_Prim>(static_cast<size_t>(length), name);
  if (!copy) return false;
  qv_CopyPrims(stream, copy);
  if (gErrorCode) {
    std::free(copy);
    return false;
  }
  // The old array goes only after the copy, so a shape may be given its own stream.
  std::free(shape->prims);
  shape->prims = copy;
  if (setCount) shape->primCount = count;
  shape->flags |= kShapeChanged;
  return true;
}

}  // namespace

void qv_AllocateOptimizedShapeDots(qv_Shape* shape, const qv_Dot* dots) {
  SHAPE_TRACE("qv_AllocateOptimizedShapeDots");
  if (!shape || !dots) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  qv_CheckAllPointers(false);
  if (gErrorCode) return;
  const int32_t count = qv_CountDots_LL(dots);
  if (gErrorCode) return;
  // One element more than count holds the end marker, so a loop that stops at the marker and one
  // that goes by dotCount see the same dots.
  qv_Dot* copy = allocate<qv_Dot>(static_cast<size_t>(count) + 1, "qv_AllocateOptimizedShapeDots");
  if (!copy) return;
  std::memcpy(copy, dots, static_cast<size_t>(count) * sizeof(qv_Dot));
  copy[count] = qv_Dot{kDotEndMarkerX, 0.0f, 0.0f, 0.0f, 0.0f};
  // Freed only once the copy is filled, so dots may be the shape's own array.
  std::free(shape->dots);
  shape->dots = copy;
  shape->dotCount = count;
  shape->flags |= kShapeChanged;
}

void qv_AllocateOptimizedShapeSmoothNormals(qv_Shape* shape, const qv_SmoothNormal* normals,
                                            int32_t count) {
  SHAPE_TRACE("qv_AllocateOptimizedShapeSmoothNormals");
  if (!shape || !normals) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  // A shape without the smooth flag is left as it is, and no error is raised.
  if (!(shape->flags & kShapeSmooth)) return;
  // A negative count is taken as 0, which still installs an array: it holds just the closing zero
  // normal.
  if (count < 0) count = 0;
  qv_SmoothNormal* copy =
      allocate<qv_SmoothNormal>(static_cast<size_t>(count) + 1, "qv_AllocateOptimizedShapeSmoothNormals");
  if (!copy) return;
  std::memcpy(copy, normals, static_cast<size_t>(count) * sizeof(qv_SmoothNormal));
  copy[count] = qv_SmoothNormal{0.0f, 0.0f, 0.0f};
  std::free(shape->smoothNormals);
  shape->smoothNormals = copy;
  shape->flags |= kShapeChanged;
}

void qv_AllocateOptimizedShapePrims(qv_Shape* shape, const qv_Prim* stream) {
  SHAPE_TRACE("qv_AllocateOptimizedShapePrims");
  replacePrims(shape, stream, true, "qv_AllocateOptimizedShapePrims");
}

void qv_ReplaceShapePrims(qv_Shape* shape, const qv_Prim* stream) {
  SHAPE_TRACE("qv_ReplaceShapePrims");
  replacePrims(shape, stream, false, "qv_ReplaceShapePrims");
}

void qv_AllocateOptimizedShapeMem(qv_Shape* shape, const qv_Dot* dots, const qv_Prim* stream) {
  SHAPE_TRACE("qv_AllocateOptimizedShapeMem");
  if (!shape || !dots || !stream) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  qv_CheckAllPointers(false);
  if (gErrorCode) return;
  // Dots go first, and an error in them returns before the stream is touched.
  qv_AllocateOptimizedShapeDots(shape, dots);
  if (gErrorCode) return;
  qv_AllocateOptimizedShapePrims(shape, stream);
  if (gErrorCode) return;
  qv_CheckAllPointers(false);
}

void qv_RemoveDuplicateVertices(qv_Shape* shape) {
  SHAPE_TRACE("qv_RemoveDuplicateVertices");
  if (!qv_IsInitialized()) {
    qv_Error(qv_QARVWasntInitialized);
    return;
  }
  if (!ShapeHasArrays(shape, kShapeNeedsPrims)) return;
  for (qv_Prim* p = shape->prims; *p != kPrimStreamEnd; qv_NextPrim(&p)) {
    qv_Prim* list = p + primHeaderLength(p[0]);
    bool removed = true;
    while (removed) {
      // Each removal shortens the list and makes n stale, so the scan starts again from the first
      // vertex until a whole pass finds nothing. The list 4 4 7 4 loses a 4 at i = 0 and becomes 4
      // 7 4. The next pass finds the pair at i = 2, where the last vertex meets the first, and
      // leaves 4 7.
      removed = false;
      const int32_t n = qv_CountPrimVertices_LL(p);
      // A single vertex has no neighbour but itself.
      for (int32_t i = 0; n > 1 && i < n; ++i) {
        // The modulo makes the last vertex a neighbour of the first, because the list is a closed
        // loop.
        if (list[i] == list[(i + 1) % n]) {
          qv_RemovePrimVertex(&list[i]);
          if (gErrorCode) return;
          removed = true;
          break;
        }
      }
    }
  }
  shape->flags |= kShapeChanged;
}

void qv_RemoveIllegalPrims(qv_Shape* shape) {
  SHAPE_TRACE("qv_RemoveIllegalPrims");
  if (!qv_IsInitialized()) {
    qv_Error(qv_QARVWasntInitialized);
    return;
  }
  if (!ShapeHasArrays(shape, kShapeNeedsPrims)) return;
  qv_Prim* p = shape->prims;
  while (*p != kPrimStreamEnd) {
    if (qv_CheckPrimVertexCount(p)) {
      qv_NextPrim(&p);
      continue;
    }
    // p stays where it is: the cut moves the rest of the stream down, so p now points at the next
    // primitive or at the stream end. Advancing here would skip one primitive.
    CutPrimFromStream(p);
  }
  shape->flags |= kShapeChanged;
}

int32_t qv_FindPrimEdge(const qv_Prim* vertexList, int32_t a, int32_t b, int32_t* position) {
  if (!vertexList || !position) {
    qv_Error(qv_NILPointerInParameter);
    return 0;
  }
  int32_t n = 0;
  while (vertexList[n] != kPrimListEnd) ++n;
  // The edge that closes the loop counts too. In the list 3 5 8, the edge (8, 3) is found at
  // position 2 with result 1, and (5, 3) at position 0 with result 2. When nothing matches,
  // *position is not written.
  for (int32_t i = 0; i < n; ++i) {
    const int32_t first = vertexList[i];
    const int32_t second = vertexList[(i + 1) % n];
    if (first == a && second == b) {
      *position = i;
      return 1;
    }
    if (first == b && second == a) {
      *position = i;
      return 2;
    }
  }
  return 0;
}

int32_t qv_AddDot(qv_Dot* dots, int32_t* count, int32_t limit, float x, float y, float z,
                  bool alwaysAdd, float radius) {
  if (!dots || !count) {
    qv_Error(qv_NILPointerInParameter);
    return -1;
  }
  // The comparison includes the radius itself, so a radius of 0 still merges points at exactly the
  // same position. With several dots in range the one with the highest index wins, not the
  // nearest.
  if (!alwaysAdd) {
    const float radiusSq = radius * radius;
    for (int32_t i = *count - 1; i >= 0; --i) {
      const float dx = dots[i].x - x, dy = dots[i].y - y, dz = dots[i].z - z;
      if (dx * dx + dy * dy + dz * dz <= radiusSq) {
        // This can only happen when *count was already above limit on entry.
        if (i >= limit) {
          qv_ErrorInt(qv_DotsBufferOverflow, i);
          return -1;
        }
        return i;
      }
    }
  }
  if (*count >= limit) {
    qv_ErrorInt(qv_DotsBufferOverflow, *count);
    return -1;
  }
  // Only the position is written. The dot's other fields keep what the buffer held, and no end
  // marker is added behind it.
  const int32_t index = (*count)++;
  dots[index].x = x;
  dots[index].y = y;
  dots[index].z = z;
  return index;
}

// The bucket depends on the position alone, so dots with equal coordinates share a chain and
// qv_BuildDotTwinTab has to compare only within one bucket. next needs room for dotCount entries
// and heads for kDotPartitionBuckets.
bool PartitionDots(const qv_Dot* dots, int32_t dotCount, int32_t* next, int32_t* heads) {
  if (!dots || !next || !heads) return qv_Error(qv_NILPointerInParameter);
  for (int32_t b = 0; b < kDotPartitionBuckets; ++b) heads[b] = -1;
  if (dotCount <= 0) return true;
  float mn[3] = {dots[0].x, dots[0].y, dots[0].z};
  float mx[3] = {mn[0], mn[1], mn[2]};
  for (int32_t i = 1; i < dotCount; ++i) {
    const float c[3] = {dots[i].x, dots[i].y, dots[i].z};
    for (int k = 0; k < 3; ++k) {
      if (c[k] < mn[k]) mn[k] = c[k];
      if (c[k] > mx[k]) mx[k] = c[k];
    }
  }
  float scale[3];
  // An axis without extent gets an infinite scale. The denominator is then infinite too, each
  // position comes out as 0 and all dots share bucket 0, which makes the twin search slower but
  // not different.
  for (int k = 0; k < 3; ++k) scale[k] = 0.99805f * 512.0f / (mx[k] - mn[k]);
  const float denominator = 0.3f * scale[2] + 0.2f * scale[1] + 0.1f * scale[0];
  // From the last dot to the first, so that each chain runs in increasing index order.
  for (int32_t i = dotCount - 1; i >= 0; --i) {
    // Each remainder is below a tenth of its axis scale, so the weighted sum stays below the
    // denominator and the position below 512. With an extent of 100 on all axes the scale is about
    // 5.11 and the denominator about 3.066. A dot 0.2 above the minimum in z, and at the minimum
    // in x and y, has the sum 0.6 and lands in bucket 100.
    const float sum = 3.0f * std::fmod(dots[i].z - mn[2], 0.1f * scale[2]) +
                      2.0f * std::fmod(dots[i].y - mn[1], 0.1f * scale[1]) +
                      std::fmod(dots[i].x - mn[0], 0.1f * scale[0]);
    const float position = sum * 512.0f / denominator;
    // Written as a negated range test so that NaN fails it as well. A position that is not finite
    // is reported as -1, since it can't be converted to an integer.
    if (!(position >= 0.0f && position < static_cast<float>(kDotPartitionBuckets)))
      return qv_ErrorInt(qv_DotSpacePartitionOverflow,
                         std::isfinite(position) ? static_cast<int32_t>(position) : -1);
    const int32_t bucket = static_cast<int32_t>(position);
    next[i] = heads[bucket];
    heads[bucket] = i;
  }
  return true;
}

int32_t* qv_DotTwins() { return shape_env::dotTwins(); }

bool qv_BuildDotTwinTab(const qv_Dot* dots, int32_t dotCount, bool buildTwins, bool useGroups,
                        const qv_Prim* prims, int32_t primCount, const int32_t* groups) {
  SHAPE_TRACE("qv_BuildDotTwinTab");
  if (!dots) return qv_Error(qv_NILPointerInParameter);
  if (dotCount > shape_env::maxShapeDots()) return qv_ErrorInt(qv_MaxShapeDotNbrOverflow, dotCount);
  if (dotCount < 0) dotCount = 0;
  int32_t* twins = shape_env::growDotTwins(dotCount + 1);
  if (!twins) return false;
  // Each dot starts as its own twin. Other values are written only after all checks have passed,
  // so an error further down leaves this identity table.
  for (int32_t i = 0; i < dotCount; ++i) twins[i] = i;
  if (!buildTwins) return true;

  // One block serves two arrays: dotCount group numbers, then dotCount chain links. The extra
  // element keeps the size above zero for a shape without dots.
  int32_t* work = static_cast<int32_t*>(
      std::malloc((static_cast<size_t>(dotCount) * 2 + 1) * sizeof(int32_t)));
  if (!work) return qv_ErrorStr(qv_OutOfMemory, "qv_BuildDotTwinTab");
  int32_t* dotGroup = work;
  int32_t* next = work + dotCount;
  bool ok = true;
  // Without useGroups these entries all stay -1, so the group comparison in the search holds for
  // each pair and position alone decides.
  for (int32_t i = 0; i < dotCount; ++i) dotGroup[i] = -1;
  if (useGroups) {
    if (!prims) {
      ok = qv_Error(qv_MissingPrimsPtr);
    } else if (primCount > shape_env::maxShapePrims()) {
      ok = qv_ErrorInt(qv_MaxShapePrimNbrOverflow, primCount);
    } else if (!groups) {
      ok = qv_Error(qv_NILPointerInParameter);
    }
    for (int32_t i = 0; ok && i < primCount; ++i) {
      const qv_Prim* list = gPolyJumpTab[i].vertexList;
      if (!list) {
        ok = qv_ErrorInt(qv_PrimitiveNotFound, i);
        break;
      }
      for (; ok && *list != kPrimListEnd; ++list) {
        const int32_t dot = *list;
        if (dot < 0 || dot >= dotCount) {
          // The first primitive that uses a dot gives it its group. A later one with another group
          // is an error, because the table has room for one group per dot.
          ok = qv_ErrorInt(qv_MaxPolyDotNbrOverflow, dot);
        } else if (dotGroup[dot] == -1) {
          dotGroup[dot] = groups[i];
        } else if (dotGroup[dot] != groups[i]) {
          ok = qv_ErrorInt(qv_MultipleSmoothGroupsOnVertex, dot);
        }
      }
    }
  }
  int32_t heads[kDotPartitionBuckets];
  if (ok) ok = PartitionDots(dots, dotCount, next, heads);
  if (ok) {
    // Chains list their dots in increasing index order: within a bucket, a dot's chain position is
    // reached by walking from the bucket head through the dots before it.
    for (int32_t b = 0; b < kDotPartitionBuckets; ++b) {
      for (int32_t i = heads[b]; i != -1; i = next[i]) {
        // The walk starts at the bucket's lowest index and stops at the first match, so twins
        // never form a chain. If dots 2, 5 and 9 coincide, both 5 and 9 get 2, and one lookup is
        // enough.
        for (int32_t j = heads[b]; j != i; j = next[j]) {
          if (dots[j].x == dots[i].x && dots[j].y == dots[i].y && dots[j].z == dots[i].z &&
              dotGroup[j] == dotGroup[i]) {
            twins[i] = j;
            break;
          }
        }
      }
    }
  }
  std::free(work);
  return ok;
}

bool BuildDotToPrimLists(qv_Shape* shape, const int32_t* groups) {
  SHAPE_TRACE("BuildDotToPrimLists");
  if (!shape) return qv_Error(qv_NILPointerInParameter);
  if (!shape->dots) return qv_Error(qv_MissingDotsPtr);
  const int32_t dotCount = shape->dotCount;
  const int32_t primCount = shape->primCount;
  if (dotCount > shape_env::maxShapeDots()) return qv_ErrorInt(qv_MaxShapeDotNbrOverflow, dotCount);
  if (primCount > shape_env::maxShapePrims()) return qv_ErrorInt(qv_MaxShapePrimNbrOverflow, primCount);
  // With the preference off each dot is its own twin and groups is not read.
  if (!qv_BuildDotTwinTab(shape->dots, dotCount, shape_env::dotPrimListOption(), true, shape->prims,
                          primCount, groups))
    return false;
  const int32_t* twins = qv_DotTwins();
  for (int32_t i = 0; i < dotCount; ++i) gDotToPrimListTab[i] = -1;
  int32_t nodeCount = 0;
  for (int32_t i = 0; i < primCount; ++i) {
    const qv_Prim* list = gPolyJumpTab[i].vertexList;
    if (!list) return qv_ErrorInt(qv_PrimitiveNotFound, i);
    for (int k = 0; k < 3 && list[k] != kPrimListEnd; ++k) {
      if (list[k] < 0 || list[k] >= dotCount) return qv_ErrorInt(qv_ProxyDotOverlflow, list[k]);
      const int32_t twin = twins[list[k]];
      if (twin < 0 || twin >= dotCount) return qv_ErrorInt(qv_ProxyDotOverlflow, twin);
      qv_DotPrimNode* nodes = shape_env::growDotPrimNodes(nodeCount + 1);
      if (!nodes) return false;
      // New nodes go to the front, so a list runs from the highest primitive index down. A dot
      // used by primitives 0, 2 and 5 lists 5, 2, 0. Only the twin's entry is filled: a dot that
      // has another as its twin keeps -1, and readers have to go through the twin table first.
      // Links are indices, so they stay valid if the node array moves when it grows.
      nodes[nodeCount] = qv_DotPrimNode{i, gDotToPrimListTab[twin]};
      gDotToPrimListTab[twin] = nodeCount++;
    }
  }
  return true;
}
