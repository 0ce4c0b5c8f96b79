// Overlay ports: the port record, its growable tables and the overlay records' operations.
#include "engine/draw2d/overlay_port.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/math_tables.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"

// Points at a port the caller owns. qv_SetCurrentOverlayPort accepts only a created port, and
// releasing the current port sets this back to null.
qv_OverlayPort* gCurOverlayPort = nullptr;

namespace {

// n × 1.3, truncated (exact for the integer sizes the tables use).
int32_t GrowthSize(int32_t n) { return static_cast<int32_t>(static_cast<int64_t>(n) * 13 / 10); }

// Each side moves outward only, so widening the empty rectangle by another yields that other one.
void WidenRect(int32_t rect[4], int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (left < rect[0]) rect[0] = left;
  if (top < rect[1]) rect[1] = top;
  if (right > rect[2]) rect[2] = right;
  if (bottom > rect[3]) rect[3] = bottom;
}

// False for every index while highestIndex is -1, that is, while the port has no tables.
bool IndexInTable(const qv_OverlayPort* port, int32_t index) { return index >= 0 && index <= port->highestIndex; }

// The overlay's corners and box from its size, resolved pivot, mirroring and rotation.
void ComputeGeometry(qv_Overlay* o, float tw, float th) {
  // Screen pixels per texel, negative when mirrored. A 64 wide texture drawn 128 wide gives 2;
  // with pivot 32 the sides lie at -64 and +64 from x. Mirroring swaps them, so corner 0 stays the
  // texture's top-left and may be on the right on screen.
  float sx = o->width / tw;
  float sy = o->height / th;
  if (o->flags & qv_kOverlayMirrorH) sx = -sx;
  if (o->flags & qv_kOverlayMirrorV) sy = -sy;
  const float px = o->resolvedPivot[0];
  const float py = o->resolvedPivot[1];
  const float uL = -px * sx;
  const float uR = (tw - px) * sx;
  const float vT = -py * sy;
  const float vB = (th - py) * sy;
  const float offsets[4][2] = {{uL, vT}, {uR, vT}, {uL, vB}, {uR, vB}};
  if (o->rotation != 0) {
    // The negated angle here pairs with the unnegated one in qv_ScreenXYtoOverlayUV; changing one
    // sign without the other would make picking miss rotated overlays.
    const qv_Angle a = static_cast<qv_Angle>(-static_cast<int32_t>(o->rotation));
    const float s = qv_Sin(a);
    const float c = qv_Cos(a);
    for (int i = 0; i < 4; ++i) {
      const float u = offsets[i][0];
      const float v = offsets[i][1];
      o->corners[i][0] = o->x + (u * c - v * s);
      o->corners[i][1] = o->y + (u * s + v * c);
    }
  } else {
    for (int i = 0; i < 4; ++i) {
      o->corners[i][0] = o->x + offsets[i][0];
      o->corners[i][1] = o->y + offsets[i][1];
    }
  }
  // The box starts from a real corner, then takes in the other three. With rotation or mirroring
  // any corner can be the leftmost or topmost, so all four must be looked at.
  const int32_t x0 = static_cast<int32_t>(o->corners[0][0]);
  const int32_t y0 = static_cast<int32_t>(o->corners[0][1]);
  o->box[0] = x0;
  o->box[1] = y0;
  o->box[2] = x0;
  o->box[3] = y0;
  for (int i = 1; i < 4; ++i) {
    const int32_t x = static_cast<int32_t>(o->corners[i][0]);
    const int32_t y = static_cast<int32_t>(o->corners[i][1]);
    WidenRect(o->box, x, y, x, y);
  }
}

}  // namespace

// ---- Ports --------------------------------------------------------------------------------------

void qv_InitOverlayPort(qv_OverlayPort* port) {
  QV_TRACE("qv_InitOverlayPort");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, port);
  port->state = qv_kOverlayPortInitialised;
  port->imageBuffer = nullptr;
  // The empty rectangle and the row bytes of -1 below mark values not yet set. qv_NewOverlayPort
  // refuses both, so the caller has to fill them in between the two calls.
  qv_SetEmptyRect(port->portRect);
  port->rowBytes = -1;
  port->recomputeAll = 0;
  std::memset(port->backColor, 0, sizeof port->backColor);
  port->backgroundClearing = 255;
  port->sortEnabled = 1;
  if (qv_AppPrefs.clearClientPointers != 0) port->clientData = 0;
  port->capacity = 16;
  port->overlayBuffer.clear();
  port->orderBuffer.clear();
  port->overlays = nullptr;
  port->activeCount = 0;
  port->highestIndex = -1;
  port->order = nullptr;
  port->split = 0;
  port->resortOrder = 1;
  qv_SetEmptyRect(port->dirtyRect);
  qv_SetEmptyRect(port->updateRect);
  port->clearNeeded = 1;
}

void qv_NewOverlayPort(qv_OverlayPort* port) {
  QV_TRACE("qv_NewOverlayPort");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, port);
  QV_REQUIRE(port->state == qv_kOverlayPortInitialised, qv_OverlayPortWasntInitialized, );
  // Only the software renderer needs an image buffer, while the port rectangle and row bytes are
  // demanded under every renderer.
  QV_REQUIRE(qv_AppPrefs.rendererKind != qv_kRendererSoftware || port->imageBuffer != nullptr,
             qv_MissingOverlayImageBuffer, );
  QV_REQUIRE(!qv_IsRectEmpty(port->portRect), qv_MissingOverlayPortRect, );
  QV_REQUIRE(port->rowBytes != -1, qv_MissingOverlayPortRowBytes, );
  port->overlayBuffer.init(static_cast<int32_t>(sizeof(qv_Overlay)), true);
  port->orderBuffer.init(static_cast<int32_t>(sizeof(int32_t)), true);
  port->overlays = nullptr;
  port->order = nullptr;
  // With -1 the resize below treats every entry as new and gives it the defaults.
  port->highestIndex = -1;
  // A negative capacity counts as 0, which still gives GrowthSize(2) = 2, so indexes 0 to 2.
  const int32_t capacity = port->capacity > 0 ? port->capacity : 0;
  ResizeOverlayTabs(port, GrowthSize(capacity + 2));
  // The resize returns nothing, so failure is read from the error code. The state has not been
  // changed yet, and the caller can try again without a new qv_InitOverlayPort.
  if (gErrorCode != 0) {
    port->overlayBuffer.release();
    port->orderBuffer.release();
    port->overlays = nullptr;
    port->order = nullptr;
    port->highestIndex = -1;
    return;
  }
  port->recomputeAll = 1;
  port->clearNeeded = 1;
  qv_SetEmptyRect(port->dirtyRect);
  qv_SetEmptyRect(port->updateRect);
  port->activeCount = 0;
  port->split = 0;
  // Set last, because the other operations take this state as proof that the tables exist.
  port->state = qv_kOverlayPortCreated;
}

void qv_ReleaseOverlayPort(qv_OverlayPort* port) {
  QV_TRACE("qv_ReleaseOverlayPort");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, port);
  QV_REQUIRE(port->state == qv_kOverlayPortCreated, qv_OverlayPortWasntNewed, );
  port->overlayBuffer.release();
  port->orderBuffer.release();
  // Both pointers lead into the buffers just released and must not outlive them.
  port->overlays = nullptr;
  port->order = nullptr;
  port->highestIndex = -1;
  port->activeCount = 0;
  // State 0 is not the initialised state, so the port has to pass through qv_InitOverlayPort
  // before it can be created again.
  port->state = 0;
  if (gCurOverlayPort == port) gCurOverlayPort = nullptr;
}

void qv_SetCurrentOverlayPort(qv_OverlayPort* port) {
  QV_TRACE("qv_SetCurrentOverlayPort");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, port);
  // A refused port leaves the former current port in place.
  QV_REQUIRE(port->state == qv_kOverlayPortCreated, qv_OverlayPortWasntNewed, );
  gCurOverlayPort = port;
}

qv_OverlayPort* qv_GetCurrentOverlayPort() { return gCurOverlayPort; }

// Grows the tables but does not shrink them. Each table pointer is stored again after its resize,
// so a pointer or reference to an entry must not be kept across a call that can grow the table.
void ResizeOverlayTabs(qv_OverlayPort* port, int32_t n) {
  QV_TRACE("ResizeOverlayTabs");
  QV_REQUIRE_PTRS(, port);
  if (port->highestIndex >= n) return;
  // `n` is an index, hence n + 1 elements.
  void* overlays = port->overlayBuffer.resizeCount(n + 1, 1.0);
  if (overlays == nullptr) return;
  port->overlays = static_cast<qv_Overlay*>(overlays);
  void* order = port->orderBuffer.resizeCount(n + 1, 1.0);
  // The overlay table is already larger at this point, but highestIndex still has its old value,
  // so both tables stay in step for anyone who checks indexes against it.
  if (order == nullptr) return;
  port->order = static_cast<int32_t*>(order);
  // Starts after the old highest index, so overlays already in the table keep their contents.
  for (int32_t i = port->highestIndex + 1; i <= n; ++i) qv_InitOverlay(&port->overlays[i]);
  port->highestIndex = n;
}

// ---- Overlays -------------------------------------------------------------------------------------

void qv_InitOverlay(qv_Overlay* overlay) {
  if (overlay == nullptr) return;
  std::memset(overlay, 0, sizeof *overlay);
  // The in-use bit is left out: qv_NewOverlay adds it afterwards, and qv_ReleaseOverlay relies on
  // its absence to free the entry.
  overlay->flags = qv_kOverlayVisible;
  overlay->texture = -1;
  // The sizes and pivots stay as marks until qv_SetOverlayInfo knows the texture and can replace
  // them.
  overlay->width = qv_kOverlayTextureSize;
  overlay->height = qv_kOverlayTextureSize;
  overlay->pivotX = qv_kOverlayTextureSize;
  overlay->pivotY = qv_kOverlayTextureSize;
  overlay->color[0] = overlay->color[1] = overlay->color[2] = 128;
  overlay->color[3] = 255;
  // An empty box contains no point, and widening another rectangle by it changes nothing, so an
  // overlay not yet placed adds no area of its own.
  qv_SetEmptyRect(overlay->box);
}

void qv_NewOverlay(int32_t index) {
  QV_TRACE_INT("qv_NewOverlay", index);
  qv_OverlayPort* port = gCurOverlayPort;
  QV_REQUIRE(port != nullptr, qv_OverlayPortWasntSet, );
  QV_REQUIRE_INT(index >= 0, qv_OverlayOverflow, index, );
  // Asks for spare entries so that not every new overlay forces a growth: index 20 asks for
  // highest index 28 × 13 / 10 = 36. It must come before `entry` is taken, as the growth can
  // replace the table.
  QV_CALL(ResizeOverlayTabs(port, GrowthSize(index + 8)), );
  if (port->highestIndex < index) return;  // the growth fell short without a report
  qv_Overlay& entry = port->overlays[index];
  QV_REQUIRE_INT((entry.flags & qv_kOverlayInUse) == 0, qv_OverlayAlreadyUsed, index, );
  qv_InitOverlay(&entry);
  entry.flags |= qv_kOverlayInUse;
  // Each overlay in use has one entry in the order list, and both tables have the same length, so
  // there is room for this one.
  port->order[port->activeCount++] = index;
  port->resortOrder = 1;
}

int32_t qv_GetNewOverlay() {
  QV_TRACE("qv_GetNewOverlay");
  qv_OverlayPort* port = gCurOverlayPort;
  QV_REQUIRE(port != nullptr, qv_OverlayPortWasntSet, -1);
  // Used when the scan finds no free entry; qv_NewOverlay then grows the tables to take it.
  int32_t index = port->highestIndex + 1;
  for (int32_t i = 0; i <= port->highestIndex; ++i) {
    if ((port->overlays[i].flags & qv_kOverlayInUse) == 0) {
      index = i;
      break;
    }
  }
  QV_CALL(qv_NewOverlay(index), -1);
  return index;
}

void qv_ReleaseOverlay(int32_t index) {
  QV_TRACE_INT("qv_ReleaseOverlay", index);
  qv_OverlayPort* port = gCurOverlayPort;
  QV_REQUIRE(port != nullptr, qv_OverlayPortWasntSet, );
  QV_REQUIRE_INT(IndexInTable(port, index), qv_OverlayOverflow, index, );
  qv_Overlay& entry = port->overlays[index];
  QV_REQUIRE_INT((entry.flags & qv_kOverlayInUse) != 0, qv_OverlayNotActive, index, );
  int32_t position = -1;
  for (int32_t i = 0; i < port->activeCount; ++i) {
    if (port->order[i] == index) {
      position = i;
      break;
    }
  }
  QV_REQUIRE_INT(position >= 0, qv_OverlayNotFoundInList, index, );
  // Fills the gap without shifting the rest: releasing 4 from 4, 7, 9 leaves 9, 7. This breaks the
  // depth order, hence the re-sort asked for below. When the released overlay is itself last, the
  // copy changes nothing.
  port->order[position] = port->order[port->activeCount - 1];
  --port->activeCount;
  qv_InitOverlay(&entry);
  port->resortOrder = 1;
}

void qv_GetOverlayInfo(int32_t index, qv_Overlay* out) {
  QV_TRACE_INT("qv_GetOverlayInfo", index);
  qv_OverlayPort* port = gCurOverlayPort;
  QV_REQUIRE(port != nullptr, qv_OverlayPortWasntSet, );
  QV_REQUIRE_PTRS(, out);
  QV_REQUIRE_INT(IndexInTable(port, index), qv_OverlayOverflow, index, );
  // Saved because the structure copy on the next line overwrites the whole of `out`, and put back
  // afterwards.
  const float pivot[2] = {out->resolvedPivot[0], out->resolvedPivot[1]};
  *out = port->overlays[index];
  out->resolvedPivot[0] = pivot[0];
  out->resolvedPivot[1] = pivot[1];
}

// `in` is both input and output: its defaults, geometry and flags are completed in place, and the
// entry is replaced only at the end. An early return therefore leaves the entry as it was, though
// `in` may already be changed.
void qv_SetOverlayInfo(int32_t index, qv_Overlay* in) {
  QV_TRACE_INT("qv_SetOverlayInfo", index);
  qv_OverlayPort* port = gCurOverlayPort;
  QV_REQUIRE(port != nullptr, qv_OverlayPortWasntSet, );
  QV_REQUIRE_PTRS(, in);
  QV_REQUIRE_INT(IndexInTable(port, index), qv_OverlayOverflow, index, );
  qv_Overlay& entry = port->overlays[index];
  QV_REQUIRE_INT((entry.flags & qv_kOverlayInUse) != 0, qv_OverlayNotActive, index, );
  QV_REQUIRE_INT(in->texture != -1, qv_OverlayTextureNotDefined, index, );
  QV_REQUIRE_INT(in->texture >= 0 && in->texture < qv_GetTextureCount(), qv_TextureOverflow, in->texture, );
  const qv_TextureSlot& slot = gTextureTab[in->texture];
  QV_REQUIRE_INT(slot.inUse != 0, qv_TextureNotActive, in->texture, );

  // Keeps the entry in use even when the caller built `in` with qv_InitOverlay, which leaves the
  // bit clear.
  in->flags |= qv_kOverlayInUse;
  const float tw = static_cast<float>(slot.width);
  const float th = static_cast<float>(slot.height);
  // The real size replaces the mark and is stored, so giving the overlay another texture later
  // keeps this size unless the caller sets the mark again. The pivot marks stay in pivotX and
  // pivotY and are resolved anew on each write.
  if (in->width == qv_kOverlayTextureSize) in->width = tw;
  if (in->height == qv_kOverlayTextureSize) in->height = th;
  // The default centre is halved as an integer: a texture 65 wide gets pivot 32, not 32.5.
  in->resolvedPivot[0] = in->pivotX == qv_kOverlayTextureSize ? static_cast<float>(slot.width / 2) : in->pivotX;
  in->resolvedPivot[1] = in->pivotY == qv_kOverlayTextureSize ? static_cast<float>(slot.height / 2) : in->pivotY;

  // Pivot, mirror bits and texture are not compared. A caller who changes only those must set
  // qv_kOverlayRecompute, or the old corners and box are kept.
  const bool moved = in->rotation != entry.rotation || in->height != entry.height || in->x != entry.x ||
                     in->y != entry.y || in->width != entry.width;
  if (moved || (in->flags & qv_kOverlayRecompute) != 0) {
    ComputeGeometry(in, tw, th);
    // Both places change on screen: the new box gets the overlay and the old one loses it. The old
    // box has to be read before the entry is overwritten.
    QV_CALL(qv_AddRectToOverlayPort(in->box[0], in->box[1], in->box[2], in->box[3]), );
    QV_CALL(qv_AddRectToOverlayPort(entry.box[0], entry.box[1], entry.box[2], entry.box[3]), );
  } else {
    // The caller's corners and box may be stale, and the whole structure is written to the entry,
    // so the current geometry is copied in first.
    std::memcpy(in->corners, entry.corners, sizeof in->corners);
    std::memcpy(in->box, entry.box, sizeof in->box);
  }
  // Has to precede the write to the entry, after which the two depths are equal.
  if (in->depth != entry.depth) port->resortOrder = 1;
  // The bit asks for a single recomputation; left set, it would repeat the work and widen the
  // dirty area whenever the same `in` is written again.
  in->flags &= static_cast<uint8_t>(~qv_kOverlayRecompute);
  entry = *in;
}

// Changes the flag alone and does not require the entry to be in use. qv_SetOverlayInfo stores the
// caller's flags, so writing back an info fetched before this call undoes the change.
void qv_SetOverlayVisibility(int32_t index, bool visible) {
  QV_TRACE_INT("qv_SetOverlayVisibility", index);
  qv_OverlayPort* port = gCurOverlayPort;
  QV_REQUIRE(port != nullptr, qv_OverlayPortWasntSet, );
  QV_REQUIRE_INT(IndexInTable(port, index), qv_OverlayOverflow, index, );
  qv_Overlay& entry = port->overlays[index];
  if (visible) {
    entry.flags |= qv_kOverlayVisible;
  } else {
    entry.flags &= static_cast<uint8_t>(~qv_kOverlayVisible);
  }
}
