// BitStream: a bit cursor over a byte buffer that packs unsigned values of 1 to 32 bits back to back,
// least significant bit first, and reads them back. Racer states, game events, impacts, replays and
// recorded runs are packed with it.
//
// Bit order: the first bit written goes to bit 0 of the first byte, the eighth to bit 7, the ninth to
// bit 0 of the second byte. A value goes from its lowest bit upwards, so 5 in 3 bits and then 1 in 2
// bits make 0x0D. Writing sets or clears each bit, so the buffer need not be zeroed first.
//
// The cursor knows where its buffer ends: a write past the end stores nothing and a read past it gives
// zero bits; either marks the stream overrun, and decoders refuse a message whose stream overran.
#pragma once

#include <cstddef>
#include <cstdint>

struct BitStream {
  uint8_t* start = nullptr;    // the buffer's first byte
  uint8_t* current = nullptr;  // the byte that takes or gives the next bit
  int16_t bitIndex = 0;        // 0-7: the next bit inside *current, 0 the least significant
  uint8_t* end = nullptr;      // one past the buffer's last byte
  bool overrun = false;        // a bit was asked for past the end
};

// start = current = buffer, bitIndex 0, `size` bytes available.
void BitStreamInit(uint8_t* buffer, size_t size, BitStream* stream);
// Writes the low `bitCount` bits of `value` (1-32; 0 or less writes nothing, more than 32 counts as 32).
void BitStreamWrite(int16_t bitCount, uint32_t value, BitStream* stream);
// Reads `bitCount` bits into *valueOut, the first bit read becoming bit 0; *valueOut is 0 first, so a
// count of 0 or less leaves it 0 (more than 32 counts as 32).
void BitStreamRead(int16_t bitCount, uint32_t* valueOut, BitStream* stream);
