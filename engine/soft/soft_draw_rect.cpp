// Rectangle fills and the view-port clear of the software renderer.
#include "engine/soft/soft_draw_rect.h"

#include <algorithm>
#include <cstring>

#include "engine/base/driver_procs.h"
#include "engine/base/errors.h"
#include "engine/base/vram.h"
#include "engine/scene/color_port.h"
#include "engine/scene/viewport.h"
#include "engine/soft/soft_color_port.h"

namespace {

constexpr int32_t kBytesPerPixel = 2;
constexpr int32_t kEveryOtherRow = 4;

// A rectangle in pixels of an image, filled every `rowStep`-th row from `y` on (`rows` rows).
struct Fill {
  uint8_t* base;
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t rows;
  int32_t rowBytes;
  int32_t rowStep;  // 1 every row, 2 every second row
};

bool onDisplaySurface(const Fill& fill) {
  return qvu_VRAM.baseAddress != nullptr && fill.base == qvu_VRAM.baseAddress && fill.rowBytes == qvu_VRAM.rowBytes &&
         qvu_VRAM.depth == 16;
}

// Cuts a fill of the display surface to the surface; false when nothing is left.
bool clipToDisplay(Fill* fill) {
  if (fill->x < 0) {
    fill->width += fill->x;
    fill->x = 0;
  }
  fill->width = std::min(fill->width, qvu_VRAM.width - fill->x);
  if (fill->y < 0) {
    // Whole steps above the top are dropped.
    const int32_t skipped = (-fill->y + fill->rowStep - 1) / fill->rowStep;
    fill->rows -= skipped;
    fill->y += skipped * fill->rowStep;
  }
  const int32_t below = qvu_VRAM.height - fill->y;
  fill->rows = std::min(fill->rows, below <= 0 ? 0 : (below + fill->rowStep - 1) / fill->rowStep);
  return fill->width > 0 && fill->rows > 0;
}

// Steps 2 to 5: the pixel, the lock, the rows, the lock put back.
void fillLocked(Fill fill, uint8_t red, uint8_t green, uint8_t blue) {
  const uint32_t pixel = qv_Soft_RGBToPixel(red, green, blue);
  QV_RETURN_IF_ERROR();
  if (onDisplaySurface(fill) && !clipToDisplay(&fill)) return;
  if (fill.width <= 0 || fill.rows <= 0) return;
  QV_CALL(qv_CallVRAMAccessProc(1), );
  const ptrdiff_t start = static_cast<ptrdiff_t>(fill.y) * fill.rowBytes + static_cast<ptrdiff_t>(fill.x) * kBytesPerPixel;
  qv_Soft_FillRows(fill.base + start, fill.rowBytes * fill.rowStep, fill.rows, fill.width, static_cast<uint16_t>(pixel));
  qv_RecallVRAMAccessProc();
}

}  // namespace

void qv_Soft_FillRows(uint8_t* first, int32_t rowStep, int32_t rows, int32_t width, uint16_t pixel) {
  const uint32_t pair = uint32_t{pixel} | (uint32_t{pixel} << 16);
  const uint64_t quad = uint64_t{pair} | (uint64_t{pair} << 32);
  for (int32_t row = 0; row < rows; ++row) {
    uint8_t* p = first + static_cast<ptrdiff_t>(row) * rowStep;
    int32_t left = width;
    if ((reinterpret_cast<uintptr_t>(p) & 2) != 0 && left > 0) {
      std::memcpy(p, &pixel, 2);
      p += 2;
      --left;
    }
    // Eight bytes a step through the middle of the row.
    for (; left >= 4; left -= 4, p += 8) std::memcpy(p, &quad, 8);
    if (left >= 2) {
      std::memcpy(p, &pair, 4);
      p += 4;
      left -= 2;
    }
    if (left > 0) std::memcpy(p, &pixel, 2);
  }
}

void DrawRect(void* base, int32_t x, int32_t y, int32_t width, int32_t height, int32_t rowBytes, uint8_t red,
              uint8_t green, uint8_t blue) {
  QV_TRACE("DrawRect");
  QV_REQUIRE_PTRS(, base);
  fillLocked(Fill{static_cast<uint8_t*>(base), x, y, width, height, rowBytes, 1}, red, green, blue);
}

bool qv_Soft_DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue,
                      void* base, int32_t rowBytes, int32_t flags) {
  QV_TRACE("qv_Soft_DrawRect");
  QV_REQUIRE_PTRS(false, base);
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, false);
  QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, false);
  const bool everyOther = (flags & kEveryOtherRow) != 0;
  const Fill fill{static_cast<uint8_t*>(base), x, y, width, everyOther ? height >> 1 : height, rowBytes,
                  everyOther ? 2 : 1};
  QV_CALL(fillLocked(fill, red, green, blue), false);
  return true;
}

void qv_Soft_ClearViewPort(qv_ViewPort* viewPort) {
  QV_BEGIN("qv_Soft_ClearViewPort", );
  QV_REQUIRE_PTRS(, viewPort);
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, );
  QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, );
  QV_REQUIRE_PTRS(, viewPort->imageBuffer);
  auto* image = static_cast<uint8_t*>(viewPort->imageBuffer);
  QV_CALL(fillLocked(Fill{image, viewPort->x, viewPort->y, viewPort->width, viewPort->height, viewPort->rowBytes, 1},
                     viewPort->backColor[0], viewPort->backColor[1], viewPort->backColor[2]),
          );
  if (viewPort->lineMode == 1) {
    // Rows y + 1, y + 3, ...: the second fill of the image from the row below the top.
    fillLocked(Fill{image, viewPort->x, viewPort->y + 1, viewPort->width, viewPort->height / 2, viewPort->rowBytes, 2},
               0, 0, 0);
  }
}
