/*
 * Keeps copies of outgoing reliable messages in a fixed table so that they can be repeated.
 * SendReliableMessage claims an entry, fills it and transmits once; ResendReliableMessages then
 * checks the table against gFrameTime, while HandleAck clears awaited slots and frees an entry
 * once none is left. The host tracks its destinations slot by slot, whereas a client sends to the
 * host alone. On the receiving side IsDuplicate works on a separate table of times, taken from
 * elapsedSeconds rather than gFrameTime.
 */
#include "game/net/reliable_delivery.h"

#include <cstring>

#include "game/net/session_log.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"

ReliableEntry gReliableEntries[kReliableEntries];
// Static storage starts as zeros, which would read as "accepted at time 0", so ClearDuplicateTable
// has to run before the first IsDuplicate.
float gDuplicateTimes[kSessionSlots * 256];

namespace {

// Only the flag is cleared; the other fields keep stale values until the entry is claimed again,
// so test inUse before reading them.
void release(ReliableEntry& entry) { entry.inUse = 0; }

bool anyAwaited(const ReliableEntry& entry) {
  for (int slot = 0; slot < kSessionSlots; ++slot) {
    if (entry.addressed[slot] != 0 && entry.awaited[slot] != 0) return true;
  }
  return false;
}

// The host's first transmission to a group.
void sendToGroup(ReliableEntry& entry, uint8_t* message, uint16_t length, bool sendToAllAtOnce) {
  // Counts the slots that take messages, not slot numbers: if slots 1, 3, 4 and 6 take them, 1 and
  // 4 are sent to now, while 3 and 6 stay awaited for the resend pass.
  int walked = 0;
  for (int32_t slot = 0; slot < kSessionSlots; ++slot) {
    if (slot == gOwnSessionSlot || !slotTakesMessages(slot, entry.includeReserved != 0, message[kFrameType])) continue;
    if (sendToAllAtOnce || walked % 2 == 0) {
      message[kFrameTarget] = static_cast<uint8_t>(slot);
      SendSessionDatagram(message, length, gPeerBlocks[slot].address, false);
    }
    ++walked;
  }
}

}  // namespace

void SendReliableMessage(uint8_t* message, uint16_t length, int32_t target, uint8_t transmissions, uint16_t intervalMs,
                         bool sendToAllAtOnce, bool includeReserved) {
  message[kReliableTransmissions] = transmissions;
  writeLe16(message + kReliableInterval, intervalMs);
  setFrameLength(message, length);
  message[kFrameReliable] = 1;
  message[kFrameTarget] = static_cast<uint8_t>(target);
  message[kFrameSequence] = ++gSendSequence;

  ReliableEntry* entry = nullptr;
  for (ReliableEntry& e : gReliableEntries) {
    if (e.inUse == 0) {
      entry = &e;
      break;
    }
  }
  // The sequence number is already used up at this point, so a dropped message leaves a gap in the
  // numbering.
  if (entry == nullptr) {
    sessionLog("Reliable message of type %u dropped: all %d entries are in use", message[kFrameType],
               kReliableEntries);
    return;
  }
  // Claimed before the destinations are known, so the early returns below must release the entry
  // again.
  entry->inUse = 1;
  entry->includeReserved = includeReserved ? 1 : 0;
  std::memset(entry->addressed, 0, sizeof entry->addressed);
  const bool host = isSessionHost();
  if (!host) {
    std::memset(entry->addressed, 1, sizeof entry->addressed);
  } else if (target >= 0 && target < 8) {
    entry->addressed[target] = 1;
  } else if (target == kTargetEveryone || target == kTargetOthers) {
    bool any = false;
    for (int32_t slot = 0; slot < kSessionSlots; ++slot) {
      if (slot == gOwnSessionSlot || !slotTakesMessages(slot, includeReserved, message[kFrameType])) continue;
      entry->addressed[slot] = 1;
      any = true;
    }
    if (!any) {
      release(*entry);
      return;
    }
  } else {
    release(*entry);
    return;
  }
  // Set for all slots, addressed or not; awaited therefore means something only together with
  // addressed.
  std::memset(entry->awaited, 1, sizeof entry->awaited);
  entry->sequence = message[kFrameSequence];
  // The first transmission happens in this call and is taken off here: 3 leaves 2 resends, while 1
  // and 0 both leave none.
  entry->transmissionsLeft = transmissions > 0 ? static_cast<uint8_t>(transmissions - 1) : 0;
  entry->interval = static_cast<float>(intervalMs) / 1000.0f;
  entry->nextSendTime = gFrameTime + entry->interval;
  // Copied after the header is stamped but before sendToGroup, which overwrites the target byte in
  // the caller's buffer for each slot.
  std::memcpy(entry->message, message, length);
  entry->length = length;

  if (!host) {
    SendSessionDatagram(message, length, hostPeerAddress(), false);
  } else if (target == kTargetEveryone || target == kTargetOthers) {
    // If the single target takes no messages now, the entry still stays in the table and the
    // resend pass tries it later.
    sendToGroup(*entry, message, length, sendToAllAtOnce);
  } else if (slotTakesMessages(target, includeReserved, message[kFrameType])) {
    SendSessionDatagram(message, length, gPeerBlocks[target].address, false);
  }
}

void ResendReliableMessages() {
  for (ReliableEntry& entry : gReliableEntries) {
    if (entry.inUse == 0 || !(entry.nextSendTime < gFrameTime)) continue;
    // An entry outlives its last transmission by one interval, leaving time for the
    // acknowledgement. With 3 transmissions every 0.5 s from time 10, it resends after 10.5 and
    // 11.0 and is released after 11.5.
    if (entry.transmissionsLeft == 0) {
      release(entry);
      continue;
    }
    // Advances from the due time, not from the current time, so late frames do not stretch the
    // schedule.
    entry.nextSendTime += entry.interval;
    --entry.transmissionsLeft;
    if (isSessionHost()) {
      for (int32_t slot = 0; slot < 8; ++slot) {
        if (entry.awaited[slot] != 0 && entry.addressed[slot] != 0) {
          ResendSessionMessage(entry.message, entry.length, slot, entry.includeReserved != 0);
        }
      }
    } else {
      // The copy keeps its target, so the host relays a resend whose first copy was lost.
      SendSessionDatagram(entry.message, entry.length, hostPeerAddress(), false);
    }
  }
}

void HandleAck(const uint8_t* message) {
  const uint8_t slot = message[kFrameSender];
  const uint8_t sequence = message[kFrameSequence];
  for (ReliableEntry& entry : gReliableEntries) {
    if (entry.inUse == 0 || entry.sequence != sequence) continue;
    if (isSessionHost()) {
      if (slot < kSessionSlots && slot != gOwnSessionSlot) entry.awaited[slot] = 0;
    } else {
      std::memset(entry.awaited, 0, sizeof entry.awaited);
    }
    if (!anyAwaited(entry)) release(entry);
  }
}

void SendAck(const uint8_t* received) {
  uint8_t ack[kFrameHeaderSize] = {};
  ack[kFrameType] = kMsgAck;
  ack[kFrameSender] = static_cast<uint8_t>(gOwnSessionSlot);
  ack[kFrameSequence] = received[kFrameSequence];
  ack[kFrameReliable] = 0;
  ResendSessionMessage(ack, sizeof ack, received[kFrameSender], false);
}

bool IsDuplicate(uint8_t sender, uint8_t sequence) {
  // Each sender owns 256 consecutive times, so sender 2 with sequence 5 uses index 517; sender
  // must be below kSessionSlots.
  float& t = gDuplicateTimes[sender * 256 + sequence];
  const float now = elapsedSeconds();
  // Without the never-seen test every message of the first 4 s after start-up would be a duplicate.
  if (t > kNeverSeen && t <= now && now <= t + kDuplicateWindow) return true;
  // Reached only on acceptance, so a duplicate does not extend the window: after acceptance at 10
  // s, a copy at 14 s is dropped and one at 15.5 s is accepted anew.
  t = now;
  return false;
}

void ClearReliableTable() {
  for (ReliableEntry& entry : gReliableEntries) {
    entry.inUse = 0;
    std::memset(entry.addressed, 0, sizeof entry.addressed);
    std::memset(entry.awaited, 0, sizeof entry.awaited);
    entry.sequence = 0;
    entry.transmissionsLeft = 0;
    entry.nextSendTime = 0.0f;
    entry.interval = 0.0f;
    entry.length = 0;
    entry.includeReserved = 0;
  }
}

void ClearDuplicateTable() {
  for (float& t : gDuplicateTimes) t = kNeverSeen;
}

void ReleaseChatPhaseReliables() {
  for (ReliableEntry& entry : gReliableEntries) {
    if (entry.inUse == 0) continue;
    const uint8_t type = entry.message[kFrameType];
    if (type == kMsgChatText || type == kMsgRaceStartTime || type == kMsgSessionSettings ||
        type == kMsgPlayerTable) {
      release(entry);
    }
  }
}
