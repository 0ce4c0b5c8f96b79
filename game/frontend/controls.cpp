// KvString, the control base's hit test, the click timing and the drawing rules the controls share.
#include "game/frontend/controls.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/prefs.h"
#include "engine/draw2d/picture_overlays.h"
#include "engine/scene/renderer_dispatch.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"

namespace {


// The block holds one byte beyond the terminator, also zeroed: "AB" takes 4 bytes, A, B, 0, 0. The
// caller owns it and frees it with std::free.
char* copyLine(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 2));
  if (copy == nullptr) FatalClientError("KvString - Failed to allocate memory");
  std::memcpy(copy, text, length + 1);
  copy[length + 1] = 0;
  return copy;
}

// The engine reports failure through the global gErrorCode, so this has to follow directly after
// the call it names, before another call can change the code.
void failOn(const char* text) {
  if (gErrorCode != 0) FatalClientError(text);
}

}  // namespace

// Null text is stored as an empty line, so text_ points at a heap block from the start. The colour
// is kept as a pointer and must outlive the line.
KvString::KvString(const char* text, const ControlColor* color, int32_t column)
    : text_(copyLine(text != nullptr ? text : "")), color(color), column(column) {}

KvString::~KvString() { std::free(text_); }

void KvString::set(const char* text) {
  // Copy first, free second: the caller may pass this line's own text() or a pointer into it.
  char* copy = copyLine(text != nullptr ? text : "");
  std::free(text_);
  text_ = copy;
}

bool AbstractControl::hitTestBox(int16_t px, int16_t py, uint8_t keyboardMode, int32_t bx, int32_t by, int32_t bw,
                                 int32_t bh) {
  // Keyboard mode answers before the point is looked at, so a resting pointer cannot change a
  // highlight the keys have set.
  if (keyboardMode) return highlight != 0;
  if (!visible) return false;
  // The edges do not count: a box at 10 with width 20 takes px 11 to 29. A hidden control has
  // already returned and keeps its old highlight.
  const bool inside = bx < px && px < bx + bw && by < py && py < by + bh;
  highlight = inside ? 1 : 0;
  return inside;
}

// Each control class's times, shared by all its instances.
ControlTimer ScrollTextTerminal::arrowTimer;
ControlTimer ScrollTextTerminal::selectTimer;
ControlTimer ScrollTextTerminal::keyTimer;
ControlTimer EditControl::clickTimer;
ControlTimer TextButton::clickTimer;
ControlTimer ConfigTerminal::arrowTimer;
ControlTimer ConfigTerminal::keyTimer;
int16_t ConfigTerminal::rememberedRow = -1;
ControlTimer Image::clickTimer;
ControlTimer ImageButton::clickTimer;
ControlTimer OverlayButton::clickTimer;
ControlTimer TabButton::clickTimer;

// With the last click at 1000, one at 1100 is refused and one at 1101 passes. A refused click does
// not move the mark, so quick repeats do not put off the next accepted one.
bool passClickTiming(ControlTimer& timer, uint32_t now) {
  if (!timer.after(now, 100)) return false;
  timer.mark(now);
  return true;
}

// An empty timer has no time recorded, so the next event of each class passes at once. A new
// shared timer needs a line here as well as its definition above.
void resetControlTimers() {
  ScrollTextTerminal::arrowTimer = {};
  ScrollTextTerminal::selectTimer = {};
  ScrollTextTerminal::keyTimer = {};
  EditControl::clickTimer = {};
  TextButton::clickTimer = {};
  ConfigTerminal::arrowTimer = {};
  ConfigTerminal::keyTimer = {};
  ConfigTerminal::rememberedRow = -1;
  Image::clickTimer = {};
  ImageButton::clickTimer = {};
  OverlayButton::clickTimer = {};
  TabButton::clickTimer = {};
}

void queueFrontEndPicture(int32_t number, int32_t x, int32_t y) {
  if (const int32_t* picture = frontEndPicture(number)) qvu_QueuePictOverlay(picture, x, y);
}

bool controlsDraw() { return !isHostWithoutView(); }

void drawControlRect(int32_t x, int32_t y, int32_t width, int32_t height, ControlColor color) {
  // Callers may pass sizes such as width - 2 unchecked; a result of zero or less draws nothing.
  if (width <= 0 || height <= 0) return;
  qv_DrawRect(x, y, width, height, color.red, color.green, color.blue, gScreen.baseAddress, gScreen.rowBytes,
              qv_kBackBuffer);
}

void drawControlFrame(int16_t x, int16_t y, int16_t width, int16_t height, bool highlighted, ControlColor color) {
  // The black border: 3 pixels around the rectangle.
  drawControlRect(x - 3, y - 3, width + 6, 3, kControlBlack);
  drawControlRect(x - 3, y + height, width + 6, 3, kControlBlack);
  drawControlRect(x - 3, y, 3, height, kControlBlack);
  drawControlRect(x + width, y, 3, height, kControlBlack);
  if (highlighted) {
    drawControlRect(x, y, width, 2, color);
    drawControlRect(x, y + height - 2, width, 2, color);
    drawControlRect(x, y, 2, height, color);
    drawControlRect(x + width - 2, y, 2, height, color);
  } else {
    // At x 100 and width 50 the right line is column 148 and column 149 stays unpainted, while the
    // highlighted frame above fills both 148 and 149.
    drawControlRect(x + 1, y + 1, width - 2, 1, color);
    drawControlRect(x + 1, y + height - 2, width - 2, 1, color);
    drawControlRect(x + 1, y + 1, 1, height - 2, color);
    drawControlRect(x + width - 2, y + 1, 1, height - 2, color);
  }
}

void createControlTextPort(qv_TextPort* port, int16_t x, int16_t y, int16_t width, int16_t height) {
  qvu_LLTInitTextPort(port);
  failOn("qvu_LLTInitTextPort error");
  // Place and colours are set between the two calls, so that init cannot overwrite them and the
  // port is created from them.
  port->vram = &gScreen;
  port->width = width;
  port->height = height;
  port->screenX = x;
  port->screenY = y;
  port->foreColor[0] = port->foreColor[1] = port->foreColor[2] = 255;
  port->backColor[0] = port->backColor[1] = port->backColor[2] = 0;
  qvu_LLTNewTextPort(port);
  failOn("qvu_LLTNewTextPort error");
}

void releaseControlTextPort(qv_TextPort* port) {
  if (port->state == qvu_kTextPortCreated) qvu_LLTReleaseTextPort(port);
}

void setControlPortCurrent(qv_TextPort* port) {
  qvu_LLTSetCurrentTextPort(port);
  failOn("qvu_LLTSetCurrentTextPort error");
}

bool beginControlReprint(qv_TextPort* port, uint8_t needsRedraw) {
  const int16_t kind = qv_AppPrefs.rendererKind;
  // On false the current port and cursor are left alone, so the caller must not print. The
  // software and OpenGL renderers reprint on every call, whatever the flag says.
  if (!needsRedraw && kind != qv_kRendererSoftware && kind != qv_kRendererOpenGL) return false;
  setControlPortCurrent(port);
  qvu_LLTSetCursorPos(0, 0);
  failOn("qvu_LLTSetCursorPos error");
  qvu_LLTClearTextPort();
  failOn("qvu_LLTClearTextPort error");
  return true;
}

// Prints into whichever port is current, so the port must have been made current first.
void printControlRow(int16_t row, const char* text) {
  qvu_LLTSetCursorPos(0, row);
  failOn("qvu_LLTSetCursorPos error");
  qvu_LLTPrintString(text);
}

void printControlText(const char* text) { qvu_LLTPrintString(text); }

void redrawControlPort(qv_TextPort* port) {
  setControlPortCurrent(port);
  qvu_LLTRedrawTextPort();
  failOn("qvu_LLTRedrawTextPort error");
}

void blankControlPortRows(qv_TextPort* port) {
  setControlPortCurrent(port);
  for (int16_t row = 0; row < port->rows; ++row) {
    // Clearing a row takes no row number; it is the cursor that picks the row.
    qvu_LLTSetCursorPos(0, row);
    failOn("qvu_LLTSetCursorPos error");
    qvu_LLTClearRow();
    failOn("qvu_LLTClearRow error");
  }
  qvu_LLTSetCursorPos(0, 0);
  failOn("qvu_LLTSetCursorPos error");
  qvu_LLTRedrawTextPort();
  failOn("qvu_LLTRedrawTextPort error");
}
