/*
 * Packs waiting rider states and queued records into one datagram per destination. SendBundles
 * picks the host or the client path; both fill a Bundle with appendState and appendQueue, seal it
 * last and pass it to SendSessionDatagram. Records leave their queue when they are packed,
 * whatever becomes of the datagram.
 */
#include "game/net/session_bundles.h"

#include <cstring>

#include "game/net/session_frame.h"
#include "game/net/session_entry.h"
#include "game/net/session_socket.h"
#include "game/settings/startup_flags.h"

OutgoingQueues gOutgoingQueues;

namespace {

struct Bundle {
  uint8_t bytes[kMaxBundleSize] = {};
  uint16_t length = kBundleHeaderSize;
  uint8_t count = 0;
};

// Appends the records of a queue while the bundle stays within `limit` (inclusive when `inclusive`);
// the records that do not fit move to the queue's front. False when one did not fit.
template <int Size, int Capacity>
bool appendQueue(Bundle& b, uint8_t (&queue)[Capacity][Size], uint16_t& count, bool inclusive) {
  int taken = 0;
  const int available = count > Capacity ? Capacity : count;
  while (taken < available) {
    // With 498 bytes used, a 14-byte record ends at 512: the inclusive test takes it, the
    // exclusive one leaves it queued.
    const int after = b.length + Size;
    if (inclusive ? after > static_cast<int>(kMaxBundleSize) : after >= static_cast<int>(kMaxBundleSize)) break;
    std::memcpy(b.bytes + b.length, queue[taken], Size);
    b.length = static_cast<uint16_t>(after);
    ++b.count;
    ++taken;
  }
  if (taken == available) {
    count = 0;
    return true;
  }
  // The two ranges can overlap, hence memmove: with 2 of 5 records taken, records 2-4 move to
  // places 0-2.
  std::memmove(queue[0], queue[taken], static_cast<size_t>(available - taken) * Size);
  count = static_cast<uint16_t>(available - taken);
  return false;
}

// Must follow the last append, since it writes the final length and count. The count goes into the
// sender byte, where unpackBundle reads it.
void seal(Bundle& b) {
  b.bytes[kFrameType] = kMsgBundle;
  b.bytes[1] = 0;
  setFrameLength(b.bytes, b.length);
  b.bytes[kFrameSender] = b.count;
  b.bytes[kFrameSequence] = 0;
}

void appendState(Bundle& b, uint8_t (&state)[kRiderStateSize]) {
  std::memcpy(b.bytes + b.length, state, kRiderStateSize);
  b.length = static_cast<uint16_t>(b.length + kRiderStateSize);
  ++b.count;
}

void sendHostBundles() {
  Bundle common;
  for (int slot = 0; slot < kRacerSessionSlots; ++slot) {
    PeerBlock& block = gPeerBlocks[slot];
    if (gSessionPlayers[slot].connected == 0 || block.storedState[0] == 0) continue;
    appendState(common, block.storedState);
    // Clearing the first byte marks the state as sent, so the next round skips this slot until a
    // new state is stored.
    std::memset(block.storedState, 0, sizeof block.storedState);
    block.statePending = 0;
  }
  OutgoingQueues& q = gOutgoingQueues;
  if (appendQueue(common, q.hostSmall, q.hostSmallCount, true)) appendQueue(common, q.hostBig, q.hostBigCount, true);

  for (int32_t slot = 0; slot < kSessionSlots; ++slot) {
    if (slot == gOwnSessionSlot || gSessionPlayers[slot].connected == 0) continue;
    PeerBlock& block = gPeerBlocks[slot];
    // Each destination extends its own copy; the common part was taken from its queues once and
    // must stay unchanged for the next slot.
    Bundle copy = common;
    if (appendQueue(copy, block.smallQueue, block.smallCount, false)) {
      appendQueue(copy, block.bigQueue, block.bigCount, false);
    }
    seal(copy);
    SendSessionDatagram(copy.bytes, copy.length, block.address, true);
  }
}

void sendClientBundle() {
  if (gSessionPlayers[gHostSessionSlot < kSessionSlots ? gHostSessionSlot : 0].connected == 0) return;
  Bundle b;
  // The own state comes first because the host judges the whole bundle by the sender of its first
  // inner message.
  appendState(b, gPeerBlocks[gOwnSessionSlot >= 0 && gOwnSessionSlot < kSessionSlots ? gOwnSessionSlot : 0].storedState);
  OutgoingQueues& q = gOutgoingQueues;
  if (appendQueue(b, q.clientAcks, q.clientAckCount, true) && appendQueue(b, q.clientSmall, q.clientSmallCount, true)) {
    appendQueue(b, q.clientBig, q.clientBigCount, true);
  }
  seal(b);
  SendSessionDatagram(b.bytes, b.length, hostPeerAddress(), true);
}

}  // namespace

void SendBundles() {
  if (gIsSessionHost != 0) {
    sendHostBundles();
  } else {
    sendClientBundle();
  }
}
