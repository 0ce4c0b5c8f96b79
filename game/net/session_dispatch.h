// Received messages: the checks every datagram passes before a handler sees it, the handlers by
// session state, the unpacking of bundles and the host's relay of client messages to other clients.
//
// A message reaches a handler only when its length field is at least 8, at most the bytes received and
// at least its type's size; when it is not a type only the host sends (on the host); when it comes from
// the address stored for the slot it names (the host's address, on a client); when a reliable copy of
// it was not accepted within the last 5 s; and when the session state acts on its type.
#pragma once

#include <cstdint>

#include "game/racer/session_player.h"

// Checks and hands one received datagram of `received` bytes to the handler of the current state.
// True when it passed the checks in a state that takes messages (1-7): only such a message is relayed.
bool DispatchSessionMessage(uint8_t* message, uint16_t received, const SessionAddress& fromAddress);

// The handlers by state; each acts on the types its state lists.
void HandleInLanSearch(uint8_t* message, uint16_t length, const SessionAddress& fromAddress);   // 1
void HandleWhileJoining(uint8_t* message, uint16_t length, const SessionAddress& fromAddress);  // 2
void HandleWhileLeaving(uint8_t* message, uint16_t length, const SessionAddress& fromAddress);  // 3
void HandleWhileWaiting(uint8_t* message, uint16_t length, const SessionAddress& fromAddress);  // 4
void HandleInChatRoom(uint8_t* message, uint16_t length, const SessionAddress& fromAddress);    // 5
void HandleWhileLoading(uint8_t* message, uint16_t length, const SessionAddress& fromAddress);  // 6
void HandleWhileRacing(uint8_t* message, uint16_t length, const SessionAddress& fromAddress);   // 7

// On the host: passes a client's message for other players (chat, types 6 and 17) on by its target:
// 66 to every other connected slot and the sender, 67 to every other connected slot but the sender, a
// slot 0-7 to that slot. Reliable copies go out as the host's own reliable messages with their type's
// transmissions and interval (never to slots 8-10); plain ones as they are.
void RelayHostMessage(uint8_t* message, uint16_t length, const SessionAddress& fromAddress);

// A client keeps the host's results (types 116 and 115) that arrive while its race still runs, and
// takes them at its first pump back in the chat room; in any other state they are dropped.
void ClearHeldRaceResults();

// Reads every pending datagram, dispatches it and, on the host, relays what was accepted (not bundles).
void PumpSessionMessages();
