// Game events on the wire: the race's events (game/race/game_event_wire.h holds their two message
// forms, types 10/11 with values and 21/22 without) queued for the next bundle of the send pass, the
// acknowledgements (type 12, 12 bytes: the sequence number at byte 8, 32 bits), and the handlers that
// turn received messages back into events for the race's queue.
//
// Queues (entries are whole messages with their destination byte 6 set: 64 the host, 67 everybody
// else, or one slot); a message queued while its queue is full is dropped:
//   client -> host: with values 5, without 5; acknowledgements 10;
//   host -> all: with values 32, without 32; host -> one player (resends): 10 and 10 per slot.
//
// The host resends its events until every player acknowledged them (the race's queue does that). A
// client's events for the host would be lost with the bundle that carries them, so they stay pending
// here until the host confirms them: the client writes its own running number into the 16-bit
// sequence field of its to-host messages (the host numbers events itself and ignores that field),
// queues an unconfirmed event again every 0.5 s (a little more than a slow round trip), and the host
// answers every event message it takes with a type 12 carrying that number back to the client,
// performing a number only once per client. The running numbers skip 0xFFFF: that sequence marks a
// client that does not number its events, and the host performs every such event it receives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/racer/game_event.h"
#include "game/racer/session_player.h"

inline constexpr size_t kEventAckMessageSize = 12;
inline constexpr int32_t kPendingToHostEvents = 64;
inline constexpr float kToHostResendInterval = 0.5f;
inline constexpr uint16_t kUnnumberedEvent = 0xFFFF;  // the sequence of a client's unnumbered event

// Client: the events sent to the host and not yet confirmed, oldest first (a ring of consecutive
// numbers).
struct PendingToHostEvent {
  uint8_t message[24] = {};
  uint8_t length = 0;
  uint8_t inUse = 0;
  uint16_t number = 0;
  float lastQueued = 0.0f;
  uint8_t queued = 0;  // queued at least once
};
struct ToHostDelivery {
  PendingToHostEvent pending[kPendingToHostEvents];
  int32_t head = 0;   // the oldest entry
  int32_t count = 0;  // entries from head on, confirmed ones included until the head passes them
  uint16_t nextNumber = 1;
};
extern ToHostDelivery gToHostDelivery;

// Host: per client slot the newest number taken and a window of the 64 before it (bit n: newest - 1 - n).
struct FromClientWindow {
  uint16_t newest = 0;
  uint64_t seen = 0;
  uint8_t any = 0;
};
extern FromClientWindow gFromClientWindows[8];

// Client: the pending events not yet confirmed.
int32_t unconfirmedToHostEvents();
// Both sides' delivery state cleared (a race is set up).
void ResetEventDelivery();
// Client, before each bundle: the pending events due again (never queued, or not confirmed 0.5 s
// after their last queueing) into the to-host queues while they have room.
void RequeueUnconfirmedEvents();

// Client: the event for the host. Host: for every other player. Host: resent to one player (slot
// 0-7). Any: the acknowledgement of a received event to the host.
void QueueGameEventToHost(const GameEvent& event);
void QueueGameEventToAll(const GameEvent& event);
void QueueGameEventResend(int32_t slot, const GameEvent& event);
void QueueGameEventAck(int32_t sequence);

// The race's way in (gRaceHooks.queueGameEventMessage): an event message of either form for the host
// (peer -1), for every other player (-2) or for one slot; the form's length must match its type.
void queueGameEventMessage(int32_t peer, const uint8_t* message, int32_t length);

// Types 10 and 21 on the host, 11 and 22 on a client: a fresh event of the race's pool (none free: the
// message is dropped) with the carried fields, the 16-bit sequence sign-extended, its stamp the frame
// time; handed to the host's check or the client's ordering.
void HandleEventToHost(const uint8_t* message, const SessionAddress& from);
void HandleEventFromHost(const uint8_t* message, const SessionAddress& from);
// Type 12 on the host: the sender slot (0-8) acknowledged the event with that sequence number. On a
// client (from the host): the host took the to-host event of that running number.
void HandleEventAck(const uint8_t* message, const SessionAddress& from);
