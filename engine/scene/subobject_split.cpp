// The split of a loaded shape into one shape per sub-object part, and one smooth normal per vertex.
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/memory.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/optimised_shape.h"
#include "engine/scene/poly_jump.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/smoothing.h"

namespace {

// These two values index SplitWork::parts and are also passed to makeEntry as the part kind.
constexpr int kFlat = 0;
constexpr int kSmooth = 1;

// The buffers are released with std::free. Counts are 64-bit so that a caller's "+ 1" or "2 * n"
// cannot overflow int32_t.
template <typename T>
T* allocArray(int64_t count, const char* name) {
  return static_cast<T*>(qv_AllocNamedBuffer(static_cast<size_t>(count) * sizeof(T), name));
}

// The dots and primitives one part (flat or smooth) of the current sub-object collects.
struct Part {
  qv_Dot* dots = nullptr;      // dotCount + 1
  int32_t* source = nullptr;   // the loaded shape's dot of each collected dot
  int32_t* map = nullptr;      // loaded dot -> collected dot, -1 while unused (dotCount + 1)
  qv_Prim* stream = nullptr;   // primWords + 1
  int32_t dotCount = 0;
  int32_t words = 0;
  int32_t prims = 0;

  // Each part is sized for the whole loaded shape, since one sub-object may put everything into
  // one part. The extra element holds the end marker that makeEntry writes. After a failure, the
  // arrays already obtained stay in the part for ~SplitWork to free.
  bool allocate(int32_t loadedDots, int32_t loadedWords) {
    dots = allocArray<qv_Dot>(int64_t{loadedDots} + 1, "qv_SplitShapeSubObjects dots");
    source = allocArray<int32_t>(int64_t{loadedDots} + 1, "qv_SplitShapeSubObjects dot sources");
    map = allocArray<int32_t>(int64_t{loadedDots} + 1, "qv_SplitShapeSubObjects dot map");
    stream = allocArray<qv_Prim>(int64_t{loadedWords} + 1, "qv_SplitShapeSubObjects prims");
    if (!dots || !source || !map || !stream) return false;
    for (int32_t i = 0; i <= loadedDots; ++i) map[i] = -1;
    return true;
  }
  // The pointers are not cleared, so a part must not be used again afterwards; ~SplitWork calls
  // this once per part.
  void release() {
    std::free(dots);
    std::free(source);
    std::free(map);
    std::free(stream);
  }
  // Back to empty; only the map entries that were used are reset.
  void reset() {
    // Must run before dotCount is cleared, since source[0..dotCount) tells which map entries to
    // undo. The cost follows the dots used and not the size of the loaded shape.
    for (int32_t i = 0; i < dotCount; ++i) map[source[i]] = -1;
    dotCount = words = prims = 0;
  }
  // Numbers dots in order of first use: loaded dots 7, 3, 7 become 0, 1, 0, and dot 7 is stored
  // once. The caller checks the range of dot first.
  int32_t mapDot(const qv_Dot* loadedDots, int32_t dot) {
    if (map[dot] < 0) {
      dots[dotCount] = loadedDots[dot];
      source[dotCount] = dot;
      map[dot] = dotCount++;
    }
    return map[dot];
  }
};

// Frees what a table entry owns (its shape's arrays while the shape is not created).
void releaseEntryArrays(qv_SplitShape& entry) {
  qv_Shape& s = entry.shape;
  std::free(s.dots);
  std::free(s.prims);
  std::free(s.polyPlanes);
  std::free(s.smoothNormals);
  std::free(s.materialRuns);
  std::free(entry.smoothGroups);
  s.dots = nullptr;
  s.prims = nullptr;
  s.polyPlanes = nullptr;
  s.smoothNormals = nullptr;
  s.materialRuns = nullptr;
  entry.smoothGroups = nullptr;
}

// Appends ".flat" or ".smoo" to a name, keeping the whole under 64 characters.
void suffixName(char* name, const char* suffix) {
  const size_t suffixLength = std::strlen(suffix);
  size_t length = std::strlen(name);
  // Shortens the name, not the suffix. With a 64-byte buffer, a 60-character name is cut to 58 so
  // that 58 + 5 = 63 characters and the terminator fit; a 58-character name stays whole.
  if (length + suffixLength > kSubObjNameSize - 1) length = kSubObjNameSize - 1 - suffixLength;
  std::memcpy(name + length, suffix, suffixLength + 1);
}

// Copies one primitive of the loaded stream into a part, mapping its dots. False on an error.
bool copyPrimIntoPart(const qv_OldShape& shape, const qv_Prim* prim, Part& part) {
  const int32_t type = prim[0];
  const int32_t header = primHeaderLength(type);
  qv_Prim* out = part.stream + part.words;
  for (int32_t w = 0; w < header; ++w) out[w] = prim[w];
  if (type == qv_TexPoly) {
    // The material must be one of the table's (700, 701).
    qv_GetMaterialTexture(prim[2] & kPrimMaterialMask);
    if (gErrorCode) return false;
    // The reference dots are dots of the part too, whether the material has a texture or not: the
    // shape made from the part holds only its own dots, and a material with a texture may be given
    // to the polygon later. -1 (none) stays.
    for (int32_t w = 9; w < 12; ++w)
      if (prim[w] >= 0) {
        QV_REQUIRE_INT(prim[w] < shape.dotCount, qv_illegalTexVertex, prim[w], false);
        out[w] = part.mapDot(shape.dots, prim[w]);
      }
  }
  int32_t n = header;
  for (const qv_Prim* v = prim + header; *v != kPrimListEnd; ++v) {
    // mapDot indexes map with this value, so the range check has to come first.
    QV_REQUIRE_INT(*v >= 0 && *v < shape.dotCount, qv_illegalPrimVertexIndex, *v, false);
    out[n++] = part.mapDot(shape.dots, *v);
  }
  out[n++] = kPrimListEnd;
  part.words += n;
  ++part.prims;
  return true;
}

// Holds everything the split allocates, so that each early return cleans up through the
// destructor. On success the table is detached first and just the scratch arrays go.
struct SplitWork {
  qv_SplitShape* table = nullptr;
  int32_t entries = 0;
  int32_t* firstEntry = nullptr;   // per sub-object
  int32_t* entryCountOf = nullptr; // entries each sub-object made
  int32_t* parentSub = nullptr;    // per entry: the parent sub-object to resolve, -1 none, -2 resolved
  int32_t* groups = nullptr;       // smoothing groups collected for the smooth part
  Part parts[2];

  ~SplitWork() {
    std::free(firstEntry);
    std::free(entryCountOf);
    std::free(parentSub);
    std::free(groups);
    parts[kFlat].release();
    parts[kSmooth].release();
    if (table) {
      // Entry key frames are not freed here: until the split succeeds they still belong to the
      // loaded shape's sub-objects.
      for (int32_t i = 0; i < entries; ++i) releaseEntryArrays(table[i]);
      std::free(table);
    }
  }
};

// Makes the table entry of one part of sub-object `index`.
bool makeEntry(qv_OldShape& shape, int32_t index, int partKind, bool bothParts, int32_t flatEntry,
               SplitWork& work) {
  const qv_SubObj& sub = shape.subObjs[index];
  Part& part = work.parts[partKind];
  // Counted before it is filled, so ~SplitWork also releases the arrays of an entry that fails
  // half-way.
  const int32_t entryIndex = work.entries++;
  qv_SplitShape& entry = work.table[entryIndex];
  // Both end markers go into the spare element kept by Part::allocate. The counters do not include
  // them.
  part.dots[part.dotCount] = qv_Dot{kDotEndMarkerX, 0.0f, 0.0f, 0.0f, 0.0f};
  part.stream[part.words] = kPrimStreamEnd;
  std::memset(&entry.shape, 0, sizeof entry.shape);
  QV_CALL(qv_InitShape(&entry.shape), false);
  qv_Shape& s = entry.shape;
  s.dotCount = part.dotCount;
  s.primCount = part.prims;
  // Clears the three flags first, so that they depend on the loaded attributes and the part kind,
  // whatever qv_InitShape set.
  s.flags &= static_cast<uint8_t>(~(kShapeExplodable | kShapeCull | kShapeSmooth));
  if (shape.attrExplodable) s.flags |= kShapeExplodable;
  if (shape.attrCull) s.flags |= kShapeCull;
  if (partKind == kSmooth) s.flags |= kShapeSmooth;
  QV_CALL(qv_AllocateOptimizedShapeMem(&s, part.dots, part.stream), false);
  if (partKind == kSmooth) {
    entry.smoothGroups = allocArray<int32_t>(int64_t{part.prims} + 1, "qv_SplitShape smoothGroups");
    if (!entry.smoothGroups) return false;
    // work.groups was filled in the order the smooth primitives were copied, so entry i belongs to
    // primitive i of this new shape. qv_MakeOneSmoothNormalPerVertex relies on that match.
    std::memcpy(entry.smoothGroups, work.groups, static_cast<size_t>(part.prims) * sizeof(int32_t));
  }
  entry.pos = qv_Pos{0.0f, 0.0f, 0.0f, {0, 0, 0}};
  if (!shape.isAnimated) {
    entry.keyFrames = nullptr;
    entry.pos = shape.pos;
    // A shape with a single sub-object keeps the loaded dots and position as they are.
    if (shape.subObjCount > 1) QV_CALL(qv_OffsetShape(&s, true, 0.0f, 0.0f, 0.0f, &entry.pos), false);
  } else {
    // The flat and smooth entries of a sub-object get the same pointer, which is why
    // qv_ReleaseSplitShapesTab has to look for shared sequences.
    entry.keyFrames = sub.keyFrames;
  }
  if (sub.parent >= 0) {
    // Only the sub-object index is stored for now, as the parent may come later in the table and
    // have no entry yet. qv_SplitShapeSubObjects turns it into an entry index once all sub-objects
    // are split.
    work.parentSub[entryIndex] = sub.parent;
    entry.parent = -1;
  } else {
    work.parentSub[entryIndex] = -1;
    // For a root sub-object with both parts, the smooth entry becomes a child of the flat one.
    // With a parent sub-object, both parts instead hang side by side under that parent's first
    // entry.
    entry.parent = (partKind == kSmooth && flatEntry >= 0) ? flatEntry : -1;
  }
  std::memcpy(entry.name, sub.name, kSubObjNameSize);
  entry.name[kSubObjNameSize - 1] = '\0';
  if (bothParts) suffixName(entry.name, partKind == kFlat ? ".flat" : ".smoo");
  return true;
}

// Splits one sub-object into its parts' entries.
bool splitSubObject(qv_OldShape& shape, int32_t index, SplitWork& work) {
  const qv_SubObj& sub = shape.subObjs[index];
  QV_TRACE_INT("Splitting SubObj#", index);
  QV_TRACE_TEXT("Splitting SubObj name", sub.name);
  work.firstEntry[index] = work.entries;
  work.entryCountOf[index] = 0;
  work.parts[kFlat].reset();
  work.parts[kSmooth].reset();
  // The range includes both ends, so last below first means empty. If the error is recoverable,
  // the split continues with entryCountOf at 0, and children of this sub-object end up without a
  // parent.
  if (sub.lastPrim < sub.firstPrim) {
    return qv_ErrorRecoverableStr(qv_NotImplemented, "splitting an empty node");
  }
  QV_REQUIRE_INT(sub.firstPrim >= 0, qv_PrimitiveNotFound, sub.firstPrim, false);
  QV_REQUIRE_INT(sub.lastPrim < shape.primCount, qv_PrimitiveNotFound, sub.lastPrim, false);
  int32_t groupCount = 0;
  for (int32_t i = sub.firstPrim; i <= sub.lastPrim; ++i) {
    const qv_Prim* prim = gPolyJumpTab[i].prim;
    // A shape without group data, or a primitive with group -1, goes to the flat part.
    const bool smooth = shape.primSmoothGroups && shape.primSmoothGroups[i] != -1;
    // Filled from 0 again for each sub-object, so makeEntry must copy the groups before the next
    // one is split.
    if (smooth) work.groups[groupCount++] = shape.primSmoothGroups[i];
    if (!copyPrimIntoPart(shape, prim, work.parts[smooth ? kSmooth : kFlat])) return false;
  }
  const Part& flat = work.parts[kFlat];
  const Part& smooth = work.parts[kSmooth];
  QV_REQUIRE_INT(flat.dotCount + smooth.dotCount > 0, qv_ShapeHasZeroDots, index, false);
  QV_REQUIRE_INT(flat.prims + smooth.prims > 0, qv_ShapeHasZeroPrims, index, false);
  const bool both = flat.prims > 0 && smooth.prims > 0;
  int32_t flatEntry = -1;
  if (flat.prims > 0) {
    // Taken before makeEntry advances work.entries, so it is the index the flat entry is about to
    // get.
    flatEntry = work.entries;
    if (!makeEntry(shape, index, kFlat, both, -1, work)) return false;
  }
  if (smooth.prims > 0 && !makeEntry(shape, index, kSmooth, both, flatEntry, work)) return false;
  work.entryCountOf[index] = work.entries - work.firstEntry[index];
  return true;
}

}  // namespace

// Checks the loaded shape, splits each sub-object into entries, resolves the parents, then gives
// the smooth entries their normals. The caller receives the table only on full success and
// releases it with qv_ReleaseSplitShapesTab; on failure the outputs stay null and 0, and the
// loaded shape keeps its key frames.
bool qv_SplitShapeSubObjects(qv_OldShape* shape, qv_SplitShape** table, int32_t* count) {
  QV_TRACE("qv_SplitShapeSubObjects");
  QV_REQUIRE_PTRS(false, shape, table, count);
  *table = nullptr;
  *count = 0;
  QV_REQUIRE_INT(shape->primWords > 0, qv_illegalShapePrimsSize, shape->primWords, false);
  QV_REQUIRE_INT(shape->dotCount > 0, qv_noShapeDots, shape->dotCount, false);
  QV_REQUIRE_INT(shape->primCount > 0, qv_noShapePrimitives, shape->primCount, false);
  QV_REQUIRE_INT(shape->subObjCount > 0, qv_illegalSubObjNbr, shape->subObjCount, false);
  QV_REQUIRE(shape->subObjs, qv_MissingShapeSubObjTab, false);
  QV_REQUIRE(shape->dots, qv_MissingDotsPtr, false);
  QV_REQUIRE(shape->prims, qv_MissingPrimsPtr, false);

  const int32_t n = shape->subObjCount;
  SplitWork work;
  // A sub-object makes at most one flat and one smooth entry, so 2 * n is enough for the table and
  // for parentSub.
  work.table = allocArray<qv_SplitShape>(2 * int64_t{n} + 1, "qv_SplitShapeSubObjects table");
  work.firstEntry = allocArray<int32_t>(n, "qv_SplitShapeSubObjects first entries");
  work.entryCountOf = allocArray<int32_t>(n, "qv_SplitShapeSubObjects entry counts");
  work.parentSub = allocArray<int32_t>(2 * int64_t{n} + 1, "qv_SplitShapeSubObjects parents");
  work.groups = allocArray<int32_t>(int64_t{shape->primCount} + 1, "qv_SplitShapeSubObjects groups");
  if (!work.table || !work.firstEntry || !work.entryCountOf || !work.parentSub || !work.groups) return false;
  for (int32_t i = 0; i <= shape->primCount; ++i) work.groups[i] = -1;
  if (!work.parts[kFlat].allocate(shape->dotCount, shape->primWords) ||
      !work.parts[kSmooth].allocate(shape->dotCount, shape->primWords))
    return false;
  // splitSubObject finds primitive i through gPolyJumpTab[i], so the table must describe this
  // stream and agree with primCount before any sub-object is split.
  const int32_t indexed = qv_BuildPolyJumpTab(shape->prims);
  if (gErrorCode) return false;
  QV_REQUIRE_INT(indexed == shape->primCount, qv_illegalShapePrimsSize, indexed, false);

  for (int32_t i = 0; i < n; ++i)
    if (!splitSubObject(*shape, i, work)) return false;

  // Parents: the first entry of the parent sub-object; none when that sub-object made no entry.
  for (int32_t e = 0; e < work.entries; ++e) {
    const int32_t parent = work.parentSub[e];
    if (parent < 0) continue;
    // A parent index past the end is treated like an empty parent: the entry becomes a root.
    if (parent >= n || work.entryCountOf[parent] == 0) {
      work.table[e].parent = -1;
    } else {
      // The first entry is the flat part when there is one, otherwise the smooth part. If
      // sub-object 0 made entries 0 and 1, and sub-object 1 is its child, the entries of
      // sub-object 1 get parent 0.
      work.table[e].parent = work.firstEntry[parent];
    }
  }

  // Runs after all the splitting, because qv_CalcShapeSmoothNormals builds the jump table again
  // for the entry's own primitives, while splitSubObject needs the one for the loaded shape.
  for (int32_t e = 0; e < work.entries; ++e) {
    qv_SplitShape& entry = work.table[e];
    if (!(entry.shape.flags & kShapeSmooth)) continue;
    // Has to come before the normals: it separates dots shared between groups, and the normals are
    // stored per dot.
    QV_CALL(qv_MakeOneSmoothNormalPerVertex(&entry.shape, entry.smoothGroups), false);
    QV_CALL(qv_CalcShapeSmoothNormals(&entry.shape, entry.smoothGroups), false);
  }

  // The sequences now belong to the entries; a sub-object that made none keeps its own.
  if (shape->isAnimated)
    for (int32_t i = 0; i < n; ++i)
      if (work.entryCountOf[i] > 0) shape->subObjs[i].keyFrames = nullptr;
  *table = work.table;
  *count = work.entries;
  // Detaches the table so that ~SplitWork does not free what the caller now owns.
  work.table = nullptr;
  work.entries = 0;
  QV_TRACE("qv_SplitShapeSubObjects done");
  return true;
}

void qv_ReleaseSplitShapesTab(qv_SplitShape* table, int32_t count) {
  QV_TRACE("qv_ReleaseSplitShapesTab");
  QV_REQUIRE_PTRS(, table);
  for (int32_t i = 0; i < count; ++i) {
    releaseEntryArrays(table[i]);
    // The flat and smooth entries of one sub-object share its sequence: free it once.
    qv_KeyFrameSequence* sequence = table[i].keyFrames;
    if (!sequence) continue;
    // Starts at i, so this entry's own pointer is cleared together with those of later entries
    // sharing the sequence; the local copy is then released.
    for (int32_t j = i; j < count; ++j)
      if (table[j].keyFrames == sequence) table[j].keyFrames = nullptr;
    qv_ReleaseKeyFrameSequence(sequence);
  }
  std::free(table);
}

// Gives each smoothing group its own copy of a dot, so that one normal per dot is enough even
// where groups meet. The first group to use a dot keeps the original; each further group gets a
// copy at the end, and its vertices are redirected in the primitive stream in place. Returns the
// number of dots added, or 0 on an error.
int32_t qv_MakeOneSmoothNormalPerVertex(qv_Shape* shape, const int32_t* smoothGroups) {
  QV_TRACE("qv_MakeOneSmoothNormalPerVertex");
  QV_REQUIRE_PTRS(0, shape);
  if (!(shape->flags & kShapeSmooth)) return 0;
  QV_REQUIRE_PTRS(0, smoothGroups, shape->dots, shape->prims);
  const int32_t dotCount = qv_CountDots_LL(shape->dots);
  int32_t primCount = 0, vertexTotal = 0;
  QV_CALL(qv_CountPrimitives(shape->prims, &primCount, nullptr, &vertexTotal), 0);
  // In the worst case each vertex adds one copy; the last element is for the end marker.
  const int64_t capacity = int64_t{dotCount} + vertexTotal + 1;
  qv_Dot* dots = allocArray<qv_Dot>(capacity, "qv_MakeOneSmoothNormalPerVertex dots");
  int32_t* owner = allocArray<int32_t>(capacity, "qv_MakeOneSmoothNormalPerVertex groups");
  int32_t* next = allocArray<int32_t>(capacity, "qv_MakeOneSmoothNormalPerVertex chains");
  auto cleanUp = [&] {
    std::free(dots);
    std::free(owner);
    std::free(next);
  };
  if (!dots || !owner || !next) {
    cleanUp();
    return 0;
  }
  std::memcpy(dots, shape->dots, static_cast<size_t>(dotCount) * sizeof(qv_Dot));
  // In owner, -1 means no group has used the dot yet, which works because negative groups are
  // rejected below. In next, -1 ends a chain of copies.
  for (int64_t i = 0; i < capacity; ++i) owner[i] = next[i] = -1;
  int32_t total = dotCount;
  int32_t index = 0;
  for (qv_Prim* p = shape->prims; *p != kPrimStreamEnd; ++index) {
    qv_Prim* list = p + primHeaderLength(p[0]);
    // Smoothing accepts nothing but textured triangles with exactly three vertices.
    if (p[0] != qv_TexTri || p[1] != 3) {
      qv_ErrorInt(qv_SmoothingNonSmoothPrim, index);
      cleanUp();
      return 0;
    }
    const int32_t group = smoothGroups[index];
    if (group < 0) {
      qv_ErrorInt(qv_illegalSmoothGroup, group);
      cleanUp();
      return 0;
    }
    for (qv_Prim* v = list; *v != kPrimListEnd; ++v) {
      const int32_t dot = *v;
      // Compared with the original dotCount and not with total, as each vertex is read before it
      // is redirected to a copy.
      if (dot < 0 || dot >= dotCount) {
        qv_ErrorInt(qv_MaxPolyDotNbrOverflow, dot);
        cleanUp();
        return 0;
      }
      if (owner[dot] == -1) {
        owner[dot] = group;
        continue;
      }
      int32_t use = -1;
      // Walks the original dot and its copies. With 4 dots, where dot 2 is used by groups 1, 1 and
      // 5: the first use claims dot 2, the second finds it again, and the third creates dot 4.
      for (int32_t c = dot; c != -1; c = next[c])
        if (owner[c] == group) {
          use = c;
          break;
        }
      if (use < 0) {
        use = total++;
        dots[use] = dots[dot];
        owner[use] = group;
        // Inserts the copy right after the original. If group 7 then uses dot 2 as well, it gets
        // dot 5 and the chain reads 2, 5, 4.
        next[use] = next[dot];
        next[dot] = use;
      }
      *v = use;
    }
    // Goes back to the start of the vertex list and steps past its end marker to reach the next
    // primitive.
    p = list;
    while (*p != kPrimListEnd) ++p;
    ++p;
  }
  dots[total] = qv_Dot{kDotEndMarkerX, 0.0f, 0.0f, 0.0f, 0.0f};
  const int32_t added = total - dotCount;
  // When nothing was added, the shape's dots are already right and stay in place.
  if (added > 0) qv_AllocateOptimizedShapeDots(shape, dots);
  cleanUp();
  return gErrorCode ? 0 : added;
}

// Creates the shape from a split entry. It remembers the five array pointers beforehand and, after
// success, frees each old array that the shape no longer points to; an array still in use is kept.
bool qv_NewSplitShape(qv_SplitShape* entry) {
  QV_TRACE("qv_NewSplitShape");
  QV_REQUIRE_PTRS(false, entry);
  qv_Shape& s = entry->shape;
  qv_Dot* dots = s.dots;
  qv_Prim* prims = s.prims;
  qv_PolyPlane* planes = s.polyPlanes;
  qv_SmoothNormal* normals = s.smoothNormals;
  qv_MaterialRun* runs = s.materialRuns;
  if (!qv_NewShapeExt(&s) || gErrorCode) return false;
  if (s.dots != dots) std::free(dots);
  if (s.prims != prims) std::free(prims);
  if (s.polyPlanes != planes) std::free(planes);
  if (s.smoothNormals != normals) std::free(normals);
  if (s.materialRuns != runs) std::free(runs);
  return true;
}
