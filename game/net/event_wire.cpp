/*
 * Carries game events between the host and its clients through the outgoing queues and unpacks
 * those that arrive. A client numbers each event for the host and keeps it in a ring until the
 * host confirms that number; RequeueUnconfirmedEvents queues it again in the meantime. The host
 * remembers the numbers it took from each client, so a repeated copy is confirmed again but not
 * handled twice. Events from the host are confirmed the other way, by their sequence, and
 * ResetEventDelivery clears the state of both directions.
 */
#include "game/net/event_wire.h"

#include <cstring>

#include "game/net/session_bundles.h"
#include "game/net/session_frame.h"
#include "game/net/session_log.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/race/game_event_queue.h"
#include "game/race/game_event_wire.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"

// Used on a client: the ring of events sent to the host, oldest at head, including confirmed ones
// that still stand behind an open one.
ToHostDelivery gToHostDelivery;
// Used on the host, indexed by the sender's slot. Bit n - 1 of seen stands for the number n behind
// newest.
FromClientWindow gFromClientWindows[8];

namespace {

// Negative, so that they can't collide with a slot number, which starts at 0.
constexpr int32_t kToHostPeer = -1;
constexpr int32_t kToAllPeer = -2;

template <int Size, int Capacity>
void append(uint8_t (&queue)[Capacity][Size], uint16_t& count, const uint8_t* message, uint8_t destination) {
  // A full queue drops the message without telling the caller. The copy below takes Size bytes
  // whatever the message holds, so the caller must pass a buffer of at least that length.
  if (count >= Capacity) return;
  std::memcpy(queue[count], message, Size);
  queue[count][kFrameTarget] = destination;
  ++count;
}

uint8_t ownSlotByte() { return static_cast<uint8_t>(gOwnSessionSlot); }

// A whole event message of the form its type names, or nothing.
size_t eventFormLength(const uint8_t* message) {
  switch (message[kFrameType]) {
    case kMsgShortEventToHost:
    case kMsgShortEventToAll: return kShortEventMessageSize;
    case kMsgGameEventToHost:
    case kMsgGameEventToAll: return kLongEventMessageSize;
    default: return 0;
  }
}

void queueEncoded(int32_t peer, const uint8_t* message, size_t length) {
  OutgoingQueues& q = gOutgoingQueues;
  // The length alone decides the form, and each form has its own queue because the records of a
  // queue share one size.
  const bool big = length == kLongEventMessageSize;
  if (peer == kToHostPeer) {
    if (big) {
      append(q.clientBig, q.clientBigCount, message, kTargetHost);
    } else {
      append(q.clientSmall, q.clientSmallCount, message, kTargetHost);
    }
  } else if (peer == kToAllPeer) {
    if (big) {
      append(q.hostBig, q.hostBigCount, message, kTargetOthers);
    } else {
      append(q.hostSmall, q.hostSmallCount, message, kTargetOthers);
    }
  } else if (peer >= 0 && peer < kRacerSessionSlots) {
    PeerBlock& block = gPeerBlocks[peer];
    const uint8_t slot = static_cast<uint8_t>(peer);
    if (big) {
      append(block.bigQueue, block.bigCount, message, slot);
    } else {
      append(block.smallQueue, block.smallCount, message, slot);
    }
  }
}

// Into the to-host queue of its form; false when that queue is full.
bool appendToHost(const uint8_t* message, size_t length) {
  OutgoingQueues& q = gOutgoingQueues;
  if (length == kLongEventMessageSize) {
    // Tested here because append drops silently, and the callers mark an event as queued only when
    // it really went in.
    if (q.clientBigCount >= kClientEventRecords) return false;
    append(q.clientBig, q.clientBigCount, message, kTargetHost);
  } else {
    if (q.clientSmallCount >= kClientEventRecords) return false;
    append(q.clientSmall, q.clientSmallCount, message, kTargetHost);
  }
  return true;
}

// A client's event for the host: numbered, kept until confirmed and queued at once when there is room.
void sendToHost(const uint8_t* message, size_t length) {
  ToHostDelivery& d = gToHostDelivery;
  if (d.count >= kPendingToHostEvents) {
    // Too many unconfirmed: dropped like a full queue, since the host's window of numbers is no wider.
    sessionLog("An event for the host was dropped: %d sent events still wait for its confirmation",
               static_cast<int>(d.count));
    return;
  }
  // The slot behind the newest entry, wrapping round: with head on the last slot and a count of 1,
  // it is slot 0.
  PendingToHostEvent& p = d.pending[(d.head + d.count) % kPendingToHostEvents];
  ++d.count;
  // Clears what the slot's previous event left, above all its queued mark.
  p = PendingToHostEvent{};
  std::memcpy(p.message, message, length);
  p.length = static_cast<uint8_t>(length);
  p.number = d.nextNumber++;
  // The counter passes over the value that HandleEventToHost reads as "no number".
  if (d.nextNumber == kUnnumberedEvent) d.nextNumber = 0;
  // Overwrites bytes 8 and 9 of the encoded message; the host reads the number there and sends it
  // back in its confirmation.
  writeLe16(p.message + 8, p.number);
  p.inUse = 1;
  // If the queue is full the event still stays in the ring with queued at 0, and
  // RequeueUnconfirmedEvents tries it on its next call.
  if (appendToHost(p.message, p.length)) {
    p.queued = 1;
    p.lastQueued = gFrameTime;
  }
}

void dropConfirmedHead() {
  ToHostDelivery& d = gToHostDelivery;
  // Confirmations can come out of order, but slots are freed only from the head. If 6 is confirmed
  // while 5 is open, both slots stay taken; confirming 5 then frees the two together.
  while (d.count > 0 && d.pending[d.head].inUse == 0) {
    d.head = (d.head + 1) % kPendingToHostEvents;
    --d.count;
  }
}

// Host: whether the client's number is new (and now noted as taken).
bool takeClientNumber(uint8_t slot, uint16_t number) {
  FromClientWindow& w = gFromClientWindows[slot];
  // The first number from a client is taken whatever its value and starts the window.
  if (w.any == 0) {
    w = FromClientWindow{number, 0, 1};
    return true;
  }
  // The difference wraps at 16 bits, so after 65534 the number 1 is 3 ahead. Differences of 0x8000
  // and more count as behind.
  const uint16_t ahead = static_cast<uint16_t>(number - w.newest);
  if (ahead != 0 && ahead < 0x8000) {
    // The old newest is now `ahead` behind (bit ahead - 1); the older ones move along with it.
    if (ahead < 64) {
      // With newest 10 and 9 seen (bit 0), number 12 is 2 ahead: 9 moves to bit 2 and 10 is set as
      // bit 1. Bit 0 stays clear, so a late 11 is still accepted.
      w.seen = (w.seen << ahead) | (uint64_t{1} << (ahead - 1));
    } else {
      // Shifting a 64-bit value by 64 or more is undefined, so this case is separate. At exactly
      // 64 the old newest just fits as the last bit; beyond that nothing is left.
      w.seen = ahead == 64 ? uint64_t{1} << 63 : 0;
    }
    w.newest = number;
    return true;
  }
  const uint16_t behind = static_cast<uint16_t>(w.newest - number);
  // Equal to the newest is a copy. More than 64 behind there is no record, so the number is
  // treated as already taken.
  if (behind == 0 || behind > 64) return false;
  const uint64_t bit = uint64_t{1} << (behind - 1);
  if ((w.seen & bit) != 0) return false;
  w.seen |= bit;
  return true;
}

void confirmToClient(uint8_t slot, uint16_t number) {
  uint8_t ack[kEventAckMessageSize] = {};
  ack[kFrameType] = kMsgGameEventAck;
  setFrameLength(ack, static_cast<uint16_t>(kEventAckMessageSize));
  ack[kFrameSender] = ownSlotByte();
  writeLe16(ack + 8, number);
  SendSessionMessage(ack, static_cast<uint16_t>(kEventAckMessageSize), slot, false);
}

void queueEvent(int32_t peer, const GameEvent& event) {
  uint8_t message[kLongEventMessageSize] = {};
  const size_t length = encodeGameEventMessage(event, peer == kToHostPeer, ownSlotByte(), message);
  if (peer == kToHostPeer) {
    sendToHost(message, length);
  } else {
    queueEncoded(peer, message, length);
  }
}

// The received event in a fresh node of the pool; null when the message does not decode or no node
// is free.
GameEventNode* receivedEvent(const uint8_t* message) {
  GameEvent carried;
  // Decoding comes before the allocation, so a message that can't be read takes no node from the
  // pool.
  if (!decodeGameEventMessage(message, frameLength(message), &carried)) return nullptr;
  GameEventNode* node = allocGameEvent();
  if (node == nullptr) return nullptr;
  GameEvent& e = *node->event;
  initGameEvent(&e);
  // Only the low 16 bits are kept, read as signed: 40000 becomes -25536.
  e.sequence = static_cast<int16_t>(static_cast<uint16_t>(carried.sequence));
  e.kind = carried.kind;
  e.source = carried.source;
  e.target = carried.target;
  e.reason = carried.reason;
  e.extra = carried.extra;
  std::memcpy(e.scratch, carried.scratch, sizeof e.scratch);
  e.wirePayload = carried.wirePayload;
  e.flag = carried.flag;
  e.value1 = carried.value1;
  e.value2 = carried.value2;
  e.value3 = carried.value3;
  e.value4 = carried.value4;
  return node;
}

}  // namespace

void QueueGameEventToHost(const GameEvent& event) { queueEvent(kToHostPeer, event); }
void QueueGameEventToAll(const GameEvent& event) { queueEvent(kToAllPeer, event); }

void QueueGameEventResend(int32_t slot, const GameEvent& event) {
  // A slot outside the racer range is ignored.
  if (slot < 0 || slot >= kRacerSessionSlots) return;
  queueEvent(slot, event);
}

void QueueGameEventAck(int32_t sequence) {
  uint8_t message[kEventAckMessageSize] = {};
  message[kFrameType] = kMsgGameEventAck;
  setFrameLength(message, static_cast<uint16_t>(kEventAckMessageSize));
  message[kFrameSender] = ownSlotByte();
  // Made unsigned so that a negative sequence can be shifted bytewise. The lowest byte goes first:
  // 0x01020304 is sent as 04 03 02 01, and HandleEventAck puts it together in the same order.
  const uint32_t s = static_cast<uint32_t>(sequence);
  for (int i = 0; i < 4; ++i) message[8 + i] = static_cast<uint8_t>(s >> (8 * i));
  OutgoingQueues& q = gOutgoingQueues;
  append(q.clientAcks, q.clientAckCount, message, kTargetHost);
}

void queueGameEventMessage(int32_t peer, const uint8_t* message, int32_t length) {
  if (message == nullptr || length <= 0) return;
  const size_t form = eventFormLength(message);
  // The length must match the form exactly, because append copies the full record size and would
  // read past the end of a shorter message.
  if (form == 0 || static_cast<size_t>(length) != form) return;
  if (peer == kToHostPeer) {
    sendToHost(message, form);
  } else {
    queueEncoded(peer, message, form);
  }
}

void HandleEventToHost(const uint8_t* message, const SessionAddress&) {
  if (gIsSessionHost == 0) return;
  const uint8_t type = message[kFrameType];
  if (type != kMsgGameEventToHost && type != kMsgShortEventToHost) return;
  const uint8_t sender = message[kFrameSender];
  // The sender indexes gFromClientWindows, so it has to be checked before the window is touched.
  if (sender >= kRacerSessionSlots) return;
  const uint16_t number = readLe16(message + 8);
  // Without a number a copy can't be recognised, so each arrival that gets a node is handled.
  if (number == kUnnumberedEvent) {
    if (GameEventNode* node = receivedEvent(message)) {
      confirmToClient(sender, number);
      hostReceiveGameEvent(node);
    }
    return;
  }
  FromClientWindow& window = gFromClientWindows[sender];
  // takeClientNumber notes the number at once. The saved window lets that be undone if the event
  // then finds no node; otherwise the repeat would be confirmed as a copy and the event lost.
  const FromClientWindow before = window;
  if (!takeClientNumber(sender, number)) {
    confirmToClient(sender, number);  // a copy of one already taken: its confirmation was lost
    return;
  }
  GameEventNode* node = receivedEvent(message);
  if (node == nullptr) {
    window = before;  // not taken: the client sends it again
    return;
  }
  confirmToClient(sender, number);
  hostReceiveGameEvent(node);
}

void HandleEventFromHost(const uint8_t* message, const SessionAddress&) {
  if (gIsSessionHost != 0) return;
  const uint8_t type = message[kFrameType];
  if (type != kMsgGameEventToAll && type != kMsgShortEventToAll) return;
  if (GameEventNode* node = receivedEvent(message)) ReceiveGameEvent(node);
}

void HandleEventAck(const uint8_t* message, const SessionAddress&) {
  // The same message type means two things: a client reads a 16-bit event number from the host,
  // the host a 32-bit sequence from a client.
  if (gIsSessionHost == 0) {
    const uint16_t number = readLe16(message + 8);
    ToHostDelivery& d = gToHostDelivery;
    for (int32_t i = 0; i < d.count; ++i) {
      PendingToHostEvent& p = d.pending[(d.head + i) % kPendingToHostEvents];
      // A late or repeated confirmation finds no open entry with its number and changes nothing.
      if (p.inUse != 0 && p.number == number) p.inUse = 0;
    }
    dropConfirmedHead();
    return;
  }
  const uint8_t sender = message[kFrameSender];
  if (sender > kDedicatedHostSlot) return;
  const uint32_t s = static_cast<uint32_t>(message[8]) | (static_cast<uint32_t>(message[9]) << 8) |
                     (static_cast<uint32_t>(message[10]) << 16) | (static_cast<uint32_t>(message[11]) << 24);
  acknowledgeGameEvent(sender, static_cast<int32_t>(s));
}

int32_t unconfirmedToHostEvents() {
  const ToHostDelivery& d = gToHostDelivery;
  int32_t n = 0;
  // Counts the open entries instead of using d.count, which includes confirmed ones waiting behind
  // the head.
  for (int32_t i = 0; i < d.count; ++i) n += d.pending[(d.head + i) % kPendingToHostEvents].inUse;
  return n;
}

void ResetEventDelivery() {
  gToHostDelivery = ToHostDelivery{};
  // The windows go together with the numbering: one kept from before would judge new numbers
  // against an old newest and could refuse them as copies.
  for (FromClientWindow& w : gFromClientWindows) w = FromClientWindow{};
}

void RequeueUnconfirmedEvents() {
  ToHostDelivery& d = gToHostDelivery;
  for (int32_t i = 0; i < d.count; ++i) {
    PendingToHostEvent& p = d.pending[(d.head + i) % kPendingToHostEvents];
    if (p.inUse == 0) continue;
    // An event queued within the resend interval is left alone. If the frame clock now reads less
    // than lastQueued, the wait can't be measured and the event is queued again right away.
    if (p.queued != 0 && gFrameTime - p.lastQueued <= kToHostResendInterval && gFrameTime >= p.lastQueued) continue;
    // When one form's queue is full the loop goes on, since an event of the other form may still
    // fit. The skipped event keeps its old time and is tried again on the next call.
    if (!appendToHost(p.message, p.length)) continue;
    p.queued = 1;
    p.lastQueued = gFrameTime;
  }
}
