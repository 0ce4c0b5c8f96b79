// Writing nodes into gProcPrimBuffer: the frame's start and end, one node at a time with the overflow
// check before every write, material chains and the per-frame id tables. Used by the pipeline only.
#pragma once

#include <cstdint>
#include <new>

#include "engine/scene/proc_prim.h"

// Empties the buffer for a new frame: cursor at the start, the write limit (the tag word with memory
// tagging, else the buffer's end), every chain up to 2 (M + 1) + 1 emptied, ids and counters reset,
// ids 1..16 mapped. 401 when not even the end node fits.
bool qv_StartProcPrimFrame();
// Closes the frame: the counts, the end node at the cursor, every chain's last link null.
void qv_EndProcPrimFrame();

// Reserves the next node of `size` bytes at the cursor and moves the cursor to its successor. 401
// (null result, nothing written) when the node and an end node after it do not fit below the write
// limit.
uint8_t* qv_ReserveProcNode(uintptr_t size);
// The next node of type T at the cursor, zero-filled, with its tag and successor address.
template <typename T>
T* qv_NewProcNodeOf(uint32_t tag) {
  uint8_t* start = qv_ReserveProcNode(sizeof(T));
  if (start == nullptr) return nullptr;
  T* node = new (start) T{};
  qv_ProcNode* link = reinterpret_cast<qv_ProcNode*>(node);
  link->tag = tag;
  link->next = reinterpret_cast<qv_ProcNode*>(gProcPrimCursor);
  return node;
}
// The end node at the cursor (the cursor stays: the next node overwrites it).
void qv_WriteProcEnd();
// 401 when memory tagging is on and the tag word no longer reads 'mTag'.
bool qv_CheckProcPrimTag();

// Appends an 'MDIF' node to material chain `chain`.
void qv_AppendToMeshDiffChain(int32_t chain, qv_MeshDiffNode* node);

// Gives the node the next primitive id and fills the id tables: non-flat primitives take the next
// non-flat index, carry their translucent flag and count it in gAlphaPrimCount.
void qv_AssignProcPrimID(qv_ProcUniPrim* node, bool nonFlat, uint8_t translucent);
