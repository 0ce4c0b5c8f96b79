// Reliable messages: sent again at their interval until every addressed slot acknowledged them or
// their transmissions are used up, a duplicate filter on the receiving side, and the acknowledgement.
// Delivery is hop by hop: a client talks only to the host; the host acknowledges a client's reliable
// message itself and sends it on to the others as a reliable message of its own.
#pragma once

#include <cstdint>

#include "game/net/session_frame.h"
#include "game/racer/session_player.h"

inline constexpr int kReliableEntries = 25;
inline constexpr float kDuplicateWindow = 5.0f;
// A duplicate table entry of a sequence never seen.
inline constexpr float kNeverSeen = -1.0e30f;

struct ReliableEntry {
  uint8_t addressed[kSessionSlots] = {};  // slot n is a destination
  uint8_t awaited[kSessionSlots] = {};    // an acknowledgement from slot n is still awaited
  uint16_t sequence = 0;
  uint8_t transmissionsLeft = 0;
  float nextSendTime = 0.0f;  // frame time of the next resend
  float interval = 0.0f;
  uint8_t inUse = 0;
  uint8_t message[kSessionBufferSize] = {};
  uint16_t length = 0;
  uint8_t includeReserved = 0;
};

extern ReliableEntry gReliableEntries[kReliableEntries];
// When a reliable message of (sender slot, sequence) was last accepted (seconds since start-up); -1 never.
extern float gDuplicateTimes[kSessionSlots * 256];

// Stamps the message reliable (bytes 5-8, 10-11), stores it and sends its first transmission. On a
// client any acknowledgement completes it; on the host each addressed slot must acknowledge. With
// `sendToAllAtOnce` false a group's 1st, 3rd, 5th ... slot gets it now, the others at the first resend.
// A full table drops the message (with a log line).
void SendReliableMessage(uint8_t* message, uint16_t length, int32_t target, uint8_t transmissions, uint16_t intervalMs,
                         bool sendToAllAtOnce, bool includeReserved);
// The resend pass (once a frame in the chat room and in a race).
void ResendReliableMessages();
// Type 109: marks the acknowledging slot (on the host) or every slot (on a client) as answered.
void HandleAck(const uint8_t* message);
// Sends the acknowledgement of a received reliable message to its sender.
void SendAck(const uint8_t* received);

// True when the reliable message was accepted within the last 5 s (it is dropped); otherwise its time
// is noted and false returned.
bool IsDuplicate(uint8_t sender, uint8_t sequence);

void ClearReliableTable();
void ClearDuplicateTable();
// Releases the pending chat lines, race start times, settings and player tables.
void ReleaseChatPhaseReliables();
