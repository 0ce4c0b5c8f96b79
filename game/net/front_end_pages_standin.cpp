// TEMPORARY STAND-IN: see front_end_pages_standin.h.
#include "game/net/front_end_pages_standin.h"

#include "game/frontend/dialogs.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/later_menus_standin.h"
#include "game/settings/startup_flags.h"
#include "game/shell/host_requests.h"


namespace {
// Until the first save, a restore leads to screen 1, sub-page 1, row -1.
int16_t gSavedScreen = 1;
int16_t gSavedSubPage = 1;
int16_t gSavedRow = -1;
}  // namespace

void ChatRoomFrame() {}
void screen22Noop() {}
void handleNetworkSubPage() {}
void WaitingRoomFrame() {}
void JoiningServerFrame() {}
void ClientLeavingFrame() {}
void HostRegisteringFrame() {}
void HostClosingFrame() {}

void ShowLeaveRaceDialog() {
  // Whatever dialog is open must go first, since gCurrentDialog is overwritten below.
  closeCurrentDialog();
  gCurrentDialog =
      new YesNoDialog(kDialogLeaveRace, dialogX(), dialogY(), 7, 9, gDialogYesButton, gDialogNoButton, gDialogTextList);
  // This answer just closes the dialog; the first handler is not set here.
  gCurrentDialog->setSecondHandler([](AbstractDialog*) { closeCurrentDialog(); });
}

// Yes on row 0, no on row 1, as every yes/no dialog.
void LeaveRaceDialogFrame() { yesNoDialogFrame(); }

// The dialog passed in is ignored: the current one is closed.
void LeaveNetworkSession(AbstractDialog*) { closeCurrentDialog(); }

// There is one set of saved values, not a stack, so a second save before the restore replaces the
// first.
void SaveMenuState() {
  gSavedScreen = gGameScreen;
  gSavedSubPage = gGameSubPage;
  gSavedRow = gGameRow;
}

void RestoreMenuState() {
  gGameScreen = gSavedScreen;
  gGameSubPage = gSavedSubPage;
  gGameRow = gSavedRow;
}


