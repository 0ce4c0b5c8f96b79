#include "game/frontend/menu_input.h"

#include "game/frontend/menu_state.h"
#include "engine/draw2d/text_port.h"
#include "engine/scene/renderer_dispatch.h"
#include "game/input/keyboard_chars.h"
#include "game/race/race_state.h"
#include "game/shell/display_modes.h"
#include "game/shell/frame_clock.h"

// One value with the race start's menu input block.
float& gMenuPollTime = gRace.menuInputBlockedUntil;
uint8_t gMenuQuitting = 0;

namespace {

constexpr uint32_t kBlinkMilliseconds = 300;

// Buttons held over a change of page: ignored until their release has been read.
uint8_t gButtonsHeldOver[platform::kMouseButtons] = {};

// A main-loop pass ran without the menus (a race on its own): no page listened to the mouse.
bool gMenuIdle = false;

bool gCursorShown = true;
bool gCursorStarted = false;
uint32_t gCursorToggleTicks = 0;

// A button released at this frame's poll (frames between polls clear the flags).
bool mouseClickedAtPoll() {
  for (int i = 0; i < platform::kMouseButtons; ++i) {
    if (gMenuMouseState.released[i]) return true;
  }
  return false;
}

bool newKey(bool read, uint8_t* code) {
  return read && *code != kKeyCodeNoKey && *code != 0;
}

}  // namespace

bool setMenuInputMode(bool fromKeyboard) {
  if (fromKeyboard) {
    gMenuKeyboardMode = 1;
  } else if (gMenuMouseState.dx != 0 || gMenuMouseState.dy != 0 || mouseClickedAtPoll()) {
    // A click is mouse input as much as a move: in keyboard mode the hover answers with the highlight,
    // and a click on an unlit control under a pointer that has not moved since the last key (one
    // resting where the previous page's button was) would go nowhere.
    gMenuKeyboardMode = 0;
  }
  return fromKeyboard;
}

bool menuKeyRead(uint8_t* code) { return newKey(readMenuKeyChar(code), code); }
bool dialogKeyRead(uint8_t* code) { return newKey(readDialogKeyChar(code), code); }

void drawBlinkingCursor(qv_TextPort* port, int32_t index, uint8_t red, uint8_t green, uint8_t blue) {
  const uint32_t now = menuMilliseconds();
  if (!gCursorStarted) {
    gCursorStarted = true;
    gCursorToggleTicks = now;
  }
  if (now - gCursorToggleTicks > kBlinkMilliseconds) {
    gCursorShown = !gCursorShown;
    gCursorToggleTicks = now;
  }
  if (!gCursorShown || port == nullptr || port->columns <= 0 || index < 0) return;
  const int32_t x = port->screenX + index % port->columns * 8;
  const int32_t y = port->screenY + index / port->columns * 8;
  if (x < 0 || y < 0 || x + 8 > gScreen.width || y + 8 > gScreen.height) return;
  qv_DrawRect(x, y + 6, 8, 2, red, green, blue, gScreen.baseAddress, gScreen.rowBytes, qv_kBackBuffer);
}

void readMenuMouse() {
  MouseState& mouse = gMenuMouseState;
  // The first frame of the menus after passes without them reads at once, and what the buttons did
  // meanwhile (a click while racing, one still held) is not a click on the page that opens now.
  const bool afterIdle = gMenuIdle;
  gMenuIdle = false;
  if (gMenuPollTime < gFrameTime || afterIdle) {
    readMouseState(&mouse);
    gMenuPollTime = gFrameTime + 0.03f;
    gMenuPointer.x = static_cast<int16_t>(gMenuPointer.x + mouse.dx);
    gMenuPointer.y = static_cast<int16_t>(gMenuPointer.y + mouse.dy);
    if (afterIdle) dropMenuClicks();
    for (int i = 0; i < platform::kMouseButtons; ++i) {
      if (!gButtonsHeldOver[i]) continue;
      if (mouse.released[i]) gButtonsHeldOver[i] = 0;
      mouse.released[i] = 0;
      mouse.pressed[i] = 0;
      mouse.down[i] = 0;
    }
    return;
  }
  // Between polls: what the last poll handed out was for its own frame; the buttons still held are
  // the ones it saw, as of the time it took them in (seenTicks stays).
  mouse.dx = mouse.dy = mouse.dz = 0;
  for (int i = 0; i < platform::kMouseButtons; ++i) {
    mouse.released[i] = 0;
    mouse.pressed[i] = 0;
    mouse.down[i] = (mouseButtonHeld(i) && !gButtonsHeldOver[i]) ? 1 : 0;
  }
}

void noteMenuIdlePass() { gMenuIdle = true; }

void dropMenuClicks() {
  for (int i = 0; i < platform::kMouseButtons; ++i) {
    if (mouseButtonHeld(i)) gButtonsHeldOver[i] = 1;
    gMenuMouseState.down[i] = 0;
    gMenuMouseState.released[i] = 0;
    gMenuMouseState.pressed[i] = 0;
  }
}

void setMenuInputDelay() { gMenuPollTime = gFrameTime + 0.03f; }

void resetMenuInputState() {
  gMenuPointer = {0, 0};
  gMenuMouseState = MouseState{};
  gMenuKeyboardMode = 1;
  gMenuPollTime = 0.0f;
  gSkipMenuDraw = 0;
  gMenuQuitting = 0;
  for (uint8_t& held : gButtonsHeldOver) held = 0;
  gMenuIdle = false;
  gCursorShown = true;
  gCursorStarted = false;
  gCursorToggleTicks = 0;
}
