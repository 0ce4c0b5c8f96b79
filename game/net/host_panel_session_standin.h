// TEMPORARY STAND-IN for the session values the host settings panel reads, until hosting and joining
// and the chat room: the kind of network game (IsLanGame's answer),
// the host's registration at the master server (the master-server client's), the connection-speed flag of the host's
// session player entry (the network_speed byte of slot 0) and the chat room's change highlight
// (a changed flag, a state 0-2 and a reference time, only kept here).
#pragma once

#include <cstdint>

bool hostPanelLanGame();
bool hostPanelRegisteredAtMasterServer();
uint8_t hostPanelHostSpeedFlag();

extern int16_t gChatRoomChangeFlag;
extern int16_t gChatRoomChangeState;
extern float gChatRoomChangeTime;
