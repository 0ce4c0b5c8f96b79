// The processed-primitive buffer's writer: node placement, the overflow check, chains and id tables.
#include <cstring>
#include <new>

#include "engine/scene/pipeline_buffers.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/scene/proc_prim_writer.h"

// Lays out one frame's nodes in the processed-primitive buffer and keeps the counters, material
// chains and id tables that go with them. qv_StartProcPrimFrame must come first, as it resets the
// cursor, limit, chains and counters. During the frame, space comes from qv_ReserveProcNode, runs
// are linked by qv_AppendToMeshDiffChain, and primitives are numbered by qv_AssignProcPrimID.
// qv_EndProcPrimFrame then closes the node list and the chains. All of this state is global, so
// frames cannot overlap.
qv_PipelineState gPipelineState = {};
int32_t gNextPrimID = kFirstPrimID;
int32_t gNextNonFlatID = kFirstNonFlatID;
int32_t gAlphaPrimCount = 0;
int32_t gPrimIDCount = 0;
int32_t gNonFlatIDCount = 0;
uint8_t* gProcPrimCursor = nullptr;
uint8_t* gProcPrimLimit = nullptr;
qv_ProjectedDot* gProjDotsCursor = nullptr;
qv_ProcShapeNode* gCurProcShape = nullptr;
qv_ProjectedDot* gCurShapeProjDots = nullptr;
int16_t gMatBatchCount = 0;
int32_t gMeshDiffChainCount = 0;

namespace {

constexpr int32_t kMaskIDs = 16;

// Offsets from the buffer's start: pointers past the buffer are never formed.
uintptr_t cursorOffset() { return static_cast<uintptr_t>(gProcPrimCursor - gProcPrimBuffer); }
uintptr_t limitOffset() { return static_cast<uintptr_t>(gProcPrimLimit - gProcPrimBuffer); }

}  // namespace

qv_MeshDiffNode*& qv_MeshDiffChainHead(int32_t chain) {
  return reinterpret_cast<qv_MeshDiffNode**>(gMasterMeshDiffStart)[chain];
}

// Holds the address of the pointer to fill next: the head while the chain is empty, otherwise the
// last node's nextInChain. Appending therefore needs no empty case.
qv_MeshDiffNode**& qv_MeshDiffChainLastLink(int32_t chain) {
  return reinterpret_cast<qv_MeshDiffNode***>(gMasterMeshDiffEnd)[chain];
}

qv_MaterialRun* qv_MaterialBatches() { return reinterpret_cast<qv_MaterialRun*>(gNextMatTab); }

bool qv_StartProcPrimFrame() {
  gProcPrimCursor = gProcPrimBuffer;
  gProcPrimLimit = gProcPrimBuffer;
  if (gProcPrimBuffer != nullptr) {
    const int32_t size = qv_AppPrefs.procPrimBufferSize;
    gProcPrimLimit = gProcPrimTag != nullptr ? gProcPrimTag : gProcPrimBuffer + (size > 0 ? size : 0);
  }
  // Chains 0 .. 2 (M + 1): M + 1 flat ones, M + 1 smooth ones, and the empty last one. The tables
  // hold 2 (maxMaterials + 2) entries; M is below maxMaterials.
  const int32_t highest = gHighestMaterialID < qv_AppPrefs.maxMaterials ? gHighestMaterialID : qv_AppPrefs.maxMaterials - 1;
  // With M = 3 this gives 9 chains: 0 to 3 flat, 4 to 7 smooth, and 8 empty.
  gMeshDiffChainCount = 2 * (highest + 1) + 1;
  for (int32_t c = 0; c < gMeshDiffChainCount; ++c) {
    qv_MeshDiffChainHead(c) = nullptr;
    qv_MeshDiffChainLastLink(c) = &qv_MeshDiffChainHead(c);
  }
  gNextPrimID = kFirstPrimID;
  gNextNonFlatID = kFirstNonFlatID;
  gAlphaPrimCount = 0;
  gProjDotsCursor = qv_ProjDotsBuffer();
  gCurProcShape = nullptr;
  const int32_t ids = qv_AppPrefs.maxProjPrims;
  for (int32_t id = 1; id <= kMaskIDs && id < ids; ++id) gIDtoComplexIDnPixelTab[id] = kComplexIDFlag | (id - 1);
  // Tested last, so chains and counters are valid for qv_EndProcPrimFrame even when this returns
  // false.
  if (gProcPrimBuffer == nullptr || limitOffset() < sizeof(qv_ProcEndNode)) {
    qv_Error(qv_PrimitiveBufferOverflow);
    return false;
  }
  return true;
}

void qv_EndProcPrimFrame() {
  // These are one past the last number given out, not totals: after three primitives gPrimIDCount
  // is 20.
  gPrimIDCount = gNextPrimID;
  gNonFlatIDCount = gNextNonFlatID;
  qv_WriteProcEnd();
  // Appending leaves the last node's nextInChain unset, so chains may be walked only after this
  // step.
  for (int32_t c = 0; c < gMeshDiffChainCount; ++c) *qv_MeshDiffChainLastLink(c) = nullptr;
}

// Returns unwritten space, so the caller must fill in tag and next. A 52-byte flat polygon takes
// 64 bytes and needs 80 free with the end node; on failure the cursor does not move.
uint8_t* qv_ReserveProcNode(uintptr_t size) {
  const uintptr_t stride = kProcNodeStride(size);
  // The node, and an end node after it, must lie below the limit.
  if (gProcPrimBuffer == nullptr || cursorOffset() + stride + sizeof(qv_ProcEndNode) > limitOffset()) {
    qv_Error(qv_PrimitiveBufferOverflow);
    return nullptr;
  }
  uint8_t* start = gProcPrimCursor;
  gProcPrimCursor = start + stride;
  return start;
}

void qv_WriteProcEnd() {
  if (gProcPrimBuffer == nullptr || cursorOffset() + sizeof(qv_ProcEndNode) > limitOffset()) return;
  // The cursor stays here, so the next reserved node takes the end node's place.
  new (gProcPrimCursor) qv_ProcEndNode{kProcTagEnd, 0, nullptr};
}

bool qv_CheckProcPrimTag() {
  if (qv_AppPrefs.memTagging == 0 || gProcPrimTag == nullptr) return true;
  uint32_t word;
  std::memcpy(&word, gProcPrimTag, sizeof word);
  if (word == qv_kMemTag) return true;
  qv_Error(qv_PrimitiveBufferOverflow);
  return false;
}

void qv_AppendToMeshDiffChain(int32_t chain, qv_MeshDiffNode* node) {
  *qv_MeshDiffChainLastLink(chain) = node;
  qv_MeshDiffChainLastLink(chain) = &node->nextInChain;
}

// The first primitive of a frame, if non-flat, gets id 17 and index 16, and entry 17 becomes
// 0x40000010. The translucent argument must be 0 or 1, because it is added to the count.
void qv_AssignProcPrimID(qv_ProcUniPrim* node, bool nonFlat, uint8_t translucent) {
  const int32_t id = gNextPrimID++;
  node->id = id;
  if (nonFlat) {
    const int32_t k = gNextNonFlatID++;
    gIDtoComplexIDnPixelTab[id] = kComplexIDFlag | k;
    gNonFlatIDtoProcPrimPtr[k] = node;
    gIDtoAlphaFlagTab[id] = translucent;
    gNonFlatIDtoAlphaFlagTab[k] = translucent;
    gAlphaPrimCount += translucent;
  } else {
    gIDtoComplexIDnPixelTab[id] = id;
    gIDtoAlphaFlagTab[id] = 0;
  }
}
