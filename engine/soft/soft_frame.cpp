// The software rasterizer's frame pipeline and its own stages.
#include "engine/soft/soft_frame.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/color_port.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/pipeline_buffers.h"
#include "engine/scene/proc_prim.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "engine/soft/soft_fill.h"
#include "engine/soft/soft_filter.h"
#include "engine/soft/soft_float.h"
#include "engine/soft/soft_frame_setup.h"
#include "engine/soft/soft_lum_fog.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/soft_texture_plot.h"

// Runs the software rasterizer's frame, from bucketed edge crossings to pixels. Crossings sorted
// by column are regrouped by line, packed into the crossing buffer, filtered into visible spans
// and completed into the delta buffer that the plotting stages read. The stages communicate
// through the globals here and the shared work cursor, each taking its space behind what earlier
// stages left, so their order is fixed. qv_Soft_RasterizePrimitives drives them and stops at the
// first stage that reports an error or fails its checks.
int32_t* gCrossBufStart = nullptr;
int32_t* gSpanBuf = nullptr;
int32_t* gDeltaBuf = nullptr;
int32_t gMaxLineSpans = 0;
int32_t gSpanBufBytes = 0;

namespace {

constexpr uint32_t kFogMissing = 0xFFFFFFFFu;

uint32_t backgroundChannel(uint8_t value, int16_t packShift, int16_t lowBit) {
  // Reduces an 8-bit channel to the port's width and moves it into place. With packShift 11 and
  // lowBit 11, value 255 becomes 31 and then 0xF800; a packShift below 8 widens the value instead.
  const int32_t shift = packShift - 8;
  const uint32_t v = shift >= 0 ? uint32_t{value} >> shift : uint32_t{value} << -shift;
  return v << lowBit;
}

}  // namespace

void MakeFog(qv_ViewPort* vp) {
  QV_TRACE("MakeFog");
  const uint32_t start = static_cast<uint32_t>(vp->fogStart);
  const uint32_t end = static_cast<uint32_t>(vp->fogEnd);
  QV_REQUIRE_INT(start != kFogMissing, qv_illegalOrMissingFogStart, start, );
  QV_REQUIRE_INT(end != kFogMissing, qv_illegalOrMissingFogEnd, end, );
  // Brings start and end to the scale of 1 / depth. With yon = 65530, start 100 and end 356, s is
  // 100, range 256 and scale 1; a primitive with 1 / depth = 228 gets level 128.
  const float f = 65530.0f / vp->yon;
  const float s = static_cast<float>(start) * f;
  const float range = static_cast<float>(end) * f - s;
  const float scale = 256.0f / range;
  bool forced = false;
  for (qv_ProcNode* node = reinterpret_cast<qv_ProcNode*>(gProcPrimBuffer); node != nullptr; node = node->next) {
    if (node->tag == kProcTagEnd) break;
    if (node->tag == kProcTagShape) {
      const qv_Shape* shape = reinterpret_cast<qv_ProcShapeNode*>(node)->shape;
      // Applies to the primitives that follow, up to the next shape node, so the list order
      // matters. A forced primitive gets level 0, meaning no fog.
      forced = shape != nullptr && shape->depthMode == 1;
    } else if (node->tag == kProcTagPrim) {
      auto* prim = reinterpret_cast<qv_ProcUniPrim*>(node);
      uint16_t level = 0;
      if (!forced) {
        const float d = 1.0f / prim->depth - s;
        if (d >= range) {
          level = 256;
        } else if (d > 0.0f) {
          const int32_t rounded = qv_SoftRound(d * scale);
          // The clamp also catches the large negative number that qv_SoftRound returns for values
          // it cannot convert.
          level = static_cast<uint16_t>(rounded < 0 ? 0 : (rounded > 256 ? 256 : rounded));
        }
      }
      prim->fogLevel = level;
    } else if (node->tag != kProcTagMeshDiff) {
      break;
    }
  }
}

void ConvertBackgroundColor(qv_ViewPort* vp) {
  QV_TRACE("ConvertBackgroundColor");
  const qv_ColorPort* port = DaColorPort;
  QV_REQUIRE(port != nullptr, qv_ColorPortWasntSet, );
  uint32_t pixel = 0;
  for (int c = 0; c < 3; ++c) pixel |= backgroundChannel(vp->backColor[c], port->channelShifts[2 * c], port->channelShifts[2 * c + 1]);
  // Id 0 is the background for the filter and MakeDelta, so this entry must be set before either
  // runs.
  gIDtoComplexIDnPixelTab[0] = static_cast<int32_t>(pixel);
  vp->clearPixel = pixel;
}

void XtoYBucket() {
  QV_TRACE("XtoYBucket");
  const int32_t width = gPipelineState.width;
  const int32_t height = gPipelineState.height;
  // Each entry is pushed at the head of its line's list, so walking from right to left leaves the
  // lists in ascending column order. Entries at 9 and 5 are pushed in that order and read back as
  // 5, 9.
  for (int32_t x = width; x >= 0; --x) {
    uint32_t at = gXBucketTab[x];
    while (at != kSoftNoEntry) {
      XBucketEntry* e = qv_SoftEntry(at);
      // Saved first, because moving the entry to its line overwrites the link.
      const uint32_t next = e->next;
      const int32_t line = e->key >> 16;
      if (line >= 0 && line <= height) {
        e->next = gYBucketTab[line];
        gYBucketTab[line] = at;
        e->key = static_cast<int32_t>((static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(e->key) & 0xFFFF));
      }
      at = next;
    }
  }
}

void YBucketToSpanBuffer() {
  QV_TRACE("YBucketToSpanBuffer");
  gCrossBufStart = reinterpret_cast<int32_t*>(gWorkCursor);
  const int32_t height = gPipelineState.height;
  size_t largest = 16;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* lineStart = gWorkCursor;
    for (uint32_t at = gYBucketTab[y]; at != kSoftNoEntry;) {
      const XBucketEntry* e = qv_SoftEntry(at);
      auto* c = reinterpret_cast<Crossing*>(qv_SoftTake(sizeof(Crossing)));
      if (c == nullptr) return;
      c->id = static_cast<int16_t>(e->key & 0xFFFF);
      c->x = static_cast<int16_t>(e->key >> 16);
      c->ooz = e->ooz;
      at = e->next;
    }
    if (!CheckWorkBufferTag()) return;
    // Empty lines get a terminator too. The filter finds lines only by counting terminators, so a
    // missing one would shift all later lines.
    auto* c = reinterpret_cast<Crossing*>(qv_SoftTake(sizeof(Crossing)));
    if (c == nullptr) return;
    *c = Crossing{-1, 0, 0.0f};
    const size_t bytes = static_cast<size_t>(gWorkCursor - lineStart);
    if (bytes > largest) largest = bytes;
  }
  // Sizes the filter's per-line tables by the longest line, terminator included: 256 bytes give 18
  // entries. The starting value of 16 keeps the result at 3 or more.
  gMaxLineSpans = static_cast<int32_t>(largest / 16 + 2);
  gPrivateStatistics.level[1] = static_cast<int32_t>(gWorkCursor - reinterpret_cast<uint8_t*>(gCrossBufStart));
  qv_SoftAlignCursor();
}

void InitTexSegCnt() {
  QV_TRACE("InitTexSegCnt");
  // The counters are raised while the filter writes its pairs, so they must be zero before it
  // starts. The table's size limits the range.
  const int32_t end = gNonFlatIDCount < qv_AppPrefs.maxProjPrims ? gNonFlatIDCount : qv_AppPrefs.maxProjPrims;
  for (int32_t i = kFirstNonFlatID; i < end; ++i) gTexIDtoTexSegCntTab[i] = 0;
}

void CheckSpanBuffer() {
  QV_TRACE("CheckSpanBuffer");
  const int32_t* word = gSpanBuf;
  const int32_t* end = reinterpret_cast<const int32_t*>(gMainWorkEnd);
  for (int32_t y = 0; y < gPipelineState.height; ++y) {
    int64_t count = 0;
    while (word < end && *word != kSpanLineEnd) ++word, ++count;
    // A line must end before the work buffer does and hold whole pairs; an odd word count means
    // half a pair.
    QV_REQUIRE_INT(word < end && (count & 1) == 0, qv_ScreenBufferCorrupt, y, );
    ++word;
  }
}

void MakeDelta() {
  QV_TRACE("MakeNoDelta");
  gDeltaBuf = reinterpret_cast<int32_t*>(gWorkCursor);
  const int32_t background = gIDtoComplexIDnPixelTab[0];
  const int32_t width = gPipelineState.width;
  const int32_t* span = gSpanBuf;
  for (int32_t y = 0; y < gPipelineState.height; ++y) {
    size_t words = 0;
    while (span[words] != kSpanLineEnd) ++words;
    // The five extra words are a background pair at column 0, one at width, and the line end. In a
    // 320-column line, pairs at 40 and 90 become pairs at 0, 40, 90 and 320, so that each run, the
    // last included, finds its end in the next pair.
    auto* out = reinterpret_cast<int32_t*>(qv_SoftTake((words + 5) * 4));
    if (out == nullptr) return;
    out[0] = 0;
    out[1] = background;
    std::memcpy(out + 2, span, words * 4);
    out[words + 2] = width;
    out[words + 3] = background;
    out[words + 4] = kSpanLineEnd;
    span += words + 1;
    if (!CheckWorkBufferTag()) return;
  }
  gPrivateStatistics.level[3] = static_cast<int32_t>(gWorkCursor - reinterpret_cast<uint8_t*>(gDeltaBuf));
  qv_SoftAlignCursor();
}

void qv_Soft_RasterizePrimitives(qv_ViewPort* vp) {
  QV_TRACE("qv_Soft_RasterizePrimitives");
  QV_REQUIRE_PTRS(, vp);
  QV_REQUIRE(vp->state == kViewPortCreated, qv_ViewPortWasntNewed, );
  // An inactive view port or world is a normal case and returns without an error, unlike a missing
  // world.
  if (vp->active == 0) return;
  QV_REQUIRE(vp->world != nullptr, qv_MissingWorld, );
  if (vp->world->active == 0) return;
  if (vp->fogOn != 0) QV_CALL(MakeFog(vp), );
  QV_CALL(ConvertBackgroundColor(vp), );
  if (!qv_SoftStageChecks()) return;
  QV_CALL(XtoYBucket(), );
  if (!qv_SoftStageChecks()) return;
  QV_CALL(YBucketToSpanBuffer(), );
  if (!qv_SoftStageChecks()) return;
  if (DaColorPort != nullptr && DaColorPort->lumNFogCacheDirty != 0) QV_CALL(ResetLumNFogCache(DaColorPort), );
  QV_CALL(InitTexSegCnt(), );
  if (!qv_SoftStageChecks()) return;
  QV_CALL(PhilterSpans(), );
  if (!CheckWorkBufferTag()) return;
  // These optional checks must come before MakeDelta, which searches for line ends without a bound
  // and relies on well-formed lines.
  if (gSoftExtraChecks != 0) {
    QV_CALL(CheckSpanBuffer(), );
    QV_CALL(qv_CheckAllPointers(false), );
  }
  QV_CALL(MakeDelta(), );
  if (!qv_SoftStageChecks()) return;
  QV_CALL(DispatchNPlotTextures(), );
  if (!qv_SoftStageChecks()) return;
  QV_CALL(DrawFlatShadedViewPortAndAntiAlias(vp), );
  if (!qv_SoftStageChecks()) return;
  // Comes last, when the textured and flat stages have already put their pixels into the image.
  PlotAlphaSpans();
}
