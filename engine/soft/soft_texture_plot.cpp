// Stages 11 and 13 of the software frame: segment lists, opaque textured primitives, translucent
// ones far to near, and the blend globals (soft_texture_plot.h).
#include "engine/soft/soft_texture_plot.h"

#include <algorithm>
#include <cstring>

#include "engine/base/driver_procs.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/sort.h"
#include "engine/scene/color_port.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/pipeline_buffers.h"
#include "engine/scene/proc_prim.h"
#include "engine/soft/soft_frame.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_loop_common.h"

// Turns the frame's delta buffer into one segment list per textured primitive, then draws the
// lists. DispatchNPlotTextures reserves room in the main work buffer from earlier counts, walks
// the delta buffer, ends the lists, draws the opaque ones and stores the translucent ones as sort
// entries. PlotAlphaSpans sorts and draws those entries, so it must run after it in the same
// frame, with gAlphaTexCount telling it whether there are any. The blend globals are reloaded from
// the current port before drawing starts.
uint32_t gPackedColorMask = 0;
uint32_t gRedMask = 0, gGreenMask = 0, gBlueMask = 0;
uint32_t gGreenMaskHigh = 0;
uint32_t gRedCarry = 0, gGreenCarry = 0, gBlueCarry = 0;
uint32_t gHalfMask = 0;
int32_t gAlphaTexCount = 0;
SoftLoopRecorder gSoftLoopRecorder = nullptr;

namespace {

TexSegGroup* groupOf(int32_t nonFlatId) {
  return reinterpret_cast<TexSegGroup*>(gTexIDtoTexSegGroupTab) + nonFlatId;
}

bool isAlphaValue(int32_t value) {
  // The lower bound is tested before the flag is subtracted, so the id used as a table index
  // cannot come from an untextured value.
  if (value == kNoDrawValue || value < kFirstTexturedValue) return false;
  const int32_t id = value - kComplexIDFlag;
  return id < qv_AppPrefs.maxNonFlatPrims && gNonFlatIDtoAlphaFlagTab[id] != 0;
}

// Appends an entry to a list; the room was counted in step 2 (gTexIDtoTexSegCntTab), and a list never
// writes into the next one's.
bool append(int32_t nonFlatId, int16_t y, int16_t x, int16_t count) {
  TexSegGroup* group = groupOf(nonFlatId);
  // Positions are byte offsets from gMainWorkBuffer, at 6 bytes an entry: first = 1200 with a
  // count of 3 gives end = 1218, and a fourth entry is refused.
  const uint32_t end = group->first + 6u * static_cast<uint32_t>(gTexIDtoTexSegCntTab[nonFlatId]);
  if (group->cursor >= end) return qv_Error(qv_MainWorkBufferOverflow);
  const TexSegment entry{y, x, count};
  std::memcpy(gMainWorkBuffer + group->cursor, &entry, sizeof entry);
  group->cursor += 6;
  return true;
}

// Non-flat ids of this frame that the per-id tables hold.
int32_t nonFlatEnd() { return std::min(gNonFlatIDCount, qv_AppPrefs.maxProjPrims); }

bool usableNonFlat(int32_t value) {
  return value != kNoDrawValue && value >= kFirstTexturedValue && value - kComplexIDFlag < nonFlatEnd();
}

// Step 3: the delta buffer's textured runs and translucent points into the lists.
bool walkDeltaBuffer() {
  // A row is a series of (x, value) pairs ended by a negative x. A value holds until the next
  // pair's x, so a row's last pair closes a run but starts none.
  int32_t* p = gDeltaBuf;
  for (int32_t y = 0; y < gPipelineState.height; ++y) {
    int32_t x = p[0];
    int32_t v = p[1];
    if (x >= 0 && isAlphaValue(v)) {
      if (usableNonFlat(v) && !append(v - kComplexIDFlag, static_cast<int16_t>(y), static_cast<int16_t>(x), 0)) {
        return false;
      }
      // Clearing v keeps the translucent point from starting an opaque run. x still holds the old
      // position, so the step past this pair below is taken although p[0] has changed.
      p[0] = kConsumedX;
      v = kNoDrawValue;
    }
    if (x >= 0) p += 2;
    for (; p[0] >= 0; p += 2) {
      const int32_t g = p[0];
      const int32_t h = p[1];
      if (isAlphaValue(h)) {
        if (usableNonFlat(h) && !append(h - kComplexIDFlag, static_cast<int16_t>(y), static_cast<int16_t>(g), 0)) {
          return false;
        }
        p[0] = kConsumedX;
        // x and v stay as they were, so the opaque run continues beneath the point: pairs at 0
        // (opaque), 3 (translucent) and 8 give one point at 3 and one run of 8 pixels from 0.
        continue;
      }
      if (usableNonFlat(v) && x < g) {
        const int32_t id = v - kComplexIDFlag;
        if (!append(id, static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(g - x))) return false;
        groupOf(id)->total += g - x;
      }
      x = g;
      v = h;
    }
    // Steps over the single end value to the next row's first pair.
    ++p;
  }
  return true;
}

}  // namespace

void SetupBlendGlobals16() {
  const qv_ColorPort* port = DaColorPort;
  if (port == nullptr) return;
  gPackedColorMask = port->splitMask;
  gRedMask = port->redMask;
  gGreenMask = port->greenMask;
  gBlueMask = port->blueMask;
  // Green is kept in the upper half, apart from red and blue, so its carry has room.
  gGreenMaskHigh = gGreenMask << 16;
  const auto carry = [port](int c, int extra) {
    return uint32_t{1} << (port->channelShifts[2 * c + 1] + port->channelBits[c] + extra);
  };
  // A carry is the bit just above its channel. For green with a shift of 5 and 6 bits it is 1 <<
  // (5 + 6 + 16), bit 27.
  gRedCarry = carry(0, 0);
  gGreenCarry = carry(1, 16);
  gBlueCarry = carry(2, 0);
  gHalfMask = port->halfMask;
}

void DispatchNPlotTextures() {
  QV_TRACE("DispatchNPlotTextures");
  gAlphaTexCount = 0;
  if (gNonFlatIDCount <= kFirstNonFlatID || gDeltaBuf == nullptr) return;
  QV_REQUIRE(gMainWorkBuffer != nullptr, qv_MainWorkBufferOverflow, );
  // Step 2: each list's room, from the filter's counts.
  qv_SoftAlignCursor();
  uint8_t* position = gWorkCursor;
  for (int32_t i = kFirstNonFlatID; i < nonFlatEnd(); ++i) {
    const int32_t count = gTexIDtoTexSegCntTab[i];
    // Room for the counted entries and two end entries: a pair list of an odd number of points still
    // ends with a whole pair of y = -1.
    const size_t bytes = 6u * static_cast<size_t>(count) + 12u;
    // A list must start below the limit but may extend past it, as far as the buffer's end.
    QV_REQUIRE(position < gMainWorkLimit && static_cast<size_t>(gMainWorkEnd - position) >= bytes,
               qv_MainWorkBufferOverflow, );
    TexSegGroup* group = groupOf(i);
    group->cursor = group->first = qv_SoftOffset(position);
    group->total = 0;
    position += bytes;
    if (count > 0 && gNonFlatIDtoAlphaFlagTab[i] != 0) ++gAlphaTexCount;
  }
  gPrivateStatistics.level[4] = static_cast<int32_t>(position - gWorkCursor);
  // The shared cursor moves only once all lists have fitted.
  gWorkCursor = position;
  if (!walkDeltaBuffer()) return;
  // Step 4: every list ends with y = -1.
  for (int32_t i = kFirstNonFlatID; i < nonFlatEnd(); ++i) {
    const TexSegment end[2] = {{-1, 0, 0}, {-1, 0, 0}};
    // The group's cursor is not advanced over the end entries, so cursor == first still means an
    // empty list below.
    std::memcpy(gMainWorkBuffer + groupOf(i)->cursor, end, sizeof end);
  }
  qv_CallVRAMAccessProc(1);
  SetupBlendGlobals16();
  if (!qv_ResizeSortBuffer(gAlphaTexCount)) {
    qv_RecallVRAMAccessProc();
    return;
  }
  int32_t collected = 0;
  for (int32_t m = kFirstNonFlatID; m < nonFlatEnd(); ++m) {
    const TexSegGroup* group = groupOf(m);
    if (group->cursor == group->first) continue;
    if (gNonFlatIDtoAlphaFlagTab[m] != 0) {
      if (collected < gAlphaTexCount) {
        const auto* node = static_cast<const qv_ProcUniPrim*>(gNonFlatIDtoProcPrimPtr[m]);
        gSortEntries[collected] = qv_SortEntry{node->depth, m};
      }
      // Counted even when the entry was not stored, so that a surplus shows up in the check after
      // the loop.
      ++collected;
      continue;
    }
    PlotTexture16bitDest(m);
    // Leaves the loop rather than the function, because the recall below must still pair with the
    // access call.
    if (gErrorCode != 0) break;
  }
  if (gErrorCode == 0 && collected != gAlphaTexCount) qv_ErrorInt(qv_illegalAlphaToSortCount, collected);
  qv_RecallVRAMAccessProc();
}

void PlotAlphaSpans() {
  QV_TRACE("PlotAlphaSpans");
  if (gNonFlatIDCount <= kFirstNonFlatID || gAlphaTexCount == 0) return;
  if (DaColorPort == nullptr || DaColorPort->depth != 16) return;
  // Sorting comes before the access call, so an error here can return without a recall.
  qv_SortBuffer();
  QV_RETURN_IF_ERROR();
  qv_CallVRAMAccessProc(1);
  for (int32_t i = 0; i < gSortCount && gErrorCode == 0; ++i) PlotTexture16bitDest(gSortEntries[i].value);
  qv_RecallVRAMAccessProc();
}
