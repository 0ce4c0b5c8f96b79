// The lobby's short screens on the session harness with scripted peers and a fake master: the join's
// requests, outcomes and time-out; leaving with its repeats and its end; a host registering (LAN at
// once without master traffic, Internet when registered or after 6 s) and closing with its abandon
// messages; LeaveNetworkSession's choices; and a dedicated host asked to end hosting during a race.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <thread>

#include "game/frontend/dialogs.h"
#include "game/frontend/menu_state.h"
#include "game/net/chat_room.h"
#include "game/net/chat_room_state.h"
#include "game/net/clock_sync_state.h"
#include "game/net/join_page.h"
#include "game/net/lobby_login.h"
#include "game/net/join_state.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_kind.h"
#include "game/net/lobby_screens.h"
#include "game/net/online_endpoints.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/waiting_room.h"
#include "game/race/race_frame.h"
#include "game/race/race_hooks.h"
#include "game/race/race_records.h"
#include "game/race/teams.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_requests.h"
#include "game/world/collision_hooks.h"
#include "tests/game/net/join_test_support.h"
#include "tests/game/net/master_test_support.h"

namespace {

void expectTimes(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << i;
}

class LobbyScreens : public MasterServerTest {
 protected:
  void SetUp() override {
    MasterServerTest::SetUp();
    if (HasFatalFailure()) return;
    OnlineEndpoints endpoints = onlineEndpoints();
    endpoints.service.host = "127.0.0.1";
    endpoints.service.port = freeLoopbackPort();  // nothing listens: a world-records fetch fails at once
    setOnlineEndpoints(endpoints);
    resetLobby();
  }
  void TearDown() override {
    closeCurrentDialog();
    resetLobby();
    MasterServerTest::TearDown();
  }
  static void resetLobby() {
    gGameScreen = 1;
    gGameSubPage = 1;
    lanServerPicked = 0;
    chosenServerIndex = -1;
    chosenLanServer = LanServerNode{};
    gJoinWithPassword = 0;
    gJoinFailureReason = 0;
    gChatRoomEntryTime = -1.0f;
    gChatPane = 1;
    gLobbyTimers = LobbyTimers{};
    gRehostRequested = 0;
    gHostWindowEndHostRequest = gHostWindowExitRequest = 0;
    gHostNotRegistered = 0;
    gWorldRecordsFetched = 0;
    gTeamMode = 0;
  }
  // A client on the join page that starts joining at `t`.
  SessionPeer& joinAt(double t) {
    clientOf(1, kStateBrowsing);
    setTime(t);
    EnterJoiningScreen();
    return *peers_[0];
  }
  // Runs the frame routine at each step from `from` to `to`; the times at which `peer` got a message
  // of `type`.
  std::vector<double> run(void (*frame)(), double from, double to, double step, SessionPeer& peer, uint8_t type,
                          int16_t whileScreen) {
    std::vector<double> times;
    for (double t = from; t <= to + 1e-9 && gGameScreen == whileScreen; t += step) {
      setTime(t);
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!ofType(peer.received(), type).empty()) times.push_back(t);
    }
    return times;
  }
};

TEST_F(LobbyScreens, JoinRequestsGoOutAtOnceThenEverySecond) {
  gRecordValues.bestLap = 71.0f;
  SessionPeer& host = joinAt(1.0);
  EXPECT_EQ(gGameScreen, 31);
  EXPECT_EQ(gSessionState, kStateJoining);
  EXPECT_EQ(gRecordValues.bestLap, -1.0f);
  const std::vector<double> sent = run(JoiningServerFrame, 1.0, 4.0, 0.25, host, kMsgJoinRequest, 31);
  EXPECT_EQ(sent, (std::vector<double>{1.0, 2.25, 3.5}));
  // The password flag chooses the other request.
  gJoinWithPassword = 1;
  EXPECT_EQ(run(JoiningServerFrame, 4.25, 5.0, 0.25, host, kMsgJoinRequestWithPassword, 31),
            (std::vector<double>{4.75}));
}

TEST_F(LobbyScreens, TheJoinsOutcomes) {
  struct Case {
    const char* what;
    double at;
    void (*answer)();
    int16_t screen;
    int32_t state;
    int16_t reason;
  };
  const Case cases[] = {
      {"accepted after 9.9 s", 10.9, [] { gJoinAccepted = 1; }, 20, kStateChatRoom, 0},
      {"accepted in the time-out's frame", 11.5, [] { gJoinAccepted = 1; }, 20, kStateChatRoom, 0},
      {"refused", 2.0, [] { gJoinRefused = 1; gJoinRefusalReason = 9; }, 38, kStateIdle, 9},
      {"race in progress", 2.0, [] { gMatchInProgress = 1; }, 30, kStateWaitingForMatch, 0},
      {"silence", 11.05, [] {}, 38, kStateIdle, kFailureNoContact},
      {"silence from a loading LAN host", 11.05, [] {
         lanServerPicked = 1;
         chosenLanServer.phase = 6;
       }, 38, kStateIdle, kFailureGameLoading},
  };
  double base = 0.0;  // the clock only runs forward: each case starts 20 s after the one before
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetLobby();
    ResetSessionPlayerTable();
    peers_.clear();
    gSessionState = kStateBrowsing;
    base += 20.0;
    joinAt(base + 1.0);
    setTime(base + 10.9);  // nothing yet at 9.9 s
    JoiningServerFrame();
    EXPECT_EQ(gGameScreen, 31);
    setTime(base + c.at);
    c.answer();
    JoiningServerFrame();
    EXPECT_EQ(gGameScreen, c.screen);
    EXPECT_EQ(gSessionState, c.state);
    EXPECT_EQ(gJoinFailureReason, c.reason);
    EXPECT_EQ(gChatRoomEntryTime >= 0.0f, c.screen == 20);  // the chat room was entered
    if (c.screen == 30) {
      EXPECT_EQ(gWaitingRoomLastTimeLeft, -1);
    }
    closeCurrentDialog();
  }
}

TEST_F(LobbyScreens, AnAcceptedJoinTakesTheServersTeamModeHeldToItsRange) {
  for (const auto& [listed, held] : {std::pair<uint8_t, uint8_t>{2, 2}, {3, 3}, {9, 0}}) {
    resetLobby();
    ResetSessionPlayerTable();
    peers_.clear();
    gSessionState = kStateBrowsing;
    lanServerPicked = 1;
    chosenLanServer.teamMode = listed;
    joinAt(1.0);
    gJoinAccepted = 1;
    JoiningServerFrame();
    EXPECT_EQ(gSessionRaceParams.teamMode, held) << int(listed);
    // The chat room a client enters rebuilds its teams from the player table: free for all, or the
    // on-demand teams of mode 3.
    EXPECT_EQ(gTeamMode, held == 0 ? 0 : 3) << int(listed);
    EXPECT_EQ(gChatPane, 1);
  }
}

// A reserved player asks again every 5 s while it waits (so the host keeps its address), and joins
// again when the race is over.
TEST_F(LobbyScreens, AWaitingPlayerRepeatsItsJoinRequestAndRejoins) {
  SessionPeer& host = joinAt(1.0);
  lanServerPicked = 1;
  gWaitingRaceInfo.secondsLeft = 300;
  JoiningServerFrame();
  ASSERT_EQ(ofType(host.received(), kMsgJoinRequest).size(), 1u);
  setTime(1.5);
  gMatchInProgress = 1;
  JoiningServerFrame();
  ASSERT_EQ(gGameScreen, 30);
  EXPECT_EQ(gSessionState, kStateWaitingForMatch);
  expectTimes(run(WaitingRoomFrame, 1.5, 13.0, 0.5, host, kMsgJoinRequest, 30), {6.5, 12.0});
  gRejoinNow = 1;
  setTime(13.5);
  WaitingRoomFrame();
  EXPECT_EQ(gGameScreen, 31);
  EXPECT_EQ(gSessionState, kStateJoining);
  gWaitingRaceInfo = WaitingRaceInfo{};
}

TEST_F(LobbyScreens, LeavingRepeatsEveryFourTenthsUntilTwoSecondsPass) {
  clientOf(1, kStateChatRoom);
  SessionPeer& host = *peers_[0];
  gNetworkGame = 1;
  setTime(5.0);
  LeaveNetworkSession(nullptr);
  EXPECT_EQ(gGameScreen, 32);
  EXPECT_EQ(gSessionState, kStateLeaving);
  const std::vector<double> sent = run(ClientLeavingFrame, 5.0, 8.0, 0.15, host, kMsgLeaveRequest, 32);
  expectTimes(sent, {5.0, 5.45, 5.9, 6.35, 6.8});
  EXPECT_EQ(gGameScreen, 18);
  EXPECT_EQ(gSessionState, kStateBrowsing);
  EXPECT_EQ(gNetworkGame, 0);
  EXPECT_NEAR(gFrameTime, 7.1, 1e-3) << "the first frame past 2 s ends it";
}

TEST_F(LobbyScreens, LeavingEndsOnTheHostsConfirmation) {
  clientOf(1, kStateChatRoom);
  SessionPeer& host = *peers_[0];
  setTime(5.0);
  LeaveNetworkSession(nullptr);
  ClientLeavingFrame();
  ASSERT_EQ(ofType(host.received(), kMsgLeaveRequest).size(), 1u);
  host.send(buildFrame(kMsgLeaveConfirm, 0, 1, 1));
  pollfd arrived{gSessionSocket.fd, POLLIN, 0};
  ASSERT_EQ(poll(&arrived, 1, 60000), 1) << "the confirmation never reached the session socket";
  setTime(5.1);
  ClientLeavingFrame();
  EXPECT_EQ(gGameScreen, 18);
}

TEST_F(LobbyScreens, ALanHostPassesRegisteringInItsFirstFrameWithoutMasterTraffic) {
  hostWith(0, kStateChatRoom);
  gGameSettings.host_type = 1;
  setTime(2.0);
  EnterHostRegisteringScreen();
  EXPECT_EQ(gGameScreen, 33);
  HostRegisteringFrame();
  EXPECT_EQ(gGameScreen, 20);
  EXPECT_EQ(gSessionState, kStateChatRoom);
  EXPECT_EQ(gIsSessionHost, 1);
  EXPECT_GE(gChatRoomEntryTime, 0.0f);  // the chat room was entered
  EXPECT_EQ(gWorldRecordsFetched, 0) << "no online request";
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(master_->received().empty());
}

TEST_F(LobbyScreens, AnInternetHostRegistersOrGivesUpAfterSixSeconds) {
  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "the master answers" : "the master is silent");
    resetLobby();
    resetMasterServerClient();
    gMasterClientBindAddress = kLoopback;
    master_->setMode(answers ? FakeMasterServer::Mode::Answer : FakeMasterServer::Mode::Silent);
    gGameSettings.host_type = 0;
    gSessionState = kStateChatRoom;
    setTime(answers ? 1.0 : 20.0);
    const double start = gFrameTime;
    ASSERT_TRUE(gMasterServer.open(0));  // the join page opened it
    EnterHostRegisteringScreen();
    EXPECT_TRUE(master_->waitForType(kMasterRegister, 1));
    EXPECT_EQ(gHostNotRegistered, 0);
    if (answers) {
      EXPECT_TRUE(pollUntil([] {
        HostRegisteringFrame();
        return gGameScreen == 20;
      }));
      EXPECT_EQ(gHostNotRegistered, 0);
    } else {
      setTime(start + 5.9);
      HostRegisteringFrame();
      EXPECT_EQ(gGameScreen, 33);
      setTime(start + 6.05);
      HostRegisteringFrame();
      EXPECT_EQ(gGameScreen, 20);
      EXPECT_EQ(gHostNotRegistered, 1);
    }
    EXPECT_EQ(gWorldRecordsFetched, 1) << "the world records were asked for once";
    EXPECT_EQ(gSessionState, kStateChatRoom);
  }
}

TEST_F(LobbyScreens, ClosingSendsTheAbandonEveryHalfSecondForThreeSeconds) {
  hostWith(2, kStateChatRoom);
  gNetworkGame = 1;
  gGameSettings.host_type = 1;
  setTime(3.0);
  LeaveNetworkSession(nullptr);
  EXPECT_EQ(gGameScreen, 34);
  EXPECT_EQ(gSessionState, kStateHostClosing);
  const std::vector<double> sent = run(HostClosingFrame, 3.0, 7.0, 0.15, *peers_[1], kMsgHostAbandon, 34);
  expectTimes(sent, {3.0, 3.6, 4.2, 4.8, 5.4, 6.0});
  EXPECT_EQ(gGameScreen, 19);
  EXPECT_EQ(gSessionState, kStateIdle);
  EXPECT_NEAR(gFrameTime, 6.15, 1e-3);
  EXPECT_EQ(gRehostRequested, 0);
  // The session is over: a race this program then runs alone is no network game, and its leave
  // question is not the host's.
  EXPECT_EQ(gIsSessionHost, 0);
  EXPECT_EQ(gNetworkGame, 0);
}

TEST_F(LobbyScreens, ADedicatedHostThatLeavesWithoutAnEndHostRequestHostsAgain) {
  gDedicatedHost = 1;
  for (uint8_t request : {0, 1}) {
    resetLobby();
    hostWith(0, kStateChatRoom);
    gGameSettings.host_type = 1;
    gHostWindowEndHostRequest = request;
    LeaveNetworkSession(nullptr);
    EXPECT_EQ(gGameScreen, 34);
    EXPECT_EQ(gRehostRequested, request == 0 ? 1 : 0);
  }
}

// The host window's End Host, and its Exit (the button, the console's exit or a quit signal), during
// a race: the race frame leaves through the closing screen, so the racing client hears the abandon at
// once and every half second, and the host lands on the host page without hosting again (an Exit's
// leave asks to host again, which the host page refuses while the exit is asked for); the request
// stays raised for the host page to restore the window's buttons or to go on to the quit page.
class LobbyScreensInARace : public LobbyScreens {
 protected:
  void TearDown() override {
    gRaceHooks = RaceHooks{};
    gDedicatedHost = 0;
    gNetworkGame = 0;
    LobbyScreens::TearDown();
  }
  void leaveOn(uint8_t* request) {
    gDedicatedHost = 1;
    hostWith(1, kStateRacing);
    gGameSettings.host_type = 1;
    gNetworkGame = 1;
    gRaceRunning = 1;
    gMenuActive = 0;
    gRaceHooks.leaveNetworkSession = [] { LeaveNetworkSession(nullptr); };
    setTime(3.0);
    *request = 1;
    leaveOnEndHostRequest();
    EXPECT_EQ(gRaceRunning, 0);
    EXPECT_EQ(gMenuActive, 1);
    EXPECT_EQ(gGameScreen, 34);
    EXPECT_EQ(gSessionState, kStateHostClosing);
    EXPECT_EQ(gRehostRequested, request == &gHostWindowExitRequest ? 1 : 0);
    const std::vector<double> sent = run(HostClosingFrame, 3.0, 7.0, 0.25, *peers_[0], kMsgHostAbandon, 34);
    expectTimes(sent, {3.0, 3.75, 4.5, 5.25, 6.0});
    EXPECT_EQ(gGameScreen, 19);
    EXPECT_EQ(gSessionState, kStateIdle);
    EXPECT_EQ(gIsSessionHost, 1);
    EXPECT_EQ(*request, 1);
  }
};

TEST_F(LobbyScreensInARace, EndHostTellsTheRacingClientAndStopsHosting) { leaveOn(&gHostWindowEndHostRequest); }

TEST_F(LobbyScreensInARace, ExitTellsTheRacingClientAndStopsHosting) {
  leaveOn(&gHostWindowExitRequest);
  EXPECT_EQ(gHostWindowEndHostRequest, 0);
}

}  // namespace
