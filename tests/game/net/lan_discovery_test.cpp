// Finding hosts on the LAN and pinging listed ones, over loopback: the version check of the answers,
// the list's ageing, refresh and bound, the host's answers only in LAN games and at most a few a
// second per address, the flags of a restricted dedicated host, and the ping's round trip.
#include "game/net/lan_discovery.h"

#include <cstring>

#include "engine/base/game_clock.h"
#include "game/net/join_state.h"
#include "game/net/master_server.h"
#include "game/net/session_frame.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/wire_fields.h"
#include "game/race/race_setup.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_requests.h"
#include "tests/game/net/join_test_support.h"

namespace {

// Keeps what the discovery tests change from reaching the next test: the game version is saved and
// restored, and the LAN list is emptied on both sides of a test. The answer limits are reset as
// well, because answers counted in an earlier test would otherwise use up this one's allowance.
class LanDiscoveryTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    saved_ = gGameVersion;
    ResetAnswerLimits();
    FreeLanServerList();
  }
  void TearDown() override {
    gGameVersion = saved_;
    FreeLanServerList();
    gMasterServer.clearServerList();
    gSessionUsePassword = gSessionUsePlayerList = 0;
    gDedicatedHost = 0;
    SessionTest::TearDown();
  }
  // Lays out a host's LAN answer by hand: the session id is little-endian at byte 40, the phase is
  // at 52, the venue name starts at 53 and the three version numbers are at 70 to 72. Byte 73, the
  // password flag, is written only for the longer type with flags.
  static Bytes lanInfo(uint32_t sessionId, uint8_t major, uint8_t minor, uint8_t phase = 5, bool flags = false) {
    Bytes b = buildFrame(flags ? kMsgLanInfoWithFlags : kMsgLanInfo, 0, 0, 1);
    std::memcpy(b.data() + 8, "Snowfield", 9);
    writeLe32(b.data() + 40, sessionId);
    b[44] = 2;
    b[45] = 8;
    b[52] = phase;
    std::memcpy(b.data() + 53, "Bear Junction", 13);
    b[70] = major;
    b[71] = minor;
    b[72] = 7;
    if (flags) b[73] = 1;
    return b;
  }
  GameVersion saved_{};
};

TEST_F(LanDiscoveryTest, AHostIsListedByAClientOfItsFirstTwoVersionNumbers) {
  struct Case {
    GameVersion client;
    bool listed;
  };
  // The answers come from a 14.4.7 host. Client 14.4.9 differs only in the third number and still
  // lists it, while 14.5.0 and 15.4.0 differ in one of the first two and do not.
  const Case cases[] = {{{14, 4, 0}, true}, {{14, 4, 9}, true}, {{14, 5, 0}, false}, {{15, 4, 0}, false}};
  for (const Case& c : cases) {
    // Without this, the entry from a matching case would still be counted in the cases that expect
    // none.
    FreeLanServerList();
    gGameVersion = c.client;
    clientOf(1, kStateBrowsing);
    SessionPeer& host = *peers_.back();
    host.send(lanInfo(1234, 14, 4));
    pump();
    EXPECT_EQ(LanServerCount(), c.listed ? 1 : 0) << int(c.client.verb) << "." << int(c.client.verc);
    peers_.clear();
  }
  const LanServerNode* node = nullptr;
  gGameVersion = GameVersion{14, 4, 0};
  clientOf(1, kStateBrowsing);
  peers_.back()->send(lanInfo(1234, 14, 4, 6, true));
  pump();
  node = LanServerListHead();
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->hostName, "Snowfield");
  EXPECT_STREQ(node->venueName, "Bear Junction");
  // The answer carries no address of its own, so the entry's address and port have to come from
  // the datagram's source.
  EXPECT_EQ(node->ip, peers_.back()->address().ip);
  EXPECT_EQ(node->port, peers_.back()->address().port);
  EXPECT_EQ(node->phase, 6);
  EXPECT_EQ(node->needsPassword, 1);
  EXPECT_EQ(node->restricted, 1);
}

TEST_F(LanDiscoveryTest, TheListAgesKeepsItsOrderAndHoldsAtMostSixtyFour) {
  gGameVersion = GameVersion{14, 4, 0};
  gIsSessionHost = 0;
  const SessionAddress from{kAddressFamilyIPv4, 12400, kLoopback + 5};
  setTime(1.0);
  // The three sessions share one source address and differ in id and phase (5, 6 and 7), so both
  // the order and the ageing can be told apart by session.
  HandleLanInfo(lanInfo(1, 14, 4, 5).data(), from, false);
  HandleLanInfo(lanInfo(2, 14, 4, 6).data(), from, false);
  HandleLanInfo(lanInfo(3, 14, 4, 7).data(), from, false);
  setTime(2.5);
  HandleLanInfo(lanInfo(1, 14, 4, 5).data(), from, false);  // refreshed, keeps its place
  gLanBroadcastAddress = kLoopback;  // the query stays on this machine, at this test's own port
  uint16_t saved[6];
  std::memcpy(saved, gLanQueryPorts, sizeof saved);
  for (uint16_t& port : gLanQueryPorts) port = gSessionPort;
  // At 3.5 session 1 was heard 1 s ago. Sessions 2 and 3 are both 2.5 s old, which is past the 2 s
  // limit of phase 7 but well within the 60 s of phase 6. The ageing happens inside
  // BroadcastLanQuery, so the count is read after it.
  setTime(3.5);
  BroadcastLanQuery();
  ASSERT_EQ(LanServerCount(), 2);  // the racing host (2 s) is gone, the loading one (60 s) stays
  EXPECT_EQ(LanServerListHead()->sessionId, 1u);
  EXPECT_EQ(LanServerListHead()->next->sessionId, 2u);
  // Session 2 is now 60.5 s old, just over its 60 s, and session 1 is 59 s old in a phase with a
  // shorter limit, so both go.
  setTime(61.5);
  BroadcastLanQuery();
  EXPECT_EQ(LanServerCount(), 0);
  gLanBroadcastAddress = platform::kUdpBroadcastAddress;
  std::memcpy(gLanQueryPorts, saved, sizeof saved);
  // A hundred different ids from one address would make a hundred entries, since entries are told
  // apart by session id; the list stops at its capacity.
  for (uint32_t id = 0; id < 100; ++id) HandleLanInfo(lanInfo(id, 14, 4).data(), from, false);
  EXPECT_EQ(LanServerCount(), kLanServerListCapacity);
}

TEST_F(LanDiscoveryTest, AHostAnswersQueriesInLanGamesOnlyAndAFewTimesASecond) {
  hostWith(0, kStateChatRoom);
  gGameVersion = GameVersion{14, 4, 0};
  SessionPeer& asker = *peers_.emplace_back(std::make_unique<SessionPeer>(9));
  Bytes query = buildFrame(kMsgLanQuery, 0, 0, kTargetHost);
  // Bytes 8 and 9 are the asker's first two version numbers, which the host compares with its own.
  query[8] = 14;
  query[9] = 4;
  gGameSettings.host_type = 0;  // an Internet game
  asker.send(query);
  pump();
  EXPECT_TRUE(asker.received().empty());
  gGameSettings.host_type = 1;
  // All twenty queries are handled in one pump with the clock standing still, so they count
  // against the same second.
  for (int i = 0; i < 20; ++i) asker.send(query);
  pump();
  const auto answers = ofType(asker.received(), kMsgLanInfo);
  EXPECT_EQ(answers.size(), static_cast<size_t>(kAnswersPerSecond));
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers[0].size(), static_cast<size_t>(kLanInfoSize));
  // Once the clock has moved on, the same address is answered again. received() hands over only
  // what came since the last call, so exactly one answer is expected here.
  setTime(1.5);
  asker.send(query);
  pump();
  EXPECT_EQ(ofType(asker.received(), kMsgLanInfo).size(), 1u);
  // Another version gets nothing.
  setTime(3.0);
  query[9] = 5;
  asker.send(query);
  pump();
  EXPECT_TRUE(asker.received().empty());
  // A dedicated host without the race view that wants a password answers with its flags.
  query[9] = 4;
  gDedicatedHost = 1;
  gRenderAnyway = 0;
  gSessionUsePassword = 1;
  asker.send(query);
  pump();
  const auto flagged = ofType(asker.received(), kMsgLanInfoWithFlags);
  ASSERT_EQ(flagged.size(), 1u);
  // Byte 73 says a password is wanted; byte 74 stays 0 because the password is the only
  // restriction turned on.
  EXPECT_EQ(flagged[0][73], 1);
  EXPECT_EQ(flagged[0][74], 0);
}

TEST_F(LanDiscoveryTest, APingComesBackToItsServerListEntry) {
  hostWith(0, kStateChatRoom);
  gSessionRaceParams.playerCount = 3;
  gRaceTimeLimit = 100.0f;
  gGameClock = 0.0f;
  SessionPeer& pinger = *peers_.emplace_back(std::make_unique<SessionPeer>(9));
  Bytes ping = buildFrame(kMsgPing, 0, 0, kTargetHost);
  writeLe32(ping.data() + 8, 12500);  // 12.5 s in milliseconds
  pinger.send(ping);
  pump();
  const auto answers = ofType(pinger.received(), kMsgPingAnswer);
  ASSERT_EQ(answers.size(), 1u);
  const Bytes& a = answers[0];
  EXPECT_EQ(a.size(), static_cast<size_t>(kPingAnswerSize));
  EXPECT_EQ(a[12], 3);
  EXPECT_EQ(a[13], 8);
  // The time left is big-endian, unlike the little-endian time stamp in the ping, and reads 107
  // for a limit of 100 s with the game clock at zero.
  EXPECT_EQ(readBe16(a.data() + 14), 107);
  EXPECT_EQ(a[16], kStateChatRoom);

  // The client's side: the answer updates the entry of its source address, and no other.
  gIsSessionHost = 0;
  gSessionState = kStateBrowsing;
  auto* listed = new ServerListNode;
  listed->address = kLoopback + 7;
  listed->port = 12400;
  listed->clearPing();  // a ping is outstanding
  gMasterServer.serverList.append(listed);
  // The ping was stamped 12,500 ms and its answer is handled at 12,550 ms, which gives a round
  // trip of 50 ms. The check allows 1 ms for rounding of the clock.
  setTime(12.55);
  // The wrong address goes first: after the right one, pingIdle would already be 1 and a mistaken
  // match could not be seen.
  HandlePingAnswer(a.data(), SessionAddress{kAddressFamilyIPv4, 12400, kLoopback + 8});
  EXPECT_EQ(listed->pingIdle, 0);
  HandlePingAnswer(a.data(), SessionAddress{kAddressFamilyIPv4, 12400, kLoopback + 7});
  EXPECT_EQ(listed->pingIdle, 1);
  EXPECT_NEAR(listed->ping, 50, 1);
  EXPECT_EQ(listed->players, 3);
  EXPECT_EQ(listed->timeLeftValue, 107);
  EXPECT_EQ(listed->sessionState, kStateChatRoom);
}

}  // namespace
