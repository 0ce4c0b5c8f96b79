// The software video layer's presentation of a frame and its display palette.
#include <algorithm>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/base/blit_rect.h"
#include "engine/base/vram.h"
#include "engine/soft/soft_video.h"
#include "engine/soft/soft_video_internal.h"

namespace soft_video {

bool showScreen() {
  const Layer& s = layer();
  platform::MemoryFrame frame;
  frame.pixels = s.screen.pixels;
  frame.width = s.screen.width;
  frame.height = s.screen.height;
  frame.rowBytes = s.screen.rowBytes;
  frame.format = s.format;
  frame.palette = &s.displayPalette[0][0];
  return platform::presentMainMemoryFrame(frame);
}

}  // namespace soft_video

namespace {

using soft_video::Layer;
using soft_video::layer;

// A 16-bit channel as a byte, rounded.
uint8_t qvu_Channel16To8(uint16_t value) {
  return static_cast<uint8_t>(std::min<uint32_t>((uint32_t{value} + 128) >> 8, 255));
}

}  // namespace

int32_t qvu_SwapScreenBuffer(int32_t, int32_t srcX, int32_t srcY, int32_t width, int32_t height, int32_t dstX,
                             int32_t dstY, int32_t doubleLines) {
  QV_TRACE("qvu_SwapScreenBuffer");
  Layer& s = layer();
  // 1. Started; without an offscreen surface the renderer drew into the screen surface: show it.
  QV_REQUIRE(s.initialised, qvu_VRAMWasntInitialized, 0);
  if (!s.hasOffscreen) {
    QV_REQUIRE_INT(soft_video::showScreen(), qvu_DDBltFastError, 0, 0);
    return 0;
  }
  // 2. A size of 0 is the offscreen surface's.
  if (width == 0) width = s.offscreenWidth;
  if (height == 0) height = s.offscreenHeight;
  // 3. Clipped to the screen; nothing to do when empty; the source must lie in the offscreen surface.
  auto clampShort = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
  int16_t sx = clampShort(srcX);
  int16_t sy = clampShort(srcY);
  int16_t w = clampShort(width);
  int16_t h = clampShort(height);
  int16_t dx = clampShort(dstX);
  int16_t dy = clampShort(dstY);
  qvu_ClipBlitRect(&sx, &sy, &w, &h, &dx, &dy, static_cast<int16_t>(s.screen.width),
                   static_cast<int16_t>(s.screen.height));
  if (w <= 0 || h <= 0) return 0;
  const bool doubled = doubleLines != 0;
  const int32_t sourceRows = doubled ? h >> 1 : h;
  if (sourceRows <= 0) return 0;
  const bool inside = sx >= 0 && sy >= 0 && sx + w <= s.offscreen.width && sy + sourceRows <= s.offscreen.height;
  QV_REQUIRE_INT(inside, qvu_SwapScreenBufferError, 0, 0);
  // 5. The copy (every source row twice with doubleLines), then the screen shown.
  const int32_t bytesPerPixel = qvu_VRAM.depth == 8 ? 1 : 2;
  const size_t rowLength = static_cast<size_t>(w) * static_cast<size_t>(bytesPerPixel);
  for (int32_t row = 0; row < h; ++row) {
    const int32_t from = sy + (doubled ? std::min(row >> 1, sourceRows - 1) : row);
    const uint8_t* source = s.offscreen.pixels + static_cast<ptrdiff_t>(from) * s.offscreen.rowBytes +
                            static_cast<ptrdiff_t>(sx) * bytesPerPixel;
    uint8_t* target = s.screen.pixels + static_cast<ptrdiff_t>(dy + row) * s.screen.rowBytes +
                      static_cast<ptrdiff_t>(dx) * bytesPerPixel;
    std::memcpy(target, source, rowLength);
  }
  // 6. Showing failed.
  QV_REQUIRE_INT(soft_video::showScreen(), qvu_DDBltFastError, 0, 0);
  return 0;
}

void qvu_SetPaletteEntries(int16_t first, int16_t count, const qvu_PaletteEntry* entries) {
  QV_TRACE("qvu_SetPaletteEntries");
  QV_REQUIRE_PTRS(, entries);
  if (qvu_VRAM.depth != 8) return;
  Layer& s = layer();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t index = first + i;
    if (index < 0 || index > 255) continue;
    s.palette[index][0] = qvu_Channel16To8(entries[i].red);
    s.palette[index][1] = qvu_Channel16To8(entries[i].green);
    s.palette[index][2] = qvu_Channel16To8(entries[i].blue);
  }
  // Full screen the display takes the whole palette; a window keeps the display's own.
  if (s.exclusive && s.paletteMade) std::memcpy(s.displayPalette, s.palette, sizeof s.palette);
}
