// Hostile peers over real sockets on loopback: cut, oversized, unknown, out-of-state, spoofed and
// replayed datagrams, out-of-range sender bytes, and client messages only a host may send. Nothing of
// it may reach a handler, and the host passes nothing of it on.
#include <algorithm>
#include <cstring>

#include "game/net/reliable_delivery.h"
#include "game/net/session_dispatch.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "tests/game/net/session_harness.h"

namespace {

using HostilePeerTest = SessionTest;

// The state in which a type is first acted on.
int32_t firstState(const SessionMessageInfo& info) {
  for (int32_t s = 1; s <= 7; ++s) {
    if (stateActsOn(info, s)) return s;
  }
  return -1;
}

// Sends the datagrams in batches the socket buffer holds, pumping after each.
void sendAll(SessionPeer& peer, const std::vector<Bytes>& datagrams) {
  size_t sent = 0;
  for (const Bytes& d : datagrams) {
    peer.send(d);
    if (++sent % 64 == 0) PumpSessionMessages();
  }
  PumpSessionMessages();
}

TEST_F(HostilePeerTest, EveryTypeCutShortReachesNoHandler) {
  size_t count = 0;
  const SessionMessageInfo* table = sessionMessageTable(&count);
  for (size_t i = 0; i < count; ++i) {
    const SessionMessageInfo& info = table[i];
    const int32_t state = firstState(info);
    if (state < 0) continue;
    const bool hostType = (info.senders & kSentByClient) == 0;
    peers_.clear();
    ResetSessionPlayerTable();
    if (hostType) {
      clientOf(1, state);
    } else {
      hostWith(2, state);
    }
    SessionPeer& sender = *peers_[0];
    const uint8_t senderSlot = hostType ? 0 : 1;
    const uint8_t target = hostType ? 1 : kTargetHost;

    // The whole message is handled (the control case).
    sender.send(buildFrame(info.type, senderSlot, 200, target));
    PumpSessionMessages();
    if (info.type != kMsgBundle) {  // a bundle is no handler's: its inner messages are
      EXPECT_EQ(takeCalls().size(), 1u) << info.name;
    }
    // Cut: the length field names the whole size but fewer bytes arrive, or names the cut size itself.
    std::vector<Bytes> cut;
    for (size_t length = kFrameHeaderSize; length < info.size; ++length) {
      Bytes claimsWhole = buildFrame(info.type, senderSlot, 1, target);
      claimsWhole.resize(length);
      cut.push_back(claimsWhole);
      cut.push_back(buildFrame(info.type, senderSlot, 1, target, false, static_cast<int>(length)));
    }
    sendAll(sender, cut);
    EXPECT_TRUE(takeCalls().empty()) << info.name;
    for (auto& p : peers_) p->received();
  }
}

TEST_F(HostilePeerTest, OversizedUnknownAndOutOfStateDatagramsReachNoHandler) {
  hostWith(2, kStateChatRoom);
  SessionPeer& client = *peers_[0];
  std::vector<Bytes> datagrams;
  Bytes big = buildFrame(kMsgChatText, 1, 1, kTargetEveryone);
  big.resize(4097);
  datagrams.push_back(big);
  big.resize(65507);
  datagrams.push_back(big);
  for (uint8_t type : {3, 4, 15, 16, 113, 117, 200, 255}) {
    datagrams.push_back(buildFrame(type, 1, 1, kTargetHost, false, 8));
    datagrams.push_back(buildFrame(type, 1, 1, kTargetHost, false, 600));
  }
  // Client types that the chat room does not act on.
  for (uint8_t type : {kMsgReadyReport, kMsgGameEventToHost, kMsgShortEventToHost, kMsgRiderState, kMsgBundle,
                       kMsgClientNotice6, kMsgClientNotice17}) {
    datagrams.push_back(buildFrame(type, 1, 1, kTargetHost));
  }
  sendAll(client, datagrams);
  EXPECT_TRUE(takeCalls().empty());
  for (auto& p : peers_) EXPECT_TRUE(p->received().empty());

  // Idle and closing drop everything, even a join request.
  for (int32_t state : {kStateIdle, kStateHostClosing}) {
    gSessionState = state;
    client.send(buildFrame(kMsgJoinRequest, 1, 1, kTargetHost));
    PumpSessionMessages();
    EXPECT_TRUE(takeCalls().empty()) << state;
  }
}

TEST_F(HostilePeerTest, SenderBytesAndAddressesMustMatch) {
  hostWith(3, kStateChatRoom);
  SessionPeer stranger(20);
  std::vector<Bytes> fromStranger;
  // A right sender byte from a wrong address, plain and reliable, and as a bundle's first sender.
  for (uint8_t slot = 0; slot < 3; ++slot) {
    fromStranger.push_back(buildFrame(kMsgPlayerStatusReport, slot, 1, kTargetHost));
    fromStranger.push_back(buildFrame(kMsgChatText, slot, 2, kTargetEveryone, true));
    fromStranger.push_back(buildFrame(kMsgAck, slot, 3, 0));
  }
  sendAll(stranger, fromStranger);
  EXPECT_TRUE(takeCalls().empty());
  EXPECT_TRUE(stranger.received().empty());
  for (auto& p : peers_) EXPECT_TRUE(p->received().empty());

  // Sender bytes 11-255 on reliable messages from a client's own address: no handler, no answer.
  std::vector<Bytes> wild;
  for (int sender = 11; sender <= 255; ++sender) {
    wild.push_back(buildFrame(kMsgChatText, static_cast<uint8_t>(sender), 1, kTargetEveryone, true));
  }
  // And sender bytes of slots that are not the sender's own.
  wild.push_back(buildFrame(kMsgChatText, 2, 1, kTargetEveryone, true));
  wild.push_back(buildFrame(kMsgPlayerStatusReport, 8, 1, kTargetHost));
  sendAll(*peers_[0], wild);
  EXPECT_TRUE(takeCalls().empty());
  for (auto& p : peers_) EXPECT_TRUE(p->received().empty());

  // Join requests come from anywhere (the join handling judges them).
  stranger.send(buildFrame(kMsgJoinRequest, 255, 1, kTargetHost));
  PumpSessionMessages();
  EXPECT_EQ(takeCalls().size(), 1u);
}

TEST_F(HostilePeerTest, ClientsCannotSendTheHostsMessages) {
  hostWith(2, kStateChatRoom);
  SessionPeer& client = *peers_[0];
  // A client's player table to everyone, a client's race start time in a race, a client's bundle of
  // host-only events: dropped, not relayed, not acknowledged.
  client.send(buildFrame(kMsgPlayerTable, 1, 1, kTargetOthers, true));
  client.send(buildFrame(kMsgSessionSettings, 1, 2, kTargetOthers, true));
  client.send(buildFrame(kMsgHostAbandon, 1, 3, kTargetOthers));
  PumpSessionMessages();
  gSessionState = kStateRacing;
  client.send(buildFrame(kMsgRaceStartTime, 1, 4, kTargetOthers, true));
  client.send(buildFrame(kMsgGameEventToAll, 1, 5, kTargetOthers));
  client.send(buildBundle({buildFrame(kMsgRiderState, 1, 0, 0), buildFrame(kMsgShortEventToAll, 1, 0, 0)}));
  PumpSessionMessages();
  const auto calls = takeCalls();
  ASSERT_EQ(calls.size(), 1u);  // only the bundle's rider state
  EXPECT_EQ(calls[0].type, kMsgRiderState);
  for (auto& p : peers_) EXPECT_TRUE(p->received().empty());
  for (const ReliableEntry& e : gReliableEntries) EXPECT_EQ(e.inUse, 0);
}

TEST_F(HostilePeerTest, RepliesOnlyInsideTheWindowAreDropped) {
  clientOf(1, kStateChatRoom);
  SessionPeer& host = *peers_[0];
  const Bytes table = buildFrame(kMsgPlayerTable, 0, 77, 1, true);
  int handled = 0;
  for (double t : {1.0, 2.0, 5.9, 6.1, 6.2, 11.2}) {
    setTime(t);
    host.send(table);
    PumpSessionMessages();
    handled += static_cast<int>(takeCalls().size());
  }
  EXPECT_EQ(handled, 3);  // at 1.0, 6.1 and 11.2
  // Only the copies that passed the filter were acknowledged.
  size_t acks = 0;
  for (const Bytes& m : host.received()) acks += m[kFrameType] == kMsgAck ? 1 : 0;
  EXPECT_EQ(acks, 3u);
}

}  // namespace
