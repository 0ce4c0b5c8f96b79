// Reliable delivery on the manual clock: the resend schedule, acknowledgements on client and host,
// the group's staggered first transmission, the duplicate window and the full table.
#include "game/net/reliable_delivery.h"

#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "tests/game/net/session_harness.h"

namespace {

using ReliableDeliveryTest = SessionTest;

// Adds up the flags themselves, so the sum is a count as long as inUse holds 0 or 1.
int entriesInUse() {
  int n = 0;
  for (const ReliableEntry& e : gReliableEntries) n += e.inUse;
  return n;
}

// The acknowledged sequence travels in the frame's own sequence field. fromSlot is only what the
// frame claims and need not match the peer that sends it.
Bytes ackFor(uint8_t sequence, uint8_t fromSlot, uint8_t target) {
  return buildFrame(kMsgAck, fromSlot, sequence, target);
}

// The clock steps in tenths from 10.0 to 17.0. A resend goes out at the first pass after a full
// second, so the sends land at 10.0, 11.1, 12.1, 13.1 and 14.1. Running on past 15.0 would expose
// a sixth.
TEST_F(ReliableDeliveryTest, FiveTransmissionsASecondApartThenGivenUp) {
  clientOf(1, kStateChatRoom);
  setTime(10.0);
  Bytes chat = buildFrame(kMsgChatText, 1, 0, 0);
  SendReliableMessage(chat.data(), 76, kTargetOthers, 5, 1000, true, false);
  std::vector<double> sentAt;
  // received() empties the peer's queue, so the first transmission is taken here; left in place,
  // the loop would count it at 10.1.
  if (!peers_[0]->received().empty()) sentAt.push_back(10.0);
  for (int step = 1; step <= 70; ++step) {
    const double t = 10.0 + step * 0.1;
    setTime(t);
    ResendReliableMessages();
    for (const Bytes& m : peers_[0]->received()) {
      sentAt.push_back(t);
      EXPECT_EQ(m[kFrameReliable], 1);
      EXPECT_EQ(m[kReliableTransmissions], 5);
      EXPECT_EQ(readLe16(m.data() + kReliableInterval), 1000);
      EXPECT_EQ(m[kFrameTarget], kTargetOthers);  // a client's resend keeps its target
    }
    // The entry outlives the fifth send by one more interval, still open to an acknowledgement.
    if (t < 15.0) {
      EXPECT_EQ(entriesInUse(), 1) << t;
    }
  }
  // Stops on a wrong count, because the loop below indexes sentAt up to 4.
  ASSERT_EQ(sentAt.size(), 5u);
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(sentAt[i], 10.0 + i + 0.1, 1e-6) << i;  // the first pass after t + i
  EXPECT_EQ(entriesInUse(), 0);  // given up at the first pass after t + 5
}

TEST_F(ReliableDeliveryTest, OneAcknowledgementFreesAClientEntryWhateverSlotSentIt) {
  clientOf(1, kStateChatRoom);
  Bytes chat = buildFrame(kMsgChatText, 1, 0, 0);
  SendReliableMessage(chat.data(), 76, kTargetOthers, 5, 1000, true, false);
  const uint8_t sequence = chat[kFrameSequence];
  ASSERT_EQ(entriesInUse(), 1);
  // The cast keeps the sum in one byte, so a sequence of 255 is followed by 0.
  peers_[0]->send(ackFor(static_cast<uint8_t>(sequence + 1), 0, 1));  // another sequence: nothing
  pump();
  EXPECT_EQ(entriesInUse(), 1);
  // The frame names slot 6 although the host's peer sends it: a client matches on the sequence
  // alone.
  peers_[0]->send(ackFor(sequence, 6, 1));
  pump();
  EXPECT_EQ(entriesInUse(), 0);
}

TEST_F(ReliableDeliveryTest, HostGroupGoesToTheFirstAndThirdNowAndTheSecondAtTheFirstResend) {
  hostWith(3, kStateChatRoom);
  setTime(1.0);
  Bytes settings = buildFrame(kMsgSessionSettings, 0, 0, 0);
  SendReliableMessage(settings.data(), 176, kTargetOthers, 5, 1000, false, false);
  const uint8_t sequence = settings[kFrameSequence];
  EXPECT_EQ(peers_[0]->received().size(), 1u);
  EXPECT_TRUE(peers_[1]->received().empty());
  EXPECT_EQ(peers_[2]->received().size(), 1u);
  // This is 1.1 s after the send, just past the 1000 ms interval. The second player gets its first
  // copy now, the other two their second.
  setTime(2.1);
  ResendReliableMessages();
  for (auto& p : peers_) {
    const auto got = p->received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][kFrameSequence], sequence);  // resends keep the sequence
  }
  // One entry serves the whole group and is held until the last of the three slots has answered.
  // peers_[0] is slot 1, hence the slot - 1.
  for (uint8_t slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(entriesInUse(), 1);
    peers_[slot - 1]->send(ackFor(sequence, slot, 0));
    pump();
  }
  EXPECT_EQ(entriesInUse(), 0);
}

TEST_F(ReliableDeliveryTest, ViewersAcknowledgeFromTheirOwnAddresses) {
  hostWith(1, kStateChatRoom);
  SessionPeer& viewer = connect(9, 9);
  Bytes settings = buildFrame(kMsgSessionSettings, 0, 0, 0);
  SendReliableMessage(settings.data(), 176, kTargetOthers, 5, 1000, true, false);
  const uint8_t sequence = settings[kFrameSequence];
  EXPECT_EQ(viewer.received().size(), 1u);
  // Slot 1's answer settles only its own share; the viewer in slot 9 is still owed one.
  peers_[0]->send(ackFor(sequence, 1, 0));
  pump();
  EXPECT_EQ(entriesInUse(), 1);
  peers_[0]->send(ackFor(sequence, 9, 0));  // slot 9's acknowledgement from slot 1's address: refused
  pump();
  EXPECT_EQ(entriesInUse(), 1);
  viewer.send(ackFor(sequence, 9, 0));
  pump();
  EXPECT_EQ(entriesInUse(), 0);
}

// The same bytes arrive three times. The copy at 14.9 is 4.9 s after the handled one and is
// dropped. The copy at 15.1 is 5.1 s after it and is handled, although only 0.2 s after the
// dropped copy: a dropped copy does not renew the window.
TEST_F(ReliableDeliveryTest, ACopyWithinFiveSecondsIsADuplicate) {
  hostWith(1, kStateChatRoom);
  const Bytes chat = buildFrame(kMsgChatText, 1, 9, kTargetEveryone, true);
  struct Step {
    double time;
    bool handled;
  };
  for (const Step& s : {Step{10.0, true}, Step{14.9, false}, Step{15.1, true}}) {
    setTime(s.time);
    peers_[0]->send(chat);
    pump();
    EXPECT_EQ(takeCalls().size(), s.handled ? 1u : 0u) << s.time;
  }
}

TEST_F(ReliableDeliveryTest, AFullTableDropsTheMessageWithALogLine) {
  hostWith(1, kStateChatRoom);
  Bytes m = buildFrame(kMsgRaceResults, 0, 0, 0);
  // Sending the same buffer again takes a new entry each time; nothing is merged.
  for (int i = 0; i < kReliableEntries; ++i) SendReliableMessage(m.data(), 536, 1, 5, 1000, true, false);
  EXPECT_EQ(entriesInUse(), kReliableEntries);
  EXPECT_EQ(peers_[0]->received().size(), static_cast<size_t>(kReliableEntries));
  SendReliableMessage(m.data(), 536, 1, 5, 1000, true, false);
  EXPECT_TRUE(peers_[0]->received().empty());
  ASSERT_EQ(logLines_.size(), 1u);
  EXPECT_NE(logLines_[0].find("type 116"), std::string::npos) << logLines_[0];

  // Targets that reach nobody free their entry at once.
  ClearReliableTable();
  SendReliableMessage(m.data(), 536, kTargetHost, 5, 1000, true, false);
  SendReliableMessage(m.data(), 536, 9, 5, 1000, true, false);
  // Slot 1 is the host's only other player, so the group target is now empty.
  gSessionPlayers[1].connected = 0;
  SendReliableMessage(m.data(), 536, kTargetOthers, 5, 1000, true, false);
  EXPECT_EQ(entriesInUse(), 0);
  // A single slot that is not connected yet waits for the resend pass.
  SendReliableMessage(m.data(), 536, 1, 5, 1000, true, false);
  // Slot 1 is still marked unconnected. Named as a single target it keeps its entry, while the
  // group send above let its entry go.
  EXPECT_EQ(entriesInUse(), 1);
}

TEST_F(ReliableDeliveryTest, LeavingTheChatPhaseReleasesItsMessagesOnly) {
  hostWith(2, kStateChatRoom);
  for (uint8_t type : {kMsgChatText, kMsgPlayerTable, kMsgRaceResults, kMsgMatchOver}) {
    Bytes m = buildFrame(type, 0, 0, 0);
    SendReliableMessage(m.data(), static_cast<uint16_t>(m.size()), 1, 5, 1000, true, false);
  }
  SetSessionState(kStateBrowsing);  // 5 -> 1
  int kept = 0;
  for (const ReliableEntry& e : gReliableEntries) {
    if (e.inUse == 0) continue;
    ++kept;
    EXPECT_TRUE(e.message[kFrameType] == kMsgRaceResults || e.message[kFrameType] == kMsgMatchOver);
  }
  // The loop above would also pass on an empty table; the count proves that both race messages
  // survived.
  EXPECT_EQ(kept, 2);
}

}  // namespace
