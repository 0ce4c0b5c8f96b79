// TEMPORARY STAND-IN for the message handlers of the network race (clock synchronisation, race start,
// rider states, game events, chat, standings), which the dispatcher calls by message type and session
// state. The network-race issue replaces these bodies. Until then each handler only records its call: the type, the session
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
