// Fuzz entry point of the clients' lobby message handlers: the first byte picks the message type
// (roster, settings, player table, host information, results, standings), the rest is its body, cut
// or padded with zeros to the type's size as the dispatcher hands it on. Whatever arrives, the table
// must stay within its value ranges and every text terminated.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/net/lobby_messages.h"
#include "game/net/race_results.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"

namespace {

constexpr uint8_t kTypes[] = {kMsgRaceRoster, kMsgSessionSettings, kMsgPlayerTable, kMsgHostInfo,
                              kMsgRaceResults, kMsgLongResults115, kMsgResultsUnsent25};

bool terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t type = kTypes[data[0] % sizeof kTypes];
  const SessionMessageInfo& info = *findSessionMessage(type);
  std::vector<uint8_t> m(info.size, 0);
  std::memcpy(m.data(), data + 1, std::min(size - 1, m.size()));
  m[kFrameType] = type;
  gIsSessionHost = 0;
  gOwnSessionSlot = static_cast<int16_t>(data[0] % 11);
  const SessionAddress host{};
  switch (type) {
    case kMsgRaceRoster: HandleRaceSetup(m.data(), host); break;
    case kMsgSessionSettings: HandleSessionSettings(m.data(), host); break;
    case kMsgPlayerTable: HandlePlayerList(m.data(), host); break;
    case kMsgHostInfo: HandlePlayerStatus(m.data(), host); break;
    default: HandleRaceResults(m.data(), host); break;
  }
  for (int s = 0; s < kSessionSlots; ++s) {
    const SessionPlayer& p = gSessionPlayers[s];
    if (!terminated(p.name, sizeof p.name) || p.status > 5 || p.teamIndex > 10 || p.teamIndexCopy > 10 ||
        p.sledModel > 2 || p.connected > 1) {
      __builtin_trap();
    }
    if (p.peerAddress.ip != 0 && !usablePeerAddress(p.peerAddress)) __builtin_trap();
  }
  if (gRaceResults.racerCount > kResultRows || gPlayerStandings.rowCount > kResultRows ||
      gTeamStandings.rowCount > kResultRows) {
    __builtin_trap();
  }
  for (const RaceResultEntry& e : gRaceResults.rows) {
    if (!terminated(e.name, sizeof e.name) || !terminated(e.rankText, sizeof e.rankText)) __builtin_trap();
  }
  if (!terminated(gSessionRaceParams.venue, sizeof gSessionRaceParams.venue)) __builtin_trap();
  return 0;
}
