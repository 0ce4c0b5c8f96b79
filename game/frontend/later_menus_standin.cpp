// TEMPORARY STAND-IN: see later_menus_standin.h.
#include "game/frontend/later_menus_standin.h"

#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/input/keyboard_chars.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"

// Passes the result of the key read to setMenuInputMode on every call; only Escape goes on to
// change the screen, to 35 during a race and otherwise 1.
void runLaterPageStandIn() {
  uint8_t key = 0;
  const bool pressed = menuKeyRead(&key);
  setMenuInputMode(pressed);
  if (!pressed || key != kKeyCodeEscape) return;
  playMenuSound(89);
  gGameScreen = gRaceRunning ? 35 : 1;
  gGameSubPage = 1;
  gGameRow = -1;
}

