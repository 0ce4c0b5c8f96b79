// The key handling of the chat room's list panes 2 to 6.
#include "game/net/chat_room_panes.h"

#include "game/frontend/controls.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/input/keyboard_chars.h"
#include "game/net/chat_room_controls.h"
#include "game/net/chat_room_state.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_screens.h"
#include "game/settings/startup_flags.h"
#include "game/shell/host_requests.h"

namespace {

// The pane each control of panes 2 to 6 leads to (0: not a tab, or the pane's own tab).
constexpr int32_t kTabTargets[5][kListPaneControls] = {
    //  0  1  2  3  4  5  6  7  8  9  10
    {1, 3, 0, 0, 0, 0, 0, 0, 4, 5, 6},  // pane 2
    {1, 2, 0, 0, 0, 0, 0, 0, 4, 5, 6},  // pane 3
    {1, 2, 0, 0, 0, 0, 0, 3, 0, 5, 6},  // pane 4
    {1, 2, 0, 0, 0, 0, 0, 3, 4, 0, 6},  // pane 5
    {1, 2, 0, 0, 0, 0, 0, 3, 4, 5, 0},  // pane 6
};
// Leave has this index in all five list panes, which is why column 6 of the tab table holds 0
// throughout.
constexpr int16_t kLeaveControl = 6;

}  // namespace

// Rows begin at pane 2, so pane 4 uses row 2, where control 7 leads to pane 3. A pane or control
// outside the table gives 0, the same as "not a tab".
int32_t chatPaneTabTarget(int32_t pane, int16_t control) {
  if (pane < 2 || pane > 6 || control < 0 || control >= kListPaneControls) return 0;
  return kTabTargets[pane - 2][control];
}

void switchChatPane(int32_t from, int32_t to, int16_t* selection) {
  // The cleared flag makes pane 1 restart its ticker from the first text when it is shown again.
  // Coming from panes 4 to 6 the ticker carries on where it was.
  if (to == 1 && (from == 2 || from == 3)) gWorldRecordTicker.enabled = 0;
  gChatPane = static_cast<int16_t>(to);
  carryTabSelection(selection, chatPaneControls(from), chatPaneControls(to), chatPaneControlCount(from),
                    chatPaneControlCount(to));
}

void openChatLeaveDialog() {
  ShowLeaveRaceDialog();
  // The handler is attached after the dialog has been opened, because it goes on whichever dialog
  // is current then. The session is left through that handler, not by this call.
  if (gCurrentDialog != nullptr) gCurrentDialog->setFirstHandler(LeaveNetworkSession);
}

bool ChatPaneKeyHandler(int32_t pane, bool keyTyped, uint32_t time, uint8_t keyCode, int16_t* selection,
                        bool paneChanged) {
  AbstractControl* const* controls = chatPaneControls(pane);
  if (controls == nullptr || pane == 1 || selection == nullptr) return false;
  setMenuInputMode(keyTyped);
  const bool next = keyTyped && (keyCode == kKeyCodeDown || keyCode == kKeyCodeTab);
  const bool previous = keyTyped && (keyCode == kKeyCodeUp || keyCode == kKeyCodeShiftTab);
  handleTabPageItems(gMenuPointer.x, gMenuPointer.y, time, gMenuKeyboardMode, next, previous,
                     paneChanged ? kChatEditControl : -1, selection, controls, kListPaneControls);
  // Without a selection there is nothing to click, but a typed key goes on because Escape needs no
  // selected control.
  if (*selection == -1 && !keyTyped) return false;

  uint8_t action = keyTyped ? keyCode : 0;
  if (!keyTyped && *selection >= 0 && *selection < kListPaneControls && controls[*selection] != nullptr) {
    uint8_t changeA = 0, changeB = 0;
    if (controls[*selection]->HandleMouse(gMenuMouseState, gMenuPointer.x, gMenuPointer.y, time, changeA, changeB,
                                          gMenuKeyboardMode) != 0) {
      action = kChatKeySelect;
    }
  }
  // On pane 3 a dedicated host's window request replaces this frame's key or click.
  if (pane == 3 && gDedicatedHost && (gHostWindowExitRequest || gHostWindowEndHostRequest)) action = kChatKeyEscape;

  // Leave is turned into Escape here, so both open the dialog through the same branch.
  if (action == kChatKeySelect && *selection == kLeaveControl) action = kChatKeyEscape;
  if (action == kChatKeyEscape) {
    openChatLeaveDialog();
    return true;
  }
  if (action != kChatKeySelect) return false;
  const int32_t target = chatPaneTabTarget(pane, *selection);
  if (target != 0) switchChatPane(pane, target, selection);
  // Select counts as handled even when the control leads to no other pane.
  return true;
}
