// Joining a host over loopback with scripted peers on the manual clock: repeated and reserved joins,
// the dedicated host's admission, the LAN/Internet check, time-outs, the client's lost contact, the
// idle poll, opening and closing, and peers that send once and never answer.
#include "game/net/join_exchanges.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/base/byte_order.h"
#include "engine/base/game_clock.h"
#include "game/net/join_state.h"
#include "game/net/lan_discovery.h"
#include "game/net/lobby_kind.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu_state.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_screens.h"
#include "game/net/lobby_messages.h"
#include "game/net/master_server.h"
#include "game/net/online_endpoints.h"
#include "game/net/reliable_delivery.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_open.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/wire_fields.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "platform/paths.h"
#include "tests/game/net/join_test_support.h"

namespace {

// Runs the join code against real loopback sockets: host() or clientOf() sets up this program's
// side, strangers and peers_ play the other, and join(), pump() or NetworkFramePoll() makes it
// handle what has arrived. The tests then read raw answer bytes and the session globals. Those
// globals outlive a test, so SetUp and TearDown reset them, and a test that loops over cases has
// to clear peers_ and the player table itself. The tests step the session clock with setTime(),
// which lets a time-out be checked just before and just after its limit.
class JoinTest : public HostedSessionTest {
 protected:
  // The race globals go back to zero after the base set-up because results depend on them: a
  // leftover gRaceTimeLimit or gGameClock would change the seconds left in a join answer, and a
  // leftover gJoinFailureReason would end the keep-alive loop at its first step.
  void SetUp() override {
    HostedSessionTest::SetUp();
    gRace = RaceContext{};
    gGameClock = 0.0f;
    gRaceTimeLimit = 0.0f;
    gJoinFailureReason = 0;
  }
  // Clears what single tests leave standing before the base takes the session down: the admission
  // test adds a password box and sets gConfigName, and the lost-contact test ends with its failure
  // dialog open.
  void TearDown() override {
    gSessionUsePassword = gSessionUsePlayerList = 0;
    clearHostControls();
    gConfigName.clear();
    closeCurrentDialog();
    HostedSessionTest::TearDown();
  }
  // Passes through kStateLoading instead of jumping straight to kStateRacing. gMenuActive is set
  // by hand to match, and backToChat() turns both back.
  void toRace() {
    SetSessionState(kStateLoading);
    SetSessionState(kStateRacing);
    gMenuActive = 0;
  }
  void backToChat() {
    SetSessionState(kStateChatRoom);
    gMenuActive = 1;
  }

 public:
  // Public ways in for endInState(), which is a free function and so cannot use the fixture's
  // protected members.
  void hostWithForTest(int clients, int32_t state) { hostWith(clients, state); }
  void clientOfForTest(int32_t slot, int32_t state) { clientOf(slot, state); }
  SessionPeer& peer(size_t n) { return *peers_[n]; }
};

// In a join answer byte 8 is the slot (255 when refused), byte 9 the result, bytes 10 and 11 the
// seconds left with the high byte first, and byte 14 the host's slot. The answer must hold at
// least 12 bytes; the callers check that one arrived, not how long it is.
uint16_t secondsLeft(const Bytes& answer) { return readBe16(answer.data() + 10); }

TEST_F(JoinTest, ARepeatedJoinKeepsItsSlotAndRefreshesWhenItWasHeard) {
  host();
  SessionPeer& peer = stranger(5);
  const auto first = join(peer, {});
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0][8], 1);
  EXPECT_EQ(first[0][9], kJoinOk);
  // The host itself and the one peer.
  EXPECT_EQ(gSessionRaceParams.playerCount, 2);

  // The clock moves on so that a lastHeard of 7.0 can only come from the second request. A repeat
  // must not take another slot or raise the player count.
  setTime(7.0);
  const auto second = join(peer, {});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0][8], 1);
  EXPECT_EQ(second[0][9], kJoinOk);
  EXPECT_EQ(secondsLeft(second[0]), 0);
  EXPECT_FLOAT_EQ(gPeerBlocks[1].lastHeard, 7.0f);
  EXPECT_EQ(gSessionRaceParams.playerCount, 2);
}

TEST_F(JoinTest, TheColourAndCountryBytesByTeamMode) {
  // Without teams byte 107 is the player's country, whatever its value; in a team game it is the team
  // colour (held to the colour table) and byte 106 the country.
  const struct {
    uint8_t teamMode;
    uint8_t byte106;
    uint8_t byte107;
    uint8_t country;
    uint8_t colourOrCountry;
    // Taken from byte 106 without teams and from byte 107 in a team game. A value outside the
    // colour table becomes 0: the 9 in the second row (byte 106) and in the fourth (byte 107) both
    // end as 0, while 3 and 4 are kept.
    uint8_t colour;
  } cases[] = {
      {0, 3, 202, 202, 202, 3},
      {0, 9, 5, 5, 5, 0},
      {1, 202, 4, 202, 4, 4},
      {1, 1, 9, 1, 0, 0},
  };
  host();
  // Each case joins from an address and under a name of its own (Rider5 to Rider8), so it counts
  // as a new player and not as a repeated join. The slot is therefore read from the answer.
  uint8_t lastByte = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "team mode " << int(c.teamMode) << " bytes " << int(c.byte106) << ", "
                                    << int(c.byte107));
    gSessionRaceParams.teamMode = c.teamMode;
    JoinRequestFields f;
    f.name = "Rider" + std::to_string(lastByte);
    f.colour = c.byte106;
    f.other = c.byte107;
    const auto answers = join(stranger(lastByte++), f);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0][9], kJoinOk);
    const SessionPlayer& p = gSessionPlayers[answers[0][8]];
    EXPECT_EQ(p.countryIndex, c.country);
    EXPECT_EQ(p.colourOrCountry, c.colourOrCountry);
    EXPECT_EQ(p.colour, c.colour);
  }
}

TEST_F(JoinTest, AJoinDuringARaceIsReservedWithTheSecondsLeftAndPromotedInTheChatRoom) {
  host();
  toRace();
  gRaceTimeLimit = 300.0f;
  gGameClock = 100.0f;
  SessionPeer& peer = stranger(5);
  const auto reserved = join(peer, {});
  ASSERT_EQ(reserved.size(), 1u);
  EXPECT_EQ(reserved[0][9], kJoinReserved);
  EXPECT_EQ(reserved[0][8], 1);
  EXPECT_EQ(secondsLeft(reserved[0]), 208);  // 300 - 100 + 8.5, cut
  EXPECT_EQ(reserved[0][12], 1);
  EXPECT_EQ(gSessionPlayers[1].reserved, 1);
  // A reserved slot is held but not counted: the host is still the only player.
  EXPECT_EQ(gSessionRaceParams.playerCount, 1);

  // Asking again while the race runs keeps it waiting.
  EXPECT_EQ(join(peer, {})[0][9], kJoinReserved);
  // The same peer asks again from the same address. Its reserved slot turns into a connected one,
  // and only now does the player count rise to 2.
  backToChat();
  const auto promoted = join(peer, {});
  ASSERT_EQ(promoted.size(), 1u);
  EXPECT_EQ(promoted[0][9], kJoinOk);
  EXPECT_EQ(secondsLeft(promoted[0]), 0);
  EXPECT_EQ(gSessionPlayers[1].connected, 1);
  EXPECT_EQ(gSessionPlayers[1].reserved, 0);
  EXPECT_EQ(gSessionRaceParams.playerCount, 2);
}

TEST_F(JoinTest, TheDedicatedHostsAdmissionChecks) {
  const std::string root = ::testing::TempDir() + "join_admission";
  platform::createFolder(root);
  struct Case {
    const char* what;
    uint8_t usesPassword;
    const char* windowPassword;
    uint8_t usesList;
    const char* list;  // null: no file
    int usemax, maxRank, usemin, minRank;
    JoinRequestFields request;
    uint8_t result;
  };
  // Builds one row's request. withPassword chooses between the two kinds of join request, and
  // valid says whether the login counts as proven.
  auto req = [](const char* name, bool withPassword, const char* password, uint8_t valid, int32_t rank) {
    JoinRequestFields f;
    f.name = name;
    f.withPassword = withPassword;
    f.password = password;
    f.loginValid = valid;
    f.rank = rank;
    return f;
  };
  // Each row differs from an accepted join in what its text names. A login that is not valid fails
  // the password and the list check even with the right password or a listed name. The last row
  // breaks two rules, no password and rank 11 over a maximum of 10, and must report the rank,
  // which shows that a later check replaces an earlier result.
  const Case cases[] = {
      {"type 100 to a password host without a password set", 1, "", 0, nullptr, 0, 0, 0, 0, req("A", false, "", 1, 0), kJoinBadPassword},
      {"the right password", 1, "Sesame", 0, nullptr, 0, 0, 0, 0, req("B", true, "Sesame", 1, 0), kJoinOk},
      {"the password's case counts", 1, "Sesame", 0, nullptr, 0, 0, 0, 0, req("C", true, "sesame", 1, 0), kJoinBadPassword},
      {"a password without a valid login", 1, "Sesame", 0, nullptr, 0, 0, 0, 0, req("D", true, "Sesame", 0, 0), kJoinBadPassword},
      {"a list line admits its name in any case", 0, "", 1, "other\r\nsnowrider\r\n", 0, 0, 0, 0, req("SnowRider", false, "", 1, 0), kJoinOk},
      {"a name not on the list", 0, "", 1, "other\r\nsnowrider\r\n", 0, 0, 0, 0, req("Snow", false, "", 1, 0), kJoinNotListed},
      {"a missing list refuses everybody", 0, "", 1, nullptr, 0, 0, 0, 0, req("SnowRider", false, "", 1, 0), kJoinNotListed},
      {"the list wants a valid login", 0, "", 1, "snowrider\n", 0, 0, 0, 0, req("SnowRider", false, "", 0, 0), kJoinNotListed},
      {"a rank above the maximum", 0, "", 0, nullptr, 1, 10, 0, 0, req("E", false, "", 1, 11), kJoinRankTooHigh},
      {"a rank at the maximum", 0, "", 0, nullptr, 1, 10, 0, 0, req("F", false, "", 1, 10), kJoinOk},
      {"a rank below the minimum", 0, "", 0, nullptr, 0, 0, 1, 5, req("G", false, "", 1, 4), kJoinRankTooLow},
      {"the rank check is the last word", 1, "Sesame", 0, nullptr, 1, 10, 0, 0, req("H", false, "", 1, 11), kJoinRankTooHigh},
  };
  gDedicatedHost = 1;
  gRenderAnyway = 0;
  uint8_t lastByte = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::setGameRoot(root);
    gConfigName = "race1";
    // The file name is the same in every case, so the list of the case before has to go. Otherwise
    // the row with a missing list would find the names written by the row above it.
    std::remove((root + "/race1-playerlist.txt").c_str());
    if (c.list != nullptr) std::ofstream(root + "/race1-playerlist.txt", std::ios::binary) << c.list;
    // The session is hosted anew for each case, which is why every accepted rider is expected in
    // slot 0 again.
    host();
    EXPECT_EQ(gOwnSessionSlot, kDedicatedHostSlot);
    gSessionUsePassword = c.usesPassword;
    // The password a rider must match is the text of the host window's edit box;
    // gSessionUsePassword only says that one is wanted. An empty box with the flag set admits
    // nobody, as the first row shows.
    HostControl box;
    box.id = kHostEditPassword;
    box.kind = HostControlKind::PasswordBox;
    box.maxChars = kHostEditLimit;
    addHostControl(box);
    setHostControlText(kHostEditPassword, c.windowPassword);
    gSessionUsePlayerList = c.usesList;
    gGameSettings.usemaxrank = static_cast<uint8_t>(c.usemax);
    gGameSettings.max_rank = static_cast<int16_t>(c.maxRank);
    gGameSettings.useminrank = static_cast<uint8_t>(c.usemin);
    gGameSettings.min_rank = static_cast<int16_t>(c.minRank);
    const auto answer = join(stranger(lastByte++), c.request);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0][9], c.result);
    // A dedicated host sits in slot 8, so the first rider gets slot 0, which on a playing host is
    // the host's own. A refusal names no slot and carries 255.
    EXPECT_EQ(answer[0][8], c.result == kJoinOk ? 0 : 255);
  }
  platform::setGameRoot("");
  // No password or key ever reaches a log line.
  for (const std::string& line : logLines_) EXPECT_EQ(line.find("Sesame"), std::string::npos) << line;
}

// With no rider of its own the host has no team member and is not counted: playerCount starts at
// 0, where a playing host starts at 1.
TEST_F(JoinTest, ADedicatedHostTakesSlotEightWithoutATeam) {
  gDedicatedHost = 1;
  gRenderAnyway = 0;
  host();
  EXPECT_EQ(gOwnSessionSlot, kDedicatedHostSlot);
  EXPECT_EQ(gHostSessionSlot, kDedicatedHostSlot);
  EXPECT_EQ(gSessionPlayers[8].connected, 1);
  EXPECT_EQ(gSessionPlayers[8].teamMember, nullptr);
  EXPECT_EQ(gSessionPlayers[0].teamMember, nullptr);
  EXPECT_EQ(gSessionRaceParams.playerCount, 0);
  EXPECT_EQ(gSessionState, kStateChatRoom);
  EXPECT_EQ(gIsSessionHost, 1);
  EXPECT_EQ(gGameMode, kNetworkGameMode);
}

TEST_F(JoinTest, ALeaveIsAlwaysConfirmedButOnlyTheSlotsOwnAddressFreesIt) {
  host();
  SessionPeer& rider = stranger(5);
  SessionPeer& stranger6 = stranger(6);
  ASSERT_EQ(join(rider, {})[0][9], kJoinOk);
  // Both peers send these same bytes, so the source address is all that tells the two leaves
  // apart.
  Bytes leave = buildFrame(kMsgLeaveRequest, 1, 3, kTargetHost);
  stranger6.send(leave);  // names slot 1 from another address
  pump();
  // The confirmation goes to the address the leave came from and is a bare header. A client
  // repeats its leave until it is confirmed, so it gets this answer even when no slot is freed.
  const auto confirms = ofType(stranger6.received(), kMsgLeaveConfirm);
  ASSERT_EQ(confirms.size(), 1u);
  EXPECT_EQ(confirms[0].size(), kFrameHeaderSize);
  EXPECT_EQ(gSessionPlayers[1].connected, 1);
  rider.send(leave);
  pump();
  EXPECT_EQ(ofType(rider.received(), kMsgLeaveConfirm).size(), 1u);
  EXPECT_EQ(gSessionPlayers[1].connected, 0);
  EXPECT_EQ(gSessionRaceParams.playerCount, 1);
}

TEST_F(JoinTest, AJoinAnswerOnTheClientByItsSlotsAndResult) {
  struct Case {
    uint8_t slot;
    uint8_t hostSlot;
    uint8_t result;
    uint8_t accepted, reserved, refused;
    // What the client records for the result byte. A result it does not know, such as 77, still
    // counts as a refusal and gives -1.
    int16_t reason;
    // Set for a reserved join as well as for an accepted one; it stays -1 when the join is refused
    // or the answer ignored. Slots up to 10 and host slots up to 8 are taken, 11 and 9 are not.
    int16_t ownSlot;
  };
  const Case cases[] = {
      {3, 0, kJoinOk, 1, 0, 0, 0, 3},
      {10, 8, kJoinOk, 1, 0, 0, 0, 10},
      {4, 0, kJoinReserved, 0, 1, 0, 0, 4},
      {255, 0, kJoinFull, 0, 0, 1, 3, -1},
      {255, 0, kJoinBadPassword, 0, 0, 1, 9, -1},
      {255, 0, kJoinNotListed, 0, 0, 1, 10, -1},
      {255, 0, kJoinRankTooLow, 0, 0, 1, 12, -1},
      {255, 0, kJoinRankTooHigh, 0, 0, 1, 13, -1},
      {255, 0, 77, 0, 0, 1, -1, -1},
      {11, 0, kJoinOk, 0, 0, 0, 0, -1},   // no such slot: ignored
      {3, 9, kJoinOk, 0, 0, 0, 0, -1},    // no such host slot: ignored
  };
  lanServerPicked = 1;
  for (const Case& c : cases) {
    // Packs the row into one number for the failure text: slot 255, host slot 0 and result 77 read
    // as 255077.
    SCOPED_TRACE(int(c.slot) * 1000 + c.hostSlot * 10 + c.result);
    peers_.clear();
    ResetSessionPlayerTable();
    clientOf(1, kStateJoining);
    // clientOf() was given slot 1, so the own slot is cleared here; otherwise an ignored answer
    // could not be told from one that set a slot.
    gOwnSessionSlot = -1;
    gJoinAccepted = gMatchInProgress = gJoinRefused = 0;
    gJoinRefusalReason = 0;
    Bytes answer = buildFrame(kMsgJoinAnswer, 0, 0, c.slot);
    answer[8] = c.slot;
    answer[9] = c.result;
    answer[14] = c.hostSlot;
    // Every answer carries 42 seconds, but the value is looked at only for a reserved join, the
    // one case where the client has a race to wait for.
    writeBe16(answer.data() + 10, 42);
    peers_[0]->send(answer);
    pump();
    EXPECT_EQ(gJoinAccepted, c.accepted);
    EXPECT_EQ(gMatchInProgress, c.reserved);
    EXPECT_EQ(gJoinRefused, c.refused);
    EXPECT_EQ(gJoinRefusalReason, c.reason);
    EXPECT_EQ(gOwnSessionSlot, c.ownSlot);
    if (c.reserved != 0) {
      EXPECT_EQ(gWaitingRaceInfo.secondsLeft, 42);
    }
  }
  lanServerPicked = 0;
}

TEST_F(JoinTest, AJoinOfTheOtherKindOfGameGetsNoAnswer) {
  host();
  JoinRequestFields internet;
  // The host runs a LAN game, so a request marked as Internet is of the other kind. It is dropped
  // without a refusal and takes no slot.
  internet.internet = 1;
  SessionPeer& peer = stranger(5);
  EXPECT_TRUE(join(peer, internet).empty());
  EXPECT_EQ(gSessionPlayers[1].connected, 0);
  // Nor does a join while the race is being set up.
  toRace();
  // The session state is kStateRacing, as in the reserved-join test, but with this flag set the
  // request gets silence instead of kJoinReserved.
  gRace.notRacing = 1;
  EXPECT_TRUE(join(peer, {}).empty());
}

TEST_F(JoinTest, SilentPlayersTimeOutByTheirKindButNeverTheOwnSlotOrAnUnheardOne) {
  host();
  struct Slot {
    int slot;
    bool reserved;
    float lastHeard;
    bool goneAt15;
    bool goneAt25;
  };
  // At 15 s the first two slots have been silent for 13 s, which is past the 10 s of a reserved
  // slot but within the 20 s of a connected one. At 25 s it is 23 s, past both. The last two slots
  // stay although they have been silent for 24 s or more, because a time of 1 s or less counts as
  // never heard.
  const Slot slots[] = {
      {1, false, 2.0f, false, true},   // connected: 20 s
      {2, true, 2.0f, true, true},     // reserved: 10 s
      {3, false, 1.0f, false, false},  // never heard (1 s or less)
      {4, true, 0.5f, false, false},
  };
  for (const Slot& s : slots) {
    connect(s.slot, static_cast<uint8_t>(10 + s.slot));
    gSessionPlayers[s.slot].connected = s.reserved ? 0 : 1;
    gSessionPlayers[s.slot].reserved = s.reserved ? 1 : 0;
  }
  // Written after all the connect() calls, so the times of the table stand whatever connect() does
  // to the blocks.
  for (const Slot& s : slots) gPeerBlocks[s.slot].lastHeard = s.lastHeard;
  // The host's own slot gets the same old time as the slots that go, so it would be dropped at 25
  // s too if it were judged like them.
  gPeerBlocks[0].lastHeard = 2.0f;
  auto inUse = [](int slot) { return gSessionPlayers[slot].connected != 0 || gSessionPlayers[slot].reserved != 0; };
  // 9.9 s after the last word at 2.0, just inside the shorter limit of 10 s, so nobody may be gone
  // yet.
  setTime(11.9);
  NetworkFramePoll();
  for (const Slot& s : slots) EXPECT_TRUE(inUse(s.slot)) << s.slot;
  setTime(15.0);
  NetworkFramePoll();
  for (const Slot& s : slots) EXPECT_EQ(!inUse(s.slot), s.goneAt15) << s.slot;
  setTime(25.0);
  NetworkFramePoll();
  for (const Slot& s : slots) EXPECT_EQ(!inUse(s.slot), s.goneAt25) << s.slot;
  EXPECT_TRUE(inUse(0));
}

TEST_F(JoinTest, AClientKeepsAliveEveryTwoSecondsAndGivesUpAfterTwentySilentSeconds) {
  clientOf(1, kStateChatRoom);
  SessionPeer& hostPeer = *peers_[0];
  int reports = 0;
  int failedAt = 0;
  for (int tenth = 1; tenth <= 310 && failedAt == 0; ++tenth) {
    setTime(tenth / 10.0);
    NetworkFramePoll();
    // received() hands over what came in since the last call, so the reports are added up step by
    // step.
    reports += static_cast<int>(ofType(hostPeer.received(), kMsgPlayerStatusReport).size());
    if (tenth == 100) {  // the host answers once, at 10 s
      hostPeer.send(buildFrame(kMsgStatusAnswer, 0, 9, 1));
      NetworkFramePoll();
    }
    if (gJoinFailureReason != 0) failedAt = tenth;
  }
  // At 30.0 s the silence is exactly 20 s and the client still holds on; the first step beyond it
  // is 30.1 s, tenth 301. Without the answer at 10 s it would have given up earlier.
  EXPECT_EQ(failedAt, 301);  // 20 s after the answer at 10 s
  // One report every 2 s over 30.1 s makes about 15; the range leaves room for where the first one
  // falls and for small delays between steps.
  EXPECT_GE(reports, 13);
  EXPECT_LE(reports, 15);
  EXPECT_EQ(gJoinFailureReason, 1);
  ASSERT_NE(gCurrentDialog, nullptr);
  EXPECT_EQ(gCurrentDialog->kind, kDialogJoinFailure);
  EXPECT_EQ(gCurrentDialog->first, &LeaveNetworkSession);
}

// A client's status report: in the chat room it gives its status, ping and records; from the race's
// set-up on (the report a client sends once its clock is set for the race) only a ping that was
// measured, so that the host's status shows each player's ping while the race runs.
TEST_F(JoinTest, InARaceAStatusReportGivesOnlyItsPing) {
  host();
  SessionPeer& peer = stranger(5);
  ASSERT_EQ(join(peer, {}).size(), 1u);
  ASSERT_EQ(gSessionPlayers[1].connected, 1);
  uint8_t sequence = 20;
  // Sends one report from slot 1 and lets the host handle it. Ping and score are written low byte
  // first, unlike the seconds in a join answer. The sequence number goes up with each report so
  // that none looks like a repeat of the one before.
  auto report = [&](uint8_t status, uint16_t ping, uint32_t score) {
    Bytes m = buildFrame(kMsgPlayerStatusReport, 1, sequence++, kTargetHost);
    m[8] = status;
    writeLe16(m.data() + 10, ping);
    writeLe32(m.data() + 24, score);
    peer.send(m);
    NetworkFramePoll();
  };
  report(kPlayerReady, 40, 1000);
  EXPECT_EQ(gSessionPlayers[1].pingMs, 40);
  EXPECT_EQ(gSessionPlayers[1].status, kPlayerReady);
  EXPECT_EQ(gSessionPlayers[1].recordValues.score, 1000);
  struct Step {
    int32_t state;
    uint16_t ping;
    uint16_t pingAfter;
  };
  // The last step sends ping 0, which means not measured, so the 120 of the step before must stay.
  for (const Step& step : {Step{kStateLoading, 95, 95}, Step{kStateRacing, 120, 120}, Step{kStateRacing, 0, 120}}) {
    SCOPED_TRACE(std::to_string(step.state) + ", ping " + std::to_string(step.ping));
    if (gSessionState != step.state) SetSessionState(step.state);
    // Status and score differ on purpose from the first report (not ready, 7 instead of 1000); if
    // the host took either over during the race, the checks below would show it.
    report(kPlayerNotReady, step.ping, 7);
    EXPECT_EQ(gSessionPlayers[1].pingMs, step.pingAfter);
    EXPECT_EQ(gSessionPlayers[1].status, kPlayerReady) << "the status stays";
    EXPECT_EQ(gSessionPlayers[1].recordValues.score, 1000) << "the records stay";
  }
}

TEST_F(JoinTest, TheIdlePollEmptiesTheSocketAndHandlesNothing) {
  gIsSessionHost = 1;
  SessionPeer& peer = stranger(5);
  peer.send(joinRequest({}));
  NetworkFramePoll();
  EXPECT_TRUE(takeCalls().empty());
  EXPECT_TRUE(peer.received().empty());
  // Null here means that the poll has already taken the join request off the socket, so it cannot
  // be handled late by a session opened afterwards.
  EXPECT_EQ(ReceiveSessionMessage(nullptr, nullptr), nullptr);
}

TEST_F(JoinTest, AFailedOpenIsReportedAndTheNextCallOpens) {
  // The fixture's own socket holds the session port. It has to be closed first, or the holder
  // below could not bind that port and make the open fail.
  CloseSessionSocket();
  gSessionSocketOpen = 0;
  platform::UdpSocket holder;
  ASSERT_TRUE(platform::udpCreate(&holder));
  ASSERT_TRUE(platform::udpBind(&holder, {kLoopback, gSessionPort}));
  EXPECT_FALSE(OpenGameSession());
  EXPECT_EQ(gSessionSocketOpen, 0);
  ASSERT_FALSE(logLines_.empty());
  // The last log line must name the port, so that the user can tell which one is taken.
  EXPECT_NE(logLines_.back().find(std::to_string(gSessionPort)), std::string::npos) << logLines_.back();
  platform::udpClose(&holder);
  EXPECT_TRUE(OpenGameSession());
  EXPECT_EQ(gSessionSocketOpen, 2);
  // A further call while the session is open succeeds as well.
  EXPECT_TRUE(OpenGameSession());
}

// A program that ends (its socket closes) while its session is under way tells the others: a host its
// closing notice to every client, a client its leave to the host, sent again until the host confirms
// it. Nothing goes out where the session is not under way (idle after a failure's box, already leaving,
// a host already closing).
struct ExitCase {
  bool host;
  int32_t state;
  // Whether the peers must hear of the end: a host's abandon notice or a client's leave.
  bool told;
};

// Puts the program in the case's role and state, closes the session and counts what each peer got.
// It leaves the session socket closed and the peers in place, so a caller that runs another case
// must reopen the socket and clear both peers_ and the player table.
void endInState(JoinTest& t, const ExitCase& c, bool confirmWaiting = false) {
  SCOPED_TRACE(testing::Message() << (c.host ? "host" : "client") << " in state " << c.state);
  if (c.host) {
    t.hostWithForTest(2, c.state);
  } else {
    t.clientOfForTest(1, c.state);
  }
  gNetworkGame = 1;
  // Marked open by hand because hostWith() and clientOf() do not go through OpenGameSession();
  // with the flag at 0 CloseGameSession() would return without telling anybody.
  gSessionSocketOpen = 1;
  // The confirmation is already waiting in the client's socket when the close begins, so the
  // client finds it after its first leave and must send no second one.
  if (confirmWaiting) t.peer(0).send(buildFrame(kMsgLeaveConfirm, 0, 7, 1));
  CloseGameSession();
  EXPECT_EQ(gSessionSocketOpen, 0);
  gNetworkGame = 0;
  const size_t peers = c.host ? 2 : 1;
  for (size_t n = 0; n < peers; ++n) {
    const std::vector<Bytes> got = t.peer(n).received();
    const size_t abandons = ofType(got, kMsgHostAbandon).size(), leaves = ofType(got, kMsgLeaveRequest).size();
    if (!c.told) {
      EXPECT_EQ(abandons + leaves, 0u) << "peer " << n;
    } else if (c.host) {
      EXPECT_GE(abandons, 1u) << "peer " << n;
      EXPECT_EQ(leaves, 0u);
    } else if (confirmWaiting) {
      EXPECT_EQ(leaves, 1u) << "sent again after the confirmation";
    } else {
      EXPECT_GE(leaves, 2u) << "not sent again while unconfirmed";
    }
  }
}

TEST_F(JoinTest, AHostEndingInItsSessionTellsEveryClient) {
  for (const ExitCase& c : {ExitCase{true, kStateChatRoom, true}, ExitCase{true, kStateLoading, true},
                            ExitCase{true, kStateRacing, true}, ExitCase{true, kStateHostClosing, false},
                            ExitCase{true, kStateIdle, false}}) {
    endInState(*this, c);
    ASSERT_TRUE(OpenSessionSocket());
    peers_.clear();
    ResetSessionPlayerTable();
  }
}

TEST_F(JoinTest, AClientEndingInItsSessionLeavesUntilTheHostConfirms) {
  for (const ExitCase& c : {ExitCase{false, kStateChatRoom, true}, ExitCase{false, kStateRacing, true},
                            ExitCase{false, kStateWaitingForMatch, true}, ExitCase{false, kStateLeaving, false},
                            ExitCase{false, kStateIdle, false}}) {
    endInState(*this, c);
    ASSERT_TRUE(OpenSessionSocket());
    peers_.clear();
    ResetSessionPlayerTable();
  }
  // Runs last and once more in a state that tells the host, this time with the confirmation
  // waiting: one leave instead of at least two.
  endInState(*this, ExitCase{false, kStateRacing, true}, true);
}

TEST_F(JoinTest, ClosingWithoutAnOpenSocketDoesNothing) {
  gSessionSocketOpen = 0;
  gSessionState = kStateBrowsing;
  Bytes info = buildFrame(kMsgLanInfo, 0, 0, 1);
  info[70] = gGameVersion.vera;
  info[71] = gGameVersion.verb;
  // The server is put in the list by a direct call, so that there is an entry whose loss or
  // survival shows whether the close did its work.
  HandleLanInfo(info.data(), SessionAddress{kAddressFamilyIPv4, 12400, kLoopback + 9}, false);
  OnlineEndpoints endpoints;
  endpoints.masterServer.host = "127.0.0.1";
  setOnlineEndpoints(endpoints);
  // Keeps the master client on loopback during the test; this and the endpoints are put back at
  // the end because they are globals.
  gMasterClientBindAddress = kLoopback;
  ASSERT_TRUE(gMasterServer.open(0));
  CloseGameSession();
  EXPECT_EQ(LanServerCount(), 1);
  EXPECT_EQ(gMasterServer.isOpen, 1);
  // The fixture's socket is really open while gSessionSocketOpen is 0. The flag decides, not the
  // socket, and so the server list and the master client are left alone too.
  EXPECT_TRUE(platform::udpIsOpen(&gSessionSocket));
  // With the flag set, the same call now empties the LAN list and closes both sockets.
  gSessionSocketOpen = 2;
  CloseGameSession();
  EXPECT_EQ(LanServerCount(), 0);
  EXPECT_EQ(gMasterServer.isOpen, 0);
  EXPECT_FALSE(platform::udpIsOpen(&gMasterServer.socket));
  EXPECT_FALSE(platform::udpIsOpen(&gSessionSocket));
  resetOnlineEndpoints();
  gMasterClientBindAddress = platform::kUdpAnyAddress;
}

TEST_F(JoinTest, ASpoofedJoinDrawsNoMoreBytesThanItSentAndItsSlotFrees) {
  // Must be later than 1 s. A slot last heard at 1 s or earlier counts as never heard and would
  // not time out, so the silent slot would never be freed.
  setTime(2.0);
  host();
  SessionPeer& real = stranger(5);
  SessionPeer& spoofed = stranger(6);
  ASSERT_EQ(join(real, {})[0][9], kJoinOk);
  spoofed.send(joinRequest({}));  // 112 bytes, never followed by anything
  size_t toSpoofed = 0;
  size_t toReal = 0;
  // Runs from 2.25 s to 25 s in quarter seconds, long enough for the 20 s limit of a slot heard
  // only at the start.
  for (int step = 9; step <= 100; ++step) {
    setTime(step * 0.25);
    // Once a second the host sends what it owes its players, and the real client reports. That
    // report keeps its slot alive and lets the large messages through to it.
    if (step % 4 == 0) {
      SendPlayerList();
      SendSessionSettings(-1);
      SendPlayerStatus();
      real.send(buildFrame(kMsgPlayerStatusReport, 1, static_cast<uint8_t>(step), kTargetHost));
    }
    NetworkFramePoll();
    for (const Bytes& b : spoofed.received()) toSpoofed += b.size();
    for (const Bytes& b : real.received()) toReal += b.size();
  }
  EXPECT_LE(toSpoofed, 112u);
  EXPECT_GT(toReal, 1000u);  // the real client, heard from, gets everything
  EXPECT_EQ(gSessionPlayers[2].connected, 0);  // timed out after 20 s
  EXPECT_EQ(gSessionPlayers[1].connected, 1);
}

TEST_F(JoinTest, ASpoofedJoinDuringARaceGetsOnlyTheMatchOverNoticeAndFreesAfterwards) {
  // Later than 1 s for the same reason as in the test above: the waiting slot has to count as
  // heard once, or it would not be freed.
  setTime(2.0);
  host();
  toRace();
  gRaceTimeLimit = 300.0f;
  SessionPeer& spoofed = stranger(6);
  spoofed.send(joinRequest({}));
  size_t bytes = 0;
  // Ends at 10.0 s, less than 10 s after the request was handled, so the reserved slot must still
  // be there when the race is over.
  for (int step = 9; step <= 40; ++step) {  // ten seconds of racing
    setTime(step * 0.25);
    gGameClock = static_cast<float>(step) * 0.25f;
    // Every 2 s the host sends a player list and an abandon notice to the others; neither may add
    // to the bytes of a slot that is only reserved.
    if (step % 8 == 0) {
      SendPlayerList();
      SendHostAbandon(kTargetOthers);
    }
    NetworkFramePoll();
    for (const Bytes& b : spoofed.received()) bytes += b.size();
  }
  EXPECT_EQ(gSessionPlayers[1].reserved, 1);
  // The race ends: the waiting slot hears that the match is over, five times at most.
  Bytes over = buildFrame(kMsgMatchOver, 0, 0, 1);
  SendReliableMessage(over.data(), static_cast<uint16_t>(over.size()), 1, 5, 1000, true, true);
  backToChat();
  // Goes on to 30 s, well past the 10 s limit of a reserved slot and past any repeats of the
  // notice.
  for (int step = 41; step <= 120; ++step) {
    setTime(step * 0.25);
    NetworkFramePoll();
    for (const Bytes& b : spoofed.received()) bytes += b.size();
  }
  // The sum covers the race and the chat room together, and the limit is the 112 bytes of the
  // single request.
  EXPECT_LE(bytes, 112u);
  EXPECT_GT(bytes, 28u);  // the answer and at least one notice
  EXPECT_EQ(gSessionPlayers[1].reserved, 0);
}

}  // namespace
