// TEMPORARY STAND-IN for the message handlers of the network race (rider states, game events, chat,
// standings), which the dispatcher calls by message type and session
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
void ApplyRemoteRiderState(const uint8_t* message, const SessionAddress& from);
void HandleEventToHost(const uint8_t* message, const SessionAddress& from);
void HandleEventFromHost(const uint8_t* message, const SessionAddress& from);
void HandleEventAck(const uint8_t* message, const SessionAddress& from);
void HandleChatText(const uint8_t* message, const SessionAddress& from);
void HandleRaceStandings(const uint8_t* message, const SessionAddress& from);
