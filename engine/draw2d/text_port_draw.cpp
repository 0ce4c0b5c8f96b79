// Text ports: redrawing the grid (OpenGL font, the port's picture or the frame buffer) and clearing.
#include <cstring>

#include "engine/base/errors.h"
#include "engine/draw2d/font8x7.h"
#include "engine/base/prefs.h"
#include "engine/draw2d/text_port_internal.h"
#include "engine/opengl/opengl_2d.h"
#include "engine/scene/color_port.h"
#include "engine/base/driver_procs.h"
#include "engine/soft/soft_color_port.h"
#include "engine/base/vram.h"

namespace {

constexpr uint8_t kBlank = 32;
constexpr int32_t kCellSize = 8;

// Where glyphs go: a pixel buffer, its row bytes, how pixels are written and the area that may be
// written (pixels outside it are left alone).
struct GlyphTarget {
  uint8_t* base;
  int32_t rowBytes;
  // 16-bit pixels, where a glyph writes its strokes in the foreground and their one-pixel edge in the
  // background and leaves the rest of its cell as it is; otherwise bytes of (background, foreground).
  bool sixteenBit;
  uint32_t foreground;
  uint32_t background;
  int32_t originX;  // the port's top-left pixel in the target
  int32_t originY;
  int32_t limitWidth;
  int32_t limitHeight;
};

// Draws a glyph over 8 columns and 7 rows at (x, y) of the target; no glyph draws a blank cell. On
// 16 bits the cell's ground is left as it is (what lies behind the port shows), and the pixels around
// the glyph's strokes, one pixel out in every direction, take the background colour: the letters keep
// an edge of it and read over a ground of their own colour. A glyph's eighth column and seventh row are
// blank, so the edge that reaches into the next cell to the left or above touches no stroke of it.
void DrawGlyph(const GlyphTarget& t, int32_t x, int32_t y, const uint8_t* glyph) {
  auto lit = [glyph](int32_t column, int32_t row) {
    return glyph != nullptr && column >= 0 && column < qvu_kFontGlyphWidth && row >= 0 &&
           row < qvu_kFontGlyphHeight && glyph[qvu_FontPixelOffset(column, row)] == 0xFF;
  };
  const int32_t first = t.sixteenBit ? -1 : 0;
  for (int32_t row = first; row <= qvu_kFontGlyphHeight - (t.sixteenBit ? 0 : 1); ++row) {
    const int32_t py = y + row;
    if (py < 0 || py >= t.limitHeight) continue;
    uint8_t* line = t.base + static_cast<ptrdiff_t>(py) * t.rowBytes;
    for (int32_t column = first; column <= qvu_kFontGlyphWidth - (t.sixteenBit ? 0 : 1); ++column) {
      const int32_t px = x + column;
      if (px < 0 || px >= t.limitWidth) continue;
      if (t.sixteenBit) {
        bool edge = false;
        for (int32_t dy = -1; dy <= 1 && !edge; ++dy) {
          for (int32_t dx = -1; dx <= 1 && !edge; ++dx) edge = lit(column + dx, row + dy);
        }
        if (!edge) continue;
        const uint16_t pixel = static_cast<uint16_t>(lit(column, row) ? t.foreground : t.background);
        std::memcpy(line + static_cast<ptrdiff_t>(px) * 2, &pixel, 2);
      } else {
        const uint8_t mask = glyph != nullptr ? glyph[qvu_FontPixelOffset(column, row)] : 0;
        line[px] = static_cast<uint8_t>((t.background & ~mask) | (t.foreground & mask));
      }
    }
  }
}

// The drawing target of a port: its picture, or the display record's frame buffer.
bool SelectTarget(qv_TextPort* port, GlyphTarget* t) {
  if (port->usesPict != 0) {
    t->base = port->pict.bitmap;
    t->rowBytes = port->pixelWidth;
    t->sixteenBit = false;
    t->foreground = 1;
    t->background = 0;
    t->originX = 0;
    t->originY = 0;
    t->limitWidth = port->pixelWidth;
    t->limitHeight = port->pixelHeight;
    return true;
  }
  QV_REQUIRE(port->vram->baseAddress != nullptr, qvu_LLTMissingVRAMPtr, false);
  t->base = static_cast<uint8_t*>(port->vram->baseAddress);
  t->rowBytes = port->vram->rowBytes;
  t->sixteenBit = gTextColorPort->depth == 16;
  uint32_t fore, back;
  QV_CALL(fore = qv_Soft_RGBToPixel(port->foreColor[0], port->foreColor[1], port->foreColor[2]), false);
  QV_CALL(back = qv_Soft_RGBToPixel(port->backColor[0], port->backColor[1], port->backColor[2]), false);
  t->foreground = fore;
  t->background = back;
  t->originX = port->screenX;
  t->originY = port->screenY;
  t->limitWidth = port->vram->width > 0 ? port->vram->width : 0;
  t->limitHeight = port->vram->height > 0 ? port->vram->height : 0;
  return true;
}

// Draws the cells of `drawn` that differ from `mirror` and copies them into it.
void DrawChangedCells(const qv_TextPort* port, const GlyphTarget& t, const uint8_t* drawn, uint8_t* mirror) {
  for (int32_t r = 0; r < port->rows; ++r) {
    for (int32_t c = 0; c < port->columns; ++c) {
      const int32_t cell = r * port->columns + c;
      if (drawn[cell] == mirror[cell]) continue;
      DrawGlyph(t, t.originX + kCellSize * c, t.originY + kCellSize * r, qvu_GetFontGlyph(drawn[cell]));
      mirror[cell] = drawn[cell];
    }
  }
}

}  // namespace

bool qvu_LLTRedrawTextPort() {
  QV_TRACE("qvu_LLTRedrawTextPort");
  if (!qvu_CacheTextColorPort()) return false;
  qv_TextPort* port = gCurTextPort;
  QV_REQUIRE(port != nullptr, qvu_LLTNoCurrentTextPort, false);
  QV_REQUIRE(port->state == qvu_kTextPortCreated, qvu_LLTTextPortWasnNewed, false);
  uint8_t* drawn = port->buffers[port->bufferIndex];
  uint8_t* mirror = port->buffers[port->bufferIndex ^ 1];
  const size_t cells = static_cast<size_t>(port->columns) * static_cast<size_t>(port->rows);

  if (qv_AppPrefs.rendererKind == qv_kRendererOpenGL) {
    const uint32_t colour = static_cast<uint32_t>(port->foreColor[0]) | static_cast<uint32_t>(port->foreColor[1]) << 8 |
                            static_cast<uint32_t>(port->foreColor[2]) << 16 |
                            static_cast<uint32_t>(port->foreColor[3]) << 24;
    // The letters' edge, as the software back end draws it: the grid in the background colour one pixel
    // off in each of the eight directions, then the letters over it.
    const uint32_t edge = static_cast<uint32_t>(port->backColor[0]) | static_cast<uint32_t>(port->backColor[1]) << 8 |
                          static_cast<uint32_t>(port->backColor[2]) << 16 | (colour & 0xFF000000u);
    for (int32_t dy = -1; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        QV_CALL(qv_OGL_DrawTextGrid(port->screenX + dx, port->screenY + dy, drawn, port->rows, port->columns, edge),
                false);
      }
    }
    QV_CALL(qv_OGL_DrawTextGrid(port->screenX, port->screenY, drawn, port->rows, port->columns, colour), false);
    std::memset(drawn, kBlank, cells);
  } else {
    GlyphTarget target;
    if (!SelectTarget(port, &target)) return false;
    if (port->usesPict == 0) {
      qv_CallVRAMAccessProc(1);
      DrawChangedCells(port, target, drawn, mirror);
      qv_RecallVRAMAccessProc();
    } else {
      DrawChangedCells(port, target, drawn, mirror);
      QV_CALL(qvu_DrawPict(&port->pict, port->screenX, port->screenY, port->vram, qvu_kPictBackBuffer), false);
    }
  }
  port->bufferIndex ^= 1;
  return true;
}
