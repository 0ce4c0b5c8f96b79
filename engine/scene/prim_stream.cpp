// Walking, copying and editing primitive streams; bounding boxes of vertex lists.
#include <cstring>

#include "engine/scene/box_grow.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_env.h"

// Steps through, copies and edits streams in which each primitive is a header followed by a vertex
// list with its own end mark, and a stream end mark closes the whole. Cursor functions advance the
// caller's pointer to the next type word; this one jumps the header by its known length, scans the
// list, and returns true at the stream's end, where it stays put. Removals slide the tail down in
// place, so pointers to later primitives become stale.
bool qv_NextPrim(qv_Prim** cursor) {
  qv_Prim* p = *cursor;
  if (*p == kPrimStreamEnd) return true;
  p += primHeaderLength(p[0]);
  while (*p != kPrimListEnd) ++p;
  ++p;
  *cursor = p;
  return *p == kPrimStreamEnd;
}

// Needs no header length, so it can pass unknown types, but it lands correctly only if no header
// word equals kPrimListEnd.
bool qv_SkipPrim(qv_Prim** cursor) {
  qv_Prim* p = *cursor;
  if (*p == kPrimStreamEnd) return true;
  ++p;
  while (*p != kPrimListEnd) ++p;
  ++p;
  *cursor = p;
  return *p == kPrimStreamEnd;
}

qv_Prim* qv_FindPrimStreamEnd(qv_Prim* stream) {
  qv_Prim* p = stream;
  while (*p != kPrimStreamEnd) qv_NextPrim(&p);
  return p;
}

// Tests each word, not just type words, so no header or list word may equal kPrimStreamEnd.
qv_Prim* qv_ScanPrimStreamEnd(qv_Prim* stream) {
  qv_Prim* p = stream;
  while (*p != kPrimStreamEnd) ++p;
  return p;
}

void qv_CopyPrimHeader(qv_Prim** source, qv_Prim** destination) {
  const int32_t length = primHeaderLength((*source)[0]);
  std::memcpy(*destination, *source, static_cast<size_t>(length) * sizeof(qv_Prim));
  *source += length;
  *destination += length;
}

void qv_CopyPrimVertices(qv_Prim** source, qv_Prim** destination) {
  SHAPE_TRACE("qv_CopyPrimVertices");
  qv_Prim* s = *source;
  qv_Prim* d = *destination;
  while (*s != kPrimListEnd) *d++ = *s++;
  *d++ = *s++;
  *source = s;
  *destination = d;
}

void qv_CopyPrim(qv_Prim** source, qv_Prim** destination) {
  SHAPE_TRACE("qv_CopyPrim");
  if (qv_HeavyCheck && !qv_CheckPrimVertexCount(*source)) {
    qv_ErrorInt(qv_illegalPrimitiveType, (*source)[0]);
    return;
  }
  qv_CopyPrimHeader(source, destination);
  qv_CopyPrimVertices(source, destination);
}

void qv_CopyPrims(const qv_Prim* source, qv_Prim* destination) {
  qv_Prim* s = const_cast<qv_Prim*>(source);
  qv_Prim* d = destination;
  while (*s != kPrimStreamEnd) {
    qv_CopyPrim(&s, &d);
    // A refused primitive leaves both cursors where they were, so without this return the loop
    // would never end.
    if (gErrorCode) return;
  }
  *d = kPrimStreamEnd;
}

void qv_CopyPrimStream(const qv_Prim* source, qv_Prim* destination) {
  do {
    *destination++ = *source;
  } while (*source++ != kPrimStreamEnd);
}

void BlockMoveNoTrash(const void* source, void* destination, int32_t byteCount) {
  SHAPE_TRACE("BlockMoveNoTrash");
  // A negative count would turn into a huge size_t in the call below.
  if (byteCount <= 0) return;
  std::memmove(destination, source, static_cast<size_t>(byteCount));
}

void qv_RemovePrim(qv_Prim* prim) {
  if (!prim) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  if (!qv_CheckPrimVertexCount(prim)) {
    qv_ErrorInt(qv_illegalPrimitiveType, prim[0]);
    return;
  }
  CutPrimFromStream(prim);
}

void CutPrimFromStream(qv_Prim* prim) {
  qv_Prim* next = prim;
  qv_NextPrim(&next);
  qv_Prim* end = qv_FindPrimStreamEnd(next);
  // The + 1 takes the end mark along. With next at word 6 and the end at word 15, ten words move;
  // for the last primitive only the mark does.
  BlockMoveNoTrash(next, prim, static_cast<int32_t>((end - next + 1) * sizeof(qv_Prim)));
}

void qv_RemovePrimVertex(qv_Prim* entry) {
  if (!entry) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  if (*entry == kPrimListEnd) return;
  // The entry lies inside a primitive, while qv_FindPrimStreamEnd must start on a type word, so
  // the current list is passed first.
  qv_Prim* listEnd = entry;
  while (*listEnd != kPrimListEnd) ++listEnd;
  qv_Prim* end = qv_FindPrimStreamEnd(listEnd + 1);
  // The words after the entry up to and including the end mark number end - entry: from word 12
  // with the end at 20, eight words move.
  BlockMoveNoTrash(entry + 1, entry, static_cast<int32_t>((end - entry) * sizeof(qv_Prim)));
}

void qv_SetEmptyBBox(float box[6]) {
  box[kBoxXMin] = kEmptyBoxMin;
  box[kBoxXMax] = kEmptyBoxMax;
  box[kBoxZMin] = kEmptyBoxMin;
  box[kBoxZMax] = kEmptyBoxMax;
  box[kBoxYMin] = kEmptyBoxMin;
  box[kBoxYMax] = kEmptyBoxMax;
}

void qv_CalcPrimBBox(const qv_Dot* dots, const qv_Prim* vertexList, float box[6]) {
  if (!dots || !vertexList || !box) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  qv_SetEmptyBBox(box);
  for (const qv_Prim* p = vertexList; *p != kPrimListEnd; ++p) {
    const qv_Dot& d = dots[*p];
    qv_scene::growBox(box, d.x, d.y, d.z);
  }
}

void qv_MergeBBox(float box[6], const float other[6]) {
  if (!box || !other) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  // Even positions hold minima and the odd ones after them maxima, so each step merges one axis.
  for (int axis = 0; axis < 6; axis += 2) {
    if (other[axis] < box[axis]) box[axis] = other[axis];
    if (other[axis + 1] > box[axis + 1]) box[axis + 1] = other[axis + 1];
  }
}
