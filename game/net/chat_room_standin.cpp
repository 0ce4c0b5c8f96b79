// TEMPORARY STAND-IN: see chat_room_standin.h.
#include "game/net/chat_room_standin.h"

#include "game/frontend/dialogs.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/input/keyboard_chars.h"
#include "game/net/lobby_screens.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/session_open.h"

int32_t gChatRoomEntries = 0;
int16_t gChatPane = 1;

void EnterChatRoom() { ++gChatRoomEntries; }

void ChatRoomFrame() {
  NetworkFramePoll();
  uint8_t key = 0;
  // An open dialog ends the frame before menuKeyRead is called, so this page takes no key away
  // from it.
  if (gCurrentDialog != nullptr || !menuKeyRead(&key) || key != kKeyCodeEscape) return;
  ShowLeaveRaceDialog();
  // Tested again because the handler can only be set if the call above left a dialog open.
  if (gCurrentDialog != nullptr) gCurrentDialog->setFirstHandler(LeaveNetworkSession);
}
