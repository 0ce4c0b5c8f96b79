// Overlay ports: the dirty area, the depth sort and the draw passes.
#include <cstdint>

#include "engine/base/errors.h"
#include "engine/draw2d/overlay_port.h"
#include "engine/base/prefs.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/opengl/gl_state.h"
#include "engine/opengl/opengl_2d.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/scene/color_port.h"
#include "engine/base/sort.h"
#include "engine/scene/viewport.h"
#include "engine/soft/soft_blit.h"

namespace {

qv_OverlayBlitProc gOverlayBlitProc = nullptr;

// What the draw pass does before its first overlay and for each overlay when no test procedure is
// installed. The OpenGL back end draws the four corners with the overlay's colour; the software one
// blits the texture through the dispatch onto the top-left, top-right and bottom-left corners in the
// port's image (as large as the port's right and bottom edges), with tint 128 (colours unchanged, as
// the OpenGL path draws them) and the overlay's alpha, clipped to the box. Other kinds draw nothing.
// The software blit takes sprite textures only, while overlays show any texture (the HUD's named
// pictures are ordinary textures): a texture that is not a sprite is first made a sprite without key,
// so that, as under OpenGL, all of its pixels are drawn.
void BeginOverlayPass() {
  if (qv_AppPrefs.rendererKind != qv_kRendererOpenGL) return;
  qv_OGL_Begin2D();
  qv_OGL_SetDrawMode(1);
}

bool BlitOverlay(const qv_OverlayPort& port, int16_t texture, const int32_t clipBox[4], uint32_t colour,
                 const float corners[4][2]) {
  if (gOverlayBlitProc != nullptr) return gOverlayBlitProc(texture, clipBox, colour, corners);
  if (qv_AppPrefs.rendererKind == qv_kRendererSoftware) {
    qv_SoftBlitTarget target{port.imageBuffer, port.rowBytes, port.portRect[2], port.portRect[3],
                             {clipBox[0], clipBox[1], clipBox[2], clipBox[3]}};
    const uint32_t word = 0x00808080u | (colour & 0xFF000000u);
    if (gTextureTab[texture].sprite == 0 && !qv_MakeSpriteTexture(texture)) return false;
    return qv_BlitSpriteTexture(texture, &target, 1.0f, 0, static_cast<int32_t>(word), &corners[0][0]);
  }
  if (qv_AppPrefs.rendererKind != qv_kRendererOpenGL) return true;
  return qv_OGL_BlitSpriteTexture(texture, clipBox, colour, &corners[0][0]);
}

uint32_t ColourWord(const uint8_t color[4]) {
  return static_cast<uint32_t>(color[0]) | static_cast<uint32_t>(color[1]) << 8 |
         static_cast<uint32_t>(color[2]) << 16 | static_cast<uint32_t>(color[3]) << 24;
}

}  // namespace

void qv_SetOverlayBlitProc(qv_OverlayBlitProc proc) { gOverlayBlitProc = proc; }

void qv_AddRectToOverlayPort(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  QV_TRACE("qv_AddRectToOverlayPort");
  qv_OverlayPort* port = gCurOverlayPort;
  QV_REQUIRE(port != nullptr, qv_OverlayPortWasntSet, );
  QV_REQUIRE(port->state == qv_kOverlayPortCreated, qv_OverlayPortWasntNewed, );
  int32_t* r = port->dirtyRect;
  if (left < r[0]) r[0] = left;
  if (top < r[1]) r[1] = top;
  if (right > r[2]) r[2] = right;
  if (bottom > r[3]) r[3] = bottom;
  port->clearNeeded = 1;
}

void qv_SortOverlays(qv_OverlayPort* port) {
  QV_TRACE("qv_SortOverlays");
  QV_REQUIRE_PTRS(, port);
  port->resortOrder = 0;
  if (port->sortEnabled == 0) {
    port->split = 0;
    return;
  }
  const int32_t n = port->activeCount;
  port->split = 0;
  if (n <= 0) return;
  QV_CALL(qv_ResizeSortBuffer(n), );
  for (int32_t i = 0; i < n; ++i) {
    gSortEntries[i].key = port->overlays[port->order[i]].depth;
    gSortEntries[i].value = port->order[i];
  }
  QV_CALL(qv_qsort(n), );
  int32_t split = 0;
  for (int32_t i = 0; i < n; ++i) {
    const qv_SortEntry& e = gSortEntries[n - 1 - i];
    port->order[i] = e.value;
    if (e.key >= 0.0f) ++split;
  }
  port->split = split;
}

bool qv_DrawOverlays(uint8_t final) {
  QV_TRACE("qv_DrawOverlays");
  QV_REQUIRE_STARTED(false);
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, false);
  qv_OverlayPort* port = gCurOverlayPort;
  QV_REQUIRE(port != nullptr, qv_OverlayPortWasntSet, false);
  QV_REQUIRE(port->state == qv_kOverlayPortCreated, qv_OverlayPortWasntNewed, false);
  QV_REQUIRE_INT(port->activeCount >= 0 && port->activeCount <= port->highestIndex, qv_illegalOverlayCnt,
                 port->activeCount, false);

  if (port->recomputeAll != 0) {
    for (int i = 0; i < 4; ++i) port->dirtyRect[i] = port->portRect[i];
    port->clearNeeded = 1;
    for (int32_t i = 0; i < port->activeCount; ++i) {
      const int32_t index = port->order[i];
      if ((port->overlays[index].flags & qv_kOverlayInUse) == 0) continue;
      qv_Overlay info;
      qv_InitOverlay(&info);
      QV_CALL(qv_GetOverlayInfo(index, &info), false);
      info.flags |= qv_kOverlayRecompute;
      QV_CALL(qv_SetOverlayInfo(index, &info), false);
    }
    port->recomputeAll = 0;
  }
  if (port->resortOrder != 0) QV_CALL(qv_SortOverlays(port), false);

  // The clip rectangle: the dirty area within the port.
  int32_t clip[4];
  clip[0] = port->dirtyRect[0] > port->portRect[0] ? port->dirtyRect[0] : port->portRect[0];
  clip[1] = port->dirtyRect[1] > port->portRect[1] ? port->dirtyRect[1] : port->portRect[1];
  clip[2] = port->dirtyRect[2] < port->portRect[2] ? port->dirtyRect[2] : port->portRect[2];
  clip[3] = port->dirtyRect[3] < port->portRect[3] ? port->dirtyRect[3] : port->portRect[3];
  if (final != 0) {
    qv_SetEmptyRect(port->dirtyRect);
    qv_SetEmptyRect(port->updateRect);
    port->clearNeeded = 0;
  }
  if (qv_IsRectEmpty(clip)) return true;
  const int32_t* update = port->updateRect;
  if (clip[0] >= update[0] && clip[1] >= update[1] && clip[2] <= update[2] && clip[3] <= update[3]) {
    port->clearNeeded = 0;
  }
  if (final == 0 && port->backgroundClearing != 0 && port->clearNeeded != 0) {
    QV_CALL(qv_DrawRect(clip[0], clip[1], clip[2] - clip[0], clip[3] - clip[1], port->backColor[0],
                        port->backColor[1], port->backColor[2], port->imageBuffer, port->rowBytes, 2),
            false);
  }

  const int32_t first = final != 0 ? port->split : 0;
  const int32_t end = final != 0 ? port->activeCount : port->split;
  if (first >= end) return true;
  if (gOverlayBlitProc == nullptr) QV_CALL(BeginOverlayPass(), false);
  for (int32_t position = first; position < end; ++position) {
    const int32_t index = port->order[position];
    const qv_Overlay& o = port->overlays[index];
    QV_REQUIRE_INT((o.flags & qv_kOverlayInUse) != 0, qv_SortedOverlayNotActive, index, false);
    if ((o.flags & qv_kOverlayVisible) == 0 || o.color[3] == 0) continue;
    QV_REQUIRE_INT(o.texture != -1 && qv_IsTextureActive(o.texture), qv_OverlayTextureNotDefined, index, false);
    int32_t box[4] = {o.box[0] > clip[0] ? o.box[0] : clip[0], o.box[1] > clip[1] ? o.box[1] : clip[1],
                      o.box[2] < clip[2] ? o.box[2] : clip[2], o.box[3] < clip[3] ? o.box[3] : clip[3]};
    if (qv_IsRectEmpty(box)) continue;
    QV_CALL(BlitOverlay(*port, o.texture, box, ColourWord(o.color), o.corners), false);
  }
  return true;
}

void qv_AddViewPortToOverlayPort(qv_ViewPort* viewPort) {
  QV_TRACE("qv_AddViewPortToOverlayPort");
  QV_REQUIRE_PTRS(, viewPort);
  QV_REQUIRE(viewPort->state == kViewPortCreated, qv_ViewPortWasntNewed, );
  qv_OverlayPort* port = gCurOverlayPort;
  QV_REQUIRE(port != nullptr, qv_OverlayPortWasntSet, );
  const int32_t rect[4] = {viewPort->x, viewPort->y, viewPort->x + viewPort->width, viewPort->y + viewPort->height};
  int32_t* dirty = port->dirtyRect;
  if (rect[0] < dirty[0]) dirty[0] = rect[0];
  if (rect[1] < dirty[1]) dirty[1] = rect[1];
  if (rect[2] > dirty[2]) dirty[2] = rect[2];
  if (rect[3] > dirty[3]) dirty[3] = rect[3];
  if (viewPort->backColor[3] != 0) {
    if (qv_IsRectEmpty(port->updateRect)) {
      for (int i = 0; i < 4; ++i) port->updateRect[i] = rect[i];
    }
  } else {
    port->clearNeeded = 1;
  }
}
