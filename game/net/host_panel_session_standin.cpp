// TEMPORARY STAND-IN: see host_panel_session_standin.h.
#include "game/net/host_panel_session_standin.h"

#include "game/net/lobby_kind.h"
#include "game/net/master_server.h"
#include "game/racer/session_player.h"

bool hostPanelLanGame() { return IsLanGame(); }
// Any nonzero registration value counts as registered.
bool hostPanelRegisteredAtMasterServer() { return gMasterServer.registered != 0; }
// Reads the entry of slot 0 as it stands, connected or not.
uint8_t hostPanelHostSpeedFlag() { return gSessionPlayers[0].networkSpeed; }
