// The lobby's flags and time stamps, each defined once here. The session's own outcome flags of a join
// (accepted, refused, match in progress, rejoin) are game/net/join_state.h; whether this program hosts
// and whether the race is a network race are game/settings/startup_flags.h and the world's flag.
#pragma once

#include <cstdint>

// A dedicated host left a session without an end-hosting request: the host page hosts again.
extern uint8_t gRehostRequested;
// The chat room rebuilds its player list (1 at program start).
extern uint8_t gLobbyRefresh;

// Time stamps of the lobby screens and the chat room, in seconds of the frame clock (gFrameTime).
struct LobbyTimers {
  float joinResendTime = 0.0f;
  float joinStartTime = 0.0f;
  float leaveStartTime = 0.0f;
  float leaveResendTime = 0.0f;
  float registeringStartTime = 0.0f;
  float closingResendTime = 0.0f;
  float closingStartTime = 0.0f;
  // The chat room's.
  float timeSyncRequestTime = 0.0f;
  float settingsSendTime = 0.0f;
  float playerListSendTime = 0.0f;
  float masterServerSendTime = 0.0f;
  float chatFloodGuard = 0.0f;  // the earliest time the next own chat line may be sent
};
extern LobbyTimers gLobbyTimers;

// The host has asked the online service for the world records since it began registering.
extern uint8_t gWorldRecordsFetched;
// The waiting room's last shown time left (-1: none yet) and whether it was drawn since entering.
extern int16_t gWaitingRoomLastTimeLeft;
extern uint8_t gWaitingRoomShown;
