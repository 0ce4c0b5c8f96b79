// Rider states on the wire (message type 2, 24 bytes, plain): during a network race every program sends
// the state of its own rider several times a second, and every receiver drives the remote rider from it
// and keeps its history for the smoothing of remote racers.
//
// Message: bytes 0-7 the frame (byte 4 the sender's slot); 8-19 the packed state, 96 bits least
// significant bit first; 20-23 the time stamp of the moment the state was taken, in the host's clock.
// Packed fields, in order (truncated toward zero; single-precision constants):
//   18 bits  x           (x + 25000) * 0.83, clamped to 0..262143       value / 0.83 - 25000
//   18 bits  y           the same
//   17 bits  height      (z + 40000) * 1.63, clamped to 0..131071       value / 1.63 - 40000
//   10 bits  yaw         (a + 3.14159) * 162, only the low 10 bits      value / 162 - 3.14159
//   10 bits  pitch       (a + 1.5708) * 325, low 10 bits                value / 325 - 1.5708
//   10 bits  roll        as yaw
//    6 bits  controls    0: turn below 107, 1: turn above 147, 2: lean below 107, 3: lean above 147,
//                        4: the rider is down, 5: stunt mode (then bits 0-3 hold the stunt index + 1)
//    7 bits  zero
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/vector3.h"
#include "game/racer/session_player.h"

struct GameObject;

inline constexpr size_t kRiderStateMessageSize = 24;
inline constexpr size_t kPackedRiderStateSize = 12;
inline constexpr size_t kRiderStatePackedOffset = 8;
inline constexpr size_t kRiderStateStampOffset = 20;
inline constexpr float kFastStateInterval = 0.0625f;  // direct sends between LAN-speed clients

struct RiderStateRecord {
  Vector3 position;
  float angles[3] = {};         // yaw, pitch, roll in radians
  uint8_t controlBits[6] = {};  // each 0 or 1
};

// The packers of the table above; `packed` is 12 bytes (the last 7 bits written zero).
void EncodeRiderState(const RiderStateRecord& state, uint8_t* packed);
void DecodeRiderState(RiderStateRecord* state, const uint8_t* packed);

// The control bits of a racer's state: from its turn and lean axes, or, while a trick key is held,
// from its rider's current stunt (index + 1) with bit 5 set; bit 4 while its rider is down.
void riderStateControlBits(const GameObject& racer, uint8_t bits[6]);
// The whole message: frame (type 2, length 24, the slot as sender, everything else 0), the packed state
// and the stamp of `hostTime`.
void buildRiderStateMessage(const RiderStateRecord& state, uint8_t senderSlot, float hostTime,
                            uint8_t message[kRiderStateMessageSize]);

// When the next fast (1/16 s) and slow (the send interval) sends are due, on gFrameTime's clock.
extern float gNextFastStateTime;
extern float gNextSlowStateTime;
// Set whenever a remote state was received; the race step reads it.
extern uint8_t gRemoteStateReceived;

// The race set-up: both next send times to 0.
void ResetRiderStateSendTimes();
// Once per race frame: the local racer's state into the own slot's relay store and the bundle pass
// every send interval; on a client of network speed 2 past the pre-start phase, also directly to the
// other speed-2 clients every 1/16 s. A dedicated host sends zero angles and controls.
void SendOwnRiderState();
// A received type-2 message (the transport verified that its sender byte names the sending slot):
// kept in the host's relay store, then applied to the racer of that slot: controls and rider state
// machine first, then (unless it is not newer than the last one applied) the replay sample and the
// history with its derived rates.
void ApplyRemoteRiderState(const uint8_t* message, const SessionAddress& from);
