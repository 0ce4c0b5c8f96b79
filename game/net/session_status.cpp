/*
 * Turns the live session and race globals into plain text lines for the host's operator. One
 * function describes how the session can be found, and the other builds the full report from top
 * to bottom: session, race settings, player count, players and, if a race is running, the racers
 * in order. Both only read state, so each call is a snapshot of that moment. The report reaches
 * its reader through a shell hook, which has to be installed first.
 */
#include "game/net/session_status.h"

#include <cstdio>
#include <cstring>

#include "engine/base/game_clock.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_kind.h"
#include "game/net/master_server.h"
#include "game/net/online_endpoints.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/shell_hooks.h"
#include "game/sim/rider_state.h"

namespace {

const char* stateName(int32_t state) {
  switch (state) {
    case kStateIdle: return "idle";
    case kStateBrowsing: return "browsing";
    case kStateJoining: return "joining";
    case kStateLeaving: return "leaving";
    case kStateWaitingForMatch: return "waiting for the race to end";
    case kStateChatRoom: return "chat room";
    case kStateLoading: return "loading the race";
    case kStateRacing: return "racing";
    case kStateHostClosing: return "closing";
    default: return "unknown";
  }
}

const char* playerStatusName(uint8_t status) {
  switch (status) {
    case kPlayerReady: return "ready";
    case kPlayerNotReady: return "not ready";
    case kPlayerVenueMissing: return "venue missing";
    case kPlayerVenueNotDownloaded: return "venue not downloaded";
    case kPlayerVenueNotActive: return "venue not enabled";
    case kPlayerAbandoned: return "abandoned";
    default: return "status ?";
  }
}

std::string masterText() {
  const OnlineEndpoint& m = onlineEndpoints().masterServer;
  return m.host + ":" + std::to_string(m.port);
}

// Formats one number into a 64-byte buffer. A longer result is cut off, so the pattern should stay
// short and take exactly one double.
std::string format(const char* pattern, double a) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a);
  return text;
}

std::string raceLine() {
  const RaceParams& p = gSessionRaceParams;
  std::string line = std::string("race: ") + p.venue + ", ";
  // Style 0 is described by its laps and any other style as a stunt contest. A stunt contest shows
  // its score limit choice when that is not zero, and otherwise its time limit, so choice 0 with a
  // limit of 120 reads "time limit 120 s".
  if (p.raceStyle == 0) {
    line += std::to_string(p.laps) + (p.laps == 1 ? " lap" : " laps");
  } else {
    line += "stunt contest, " + (p.scoreLimitChoice != 0 ? "score limit choice " + std::to_string(p.scoreLimitChoice)
                                                          : "time limit " + std::to_string(p.timeLimit) + " s");
  }
  line += ", at most " + std::to_string(p.maxRacers) + " players";
  return line;
}

void addRunningRace(std::vector<std::string>& lines) {
  if (gRaceRunning == 0) return;
  std::string line = "race under way: ";
  // The order of these tests matters: the start line wins over the clock, and a negative clock
  // means the countdown. At -2.5 the line reads "countdown, race clock -2.5 s".
  if (gRace.preStart != 0) {
    line += "waiting on the start line";
  } else if (gGameClock < 0.0f) {
    line += format("countdown, race clock %.1f s", gGameClock);
  } else if (gRace.raceOver != 0) {
    line += "over";
  } else {
    line += format("race clock %.1f s", gGameClock);
  }
  lines.push_back(line);
  int32_t place = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
    const bool racing = racerInList(gPlayerList, r);
    std::string row = "  " + std::to_string(++place) + ". " + r->name + ": ";
    // A finish is tested before membership of the player list, so a racer who finished and is no
    // longer in the list still shows the finish time.
    if (r->finished != 0) {
      row += format("finished at %.2f s", r->lastGateTime);
    } else if (!racing) {
      row += "left the race";
    } else if (gRaceStyle != 0) {
      row += "stunt score " + std::to_string(riderStuntScore(r));
    } else {
      // The stored lap count starts at 0, so one is added for display: laps 0 is shown as "lap 1".
      row += "lap " + std::to_string(r->laps + 1) + ", next checkpoint " + std::to_string(r->nextGate);
    }
    lines.push_back(row);
  }
}

}  // namespace

std::string hostSessionKindLine() {
  const std::string port = std::to_string(gSessionPort);
  if (IsLanGame()) return "LAN session on port " + port + ": players on this network find it on their LAN list";
  std::string line = "Internet session on port " + port + ": ";
  if (gMasterServer.registered != 0) {
    line += "listed by the master server at " + masterText();
  } else {
    line += "the master server at " + masterText() + " did not answer, so no Internet list shows it";
  }
  line += "; an Internet session is never on a LAN list (host_type 1 in " + gConfigName +
          ".cfg hosts a LAN session)";
  return line;
}

std::vector<std::string> sessionStatusLines() {
  std::vector<std::string> lines;
  // Only a host that is not idle gets the full report. A client gets the single "none" line, with
  // its current state in brackets.
  if (gIsSessionHost == 0 || gSessionState == kStateIdle) {
    lines.push_back(std::string("network session: none (") + stateName(gSessionState) + ")");
    return lines;
  }
  std::string session = std::string("network session: ") + stateName(gSessionState) + ", " +
                        (IsLanGame() ? "LAN" : "Internet") + " on port " + std::to_string(gSessionPort);
  if (!IsLanGame()) session += gMasterServer.registered != 0 ? ", listed by the master server" : ", not listed";
  lines.push_back(session);
  lines.push_back(raceLine());
  int32_t players = 0;
  for (int32_t slot = 0; slot < kRacerSessionSlots; ++slot) {
    const SessionPlayer& p = gSessionPlayers[slot];
    // A reserved slot is listed although its player is not connected, and it also adds to the
    // player count.
    if (p.connected == 0 && p.reserved == 0) continue;
    ++players;
    std::string row = "  slot " + std::to_string(slot) + ": " + p.name + ", ";
    // Being reserved takes precedence over the stored status, which is not shown for such a
    // player.
    row += p.reserved != 0 ? "waiting for the race to end" : playerStatusName(p.status);
    // A ping of 0 is left out of the row.
    if (p.pingMs != 0) row += ", ping " + std::to_string(p.pingMs) + " ms";
    lines.push_back(row);
  }
  // The count is known only after the loop, so its line is inserted afterwards. Index 2 places it
  // right behind the session and race lines, which are both added before the loop; a new line
  // above them would need this index changed.
  lines.insert(lines.begin() + 2, "session players: " + std::to_string(players));
  addRunningRace(lines);
  return lines;
}

void installSessionStatusHook() { gShellHooks.sessionStatus = sessionStatusLines; }
