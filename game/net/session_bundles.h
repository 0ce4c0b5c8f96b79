// Bundles (type 20): one datagram per destination and send interval that carries the stored rider
// states and the queued game events and acknowledgements. A bundle is a 6-byte header (20, 0, the
// length, the number of inner messages, 0) and complete inner messages back to back, at most 512 bytes.
// Records that do not fit stay at the front of their queue, in order, for the next bundle.
#pragma once

#include <cstdint>

#include "game/net/session_players.h"

inline constexpr int kHostQueueRecords = 32;
inline constexpr int kClientEventRecords = 5;
inline constexpr int kClientAckRecords = 10;
inline constexpr int kAckRecordSize = 12;

// The outgoing record queues besides the slots' own (the peer blocks); the event wire fills them.
struct OutgoingQueues {
  // Host: for everybody.
  uint8_t hostBig[kHostQueueRecords][kBigRecordSize] = {};
  uint16_t hostBigCount = 0;
  uint8_t hostSmall[kHostQueueRecords][kSmallRecordSize] = {};
  uint16_t hostSmallCount = 0;
  // Client: to the host.
  uint8_t clientBig[kClientEventRecords][kBigRecordSize] = {};
  uint16_t clientBigCount = 0;
  uint8_t clientSmall[kClientEventRecords][kSmallRecordSize] = {};
  uint16_t clientSmallCount = 0;
  uint8_t clientAcks[kClientAckRecords][kAckRecordSize] = {};
  uint16_t clientAckCount = 0;
};

extern OutgoingQueues gOutgoingQueues;

// Builds and sends this program's bundles: the host one per connected slot but its own (the common
// part: the pending rider states, then its 14- and 24-byte queues; then the slot's own queues), a
// client one to the host (its own state, then its 12-, 14- and 24-byte queues).
void SendBundles();
