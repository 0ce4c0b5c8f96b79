// Fuzz entry point of the join, leave, status, LAN and ping handling: the first byte picks the role
// (host or client), the state and the message type; the rest is the message, cut or padded to the
// type's size. The session socket is open on loopback, so answers really go out (to the fuzzer's own
// address). The player table must stay consistent: never connected and reserved at once, the joined
// count equal to the connected racers, every name terminated, the LAN list within its bound.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/net/join_exchanges.h"
#include "game/net/lan_discovery.h"
#include "game/net/session_frame.h"
#include "game/net/session_log.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"
#include "platform/udp.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;
constexpr uint8_t kTypes[] = {kMsgJoinRequest, kMsgJoinRequestWithPassword, kMsgJoinAnswer, kMsgLeaveRequest,
                              kMsgPlayerStatusReport, kMsgLanQuery, kMsgLanInfo, kMsgLanInfoWithFlags,
                              kMsgPing, kMsgPingAnswer, kMsgHostAbandon, kMsgStatusAnswer};

bool setUp() {
  setSessionLogSink([](const std::string&) {});
  gSessionBindAddress = kLoopback;
  gSessionPort = 0;
  if (!OpenSessionSocket()) __builtin_trap();
  gSessionPort = platform::udpLocalEndpoint(&gSessionSocket).port;
  gSessionRaceParams.maxRacers = 8;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  (void)ready;
  if (size < 2) return 0;
  const bool host = (data[0] & 1) != 0;
  const int32_t state = 1 + ((data[0] >> 1) % 7);
  const uint8_t type = kTypes[data[1] % sizeof kTypes];
  const SessionMessageInfo& info = *findSessionMessage(type);
  std::vector<uint8_t> m(info.size, 0);
  std::memcpy(m.data(), data + 2, std::min(size - 2, m.size()));
  m[kFrameType] = type;
  gIsSessionHost = host ? 1 : 0;
  gOwnSessionSlot = host ? 0 : 3;
  gSessionState = state;
  // Four source addresses, so that several slots fill; nothing listens there.
  const SessionAddress from{kAddressFamilyIPv4, 40000, kLoopback + 1 + ((data[0] >> 4) & 3)};
  switch (type) {
    case kMsgJoinRequest: HandleJoinRequest(m.data(), from, false); break;
    case kMsgJoinRequestWithPassword: HandleJoinRequest(m.data(), from, true); break;
    case kMsgJoinAnswer: HandleJoinAnswer(m.data(), from); break;
    case kMsgLeaveRequest: HandleLeaveRequest(m.data(), from); break;
    case kMsgPlayerStatusReport: HandlePlayerStatusReport(m.data(), from); break;
    case kMsgLanQuery: HandleLanQuery(m.data(), from); break;
    case kMsgLanInfo: HandleLanInfo(m.data(), from, false); break;
    case kMsgLanInfoWithFlags: HandleLanInfo(m.data(), from, true); break;
    case kMsgPing: AnswerPing(m.data(), from); break;
    case kMsgPingAnswer: HandlePingAnswer(m.data(), from); break;
    case kMsgHostAbandon: HandleHostAbandon(m.data(), from); break;
    default: HandleStatusAnswer(m.data(), from); break;
  }
  DrainSessionSocket();
  int connected = 0;
  for (int s = 0; s < kSessionSlots; ++s) {
    const SessionPlayer& p = gSessionPlayers[s];
    if (p.connected != 0 && p.reserved != 0) __builtin_trap();
    if (std::memchr(p.name, 0, sizeof p.name) == nullptr || std::memchr(p.title, 0, sizeof p.title) == nullptr ||
        std::memchr(p.onlineUserKey, 0, sizeof p.onlineUserKey) == nullptr) {
      __builtin_trap();
    }
    if (s < 8 && p.connected != 0) ++connected;
    if (p.status > 5 || p.sledModel > 2) __builtin_trap();
  }
  if (connected != gSessionRaceParams.playerCount) __builtin_trap();
  if (gOwnSessionSlot > 10 || LanServerCount() > kLanServerListCapacity) __builtin_trap();
  if (LanServerCount() > 32) FreeLanServerList();
  if (connected > 6) ResetSessionPlayerTable();
  return 0;
}
