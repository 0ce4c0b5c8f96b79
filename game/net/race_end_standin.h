// TEMPORARY STAND-IN for the network session's part of the race end: the waiting room's entry mode,
// the session's race flag and the record database's connection (the chat room and the online services
// fill their own hooks: game/net/chat_room.h, game/net/online_race_hooks.h).
// The network race, the lobby and the online services replace this file. Until then each call is only
// counted (gRaceEndCallsStandIn), the host never reaches the record database; the session information
// is scheduled for real.
#pragma once

#include <cstdint>

struct RaceEndCallsStandIn {
  int32_t waitingRoomEntryMode = -1;
  uint8_t sessionRaceFlag = 0;
};
extern RaceEndCallsStandIn gRaceEndCallsStandIn;

// Fills the race hooks' race-end entries.
void installRaceEndStandIn();
