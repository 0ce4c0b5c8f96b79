// The chat room's entry and frame: what entering sets up on a host, a client and a dedicated host
// (buttons, statuses, the host line, the tabs, the host window's log), the arrival lines, the chat line
// sent only from the edit line, the host's periodic sends and scheduled race results, the race end's
// hooks, and hostile venue names that never reach a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "game/app/fatal_exit.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/network_page_services.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/input/input_devices.h"
#include "game/input/keyboard_chars.h"
#include "game/net/chat_room.h"
#include "game/net/chat_room_lists.h"
#include "game/net/country_table.h"
#include "game/net/chat_room_main_pane.h"
#include "game/net/chat_room_panes.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_kind.h"
#include "game/net/race_start_handshake.h"
#include "game/net/lobby_messages.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_socket.h"
#include "game/race/race_hooks.h"
#include "game/race/team_setup.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_window.h"
#include "game/world/level_catalogue.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/input_testing.h"
#include "platform/paths.h"
#include "tests/game/net/chat_room_fixture.h"

namespace {

using chat_room_test::lines;

// The messages sent: type and sequence (a resend repeats its sequence).
std::vector<std::pair<uint8_t, uint8_t>>& sentTypes() {
  static std::vector<std::pair<uint8_t, uint8_t>> types;
  return types;
}

class ChatRoom : public chat_room_test::ChatRoomFixture {
 protected:
  void SetUp() override {
    ChatRoomFixture::SetUp();
    if (HasFatalFailure()) return;
    savedSettings_ = gGameSettings;
    initCountryTable();
    platform::setManualClock(true);
    clearHostListBox(kHostListLog);
    sentTypes().clear();
    gSessionSentObserver = [](const uint8_t* m, uint16_t, const SessionAddress&) {
      sentTypes().emplace_back(m[kFrameType], m[kFrameSequence]);
    };
    lanServerPicked = 1;
  }
  // A keyboard whose keys the test pushes, and the client "Typist" in slot 1 who types on it.
  void startTypist() {
    ASSERT_TRUE(openKeyboardDevice());
    platform::input_testing::flushEvents();
    platform::clearKeyboardState();
    resetKeyboardChars();
    gOwnSessionSlot = 1;
    player(1, "Typist");
    std::snprintf(gGameSettings.player_name, sizeof gGameSettings.player_name, "Typist");
  }
  // One chat-room frame 0.05 s after the last.
  static void frame() {
    platform::advanceClock(0.05);
    gFrameTime = platform::clockSecondsFloat();
    ChatRoomFrame();
  }
  // A key tapped: down for one frame, up for the next.
  static void key(int scanCode) {
    platform::input_testing::pushKey(scanCode, true);
    frame();
    platform::input_testing::pushKey(scanCode, false);
    frame();
  }
  void TearDown() override {
    gSessionSentObserver = nullptr;
    platform::setResolvedPathObserver(nullptr);
    gGameSettings = savedSettings_;
    gHostingStarted = 0;
    lanServerPicked = 0;
    gRenderAnyway = 0;
    for (float& t : gSessionInfoSendTimes) t = 0.0f;
    platform::setManualClock(false);
    ChatRoomFixture::TearDown();
  }
  // A connected racer with an address to send to.
  static SessionPlayer& peer(int slot, const char* name) {
    SessionPlayer& p = player(slot, name);
    gSessionSlotMap[slot] = static_cast<uint8_t>(slot);
    gPeerBlocks[slot].address = SessionAddress{kAddressFamilyIPv4, static_cast<uint16_t>(20000 + slot), 0x7F000001};
    return p;
  }
  // How many different messages of the type went out.
  static int sent(uint8_t type) {
    std::vector<uint8_t> sequences;
    for (const auto& [t, sequence] : sentTypes()) {
      if (t == type && std::find(sequences.begin(), sequences.end(), sequence) == sequences.end()) {
        sequences.push_back(sequence);
      }
    }
    return static_cast<int>(sequences.size());
  }
  GameSettings savedSettings_{};
};

TEST_F(ChatRoom, EnteringSetsUpTheButtonsStatusesAndHostLineForHostAndClient) {
  for (int host = 0; host < 2; ++host) {
    gIsSessionHost = static_cast<uint8_t>(host);
    gOwnSessionSlot = static_cast<int16_t>(host ? 0 : 1);
    gHostSessionSlot = 0;
    std::snprintf(gGameSettings.host_name, sizeof gGameSettings.host_name, "Lodge");
    gGameSettings.host_type = 1;  // a LAN game on either side
    gSessionPlayers[0].networkSpeed = 0;  // the host on a modem
    gSessionPlayers[4].status = kPlayerReady;
    gSessionPlayers[4].reportFlag = 1;
    gReadyPending = 0;
    EnterChatRoom();
    EXPECT_EQ(gSessionPlayers[4].status, kPlayerNotReady);
    EXPECT_EQ(gSessionPlayers[4].reportFlag, 0);
    EXPECT_EQ(gReadyPending, 1);
    EXPECT_EQ(gHostSettingsChanged, 1);
    EXPECT_EQ(gChatStartButton->visible, host);
    EXPECT_EQ(gChatReadyButton->visible, 1 - host);
    EXPECT_EQ(gChatReadyButton->clickable, 1 - host);
    EXPECT_EQ(gSessionOptionsTerminal->active, host);
    const std::string info = lines(gHostInfoLine).at(0);
    if (host) {
      EXPECT_NE(info.find("Lodge"), std::string::npos) << info;
    }
    EXPECT_NE(info.find(getMenuString("ChatLANOnly")), std::string::npos) << info;
    EXPECT_NE(info.find(std::string("(") + getMenuString("Modem") + ")"), std::string::npos) << info;
  }
}

TEST_F(ChatRoom, TabsFollowTheTeamMode) {
  EnterChatRoom();
  EXPECT_EQ(gLobbyTabButtons[3]->visible, 0);
  EXPECT_EQ(gLobbyTabButtons[5]->clickable, 0);
  EXPECT_EQ(gLobbyTabButtons[2]->x, gScreen.width / 2 - 116);
  setupTeams(0, true);
  LayoutChatRoomTabs();
  EXPECT_EQ(gLobbyTabButtons[3]->clickable, 1);
  EXPECT_EQ(gLobbyTabButtons[4]->clickable, 1);
  EXPECT_EQ(gLobbyTabButtons[5]->clickable, 0);
  EXPECT_EQ(gLobbyTabButtons[3]->x, gScreen.width / 2 - 116);
  EXPECT_EQ(gLobbyTabButtons[4]->x, gScreen.width / 2 - 26);
  EXPECT_EQ(gLobbyTabButtons[2]->x, gScreen.width / 2 + 64);
  EXPECT_EQ(gLobbyTabPictures[2]->y, 73);
}

TEST_F(ChatRoom, ADedicatedHostLogsItsEntryAndEmptiesAFullLog) {
  gDedicatedHost = 1;
  gIsSessionHost = 1;
  gOwnSessionSlot = 8;
  useScratchRoot();  // the host window's controls write their files there
  createDedicatedHostControls();
  clearHostListBox(kHostListLog);
  for (int i = 0; i < kHostLogLineLimit - 2; ++i) insertHostListBoxLine(kHostListLog, "old");
  const double before = platform::clockSeconds();
  EnterChatRoom();
  ASSERT_FALSE(hostListBoxLines(kHostListLog).empty());
  EXPECT_EQ(hostListBoxLines(kHostListLog).front(), kEnteringChatRoomLine);
  EXPECT_NEAR(platform::clockSeconds() - before, 0.05, 1e-6) << "the pause runs on the clock service";
  EXPECT_TRUE(hostControlShown(kHostButtonEndHost));
  EXPECT_TRUE(hostControlEnabled(kHostButtonEndHost));
  EXPECT_FALSE(hostControlShown(kHostButtonHost));
  EXPECT_EQ(hostListBoxCount(kHostListLog), kHostLogLineLimit - 1);
  EnterChatRoom();
  EXPECT_EQ(hostListBoxCount(kHostListLog), 0) << "500 lines: emptied";
  clearHostControls();
}

TEST_F(ChatRoom, ArrivalsAreAnnouncedConnectedFirstThenJoinedWithAKnownCountryOnly) {
  struct Case {
    int32_t country;
    bool named;
  };
  const Case cases[] = {{0, false}, {7, false}, {255, false}, {8, true}, {-3, false}, {100000, false}};
  gHostingStarted = 0;
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      gLobbyChatList->Clear();
      SessionPlayer& p = player(3, "Newcomer");
      p.countryIndex = c.country;
      p.announceJoin = 1;
      EXPECT_TRUE(ShowPlayerJoinedLines());
      EXPECT_FALSE(ShowPlayerJoinedLines()) << "announced once";
      const std::string verb = getMenuString(round == 0 && &c == &cases[0] ? "ChatConnected" : "ChatJoined");
      const std::string want = c.named ? "Newcomer " + std::string(getMenuString("ChatFrom")) + " " +
                                             gCountryTable.name(static_cast<uint8_t>(c.country)) + " " + verb + "."
                                       : "Newcomer " + verb + ".";
      std::string shown;
      for (const std::string& piece : lines(gLobbyChatList)) shown += piece;
      EXPECT_EQ(shown, want) << c.country;
      for (const std::string& piece : lines(gLobbyChatList)) EXPECT_LE(piece.size(), 49u);
    }
    // A host starts with the pass flag set: always "joined".
    gHostingStarted = 1;
  }
}

// A player who joins a session where no other player is (a dedicated host's) is told of nobody: the
// first player table after the join was the first batch, and the next arrival has joined.
TEST_F(ChatRoom, AnArrivalAfterAJoinThatFoundNobodyIsAnnouncedAsJoined) {
  gHostingStarted = 0;
  gLobbyChatList->Clear();
  EXPECT_FALSE(ShowPlayerJoinedLines()) << "no table yet";
  EXPECT_EQ(gHostingStarted, 0);
  player(gOwnSessionSlot, "Rider A");  // the first table lists the own entry alone
  EXPECT_FALSE(ShowPlayerJoinedLines());
  player(3, "Rider B").announceJoin = 1;
  EXPECT_TRUE(ShowPlayerJoinedLines());
  EXPECT_EQ(lines(gLobbyChatList), (std::vector<std::string>{"Rider B " + std::string(getMenuString("ChatJoined")) + "."}));
}

// A player seen in the chat room who leaves it (a leave request, a time-out or a removal frees the
// slot; a client sees the slot go in the host's table) is told as having left, once; the own slot
// never; a slot taken over by another player tells the first one's leaving; entering the chat room
// (after a race, where a leaving was told in the race's messages) starts from who is there.
TEST_F(ChatRoom, APlayerWhoLeavesIsToldOnceAsHavingLeft) {
  const std::string left = " " + std::string(getMenuString("ChatLeft")) + ".";
  player(gOwnSessionSlot, "Self");
  player(2, "Ann");
  player(4, "Bo");
  NotePlayersPresent();
  gLobbyChatList->Clear();
  EXPECT_FALSE(ShowPlayerLeftLines());
  gSessionPlayers[2].connected = 0;
  EXPECT_TRUE(ShowPlayerLeftLines());
  EXPECT_FALSE(ShowPlayerLeftLines()) << "told once";
  EXPECT_EQ(lines(gLobbyChatList), (std::vector<std::string>{"Ann" + left}));
  player(4, "Cy");  // Bo's slot taken over within one table
  gSessionPlayers[gOwnSessionSlot].connected = 0;
  EXPECT_TRUE(ShowPlayerLeftLines());
  EXPECT_EQ(lines(gLobbyChatList), (std::vector<std::string>{"Ann" + left, "Bo" + left}));
  // Cy goes during a race: back in the chat room, nobody is told.
  gSessionPlayers[4].connected = 0;
  NotePlayersPresent();
  EXPECT_FALSE(ShowPlayerLeftLines());
  EXPECT_EQ(gLobbyChatList->lineCount, 2);
}

TEST_F(ChatRoom, AChatLineIsSentOnlyWhenTheEditLineWasSelectedAsEnterEndedIt) {
  startTypist();
  ASSERT_FALSE(HasFatalFailure());
  gChatPane = 2;
  for (int16_t selected : {int16_t{2}, kChatEditControl}) {
    gLobbyChatList->Clear();
    gLobbyChatEntry->ClearText();
    platform::advanceClock(2.0);
    key(35);  // H
    EXPECT_STREQ(gLobbyChatEntry->Text(), "h");
    gChatControl = selected;
    key(platform::scan::kEnter);
    const std::vector<std::string> shown = lines(gLobbyChatList);
    if (selected == kChatEditControl) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find("Typist"), std::string::npos) << shown[0];
      EXPECT_EQ(shown[0].back(), 'h') << shown[0];
    } else {
      EXPECT_TRUE(shown.empty()) << "not sent from control " << selected;
    }
  }
  releaseInputDevices();
  resetKeyboardChars();
}

// A client that joined with a click: the pointer still stands where the join page's Join button was,
// over Ready. Its first line typed and ended with Enter is sent, not taken as Ready; once the pointer
// moves, Ready takes the selection under it as before.
TEST_F(ChatRoom, TheFirstLineIsSentWhileThePointerStillRestsOverReady) {
  startTypist();
  ASSERT_FALSE(HasFatalFailure());
  gIsSessionHost = 0;
  player(0, "Lodge");
  gReadyPending = 1;
  gMenuKeyboardMode = 0;  // the Join click
  gMenuPointer = {static_cast<int16_t>(gChatReadyButton->x + 20), static_cast<int16_t>(gChatReadyButton->y + 20)};
  gMenuMouseState = MouseState{};
  enterChatRoomScreen(0);
  gChatPaneChanged = 1;
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(gChatControl, kChatEditControl);
  key(35);  // H
  key(23);  // I
  key(platform::scan::kEnter);
  const std::vector<std::string> shown = lines(gLobbyChatList);
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.back().find("Typist"), std::string::npos) << shown.back();
  EXPECT_EQ(shown.back().substr(shown.back().size() - 2), "hi") << shown.back();
  EXPECT_NE(gSessionPlayers[1].status, kPlayerReady);
  EXPECT_EQ(gReadyPending, 1);
  // The pointer moves (onto Ready still): the hover rule is back.
  gMenuMouseState = MouseState{};
  gMenuMouseState.dx = 1;
  setMenuInputMode(false);
  frame();
  EXPECT_EQ(gMenuKeyboardMode, 0);
  EXPECT_EQ(gChatControl, 11) << "Ready, under the pointer";
  releaseInputDevices();
  resetKeyboardChars();
}

TEST_F(ChatRoom, TheHostSendsSettingsStatusAndScheduledResultsOnTime) {
  gIsSessionHost = 1;
  gOwnSessionSlot = 0;
  peer(0, "Host");
  peer(3, "Guest");
  gChatPane = 2;
  EnterChatRoom();
  for (float& t : gSessionInfoSendTimes) t = 0.0f;
  gSessionInfoSendTimes[3] = 7.25f;  // slot 3 on a modem: 5 s + 3 x 0.75 s
  gSessionInfoSendTimes[4] = 0.5f;   // not above 1 s: never
  for (float t = 5.0f; t < 7.2f; t += 0.1f) {
    gFrameTime = t;
    ChatRoomFrame();
  }
  EXPECT_EQ(sent(kMsgRaceResults), 0);
  EXPECT_EQ(sent(kMsgSessionSettings), 1) << "a change goes out once";
  EXPECT_EQ(sent(kMsgHostInfo), 2) << "every 2 s: at 5.0 and 7.1";
  gFrameTime = 7.3f;
  ChatRoomFrame();
  EXPECT_EQ(sent(kMsgRaceResults), 1);
  EXPECT_EQ(gSessionInfoSendTimes[3], 0.0f);
  EXPECT_EQ(gSessionInfoSendTimes[4], 0.5f);
  gHostSettingsChanged = 1;
  gFrameTime = 7.4f;
  ChatRoomFrame();
  EXPECT_EQ(sent(kMsgSessionSettings), 2);
}

TEST_F(ChatRoom, TheRaceEndSelectsThePaneAndTakesTheRankingRows) {
  installChatRoomRaceHooks();
  gRaceHooks.selectLobbyPage(3, true);
  EXPECT_EQ(gChatPane, 3);
  EXPECT_EQ(gChatPaneChanged, 1);
  gOnlineResultsStatus = kResultsDelivered;
  gResultsPresent = 1;
  std::snprintf(gScoreboardLines[0], sizeof gScoreboardLines[0], " 1 Winner");
  char rows[10][81];
  EXPECT_EQ(gRaceHooks.rankingRows(rows, 10), 8);
  EXPECT_STREQ(rows[0], " 1 Winner");
  EXPECT_EQ(gRaceHooks.rankingRows(rows, 2), 2);
}

std::vector<std::string>& resolved() {
  static std::vector<std::string> paths;
  return paths;
}

TEST_F(ChatRoom, HostileVenueNamesNeverReachAFile) {
  const std::string root = useScratchRoot();
  resetLevelCatalogue();
  std::snprintf(gLevelNames[0], kLevelNameSize, "Bear Junction");
  platform::setResolvedPathObserver([](const std::string& path) { resolved().push_back(path); });
  char unterminated[18];
  std::memset(unterminated, 'A', sizeof unterminated);
  const std::vector<std::string> hostile = {"../x", "C:\\x", "/x", "Nowhere", std::string(unterminated, 17)};
  for (int host = 0; host < 2; ++host) {
    for (const std::string& name : hostile) {
      resolved().clear();
      gIsSessionHost = static_cast<uint8_t>(host);
      gOwnSessionSlot = static_cast<int16_t>(host ? 0 : 1);
      player(gOwnSessionSlot, "Me");
      // The host's settings as they arrive: the venue field may fill all its bytes.
      RaceParams& s = gSessionRaceParams;
      std::memcpy(s.venue, name.c_str(), std::min(name.size() + 1, sizeof s.venue));
      if (name.size() >= sizeof s.venue - 1) std::memcpy(s.venue, unterminated, sizeof s.venue);
      EnterChatRoom();
      EXPECT_EQ(gSessionPlayers[gOwnSessionSlot].status, kPlayerVenueMissing) << name;
      updateHostSettingsPanel();
      for (int i = 0; i < 3; ++i) ChatRoomFrame();
      EXPECT_FALSE(validateSessionVenueForStart()) << name;
      EXPECT_TRUE(checkSelectedLevel()) << name;
      for (const std::string& path : resolved()) {
        EXPECT_EQ(path.rfind(root, 0), 0u) << name << ": " << path;
        EXPECT_EQ(path.find("/x"), std::string::npos) << name << ": " << path;
        EXPECT_EQ(path.find("Nowhere"), std::string::npos) << name << ": " << path;
        EXPECT_EQ(path.find("AAAA"), std::string::npos) << name << ": " << path;
        EXPECT_EQ(path.find(".."), std::string::npos) << name << ": " << path;
      }
    }
  }
  platform::setResolvedPathObserver(nullptr);
  resetLevelCatalogue();
}

// A venue archive removed or damaged after the start (the level list still names it): the host's Start
// is refused with a line in the chat (entering the room cleared no chat); a client marks the venue missing and its race start's check
// refuses it. Both with the program's own error procedure installed, which would end the program on an
// engine error, and with no engine error left for a later frame's check.
TEST_F(ChatRoom, AVenueArchiveDamagedSinceTheStartEndsNeitherTheHostNorTheClient) {
  namespace fs = std::filesystem;
  std::vector<uint8_t> sample;
  ASSERT_TRUE(platform::readWholeFile(world_testing::sampleRoot() + "/LEVELS/Bear Junction.mrg", sample));
  struct Case {
    const char* what;
    size_t bytes;  // of the sample's archive; 0: no file
  };
  for (const Case c : {Case{"cut in half", sample.size() / 2}, Case{"missing", 0}, Case{"cut to its header", 64}}) {
    for (int host = 1; host >= 0; --host) {
      SCOPED_TRACE(std::string(c.what) + (host ? ", host" : ", client"));
      const std::string root = useScratchRoot();
      if (c.bytes > 0) {
        ASSERT_TRUE(platform::writeWholeFile(root + "/LEVELS/Bear Junction.mrg", sample.data(), c.bytes));
      }
      resetLevelCatalogue();
      std::snprintf(gLevelNames[0], kLevelNameSize, "Bear Junction");
      ResetSessionPlayerTable();
      closeCurrentDialog();
      gLobbyChatList->Clear();
      gIsSessionHost = static_cast<uint8_t>(host);
      gOwnSessionSlot = static_cast<int16_t>(host ? 0 : 1);
      player(0, "Lodge");
      player(1, "Guest");
      std::snprintf(gSessionRaceParams.venue, sizeof gSessionRaceParams.venue, "Bear Junction");
      gGameScreen = 20;
      gChatPane = 1;
      gErrorProc = gameErrorProc;
      bool ended = true;  // the program's fatal exit leaves the body
      gLobbyChatList->AddString(" Guest> written before");
      const std::string fatal = fatalMessage([&] {
        EnterChatRoom();
        EXPECT_EQ(lines(gLobbyChatList).front(), " Guest> written before") << "entering the room clears no chat";
        if (host) {
          gChatControl = 7;  // Start
          EXPECT_FALSE(ChatRoomMainPane(true, 1000, kChatKeySelect, &gChatControl, false));
          EXPECT_FALSE(validateSessionVenueForStart());
          for (int i = 0; i < 3; ++i) ChatRoomFrame();
        } else {
          // The race start's handshake refuses the venue (the start then fails before any load, with
          // the join failure of reason 6, which the same check decides).
          EXPECT_TRUE(gHandshakeVenueCheck());
          EXPECT_TRUE(checkSessionVenueForRace());
          for (int i = 0; i < 3; ++i) ChatRoomFrame();
        }
        ended = false;
      });
      gErrorProc = nullptr;
      ASSERT_FALSE(ended) << fatal;  // the fatal exit took the widgets with it
      EXPECT_EQ(gErrorCode, 0);
      qv_ClearError();
      if (host) {
        EXPECT_EQ(gGameScreen, 20);
        bool told = false;
        for (const std::string& line : lines(gLobbyChatList)) {
          told = told || line.find("cannot be opened") != std::string::npos;
        }
        EXPECT_TRUE(told);
      } else {
        EXPECT_EQ(gSessionPlayers[1].status, kPlayerVenueMissing);
      }
    }
  }
  closeCurrentDialog();
  resetLevelCatalogue();
}

// An Internet host whose online login enabled no venue (the service could not be reached): its Start
// is refused with a line that says so, not that the venue cannot be opened; a LAN host starts.
TEST_F(ChatRoom, AnInternetHostsStartOnAVenueNotEnabledOnlineSaysWhy) {
  std::vector<uint8_t> sample;
  ASSERT_TRUE(platform::readWholeFile(world_testing::sampleRoot() + "/LEVELS/Bear Junction.mrg", sample));
  const std::string root = useScratchRoot();
  ASSERT_TRUE(platform::writeWholeFile(root + "/LEVELS/Bear Junction.mrg", sample.data(), sample.size()));
  resetLevelCatalogue();
  std::snprintf(gLevelNames[0], kLevelNameSize, "Bear Junction");
  ResetSessionPlayerTable();
  gLobbyChatList->Clear();
  gIsSessionHost = 1;
  gOwnSessionSlot = 0;
  player(0, "Lodge");
  std::snprintf(gSessionRaceParams.venue, sizeof gSessionRaceParams.venue, "Bear Junction");
  ASSERT_TRUE(selectLevel(0, 0, "Bear Junction"));
  gGameScreen = 20;
  gChatPane = 1;
  const int16_t hostType = gGameSettings.host_type;
  for (const int16_t type : {int16_t{0}, int16_t{1}}) {
    SCOPED_TRACE(type == 0 ? "Internet" : "LAN");
    gGameSettings.host_type = type;
    EnterChatRoom();
    gLobbyChatList->Clear();
    if (type == 1) {
      EXPECT_FALSE(checkSelectedLevel());  // (a Start here would announce the session on the LAN)
      continue;
    }
    gChatControl = 7;  // Start
    EXPECT_FALSE(ChatRoomMainPane(true, 1000, kChatKeySelect, &gChatControl, false));
    std::string said;
    for (const std::string& line : lines(gLobbyChatList)) said += line;
    EXPECT_NE(said.find("not enabled for Internet races"), std::string::npos) << said;
    EXPECT_EQ(said.find("cannot be opened"), std::string::npos) << said;
  }
  gGameSettings.host_type = hostType;
  resetLevelCatalogue();
}

}  // namespace
