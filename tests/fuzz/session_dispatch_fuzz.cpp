// Fuzz entry point of the session's receive and dispatch: one datagram, sent over loopback from a
// chosen address into the session socket, received, checked, handed to the handler of the session state
// and (on the host) relayed. Input: byte 0 chooses the role (bit 0: host) and the state (the rest,
// modulo 9), byte 1 the source (0-3: the address of slot 0-3, otherwise a stranger); the rest is the
// datagram. Every handler call must be one that the state acts on, for a message at least its
// type's size that came from where its type may come from.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "game/net/reliable_delivery.h"
#include "game/net/session_bundles.h"
#include "game/net/session_dispatch.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_log.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "platform/udp.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;
constexpr int kPeers = 5;  // slots 0-3, then the stranger

// What the dispatcher handed to a handler.
struct Handled {
  uint8_t type;
};
std::vector<Handled> gHandled;

platform::UdpSocket gPeers[kPeers];
SessionAddress gPeerAddresses[kPeers];

bool setUp() {
  setSessionLogSink([](const std::string&) {});
  gSessionHandledObserver = [](const uint8_t* message, uint16_t, const SessionAddress&) {
    gHandled.push_back(Handled{message[kFrameType]});
  };
  gSessionBindAddress = kLoopback;
  gSessionPort = 0;  // the system picks
  if (!OpenSessionSocket()) __builtin_trap();
  gSessionPort = platform::udpLocalEndpoint(&gSessionSocket).port;
  for (int i = 0; i < kPeers; ++i) {
    const uint32_t ip = kLoopback + 1 + static_cast<uint32_t>(i);
    platform::udpCreate(&gPeers[i]);
    platform::udpBind(&gPeers[i], {ip, 0});
    platform::udpSetNonBlocking(&gPeers[i]);
    gPeerAddresses[i] = SessionAddress{kAddressFamilyIPv4, platform::udpLocalEndpoint(&gPeers[i]).port, ip};
  }
  return true;
}

void drainPeers() {
  static uint8_t buffer[70000];
  for (auto& peer : gPeers) {
    platform::UdpEndpoint from;
    while (platform::udpReceiveFrom(&peer, buffer, sizeof buffer, &from) >= 0) {
    }
    platform::udpClearError(&peer);
  }
}

void prepareSession(bool host, int32_t state) {
  ResetSessionPlayerTable();
  ClearReliableTable();
  ClearDuplicateTable();
  ClearOutgoingQueues();
  gSessionRaceParams.maxRacers = 8;
  gIsSessionHost = host ? 1 : 0;
  gOwnSessionSlot = host ? 0 : 2;
  gHostSessionSlot = 0;
  for (int slot = 0; slot < 4; ++slot) {
    gSessionPlayers[slot].connected = 1;
    gPeerBlocks[slot].address = gPeerAddresses[slot];
  }
  if (host) gPeerBlocks[0].address = SessionAddress{kAddressFamilyIPv4, gSessionPort, 0};
  gSessionState = state;
  gChatPhase = state == kStateChatRoom ? 1 : 0;
  gHandled.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  (void)ready;
  if (size < 2) return 0;
  const bool host = (data[0] & 1) != 0;
  const int32_t state = (data[0] >> 1) % 9;
  const int source = data[1] < 4 ? data[1] : 4;
  const uint8_t* datagram = data + 2;
  const size_t length = size - 2;
  if (length > 65507) return 0;
  prepareSession(host, state);
  if (platform::udpSendTo(&gPeers[source], datagram, length, {kLoopback, gSessionPort}) < 0) return 0;
  PumpSessionMessages();
  for (const Handled& call : gHandled) {
    const SessionMessageInfo* info = findSessionMessage(call.type);
    if (info == nullptr) __builtin_trap();
    const bool inBundle = length >= 1 && datagram[0] == kMsgBundle;
    if (!stateActsOn(*info, inBundle ? kStateRacing : state)) __builtin_trap();
    if (host && (info->senders & kSentByClient) == 0) __builtin_trap();
    const bool fromAnywhere = host ? (call.type == kMsgJoinRequest || call.type == kMsgLeaveRequest ||
                                      call.type == kMsgLanQuery || call.type == kMsgPing ||
                                      call.type == kMsgJoinRequestWithPassword)
                                   : (call.type == kMsgLanInfo || call.type == kMsgPingAnswer ||
                                      call.type == kMsgLanInfoWithFlags || call.type == kMsgRiderState);
    if (!fromAnywhere && source == 4) __builtin_trap();
  }
  if (length < kFrameHeaderSize && !gHandled.empty()) __builtin_trap();
  drainPeers();
  return 0;
}
