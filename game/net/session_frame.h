// The session protocol's message frame: the 8-byte header that starts every datagram, the target codes,
// and the one table of message types with their sizes, senders, delivery and the session states that
// act on them. The dispatcher, the senders and the tests' scripted peer all read this table.
//
// Header (multi-byte fields little-endian): 0 type, 1 reserved (0), 2-3 total length with the header,
// 4 sender slot (a bundle: its number of inner messages), 5 sequence, 6 target, 7 reliable (1 or 0).
// A reliable message also carries byte 8 = its number of transmissions and bytes 10-11 = its resend
// interval in milliseconds, so reliable messages keep bytes 8-11 free of payload.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kFrameHeaderSize = 8;
inline constexpr size_t kSessionBufferSize = 4096;  // the receive buffer: larger datagrams are dropped
inline constexpr size_t kMaxBundleSize = 512;
inline constexpr size_t kBundleHeaderSize = 6;       // a bundle's inner messages start at byte 6

// Header offsets.
inline constexpr size_t kFrameType = 0;
inline constexpr size_t kFrameLength = 2;
inline constexpr size_t kFrameSender = 4;
inline constexpr size_t kFrameSequence = 5;
inline constexpr size_t kFrameTarget = 6;
inline constexpr size_t kFrameReliable = 7;
inline constexpr size_t kReliableTransmissions = 8;
inline constexpr size_t kReliableInterval = 10;

// Target codes (byte 6) besides the slots 0-7.
inline constexpr uint8_t kTargetHost = 64;      // a client's message to the host; the host sends nothing
inline constexpr uint8_t kTargetHostToo = 65;   // treated like 64
inline constexpr uint8_t kTargetEveryone = 66;  // every slot in use (a client's: the sender's own too)
inline constexpr uint8_t kTargetOthers = 67;    // every slot in use but the sender's

enum SessionMessageType : uint8_t {
  kMsgChatText = 0,
  kMsgRaceStartTime = 1,
  kMsgRiderState = 2,
  kMsgStartSignal = 5,
  kMsgClientNotice6 = 6,
  kMsgRaceRoster = 7,
  kMsgReadyReport = 8,
  kMsgGoSignal = 9,
  kMsgGameEventToHost = 10,
  kMsgGameEventToAll = 11,
  kMsgGameEventAck = 12,
  kMsgTimeSyncRequest = 13,
  kMsgTimeSyncAnswer = 14,
  kMsgClientNotice17 = 17,
  kMsgSessionSettings = 18,
  kMsgPlayerTable = 19,
  kMsgBundle = 20,
  kMsgShortEventToHost = 21,
  kMsgShortEventToAll = 22,
  kMsgHostInfo = 23,
  kMsgMatchOver = 24,
  kMsgResultsUnsent25 = 25,
  kMsgRaceStandings = 26,
  kMsgJoinRequest = 100,
  kMsgJoinAnswer = 101,
  kMsgLeaveRequest = 102,
  kMsgLeaveConfirm = 103,
  kMsgLanQuery = 104,
  kMsgLanInfo = 105,
  kMsgPlayerStatusReport = 106,
  kMsgStatusAnswer = 107,
  kMsgHostAbandon = 108,
  kMsgAck = 109,
  kMsgPing = 110,
  kMsgPingAnswer = 111,
  kMsgJoinRequestWithPassword = 112,
  kMsgLanInfoWithFlags = 114,
  kMsgLongResults115 = 115,
  kMsgRaceResults = 116,
};

// Who sends a type (bits).
inline constexpr uint8_t kSentByHost = 1;
inline constexpr uint8_t kSentByClient = 2;

enum class SessionDelivery : uint8_t {
  Plain,      // SendSessionMessage
  Reliable,   // SendReliableMessage with the entry's transmissions and interval
  Queued,     // collected into the next bundle
  Direct,     // a reply to the source address
  Broadcast,  // to the broadcast address
  Ack,        // ResendSessionMessage
  Never,      // never sent
};

struct SessionMessageInfo {
  uint8_t type;
  const char* name;
  uint16_t size;  // bytes; for the bundle its smallest useful size (its header and one inner header)
  uint8_t senders;
  SessionDelivery delivery;
  uint8_t transmissions;  // reliable types: the number of sends, and the interval between them
  uint16_t intervalMs;
  uint16_t states;        // bit n: session state n acts on the type
};

// The entry of a type, or null for a type that is never used (3, 4, 15, 16, 113 and all others).
const SessionMessageInfo* findSessionMessage(uint8_t type);
// The whole table, in type order.
const SessionMessageInfo* sessionMessageTable(size_t* count);

inline bool stateActsOn(const SessionMessageInfo& info, int32_t state) {
  return state >= 0 && state < 16 && (info.states & (1u << state)) != 0;
}

// Header fields.
inline uint16_t frameLength(const uint8_t* message) {
  return static_cast<uint16_t>(message[kFrameLength] | (message[kFrameLength + 1] << 8));
}
inline void setFrameLength(uint8_t* message, uint16_t length) {
  message[kFrameLength] = static_cast<uint8_t>(length);
  message[kFrameLength + 1] = static_cast<uint8_t>(length >> 8);
}
inline uint16_t readLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void writeLe16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// Whether a received message of `received` bytes may be handed on: its length field is at least 8,
// at most the bytes received, and at least its type's size; its type is one of the table.
bool frameIsWhole(const uint8_t* message, size_t received);
