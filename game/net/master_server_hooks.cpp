// What the race session asks of the master-server client: the list query's throttle reset at a race's
// set-up, the host's server-state reports with the session's values, the poll while a report waits
// for its acknowledgement, and the registration and busy flags the race end reads.
#include "game/net/master_server.h"
#include "game/net/session_socket.h"
#include "game/race/race_hooks.h"
#include "game/racer/race_params.h"

void installMasterServerRaceHooks() {
  RaceHooks& h = gRaceHooks;
  h.resetMasterListRequestTime = [] { gMasterServer.resetListRequestTime(); };
  h.sendServerInfo = [](int32_t kind, int32_t state, const RaceParams* params, int32_t players) {
    const RaceParams& p = params != nullptr ? *params : gSessionRaceParams;
    gMasterServer.sendServerInfo(kind, p.maxRacers, kMasterCode, gSessionPort, p.teamMode, p.sessionByte2,
                                 p.raceStyle, p.scoreLimitChoice, players, state);
  };
  // A registered host's report waits for its acknowledgement.
  h.masterServerPending = [] { return gMasterServer.registered != 0 && gMasterServer.infoPending != 0; };
  h.pollMasterServer = [] { gMasterServer.poll(); };
  h.masterServerRegistered = [] { return gMasterServer.registered != 0; };
  h.masterServerBusy = [] { return gMasterServer.infoPending != 0; };
}
