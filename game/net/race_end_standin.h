// TEMPORARY STAND-IN for the network session's part of the race end: the ranking pane's rows
// (ShowRankingPane), the waiting room's
// entry mode, the chat room (EnterChatRoom, the lobby page),
// the session's race flag and the record database's connection.
// The network race, the lobby and the online services replace this file. Until then each call is only
// counted (gRaceEndCallsStandIn), the ranking pane has no rows, the host never reaches the record
// database; the session information is scheduled for real.
#pragma once

#include <cstdint>

struct RaceEndCallsStandIn {
  int32_t enterChatRoom = 0;
  int32_t lobbyPage = -1;
  int32_t waitingRoomEntryMode = -1;
  uint8_t sessionRaceFlag = 0;
};
extern RaceEndCallsStandIn gRaceEndCallsStandIn;

// Fills the race hooks' race-end entries.
void installRaceEndStandIn();
