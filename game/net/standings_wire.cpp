/*
 * Carries the running order of a race from the host to the players holding reserved slots. On the
 * host, SendRaceStandings throttles by frame time, has buildRaceStandingsMessage fill one
 * fixed-size message, and sends that same message to each reserved slot. On a client,
 * HandleRaceStandings unpacks it into gReceivedStandings. Both directions share the offset
 * constants and copyName, so a layout change must be made once there and in the size constant.
 */
#include "game/net/standings_wire.h"

#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/game_clock.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/rider_state.h"

ReceivedStandings gReceivedStandings;
float gLastStandingsSendTime = -1000.0f;

namespace {

constexpr size_t kVenueAt = 8;
constexpr size_t kNamesAt = 25;
constexpr size_t kScoresAt = 164;
constexpr size_t kProgressAt = 196;
constexpr size_t kLapsAt = 204;
constexpr size_t kRaceTimeAt = 212;

// Copies at most 16 characters, stopping early at a NUL or after `available` bytes, then zeroes
// the rest of the 17, so the result is terminated even when the source is not.
void copyName(char* to, const char* from, size_t available) {
  size_t n = 0;
  while (n < kStandingsNameSize - 1 && n < available && from[n] != '\0') {
    to[n] = from[n];
    ++n;
  }
  std::memset(to + n, 0, kStandingsNameSize - n);
}

}  // namespace

void buildRaceStandingsMessage(uint8_t message[kStandingsMessageSize]) {
  std::memset(message, 0, kStandingsMessageSize);
  message[kFrameType] = kMsgRaceStandings;
  setFrameLength(message, static_cast<uint16_t>(kStandingsMessageSize));
  message[kFrameSender] = static_cast<uint8_t>(gOwnSessionSlot);
  copyName(reinterpret_cast<char*>(message + kVenueAt), gSessionRaceParams.venue, sizeof gSessionRaceParams.venue);
  // Converting a negative float to unsigned is undefined, hence the guard. The fraction is cut:
  // 12.34 s becomes 123 and is read back as 12.3.
  const uint32_t tenths = gGameClock > 0.0f ? static_cast<uint32_t>(gGameClock * 10.0f) : 0u;
  writeLe32(message + kRaceTimeAt, tenths);
  // A racer who left the race (out of the racer list, not finished) is no longer in it.
  auto nextStanding = [](const GameObject* r) {
    while (r != nullptr && r->finished == 0 && !racerInList(gPlayerList, r)) r = r->orderNext;
    return r;
  };
  const GameObject* r = nextStanding(gRaceOrder);
  for (int32_t row = 0; row < kStandingsRows; ++row) {
    if (r == nullptr) {
      // Zero is a valid score, so the cleared message alone could not mark a row as empty.
      writeLe32(message + kScoresAt + 4 * row, static_cast<uint32_t>(-1));
      continue;
    }
    copyName(reinterpret_cast<char*>(message + kNamesAt + kStandingsNameSize * row), r->name, sizeof r->name);
    writeLe32(message + kScoresAt + 4 * row, static_cast<uint32_t>(riderStuntScore(r)));
    message[kProgressAt + row] = static_cast<uint8_t>(r->nextGate);
    message[kLapsAt + row] = static_cast<uint8_t>(r->laps + 1);
    r = nextStanding(r->orderNext);
  }
}

void SendRaceStandings() {
  if (gIsSessionHost == 0 || gSessionState != kStateRacing || gRace.preStart != 0) return;
  // The frame clock restarts with every race: a last send "in the future" belongs to an earlier one.
  if (gFrameTime >= gLastStandingsSendTime && gFrameTime - gLastStandingsSendTime < kStandingsInterval) return;
  // Stamped even if no slot is reserved, so a player reserved just afterwards can wait nearly 10
  // s.
  gLastStandingsSendTime = gFrameTime;
  uint8_t message[kStandingsMessageSize];
  buildRaceStandingsMessage(message);
  for (int32_t slot = 0; slot < kRacerSessionSlots; ++slot) {
    if (gSessionPlayers[slot].reserved == 0) continue;
    SendSessionMessage(message, static_cast<uint16_t>(kStandingsMessageSize), slot, true);
  }
}

void HandleRaceStandings(const uint8_t* message, const SessionAddress&) {
  if (gIsSessionHost != 0) return;
  ReceivedStandings& s = gReceivedStandings;
  s.received = 1;
  for (int32_t row = 0; row < kStandingsRows; ++row) {
    s.scores[row] = static_cast<int32_t>(readLe32(message + kScoresAt + 4 * row));
    // For an empty row only the name is kept; score, progress and lap are still overwritten.
    if (s.scores[row] >= 0) {
      copyName(s.names[row], reinterpret_cast<const char*>(message + kNamesAt + kStandingsNameSize * row),
               kStandingsNameSize);
    }
    s.progress[row] = message[kProgressAt + row];
    s.laps[row] = message[kLapsAt + row];
  }
  copyName(s.venue, reinterpret_cast<const char*>(message + kVenueAt), kStandingsNameSize);
  s.raceTime = static_cast<float>(readLe32(message + kRaceTimeAt)) / 10.0f;
  // Receiver's own frame clock, not the host's race time.
  s.receivedAt = gFrameTime;
}
