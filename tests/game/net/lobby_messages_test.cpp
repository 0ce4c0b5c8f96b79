// The lobby messages between a host and a client: each arrives equal field by field, the own sled's
// fate under the roster and the table, the coded times, the newest table superseding older resends,
// addresses and bytes held to what the receiver can use, and unterminated texts.
#include "game/net/lobby_messages.h"

#include <cstring>
#include <string>

#include "game/net/online_login.h"
#include "game/net/race_results.h"
#include "game/net/reliable_delivery.h"
#include "game/net/scoreboard.h"
#include "game/net/session_dispatch.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_open.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/wire_fields.h"
#include "game/race/race_records.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "tests/game/net/join_test_support.h"

namespace {

// Copies of the messages seen by the observer, oldest first. Some tests empty it midway so that a
// count covers just the send that follows.
std::vector<Bytes> gSent;

// Copies the bytes, so a message can be read after the host's state is gone. The address is
// ignored: the tests pick messages by their type byte.
void captureSent(const uint8_t* m, uint16_t length, const SessionAddress&) { gSent.emplace_back(m, m + length); }

// One process plays both ends. A test fills the globals as the host, sends, takes the captured
// bytes, turns into a client with becomeClient and passes the bytes to the handler. The globals
// are shared by both roles, so whatever a test compares later must be copied before the switch.
class LobbyMessagesTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    gSent.clear();
    gSessionSentObserver = captureSent;
  }
  void TearDown() override {
    // The observer goes first, so nothing the base class sends while closing down is captured.
    gSessionSentObserver = nullptr;
    gRaceResults = RaceResultsTable{};
    SessionTest::TearDown();
  }
  // The host's view: every racer slot filled with values of its own.
  void fillHostTable() {
    // The host holds slot 0 and its three peers slots 1 to 3. Slots 4 and up stay unconnected but
    // still get values, so the table is checked for them too.
    hostWith(3, kStateChatRoom);
    // The values depend on the slot, so a row read at the wrong offset shows up as a mismatch.
    // Slot 3, for example, gets ping 103, country 23, sled model 0 and variant 4.
    for (int s = 0; s < kSessionSlots; ++s) {
      SessionPlayer& p = gSessionPlayers[s];
      std::snprintf(p.name, sizeof p.name, "Player%d", s);
      p.connected = s < 4 ? 1 : 0;
      p.status = static_cast<uint8_t>(s % 6);
      p.pingMs = static_cast<uint16_t>(100 + s);
      p.countryIndex = 20 + s;
      p.sessionPlayerLoggedIn = static_cast<uint8_t>(s & 1);
      p.networkSpeed = static_cast<uint8_t>(s % 3);
      p.teamIndex = static_cast<uint8_t>(s);
      p.teamIndexCopy = static_cast<uint8_t>(s);
      p.sledModel = static_cast<uint8_t>(s % 3);
      p.sledVariant = static_cast<uint8_t>(s + 1);
      p.reportFlag = static_cast<uint8_t>(s);
      p.recordValues = SessionRecordValues{61.25f + s, -1.0f, 1000 * s, 12.5f, static_cast<uint8_t>(s)};
      if (s > 0 && s < 4) p.peerAddress = gPeerBlocks[s].address;
      gSessionSlotMap[s] = s < 4 ? static_cast<uint8_t>(s) : 0;
    }
    gSessionRaceParams.laps = 5;
    std::strcpy(gSessionRaceParams.venue, "Bear Junction");
  }
  // The last message of `type` the host sent.
  Bytes lastSent(uint8_t type) {
    // Searches from the newest message back, so a type sent twice gives the later copy. An empty
    // result means that none was sent.
    for (auto it = gSent.rbegin(); it != gSent.rend(); ++it) {
      if ((*it)[0] == type) return *it;
    }
    return {};
  }
  // The program becomes client `own` with an empty table that keeps the host's peer block.
  void becomeClient(int16_t own) {
    const SessionAddress hostAddress = gPeerBlocks[0].address;
    ResetSessionPlayerTable();
    gPeerBlocks[0].address = hostAddress;
    gIsSessionHost = 0;
    gOwnSessionSlot = own;
    gHostSessionSlot = 0;
    // Clears the host's venue and laps, so a later match can come only from a handled message.
    gSessionRaceParams = RaceParams{};
  }
};

TEST_F(LobbyMessagesTest, ThePlayerTableArrivesEqualFieldByField) {
  fillHostTable();
  // Taken before becomeClient empties the same global table that the received rows are compared
  // against.
  const SessionPlayer sent[kSessionSlots] = {gSessionPlayers[0], gSessionPlayers[1], gSessionPlayers[2],
                                             gSessionPlayers[3], gSessionPlayers[4], gSessionPlayers[5],
                                             gSessionPlayers[6], gSessionPlayers[7], gSessionPlayers[8],
                                             gSessionPlayers[9], gSessionPlayers[10]};
  SendPlayerList();
  const Bytes table = lastSent(kMsgPlayerTable);
  // The handler gets a bare pointer without a length, so a wrong size has to stop the test here.
  ASSERT_EQ(table.size(), kPlayerTableSize);
  becomeClient(2);
  HandlePlayerList(table.data(), {});
  for (int s = 0; s < kSessionSlots; ++s) {
    SCOPED_TRACE(s);
    const SessionPlayer& a = sent[s];
    const SessionPlayer& b = gSessionPlayers[s];
    EXPECT_STREQ(b.name, a.name);
    EXPECT_EQ(b.connected, a.connected);
    EXPECT_EQ(b.sessionPlayerLoggedIn, a.sessionPlayerLoggedIn);
    EXPECT_EQ(b.networkSpeed, a.networkSpeed);
    EXPECT_EQ(b.teamIndex, a.teamIndex);
    EXPECT_EQ(b.teamIndexCopy, a.teamIndexCopy);
    EXPECT_EQ(b.sledModel, a.sledModel);
    EXPECT_EQ(b.sledVariant, a.sledVariant);
    EXPECT_EQ(b.countryIndex, a.countryIndex);
    // Slot 2 is the client's own, so its status and ping are not held to the host's values.
    if (s != 2) {
      EXPECT_EQ(b.status, a.status);
      EXPECT_EQ(b.pingMs, a.pingMs);
    }
    // The host's own row has no peer address from fillHostTable; the client already knows the host
    // by the peer block that becomeClient kept.
    if (s != 0) {
      EXPECT_TRUE(SameAddress(b.peerAddress, a.peerAddress));
    }
  }
  // The table must fill the peer blocks as well as the player rows, since becomeClient restored
  // the host's block alone.
  EXPECT_TRUE(SameAddress(gPeerBlocks[1].address, sent[1].peerAddress));
}

TEST_F(LobbyMessagesTest, TheRosterSettingsAndHostInformationArriveEqual) {
  fillHostTable();
  // Set before SendRaceSetup because the roster carries the interval to the client.
  gSendInterval = 0.25f;
  SendRaceSetup(1, 1);
  SendSessionSettings(1);
  SendPlayerStatus();
  const Bytes roster = lastSent(kMsgRaceRoster);
  const Bytes settings = lastSent(kMsgSessionSettings);
  const Bytes info = lastSent(kMsgHostInfo);
  ASSERT_EQ(roster.size(), kRaceRosterSize);
  ASSERT_EQ(settings.size(), kSessionSettingsSize);
  ASSERT_EQ(info.size(), kHostInfoSize);
  const RaceParams params = gSessionRaceParams;
  SessionPlayer three = gSessionPlayers[3];

  becomeClient(2);
  HandleSessionSettings(settings.data(), {});
  EXPECT_STREQ(gSessionRaceParams.venue, "Bear Junction");
  EXPECT_EQ(gSessionRaceParams.laps, params.laps);
  // Wiped between the two handlers, so the venue found after the roster proves that the roster
  // carries it too, and is not left over from the settings message.
  gSessionRaceParams = RaceParams{};
  HandleRaceSetup(roster.data(), {});
  EXPECT_STREQ(gSessionRaceParams.venue, "Bear Junction");
  EXPECT_FLOAT_EQ(gSendInterval, 0.125f);  // half of 250 ms, at least 0.125 s
  EXPECT_STREQ(gSessionPlayers[3].name, three.name);
  EXPECT_EQ(gSessionPlayers[3].status, three.status);
  EXPECT_EQ(gSessionPlayers[3].pingMs, three.pingMs);
  EXPECT_EQ(gSessionPlayers[3].announceJoin, 1);
  EXPECT_EQ(gSessionPlayers[2].announceJoin, 0);  // not for the own slot
  EXPECT_TRUE(SameAddress(gPeerBlocks[3].address, three.peerAddress));
  HandlePlayerStatus(info.data(), {});
  // Slot 3 was filled with 61.25 + 3 = 64.25 s, score 3000 and flags 3. Its missing lap time must
  // come back as -1, not as its code.
  EXPECT_FLOAT_EQ(gSessionPlayers[3].recordValues.raceTime, three.recordValues.raceTime);
  EXPECT_FLOAT_EQ(gSessionPlayers[3].recordValues.lapTime, -1.0f);
  EXPECT_EQ(gSessionPlayers[3].recordValues.score, three.recordValues.score);
  EXPECT_EQ(gSessionPlayers[3].recordValues.flags, three.recordValues.flags);
}

TEST_F(LobbyMessagesTest, TheOwnSledSurvivesTheRosterButNotTheTable) {
  fillHostTable();
  // fillHostTable gives slot 2 model 2, the very model the client picks below. Without this change
  // the roster check would pass even if the host's sled had replaced the client's own.
  gSessionPlayers[2].sledModel = 0;
  gSessionPlayers[2].sledVariant = 9;
  SendRaceSetup(2, 0);
  SendPlayerList();
  const Bytes roster = lastSent(kMsgRaceRoster);
  const Bytes table = lastSent(kMsgPlayerTable);
  becomeClient(2);
  // The client's own choice, set before the roster arrives: model 2 from the tuning and variant 1
  // from the selection.
  gSledTuning.setModel(2);
  gGameSettings.tuning_selection = 1;
  HandleRaceSetup(roster.data(), {});
  EXPECT_EQ(gSessionPlayers[2].sledModel, 2);
  EXPECT_EQ(gSessionPlayers[2].sledVariant, 1);
  // Handled after the roster on purpose: the table overwrites the own slot with the host's model 0
  // and variant 9.
  HandlePlayerList(table.data(), {});
  EXPECT_EQ(gSessionPlayers[2].sledModel, 0);
  EXPECT_EQ(gSessionPlayers[2].sledVariant, 9);
  gSledTuning.setModel(0);
}

TEST_F(LobbyMessagesTest, CodedTimesOfRecordsAndResults) {
  // A missing record (-1) travels as 10000 and comes back as -1.
  EXPECT_EQ(encodeLobbyTime(-1.0f), 10000u);
  EXPECT_FLOAT_EQ(decodeLobbyTime(10000u), -1.0f);
  fillHostTable();
  SendPlayerStatus();
  const Bytes info = lastSent(kMsgHostInfo);
  // Rows of 28 bytes follow an 8-byte header and the lap time is 12 bytes into its row, so slot
  // 1's lies at 8 + 28 + 12 = 48, in big-endian order.
  EXPECT_EQ(readBe32(info.data() + 8 + 28 * 1 + 12), 10000u);  // slot 1's lap time

  // A negative result time is sent as a negative integer and read back unsigned.
  gRaceResults.racerCount = 1;
  gRaceResults.rows[0].raceTime = -1.0f;
  gRaceResults.rows[0].bestLapTime = 83.456f;
  std::strcpy(gRaceResults.rows[0].name, "Player0");
  gOnlineResultsStatus = kResultsDelivered;
  SendRaceResults(1);
  const Bytes results = lastSent(kMsgRaceResults);
  ASSERT_EQ(results.size(), kRaceResultsSize);
  becomeClient(1);
  gRaceResults = RaceResultsTable{};
  gScoreboardLinesChanged = 0;
  HandleRaceResults(results.data(), {});
  // Times travel in units of 1/10000 s. -1 s becomes -10000, which reads as 4294957296 when
  // unsigned, or 429495.73 s. A float's steps are about 0.03 at that size, hence the wide
  // tolerance.
  EXPECT_NEAR(gRaceResults.rows[0].raceTime, 429495.73f, 0.05f);
  EXPECT_NEAR(gRaceResults.rows[0].bestLapTime, 83.456f, 0.0002f);
  EXPECT_STREQ(gRaceResults.rows[0].name, "Player0");
  EXPECT_EQ(gRaceResults.racerCount, 1);
  EXPECT_EQ(gOnlineResultsStatus, kResultsDelivered);
  EXPECT_EQ(gScoreboardLinesChanged, 1);
  EXPECT_NE(std::string(gScoreboardLines[0]).find("Player0"), std::string::npos);
}

TEST_F(LobbyMessagesTest, ANewerTableReplacesTheOlderOnesResends) {
  fillHostTable();
  SendPlayerList();
  // The new name tells the second table from the first in the resent bytes.
  std::strcpy(gSessionPlayers[1].name, "Renamed");
  SendPlayerList();
  int tables = 0;
  // Sending the second table must have freed the first one's entry; otherwise a late resend could
  // put the old name back.
  for (const ReliableEntry& e : gReliableEntries) tables += e.inUse != 0 && e.message[0] == kMsgPlayerTable ? 1 : 0;
  EXPECT_EQ(tables, 1);
  // Drains the first deliveries, so what the peers receive below comes from the resend.
  for (auto& p : peers_) p->received();
  setTime(1.5);
  ResendReliableMessages();
  for (auto& p : peers_) {
    const auto got = ofType(p->received(), kMsgPlayerTable);
    ASSERT_EQ(got.size(), 1u);
    // Slot 1's name starts at 24 + 64 = 88, after the header and one row of 64 bytes. Comparing 8
    // bytes includes the terminator.
    EXPECT_EQ(std::memcmp(got[0].data() + 24 + 64, "Renamed", 8), 0);
  }
}

TEST_F(LobbyMessagesTest, AddressesAndTableBytesAreHeldToWhatTheClientCanUse) {
  fillHostTable();
  SendPlayerList();
  Bytes table = lastSent(kMsgPlayerTable);
  struct Address {
    uint32_t ip;
    uint16_t port;
    bool kept;
  };
  const Address addresses[] = {
      {0xFFFFFFFFu, 12400, false},  // broadcast
      {0xE0000001u, 12400, false},  // multicast
      {0, 12400, false},
      {0x7F000005u, 0, false},      // no port
      {0x7F000005u, 12400, true},
  };
  for (const Address& a : addresses) {
    Bytes t = table;
    // Slot 3's row starts at 24 + 64 * 3 = 216, and its address 48 bytes further on, at 264.
    writeSessionAddress(SessionAddress{kAddressFamilyIPv4, a.port, a.ip}, t.data() + 24 + 64 * 3 + 48);
    // Out-of-range bytes for slot 3: status, team indexes, sled model; an unterminated name.
    uint8_t* r = t.data() + 24 + 64 * 3;
    std::memset(r, 'x', 17);
    r[17] = 9;
    r[25] = 200;
    r[26] = 11;
    r[27] = 7;
    becomeClient(2);
    // A non-zero address is planted first, so a refused one has to be cleared to zero; merely
    // skipping the write would leave this one behind and fail the check.
    gPeerBlocks[3].address = SessionAddress{kAddressFamilyIPv4, 1, 1};
    HandlePlayerList(t.data(), {});
    SCOPED_TRACE(a.ip);
    EXPECT_EQ(gPeerBlocks[3].address.ip != 0, a.kept);
    EXPECT_EQ(gSessionPlayers[3].peerAddress.ip != 0, a.kept);
    EXPECT_EQ(gSessionPlayers[3].status, kPlayerNotReady);
    // An out-of-range team index falls back to the slot's own number, here 3 in place of 200 and
    // 11, while the bad status becomes not ready and the bad model 0.
    EXPECT_EQ(gSessionPlayers[3].teamIndex, 3);
    EXPECT_EQ(gSessionPlayers[3].teamIndexCopy, 3);
    EXPECT_EQ(gSessionPlayers[3].sledModel, 0);
    EXPECT_EQ(std::strlen(gSessionPlayers[3].name), 16u);
    // A client's direct rider state reaches the slot only at a usable address.
    gSent.clear();
    Bytes state = buildFrame(kMsgRiderState, 2, 0, 3);
    SendSessionMessageAsHost(state.data(), static_cast<uint16_t>(state.size()), 3, false);
    EXPECT_EQ(gSent.size(), a.kept ? 1u : 0u);
  }
}

TEST_F(LobbyMessagesTest, ResultCountsAreHeldToTheTablesRows) {
  clientOf(1, kStateChatRoom);
  Bytes results = buildFrame(kMsgRaceResults, 0, 1, 1, true);
  // Bytes 529 and 530 hold the racer and connected counts; 200 and 9 must both come down to
  // kResultRows, or later loops over the rows would run past the array.
  results[529] = 200;
  results[530] = 9;
  std::memset(results.data() + 16 + 27, 'y', 17 + 15);  // name and rank text without terminators
  HandleRaceResults(results.data(), {});
  EXPECT_EQ(gRaceResults.racerCount, kResultRows);
  EXPECT_EQ(gRaceResults.connectedCount, kResultRows);
  // The fields are 17 and 15 bytes wide and filled to the end with letters, so 16 and 14 remain
  // once the last byte becomes the terminator.
  EXPECT_EQ(std::strlen(gRaceResults.rows[0].name), 16u);
  EXPECT_EQ(std::strlen(gRaceResults.rows[0].rankText), 14u);
  Bytes standings = buildFrame(kMsgLongResults115, 0, 2, 1, true);
  // The standings pass through the same handler but keep their row count at byte 14, and it is
  // held to the same limit.
  standings[14] = 99;
  gScoreboardLinesChanged = 0;
  standings[12] = 5;
  HandleRaceResults(standings.data(), {});
  EXPECT_EQ(gPlayerStandings.rowCount, kResultRows);
  EXPECT_EQ(gScoreboardLinesChanged, 1);
}

// A client whose clock runs far behind the host's is still in its race when the host's results come:
// they are acknowledged there (the host sends them no more) and shown once the client is back in the
// chat room; a client that leaves the session from its race drops them.
TEST_F(LobbyMessagesTest, ResultsThatComeDuringTheRaceAreShownBackInTheChatRoom) {
  fillHostTable();
  gRaceResults.racerCount = 2;
  std::strcpy(gRaceResults.rows[0].name, "Player1");
  std::strcpy(gRaceResults.rows[1].name, "Player0");
  gRaceResults.rows[0].connected = gRaceResults.rows[1].connected = 1;
  gOnlineResultsStatus = kResultsDelivered;
  SendRaceResults(1);
  Bytes results = lastSent(kMsgRaceResults);
  ASSERT_EQ(results.size(), kRaceResultsSize);
  for (const bool leaves : {false, true}) {
    SCOPED_TRACE(leaves ? "the client leaves from its race" : "the client's race ends");
    // Both runs share the captured message, so peers, players and pending deliveries are rebuilt
    // to keep the first run from affecting the second.
    peers_.clear();
    ResetSessionPlayerTable();
    ClearReliableTable();
    clientOf(1, kStateRacing);
    gRaceResults = RaceResultsTable{};
    gResultsPresent = 0;
    gOnlineResultsStatus = kResultsNone;
    // Each run gets its own sequence number, so the second run's message is not taken for a
    // duplicate of the first's.
    results[kFrameSequence] = leaves ? 41 : 40;
    peers_[0]->send(results);
    pump();
    // Acknowledged at once, not acted on while racing.
    bool acknowledged = false;
    for (const Bytes& got : peers_[0]->received()) acknowledged = acknowledged || got[kFrameType] == kMsgAck;
    EXPECT_TRUE(acknowledged);
    EXPECT_EQ(gResultsPresent, 0);
    // A copy resent before the acknowledgement came is a duplicate.
    peers_[0]->send(results);
    pump();
    if (leaves) {
      SetSessionState(kStateLeaving);
      ASSERT_EQ(gSessionState, kStateLeaving);
      pump();
      // Set directly to put the client back in a chat room after leaving; results still held from
      // the race would appear at the next pump.
      gSessionState = kStateChatRoom;
      pump();
      EXPECT_EQ(gResultsPresent, 0);
      EXPECT_EQ(gRaceResults.racerCount, 0);
      continue;
    }
    // The race's end: the client waits for the host's results, back in the chat room.
    gOnlineResultsStatus = kResultsCalculating;
    SetSessionState(kStateChatRoom);
    ASSERT_EQ(gSessionState, kStateChatRoom);
    pump();
    EXPECT_EQ(gResultsPresent, 1);
    EXPECT_EQ(gOnlineResultsStatus, kResultsDelivered);
    EXPECT_EQ(gRaceResults.racerCount, 2);
    EXPECT_NE(std::string(gScoreboardLines[0]).find("Player1"), std::string::npos) << gScoreboardLines[0];
    // Taken once.
    gResultsPresent = 0;
    // With the flag lowered by hand, a message still held after its delivery would raise it again
    // here.
    pump();
    EXPECT_EQ(gResultsPresent, 0);
  }
}

TEST_F(LobbyMessagesTest, TheJoinRequestCarriesTheProfile) {
  gGameSettings = GameSettings{};
  std::strcpy(gGameSettings.player_name, "A name far too long for the field");
  std::strcpy(gGameSettings.server_password, "Sesame");
  gGameSettings.player_color = 5;
  gOnlineUserId = 77;
  std::strcpy(gOnlineUserKey, "KEY");
  gOnlineLoginValid = 1;
  gLocalCountryIndex = 12;
  // The buffer is left unfilled, so the builder itself has to write the terminators and values
  // read below.
  uint8_t m[kJoinRequestWithPasswordSize];
  BuildJoinRequest(m, true);
  EXPECT_EQ(m[0], kMsgJoinRequestWithPassword);
  // The length is little-endian while the user id further down is big-endian, so the two need
  // different readers.
  EXPECT_EQ(readLe16(m + 2), kJoinRequestWithPasswordSize);
  EXPECT_EQ(m[6], kTargetHost);
  EXPECT_EQ(m[8 + 16], 0);  // the name is cut and terminated
  EXPECT_EQ(readBe32(m + 44), 77u);
  EXPECT_STREQ(reinterpret_cast<const char*>(m + 48), "KEY");
  EXPECT_EQ(m[104], 1);
  EXPECT_EQ(m[106], 5);
  EXPECT_EQ(m[107], 12);
  EXPECT_STREQ(reinterpret_cast<const char*>(m + 111), "Sesame");
  // The login is global, so it is cleared to keep user 77 out of later tests.
  ClearOnlineLogin();
}

}  // namespace
