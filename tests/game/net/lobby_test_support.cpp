/*
 * Gives a lobby test one known starting state and puts that state back afterwards. Set-up starts
 * the base front end, loads texts, creates the dialog controls and then resets the globals;
 * tear-down closes the dialog, frees the controls, resets again and ends the base last. The text
 * helpers let a test compare the lines in the shared dialog list with strings looked up by key.
 */
#include "tests/game/net/lobby_test_support.h"

#include "game/net/join_page.h"
#include "game/net/lobby_login.h"
#include "game/net/join_state.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_kind.h"
#include "game/net/master_server.h"
#include "game/net/session_state.h"
#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_requests.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "tests/game/support/sample_texts.h"

namespace lobby_testing {

namespace {
void resetLobbyGlobals() {
  gGameScreen = 1;
  gGameSubPage = 1;
  gSessionState = kStateIdle;
  gIsSessionHost = gNetworkGame = gChampionshipRace = 0;
  gDedicatedHost = gRenderAnyway = 0;
  gHostWindowExitRequest = gHostWindowEndHostRequest = 0;
  gRaceRunning = 0;
  gMenuActive = 1;
  lanServerPicked = 0;
  chosenServerIndex = -1;
  chosenLanServer = LanServerNode{};
  gMasterServer.serverList.clear();
  gReservedSlots = 0;
  gJoinFailureReason = 0;
  gSessionRaceParams = RaceParams{};
  gLobbyTimers = LobbyTimers{};
  for (int16_t& row : gDialogRows) row = -1;
}
}  // namespace

void LobbyFixture::SetUp() {
  FrontEndFixture::SetUp();
  // A fatal assertion in the base set-up returns from that function alone, so without this check
  // the controls would be built on a front end that failed to start.
  if (HasFatalFailure()) return;
  testing_support::loadSampleTexts();
  gDialogTextList = new ScrollTextTerminal(120, 128, 424, 96, 1, 1, 0, 0, 0, 0);
  gDialogOkButton = new ImageButton(front_end_test::kSpriteA, front_end_test::kSpriteB, 126, 308, 90, 32, 0);
  gDialogYesButton = new ImageButton(front_end_test::kSpriteA, front_end_test::kSpriteB, 162, 308, 130, 39, 0);
  gDialogNoButton = new ImageButton(front_end_test::kSpriteB, front_end_test::kSpriteC, 350, 308, 130, 39, 0);
  resetLobbyGlobals();
}

void LobbyFixture::TearDown() {
  // Closing comes before the deletes, while the shared controls still exist.
  closeCurrentDialog();
  delete gDialogTextList;
  delete gDialogOkButton;
  delete gDialogYesButton;
  delete gDialogNoButton;
  gDialogTextList = nullptr;
  gDialogOkButton = gDialogYesButton = gDialogNoButton = nullptr;
  resetLobbyGlobals();
  gMenuStringTable.clear();
  FrontEndFixture::TearDown();
}

std::vector<std::string> LobbyFixture::dialogLines() {
  std::vector<std::string> lines;
  // With no list, as after tear-down, the result is empty rather than a null dereference.
  for (int16_t i = 0; gDialogTextList != nullptr && i < gDialogTextList->lineCount; ++i) {
    lines.emplace_back(gDialogTextList->GetLine(i)->text());
  }
  return lines;
}

std::vector<std::string> LobbyFixture::texts(std::initializer_list<const char*> keys) {
  std::vector<std::string> out;
  // An empty key skips the table and yields an empty line.
  for (const char* key : keys) out.emplace_back(key[0] == '\0' ? "" : getMenuString(key));
  return out;
}

}  // namespace lobby_testing
