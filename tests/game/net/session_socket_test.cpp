// The session socket: opening and its ports, plain sends by target code, receiving and draining,
// peer addresses.
#include "game/net/session_socket.h"

#include <cstring>

#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/traffic_stats.h"
#include "game/settings/startup_flags.h"
#include "tests/game/net/session_harness.h"

namespace {

using SessionSocketTest = SessionTest;

// A host without the race view searches its five ports. The test holds the first two on every
// address, so it runs under the fixed-port lock.
TEST(FixedPortSessionSocketTest, HostWithoutViewTakesTheFirstFreeOfItsPorts) {
  // Holding the first two ports on every address forces the search on to the third, 12411.
  platform::UdpSocket held[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(platform::udpCreate(&held[i]));
    ASSERT_TRUE(platform::udpBind(&held[i], {platform::kUdpAnyAddress, kHostWithoutViewPorts[i]}));
  }
  // This test does not use the fixture, so it sets the flags, address and port itself and resets
  // the flags at the end.
  gDedicatedHost = 1;
  gRenderAnyway = 0;
  gSessionBindAddress = platform::kUdpAnyAddress;
  gSessionPort = kSessionPort;
  EXPECT_TRUE(OpenSessionSocket());
  // The search writes the port it found back to gSessionPort, so other code that reads it gets the
  // bound port.
  EXPECT_EQ(gSessionPort, 12411);
  EXPECT_EQ(platform::udpLocalEndpoint(&gSessionSocket).port, 12411);
  CloseSessionSocket();

  // A host that keeps the race view binds the session port itself.
  gRenderAnyway = 1;
  // The search above left 12411 here, so the session port has to be restored before the second
  // opening.
  gSessionPort = kSessionPort;
  EXPECT_TRUE(OpenSessionSocket());
  EXPECT_EQ(platform::udpLocalEndpoint(&gSessionSocket).port, kSessionPort);
  CloseSessionSocket();
  gDedicatedHost = 0;
  gRenderAnyway = 0;
  for (auto& s : held) platform::udpClose(&s);
}

TEST_F(SessionSocketTest, OpeningFailsWhenThePortIsHeld) {
  const uint16_t port = gSessionPort;
  // The fixture's own socket holds this port and must let go before the test can occupy it.
  CloseSessionSocket();
  platform::UdpSocket held;
  ASSERT_TRUE(platform::udpCreate(&held));
  ASSERT_TRUE(platform::udpBind(&held, {kLoopback, port}));
  EXPECT_FALSE(OpenSessionSocket());
  platform::udpClose(&held);
  // A failed opening does not block a later one: once the port is free, the same call succeeds.
  EXPECT_TRUE(OpenSessionSocket());
}

TEST_F(SessionSocketTest, HostSendsByTargetCode) {
  hostWith(3, 5);
  // Slot 3 keeps its peer and address, so a frame sent to it by mistake would show up in that
  // peer's socket.
  gSessionPlayers[3].connected = 0;
  gSessionPlayers[3].reserved = 1;  // reserved, not connected
  Bytes m = buildFrame(kMsgStartSignal, 0, 0, 0);
  const uint8_t before = gSendSequence;

  // None of these four sends has a destination on a host: two name the host itself, 99 is no slot,
  // and slot 3 is only reserved. They must not use up a sequence number either.
  SendSessionMessage(m.data(), 12, kTargetHost, false);
  SendSessionMessage(m.data(), 12, kTargetHostToo, false);
  SendSessionMessage(m.data(), 12, 99, false);
  SendSessionMessage(m.data(), 12, 3, false);  // reserved: not without includeReserved
  for (auto& p : peers_) EXPECT_TRUE(p->received().empty());
  EXPECT_EQ(gSendSequence, before);

  SendSessionMessage(m.data(), 12, kTargetEveryone, false);
  // gSendSequence holds the last number used, so after the group send it is the one in every copy.
  const uint8_t groupSequence = gSendSequence;
  EXPECT_EQ(groupSequence, static_cast<uint8_t>(before + 1));
  for (int slot = 1; slot <= 3; ++slot) {
    const auto got = peers_[slot - 1]->received();
    if (slot == 3) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << slot;
    EXPECT_EQ(got[0][kFrameTarget], slot);           // each copy names its slot
    EXPECT_EQ(got[0][kFrameSequence], groupSequence);  // one sequence for the group
    EXPECT_EQ(frameLength(got[0].data()), 12);
    EXPECT_EQ(got[0][kFrameReliable], 0);
  }

  SendSessionMessage(m.data(), 12, kTargetOthers, true);  // reserved slots included
  // Slot 3 is peers_[2]; including reserved slots is what lets this copy through.
  EXPECT_EQ(peers_[2]->received().size(), 1u);
  SendSessionMessage(m.data(), 12, 2, false);  // one slot: its own sequence
  const auto single = peers_[1]->received();
  // Slot 2's peer was last read before the send to the others, so it holds that copy and the
  // single one.
  EXPECT_EQ(single.size(), 2u);
  // The group send took before + 1, the send to the others before + 2, and this one before + 3.
  EXPECT_EQ(single.back()[kFrameSequence], static_cast<uint8_t>(before + 3));
  EXPECT_EQ(single.back()[kFrameTarget], 2);
}

TEST_F(SessionSocketTest, ClientSendsEverythingToTheHostWithItsTarget) {
  clientOf(1, 5);
  SessionPeer& host = *peers_[0];
  Bytes m = buildFrame(kMsgChatText, 1, 0, 0);
  // The datagram goes to the host although the target is slot 3; the target byte keeps the 3 so
  // the host can tell whom it is for.
  SendSessionMessage(m.data(), 76, 3, false);
  auto got = host.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][kFrameTarget], 3);
  EXPECT_EQ(got[0][kFrameSequence], gSendSequence);

  // A resend keeps sequence and reliable byte, and names the host's slot.
  m[kFrameSequence] = 77;
  m[kFrameReliable] = 1;
  // Unlike a first send, this must not stamp a new sequence or clear the reliable byte. The target
  // code is replaced by 0, the host's slot.
  ResendSessionMessage(m.data(), 76, kTargetOthers, false);
  got = host.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][kFrameSequence], 77);
  EXPECT_EQ(got[0][kFrameReliable], 1);
  EXPECT_EQ(got[0][kFrameTarget], 0);
}

TEST_F(SessionSocketTest, TheSequenceWrapsFrom255To0) {
  clientOf(1, 5);
  // The number is raised before it is stamped, so 254 makes the first frame 255 and the byte then
  // wraps to 0.
  gSendSequence = 254;
  Bytes m = buildFrame(kMsgReadyReport, 1, 0, 0);
  for (int i = 0; i < 3; ++i) SendSessionMessage(m.data(), 12, kTargetHost, false);
  const auto got = peers_[0]->received();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0][kFrameSequence], 255);
  EXPECT_EQ(got[1][kFrameSequence], 0);
  EXPECT_EQ(got[2][kFrameSequence], 1);
}

TEST_F(SessionSocketTest, ReceivingDropsShortAndOversizedDatagramsAndCountsTheRest) {
  // This peer is not entered in any slot, so receiving is checked for a sender the table does not
  // know.
  SessionPeer peer(2);
  peer.send(Bytes(7, 1));
  peer.send(Bytes(kSessionBufferSize + 1, 1));
  peer.send(Bytes(0));
  const Bytes whole = buildFrame(kMsgPing, 0, 0, kTargetHost);
  peer.send(whole);
  // Taken after sending but before the first receive, so the difference covers the three dropped
  // datagrams as well as the good one.
  const uint32_t before = gTrafficStats.receivedTotal;
  SessionAddress from;
  uint16_t length = 0;
  uint8_t* m = nullptr;
  // Up to ten null results are tolerated, so the test does not depend on how many calls the
  // dropped datagrams take.
  int nulls = 0;
  while ((m = ReceiveSessionMessage(&from, &length)) == nullptr && nulls < 10) ++nulls;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(length, whole.size());
  EXPECT_TRUE(SameAddress(from, peer.address()));
  EXPECT_EQ(std::memcmp(m, whole.data(), whole.size()), 0);
  // Each counted datagram adds 32 bytes to its own length. The dropped ones add nothing, or the
  // difference would be larger.
  EXPECT_EQ(gTrafficStats.receivedTotal - before, whole.size() + 32);
  EXPECT_EQ(ReceiveSessionMessage(&from, &length), nullptr);
  EXPECT_EQ(platform::udpLastError(&gSessionSocket), platform::kUdpNoError);

  for (int i = 0; i < 5; ++i) peer.send(whole);
  // An odd datagram in the middle: a drain that stopped at it would leave the last frame for the
  // receive below.
  peer.send(Bytes(5000, 2));
  peer.send(whole);
  DrainSessionSocket();
  EXPECT_EQ(ReceiveSessionMessage(&from, &length), nullptr);
}

TEST_F(SessionSocketTest, PeerAddressesOnlyForSlotsZeroToTen) {
  for (int32_t slot : {-1, 11, 255, 1000}) EXPECT_FALSE(SetPeerAddress(kLoopback, 5, slot)) << slot;
  EXPECT_TRUE(SetPeerAddress(0x0A000001u, 12400, 10));
  EXPECT_EQ(gPeerBlocks[10].address.ip, 0x0A000001u);
  EXPECT_EQ(gPeerBlocks[10].address.port, 12400);
  EXPECT_TRUE(SameAddress(gPeerBlocks[10].address, SessionAddress{0, 12400, 0x0A000001u}));  // family ignored
  EXPECT_FALSE(SameAddress(gPeerBlocks[10].address, SessionAddress{2, 12401, 0x0A000001u}));
  ClearPeerAddress(10);
  EXPECT_EQ(gPeerBlocks[10].address.ip, 0u);
  ClearPeerAddress(-1);  // ignored

  uint8_t bytes[16];
  writeSessionAddress(SessionAddress{2, 12400, 0xC0A80001u}, bytes);
  // The family is stored low byte first, the port and address high byte first: 12400 is 0x3070,
  // hence 0x30, 0x70. The buffer starts uninitialised, so the comparison also proves that the
  // eight trailing zeros are written.
  const uint8_t expected[16] = {2, 0, 0x30, 0x70, 192, 168, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
  const SessionAddress back = readSessionAddress(bytes);
  EXPECT_EQ(back.family, 2);
  EXPECT_EQ(back.port, 12400);
  EXPECT_EQ(back.ip, 0xC0A80001u);
}

TEST_F(SessionSocketTest, AFailedHostSendIsReportedAndTheNextDestinationTried) {
  hostWith(2, 5);
  // Slot 1 comes first in the group, so its failure would keep slot 2 from being served if the
  // loop gave up.
  gPeerBlocks[1].address = SessionAddress{2, 0, 0};  // port 0: the system refuses the send
  Bytes m = buildFrame(kMsgStartSignal, 0, 0, 0);
  testing::internal::CaptureStdout();
  SendSessionMessage(m.data(), 12, kTargetOthers, false);
  const std::string out = testing::internal::GetCapturedStdout();
  // An exact match: the failure is printed once, and the send that succeeds prints nothing.
  EXPECT_EQ(out, "Message sending failed\n");
  EXPECT_EQ(peers_[1]->received().size(), 1u);
}

}  // namespace
