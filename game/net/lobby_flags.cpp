/*
 * Defines the lobby's shared flags and timers with their start values.
 */
#include "game/net/lobby_flags.h"

uint8_t gRehostRequested = 0;
uint8_t gLobbyRefresh = 1;
LobbyTimers gLobbyTimers;
uint8_t gWorldRecordsFetched = 0;
int16_t gWaitingRoomLastTimeLeft = -1;
uint8_t gWaitingRoomShown = 0;
