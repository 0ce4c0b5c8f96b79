#include "game/net/online_race_hooks.h"

#include "game/net/lobby_kind.h"
#include "game/net/online_login.h"
#include "game/net/online_login_requests.h"
#include "game/net/online_session_requests.h"
#include "game/net/results_gathering.h"
#include "game/net/scoreboard.h"
#include "game/race/race_hooks.h"
#include "game/racer/session_player.h"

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
  // The race end's entry mode is the results status the chat room shows: a host that is not registered
  // sends nothing to the service (5; a LAN race's end still sets "delivered" afterwards), a client
  // waits for the host's results (1, "being calculated", until they arrive).
  h.setWaitingRoomEntryMode = [](int32_t mode) { gOnlineResultsStatus = mode; };
  // The service answered the host's login with the world records of an Internet session.
  h.recordDatabaseConnected = [] { return IsInternetGame() && gWorldRecordsOnline != 0; };
}
