// The software rasterizer's main work buffer, its guard word and the fixed tables.
#include "engine/soft/soft_work_buffers.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/proc_prim.h"

// Owns the memory the software rasterizer works in and hands out pieces of the main buffer. The
// layout allocates that buffer and the tables sized from the preferences, a resize replaces the
// main buffer alone, and the release gives everything back. In between, a frame moves gWorkCursor
// forward through the buffer, each carve being measured against the real end, while the stage
// check looks for a damaged guard word. The cursor is not set by the layout, and carving is
// refused while it is null.
uint8_t* gMainWorkBuffer = nullptr;
uint8_t* gMainWorkLimit = nullptr;
uint8_t* gMainWorkTag = nullptr;
uint8_t* gMainWorkEnd = nullptr;

int32_t* gTexIDtoTexSegCntTab = nullptr;
uint8_t* gTexIDtoTexSegGroupTab = nullptr;
uint32_t* gIDtoSegStart = nullptr;
int32_t* gIDtoSpanNbr = nullptr;
uint8_t* gTempLumTab = nullptr;
qv_ProjectedDot* gOffsetOrForceDepthDotsBuff = nullptr;
int32_t gOffsetDotsCapacity = 0;
int32_t* gVertexClipBuff[2] = {nullptr, nullptr};
int32_t gVertexClipCapacity = 0;

uint32_t* gXBucketTab = nullptr;
uint32_t* gYBucketTab = nullptr;
int32_t* gEdgeBlurLineBuff = nullptr;
int32_t* gZBuffIDTab = nullptr;
float* gZBuffZTab = nullptr;
float* gZBuffZTexel = nullptr;
int32_t gXBucketCap = -1;
int32_t gYBucketCap = -1;
int32_t gZBuffZTexelWidth = 0;

uint8_t* gWorkStart = nullptr;
uint8_t* gWorkCursor = nullptr;
uint8_t* gSpanDestBase = nullptr;
uint8_t gSoftMipMapping = 0;
uint8_t gSoftFogOn = 0;
float gSoftYon = 0.0f;

namespace {

constexpr size_t kTempLumTabBytes = 2048;
constexpr int32_t kClipStages = 6;

// A negative preference counts as 0; cast directly to size_t it would become a huge table size.
size_t ids() { return qv_AppPrefs.maxProjPrims > 0 ? static_cast<size_t>(qv_AppPrefs.maxProjPrims) : 0; }

// Limit mark and guard word of the buffer just allocated.
void placeGuard(int32_t size) {
  gMainWorkEnd = gMainWorkBuffer + size;
  const int32_t limit = qv_MemTagOffset(size, qv_AppPrefs.memTagPercentage);
  gMainWorkLimit = gMainWorkBuffer + limit;
  gMainWorkTag = nullptr;
  if (qv_AppPrefs.memTagging != 0) {
    // Rounding up can push the word past the end. With 1002 bytes and 100 percent the limit is 998
    // and the word would start at 1000, needing 1004 bytes, so none is placed and the tag stays
    // null, which the check takes as intact. With 1000 bytes it starts at 996 and just fits.
    const int32_t at = (limit + 3) & ~3;
    if (at + 4 <= size) {
      gMainWorkTag = gMainWorkBuffer + at;
      std::memcpy(gMainWorkTag, &kGuardWord, sizeof kGuardWord);
    }
  }
}

void allocateMain(int32_t size) {
  // Cleared before anything can fail, so that a refused size or a failed allocation leaves no
  // marks pointing into a released buffer.
  gMainWorkLimit = gMainWorkTag = gMainWorkEnd = nullptr;
  // Zero and negative sizes end here too, before the cast to size_t below could turn a negative
  // one into a huge request.
  if (size < 16) {
    qv_ErrorInt(qv_OutOfMemory, size);
    return;
  }
  QV_CALL(qv_NewBuffer(gMainWorkBuffer, static_cast<size_t>(size), "gMainWorkBuffer"), );
  placeGuard(size);
}

}  // namespace

void qv_Soft_LayoutMainWorkBuffer() {
  QV_TRACE("qv_Soft_ResizeMainWorkBuffer");
  QV_CALL(qv_CheckAllPointers(false), );
  // Buffers already held are released first (a second start must not lose them).
  if (gMainWorkBuffer != nullptr || gTexIDtoTexSegCntTab != nullptr) QV_CALL(qv_Soft_ReleaseWorkBuffers(), );
  QV_CALL(allocateMain(qv_AppPrefs.mainWorkBufferSize), );
  gXBucketCap = gYBucketCap = -1;
  const size_t n = ids();
  QV_CALL(qv_NewBuffer(gTexIDtoTexSegCntTab, n * 4, "gTexIDtoTexSegCntTab"), );
  // 12 bytes per id is the size of one TexSegGroup.
  QV_CALL(qv_NewBuffer(gTexIDtoTexSegGroupTab, n * 12, "gTexIDtoTexSegGroupTab"), );
  QV_CALL(qv_NewBuffer(gIDtoSegStart, n * 4, "gIDtoSegStart"), );
  QV_CALL(qv_NewBuffer(gIDtoSpanNbr, n * 4, "gIDtoSpanNbr"), );
  // This table holds plain indices, where 0 is a valid crossing, so "none" has to be -1 and must
  // be written out. gIDtoSegStart stores the index plus 1 and can use the zero it starts with.
  for (size_t i = 0; i < n; ++i) gIDtoSpanNbr[i] = -1;
  QV_CALL(qv_NewBuffer(gTempLumTab, kTempLumTabBytes, "gTempLumTab"), );
  // With 24 dots per polygon and 1000 per shape, each clip buffer gets 32 indices and the dot
  // buffer 1000 + 6 x 32 = 1192 dots.
  gVertexClipCapacity = (qv_AppPrefs.maxPolyDots > 0 ? qv_AppPrefs.maxPolyDots : 0) + 8;
  // Room behind the shape's dots for the dots one polygon's clipping adds (each stage at most one
  // per output vertex).
  gOffsetDotsCapacity = (qv_AppPrefs.maxShapeDots > 0 ? qv_AppPrefs.maxShapeDots : 0) + kClipStages * gVertexClipCapacity;
  QV_CALL(qv_NewBuffer(gOffsetOrForceDepthDotsBuff, static_cast<size_t>(gOffsetDotsCapacity) * sizeof(qv_ProjectedDot),
                       "gOffsetOrForceDepthDotsBuff"), );
  const size_t clipBytes = static_cast<size_t>(gVertexClipCapacity) * 4;
  QV_CALL(qv_NewBuffer(gVertexClipBuff[0], clipBytes, "gVertexClipBuff[0]"), );
  QV_CALL(qv_NewBuffer(gVertexClipBuff[1], clipBytes, "gVertexClipBuff[1]"), );
  gZBuffZTexel = nullptr;
  gZBuffZTexelWidth = 0;
  qv_CheckAllPointers(false);
}

void qv_Soft_ResizeMainWorkBuffer(int32_t newSize) {
  QV_TRACE_INT("qv_Soft_ResizeMainWorkBuffer", newSize);
  // The old block goes before the new one is requested, so the two never exist together and no
  // contents are carried over. Pointers and list offsets taken earlier, gWorkCursor included, have
  // to be set again before use.
  if (gMainWorkBuffer != nullptr) qv_ReleaseBuffer(gMainWorkBuffer, "gMainWorkBuffer");
  gMainWorkLimit = gMainWorkTag = gMainWorkEnd = nullptr;
  // Stored before the allocation, so the preference keeps the new size even when that fails.
  qv_AppPrefs.mainWorkBufferSize = newSize;
  allocateMain(newSize);
}

void qv_Soft_ReleaseWorkBuffers() {
  QV_TRACE("qv_Soft_ReleaseWorkBuffers");
  QV_CALL(qv_ReleaseBuffer(gMainWorkBuffer, "gMainWorkBuffer"), );
  gMainWorkLimit = gMainWorkTag = gMainWorkEnd = nullptr;
  // A null cursor makes qv_SoftRoom refuse every carve until a new start is set.
  gWorkStart = gWorkCursor = nullptr;
  QV_CALL(qv_ReleaseBuffer(gXBucketTab, "gXBucketTab"), );
  QV_CALL(qv_ReleaseBuffer(gYBucketTab, "gYBucketTab"), );
  QV_CALL(qv_ReleaseBuffer(gEdgeBlurLineBuff, "gEdgeBlurLineBuff"), );
  QV_CALL(qv_ReleaseBuffer(gZBuffIDTab, "gZBuffIDTab"), );
  QV_CALL(qv_ReleaseBuffer(gZBuffZTab, "gZBuffZTab"), );
  gXBucketCap = gYBucketCap = -1;
  if (gZBuffZTexel != nullptr) QV_CALL(qv_ReleaseBuffer(gZBuffZTexel, "gZBuffZTexel"), );
  gZBuffZTexelWidth = 0;
  QV_CALL(qv_ReleaseBuffer(gTexIDtoTexSegCntTab, "gTexIDtoTexSegCntTab"), );
  QV_CALL(qv_ReleaseBuffer(gTexIDtoTexSegGroupTab, "gTexIDtoTexSegGroupTab"), );
  QV_CALL(qv_ReleaseBuffer(gIDtoSegStart, "gIDtoSegStart"), );
  QV_CALL(qv_ReleaseBuffer(gIDtoSpanNbr, "gIDtoSpanNbr"), );
  QV_CALL(qv_ReleaseBuffer(gTempLumTab, "gTempLumTab"), );
  QV_CALL(qv_ReleaseBuffer(gOffsetOrForceDepthDotsBuff, "gOffsetOrForceDepthDotsBuff"), );
  gOffsetDotsCapacity = 0;
  QV_CALL(qv_ReleaseBuffer(gVertexClipBuff[0], "gVertexClipBuff[0]"), );
  QV_CALL(qv_ReleaseBuffer(gVertexClipBuff[1], "gVertexClipBuff[1]"), );
  gVertexClipCapacity = 0;
}

bool CheckWorkBufferTag() {
  if (qv_AppPrefs.memTagging == 0 || gMainWorkTag == nullptr) return true;
  uint32_t word;
  std::memcpy(&word, gMainWorkTag, sizeof word);
  if (word == kGuardWord) return true;
  return qv_Error(qv_MainWorkBufferOverflow);
}

bool qv_SoftRoom(size_t bytes) {
  // The request is compared with the bytes left instead of being added to the cursor, so a huge
  // count cannot wrap the address. The measure is gMainWorkEnd, not the limit mark, which leaves
  // the reserve usable.
  if (gMainWorkBuffer == nullptr || gWorkCursor == nullptr ||
      bytes > static_cast<size_t>(gMainWorkEnd - gWorkCursor)) {
    return qv_Error(qv_MainWorkBufferOverflow);
  }
  return true;
}

uint8_t* qv_SoftTake(size_t bytes) {
  // On failure the cursor has not moved. The piece starts exactly at the cursor, so a stage that
  // needs alignment calls qv_SoftAlignCursor first.
  if (!qv_SoftRoom(bytes)) return nullptr;
  uint8_t* start = gWorkCursor;
  gWorkCursor += bytes;
  return start;
}

void qv_SoftAlignCursor() {
  if (gWorkCursor == nullptr) return;
  const uintptr_t at = reinterpret_cast<uintptr_t>(gWorkCursor);
  // An address ending in 0x09 moves up to 0x10, and one already on a multiple of 16 stays.
  const uintptr_t aligned = (at + 15) & ~uintptr_t{15};
  const uintptr_t end = reinterpret_cast<uintptr_t>(gMainWorkEnd);
  // Stopping at the end keeps gMainWorkEnd - gWorkCursor from going negative, which qv_SoftRoom
  // would read as an enormous amount of room.
  gWorkCursor += (aligned <= end ? aligned : end) - at;
}

bool qv_SoftStageChecks() {
  if (!CheckWorkBufferTag()) return false;
  qv_CheckAllPointers(false);
  // The outcome of the block check is read from gErrorCode, so an error still set from earlier
  // work also gives false.
  return gErrorCode == 0;
}
