#include "game/net/online_race_hooks.h"

#include "game/net/online_login.h"
#include "game/net/online_session_requests.h"
#include "game/net/results_gathering.h"
#include "game/net/scoreboard.h"
#include "game/race/race_hooks.h"
#include "game/racer/session_player.h"

namespace {

void (*gEntryModeAfterStatus)(int32_t mode) = nullptr;

void statusThenEntryMode(int32_t mode) {
  if (mode == 5) gOnlineResultsStatus = kResultsHostNotRegistered;
  if (gEntryModeAfterStatus != nullptr) gEntryModeAfterStatus(mode);
}

}  // namespace

void installOnlineRaceHooks() {
  RaceHooks& h = gRaceHooks;
  h.validateSessionUsers = [] {
    beginOnlineRace();
    ValidateCUSessionUsers(gSessionPlayers);
  };
  h.startCUSession = [] { StartCUSession(gSessionPlayers); };
  h.cuSessionReplyArrived = [] { return sessionStartDone() && !sessionStartHandled(); };
  h.readStartCUSessionReply = [] {
    markSessionStartHandled();
    readStartCUSessionReply(gSessionPlayers);
  };
  h.endCUSession = [] { EndCUSession(gSessionPlayers); };
  h.endLanSession = [] { EndLanSession(gSessionPlayers); };
  h.gatherRaceResults = gatherRaceResults;
  h.fillScoreboard = fillScoreboard;
  // The race end of a host that is not registered enters the waiting room in mode 5: nothing goes to
  // the service (a LAN race's end still sets "delivered" afterwards).
  if (h.setWaitingRoomEntryMode != statusThenEntryMode) gEntryModeAfterStatus = h.setWaitingRoomEntryMode;
  h.setWaitingRoomEntryMode = statusThenEntryMode;
}
