// Game events, chat and standings on the wire: the queues and their capacities, what the handlers hand
// to the race's event queue, the client's delivery to the host, the chat inbox and the standings copy.
#include "game/net/event_wire.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/game_clock.h"
#include "game/net/chat_wire.h"
#include "game/net/session_bundles.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_race_link.h"
#include "game/net/session_state.h"
#include "game/net/standings_wire.h"
#include "game/race/game_event_queue.h"
#include "game/race/game_event_wire.h"
#include "game/race/hud/message_lines.h"
#include "game/race/race_hooks.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"
#include "game/world/collision_hooks.h"
#include "game/shell/frame_clock.h"
#include "tests/game/net/session_harness.h"

namespace {

GameEvent event(uint8_t kind, int32_t value1 = 0) {
  GameEvent e;
  e.sequence = 7;
  e.kind = kind;
  e.source = 1;
  e.target = 2;
  e.reason = 3;
  e.value1 = value1;
  return e;
}

Bytes wireEvent(const GameEvent& e, bool toHost, uint8_t sender) {
  Bytes m(kLongEventMessageSize, 0);
  m.resize(encodeGameEventMessage(e, toHost, sender, m.data()));
  return m;
}

// Slot 1's event of kind 3 for the host with its running number, told apart by its reason.
Bytes clientEvent(uint16_t number, uint8_t reason, uint8_t frameSequence) {
  GameEvent e = event(3);
  e.reason = reason;
  e.target = 1;
  Bytes m = wireEvent(e, true, 1);
  writeLe16(m.data() + 8, number);
  m[kFrameSequence] = frameSequence;
  return m;
}

class EventWire : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    initGameEventPools();
    resetGameEvents();
    ResetEventDelivery();
    installSessionRaceHooks();
    gNetworkGame = 1;
    gRace = RaceContext{};
  }
  void TearDown() override {
    gNetworkGame = 0;
    gRaceHooks = RaceHooks{};
    resetGameEvents();
    ResetEventDelivery();
    gReceivedChat = ReceivedChat{};
    gReceivedStandings = ReceivedStandings{};
    gRaceOrder = nullptr;
    gGameClock = 0.0f;
    SessionTest::TearDown();
  }

  // The parked (received ahead of turn) events of a client, oldest first.
  static std::vector<GameEvent> parked() {
    std::vector<GameEvent> out;
    for (GameEventNode* n = gGameEventQueue.received.head; n != nullptr; n = n->next) out.insert(out.begin(), *n->event);
    return out;
  }
};

TEST_F(EventWire, QueuesKeepTheirCapacitiesAndDestinations) {
  hostWith(2, kStateRacing);
  for (int i = 0; i < 40; ++i) {
    QueueGameEventToAll(event(6));
    QueueGameEventToAll(event(3));
  }
  EXPECT_EQ(gOutgoingQueues.hostBigCount, 32);
  EXPECT_EQ(gOutgoingQueues.hostSmallCount, 32);
  EXPECT_EQ(gOutgoingQueues.hostBig[0][kFrameType], kMsgGameEventToAll);
  EXPECT_EQ(gOutgoingQueues.hostBig[0][kFrameTarget], kTargetOthers);
  EXPECT_EQ(gOutgoingQueues.hostSmall[31][kFrameType], kMsgShortEventToAll);
  for (int i = 0; i < 12; ++i) {
    QueueGameEventResend(2, event(8));
    QueueGameEventResend(2, event(9));
  }
  QueueGameEventResend(9, event(9));  // not a racer slot
  EXPECT_EQ(gPeerBlocks[2].bigCount, 10);
  EXPECT_EQ(gPeerBlocks[2].smallCount, 10);
  EXPECT_EQ(gPeerBlocks[2].bigQueue[9][kFrameTarget], 2);
  EXPECT_EQ(gPeerBlocks[2].smallQueue[0][kFrameTarget], 2);
  // The race's hook: a message whose length does not match its form is not queued.
  const Bytes m = wireEvent(event(3), false, 0);
  ClearOutgoingQueues();
  queueGameEventMessage(-2, m.data(), 24);
  queueGameEventMessage(-2, m.data(), 13);
  EXPECT_EQ(gOutgoingQueues.hostSmallCount, 0);
  queueGameEventMessage(-2, m.data(), 14);
  queueGameEventMessage(1, m.data(), 14);
  EXPECT_EQ(gOutgoingQueues.hostSmallCount, 1);
  EXPECT_EQ(gPeerBlocks[1].smallCount, 1);
  EXPECT_EQ(gPeerBlocks[1].smallQueue[0][kFrameTarget], 1);
}

TEST_F(EventWire, AcknowledgementsCarryTheWholeSequence) {
  clientOf(1, kStateRacing);
  for (int i = 0; i < 12; ++i) QueueGameEventAck(0x12345678 + i);
  ASSERT_EQ(gOutgoingQueues.clientAckCount, 10);
  const uint8_t* a = gOutgoingQueues.clientAcks[0];
  EXPECT_EQ(a[kFrameType], kMsgGameEventAck);
  EXPECT_EQ(frameLength(a), 12);
  EXPECT_EQ(a[kFrameSender], 1);
  EXPECT_EQ(a[kFrameTarget], kTargetHost);
  EXPECT_EQ((std::vector<uint8_t>(a + 8, a + 12)), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
}

TEST_F(EventWire, AClientGetsTheCarriedFieldsWithItsOwnStamp) {
  clientOf(1, kStateRacing);
  setTime(42.0);
  gGameEventQueue.nextSequence = 0;
  // x = -25010 packs to a negative count whose low 15 bits travel: it arrives large and positive.
  GameEvent gate = event(6, -25010);
  gate.sequence = 5;
  gate.value2 = 100;
  gate.value3 = -40000;
  gate.extra = 9;
  gate.flag = 1;
  // A kind-8 event's third value does not travel.
  GameEvent stunt = event(8, 1234);
  stunt.sequence = 6;
  stunt.value3 = 777;
  stunt.value4 = 99.0f;
  SessionPeer& host = *peers_[0];
  host.send(wireEvent(gate, false, 0));
  host.send(wireEvent(stunt, false, 0));
  pump();
  const std::vector<GameEvent> got = parked();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].sequence, 5);
  EXPECT_EQ(got[0].kind, 6);
  EXPECT_EQ(got[0].source, 1);
  EXPECT_EQ(got[0].target, 2);
  EXPECT_EQ(got[0].reason, 3);
  EXPECT_EQ(got[0].extra, 9);
  EXPECT_EQ(got[0].flag, 1);
  EXPECT_EQ(got[0].value1, 302669);
  EXPECT_EQ(got[0].value2, 99);
  EXPECT_EQ(got[0].value3, -40000);
  EXPECT_FLOAT_EQ(got[0].stamp, 42.0f);
  EXPECT_EQ(got[1].value1, 1234);
  EXPECT_EQ(got[1].value3, 0);
  EXPECT_EQ(got[1].value4, 99.0f);
  // Both were acknowledged to the host.
  EXPECT_EQ(gOutgoingQueues.clientAckCount, 2);

  // A sequence above 32767 arrives negative: taken as performed long ago, acknowledged and dropped.
  GameEvent late = event(3);
  late.sequence = 40000;
  host.send(wireEvent(late, false, 0));
  pump();
  EXPECT_EQ(parked().size(), 2u);
  ASSERT_EQ(gOutgoingQueues.clientAckCount, 3);
  const uint8_t* ack = gOutgoingQueues.clientAcks[2];
  const uint32_t acked = static_cast<uint32_t>(readLe16(ack + 8)) | (static_cast<uint32_t>(readLe16(ack + 10)) << 16);
  EXPECT_EQ(static_cast<int32_t>(acked), 40000 - 65536);
  // A host's event sent by another address, or a client's form, never reaches the queue.
  SessionPeer stranger(9);
  GameEvent odd = event(3);
  odd.sequence = 9;
  stranger.send(wireEvent(odd, false, 0));
  host.send(wireEvent(odd, true, 0));
  pump();
  EXPECT_EQ(parked().size(), 2u);
}

TEST_F(EventWire, TheHostTakesEachClientNumberOnceAndConfirmsEveryCopy) {
  hostWith(2, kStateRacing);
  SessionPeer& client = *peers_[0];
  auto toHost = [](uint16_t number, uint8_t reason) {
    return clientEvent(number, reason, static_cast<uint8_t>(number));
  };
  auto confirmations = [&] {
    std::vector<uint16_t> out;
    for (const Bytes& d : client.received()) {
      if (d[kFrameType] == kMsgGameEventAck) out.push_back(readLe16(d.data() + 8));
    }
    return out;
  };
  client.send(toHost(1, 10));
  client.send(toHost(3, 30));
  client.send(toHost(1, 10));  // a resent copy
  client.send(toHost(2, 20));  // late but new
  pump();
  EXPECT_EQ(gGameEventQueue.nextSequence, 3);
  EXPECT_EQ(confirmations(), (std::vector<uint16_t>{1, 3, 1, 2}));
  std::vector<uint8_t> reasons;
  for (GameEventNode* n = gGameEventQueue.performed.head; n != nullptr; n = n->next) reasons.insert(reasons.begin(), n->event->reason);
  EXPECT_EQ(reasons, (std::vector<uint8_t>{10, 30, 20}));
  // Numbers wrap; one too far behind the newest is refused.
  client.send(toHost(200, 1));
  client.send(toHost(100, 2));
  client.send(toHost(65000, 3));
  pump();
  EXPECT_EQ(gGameEventQueue.nextSequence, 4);
  (void)confirmations();
  // The host broadcasts and resends what it performed; an acknowledgement of slot 1 takes slot 1's.
  EXPECT_EQ(gGameEventQueue.resend[1].count, 4);
  EXPECT_EQ(gGameEventQueue.resend[2].count, 4);
  Bytes ack = buildFrame(kMsgGameEventAck, 1, 77, kTargetHost);
  ack[8] = 1;
  client.send(ack);
  Bytes spoofed = buildFrame(kMsgGameEventAck, 2, 78, kTargetHost);  // slot 2's, from slot 1's address
  client.send(spoofed);
  pump();
  EXPECT_EQ(gGameEventQueue.resend[1].count, 3);
  EXPECT_EQ(gGameEventQueue.resend[2].count, 4);
}

TEST_F(EventWire, UnnumberedClientEventsArePerformedEveryTimeAndNumbersSkipTheirMark) {
  hostWith(2, kStateRacing);
  SessionPeer& client = *peers_[0];
  auto toHost = [](uint16_t number, uint8_t reason) { return clientEvent(number, reason, reason); };
  // A client that sends every event with sequence 0xFFFF has each one performed, numbered ones
  // around them still once.
  for (uint8_t reason : {10, 20, 30}) client.send(toHost(kUnnumberedEvent, reason));
  client.send(toHost(1, 40));
  client.send(toHost(1, 40));
  client.send(toHost(kUnnumberedEvent, 50));
  pump();
  std::vector<uint8_t> reasons;
  for (GameEventNode* n = gGameEventQueue.performed.head; n != nullptr; n = n->next) reasons.insert(reasons.begin(), n->event->reason);
  EXPECT_EQ(reasons, (std::vector<uint8_t>{10, 20, 30, 40, 50}));
  int32_t confirmed = 0;
  for (const Bytes& d : client.received()) confirmed += d[kFrameType] == kMsgGameEventAck ? 1 : 0;
  EXPECT_EQ(confirmed, 6);

  // A numbering client never uses the mark: after 0xFFFE comes 0.
  gToHostDelivery.nextNumber = 0xFFFE;
  ClearOutgoingQueues();
  QueueGameEventToHost(event(3));
  QueueGameEventToHost(event(3));
  ASSERT_EQ(gOutgoingQueues.clientSmallCount, 2);
  EXPECT_EQ(readLe16(gOutgoingQueues.clientSmall[0] + 8), 0xFFFE);
  EXPECT_EQ(readLe16(gOutgoingQueues.clientSmall[1] + 8), 0);
}

TEST_F(EventWire, AClientResendsItsEventsUntilTheHostConfirmsThem) {
  clientOf(1, kStateRacing);
  setTime(1.0);
  for (int i = 0; i < 7; ++i) QueueGameEventToHost(event(3));
  // Five fit the queue now; all seven are pending.
  EXPECT_EQ(gOutgoingQueues.clientSmallCount, 5);
  EXPECT_EQ(gToHostDelivery.count, 7);
  EXPECT_EQ(readLe16(gOutgoingQueues.clientSmall[0] + 8), 1);
  EXPECT_EQ(readLe16(gOutgoingQueues.clientSmall[4] + 8), 5);
  ClearOutgoingQueues();
  RequeueUnconfirmedEvents();  // the two never queued go now
  EXPECT_EQ(gOutgoingQueues.clientSmallCount, 2);
  EXPECT_EQ(readLe16(gOutgoingQueues.clientSmall[0] + 8), 6);
  ClearOutgoingQueues();
  // The host confirms 1, 2 and 4; after 0.5 s the others go again.
  SessionPeer& host = *peers_[0];
  for (uint16_t n : {1, 2, 4}) {
    Bytes ack = buildFrame(kMsgGameEventAck, 0, static_cast<uint8_t>(n), 1);
    writeLe16(ack.data() + 8, n);
    host.send(ack);
  }
  pump();
  EXPECT_EQ(gToHostDelivery.count, 5);  // 3 to 7, with 4 confirmed
  setTime(1.45);
  RequeueUnconfirmedEvents();
  EXPECT_EQ(gOutgoingQueues.clientSmallCount, 0);
  setTime(1.55);
  RequeueUnconfirmedEvents();
  ASSERT_EQ(gOutgoingQueues.clientSmallCount, 4);
  std::vector<uint16_t> numbers;
  for (int i = 0; i < 4; ++i) numbers.push_back(readLe16(gOutgoingQueues.clientSmall[i] + 8));
  EXPECT_EQ(numbers, (std::vector<uint16_t>{3, 5, 6, 7}));
  // At most 64 unconfirmed: the 65th is dropped, and each drop is logged.
  ClearOutgoingQueues();
  logLines_.clear();
  for (int i = 0; i < 70; ++i) QueueGameEventToHost(event(9));
  EXPECT_EQ(gToHostDelivery.count, kPendingToHostEvents);
  ASSERT_EQ(logLines_.size(), static_cast<size_t>(70 + 5 - kPendingToHostEvents));
  EXPECT_NE(logLines_[0].find("event for the host was dropped: 64"), std::string::npos) << logLines_[0];
}

TEST_F(EventWire, ChatLinesAreCutTerminatedAndKeptFiveAtATime) {
  hostWith(2, kStateRacing);
  SessionPeer& client = *peers_[0];
  // A 100-character line leaves as its first 63 (the host sends to both clients at once).
  SendChatText(std::string(100, 'c').c_str());
  for (auto* peer : {peers_[0].get(), peers_[1].get()}) {
    const std::vector<Bytes> got = peer->received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), kChatMessageSize);
    EXPECT_EQ(got[0][kFrameReliable], 1);
    EXPECT_EQ(got[0][kFrameSender], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got[0].data() + 12)), std::string(63, 'c'));
  }
  // Received: an unterminated 64-byte text is cut at 63; six lines: the sixth is dropped.
  for (int i = 0; i < 6; ++i) {
    Bytes m = buildFrame(kMsgChatText, 1, static_cast<uint8_t>(10 + i), kTargetOthers, true);
    std::memset(m.data() + 12, 'a' + i, 64);
    client.send(m);
  }
  pump();
  ASSERT_EQ(gReceivedChat.count, 5);
  EXPECT_EQ(std::string(gReceivedChat.lines[0].text), std::string(63, 'a'));
  EXPECT_STREQ(gReceivedChat.lines[0].senderName, "Rider1");
  EXPECT_EQ(gReceivedChat.lines[0].senderSlot, 1);
  EXPECT_EQ(gReceivedChat.lines[4].text[0], 'e');
}

TEST_F(EventWire, AChatLineFromAViewerSlotIsFromUnknown) {
  clientOf(1, kStateChatRoom);
  Bytes m = buildFrame(kMsgChatText, 9, 3, kTargetOthers, true);
  std::strcpy(reinterpret_cast<char*>(m.data() + 12), "hi");
  peers_[0]->send(m);
  pump();
  ASSERT_EQ(gReceivedChat.count, 1);
  EXPECT_STREQ(gReceivedChat.lines[0].senderName, "unknown");
  EXPECT_EQ(gReceivedChat.lines[0].senderSlot, -1);
  EXPECT_STREQ(gReceivedChat.lines[0].text, "hi");
}

TEST_F(EventWire, StandingsOfTheRacersStillInTheRaceGoToReservedPlayersEveryTenSeconds) {
  hostWith(2, kStateRacing);
  gSessionPlayers[2].connected = 0;
  gSessionPlayers[2].reserved = 1;
  std::strcpy(gSessionRaceParams.venue, "Bear Junction");
  // The race order holds a racer who left the race between the two (out of the racer list): the
  // standings drop it.
  GameObject a, gone, b;
  std::strcpy(a.name, "A name longer than sixteen");
  a.nextGate = 4;
  a.laps = 1;
  std::strcpy(gone.name, "Gone");
  std::strcpy(b.name, "Bee");
  b.laps = 0;
  a.orderNext = &gone;
  gone.orderNext = &b;
  gRaceOrder = &a;
  a.next = &b;
  gPlayerList = &a;
  gGameClock = 12.34f;
  gRace.preStart = 1;
  setTime(1.0);
  SendRaceStandings();
  EXPECT_TRUE(peers_[1]->received().empty());  // not before the start
  gRace.preStart = 0;
  SendRaceStandings();
  std::vector<Bytes> got = peers_[1]->received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(peers_[0]->received().empty());  // connected players race: no standings
  const Bytes& m = got[0];
  ASSERT_EQ(m.size(), kStandingsMessageSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 8)), "Bear Junction");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 25)), "A name longer th");
  EXPECT_EQ(m[25 + 16], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 42)), "Bee");
  EXPECT_EQ(m[164 + 8], 0xFF);  // the third row: -1
  EXPECT_EQ(m[196], 4);
  EXPECT_EQ(m[204], 2);
  EXPECT_EQ(m[205], 1);
  EXPECT_EQ(m[212], 123);
  setTime(10.9);
  SendRaceStandings();
  EXPECT_TRUE(peers_[1]->received().empty());
  setTime(11.1);
  SendRaceStandings();
  EXPECT_EQ(peers_[1]->received().size(), 1u);
  gPlayerList = nullptr;
  gRaceOrder = nullptr;
}

TEST_F(EventWire, ReceivedStandingsKeepOldNamesInEmptyRows) {
  clientOf(3, kStateWaitingForMatch);
  setTime(5.0);
  auto standings = [](int rows, const char* prefix, uint32_t tenths) {
    Bytes m = buildFrame(kMsgRaceStandings, 0, 1, 3);
    std::memset(m.data() + 8, 'V', 17);  // unterminated venue
    for (int r = 0; r < 8; ++r) {
      const int32_t score = r < rows ? 100 * r : -1;
      if (r < rows) std::snprintf(reinterpret_cast<char*>(m.data() + 25 + 17 * r), 17, "%s%d", prefix, r);
      for (int i = 0; i < 4; ++i) m[164 + 4 * r + i] = static_cast<uint8_t>(static_cast<uint32_t>(score) >> (8 * i));
      m[196 + r] = static_cast<uint8_t>(r);
      m[204 + r] = static_cast<uint8_t>(r + 1);
    }
    for (int i = 0; i < 4; ++i) m[212 + i] = static_cast<uint8_t>(tenths >> (8 * i));
    return m;
  };
  peers_[0]->send(standings(5, "Old", 0));
  pump();
  peers_[0]->send(standings(2, "New", 0xFFFFFFF6u));
  pump();
  const ReceivedStandings& s = gReceivedStandings;
  EXPECT_EQ(s.received, 1);
  EXPECT_STREQ(s.names[1], "New1");
  EXPECT_STREQ(s.names[4], "Old4");  // a -1 row keeps its old name
  EXPECT_EQ(s.scores[4], -1);
  EXPECT_EQ(std::string(s.venue), std::string(16, 'V'));
  EXPECT_EQ(s.laps[7], 8);
  EXPECT_FLOAT_EQ(s.raceTime, 4294967286.0f / 10.0f);
  EXPECT_FLOAT_EQ(s.receivedAt, 5.0f);
}

}  // namespace
