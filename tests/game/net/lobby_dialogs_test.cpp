// The join-failure dialog's texts by reason (with the server counts and the venue's raised first
// letter), its OK back to the join page with the lobby reset, the leave-race texts, and the leave-race
// question's answers (a dedicated host deciding in its first frame, handlers that delete or replace
// the dialog).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/net/clock_sync_state.h"
#include "game/net/master_server.h"
#include "game/net/join_page.h"
#include "game/net/lobby_login.h"
#include "game/net/join_state.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_kind.h"
#include "game/net/lobby_menu_state.h"
#include "game/net/server_list.h"
#include "game/net/session_state.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_requests.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "tests/game/net/lobby_test_support.h"

namespace {

using Lines = std::vector<std::string>;

// Adds nothing to the shared lobby fixture; it only gives these tests a suite name of their own.
class LobbyDialogs : public lobby_testing::LobbyFixture {};

TEST_F(LobbyDialogs, EachJoinFailureReasonShowsItsTexts) {
  // Compares one text with its literal wording first. The cases below take their expected lines
  // from the same string table, so they could match even if that table held no real texts.
  ASSERT_EQ(texts({"JoinLostContact"})[0].substr(0, 12), "Contact with");
  struct Case {
    int16_t reason;
    Lines lines;
  };
  // Reasons -1 and 7 have no texts of their own and fall back to the closed-connection lines. The
  // full server and the missing venue are tested separately, because their lines depend on counts
  // and on a name.
  const Case cases[] = {
      {1, texts({"JoinLostContact"})},
      {2, texts({"JoinHostAbandon", "", "JoinReason", "", "JoinReasonAbort", "JoinReasonClientUsed",
                 "JoinReasonHostUsed", "JoinReasonDummy1", "JoinReasonDummy2"})},
      {4, texts({"JoinCouldNotContactServer"})},
      {5, texts({"JoinGameLoading"})},
      {8, texts({"JoinAbandon1", "JoinAbandon2", "JoinAbandon3", "JoinAbandon4"})},
      {9, texts({"JoinWrongPassword", "JoinWrongPassword1"})},
      {10, texts({"JoinNotInJoinList", "JoinNotInJoinList1"})},
      {12, texts({"JoinRankTooLow", "JoinRankTooLow1"})},
      {13, texts({"JoinRankTooHigh", "JoinRankTooHigh1"})},
      {-1, texts({"JoinConnectionClosed", "JoinConnectionClosed1"})},
      {7, texts({"JoinConnectionClosed", "JoinConnectionClosed1"})},
  };
  for (const Case& c : cases) {
    // Set again for each case, since the dialog before has already stopped the race, opened the
    // menu and made the session idle; left alone, the checks below would pass without the call
    // doing anything.
    gRaceRunning = 1;
    gMenuActive = 0;
    gSessionState = kStateChatRoom;
    ShowJoinFailure(c.reason);  // each replaces the one before
    EXPECT_EQ(dialogLines(), c.lines) << c.reason;
    EXPECT_EQ(gJoinFailureReason, c.reason);
    EXPECT_EQ(gGameScreen, 38);
    EXPECT_EQ(gSessionState, kStateIdle);
    EXPECT_EQ(gRaceRunning, 0) << "the race is stopped";
    EXPECT_EQ(gMenuActive, 1);
    ASSERT_NE(gCurrentDialog, nullptr);
    EXPECT_EQ(gCurrentDialog->kind, kDialogJoinFailure);
    // This is the handler that OkReturnsToTheJoinPageWithTheLobbyReset fires. closeCurrentDialog,
    // with a small c, is a different function.
    EXPECT_EQ(gCurrentDialog->first, &CloseCurrentDialog);
    // Positions are measured from the middle of a 640 by 480 screen: the dialog is at 120, 128 and
    // its text list starts at 176, 48 below the dialog's top.
    EXPECT_EQ(gCurrentDialog->x, 640 / 2 - 200);
    EXPECT_EQ(gCurrentDialog->y, 480 / 2 - 112);
    EXPECT_EQ(gDialogTextList->y, 480 / 2 - 64);
  }
}

TEST_F(LobbyDialogs, AFullServerShowsItsCountsFromTheChosenEntry) {
  // Expects five lines: the title, a blank, the connected count, a blank and the reserved count.
  // The connected count is the entry's players less the reserved slots.
  auto expectCounts = [](int connected, int reserved) {
    ShowJoinFailure(kFailureServerFull);
    char a[128], b[128];
    std::snprintf(a, sizeof a, "%s %d", getMenuString("JoinNumberConnected"), connected);
    std::snprintf(b, sizeof b, "%s %d", getMenuString("JoinNumberReserved"), reserved);
    Lines want = texts({"JoinServerFull", ""});
    want.insert(want.end(), {a, "", b});
    EXPECT_EQ(dialogLines(), want);
  };
  // For a LAN pick the numbers come from chosenLanServer: 6 players less 2 reserved slots shows 4
  // connected.
  gReservedSlots = 2;
  lanServerPicked = 1;
  chosenLanServer.players = 6;
  expectCounts(4, 2);
  // An Internet pick reads its list entry; one no longer listed reads as no players.
  lanServerPicked = 0;
  for (uint8_t players : {3, 5}) {
    auto* node = new ServerListNode;
    node->players = players;
    gMasterServer.serverList.append(node);
  }
  // Index 1 is the second node appended, so 5 players less 1 reserved slot shows 4. The first node
  // would give 2, which tells a wrong index apart.
  chosenServerIndex = 1;
  gReservedSlots = 1;
  expectCounts(4, 1);
  // Only indexes 0 and 1 exist. The missing entry counts as 0 players, and 0 less 1 reserved slot
  // is shown as -1, without being held at zero.
  chosenServerIndex = 2;
  expectCounts(-1, 1);
}

TEST_F(LobbyDialogs, AMissingVenueRaisesALowerCaseFirstLetterOnly) {
  // Covers a small letter that is raised, a digit that has no capital and a name that already
  // starts with one; the rest of the name stays as it is.
  for (const auto& [venue, shown] : {std::pair<const char*, const char*>{"bear junction", "Bear junction"},
                                     {"2 peaks", "2 peaks"}, {"Ridge", "Ridge"}}) {
    std::snprintf(gSessionRaceParams.venue, sizeof gSessionRaceParams.venue, "%s", venue);
    ShowJoinFailure(kFailureVenueMissing);
    // The second line is a single space here, not the empty string the other failures use, and the
    // comparison is exact.
    Lines want = {std::string(shown) + " " + getMenuString("JoinVenueNotAvailable"), " "};
    const Lines rest =
        texts({"JoinHostLaunchedVenueMissing", "JoinAccessTo", "JoinAccessTo2", "JoinAccessTo3", "JoinAccessTo4"});
    want.insert(want.end(), rest.begin(), rest.end());
    EXPECT_EQ(dialogLines(), want) << venue;
  }
}

TEST_F(LobbyDialogs, OkReturnsToTheJoinPageWithTheLobbyReset) {
  ShowJoinFailure(kFailureNoContact);
  // The values are set after the dialog opens and each differs from what OK must leave behind, so
  // the checks below show the handler's work and not that of ShowJoinFailure.
  gIsSessionHost = gNetworkGame = 1;
  gLobbyRefresh = 0;
  gJoinRefused = 1;
  gMasterListRequestPending = 0;
  gWaitingRoomLastTimeLeft = 40;
  gRaceSetupReceived = gStartSignalReceived = gGoSignalReceived = 1;
  gGameSubPage = 3;
  // The handler removes the very dialog it is called on, so no pointer to that dialog may be used
  // after this line.
  gCurrentDialog->fireFirstHandler();
  EXPECT_EQ(gCurrentDialog, nullptr);
  EXPECT_EQ(gGameScreen, 18);
  EXPECT_EQ(gGameSubPage, 1);
  EXPECT_EQ(gSessionState, kStateBrowsing);
  EXPECT_EQ(gIsSessionHost, 0);
  EXPECT_EQ(gNetworkGame, 0);
  EXPECT_EQ(gLobbyRefresh, 1);
  EXPECT_EQ(gJoinRefused, 0);
  EXPECT_EQ(gMasterListRequestPending, 1);
  EXPECT_EQ(gWaitingRoomLastTimeLeft, -1);
  EXPECT_EQ(gRaceSetupReceived + gStartSignalReceived + gGoSignalReceived, 0);
}

TEST_F(LobbyDialogs, LeaveRaceTextsAndTitlesOfHostChampionshipAndPlainRace) {
  struct Case {
    uint8_t host, championship, network;
    Lines lines;
    int16_t title;
  };
  // Being host is decided first, so the first case gets the host texts although it is also a
  // championship race. The championship texts need a race off the network: the third case is a
  // championship too, but a networked client gets the plain ones.
  const Case cases[] = {
      {1, 1, 1, texts({"LeaveRaceHost1", "LeaveRaceHost2", "LeaveRaceHost3"}), kLeaveTitleHostPicture},
      {0, 1, 0, texts({"ChampLeaveRace1", "ChampLeaveRace2", "ChampLeaveRace3"}), kLeaveTitleChampionshipPicture},
      {0, 1, 1, texts({"LeaveRace1", "LeaveRace2", "LeaveRace3"}), kLeaveTitlePicture},
      {0, 0, 0, texts({"LeaveRace1", "LeaveRace2", "LeaveRace3"}), kLeaveTitlePicture},
  };
  for (const Case& c : cases) {
    gIsSessionHost = c.host;
    gChampionshipRace = c.championship;
    gNetworkGame = c.network;
    ShowLeaveRaceDialog();
    ASSERT_NE(gCurrentDialog, nullptr);
    EXPECT_EQ(gCurrentDialog->kind, kDialogLeaveRace);
    EXPECT_EQ(dialogLines(), c.lines) << int(c.host) << int(c.championship) << int(c.network);
    EXPECT_EQ(gDialogTextList->y, 480 / 2 - 64);
    // The top bar's title says what the question is about, as its text does.
    const auto* question = dynamic_cast<const YesNoDialog*>(gCurrentDialog);
    // The title picture belongs to YesNoDialog, so the cast has to succeed before it can be read.
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->titlePicture, c.title) << int(c.host) << int(c.championship) << int(c.network);
  }
}

// Handlers are plain function pointers, so the lambdas can't capture a local counter and count
// here instead. Each test that uses it sets it to zero first.
int gYesAnswers = 0;

TEST_F(LobbyDialogs, TheLeaveQuestionWaitsForAnAnswer) {
  gYesAnswers = 0;
  ShowLeaveRaceDialog();
  gCurrentDialog->setFirstHandler([](AbstractDialog*) { ++gYesAnswers; });
  // The pointer rests near the top left corner while three frames run, and without an answer the
  // question must neither close nor call its yes handler.
  gMenuPointer = {5, 5};
  for (int frame = 0; frame < 3; ++frame) LeaveRaceDialogFrame();
  EXPECT_NE(gCurrentDialog, nullptr);
  EXPECT_EQ(gYesAnswers, 0);
}

TEST_F(LobbyDialogs, ADedicatedHostAnswersInItsFirstFrame) {
  gDedicatedHost = 1;
  struct Case {
    uint8_t exitRequest, endHostRequest;
    int answers;
  };
  // The dialog closes in all three cases. With no request from the host window it closes without
  // an answer, while either an exit or an end-host request calls the yes handler exactly once.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, 1, 1}}) {
    gYesAnswers = 0;
    gHostWindowExitRequest = c.exitRequest;
    gHostWindowEndHostRequest = c.endHostRequest;
    ShowLeaveRaceDialog();
    gCurrentDialog->setFirstHandler([](AbstractDialog*) { ++gYesAnswers; });
    LeaveRaceDialogFrame();
    EXPECT_EQ(gCurrentDialog, nullptr) << int(c.exitRequest) << int(c.endHostRequest);
    EXPECT_EQ(gYesAnswers, c.answers);
  }
}

TEST_F(LobbyDialogs, AYesHandlerThatDeletesOrReplacesTheDialog) {
  gDedicatedHost = 1;
  // The exit request is what makes the frame call the yes handler in both halves of this test.
  gHostWindowExitRequest = 1;
  // Deleting it itself leaves nothing to delete.
  ShowLeaveRaceDialog();
  // After the handler returns, the frame can't rely on the dialog pointer it started with; it was
  // deleted here, and closing it again would delete it twice.
  gCurrentDialog->setFirstHandler([](AbstractDialog*) { closeCurrentDialog(); });
  LeaveRaceDialogFrame();
  EXPECT_EQ(gCurrentDialog, nullptr);
  // A dialog the handler opened in its place stays open.
  ShowLeaveRaceDialog();
  // Here gCurrentDialog is not null after the handler but points to a new dialog, so a null check
  // alone would not be enough to keep that one open.
  gCurrentDialog->setFirstHandler([](AbstractDialog*) { ShowJoinFailure(kFailureLostContact); });
  LeaveRaceDialogFrame();
  ASSERT_NE(gCurrentDialog, nullptr);
  EXPECT_EQ(gCurrentDialog->kind, kDialogJoinFailure);
}

TEST_F(LobbyDialogs, TheRememberedScreen) {
  gGameScreen = 19;
  SaveMenuState();
  gGameScreen = 37;
  gGameSubPage = 4;
  // Only the screen goes back to 19; the sub page keeps the 4 it was given after the save.
  RestoreMenuState();
  EXPECT_EQ(gGameScreen, 19);
  EXPECT_EQ(gGameSubPage, 4);
}

TEST_F(LobbyDialogs, TheGamesKindOnHostAndClient) {
  struct Case {
    uint8_t host;
    int16_t hostType;
    uint8_t lanPick;
    bool lan;
  };
  // A host goes by its own host_type and a client by the kind of server it picked. The second and
  // third cases set the value that does not apply to the opposite kind, so reading the wrong one
  // fails.
  for (const Case& c : {Case{1, 1, 0, true}, Case{1, 0, 1, false}, Case{0, 1, 0, false}, Case{0, 0, 1, true}}) {
    gIsSessionHost = c.host;
    gGameSettings.host_type = c.hostType;
    lanServerPicked = c.lanPick;
    EXPECT_EQ(IsLanGame(), c.lan) << int(c.host) << c.hostType << int(c.lanPick);
    EXPECT_EQ(IsInternetGame(), !c.lan);
  }
  gGameSettings.host_type = 0;
}

}  // namespace
