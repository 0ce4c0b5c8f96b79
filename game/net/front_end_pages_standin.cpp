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

int32_t gPendingActionFrames = 0;
uint8_t gNetworkActionPending = 0;

void JoinGameScreen() {
  gJoinOnStart = 0;
  runLaterPageStandIn();
}

void HostGameScreen() {
  gHostOnStart = 0;
  if (gDedicatedHost && gHostWindowExitRequest) {
    gGameScreen = 15;
    gGameSubPage = 1;
    gGameRow = -1;
    return;
  }
  runLaterPageStandIn();
}
void PendingActionScreen() { ++gPendingActionFrames; }
void ServerPasswordScreen() {}

const char* chosenServerName() { return ""; }


