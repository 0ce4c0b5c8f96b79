// Fuzz entry point of the network race's message handlers: rider states, game events and standings.
// Byte 0 chooses the message (modulo 5: 0 rider state, 1 event from the host, 2 event to the host,
// 3 standings, 4 chat line); the rest is the message, whose type and length bytes are set to a whole
// message of that type, as the dispatcher hands on. A rider state is applied to a remote racer, whose
// history must stay finite and within the speed and acceleration limits; stored names and lines must
// stay terminated.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/net/chat_wire.h"
#include "game/net/event_wire.h"
#include "game/net/rider_state_wire.h"
#include "game/net/session_frame.h"
#include "game/net/standings_wire.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/message_lines.h"
#include "game/racer/game_object.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"

namespace {

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

GameObject gRemote;
GameObject gLocal;
float gClock = 0.0f;

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  initGameEventPools();
  gRemote.slot = 2;
  gRemote.kind = kRacerNetwork;
  gLocal.slot = 1;
  gRemote.next = &gLocal;
  gPlayerList = &gRemote;
  gLocalPlayer = &gLocal;
  gOwnSessionSlot = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  setUp();
  static const uint8_t types[5] = {kMsgRiderState, kMsgGameEventToAll, kMsgShortEventToHost, kMsgRaceStandings,
                                   kMsgChatText};
  const uint8_t type = types[data[0] % 5];
  const SessionMessageInfo& info = *findSessionMessage(type);
  std::vector<uint8_t> m(data + 1, data + size);
  if (m.size() < info.size) m.resize(info.size, 0);
  m[kFrameType] = type;
  setFrameLength(m.data(), static_cast<uint16_t>(m.size()));
  gClock += 0.01f;
  gFrameTime = gClock;
  const SessionAddress from{};
  switch (data[0] % 5) {
    case 0: {
      gIsSessionHost = data[0] & 0x10 ? 1 : 0;
      m[kFrameSender] = static_cast<uint8_t>(m[kFrameSender] % 4);
      ApplyRemoteRiderState(m.data(), from);
      const RiderStateHistory& h = gRemote.net.history;
      for (int i = 0; i < 3; ++i) {
        if (!finite(h.velocities[i]) || !finite(h.accelerations[i]) || !finite(h.angularRates[i])) __builtin_trap();
        if (length(h.velocities[i]) > 5278.0f || length(h.accelerations[i]) > 2020.0f) __builtin_trap();
      }
      if (!finite(h.positions[3])) __builtin_trap();
      break;
    }
    case 1:
      gIsSessionHost = 0;
      HandleEventFromHost(m.data(), from);
      break;
    case 2:
      gIsSessionHost = 1;
      m[kFrameSender] = static_cast<uint8_t>(m[kFrameSender] % 8);
      HandleEventToHost(m.data(), from);
      break;
    case 3:
      gIsSessionHost = 0;
      HandleRaceStandings(m.data(), from);
      for (const char* name : gReceivedStandings.names) {
        if (strnlen(name, kStandingsNameSize) >= kStandingsNameSize) __builtin_trap();
      }
      if (strnlen(gReceivedStandings.venue, kStandingsNameSize) >= kStandingsNameSize) __builtin_trap();
      break;
    default:
      HandleChatText(m.data(), from);
      for (int i = 0; i < gReceivedChat.count; ++i) {
        if (strnlen(gReceivedChat.lines[i].text, 64) >= 64) __builtin_trap();
        if (strnlen(gReceivedChat.lines[i].senderName, 17) >= 17) __builtin_trap();
      }
      if (gReceivedChat.count > kReceivedChatCapacity) __builtin_trap();
      gReceivedChat.count = data[0] & 0x20 ? 0 : gReceivedChat.count;
      break;
  }
  // Keep the pool from running dry over a long run.
  if (freeGameEventCount() < 100) resetGameEvents();
  return 0;
}
