// The bit cursor, one bit at a time: no tables, no allocation.
#include "game/racer/bit_stream.h"

namespace {

// The upper bound keeps every shift by the bit number under 32, where it is defined for a
// uint32_t; a negative count passes through and the loops simply do not run.
int16_t clampCount(int16_t bitCount) { return bitCount > 32 ? static_cast<int16_t>(32) : bitCount; }

// After the buffer's last bit `current` equals `end`, so callers test it before touching the byte.
void advance(BitStream* stream) {
  if (++stream->bitIndex == 8) {
    ++stream->current;
    stream->bitIndex = 0;
  }
}

}  // namespace

void BitStreamInit(uint8_t* buffer, size_t size, BitStream* stream) {
  stream->start = buffer;
  stream->current = buffer;
  stream->bitIndex = 0;
  stream->end = buffer + size;
  stream->overrun = false;
}

void BitStreamWrite(int16_t bitCount, uint32_t value, BitStream* stream) {
  const int16_t count = clampCount(bitCount);
  for (int16_t i = 0; i < count; ++i) {
    // Tested per bit, so a value that straddles the end is stored in part: 8 bits with 3 left keep
    // the low three.
    if (stream->current >= stream->end) {
      stream->overrun = true;
      return;
    }
    const uint8_t mask = static_cast<uint8_t>(1u << stream->bitIndex);
    if (((value >> i) & 1u) != 0) {
      *stream->current = static_cast<uint8_t>(*stream->current | mask);
    } else {
      *stream->current = static_cast<uint8_t>(*stream->current & ~mask);
    }
    advance(stream);
  }
}

void BitStreamRead(int16_t bitCount, uint32_t* valueOut, BitStream* stream) {
  *valueOut = 0;
  const int16_t count = clampCount(bitCount);
  for (int16_t i = 0; i < count; ++i) {
    // Bits read before the end stay in *valueOut, so only `overrun`, which stays set until the
    // next BitStreamInit, tells a cut value from a whole one.
    if (stream->current >= stream->end) {
      stream->overrun = true;
      return;
    }
    if (((*stream->current >> stream->bitIndex) & 1u) != 0) *valueOut |= 1u << i;
    advance(stream);
  }
}
