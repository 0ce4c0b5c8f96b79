// Loaded shapes and their sub-objects: initialisation, release and the end-of-reading update.
#include "engine/scene/loaded_shape.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/memory.h"

namespace {

// Takes the pointer by reference so that the owner's field becomes null; releasing the same field
// again is then harmless, since std::free ignores null.
template <typename T>
void freeField(T*& field) {
  std::free(field);
  field = nullptr;
}

// The sequences must go before the table, which holds the only pointers to them used here. A count
// of 0 frees just the block.
void releaseSubObjTab(qv_SubObj*& table, int32_t count) {
  if (!table) return;
  for (int32_t i = 0; i < count; ++i)
    if (table[i].keyFrames) qv_ReleaseKeyFrameSequence(table[i].keyFrames);
  freeField(table);
}

}  // namespace

// Overwrites the array pointers without freeing them, so a shape that owns arrays has to go
// through qv_ReleaseOldShape() first.
void qv_InitOldShape(qv_OldShape* shape) {
  QV_TRACE("qv_InitOldShape");
  QV_REQUIRE_PTRS(, shape);
  shape->pos = qv_Pos{0.0f, 0.0f, 0.0f, {0, 0, 0}};
  shape->dotCount = 0;
  shape->primCount = 0;
  shape->dots = nullptr;
  shape->prims = nullptr;
  shape->primSmoothGroups = nullptr;
  shape->subObjCount = 0;
  shape->subObjs = nullptr;
  for (int k = 0; k < 3; ++k) {
    shape->offset[k] = 0.0f;
    shape->scale[k] = 1.0f;
  }
  // Lies below zero so that even a sequence ending at time 0 raises it in qv_UpdateShape().
  shape->lastFrame = -1.0f;
  shape->attrCull = 1;
  shape->attrBit1 = 1;
  shape->attrBit0 = 1;
  shape->attrExplodable = 0;
  shape->isAnimated = 0;
}

void qv_ReleaseOldShape(qv_OldShape* shape) {
  QV_TRACE("qv_ReleaseOldShape");
  QV_REQUIRE_PTRS(, shape);
  // Sequences still held here were never handed to a split table: nobody else will free them.
  releaseSubObjTab(shape->subObjs, shape->subObjCount);
  // Cleared only after the call above, which needs the count to find the sequences.
  shape->subObjCount = 0;
  freeField(shape->dots);
  freeField(shape->prims);
  freeField(shape->primSmoothGroups);
  shape->dotCount = 0;
  shape->primCount = 0;
}

void qv_InitSubObj(qv_SubObj* subObj) {
  std::memset(subObj->name, 0, sizeof subObj->name);
  std::memset(subObj->note, 0, sizeof subObj->note);
  subObj->parent = -1;
  subObj->firstPrim = -1;
  // With first -1 and last -2 the inclusive range is empty: last - first + 1 is 0, and a loop from
  // first to last does not run.
  subObj->lastPrim = -2;
  subObj->firstDot = -1;
  subObj->lastDot = -2;
  subObj->keyFrames = nullptr;
}

qv_SubObj* qv_AllocSubObjTab(int32_t n) {
  QV_TRACE_INT("qv_AllocSubObjTab", n);
  QV_REQUIRE_INT(n >= 0, qv_illegalSubObjNbr, n, nullptr);
  // One spare entry, so that a table of no sub-objects is still a block of its own.
  qv_SubObj* table = static_cast<qv_SubObj*>(
      qv_AllocNamedBuffer((static_cast<size_t>(n) + 1) * sizeof(qv_SubObj), "qv_AllocSubObjTab"));
  if (!table) return nullptr;
  // The bound is inclusive so that the spare entry is initialised as well.
  for (int32_t i = 0; i <= n; ++i) qv_InitSubObj(&table[i]);
  return table;
}

bool CheckAllocKeyFrameSequence(qv_SubObj* subObj) {
  QV_REQUIRE_PTRS(false, subObj);
  if (subObj->keyFrames) return true;
  return qv_AllocateKeyFrameSequence(&subObj->keyFrames);
}

// The dots and primitives are counted first because the ranges of the single sub-object are
// derived from those counts.
bool qv_UpdateShape(qv_OldShape* shape) {
  QV_TRACE("qv_UpdateShape (Old)");
  QV_REQUIRE_PTRS(false, shape);
  QV_CALL(shape->dotCount = qv_CountDots_LL(shape->dots), false);
  int32_t primCount = 0, primWords = 0;
  QV_CALL(qv_CountPrimitives(shape->prims, &primCount, &primWords, nullptr), false);
  shape->primCount = primCount;
  shape->primWords = primWords;
  if (shape->subObjCount == 0) {
    // A table left by a "soNb" of 0 goes; the whole shape becomes one sub-object.
    releaseSubObjTab(shape->subObjs, 0);
    shape->subObjs = qv_AllocSubObjTab(1);
    if (!shape->subObjs) return false;
    // Set only once the table exists, so a failed allocation leaves a null table with a count of
    // 0.
    shape->subObjCount = 1;
    qv_SubObj& atomic = shape->subObjs[0];
    std::strcpy(atomic.name, kAtomicSubObjName);
    atomic.firstDot = 0;
    // Ranges are inclusive: 8 dots give 0 to 7. With no primitives the range below becomes 0 to
    // -1, which is empty.
    atomic.lastDot = shape->dotCount - 1;
    atomic.firstPrim = 0;
    atomic.lastPrim = shape->primCount - 1;
    return true;
  }
  QV_REQUIRE(shape->subObjs, qv_MissingShapeSubObjTab, false);
  for (int32_t i = 0; i < shape->subObjCount; ++i) {
    qv_KeyFrameSequence* sequence = shape->subObjs[i].keyFrames;
    if (!sequence) continue;
    QV_CALL(qv_UpdateKFSequenceMaxima(sequence), false);
    // The value is only ever raised here, so it ends as the largest time over all sequences, or
    // keeps its earlier value when no sub-object has one.
    if (sequence->lastTime > shape->lastFrame) shape->lastFrame = sequence->lastTime;
  }
  return true;
}
