// The join and host pages over the real widgets: the Internet list's lines, status line, sort order
// and direct join; the LAN list's order; the way a chosen server goes through screen 36 or 37 and
// when its action runs; the host page's rows by style and the score-limit choice 0. Then the login in
// front of an Internet join or hosting against the fake online service: each failure's texts in one
// dialog, OK, going on without login, cancel, and hosting's own rules.
#include <gtest/gtest.h>
#include <poll.h>

#include <cstring>
#include <vector>
#include <functional>
#include <string>

#include "engine/base/quit.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu_frame.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/net/host_page.h"
#include "game/net/join_page.h"
#include "game/net/lan_discovery.h"
#include "game/net/session_frame.h"
#include "game/net/wire_fields.h"
#include "game/net/lobby_login.h"
#include "game/net/lobby_menu_state.h"
#include "game/net/master_server.h"
#include "game/net/session_state.h"
#include "game/race/race_hooks.h"
#include "game/race/race_start.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_requests.h"
#include "platform/clock.h"
#include "platform/udp.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_screens.h"
#include "game/net/online_endpoints.h"
#include "game/net/online_login.h"
#include "game/net/session_race_link.h"
#include "game/net/session_open.h"
#include "game/net/session_socket.h"
#include "game/settings/menu_string_table.h"
#include "tests/game/frontend/front_end_fixture.h"
#include "tests/game/net/session_harness.h"
#include "tests/game/support/fake_online_service.h"
#include "tests/game/support/sample_texts.h"
#include "tests/support/network_confinement.h"

namespace {

constexpr uint32_t kHostA = 0x7F000002;  // 127.0.0.2

struct Listed {
  const char* name;
  uint32_t address;
  uint16_t port;
  uint8_t players;
  uint8_t password = 0;
};

// The Internet list holds these hosts, in this order (as they arrive before any ping).
void holdList(std::initializer_list<Listed> hosts) {
  gMasterServer.clearServerList();
  for (const Listed& h : hosts) {
    auto* n = new ServerListNode;
    std::snprintf(n->name, sizeof n->name, "%s", h.name);
    n->address = h.address;
    n->port = h.port;
    n->players = h.players;
    n->maxPlayers = 8;
    n->sessionState = 5;
    n->passwordRequired = h.password;
    gMasterServer.serverList.append(n);
  }
  gMasterServer.listChanged = 1;
}

void resetMasterClient() {
  gMasterServer.clearServerList();
  gMasterServer.stopListRefresh();
  gMasterServer.listChanged = 0;
  gMasterServer.lastRedrawTick = 0.0f;
  gMasterServer.sortMode = 2;
  gMasterServer.resetListRequestTime();
  gJoinSortOrder = 0;  // the join page's order as the program starts: a sort chosen by a test is forgotten
}

std::string line(const ScrollTextTerminal* list, int16_t n) {
  const KvString* l = list->GetLine(n);
  return l != nullptr && l->text() != nullptr ? l->text() : "";
}

class JoinAndHostPages : public front_end_test::FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    if (HasFatalFailure()) return;
    testing_support::loadSampleTexts();
    platform::setManualClock(true);
    try {
      createMenuWidgets();
    } catch (const QuitProgram& q) {
      FAIL() << q.message();
    }
    ASSERT_NE(gInternetServerList, nullptr);
    resetJoinPage();
    resetHostPage();
    resetLobbyLogin();
    resetMasterClient();
    gMasterListRequestPending = 0;
    gJoinOnStart = 0;
    gGameScreen = 18;
    gFrameTime = 10.0f;
  }
  void TearDown() override {
    closeCurrentDialog();
    destroyMenuWidgets();
    resetJoinPage();
    resetHostPage();
    resetMasterClient();
    gJoinOnStart = gHostOnStart = 0;
    gSessionRaceParams = RaceParams{};
    FrontEndFixture::TearDown();
  }

  // A click on the control (the pointer moved there, the left button released), one frame of the
  // screen, then the mouse at rest and time for the next click.
  void click(const AbstractControl* control, void (*screen)()) {
    gMenuKeyboardMode = 0;
    gMenuPointer = {static_cast<int16_t>(control->x + control->width / 2),
                    static_cast<int16_t>(control->y + control->height / 2)};
    gMenuMouseState = released();
    screen();
    gMenuMouseState = MouseState{};
    idle();
  }
  // A frame without input, a second later.
  void idle() {
    platform::advanceClock(1.0);
    gFrameTime += 1.0f;
  }
  void frame(void (*screen)()) {
    screen();
    idle();
  }
};

TEST_F(JoinAndHostPages, AnEmptyInternetListReadsNoPlayersAndIgnoresJoin) {
  frame(JoinGameScreen);
  EXPECT_EQ(gInternetServerList->lineCount, 0);
  ASSERT_EQ(gJoinStatusLine->lineCount, 1);
  EXPECT_EQ(line(gJoinStatusLine, 0), "    0 players on 0 servers");
  click(gInternetPageControls[4], JoinGameScreen);
  EXPECT_EQ(gGameScreen, 18);
  EXPECT_EQ(pendingNetworkAction, nullptr);
}

// The page opens on the Internet list; its status line counts that list only: the LAN list, which
// shares the line's place, leaves it empty, and the Internet list writes its own again at once.
TEST_F(JoinAndHostPages, TheStatusLineCountsTheInternetListOnly) {
  holdList({{"gamma", kHostA, 40000, 2}});
  frame(JoinGameScreen);
  EXPECT_EQ(joinSubPage, 2);
  EXPECT_EQ(line(gJoinStatusLine, 0), "    2 players on 1 servers");
  click(gInternetPageControls[0], JoinGameScreen);
  ASSERT_EQ(joinSubPage, 1);
  frame(JoinGameScreen);
  EXPECT_EQ(gJoinStatusLine->lineCount, 0) << line(gJoinStatusLine, 0);
  click(gLanPageControls[0], JoinGameScreen);
  ASSERT_EQ(joinSubPage, 2);
  gJoinStatusLine->Clear();
  JoinGameScreen();
  ASSERT_EQ(gJoinStatusLine->lineCount, 1);
  EXPECT_EQ(line(gJoinStatusLine, 0), "    2 players on 1 servers");
}

TEST_F(JoinAndHostPages, SortingByNameReordersAtTheNextRedrawAndKeepsTheSelection) {
  holdList({{"gamma", kHostA, 40000, 2}, {"alpha", kHostA + 1, 40000, 1}, {"Beta", kHostA + 2, 40000, 3}});
  frame(JoinGameScreen);
  ASSERT_EQ(gInternetServerList->lineCount, 3);
  EXPECT_EQ(gInternetServerList->selected, 0) << "the first line written is selected";
  EXPECT_EQ(line(gJoinStatusLine, 0), "    6 players on 3 servers");
  gInternetServerList->selected = 1;  // alpha
  gJoinSortTerminal->GetOption(0)->Select(1);
  frame(JoinGameScreen);
  EXPECT_EQ(line(gInternetServerList, 0).substr(0, 5), "alpha");
  EXPECT_EQ(line(gInternetServerList, 1).substr(0, 4), "Beta");
  EXPECT_EQ(line(gInternetServerList, 2).substr(0, 5), "gamma");
  EXPECT_EQ(gInternetServerList->selected, 0) << "alpha stays selected";
}

// A new run in the same process starts its frame clock over: the last run's late query must not hold
// the new run's first one back (the page asks once, so a held-back query never went out).
TEST_F(JoinAndHostPages, ANewRunsFirstListQueryIsNotHeldBackByTheLastRunsQuery) {
  gFrameTime = 40.0f;
  gMasterServer.requestList();
  ASSERT_EQ(gMasterServer.listRequestedAt, 40.0f);
  resetFrontEndState();  // what a new run does first
  gFrameTime = 2.0f;
  gMasterListRequestPending = 1;
  frame(JoinGameScreen);
  EXPECT_EQ(gMasterServer.listRequestedAt, 2.0f);
  EXPECT_EQ(gMasterListRequestPending, 0);
}

TEST_F(JoinAndHostPages, APasswordServerGoesThroughScreen37AndTheActionRunsOnTheSecondFrame) {
  holdList({{"open", kHostA, 40000, 1}, {"locked", kHostA + 1, 40000, 1, 1}});
  frame(JoinGameScreen);
  click(gInternetPageControls[4], JoinGameScreen);
  EXPECT_EQ(gGameScreen, 36);
  EXPECT_EQ(chosenServerIndex, 0);
  EXPECT_STREQ(chosenServerName, "open");
  EXPECT_EQ(pendingNetworkAction, &JoinSelectedServerWithLogin);
  EXPECT_EQ(transitFrameCounter, 0);

  // The transit screen runs what it holds on its second frame only.
  static int runs = 0;
  runs = 0;
  pendingNetworkAction = [] { ++runs; };
  PendingActionScreen();
  EXPECT_EQ(runs, 0);
  PendingActionScreen();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(pendingNetworkAction, nullptr);
  PendingActionScreen();
  EXPECT_EQ(runs, 1);

  gGameScreen = 18;
  gInternetServerList->selected = 1;
  click(gInternetPageControls[4], JoinGameScreen);
  EXPECT_EQ(gGameScreen, 37);
  EXPECT_EQ(gJoinWithPassword, 1);
  ServerPasswordScreen();
  EXPECT_EQ(gCurrentDialog, nullptr);
  ServerPasswordScreen();
  ASSERT_NE(gCurrentDialog, nullptr);
  EXPECT_EQ(gCurrentDialog->kind, kDialogServerPassword);
  EXPECT_EQ(line(gDialogTextList, 0).substr(0, 6), "locked");
  acceptServerPassword(gCurrentDialog);
  EXPECT_EQ(gGameScreen, 36);
  EXPECT_EQ(transitFrameCounter, 0);
}

TEST_F(JoinAndHostPages, TheDirectJoinTakesTheListedServerAfterARedraw) {
  gJoinOnStart = 1;
  const int16_t address[5] = {127, 0, 0, 2, static_cast<int16_t>(40000)};  // the port read as unsigned 16 bits
  std::memcpy(gJoinAddress, address, sizeof address);
  frame(JoinGameScreen);
  EXPECT_EQ(gJoinOnStart, 1) << "not listed yet";
  holdList({{"other", kHostA + 5, 40000, 1}, {"wanted", kHostA, 40000, 1}});
  frame(JoinGameScreen);
  EXPECT_EQ(gJoinOnStart, 0);
  EXPECT_EQ(gGameScreen, 36);
  EXPECT_EQ(chosenServerIndex, 1);

  // A redraw whose previous selection was past line 1 drops the request.
  gGameScreen = 18;
  gJoinOnStart = 1;
  holdList({{"a", 1, 1, 0}, {"b", 2, 1, 0}, {"c", 3, 1, 0}});
  frame(JoinGameScreen);
  gInternetServerList->selected = 2;
  auto* wanted = new ServerListNode;
  wanted->address = kHostA;
  wanted->port = 40000;
  gMasterServer.serverList.append(wanted);
  gMasterServer.listChanged = 1;
  frame(JoinGameScreen);
  EXPECT_EQ(gJoinOnStart, 0);
  EXPECT_EQ(gGameScreen, 18);
}

TEST_F(JoinAndHostPages, TheLanListPutsLoadingAndLongWaitingHostsLast) {
  LanServerNode loading, running, open;
  std::snprintf(loading.hostName, sizeof loading.hostName, "loading");
  loading.phase = 6;
  std::snprintf(running.hostName, sizeof running.hostName, "running");
  running.phase = 7;
  running.timeLeft = 120;
  running.needsPassword = 1;
  std::snprintf(open.hostName, sizeof open.hostName, "open");
  open.phase = 5;
  open.players = 2;
  open.maxPlayers = 6;
  std::snprintf(open.venueName, sizeof open.venueName, "Bear Junction");
  loading.next = &running;
  running.next = &open;

  lanMaxWaitMinutes = 2;
  rebuildLanList(&loading);
  ASSERT_EQ(gLanServerList->lineCount, 3);
  EXPECT_EQ(line(gLanServerList, 0).substr(0, 7), "running");
  EXPECT_EQ(line(gLanServerList, 1).substr(0, 4), "open");
  EXPECT_EQ(line(gLanServerList, 2).substr(0, 7), "loading");
  EXPECT_EQ(gLanServerList->selected, 0);
  EXPECT_EQ(loading.displayValue, 2);
  char expected[128];
  std::snprintf(expected, sizeof expected, "%-16s%c %-5s  %-16s %s %u/%u %s", "open", ' ', "Race", "Bear Junction", "N/A",
                2u, 6u, "Open");
  EXPECT_EQ(line(gLanServerList, 1), expected);
  EXPECT_EQ(line(gLanServerList, 0)[16], '*') << "a protected host is marked";

  // Without a wait the running host goes aside too; a selection past the end is clamped.
  lanMaxWaitMinutes = 0;
  gLanServerList->selected = 7;
  rebuildLanList(&loading);
  EXPECT_EQ(line(gLanServerList, 0).substr(0, 4), "open");
  EXPECT_EQ(gLanServerList->selected, 2);
  rebuildLanList(nullptr);
  EXPECT_EQ(gLanServerList->selected, -1);
}

// The LAN list as the join page keeps it, refreshed every 2 s, while a host answers each query a frame
// or more after it went out: the host's line never leaves the list, at 30 and 120 frames a second, with
// a slow frame just before each refresh and with a late answer, and JOIN takes it at once. Once the
// host stops answering, its line goes at the second query it leaves unanswered.
TEST_F(JoinAndHostPages, AnAnsweringHostKeepsItsLanLineThroughEveryRefresh) {
  struct Case {
    double frame;   // seconds
    double hitch;   // the frame before each refresh (0: as the others)
    double answer;  // the answer's delay after the query (0: the next frame)
  };
  const Case cases[] = {{1.0 / 30, 0, 0},    {1.0 / 120, 0, 0},     {1.0 / 30, 0.1, 0},
                        {1.0 / 120, 0.1, 0}, {1.0 / 30, 0, 0.25},   {1.0 / 120, 0.08, 0.05}};
  const uint32_t kSession = 4242;
  Bytes answer = buildFrame(kMsgLanInfo, 0, 0, 1);
  std::memcpy(answer.data() + 8, "Lan Host", 8);
  writeLe32(answer.data() + 40, kSession);
  answer[45] = 8;
  answer[52] = 5;
  answer[70] = gGameVersion.vera;
  answer[71] = gGameVersion.verb;
  const SessionAddress host{kAddressFamilyIPv4, 12407, kHostA};
  gIsSessionHost = 0;
  gLanBroadcastAddress = kLoopback;  // the queries stay on this machine
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame) + " s, slow frame " + std::to_string(c.hitch) + " s, answer after " +
                 std::to_string(c.answer) + " s");
    FreeLanServerList();
    resetJoinPage();
    joinSubPage = 1;
    double answerDue = -1.0;
    bool answering = true;
    int refreshes = 0, missing = 0, unanswered = 0;
    // One frame of the page; true when it sent a query (and rebuilt the list).
    auto runFrame = [&] {
      if (answering && answerDue >= 0.0 && gFrameTime >= answerDue) {
        HandleLanInfo(answer.data(), host, false);
        answerDue = -1.0;
      }
      const uint32_t before = lanRedrawTime;
      LanServerListPage();
      const bool queried = lanRedrawTime != before || refreshes == 0;
      if (queried) {
        ++refreshes;
        answerDue = gFrameTime + (c.answer > 0.0 ? c.answer : c.frame / 2);
      }
      const bool refreshDue = platform::clockTicks() + static_cast<uint32_t>(c.frame * 1000.0) >= lanRedrawTime + 2000;
      const double step = c.hitch > 0.0 && refreshDue ? c.hitch : c.frame;
      platform::advanceClock(step);
      gFrameTime += static_cast<float>(step);
      return queried;
    };
    while (refreshes < 8) {
      runFrame();
      if (refreshes >= 2 && gLanServerList->lineCount != 1) ++missing;
    }
    EXPECT_EQ(missing, 0) << "frames without the host's line";
    ASSERT_EQ(gLanServerList->lineCount, 1);
    EXPECT_EQ(line(gLanServerList, 0).substr(0, 8), "Lan Host");
    click(gLanPageControls[4], JoinGameScreen);
    EXPECT_EQ(gGameScreen, 36) << "JOIN took no host";
    EXPECT_EQ(chosenLanServer.sessionId, kSession);
    gGameScreen = 18;
    pendingNetworkAction = nullptr;
    lanServerPicked = 0;
    // The host answers one more query, then goes quiet: its line stays at the first query it leaves
    // unanswered and goes at the second.
    const int answered = refreshes;
    while (refreshes == answered || answerDue >= 0.0) runFrame();
    answering = false;
    while (unanswered < 2) {
      if (runFrame()) {
        ++unanswered;
        EXPECT_EQ(gLanServerList->lineCount, unanswered == 1 ? 1 : 0) << "query " << unanswered << " unanswered";
      }
    }
  }
  gLanBroadcastAddress = platform::kUdpBroadcastAddress;
  FreeLanServerList();
}

// A race start restarts the program's timer between the answers. A host that answered before the race
// and went during it (a dedicated host ended, or restarted under a new session) leaves the list at the
// second query after the race, on the new clock, while the host that answers keeps its one line; at
// 30 and 120 frames a second. Answers kept on the old clock stood far ahead of the new one, and the
// gone host's line stayed as long as the program had run before the race.
TEST_F(JoinAndHostPages, AHostGoneDuringARaceLeavesTheLanListAtTheSecondQueryAfterIt) {
  const SessionAddress host{kAddressFamilyIPv4, 12407, kHostA};
  auto answerOf = [](uint32_t session, const char* name) {
    Bytes answer = buildFrame(kMsgLanInfo, 0, 0, 1);
    std::memcpy(answer.data() + 8, name, std::strlen(name));
    writeLe32(answer.data() + 40, session);
    answer[45] = 8;
    answer[52] = 5;
    answer[70] = gGameVersion.vera;
    answer[71] = gGameVersion.verb;
    return answer;
  };
  const Bytes before = answerOf(1001, "Old Session"), after = answerOf(1002, "New Session");
  gIsSessionHost = 0;
  gLanBroadcastAddress = kLoopback;  // the queries stay on this machine
  installSessionRaceHooks();
  for (const double frame : {1.0 / 30, 1.0 / 120}) {
    SCOPED_TRACE("frame " + std::to_string(frame) + " s");
    FreeLanServerList();
    resetJoinPage();
    joinSubPage = 1;
    // The program has run ten minutes when the join page opens.
    startTimer();
    platform::advanceClock(600.0);
    gFrameTime = elapsedSeconds();
    // Frames of the page until `queries` more queries went out; the answer comes a frame after each.
    auto runQueries = [&](int queries, const Bytes* answer) {
      bool answerDue = false;
      for (int sent = 0; sent < queries;) {
        if (answerDue && answer != nullptr) HandleLanInfo(answer->data(), host, false);
        const uint32_t lastRedraw = lanRedrawTime;
        LanServerListPage();
        answerDue = lanRedrawTime != lastRedraw;
        if (answerDue) ++sent;
        platform::advanceClock(frame);
        gFrameTime += static_cast<float>(frame);
      }
      if (answerDue && answer != nullptr) HandleLanInfo(answer->data(), host, false);
    };
    runQueries(3, &before);
    ASSERT_EQ(gLanServerList->lineCount, 1);
    EXPECT_EQ(line(gLanServerList, 0).substr(0, 11), "Old Session");
    // A race of a minute and a half; the page is not run meanwhile.
    restartRaceTimer();
    gFrameTime = elapsedSeconds();
    platform::advanceClock(90.0);
    gFrameTime += 90.0f;
    runQueries(1, &after);
    runQueries(1, &after);
    ASSERT_EQ(gLanServerList->lineCount, 1) << "the line of the host gone during the race stays";
    EXPECT_EQ(line(gLanServerList, 0).substr(0, 11), "New Session");
    runQueries(3, &after);
    EXPECT_EQ(gLanServerList->lineCount, 1);
  }
  gRaceHooks = RaceHooks{};
  gLanBroadcastAddress = platform::kUdpBroadcastAddress;
  FreeLanServerList();
}

// A player joins a LAN host from the list and races; the host goes during the race (its last
// announcement still waits unread in the socket), and the player comes back to the join page (the
// failure's OK, or leaving). The gone host's line never shows there again, at 30 and 120 frames a
// second, while a host that answers now is listed.
TEST_F(JoinAndHostPages, TheJoinPageAfterASessionNeverListsTheHostGoneMeanwhile) {
  auto answerOf = [](uint32_t session, const char* name, uint8_t phase) {
    Bytes answer = buildFrame(kMsgLanInfo, 0, 0, 1);
    std::memcpy(answer.data() + 8, name, std::strlen(name));
    writeLe32(answer.data() + 40, session);
    answer[45] = 8;
    answer[52] = phase;
    answer[70] = gGameVersion.vera;
    answer[71] = gGameVersion.verb;
    return answer;
  };
  const Bytes gone = answerOf(2001, "Gone Host", 5), announced = answerOf(2001, "Gone Host", 6);
  const Bytes staying = answerOf(2002, "Other Host", 5);
  const SessionAddress goneHost{kAddressFamilyIPv4, 12407, kHostA};
  gIsSessionHost = 0;
  gLanBroadcastAddress = kLoopback;  // the queries stay on this machine
  gSessionBindAddress = kLoopback;
  gSessionPort = freeLoopbackPort();
  ASSERT_TRUE(OpenGameSession());
  platform::UdpSocket sender;
  ASSERT_TRUE(platform::udpCreate(&sender));
  ASSERT_TRUE(platform::udpBind(&sender, {kLoopback, 0}));
  installSessionRaceHooks();
  for (const bool otherAnswers : {false, true}) {
    for (const double frame : {1.0 / 30, 1.0 / 120}) {
      SCOPED_TRACE(std::string(otherAnswers ? "another host answers, " : "") + "frame " + std::to_string(frame) + " s");
      FreeLanServerList();
      resetJoinPage();
      joinSubPage = 1;
      gSessionState = kStateIdle;
      SetSessionState(kStateBrowsing);
      startTimer();
      platform::advanceClock(600.0);
      gFrameTime = elapsedSeconds();
      // Frames of the page until `queries` more queries went out; the answers come a frame after each.
      // Calls `each` after every frame.
      auto runQueries = [&](int queries, std::vector<const Bytes*> answers, const std::function<void()>& each) {
        bool answerDue = false;
        for (int sent = 0; sent < queries;) {
          if (answerDue) {
            for (const Bytes* answer : answers) HandleLanInfo(answer->data(), goneHost, false);
          }
          const uint32_t lastRedraw = lanRedrawTime;
          LanServerListPage();
          answerDue = lanRedrawTime != lastRedraw;
          if (answerDue) ++sent;
          each();
          platform::advanceClock(frame);
          gFrameTime += static_cast<float>(frame);
        }
      };
      runQueries(3, {&gone}, [] {});
      ASSERT_EQ(gLanServerList->lineCount, 1);
      click(gLanPageControls[4], JoinGameScreen);
      ASSERT_EQ(gGameScreen, 36) << "JOIN took no host";
      pendingNetworkAction = nullptr;
      // The session and its race; the host announced its race start, then went. Its announcement
      // waits in the socket: no page reads it while the failure's dialog is up.
      gSessionState = kStateIdle;
      restartRaceTimer();
      gFrameTime = elapsedSeconds();
      platform::advanceClock(90.0);
      gFrameTime += 90.0f;
      ASSERT_EQ(platform::udpSendTo(&sender, announced.data(), announced.size(), {kLoopback, gSessionPort}),
                static_cast<int32_t>(announced.size()));
      // Loopback hands the datagram over at once; wait until the session socket holds it (the limit
      // only guards against a hang).
      pollfd pending{gSessionSocket.fd, POLLIN, 0};
      ASSERT_EQ(poll(&pending, 1, 10000), 1) << "the announcement never reached the session socket";
      ReturnToJoinPage();
      int shownGone = 0;
      runQueries(4, otherAnswers ? std::vector<const Bytes*>{&staying} : std::vector<const Bytes*>{}, [&] {
        for (int16_t n = 0; n < gLanServerList->lineCount; ++n) shownGone += line(gLanServerList, n).rfind("Gone Host", 0) == 0;
      });
      EXPECT_EQ(shownGone, 0) << "frames that listed the gone host";
      if (otherAnswers) {
        ASSERT_EQ(gLanServerList->lineCount, 1);
        EXPECT_EQ(line(gLanServerList, 0).substr(0, 10), "Other Host");
      } else {
        EXPECT_EQ(gLanServerList->lineCount, 0);
      }
    }
  }
  platform::udpClose(&sender);
  CloseGameSession();
  gSessionState = kStateIdle;
  gSessionBindAddress = platform::kUdpAnyAddress;
  gSessionPort = kSessionPort;
  gRaceHooks = RaceHooks{};
  gLanBroadcastAddress = platform::kUdpBroadcastAddress;
  FreeLanServerList();
}

// Back to the main menu from the LAN list, the Internet list or the host page, the session socket is
// closed: its port is free for another program, and nothing waits unread in it meanwhile. The join page
// opens it again.
TEST_F(JoinAndHostPages, LeavingTheNetworkPagesFreesTheSessionPort) {
  CloseGameSession();  // a session another case left open would be taken for this one
  gSessionBindAddress = kLoopback;
  gSessionPort = freeLoopbackPort();
  auto portFree = [] {
    platform::UdpSocket other;
    const bool free = platform::udpCreate(&other) && platform::udpBind(&other, {kLoopback, gSessionPort});
    platform::udpClose(&other);
    return free;
  };
  struct Case {
    const char* what;
    int16_t screen, subPage;
    AbstractControl* const* controls;
    int back;
  };
  const Case cases[] = {{"LAN list", 18, 1, gLanPageControls, 3},
                        {"Internet list", 18, 2, gInternetPageControls, 3},
                        {"host page", 19, 1, gHostSettingsPageControls, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(OpenGameSession());
    ASSERT_FALSE(portFree());
    gGameScreen = c.screen;
    joinSubPage = c.subPage;
    hostSubPage = c.subPage;
    void (*screen)() = c.screen == 18 ? JoinGameScreen : HostGameScreen;
    frame(screen);
    click(c.controls[c.back], screen);
    EXPECT_EQ(gGameScreen, 1);
    EXPECT_TRUE(portFree()) << "the session port is still taken";
  }
  CloseGameSession();
  gSessionState = kStateIdle;
  gSessionBindAddress = platform::kUdpAnyAddress;
  gSessionPort = kSessionPort;
}

TEST_F(JoinAndHostPages, HostRowsFollowTheStyleAndScoreLimitZeroIsReplaced) {
  gGameScreen = 19;
  ConfigTerminal* t = gHostSettingsTerminal;
  auto enabled = [t](int16_t row) { return t->GetOption(row)->enabled != 0; };
  t->GetOption(2)->Select(0);
  frame(HostGameScreen);
  EXPECT_TRUE(enabled(3));
  EXPECT_TRUE(enabled(4));
  EXPECT_FALSE(enabled(5));
  EXPECT_FALSE(enabled(6));
  EXPECT_FALSE(enabled(7));
  t->GetOption(2)->Select(1);
  t->GetOption(5)->Select(0);
  frame(HostGameScreen);
  EXPECT_FALSE(enabled(3));
  EXPECT_TRUE(enabled(5));
  EXPECT_TRUE(enabled(6));
  EXPECT_FALSE(enabled(7));
  EXPECT_EQ(gGameSettings.host_style, 1);
  EXPECT_EQ(gSessionRaceParams.raceStyle, 1);
  t->GetOption(5)->Select(1);
  frame(HostGameScreen);
  EXPECT_FALSE(enabled(6));
  EXPECT_TRUE(enabled(7));

  struct Case {
    int16_t before, chosen, stored;
  };
  for (const Case c : {Case{2, 3, 3}, Case{1, 0, 4}, Case{3, 0, 1}}) {
    gGameSettings.host_scorelimit = c.before;
    t->selectedRow = 7;
    t->GetOption(7)->Select(c.chosen);
    frame(HostGameScreen);
    EXPECT_EQ(gGameSettings.host_scorelimit, c.stored) << c.before << " " << c.chosen;
    EXPECT_EQ(t->GetOption(7)->selected, c.stored);
    EXPECT_EQ(gSessionOptionsTerminal->GetOption(6)->selected, c.stored);
  }
  EXPECT_EQ(gSessionRaceParams.scoreLimitChoice, 3) << "choice 0 leaves the session's limit alone";
}

// The time-out row is disabled on the host page: it shows the time-out that hosting will use, the
// host_timeout setting, as the dedicated host's window does; so does the score limit row.
TEST_F(JoinAndHostPages, TheTimeOutRowShowsTheSettingHostingUses) {
  struct Case {
    int16_t setting, shown;
  };
  const int16_t saved = gGameSettings.host_timeout;
  for (const Case c : {Case{1, 1}, Case{0, 0}, Case{5, 5}, Case{9, 0}, Case{-1, 0}}) {
    destroyMenuWidgets();
    gGameSettings.host_timeout = c.setting;
    createMenuWidgets();
    const ConfigOption* row = gHostSettingsTerminal->GetOption(4);
    ASSERT_NE(row, nullptr);
    const std::string key = "HostTimeOut" + std::to_string(c.shown + 1);
    EXPECT_EQ(row->selected, c.shown) << c.setting;
    EXPECT_STREQ(row->SelectedText(), getMenuString(key.c_str())) << c.setting;
  }
  EXPECT_STREQ(getMenuString("HostTimeOut2"), "15 seconds");
  gGameSettings.host_timeout = saved;
  // The score limit row shows the limit hosting a score contest takes (it started on "No score limit",
  // which hosting did not take and stepping never comes back to).
  const int16_t savedLimit = gGameSettings.host_scorelimit;
  for (const Case c : {Case{1, 1}, Case{4, 4}, Case{0, 0}, Case{7, 0}}) {
    destroyMenuWidgets();
    gGameSettings.host_scorelimit = c.setting;
    createMenuWidgets();
    const ConfigOption* row = gHostSettingsTerminal->GetOption(7);
    ASSERT_NE(row, nullptr);
    const std::string key = "HostScoreLimit" + std::to_string(c.shown);
    EXPECT_EQ(row->selected, c.shown) << c.setting;
    EXPECT_STREQ(row->SelectedText(), getMenuString(key.c_str())) << c.setting;
  }
  gGameSettings.host_scorelimit = savedLimit;
  // The host type row likewise shows the type hosting will use (it started on Internet always).
  const int16_t savedType = gGameSettings.host_type;
  for (const int16_t type : {int16_t{1}, int16_t{0}}) {
    destroyMenuWidgets();
    gGameSettings.host_type = type;
    createMenuWidgets();
    EXPECT_EQ(gHostSettingsTerminal->GetOption(10)->selected, type);
    EXPECT_EQ(gHostSettingsTerminal->GetOption(11)->enabled, type == 1 ? 0 : 1);
  }
  gGameSettings.host_type = savedType;
}

TEST_F(JoinAndHostPages, HostStoresTheHostingActionAndLanHidesTheSpeedRow) {
  gGameScreen = 19;
  ConfigTerminal* t = gHostSettingsTerminal;
  frame(HostGameScreen);
  t->selectedRow = 10;
  t->GetOption(10)->Select(1);
  frame(HostGameScreen);
  EXPECT_EQ(gGameSettings.host_type, 1);
  EXPECT_EQ(gGameSettings.network_speed, 2);
  EXPECT_EQ(t->GetOption(11)->enabled, 0);
  click(gHostSettingsPageControls[1], HostGameScreen);
  EXPECT_EQ(gGameScreen, 36);
  EXPECT_EQ(pendingNetworkAction, &StartHostingWithLogin);
  EXPECT_EQ(transitFrameCounter, 0);
  gGameSettings.host_type = 0;

  // The start-up request and a re-host request act as Host; a pending exit request stops the latter.
  struct Case {
    uint8_t onStart, rehost, exit;
    int16_t screen;
  };
  for (const Case c : {Case{1, 0, 0, 36}, Case{0, 1, 0, 36}, Case{0, 1, 1, 19}, Case{0, 0, 0, 19}}) {
    gGameScreen = 19;
    pendingNetworkAction = nullptr;
    gHostOnStart = c.onStart;
    gRehostRequested = c.rehost;
    gHostWindowExitRequest = c.exit;
    frame(HostGameScreen);
    EXPECT_EQ(gGameScreen, c.screen) << int{c.onStart} << int{c.rehost} << int{c.exit};
    EXPECT_EQ(gHostOnStart, 0);
    EXPECT_EQ(gRehostRequested, 0);
  }
  gHostWindowExitRequest = 0;
}

using testing_online::FakeOnlineService;
using testing_online::FakeRequest;

class LobbyLogin : public JoinAndHostPages {
 protected:
  void SetUp() override {
    JoinAndHostPages::SetUp();
    if (HasFatalFailure()) return;
    fake_.becomeTheService();
    ClearOnlineLogin();
    gSessionBindAddress = kLoopback;
    gSessionPort = freeLoopbackPort();
    std::snprintf(gGameSettings.player_name, sizeof gGameSettings.player_name, "Rider");
    std::snprintf(gGameSettings.player_password, sizeof gGameSettings.player_password, "secret");
    gGameSettings.host_type = 0;
    gSessionRaceParams.maxRacers = 8;
    holdList({{"far host", kHostA, 40000, 2, 1}});
    chosenServerIndex = 0;
    gGameScreen = 36;
  }
  void TearDown() override {
    CloseSessionSocket();
    gSessionState = kStateIdle;
    gIsSessionHost = gDedicatedHost = 0;
    gSessionBindAddress = platform::kUdpAnyAddress;
    gSessionPort = kSessionPort;
    resetOnlineEndpoints();
    ClearOnlineLogin();
    gGameSettings = GameSettings{};
    JoinAndHostPages::TearDown();
  }
  void refuseWith(const std::string& reply) {
    fake_.setScript([reply](const FakeRequest&) { return FakeOnlineService::line(reply); });
  }
  void acceptLogins() {
    fake_.setScript([](const FakeRequest&) { return FakeOnlineService::ok("11A=4711&11B=KEY-1&11C=30"); });
  }
  static std::vector<std::string> dialogLines() {
    std::vector<std::string> lines;
    for (int16_t i = 0; i < gDialogTextList->lineCount; ++i) lines.push_back(line(gDialogTextList, i));
    return lines;
  }
  static std::vector<std::string> texts(std::initializer_list<const char*> keys) {
    std::vector<std::string> out;
    for (const char* key : keys) out.push_back(getMenuString(key));
    return out;
  }
  FakeOnlineService fake_;
};

TEST_F(LobbyLogin, EachFailureShowsItsTextsInOneDialog) {
  struct Case {
    const char* reply;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"NOT OK: 001", texts({"UnknownUser", "PleaseRegister", "PleaseRegisterDummy"})},
      {"NOT OK: 002", texts({"Passwordincorrect", "TryAgain", "ToGetPassword", "ToGetPasswordDummy"})},
      {"NOT OK: 003", texts({"UserOrPwdMissing"})},
      {"NOT OK: 004", texts({"DatabaseError"})},
      {"nonsense", texts({"NoContactWithLoginServer", "PressOKToTryAgain"})},
  };
  AbstractDialog* first = nullptr;
  for (const Case& c : cases) {
    refuseWith(c.reply);
    JoinSelectedServerWithLogin();
    ASSERT_NE(gCurrentDialog, nullptr) << c.reply;
    if (first == nullptr) first = gCurrentDialog;
    EXPECT_EQ(gCurrentDialog, first) << "a further failure keeps the dialog";
    EXPECT_EQ(gCurrentDialog->kind, kDialogLogin);
    EXPECT_EQ(dialogLines(), c.lines) << c.reply;
    EXPECT_EQ(gCurrentDialog->first, &LoginDialogJoinOk);
    EXPECT_EQ(gCurrentDialog->second, &LoginDialogJoinSkip);
    EXPECT_EQ(gCurrentDialog->third, &CancelLoginDialog);
  }
  EXPECT_NE(gGameScreen, 31) << "no join started";
  EXPECT_EQ(fake_.requests().back().keys.at("10B"), "secret");
  EXPECT_STREQ(gLoginNameEntry->Text(), "Rider");
}

TEST_F(LobbyLogin, OkRetriesWithTheTypedNameAndJoinsOnceLoggedIn) {
  refuseWith("NOT OK: 001");
  JoinSelectedServerWithLogin();
  ASSERT_NE(gCurrentDialog, nullptr);
  gLoginNameEntry->SetText("Newcomer");
  gLoginPasswordEntry->SetText("pw2");
  acceptLogins();
  gCurrentDialog->fireFirstHandler();
  EXPECT_EQ(gCurrentDialog, nullptr);
  EXPECT_EQ(gGameScreen, 31);
  EXPECT_STREQ(gGameSettings.player_name, "Newcomer");
  EXPECT_EQ(fake_.requests().back().keys.at("10A"), "Newcomer");
  EXPECT_EQ(fake_.requests().back().keys.at("10B"), "pw2");
  EXPECT_EQ(gOnlineUserId, 4711);
  EXPECT_EQ(gJoinWithPassword, 1) << "the entry asks for a password";
  EXPECT_EQ(gLobbyRefresh, 1);
}

TEST_F(LobbyLogin, GoingOnWithoutLoginJoinsWithAnEmptyIdentityAndCancelReturns) {
  gOnlineUserId = 9;
  std::snprintf(gOnlineUserKey, sizeof gOnlineUserKey, "OLD");
  refuseWith("NOT OK: 004");
  JoinSelectedServerWithLogin();
  ASSERT_NE(gCurrentDialog, nullptr);
  gOnlineLoginValid = 1;
  gCurrentDialog->fireSecondHandler();
  EXPECT_EQ(gCurrentDialog, nullptr);
  EXPECT_EQ(gGameScreen, 31);
  EXPECT_EQ(gOnlineUserId, 0);
  EXPECT_STREQ(gOnlineUserKey, "");
  EXPECT_EQ(gOnlineLoginValid, 0);
  EXPECT_EQ(gSkipLogin, 0);

  // Cancel: back to the screen remembered when the server was chosen.
  gGameScreen = 18;
  SaveMenuState();
  gGameScreen = 36;
  JoinSelectedServerWithLogin();
  ASSERT_NE(gCurrentDialog, nullptr);
  gCurrentDialog->fireThirdHandler();
  EXPECT_EQ(gCurrentDialog, nullptr);
  EXPECT_EQ(gGameScreen, 18);
}

TEST_F(LobbyLogin, HostingLogsInAfreshOnADedicatedHostAndSkippingHostsLoggedOut) {
  SKIP_WHEN_NETWORK_UNCONFINED();  // looks up a service's name
  gDedicatedHost = 1;
  gOnlineUserId = 7;
  std::snprintf(gOnlineUserKey, sizeof gOnlineUserKey, "STALE");
  std::snprintf(gOnlineLoginRecord.title, sizeof gOnlineLoginRecord.title, "Champ");
  gOnlineLoginValid = 1;
  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::line("NOT OK: 001"); });
  StartHostingWithLogin();
  ASSERT_NE(gCurrentDialog, nullptr);
  EXPECT_EQ(fake_.requestCount(), 1u);
  EXPECT_STREQ(gOnlineUserKey, "") << "emptied before the login";
  EXPECT_STREQ(gOnlineLoginRecord.title, "");
  EXPECT_EQ(gCurrentDialog->first, &LoginDialogHostOk);
  EXPECT_EQ(gCurrentDialog->second, &LoginDialogHostSkip);
  gOnlineUserId = 3;
  gCurrentDialog->fireSecondHandler();
  EXPECT_EQ(gCurrentDialog, nullptr);
  EXPECT_EQ(gGameScreen, 33);
  EXPECT_EQ(gOnlineUserId, 0);
  EXPECT_EQ(gIsSessionHost, 1);
  EXPECT_EQ(fake_.requestCount(), 1u) << "no second login";
}

TEST_F(LobbyLogin, LanHostingAndLanJoiningNeverLogIn) {
  gGameSettings.host_type = 1;
  StartHostingWithLogin();
  EXPECT_EQ(gGameScreen, 33);
  EXPECT_EQ(gCurrentDialog, nullptr);
  CloseSessionSocket();
  gSessionState = kStateIdle;

  chosenLanServer = LanServerNode{};
  chosenLanServer.ip = kHostA;
  chosenLanServer.port = 40000;
  chosenLanServer.needsPassword = 1;
  gGameScreen = 36;
  JoinLanServer();
  EXPECT_EQ(gGameScreen, 31);
  EXPECT_EQ(gJoinWithPassword, 1);
  EXPECT_EQ(gIsSessionHost, 0);
  EXPECT_EQ(fake_.requestCount(), 0u);
}

}  // namespace
