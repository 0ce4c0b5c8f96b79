// TEMPORARY STAND-IN for the network room's bit cursor, BitStream, which packs and unpacks values least
// significant bit first (racer states, impacts, replays, recorded runs). The session transport builds
// the real one; until then this header gives the cursor over a caller's buffer of known size, with the
// same operations: BitStreamInit, BitStreamWrite (the low bits of a value, setting or clearing each
// bit) and BitStreamRead. Bits past the buffer's end are not written and read as 0.
#pragma once

#include <cstddef>
#include <cstdint>

struct BitStream {
  uint8_t* buffer = nullptr;
  size_t size = 0;    // bytes
  size_t cursor = 0;  // bits from the start
};

inline void BitStreamInit(BitStream* stream, uint8_t* buffer, size_t size) {
  stream->buffer = buffer;
  stream->size = size;
  stream->cursor = 0;
}

inline void BitStreamWrite(BitStream* stream, int32_t bits, uint32_t value) {
  for (int32_t i = 0; i < bits; ++i, ++stream->cursor) {
    const size_t byte = stream->cursor / 8;
    if (byte >= stream->size) continue;
    const uint8_t mask = static_cast<uint8_t>(1u << (stream->cursor % 8));
    if ((value >> i) & 1u) {
      stream->buffer[byte] |= mask;
    } else {
      stream->buffer[byte] &= static_cast<uint8_t>(~mask);
    }
  }
}

inline uint32_t BitStreamRead(BitStream* stream, int32_t bits) {
  uint32_t value = 0;
  for (int32_t i = 0; i < bits; ++i, ++stream->cursor) {
    const size_t byte = stream->cursor / 8;
    if (byte < stream->size && ((stream->buffer[byte] >> (stream->cursor % 8)) & 1u) != 0) value |= 1u << i;
  }
  return value;
}
