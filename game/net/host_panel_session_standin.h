// TEMPORARY STAND-IN for the session values the host settings panel reads, until the lobby's session
// values: the kind of network game (IsLanGame's answer), the host's registration at the master server
// (the master-server client's) and the connection-speed flag of the host's session player entry (the
// network_speed byte of slot 0).
#pragma once

#include <cstdint>

bool hostPanelLanGame();
bool hostPanelRegisteredAtMasterServer();
uint8_t hostPanelHostSpeedFlag();
