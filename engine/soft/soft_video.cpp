// The software video layer's start and stop, giving the display up and taking it back, and locking.
#include "engine/soft/soft_video.h"

#include <cstdlib>
#include <string>

#include "engine/base/color_bits.h"
#include "engine/base/errors.h"
#include "engine/base/video_mode.h"
#include "engine/base/vram.h"
#include "engine/soft/soft_video_internal.h"
#include "platform/display_modes.h"
#include "platform/gl_window.h"

namespace soft_video {

Layer& layer() {
  static Layer state;
  return state;
}

bool setLevel(int32_t level) {
  if (platform::isMainWindowOpen() && !platform::setMainWindowFullScreen(level == kExclusiveLevel)) return false;
  layer().level = level;
  return true;
}

}  // namespace soft_video

namespace {

using soft_video::Layer;
using soft_video::Surface;
using soft_video::layer;

bool makeSurface(Surface* surface, int32_t width, int32_t height, int32_t bytesPerPixel) {
  if (width <= 0 || height <= 0) return false;
  const int32_t rowBytes = (width * bytesPerPixel + 7) & ~7;
  auto* pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 1));
  if (pixels == nullptr) return false;
  *surface = Surface{pixels, width, height, rowBytes};
  return true;
}

void freeSurface(Surface* surface) {
  std::free(surface->pixels);
  *surface = Surface{};
}

// What the exit undoes, in this order: the display's level and mode, then the surfaces and palette.
void closeDisplay() {
  Layer& s = layer();
  s.initialised = false;
  if (!soft_video::setLevel(soft_video::kNormalLevel)) {
    qv_ErrorInt(qvu_DDSetCooperativeLevelVRAMError, 0);
    return;
  }
  if (s.modeChanged) platform::restoreDesktopDisplayMode();
  s.modeChanged = false;
  freeSurface(&s.screen);
  freeSurface(&s.offscreen);
  s.paletteMade = false;
  platform::releaseMainMemoryFrames();
  s.displayOpen = false;
}

// Step 7, windowed: a desktop of another depth is switched to the screen's size at the mode's depth.
// False when start-up must stop (the strict flag's warning was not answered "continue").
bool matchDesktopDepth(int32_t width, int32_t height, int32_t depth) {
  Layer& s = layer();
  if (s.desktopDepth == depth) return true;
  bool switched = soft_video::setLevel(soft_video::kExclusiveLevel);
  if (switched) {
    switched = platform::setDisplayMode({width, height, depth});
    if (switched) s.modeChanged = true;
  }
  if (switched) switched = soft_video::setLevel(soft_video::kNormalLevel);
  if (switched) {
    s.desktopDepth = depth;
    return true;
  }
  if (qv_HeavyCheck != 0) return qv_ErrorRecoverableInt(qvu_DDCantSetVRAMDepth, 0);
  return true;
}

}  // namespace

void qvu_InitSoftwareVRAM(qvu_VideoMode* mode) {
  QV_TRACE("qvu_InitSoftwareVRAM");
  QV_REQUIRE_PTRS(, mode);
  Layer& s = layer();
  // 1. Started already.
  if (s.initialised) return;
  // 2. A size of 0 is the screen's.
  const platform::DisplayMode screen = platform::currentDisplayMode();
  if (mode->width == 0) mode->width = static_cast<int16_t>(screen.width);
  if (mode->height == 0) mode->height = static_cast<int16_t>(screen.height);
  // 3. The platform's video.
  QV_REQUIRE_INT(platform::initVideo(), qvu_DirectXNotFound, 0, );
  // A start that failed half-way is undone before this one.
  if (s.displayOpen) QV_CALL(closeDisplay(), );
  // 4. Full screen, offscreen and the presentation mode.
  s.exclusive = mode->exclusive == 1;
  s.hasOffscreen = mode->offscreen == 1;
  s.presentMode = (s.exclusive ? 1 : 0) + (s.hasOffscreen ? 2 : 0);
  // 5. Defaults: no surfaces, 5:5:5, a grey ramp.
  s.offscreenWidth = 0;
  s.offscreenHeight = 0;
  qvu_VRAM.redMask = 0x7C00;
  qvu_VRAM.greenMask = 0x03E0;
  qvu_VRAM.blueMask = 0x001F;
  qvu_VRAM.paletteOK = 1;
  mode->maxTextureWidth = 1024;
  mode->maxTextureHeight = 512;
  for (int i = 0; i < 256; ++i) {
    s.palette[i][0] = s.palette[i][1] = s.palette[i][2] = static_cast<uint8_t>(i);
    s.palette[i][3] = 0;
  }
  // 6. The display and the desktop's depth.
  s.displayOpen = true;
  s.modeChanged = false;
  platform::DisplayMode desktop;
  QV_REQUIRE_INT(platform::readDesktopDisplayMode(&desktop), qvu_DDGetDisplayModeError, 0, );
  s.desktopDepth = desktop.bitsPerPixel;
  // 7. Windowed on the screen, or full screen in the mode.
  if (!s.exclusive) {
    mode->width = static_cast<int16_t>(screen.width);
    mode->height = static_cast<int16_t>(screen.height);
    if (!matchDesktopDepth(mode->width, mode->height, mode->depth)) return;
    QV_REQUIRE_INT(soft_video::setLevel(soft_video::kNormalLevel), qvu_DDSetCooperativeLevelVRAMError, 0, );
  } else {
    QV_REQUIRE_INT(soft_video::setLevel(soft_video::kExclusiveLevel), qvu_DDSetCooperativeLevelVRAMError, 0, );
    const bool set = platform::setDisplayMode({mode->width, mode->height, mode->depth});
    QV_REQUIRE_INT(set, qvu_DDSetDisplayModeError, 0, );
    s.modeChanged = true;
  }
  // 9 (first half). The pixel format: 16 bits as the display's when that is 16-bit, else 5:5:5.
  QV_REQUIRE_INT(mode->depth == 8 || mode->depth == 16, qvu_InitVRAMError, mode->depth, );
  const int32_t bytesPerPixel = mode->depth / 8;
  if (mode->depth == 8) {
    s.format = platform::MemoryFrameFormat::Indexed8;
  } else if (s.desktopDepth == 16) {
    s.format = platform::MemoryFrameFormat::Rgb565;
    qvu_VRAM.redMask = 0xF800;
    qvu_VRAM.greenMask = 0x07E0;
    qvu_VRAM.blueMask = 0x001F;
  } else {
    s.format = platform::MemoryFrameFormat::Rgb555;
  }
  // 8. The screen surface, shown on the main window, and the offscreen surface.
  std::string reason;
  QV_REQUIRE_INT(platform::prepareMainMemoryFrames(&reason), qvu_DDCreateSurfaceError, 0, );
  QV_REQUIRE_INT(makeSurface(&s.screen, mode->width, mode->height, bytesPerPixel), qvu_DDCreateSurfaceError, 0, );
  if (s.hasOffscreen) {
    const bool made = makeSurface(&s.offscreen, mode->width, mode->height, bytesPerPixel);
    QV_REQUIRE_INT(made, qvu_DDCreateOffscreenSurfaceError, 0, );
    s.offscreenWidth = mode->width;
    s.offscreenHeight = mode->height;
  }
  // 9 (second half). An 8-bit display's palette, from the grey ramp.
  if (mode->depth == 8) {
    for (int i = 0; i < 256; ++i) {
      for (int c = 0; c < 4; ++c) s.displayPalette[i][c] = s.palette[i][c];
    }
    s.paletteMade = true;
  }
  // 10. The drawing surface described.
  const Surface& drawing = soft_video::drawingSurface();
  QV_REQUIRE_INT(drawing.pixels != nullptr, qvu_DDLockError, 0, );
  qvu_VRAM.baseAddress = drawing.pixels;
  qvu_VRAM.width = drawing.width;
  qvu_VRAM.height = drawing.height;
  qvu_VRAM.rowBytes = drawing.rowBytes;
  qvu_VRAM.depth = mode->depth;
  // 11. The bit counts.
  QV_CALL(qvu_CalcVRAMColorBits(&qvu_VRAM), );
  // 12. The display's description.
  qvu_VRAM.exclusive = s.exclusive ? 1 : 0;
  qvu_VRAM.offscreen = s.hasOffscreen ? 1 : 0;
  qvu_VRAM.offscreenWidth = s.offscreenWidth;
  qvu_VRAM.offscreenHeight = s.offscreenHeight;
  qvu_VRAM.valid = 1;
  s.initialised = true;
  s.locked = false;
}

void qvu_ExitSoftwareVRAM() {
  QV_TRACE("qvu_ExitSoftwareVRAM");
  Layer& s = layer();
  s.locked = false;
  s.hasOffscreen = false;
  s.exclusive = false;
  if (!s.displayOpen) return;
  closeDisplay();
}

void qvu_DDKillVRAM() {
  QV_TRACE("qvu_DDKillVRAM");
  Layer& s = layer();
  if (!s.displayOpen || !s.initialised || !s.exclusive) return;
  const int32_t level = s.level;
  if (soft_video::setLevel(soft_video::kNormalLevel)) {
    if (s.modeChanged) platform::restoreDesktopDisplayMode();
  }
  // The level to take back is the one the start chose.
  s.level = level;
}

void qvu_DDRestoreVRAM() {
  QV_TRACE("qvu_DDRestoreVRAM");
  Layer& s = layer();
  if (!s.exclusive) {
    QV_REQUIRE_INT(soft_video::setLevel(soft_video::kNormalLevel), qvu_DDSetCooperativeLevelVRAMError, 0, );
    return;
  }
  QV_REQUIRE_INT(soft_video::setLevel(s.level), qvu_DDSetCooperativeLevelVRAMError, 0, );
  const bool set = platform::setDisplayMode({qvu_VRAM.width, qvu_VRAM.height, qvu_VRAM.depth});
  QV_REQUIRE_INT(set, qvu_DDSetDisplayModeError, 0, );
  s.modeChanged = true;
}

bool qvu_IsSoftwareVRAMActive() { return layer().initialised; }

namespace {

// Memory surfaces need no locking by the system: the lock state is the layer's own.
void LockVRAM() { layer().locked = true; }
void UnlockVRAM() { layer().locked = false; }

}  // namespace

uint8_t qvu_VRAMAccess(uint8_t wantedState) {
  Layer& s = layer();
  const bool wanted = wantedState != 0;
  if (wanted == s.locked) return s.locked ? 1 : 0;
  const uint8_t previous = s.locked ? 1 : 0;
  if (wanted) {
    LockVRAM();
  } else {
    UnlockVRAM();
  }
  return previous;
}

const uint8_t* qvu_SoftPaletteEntries() { return &layer().palette[0][0]; }
