// Dispatch and relay: acknowledgement before handling, the host's relay by target, sender checks by
// address, rider states on clients, and bundles (packing on both sides and unpacking).
#include "game/net/session_dispatch.h"

#include <cstring>

#include "game/net/reliable_delivery.h"
#include "game/net/session_bundles.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "tests/game/net/session_harness.h"

namespace {

using SessionDispatchTest = SessionTest;

TEST_F(SessionDispatchTest, AChatForSlotThreeIsAcknowledgedAndRelayedNotShownOnTheHost) {
  // When hosting, peers_[0] plays slot 1, peers_[1] slot 2 and so on. In the client tests
  // peers_[0] is the host.
  hostWith(3, kStateChatRoom);
  peers_[0]->send(buildFrame(kMsgChatText, 1, 42, 3, true));
  pump();
  EXPECT_TRUE(takeCalls().empty());
  const auto ack = peers_[0]->received();
  // The acknowledgement is the sender's whole reply: its own chat does not come back to it.
  ASSERT_EQ(ack.size(), 1u);
  EXPECT_EQ(ack[0][kFrameType], kMsgAck);
  EXPECT_EQ(ack[0][kFrameSender], 0);    // the host's slot
  EXPECT_EQ(ack[0][kFrameSequence], 42); // the acknowledged sequence
  EXPECT_EQ(ack[0][kFrameReliable], 0);
  EXPECT_TRUE(peers_[1]->received().empty());
  const auto relayed = peers_[2]->received();
  ASSERT_EQ(relayed.size(), 1u);
  EXPECT_EQ(relayed[0][kFrameType], kMsgChatText);
  // Sender and target survive the relay so that the receiver knows whose chat it is, while the
  // sequence is replaced, because delivery from host to receiver is acknowledged separately.
  EXPECT_EQ(relayed[0][kFrameSender], 1);
  EXPECT_EQ(relayed[0][kFrameTarget], 3);
  EXPECT_EQ(relayed[0][kFrameReliable], 1);
  EXPECT_EQ(relayed[0][kFrameSequence], gSendSequence);  // the host's own sequence
}

TEST_F(SessionDispatchTest, RelaysByTargetCode) {
  hostWith(7, kStateChatRoom);
  struct Case {
    uint8_t target;
    std::vector<int> reached;  // slots whose peers get the chat
    bool shownOnHost;
  };
  // Everyone includes the sender itself, others leaves it out, and both are shown on the host as
  // well. A single slot's chat passes through the host unseen.
  const Case cases[] = {
      {7, {7}, false},
      {kTargetEveryone, {1, 2, 3, 4, 5, 6, 7}, true},
      {kTargetOthers, {2, 3, 4, 5, 6, 7}, true},
      {kTargetHost, {}, true},
  };
  uint8_t sequence = 1;
  for (const Case& c : cases) {
    // A fresh sequence for each case keeps the host from dropping it as a repeat of the last one.
    peers_[0]->send(buildFrame(kMsgChatText, 1, sequence++, c.target, true));
    pump();
    EXPECT_EQ(takeCalls().size(), c.shownOnHost ? 1u : 0u) << int(c.target);
    for (int slot = 1; slot <= 7; ++slot) {
      size_t chats = 0;
      // Slot 1 also receives acknowledgements, so chats are counted by type.
      for (const Bytes& m : peers_[slot - 1]->received()) chats += m[kFrameType] == kMsgChatText ? 1 : 0;
      const bool expected = std::find(c.reached.begin(), c.reached.end(), slot) != c.reached.end();
      EXPECT_EQ(chats, expected ? 1u : 0u) << int(c.target) << " slot " << slot;
    }
  }
}

TEST_F(SessionDispatchTest, AMessageFromAnotherAddressThanItsSlotsIsNeitherHandledNorRelayed) {
  hostWith(2, kStateChatRoom);
  SessionPeer stranger(9);
  // Claims slot 1 from an address that is not slot 1's.
  stranger.send(buildFrame(kMsgChatText, 1, 5, kTargetEveryone, true));
  pump();
  EXPECT_TRUE(takeCalls().empty());
  // No acknowledgement goes out either, so the address is checked before the reliable part of the
  // frame is answered.
  EXPECT_TRUE(stranger.received().empty());
  for (auto& p : peers_) EXPECT_TRUE(p->received().empty());
  // The stranger did not block the real message's sequence either.
  peers_[0]->send(buildFrame(kMsgChatText, 1, 5, kTargetEveryone, true));
  pump();
  EXPECT_EQ(takeCalls().size(), 1u);
}

TEST_F(SessionDispatchTest, AClientChatWhoseFirstCopyWasLostReachesTheOthersOnce) {
  hostWith(3, kStateChatRoom);
  // The client's first transmission never arrived; its resends keep target 67.
  const Bytes resend = buildFrame(kMsgChatText, 1, 17, kTargetOthers, true);
  // Two identical copies with sequence 17: the first to arrive is handled and relayed although it
  // is a resend, the second is recognised as a repeat and does neither.
  peers_[0]->send(resend);
  peers_[0]->send(resend);
  pump();
  EXPECT_EQ(takeCalls().size(), 1u);
  for (int slot = 2; slot <= 3; ++slot) {
    size_t chats = 0;
    for (const Bytes& m : peers_[slot - 1]->received()) chats += m[kFrameType] == kMsgChatText ? 1 : 0;
    EXPECT_EQ(chats, 1u) << slot;
  }
}

TEST_F(SessionDispatchTest, ReliableRelaysSkipSlotsEightToTenPlainOnesDoNot) {
  hostWith(2, kStateChatRoom);
  // Slot 9 lies in the range from eight to ten that reliable relays leave out.
  SessionPeer& viewer = connect(9, 9);
  peers_[0]->send(buildFrame(kMsgChatText, 1, 3, kTargetOthers, true));
  pump();
  EXPECT_EQ(peers_[1]->received().size(), 1u);
  EXPECT_TRUE(viewer.received().empty());
  peers_[0]->send(buildFrame(kMsgClientNotice6, 1, 4, kTargetOthers));
  pump();
  // received() hands over what has come in since the last call, so 1 counts the notice alone and
  // not the chat before it.
  EXPECT_EQ(peers_[1]->received().size(), 1u);
  EXPECT_EQ(viewer.received().size(), 1u);
}

TEST_F(SessionDispatchTest, ARelayedChatGetsItsTypesTransmissionsWhateverItAsks) {
  hostWith(2, kStateChatRoom);
  Bytes chat = buildFrame(kMsgChatText, 1, 8, 2, true);
  // Asks for 255 transmissions 1 ms apart. Taken over as they stand, these values would make the
  // host repeat the chat far more often than its type calls for.
  chat[kReliableTransmissions] = 255;
  writeLe16(chat.data() + kReliableInterval, 1);
  peers_[0]->send(chat);
  pump();
  const auto relayed = peers_[1]->received();
  ASSERT_EQ(relayed.size(), 1u);
  EXPECT_EQ(relayed[0][kReliableTransmissions], 5);
  EXPECT_EQ(readLe16(relayed[0].data() + kReliableInterval), 1000);
  int pending = 0;
  for (const ReliableEntry& e : gReliableEntries) {
    if (e.inUse == 0) continue;
    ++pending;
    // The relay itself was the first of the five transmissions, so four remain. The interval is
    // kept in seconds here and in milliseconds in the frame.
    EXPECT_EQ(e.transmissionsLeft, 4);
    EXPECT_FLOAT_EQ(e.interval, 1.0f);
  }
  EXPECT_EQ(pending, 1);
}

TEST_F(SessionDispatchTest, AClientTakesRiderStatesOnlyFromTheHostOrTheSlotsOwnAddress) {
  clientOf(1, kStateRacing);
  SessionPeer& slot3 = connect(3, 3);
  SessionPeer stranger(9);
  struct Case {
    SessionPeer* from;
    uint8_t sender;
    bool taken;
  };
  // The host may pass on a state for another slot, such as 5. Slot 3 may speak for itself but not
  // for slot 4, and the stranger for nobody; its 200 is not even a slot number and must not be
  // used as an index.
  const Case cases[] = {{peers_[0].get(), 5, true}, {&slot3, 3, true}, {&slot3, 4, false}, {&stranger, 3, false},
                        {&stranger, 200, false}};
  for (const Case& c : cases) {
    c.from->send(buildFrame(kMsgRiderState, c.sender, 1, 1));
    pump();
    EXPECT_EQ(takeCalls().size(), c.taken ? 1u : 0u) << int(c.sender);
  }
  // Other types only from the host.
  slot3.send(buildFrame(kMsgStartSignal, 3, 1, 1));
  pump();
  EXPECT_TRUE(takeCalls().empty());
}

TEST_F(SessionDispatchTest, BundlesUnpackUntilTheFirstBrokenInnerMessage) {
  clientOf(1, kStateRacing);
  const Bytes a = buildFrame(kMsgRiderState, 0, 0, 1);
  const Bytes b = buildFrame(kMsgRiderState, 2, 0, 1);
  const Bytes c = buildFrame(kMsgShortEventToAll, 0, 0, 1);
  Bytes bundle = buildBundle({a, b, c});
  // The second inner message claims more bytes than the bundle has left.
  writeLe16(bundle.data() + kBundleHeaderSize + 24 + kFrameLength, 60);
  peers_[0]->send(bundle);
  pump();
  auto calls = takeCalls();
  // Without a usable length the start of the next message is unknown, so the intact third one is
  // lost too, while the first has already been handled.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].sender, 0);

  // A whole bundle: every inner message; an inner bundle is not unpacked again; a count of 0 does nothing.
  const Bytes inner = buildBundle({a});
  peers_[0]->send(buildBundle({a, inner, c}));
  peers_[0]->send(buildBundle({a, b}, 0));
  pump();
  calls = takeCalls();
  // Both calls come from the first bundle, for `a` and `c`. The second bundle holds two good
  // messages, but its count of 0 means that none is read.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].type, kMsgShortEventToAll);
}

TEST_F(SessionDispatchTest, TheHostSkipsInnerMessagesOfAnotherSenderAndHostTypes) {
  hostWith(2, kStateRacing);
  const Bytes own = buildFrame(kMsgRiderState, 1, 0, kTargetHost);
  const Bytes other = buildFrame(kMsgShortEventToHost, 2, 0, kTargetHost);
  const Bytes hostType = buildFrame(kMsgShortEventToAll, 1, 0, kTargetHost);
  const Bytes event = buildFrame(kMsgShortEventToHost, 1, 0, kTargetHost);
  // An unsuitable sender or type costs only that one message. Its length is still good, so reading
  // goes on and the event at the end is handled.
  peers_[0]->send(buildBundle({own, other, hostType, event}));
  peers_[1]->send(buildBundle({own}));  // first inner names slot 1, but comes from slot 2
  pump();
  const auto calls = takeCalls();
  // Both come from slot 1's bundle; the one from slot 2 yields nothing, because its inner message
  // names another slot than the address it came from.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].type, kMsgRiderState);
  EXPECT_EQ(calls[1].type, kMsgShortEventToHost);
  EXPECT_EQ(calls[1].sender, 1);
}

TEST_F(SessionDispatchTest, HostBundlesCarryStatesThenQueuesAndKeepWhatDoesNotFit) {
  hostWith(1, kStateRacing);
  // Two pending states, 30 records for everybody and 10 for slot 1: 40 records of 14 bytes.
  for (int slot : {0, 1}) {
    gPeerBlocks[slot].storedState[0] = kMsgRiderState;
    gPeerBlocks[slot].storedState[kFrameSender] = static_cast<uint8_t>(slot);
    gPeerBlocks[slot].statePending = 1;
  }
  OutgoingQueues& q = gOutgoingQueues;
  for (int i = 0; i < 30; ++i) {
    // Byte 8 serves as a label: 0 to 29 for the shared records, 100 to 109 for slot 1's own, so
    // the order on arrival can be read back.
    q.hostSmall[i][0] = kMsgShortEventToAll;
    q.hostSmall[i][8] = static_cast<uint8_t>(i);
  }
  q.hostSmallCount = 30;
  for (int i = 0; i < 10; ++i) {
    gPeerBlocks[1].smallQueue[i][0] = kMsgShortEventToAll;
    gPeerBlocks[1].smallQueue[i][8] = static_cast<uint8_t>(100 + i);
  }
  gPeerBlocks[1].smallCount = 10;

  std::vector<int> order;
  for (int round = 0; round < 2; ++round) {
    SendBundles();
    const auto got = peers_[0]->received();
    ASSERT_EQ(got.size(), 1u);
    const Bytes& bundle = got[0];
    EXPECT_EQ(bundle[kFrameType], kMsgBundle);
    EXPECT_EQ(frameLength(bundle.data()), bundle.size());
    EXPECT_LE(bundle.size(), kMaxBundleSize);
    size_t offset = kBundleHeaderSize;
    int states = 0;
    // In a bundle the sender byte holds the number of inner messages. The walk steps by their
    // sizes, 24 for a state and 14 for a record, and must end exactly at the bundle's end.
    for (int i = 0; i < bundle[kFrameSender]; ++i) {
      if (bundle[offset] == kMsgRiderState) {
        ++states;
        offset += 24;
      } else {
        order.push_back(bundle[offset + 8]);
        offset += 14;
      }
    }
    EXPECT_EQ(offset, bundle.size());
    if (round == 0) {
      EXPECT_EQ(states, 2);
      // After the 6-byte header and two 24-byte states 458 of 512 bytes are left, room for 32
      // records. That makes 34 messages and 502 bytes; the remaining 8 of the 40 records go in the
      // second round.
      EXPECT_EQ(bundle[kFrameSender], 2 + (512 - 6 - 48) / 14);
    } else {
      EXPECT_EQ(states, 0);
    }
  }
  std::vector<int> expected;
  for (int i = 0; i < 30; ++i) expected.push_back(i);
  for (int i = 0; i < 10; ++i) expected.push_back(100 + i);
  // The shared queue is emptied before slot 1's own, and the records left over continue in the
  // same order in the next bundle.
  EXPECT_EQ(order, expected);
  EXPECT_EQ(q.hostSmallCount, 0);
  EXPECT_EQ(gPeerBlocks[1].smallCount, 0);
  EXPECT_EQ(gPeerBlocks[0].statePending, 0);
  EXPECT_EQ(gPeerBlocks[1].storedState[0], 0);
}

TEST_F(SessionDispatchTest, ClientBundleStartsWithItsOwnStateThenAcksShortAndLongEvents) {
  clientOf(1, kStateRacing);
  gPeerBlocks[1].storedState[0] = kMsgRiderState;
  OutgoingQueues& q = gOutgoingQueues;
  // The queues are filled in the reverse of the order expected in the bundle, so that order must
  // come from SendBundles().
  q.clientBig[0][0] = kMsgGameEventToHost;
  q.clientBigCount = 1;
  q.clientSmall[0][0] = kMsgShortEventToHost;
  q.clientSmallCount = 1;
  q.clientAcks[0][0] = kMsgGameEventAck;
  q.clientAcks[1][0] = kMsgGameEventAck;
  q.clientAckCount = 2;
  SendBundles();
  const auto got = peers_[0]->received();
  ASSERT_EQ(got.size(), 1u);
  const Bytes& b = got[0];
  EXPECT_EQ(b[kFrameSender], 5);
  // Header, state, two acknowledgements, short event and long event add up to 92 bytes. The
  // messages start at 6, 30, 42, 54 and 68.
  EXPECT_EQ(b.size(), 6u + 24 + 12 + 12 + 14 + 24);
  EXPECT_EQ(b[6], kMsgRiderState);
  EXPECT_EQ(b[30], kMsgGameEventAck);
  EXPECT_EQ(b[54], kMsgShortEventToHost);
  EXPECT_EQ(b[68], kMsgGameEventToHost);
  // Without a connected host slot nothing is sent and nothing taken from the queues.
  gSessionPlayers[0].connected = 0;
  q.clientAckCount = 1;
  SendBundles();
  EXPECT_TRUE(peers_[0]->received().empty());
  // The acknowledgement stays queued and can go out once the host slot is connected again.
  EXPECT_EQ(q.clientAckCount, 1);
}

}  // namespace
