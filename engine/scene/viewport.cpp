/*
 * Prepares view-port records for rendering and builds the run lists of their drawing masks. A view
 * port moves through its states in order: initialising fills in defaults, creation checks what the
 * caller supplied and computes the clear pixel, and release only resets the state. Creation
 * depends on the current colour port and finishes by handing the record to the renderer's change
 * check. Masks write into storage owned by the caller: runs come either from a pixel image or from
 * joining two existing masks, and both ways share the same bounds-checked append helpers.
 */
#include "engine/scene/viewport.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/scene/color_port.h"
#include "engine/scene/world.h"

namespace {

// backColor packed into the current colour port's 16-bit format: each channel byte shifted right by
// 8 minus the channel's width and left to the channel's lowest bit.
uint32_t packClearPixel(const qv_ViewPort* viewPort, const qv_ColorPort* port) {
  uint32_t pixel = 0;
  for (int c = 0; c < 3; ++c) {
    // A first shift of 11 means 5 bits: with a low bit of 11, a channel value of 255 becomes 255
    // >> 3 = 31 and lands as 0xF800. Alpha takes no part.
    const int width = 16 - port->channelShifts[2 * c];
    const int lowBit = port->channelShifts[2 * c + 1];
    uint32_t value = viewPort->backColor[c];
    value = width <= 8 ? value >> (8 - width) : value << (width - 8);
    pixel |= value << lowBit;
  }
  return pixel;
}

void initMaskFields(qv_Mask* mask) {
  mask->active = 1;
  mask->secondFlag = 1;
  mask->runs = nullptr;
  mask->runsSize = -1;
  mask->offsetX = 0;
  mask->offsetY = 0;
  mask->flag = 0;
  mask->valueA = -1;
  mask->valueB = -1;
  mask->state = kMaskInitialised;
}

// Appends one value to a mask's run list; 420 when it would reach runsSize (the list always keeps
// room for the end value after it).
bool putRunValue(qv_Mask* mask, int32_t& index, int32_t value) {
  const int64_t end = (static_cast<int64_t>(index) + 1) * static_cast<int64_t>(sizeof(int32_t));
  // With 16 bytes, indices 0 to 2 pass (ends 4, 8, 12) and index 3 is refused, leaving the last
  // slot for the end value.
  if (end >= mask->runsSize) return qv_Error(qv_MaskOverflow);
  mask->runs[index++] = value;
  return true;
}

bool putRunEnd(qv_Mask* mask, int32_t& index) {
  const int64_t end = (static_cast<int64_t>(index) + 1) * static_cast<int64_t>(sizeof(int32_t));
  // Unlike putRunValue, this may use the very last slot, hence > and not >=.
  if (end > mask->runsSize) return qv_Error(qv_MaskOverflow);
  mask->runs[index++] = kMaskRunsEnd;
  return true;
}

// Appends the runs of one mask, adding its offsets to the row and to both x values. Nothing is
// clipped, so moved runs can have negative coordinates.
bool copyRuns(const qv_Mask* from, qv_Mask* out, int32_t& index) {
  for (const int32_t* run = from->runs; run[0] != kMaskRunsEnd; run += 3) {
    if (!putRunValue(out, index, run[0] + from->offsetY)) return false;
    if (!putRunValue(out, index, run[1] + from->offsetX)) return false;
    if (!putRunValue(out, index, run[2] + from->offsetX)) return false;
  }
  return true;
}

}  // namespace

void qv_InitViewPort(qv_ViewPort* viewPort) {
  QV_TRACE("qv_InitViewPort");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, viewPort);
  // These two fields are read before the record is cleared: softFlag2 is always put back,
  // clientData only when the preference allows it.
  const uintptr_t clientData = viewPort->clientData;
  const uint8_t softFlag2 = viewPort->softFlag2;
  std::memset(static_cast<void*>(viewPort), 0, sizeof *viewPort);
  viewPort->softFlag2 = softFlag2;
  if (qv_AppPrefs.clearClientPointers == 0) viewPort->clientData = clientData;
  viewPort->active = 1;
  viewPort->width = -1;
  viewPort->height = -1;
  viewPort->rowBytes = -1;
  viewPort->fieldOfView = 16384;
  viewPort->centerX = kViewPortCenterAuto;
  viewPort->centerY = kViewPortCenterAuto;
  viewPort->aspectX = 100;
  viewPort->aspectY = 100;
  viewPort->hither = 10.0f;
  viewPort->yon = 20000.0f;
  viewPort->backColor[3] = 255;
  viewPort->workBufferSize = 102400;
  viewPort->backFaceCulling = 1;
  viewPort->fogStart = -1;
  viewPort->fogEnd = -1;
  viewPort->spareValue = 64;
  viewPort->frustumCulling = 1;
  viewPort->lastWidth = viewPort->lastHeight = viewPort->lastLeft = viewPort->lastTop = -1;
  viewPort->lastLineMode = viewPort->lastPassMode = -1;
  for (qv_Mask& mask : viewPort->masks) {
    qv_InitMask(&mask);
    QV_RETURN_IF_ERROR();
    // qv_InitMask switches a mask on, so each one is switched off again here; a new view port
    // starts with no active mask.
    mask.active = 0;
  }
  // Set last: if a mask fails to initialise, the state stays 0 from the clearing and
  // qv_NewViewPort refuses the record.
  viewPort->state = kViewPortInitialised;
}

// The requirements are all tested before the first write, so a refused view port keeps its state
// and can be corrected and passed in again.
void qv_NewViewPort(qv_ViewPort* viewPort) {
  QV_TRACE("qv_NewViewPort");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, viewPort);
  QV_REQUIRE(viewPort->state == kViewPortInitialised, qv_ViewPortWasntInitialized, );
  QV_REQUIRE(viewPort->world != nullptr, qv_MissingWorld, );
  QV_REQUIRE(viewPort->world->state == kWorldCreated, qv_WorldWasntNewed, );
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, );
  QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, );
  QV_REQUIRE(qv_AppPrefs.rendererKind != qv_kRendererSoftware || viewPort->imageBuffer != nullptr,
             qv_MissingImageBuffer, );
  QV_REQUIRE_INT(viewPort->width >= 1, qv_illegalOrMissingViewPortWidth, viewPort->width, );
  QV_REQUIRE_INT(viewPort->height >= 1, qv_illegalOrMissingViewPortHeight, viewPort->height, );
  QV_REQUIRE(viewPort->rowBytes != -1, qv_MissingRowBytes, );
  viewPort->clearPixel = packClearPixel(viewPort, DaColorPort);
  // Stores the opposite of softFlag (0 gives 1, non-zero gives 0), so the value recorded as
  // applied differs from the requested one at first.
  viewPort->softFlagApplied3Dfx = viewPort->softFlag == 0 ? 1 : 0;
  viewPort->state = kViewPortCreated;
  viewPort->changed = 1;
  // The state is already 34 here, so an error from this call is reported without this function
  // setting it back.
  QV_CALL(qv_CheckViewPortChanged(viewPort), );
}

// Frees nothing and keeps the other fields. The record must go through qv_InitViewPort again
// before qv_NewViewPort accepts it.
void qv_ReleaseViewPort(qv_ViewPort* viewPort) {
  QV_TRACE("qv_ReleaseViewPort");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, viewPort);
  QV_REQUIRE(viewPort->state == kViewPortCreated, qv_ViewPortWasntNewed, );
  viewPort->state = kViewPortReleased;
}

// The clear pixel is a stored copy, so call this after changing backColor or the current colour
// port of a created view port.
void qv_SetViewPortClearPixel(qv_ViewPort* viewPort) {
  QV_TRACE("qv_SetViewPortClearPixel");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, viewPort);
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, );
  QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, );
  viewPort->clearPixel = packClearPixel(viewPort, DaColorPort);
}

// Drops the runs pointer without freeing it; attach the storage and its size after this call, not
// before.
void qv_InitMask(qv_Mask* mask) {
  QV_TRACE("qv_InitMask");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, mask);
  initMaskFields(mask);
}

void qv_MakeMaskFromPixels(qv_Mask* mask, const uint8_t* bytes, int32_t width, int32_t height, int32_t rowStep,
                           uint8_t key) {
  QV_TRACE("qv_MakeMaskFromPixels");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, mask, bytes);
  QV_REQUIRE(mask->state == kMaskInitialised, qv_MaskWasntInitialized, );
  QV_REQUIRE(mask->runs != nullptr, qv_MissingMaskPtr, );
  QV_REQUIRE(mask->runsSize != -1, qv_MissingMaskSize, );
  int32_t index = 0;
  const uint8_t* row = bytes;
  for (int32_t r = 0; r < height; ++r, row += rowStep) {
    int32_t x = 0;
    // Each pass skips key bytes, then takes one run of other bytes. With key 0, the row 0 0 7 7 0
    // 7 gives x pairs (2, 4) and (5, 6); a row of key bytes alone gives none.
    while (x < width) {
      while (x < width && row[x] == key) ++x;
      if (x >= width) break;
      const int32_t first = x;
      while (x < width && row[x] != key) ++x;
      // On overflow the list is left without its end value, so the mask must not be read after the
      // error.
      if (!putRunValue(mask, index, r) || !putRunValue(mask, index, first) || !putRunValue(mask, index, x)) return;
    }
  }
  putRunEnd(mask, index);
}

// Joins the lists without sorting or merging, so overlapping runs stay separate. The offsets of
// out are neither applied nor changed.
void qv_CombineMasks(const qv_Mask* a, const qv_Mask* b, qv_Mask* out) {
  QV_TRACE("qv_CombineMasks");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, a, b, out);
  QV_REQUIRE(a->state == kMaskInitialised && b->state == kMaskInitialised && out->state == kMaskInitialised,
             qv_MaskWasntInitialized, );
  QV_REQUIRE(a->runs != nullptr && b->runs != nullptr && out->runs != nullptr, qv_MissingMaskPtr, );
  QV_REQUIRE(out->runsSize != -1, qv_MissingMaskSize, );
  int32_t index = 0;
  // The runs of a are written before b is read, so the storage of out must not overlap that of b.
  if (!copyRuns(a, out, index) || !copyRuns(b, out, index)) return;
  putRunEnd(out, index);
}
