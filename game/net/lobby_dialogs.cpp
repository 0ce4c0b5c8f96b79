/*
 * Opens two dialogs, one telling why a join failed and one asking whether to leave the race, and
 * reads the second one's answer. Both use the single gCurrentDialog and a shared text control, so
 * each opener closes the current dialog, stores the new one, clears the text and only then adds
 * lines. A join failure also stops the race, goes to screen 38 and idles the session. The leave
 * question needs LeaveRaceDialogFrame called each frame until it is answered.
 */
#include "game/net/lobby_dialogs.h"

#include <cstdio>
#include <cstring>

#include "game/frontend/dialogs.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/net/join_state.h"
#include "game/net/lobby_screens.h"
#include "game/net/lobby_server_choice.h"
#include "game/net/session_state.h"
#include "game/racer/race_params.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_requests.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

int16_t gJoinFailureReason = 0;

namespace {

void addLine(const char* text) {
  if (gDialogTextList != nullptr) gDialogTextList->AddString(text);
}
void addKey(const char* key) { addLine(getMenuString(key)); }
// A key without characters adds a blank line and is not looked up.
void addKeys(std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (key[0] == '\0') {
      addLine("");
    } else {
      addKey(key);
    }
  }
}

// The dialogs' text terminal below their caption band, emptied.
void placeDialogText() {
  if (gDialogTextList == nullptr) return;
  gDialogTextList->Move(-1, static_cast<int16_t>(gScreen.height / 2 - 64));
  // The control is shared, so without this the previous dialog's lines would stay above the new
  // ones.
  gDialogTextList->Clear();
}

void addFailureTexts(int16_t reason) {
  char line[160];
  switch (reason) {
    case kFailureLostContact:
      addKey("JoinLostContact");
      break;
    case kFailureHostAbandon:
      addKeys({"JoinHostAbandon", "", "JoinReason", "", "JoinReasonAbort", "JoinReasonClientUsed", "JoinReasonHostUsed",
               "JoinReasonDummy1", "JoinReasonDummy2"});
      break;
    case kFailureServerFull: {
      addKeys({"JoinServerFull", ""});
      const ChosenServer server = chosenServer();
      // Reserved slots are taken off the player count: 8 players with 3 reserved show as 5
      // connected.
      std::snprintf(line, sizeof line, "%s %d", getMenuString("JoinNumberConnected"),
                    static_cast<int>(server.players - gReservedSlots));
      addLine(line);
      addLine("");
      std::snprintf(line, sizeof line, "%s %d", getMenuString("JoinNumberReserved"), static_cast<int>(gReservedSlots));
      addLine(line);
      break;
    }
    case kFailureNoContact:
      addKey("JoinCouldNotContactServer");
      break;
    case kFailureGameLoading:
      addKey("JoinGameLoading");
      break;
    case kFailureVenueMissing:
      std::snprintf(line, sizeof line, "%s %s", gSessionRaceParams.venue, getMenuString("JoinVenueNotAvailable"));
      // The venue leads the line, so raising the line's first letter capitalises it: "harbor"
      // shows as "Harbor".
      if (line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
      addLine(line);
      addLine(" ");
      addKeys({"JoinHostLaunchedVenueMissing", "JoinAccessTo", "JoinAccessTo2", "JoinAccessTo3", "JoinAccessTo4"});
      break;
    case kFailureAbandoned:
      addKeys({"JoinAbandon1", "JoinAbandon2", "JoinAbandon3", "JoinAbandon4"});
      break;
    case kFailureWrongPassword:
      addKeys({"JoinWrongPassword", "JoinWrongPassword1"});
      break;
    case kFailureNotInList:
      addKeys({"JoinNotInJoinList", "JoinNotInJoinList1"});
      break;
    case kFailureRankTooLow:
      addKeys({"JoinRankTooLow", "JoinRankTooLow1"});
      break;
    case kFailureRankTooHigh:
      addKeys({"JoinRankTooHigh", "JoinRankTooHigh1"});
      break;
    default:
      // A reason without a case of its own ends here, so the dialog still gets a text.
      addKeys({"JoinConnectionClosed", "JoinConnectionClosed1"});
      break;
  }
}

}  // namespace

void ShowJoinFailure(int16_t reason) {
  StopRunningRace();
  gMenuActive = 1;
  gGameScreen = 38;
  SetSessionState(kStateIdle);
  closeCurrentDialog();
  gCurrentDialog = new OKDialog(kDialogJoinFailure, dialogX(), dialogY(), 7, 9, gDialogOkButton, gDialogTextList);
  gJoinFailureReason = reason;
  placeDialogText();
  gCurrentDialog->setFirstHandler(CloseCurrentDialog);
  addFailureTexts(reason);
}

// Differs in name from closeCurrentDialog only by its capital: this one is the button's handler
// and also returns to the join page.
void CloseCurrentDialog(AbstractDialog*) {
  closeCurrentDialog();
  ReturnToJoinPage();
}

void ShowLeaveRaceDialog() {
  closeCurrentDialog();
  auto* question =
      new YesNoDialog(kDialogLeaveRace, dialogX(), dialogY(), 7, 9, gDialogYesButton, gDialogNoButton, gDialogTextList);
  gCurrentDialog = question;
  placeDialogText();
  // The question opens on no, the answer that keeps the race: the keys start from there, and the
  // pointer takes the highlight over as soon as it is the input.
  gDialogRows[kDialogLeaveRace] = 1;
  if (gDialogYesButton != nullptr) gDialogYesButton->highlight = 0;
  if (gDialogNoButton != nullptr) gDialogNoButton->highlight = 1;
  // Hosting is tested first, so a host gets its own wording even in a championship race; the
  // championship wording needs a race outside a network game.
  if (gIsSessionHost != 0) {
    question->titlePicture = kLeaveTitleHostPicture;
    addKeys({"LeaveRaceHost1", "LeaveRaceHost2", "LeaveRaceHost3"});
  } else if (gChampionshipRace != 0 && gNetworkGame == 0) {
    question->titlePicture = kLeaveTitleChampionshipPicture;
    addKeys({"ChampLeaveRace1", "ChampLeaveRace2", "ChampLeaveRace3"});
  } else {
    question->titlePicture = kLeaveTitlePicture;
    addKeys({"LeaveRace1", "LeaveRace2", "LeaveRace3"});
  }
}

void LeaveRaceDialogFrame() {
  AbstractDialog* dialog = gCurrentDialog;
  if (dialog == nullptr) return;
  // Refers to the stored row, so the highlighted choice carries over between frames. Answers use
  // the same numbers, 0 for yes and 1 for no, with a negative one meaning none yet.
  int16_t& choice = gDialogRows[kDialogLeaveRace];
  int16_t answer = yesNoDialogInput(dialog, &choice);
  // A dedicated host without the race view answers by itself: yes when its window asked to abort the
  // race or to end hosting.
  if (isHostWithoutView()) {
    // Never negative, so the dialog is settled in this same frame without being drawn.
    answer = (gHostWindowExitRequest != 0 || gHostWindowEndHostRequest != 0) ? 0 : 1;
    choice = answer;
  }
  if (answer < 0) {
    dialog->draw();
    return;
  }
  if (answer == 0) {
    dialog->fireFirstHandler();
    // The handler may itself close or replace the dialog. The pointer is compared first because a
    // closed dialog may no longer exist, and kind is read only when it is still the current one;
    // kind also tells apart a new dialog placed at the same address.
    if (gCurrentDialog == dialog && dialog->kind == kDialogLeaveRace) closeCurrentDialog();
  } else {
    closeCurrentDialog();
  }
}
