/*
 * Defines the pipeline's shared buffer pointers, which start null, and manages the size of one of
 * them, the processed-primitive buffer. A resize allocates the new block, releases the old one,
 * records the size and then places the tag word. That order matters, because the tag's offset is
 * computed from the recorded size and its address from the current buffer pointer.
 */
#include "engine/scene/pipeline_buffers.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"

qv_MemBlock* gEngineMemBlock = nullptr;
uint8_t* gProcPrimBuffer = nullptr;
uint8_t* gProcPrimTag = nullptr;
qv_Instance* gVisShapesTab = nullptr;
uint32_t* gProjDotsBuff = nullptr;
uint32_t* gProjDotsLimit = nullptr;
qv_Dot* gShapeRotDotBuff = nullptr;
int16_t* gTempSmoothVertexTab = nullptr;
float* gViewRotDotsBuff = nullptr;
int16_t* gCrossHairBuff = nullptr;
uint8_t* gDotIDToClipFlagsTab = nullptr;
uint32_t* gLightNormalTab = nullptr;
uint32_t* gNoBFCPolyNormalsTab = nullptr;
void** gLocalProcPrimTab = nullptr;
int32_t* gNormalToUsedNormalTab = nullptr;
int32_t* gIDtoComplexIDnPixelTab = nullptr;
uint8_t* gIDtoAlphaFlagTab = nullptr;
int16_t* gAlphaSpanList = nullptr;
void** gNonFlatIDtoProcPrimPtr = nullptr;
uint8_t* gNonFlatIDtoAlphaFlagTab = nullptr;
int32_t* gDotToPrimListTab = nullptr;
int32_t* gNextMatTab = nullptr;
int32_t* gMasterMeshDiffStart = nullptr;
int32_t* gMasterMeshDiffEnd = nullptr;
uint8_t* gCollisionBuffer = nullptr;
qv_ResizeableMem* gDotToPrimNodes = nullptr;
qv_ResizeableMem* gDotTwinTab = nullptr;

void placeProcPrimTag() {
  // Cleared before the checks, so that an early return leaves no address into a block that has
  // been released.
  gProcPrimTag = nullptr;
  const int32_t size = qv_AppPrefs.procPrimBufferSize;
  // A buffer under four bytes cannot hold the 32-bit tag word.
  if (qv_AppPrefs.memTagging == 0 || gProcPrimBuffer == nullptr || size < 4) return;
  gProcPrimTag = gProcPrimBuffer + qv_MemTagOffset(size, qv_AppPrefs.memTagPercentage);
  const uint32_t tag = qv_kMemTag;
  // Copied as bytes, so the tag's address need not be aligned.
  std::memcpy(gProcPrimTag, &tag, sizeof tag);
}

void qv_ResizeProcPrimBuffer(int32_t size) {
  QV_TRACE("qv_ResizeProcPrimBuffer");
  QV_REQUIRE_STARTED();
  // The new buffer first: when there is no memory for it, the old one stays in use.
  uint8_t* fresh = nullptr;
  qv_NewBuffer(fresh, size > 0 ? static_cast<size_t>(size) : 0, "gProcPrimBuffer");
  if (gErrorCode != 0) return;
  qv_ReleaseBuffer(gProcPrimBuffer, "gProcPrimBuffer");
  gProcPrimBuffer = fresh;
  qv_AppPrefs.procPrimBufferSize = size;
  placeProcPrimTag();
}
