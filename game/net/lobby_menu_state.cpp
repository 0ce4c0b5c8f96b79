/*
 * Keeps one remembered screen number and handles the keys of an older network sub-page. A page
 * change writes gGameScreen and gGameSubPage first and only then runs the hooks and the row
 * placement, which therefore find the new page in place.
 */
#include "game/net/lobby_menu_state.h"

#include <cstdint>

#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/network_page_services.h"
#include "game/input/keyboard_chars.h"
#include "game/settings/startup_flags.h"

namespace {
// A restore before the first save leads to screen 1.
int16_t gRememberedScreen = 1;
constexpr int kMenuSoundRow = 5;
constexpr int kMenuSoundConfirm = 6;
}  // namespace

void SaveMenuState() { gRememberedScreen = gGameScreen; }

void RestoreMenuState() { gGameScreen = gRememberedScreen; }

void screen22Noop() {}

void pageChangeHookNoop() {}
void pageEnterHookNoop() {}

void handleNetworkSubPage() {
  uint8_t key = 0;
  if (!menuKeyRead(&key)) return;
  switch (key) {
    case kKeyCodeEnter:
      // Enter on another row returns before the sound, so it has no effect at all.
      if (gGameSubPage != 2) return;
      playMenuSound(kMenuSoundConfirm);
      gGameScreen = 21;
      gGameSubPage = 1;
      pageChangeHookNoop();
      wrapMenuRow(29);
      pageEnterHookNoop();
      break;
    case kKeyCodeEscape:
      playMenuSound(kMenuSoundConfirm);
      gGameScreen = 18;
      gGameSubPage = 2;
      pageChangeHookNoop();
      wrapMenuRow(19);
      drawNetworkPageText();
      break;
    case kKeyCodeUp:
    case kKeyCodeDown:
      playMenuSound(kMenuSoundRow);
      // Up lowers the row by one and Down raises it, before the cursor is placed.
      gGameSubPage = static_cast<int16_t>(gGameSubPage + (key == kKeyCodeUp ? -1 : 1));
      placeRowCursor(10);
      break;
    default:
      break;
  }
}
