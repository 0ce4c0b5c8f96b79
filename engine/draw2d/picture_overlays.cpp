// Picture overlays: the per-frame picture queue over an overlay port.
#include "engine/draw2d/picture_overlays.h"

#include "engine/base/errors.h"
#include "engine/data/texture_table.h"
#include "engine/scene/viewport.h"

// Shows textures as overlays for one frame, using an overlay port of its own. qvu_InitPictOverlays
// builds the port and a fixed set of hidden overlays, qvu_QueuePictOverlay claims the one at
// pictOverlayNext and makes it visible, and qvu_FlushPictOverlays draws, hides the claimed ones
// and sets the counter back to 1. qvu_ExitPictOverlays releases everything. Each of them works
// inside a PictPortScope.
qv_OverlayPort gPictOverlayPort{};
int32_t pictOverlayCount = 0;
int32_t pictOverlayNext = 1;

namespace {

// Makes the picture overlay port current for the life of the object and puts the previous port back.
class PictPortScope {
 public:
  PictPortScope() : previous_(qv_GetCurrentOverlayPort()) {
    qv_SetCurrentOverlayPort(&gPictOverlayPort);
    // Reading the current port back shows whether the switch took effect; callers stop when it did
    // not, before touching another port's overlays.
    entered_ = qv_GetCurrentOverlayPort() == &gPictOverlayPort;
  }
  ~PictPortScope() {
    // The previous port is put back only if it is still created, so a port released in the
    // meantime does not become current again.
    if (previous_ != nullptr && previous_ != &gPictOverlayPort && previous_->state == qv_kOverlayPortCreated) {
      gCurOverlayPort = previous_;
    }
  }
  PictPortScope(const PictPortScope&) = delete;
  PictPortScope& operator=(const PictPortScope&) = delete;
  // The picture port became current (it is created).
  bool entered() const { return entered_; }

 private:
  qv_OverlayPort* previous_;
  bool entered_ = false;
};

}  // namespace

bool qvu_InitPictOverlays(int32_t count, qv_ViewPort* viewPort, int16_t defaultTexture) {
  QV_TRACE("qvu_InitPictOverlays");
  QV_REQUIRE_PTRS(false, viewPort);
  pictOverlayCount = count;
  qv_InitOverlayPort(&gPictOverlayPort);
  gPictOverlayPort.portRect[0] = viewPort->x;
  gPictOverlayPort.portRect[1] = viewPort->y;
  gPictOverlayPort.portRect[2] = viewPort->x + viewPort->width;
  gPictOverlayPort.portRect[3] = viewPort->y + viewPort->height;
  gPictOverlayPort.imageBuffer = viewPort->imageBuffer;
  gPictOverlayPort.rowBytes = viewPort->rowBytes;
  gPictOverlayPort.capacity = count;
  gPictOverlayPort.backgroundClearing = 0;
  // The rectangle, buffer and capacity have to be set before this call, and the port has to be
  // created before the scope below can make it current.
  qv_NewOverlayPort(&gPictOverlayPort);
  pictOverlayNext = 1;
  PictPortScope scope;
  if (!scope.entered()) return false;
  for (int32_t i = 1; i < count; ++i) {
    qv_NewOverlay(i);
    qv_Overlay info;
    qv_InitOverlay(&info);
    qv_GetOverlayInfo(i, &info);
    // Hides the overlay and marks it in use, leaving its other flag bits as they were read.
    info.flags = static_cast<uint8_t>((info.flags & ~qv_kOverlayVisible) | qv_kOverlayInUse);
    info.texture = defaultTexture;
    qv_SetOverlayInfo(i, &info);
  }
  return gErrorCode == 0;
}

bool qvu_QueuePictOverlay(const int32_t* picture, int32_t x, int32_t y) {
  QV_TRACE("qvu_QueuePictOverlay");
  QV_REQUIRE_PTRS(false, picture);
  QV_REQUIRE(gPictOverlayPort.state == qv_kOverlayPortCreated, qv_OverlayPortWasntNewed, false);
  const int32_t k = pictOverlayNext;
  // With a count of 4, overlays 1, 2 and 3 take pictures and the fourth request in a frame stops
  // here.
  if (k >= pictOverlayCount) return false;  // every overlay is taken in this frame
  const int32_t texture = picture[0];
  // The range is checked on the full 32-bit value, before the casts to int16_t below could turn a
  // large number into a valid index.
  QV_REQUIRE_INT(texture >= 0 && texture < qv_GetTextureCount(), qv_TextureOverflow, texture, false);
  qv_TextureInfo textureInfo;
  qv_InitTextureInfo(&textureInfo);
  qv_GetTextureInfo(static_cast<int16_t>(texture), &textureInfo);
  PictPortScope scope;
  if (!scope.entered()) return false;
  qv_Overlay info;
  qv_InitOverlay(&info);
  qv_GetOverlayInfo(k, &info);
  info.width = static_cast<float>(textureInfo.width);
  info.height = static_cast<float>(textureInfo.height);
  info.flags |= qv_kOverlayVisible | qv_kOverlayRecompute;
  // Overlay 1 gets depth -10100 and overlay 2 gets -10200, so each later picture lies above the
  // earlier ones.
  info.depth = static_cast<float>(-10000 - 100 * k);
  info.x = static_cast<float>(x);
  info.y = static_cast<float>(y);
  info.texture = static_cast<int16_t>(texture);
  info.pivotX = 0.0f;
  info.pivotY = 0.0f;
  qv_SetOverlayInfo(k, &info);
  gPictOverlayPort.resortOrder = 1;
  gPictOverlayPort.recomputeAll = 1;
  pictOverlayNext = k + 1;
  return gErrorCode == 0;
}

bool qvu_FlushPictOverlays(qv_ViewPort* viewPort) {
  QV_TRACE("qvu_FlushPictOverlays");
  {
    PictPortScope scope;
    if (!scope.entered()) return false;
    qv_AddViewPortToOverlayPort(viewPort);
    qv_DrawOverlays(1);
    // Hiding comes after drawing and covers just the overlays claimed in this frame; the others
    // are still hidden.
    for (int32_t i = 1; i < pictOverlayNext; ++i) qv_SetOverlayVisibility(i, false);
  }
  pictOverlayNext = 1;
  return gErrorCode == 0;
}

bool qvu_ExitPictOverlays() {
  QV_TRACE("qvu_ExitPictOverlays");
  {
    // The inner block ends the scope, and so restores the previous port, before the picture port
    // itself is released.
    PictPortScope scope;
    if (!scope.entered()) return false;
    for (int32_t i = 1; i < pictOverlayCount && i <= gPictOverlayPort.highestIndex; ++i) {
      if ((gPictOverlayPort.overlays[i].flags & qv_kOverlayInUse) != 0) qv_ReleaseOverlay(i);
    }
  }
  qv_ReleaseOverlayPort(&gPictOverlayPort);
  return gErrorCode == 0;
}
