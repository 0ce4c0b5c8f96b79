// Per-view-port tables and the frame set-up of the software rasterizer.
#include "engine/soft/soft_frame_setup.h"

#include <cstring>
#include <initializer_list>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/viewport.h"
#include "engine/soft/soft_work_buffers.h"

// Sizes the per-column and per-line tables for a view port and resets them at the start of a
// frame. The view-port check rebuilds the tables when they are too small or the visibility mode
// changed, then reloads the pipeline globals when the geometry changed. The frame set-up rewinds
// the work cursor, empties the buckets and links in the active masks; it runs the check itself
// when the tables do not fit. Bucket entries live in the work buffer and are chained by offset, so
// rewinding the cursor without emptying the bucket heads would leave stale chains.
uint8_t gSoftExtraChecks = 0;

namespace {

constexpr int32_t kMaskCount = 16;

void releaseViewTables() {
  qv_ReleaseBuffer(gXBucketTab, "gXBucketTab");
  qv_ReleaseBuffer(gYBucketTab, "gYBucketTab");
  qv_ReleaseBuffer(gEdgeBlurLineBuff, "gEdgeBlurLineBuff");
  qv_ReleaseBuffer(gZBuffIDTab, "gZBuffIDTab");
  qv_ReleaseBuffer(gZBuffZTab, "gZBuffZTab");
  // The full-frame 1/z table is made only in visibility mode 2, so it can be null while the others
  // exist.
  if (gZBuffZTexel != nullptr) qv_ReleaseBuffer(gZBuffZTexel, "gZBuffZTexel");
  gZBuffZTexelWidth = 0;
}

void buildViewTables(int32_t w, int32_t h, int16_t visibilityMode) {
  if (gXBucketCap != -1) releaseViewTables();
  gXBucketCap = w;
  gYBucketCap = h;
  // A negative size becomes 0 first, since its conversion to size_t would wrap to a huge count.
  const size_t cw = w > 0 ? static_cast<size_t>(w) : 0;
  const size_t ch = h > 0 ? static_cast<size_t>(h) : 0;
  QV_CALL(qv_NewBuffer(gXBucketTab, cw * 4, "gXBucketTab"), );
  QV_CALL(qv_NewBuffer(gYBucketTab, ch * 4, "gYBucketTab"), );
  // Two words per column: a view port 320 wide gives w = 322, so 2576 bytes here against 1288 for
  // a one-word table.
  QV_CALL(qv_NewBuffer(gEdgeBlurLineBuff, cw * 8, "gEdgeBlurLineBuff"), );
  QV_CALL(qv_NewBuffer(gZBuffIDTab, cw * 4, "gZBuffIDTab"), );
  QV_CALL(qv_NewBuffer(gZBuffZTab, cw * 4, "gZBuffZTab"), );
  if (visibilityMode == 2) {
    QV_CALL(qv_NewBuffer(gZBuffZTexel, cw * ch * 4, "gZBuffZTexel"), );
    gZBuffZTexelWidth = w;
  }
}

// One mask's runs into the X buckets as primitive id `id`.
void insertMask(const qv_ViewPort* vp, const qv_Mask& mask, int32_t id, float ooz) {
  QV_REQUIRE(mask.state == kMaskInitialised, qv_MaskWasntInitialized, );
  QV_REQUIRE(mask.runs != nullptr, qv_MissingMaskPtr, );
  // A run list with a known size is read no further than that size.
  const int64_t maxTriples = mask.runsSize >= 0 ? mask.runsSize / 12 : INT64_MAX;
  const int32_t width = vp->width;
  const int32_t* run = mask.runs;
  for (int64_t t = 0; run[0] != kMaskRunsEnd && t < maxTriples; ++t, run += 3) {
    int64_t y = int64_t{run[0]} + mask.offsetY - vp->y;
    if (y < 0 || y > vp->height) continue;
    if (vp->softFlag2 != 0) {
      if (y & 1) continue;
      y /= 2;
    }
    int64_t x0 = int64_t{run[1]} + mask.offsetX - vp->x;
    int64_t x1 = int64_t{run[2]} + mask.offsetX - vp->x;
    // Clamping keeps x a valid index of the bucket table. With width 320 a run from -10 to 50
    // becomes 0 to 50, and one from 330 to 400 becomes two entries in column 320, an empty run.
    x0 = x0 < 0 ? 0 : (x0 > width ? width : x0);
    x1 = x1 < 0 ? 0 : (x1 > width ? width : x1);
    const int32_t key = static_cast<int32_t>((y << 16) | id);
    for (const int64_t x : {x0, x1}) {
      auto* entry = reinterpret_cast<XBucketEntry*>(qv_SoftTake(sizeof(XBucketEntry)));
      if (entry == nullptr) return;
      // The entry goes to the head of its column's list, so later entries are met first.
      entry->next = gXBucketTab[x];
      entry->ooz = ooz;
      entry->key = key;
      gXBucketTab[x] = qv_SoftOffset(entry);
    }
  }
}

}  // namespace

bool qv_Soft_CheckViewPortChanged(qv_ViewPort* vp) {
  QV_TRACE("qv_Soft_CheckViewPortChanged");
  QV_REQUIRE_PTRS(false, vp);
  QV_REQUIRE(vp->state == kViewPortCreated, qv_ViewPortWasntNewed, false);
  if (vp->active == 0) return false;
  QV_CALL(qv_CheckAllPointers(false), false);
  QV_TRACE("qv_Soft_CheckViewPortChanged2");
  const int32_t w = vp->width + 2;
  const int32_t h = vp->height + 2;
  if (vp->passMode != vp->lastPassMode || w > gXBucketCap || h > gYBucketCap) {
    vp->lastPassMode = vp->passMode;
    QV_CALL(buildViewTables(w, h, vp->passMode), false);
  }
  QV_CALL(qv_CheckAllPointers(false), false);
  if (vp->changed != 0 || vp->width != vp->lastWidth || vp->height != vp->lastHeight || vp->x != vp->lastLeft ||
      vp->y != vp->lastTop || vp->lineMode != vp->lastLineMode) {
    // A refused size leaves the last-seen values and the changed flag untouched, so the next call
    // tests it again.
    QV_REQUIRE_INT(vp->width >= 1, qv_illegalViewPortWidth, vp->width, false);
    QV_REQUIRE_INT(vp->height >= 1, qv_illegalViewPortHeight, vp->height, false);
    vp->lastWidth = vp->width;
    vp->lastHeight = vp->height;
    vp->lastLeft = vp->x;
    vp->lastTop = vp->y;
    vp->lastLineMode = vp->lineMode;
    QV_CALL(qv_SetViewPortGlobals(vp), false);
    vp->changed = 0;
  }
  QV_TRACE("qv_Soft_CheckViewPortChanged end");
  return true;
}

bool qv_Soft_SetupRasterizerGlobals(qv_ViewPort* vp) {
  QV_TRACE("qv_Soft_SetupRasterizerGlobals");
  QV_REQUIRE_PTRS(false, vp);
  // The tables must hold this view port (the engine checks it first; a caller that did not is helped).
  if (gXBucketTab == nullptr || vp->width + 2 > gXBucketCap || vp->height + 2 > gYBucketCap) {
    QV_CALL(qv_Soft_CheckViewPortChanged(vp), false);
    // The check returns false without an error for an inactive view port, so the table may still
    // be null here.
    QV_REQUIRE(gXBucketTab != nullptr, qv_ViewPortWasntNewed, false);
  }
  gSpanDestBase = vp->workImage;
  gSoftMipMapping = vp->softFlag;
  gSoftFogOn = vp->fogOn;
  gSoftYon = vp->yon;
  gWorkStart = gWorkCursor = nullptr;
  if (gMainWorkBuffer != nullptr) {
    gWorkCursor = gMainWorkBuffer;
    qv_SoftAlignCursor();
    // Taken after the alignment, so the bytes used are later counted without the padding.
    gWorkStart = gWorkCursor;
  }

  QV_TRACE("InitBuckets");
  const int32_t width = gPipelineState.width;
  const int32_t height = gPipelineState.height;
  const int32_t xs = width + 1 < gXBucketCap ? width + 1 : gXBucketCap;
  const int32_t ys = height + 1 < gYBucketCap ? height + 1 : gYBucketCap;
  if (xs > 0) std::memset(gXBucketTab, 0xFF, static_cast<size_t>(xs) * 4);
  if (ys > 0) std::memset(gYBucketTab, 0xFF, static_cast<size_t>(ys) * 4);
  if (qv_AppPrefs.maxProjPrims > 0) std::memset(gIDtoSegStart, 0, static_cast<size_t>(qv_AppPrefs.maxProjPrims) * 4);
  QV_CALL(qv_CheckAllPointers(false), false);

  QV_TRACE("InsertMask");
  const float ooz = 65530.0f / vp->yon;
  for (int32_t i = 0; i < kMaskCount; ++i) {
    const qv_Mask& mask = vp->masks[i];
    if (mask.active == 0) continue;
    // Ids start at 1 because id 0 belongs to the background.
    QV_CALL(insertMask(vp, mask, i + 1, ooz), false);
  }
  return qv_SoftStageChecks();
}
