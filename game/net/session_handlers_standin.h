// TEMPORARY STAND-IN for the message handlers of the join, leave, LAN and lobby exchanges and of the
// network race (clock synchronisation, race start, rider states, game events, chat, standings), which
// the dispatcher calls by message type and session state. The hosting-and-joining and network-race
// issues replace these bodies. Until then each handler only records its call: the type, the session
// state, the sender byte and the source address.
#pragma once

#include <cstdint>
#include <vector>

#include "game/racer/session_player.h"

struct SessionHandlerCall {
  const char* handler;
  uint8_t type;
  int32_t state;
  uint8_t sender;
  SessionAddress from;
};

extern std::vector<SessionHandlerCall> gSessionHandlerCalls;

// Join, leave, keep-alive, LAN discovery and pings.
void HandleJoinRequest(const uint8_t* message, const SessionAddress& from, bool withPassword);
void HandleJoinAnswer(const uint8_t* message, const SessionAddress& from);
void HandleLeaveRequest(const uint8_t* message, const SessionAddress& from);
void HandleLeaveConfirm(const uint8_t* message, const SessionAddress& from);
void HandleHostAbandon(const uint8_t* message, const SessionAddress& from);
void HandlePlayerStatusReport(const uint8_t* message, const SessionAddress& from);
void HandleStatusAnswer(const uint8_t* message, const SessionAddress& from);
void HandleMatchOverWhileWaiting(const uint8_t* message, const SessionAddress& from);
void HandleLanQuery(const uint8_t* message, const SessionAddress& from);
void HandleLanInfo(const uint8_t* message, const SessionAddress& from, bool withFlags);
void AnswerPing(const uint8_t* message, const SessionAddress& from);
void HandlePingAnswer(const uint8_t* message, const SessionAddress& from);
// Lobby and results.
void HandleRaceSetup(const uint8_t* message, const SessionAddress& from);
void HandleSessionSettings(const uint8_t* message, const SessionAddress& from);
void HandlePlayerList(const uint8_t* message, const SessionAddress& from);
void HandlePlayerStatus(const uint8_t* message, const SessionAddress& from);
void HandleRaceResults(const uint8_t* message, const SessionAddress& from);
// The network race.
void HandleTimeSyncRequest(const uint8_t* message, const SessionAddress& from);
void HandleTimeSyncAnswer(const uint8_t* message, const SessionAddress& from);
void HandleRaceStartTime(const uint8_t* message, const SessionAddress& from);
void HandleStartSignal(const uint8_t* message, const SessionAddress& from);
void HandleReadyReport(const uint8_t* message, const SessionAddress& from);
void HandleGoSignal(const uint8_t* message, const SessionAddress& from);
void ApplyRemoteRiderState(const uint8_t* message, const SessionAddress& from);
void HandleEventToHost(const uint8_t* message, const SessionAddress& from);
void HandleEventFromHost(const uint8_t* message, const SessionAddress& from);
void HandleEventAck(const uint8_t* message, const SessionAddress& from);
void HandleChatText(const uint8_t* message, const SessionAddress& from);
void HandleRaceStandings(const uint8_t* message, const SessionAddress& from);
