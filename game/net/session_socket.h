// The session's one UDP socket: opening (port 12400; a dedicated host without the race view takes
// the first of 12407, 12409, 12411, 12413 and 12415 that binds), the plain sends with their target
// codes, the receive into the one 4096-byte buffer, draining, and the slots' peer addresses.
//
// Sends stamp the frame: the length, the target (byte 6), the sequence (byte 5, one counter for every
// message of this program, wrapping from 255 to 0) and the reliable byte (7). On a client every
// datagram goes to the host; the host sends by target code. Every datagram sent or received is counted
// in the traffic statistics.
#pragma once

#include <cstdint>

#include "game/racer/session_player.h"
#include "platform/udp.h"

inline constexpr uint16_t kSessionPort = 12400;
inline constexpr uint16_t kHostWithoutViewPorts[5] = {12407, 12409, 12411, 12413, 12415};

// An observer of session datagrams: what this program sent (to `peer`) or handed to a handler (from
// `peer`). Tests and the headless driver's transcript set them; both are empty in the game.
using SessionMessageObserver = void (*)(const uint8_t* message, uint16_t length, const SessionAddress& peer);
extern SessionMessageObserver gSessionSentObserver;
extern SessionMessageObserver gSessionHandledObserver;

extern platform::UdpSocket gSessionSocket;
// The port the socket binds to; only the dedicated host's port search changes it (tests may set it).
extern uint16_t gSessionPort;
// The local address the socket binds to: every address (0) unless a test chooses one.
extern uint32_t gSessionBindAddress;
extern uint8_t gSendSequence;
extern uint8_t gSessionReceiveBuffer[];
extern uint16_t gSessionReceivedLength;

// Resets the session (state 0, the reliable table, the peer blocks, the timers, the duplicate
// filter), then creates, binds, switches to non-blocking and enables broadcast. False on any failure.
bool OpenSessionSocket();
void CloseSessionSocket();

// A plain message (byte 7 = 0) by target; see the file comment. `includeReserved`: reserved slots
// are destinations too.
void SendSessionMessage(uint8_t* message, uint16_t length, int32_t target, bool includeReserved);
// The host's way of sending, whatever this program's role (rider states between clients).
void SendSessionMessageAsHost(uint8_t* message, uint16_t length, int32_t target, bool includeReserved);
// Like SendSessionMessage, but bytes 5 and 7 stay as they are, and on a client byte 6 becomes the
// host's slot (acknowledgements, resends).
void ResendSessionMessage(uint8_t* message, uint16_t length, int32_t target, bool includeReserved);
// Sends the datagram as it is to an address and counts it (flag: a bundle); false on a socket error.
bool SendSessionDatagram(const uint8_t* message, uint16_t length, const SessionAddress& to, bool flag);

// The peer address of the host's slot (where a client sends everything).
const SessionAddress& hostPeerAddress();

// One received message (at least 8 bytes; the length in *length) or null: nothing pending, a datagram
// too large or too short (dropped), or a socket error (left recorded). Valid until the next receive.
uint8_t* ReceiveSessionMessage(SessionAddress* fromAddress, uint16_t* length);
// Reads and discards every pending datagram.
void DrainSessionSocket();
void ClearSocketError();

// Stores or clears a slot's peer address; slots outside 0-10 are refused.
bool SetPeerAddress(uint32_t ip, uint16_t port, int32_t slot);
void ClearPeerAddress(int32_t slot);
