/*
 * Runs session tests over real loopback UDP sockets while the clock stays under the test's
 * control. SetUp clears the tables and opens the session socket; connect, hostWith and clientOf
 * then write players and addresses straight into the session's tables, with no join exchange. A
 * test sends built frames from a peer, calls pump to dispatch them, and reads the results from the
 * peers' sockets or from takeCalls. The recorded calls and the session state are globals shared
 * between cases, so TearDown has to undo what a case leaves behind.
 */
#include "tests/game/net/session_harness.h"

#include <cstring>
#include <memory>

#include "game/frontend/dialogs.h"
#include "game/net/reliable_delivery.h"
#include "game/net/session_bundles.h"
#include "game/net/session_dispatch.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_log.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/traffic_stats.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "platform/clock.h"

namespace {

std::vector<HandledCall> gHandledCalls;

// Copies the values out at the moment of the call, so later changes to the message buffer or the
// session state do not alter the record.
void noteHandled(const uint8_t* message, uint16_t, const SessionAddress& from) {
  gHandledCalls.push_back(HandledCall{message[kFrameType], gSessionState, message[kFrameSender], from});
}

}  // namespace

Bytes buildFrame(uint8_t type, uint8_t sender, uint8_t sequence, uint8_t target, bool reliable, int length) {
  const SessionMessageInfo* info = findSessionMessage(type);
  // A length of 0 or more wins over the table's size; a type the table lacks gets 8 bytes.
  const int size = length >= 0 ? length : (info != nullptr ? info->size : 8);
  // The buffer has at least 8 bytes while the header is written, and the resize at the end cuts it
  // back. A length of 5 thus yields 5 bytes whose length field also says 5.
  Bytes b(static_cast<size_t>(size < 8 ? 8 : size), 0);
  b[kFrameType] = type;
  writeLe16(b.data() + kFrameLength, static_cast<uint16_t>(size));
  b[kFrameSender] = sender;
  b[kFrameSequence] = sequence;
  b[kFrameTarget] = target;
  b[kFrameReliable] = reliable ? 1 : 0;
  // The resend fields need a frame of 12 bytes. Zero table values, or a type without an entry,
  // fall back to 5 transmissions 1000 ms apart.
  if (reliable && b.size() >= 12) {
    b[kReliableTransmissions] = info != nullptr && info->transmissions > 0 ? info->transmissions : 5;
    writeLe16(b.data() + kReliableInterval, info != nullptr && info->intervalMs > 0 ? info->intervalMs : 1000);
  }
  b.resize(static_cast<size_t>(size));
  return b;
}

Bytes buildBundle(const std::vector<Bytes>& inner, int count) {
  Bytes b(kBundleHeaderSize, 0);
  for (const Bytes& m : inner) b.insert(b.end(), m.begin(), m.end());
  b[kFrameType] = kMsgBundle;
  writeLe16(b.data() + kFrameLength, static_cast<uint16_t>(b.size()));
  // A bundle carries its message count in the sender byte. Passing count 5 with two inner messages
  // makes a bundle that claims more than it holds.
  b[kFrameSender] = static_cast<uint8_t>(count >= 0 ? count : static_cast<int>(inner.size()));
  return b;
}

SessionPeer::SessionPeer(uint8_t lastByte) {
  const uint32_t ip = 0x7F000000u | lastByte;
  EXPECT_TRUE(platform::udpCreate(&socket_));
  // Port 0 lets the system choose, so the real port is read back from the socket below.
  EXPECT_TRUE(platform::udpBind(&socket_, {ip, 0}));
  EXPECT_TRUE(platform::udpSetNonBlocking(&socket_));
  address_ = SessionAddress{kAddressFamilyIPv4, platform::udpLocalEndpoint(&socket_).port, ip};
}

SessionPeer::~SessionPeer() { platform::udpClose(&socket_); }

void SessionPeer::send(const Bytes& datagram) {
  // A failed ASSERT returns from send only; the calling test carries on, marked as failed.
  ASSERT_EQ(platform::udpSendTo(&socket_, datagram.data(), datagram.size(), {kLoopback, gSessionPort}),
            static_cast<int32_t>(datagram.size()));
}

std::vector<Bytes> SessionPeer::received() {
  std::vector<Bytes> all;
  // Larger than any UDP datagram can be, so nothing is cut off.
  Bytes buffer(70000);
  for (;;) {
    platform::UdpEndpoint from;
    const int32_t n = platform::udpReceiveFrom(&socket_, buffer.data(), buffer.size(), &from);
    // An empty datagram gives 0 and is kept as an empty entry; a negative result, as when nothing
    // is waiting, ends the loop.
    if (n < 0) break;
    all.emplace_back(buffer.begin(), buffer.begin() + n);
  }
  platform::udpClearError(&socket_);
  return all;
}

uint16_t freeLoopbackPort() {
  platform::UdpSocket s;
  platform::udpCreate(&s);
  platform::udpBind(&s, {kLoopback, 0});
  const uint16_t port = platform::udpLocalEndpoint(&s).port;
  platform::udpClose(&s);
  return port;
}

void SessionTest::SetUp() {
  platform::setManualClock(true);
  platform::resetClock();
  startTimer();
  gFrameTime = 0.0f;
  gMenuActive = 1;
  gDedicatedHost = 0;
  gRenderAnyway = 0;
  gIsSessionHost = 0;
  gOwnSessionSlot = -1;
  gHostSessionSlot = 0;
  gSessionState = kStateIdle;
  gGameSettings = GameSettings{};
  std::strcpy(gGameSettings.network_viewer_name, "WatcherRelay_5x1q4");
  gSessionRaceParams = RaceParams{};
  gSessionRaceParams.maxRacers = 8;
  gSessionBindAddress = kLoopback;
  gSessionPort = freeLoopbackPort();
  ResetSessionPlayerTable();
  ClearOutgoingQueues();
  ASSERT_TRUE(OpenSessionSocket());
  gHandledCalls.clear();
  gSessionHandledObserver = noteHandled;
  // The sink captures this fixture, so TearDown must remove it before the fixture is destroyed.
  setSessionLogSink([this](const std::string& line) { logLines_.push_back(line); });
}

void SessionTest::TearDown() {
  setSessionLogSink(nullptr);
  CloseSessionSocket();
  peers_.clear();
  ResetSessionPlayerTable();
  ClearReliableTable();
  ClearHeldRaceResults();
  ClearClientSessionFlags();  // a leave sent and confirmed here would end a later case's leaving screen at once
  closeCurrentDialog();       // a join failure a case raised (its dialog is the session's to free)
  gSessionState = kStateIdle;
  gIsSessionHost = 0;
  gOwnSessionSlot = -1;
  gSessionBindAddress = platform::kUdpAnyAddress;
  gSessionPort = kSessionPort;
  gSessionRaceParams = RaceParams{};
  gGameSettings = GameSettings{};
  gHandledCalls.clear();
  gSessionHandledObserver = nullptr;
  platform::setManualClock(false);
}

void SessionTest::setTime(double seconds) {
  const double now = platform::clockSeconds();
  // The clock moves only forward here: at 4 s, setTime(10) advances it by 6, while setTime(3) just
  // refreshes the frame time.
  if (seconds > now) platform::advanceClock(seconds - now);
  gFrameTime = elapsedSeconds();
}

SessionPeer& SessionTest::connect(int32_t slot, uint8_t lastByte) {
  // Peers are held by pointer, so a returned reference stays valid when the vector grows.
  peers_.push_back(std::make_unique<SessionPeer>(lastByte));
  SessionPeer& peer = *peers_.back();
  // Marks the slot connected without going through allocation, so playerCount is not raised.
  gSessionPlayers[slot].connected = 1;
  gSessionSlotMap[slot] = static_cast<uint8_t>(slot);
  std::snprintf(gSessionPlayers[slot].name, sizeof gSessionPlayers[slot].name, "Rider%d", slot);
  gPeerBlocks[slot].address = peer.address();
  return peer;
}

void SessionTest::hostWith(int clients, int32_t state) {
  gIsSessionHost = 1;
  gOwnSessionSlot = 0;
  gHostSessionSlot = 0;
  gSessionPlayers[0].connected = 1;
  gPeerBlocks[0].address = SessionAddress{kAddressFamilyIPv4, gSessionPort, 0};
  // Slot i uses last byte i + 1 and, if no peer was connected before, sits at peers_[i - 1].
  for (int i = 1; i <= clients; ++i) connect(i, static_cast<uint8_t>(1 + i));
  gSessionState = state;
  gChatPhase = state == kStateChatRoom ? 1 : 0;
}

void SessionTest::clientOf(int32_t ownSlot, int32_t state) {
  gIsSessionHost = 0;
  gOwnSessionSlot = static_cast<int16_t>(ownSlot);
  gHostSessionSlot = 0;
  connect(0, 2);
  // The client's own slot is connected without a peer, which leaves the host as peers_[0].
  gSessionPlayers[ownSlot].connected = 1;
  gSessionState = state;
}

void SessionTest::pump() { PumpSessionMessages(); }

std::vector<HandledCall> SessionTest::takeCalls() {
  std::vector<HandledCall> calls = gHandledCalls;
  gHandledCalls.clear();
  return calls;
}
