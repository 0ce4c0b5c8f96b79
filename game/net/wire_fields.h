// Field readers and writers of the session messages' payloads: 16- and 32-bit integers in either byte
// order, the coded times of the lobby messages, and fixed text fields copied within their size and
// always terminated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/byte_order.h"
#include <cstring>

inline uint16_t readBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline void writeBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline uint32_t readBe32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline void writeBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// A float cut toward zero to a 32-bit integer, as a cast does in range; out of range and NaN give the
// integer minimum (what the processors' conversion gives), never undefined behaviour.
int32_t cutToInt(float value);

// A lobby time t travels as the big-endian unsigned integer of (t + 2) x 10000, cut toward zero, and
// is read back as that integer / 10000 - 2: "no value" (-1) travels as 10000.
uint32_t encodeLobbyTime(float seconds);
float decodeLobbyTime(uint32_t coded);
// A results time travels as the big-endian integer of t x 10000 (a negative one as its two's
// complement) and is read back as the unsigned integer / 10000.
uint32_t encodeResultTime(float seconds);
float decodeResultTime(uint32_t coded);

// A message of `type` and `length` bytes, all zero but its type, length and sender byte (this
// program's own slot).
void startSessionMessage(uint8_t* message, uint8_t type, uint16_t length);

// Copies a text field of `fieldSize` bytes from the wire into `out` (`outSize` bytes): at most
// min(fieldSize, outSize) - 1 characters, stopping at the first zero, always terminated.
void copyWireText(char* out, size_t outSize, const uint8_t* field, size_t fieldSize);
// Writes `text` into a field of `fieldSize` bytes: at most fieldSize - 1 characters, the rest zero.
void writeWireText(uint8_t* field, size_t fieldSize, const char* text);
