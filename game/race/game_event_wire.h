// The game events' two message forms inside the session protocol, little-endian:
//   short, 14 bytes (kinds 0-5 and 9): type (21 to the host, 22 to all), 0, the length 14 (16 bits), the
//     sender's session slot, 0, the flags (0x40 to the host, 0x43 to all), 0, the low 16 bits of the
//     sequence, kind, source, target, reason;
//   long, 24 bytes (kinds 6, 7, 8 and 10): the same head with type 10 or 11 and length 24, then extra,
//     8 bytes of payload packed least significant bit first, flag. Kind 8 packs value1, value2 and
//     value4 in 20 bits each; kinds 6, 7 and 10 pack (value1 + 25000) x 0.1 and (value2 + 25000) x 0.1
//     in 15 bits, (value3 + 40000) x 0.2 in 14 bits and value4 in 20 bits, each truncated toward zero.
// A value outside its field keeps its low bits. Decoding divides by the same single-precision factors,
// so a positive multiple of 10 in value1 or value2 arrives one less than sent (3000 as 2999).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/racer/game_event.h"

inline constexpr size_t kShortEventMessageSize = 14;
inline constexpr size_t kLongEventMessageSize = 24;
inline constexpr uint8_t kMsgShortEventToHostType = 21;
inline constexpr uint8_t kMsgShortEventToAllType = 22;
inline constexpr uint8_t kMsgLongEventToHostType = 10;
inline constexpr uint8_t kMsgLongEventToAllType = 11;

// True for the kinds that travel in the long form (6, 7, 8, 10).
bool gameEventUsesLongForm(uint8_t kind);
// Writes the event's message into `out` (at least 24 bytes) and returns its length, 14 or 24. An event
// whose wirePayload is set sends its scratch bytes as the packed values.
size_t encodeGameEventMessage(const GameEvent& event, bool toHost, uint8_t senderSlot, uint8_t* out);
// Rebuilds an event from a message of either form: false (and *event untouched) when the type is not an
// event form, or the bytes run short of the form's length or of the length the message states. The
// sequence is the 16-bit number as sent; stamp and raceTime are 0. A long form's payload stays in
// scratch with wirePayload set, so that passing the event on sends the same bytes: decoding is not
// the inverse of packing (a value decoded and packed again can come back 10 lower each time).
bool decodeGameEventMessage(const uint8_t* message, size_t size, GameEvent* event);
// The host's own long-form events before they are performed: the values become what every receiver
// will decode, and the payload is kept (wirePayload), so that host and clients perform the same values.
// Short forms and events already carrying their payload are left alone.
void settleGameEventOnWire(GameEvent* event);
