/*
 * Checks the bit stream's write and read calls on small byte buffers, looking at the bytes, the
 * cursor (current and bitIndex) and the overrun flag. Values are packed lowest bit first, starting
 * at bit 0 of each byte. Writing and reading move the same kind of cursor, so a buffer just
 * written is read back through a second stream set up on it. Most tests use bytes worked out by
 * hand; one compares random streams with Packer, a separate packing routine.
 */
#include "game/racer/bit_stream.h"

#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The result starts as all ones, so a read that left it alone, or replaced only its low bits,
// would fail the comparisons with small values and zero.
uint32_t readBits(BitStream* s, int16_t count) {
  uint32_t v = 0xFFFFFFFFu;
  BitStreamRead(count, &v, s);
  return v;
}

TEST(BitStreamTest, ValuesGoLowestBitFirstAndOverwriteOnlyTheirBits) {
  uint8_t b[4] = {0, 0, 0, 0};
  BitStream s;
  BitStreamInit(b, sizeof b, &s);
  BitStreamWrite(3, 5, &s);
  BitStreamWrite(2, 1, &s);
  // 5 is binary 101 in bits 0 to 2, and 1 in two bits is 01 in bits 3 and 4: together 01101, or
  // 0x0D.
  EXPECT_EQ(b[0], 0x0D);
  EXPECT_EQ(s.bitIndex, 5);

  // 18 one-bits from bit 0: two full bytes and the third byte's low two bits; its upper six stay.
  uint8_t c[3] = {0x00, 0x00, 0xA8};
  BitStreamInit(c, sizeof c, &s);
  BitStreamWrite(18, 0x3FFFF, &s);
  EXPECT_EQ(c[0], 0xFF);
  EXPECT_EQ(c[1], 0xFF);
  EXPECT_EQ(c[2], 0xAB);
  EXPECT_EQ(s.current, c + 2);
  EXPECT_EQ(s.bitIndex, 2);

  // Zero bits clear what was there.
  uint8_t d[1] = {0xFF};
  BitStreamInit(d, sizeof d, &s);
  BitStreamWrite(4, 0, &s);
  EXPECT_EQ(d[0], 0xF0);
  EXPECT_FALSE(s.overrun);
}

TEST(BitStreamTest, CursorMovesToTheNextByteAfterBitSeven) {
  uint8_t b[2] = {0, 0};
  BitStream s;
  BitStreamInit(b, sizeof b, &s);
  BitStreamWrite(7, 0, &s);
  BitStreamWrite(1, 1, &s);
  EXPECT_EQ(b[0], 0x80);
  // The cursor moves on as soon as bit 7 is used, not at the next write, so it already points at a
  // byte that nothing has touched.
  EXPECT_EQ(s.current, b + 1);
  EXPECT_EQ(s.bitIndex, 0);
  EXPECT_EQ(s.start, b);
}

TEST(BitStreamTest, CountsOfZeroOrLessDoNothingAndReadZero) {
  uint8_t b[2] = {0x5A, 0xA5};
  BitStream s;
  BitStreamInit(b, sizeof b, &s);
  BitStreamWrite(0, 0xFFFFFFFFu, &s);
  BitStreamWrite(-3, 0xFFFFFFFFu, &s);
  EXPECT_EQ(b[0], 0x5A);
  EXPECT_EQ(s.current, b);
  EXPECT_EQ(s.bitIndex, 0);
  EXPECT_EQ(readBits(&s, 0), 0u);
  EXPECT_EQ(readBits(&s, -1), 0u);
  EXPECT_EQ(s.current, b);
}

TEST(BitStreamTest, ThirtyTwoBitValuesRoundTripAndShortReadsGiveTheLowBits) {
  uint8_t b[9] = {};
  BitStream w;
  BitStreamInit(b, sizeof b, &w);
  BitStreamWrite(1, 1, &w);  // odd start: the values cross byte edges
  BitStreamWrite(32, 0xDEADBEEFu, &w);
  BitStreamWrite(32, 0x80000001u, &w);
  BitStream r;
  BitStreamInit(b, sizeof b, &r);
  EXPECT_EQ(readBits(&r, 1), 1u);
  EXPECT_EQ(readBits(&r, 32), 0xDEADBEEFu);
  // Twelve bits are taken from the low end of 0x80000001, so its top bit is not reached and the
  // result is 1.
  EXPECT_EQ(readBits(&r, 12), 0x001u);
  EXPECT_FALSE(r.overrun);
}

// The reference: a 64-bit accumulator that fills bytes from the low end.
struct Packer {
  std::vector<uint8_t> bytes;
  uint64_t acc = 0;
  int bits = 0;
  void put(int count, uint32_t value) {
    // Shifting a 32-bit one by 32 is undefined in C++, so a full-width value skips the mask.
    const uint64_t masked = count == 32 ? value : (value & ((1u << count) - 1u));
    acc |= masked << bits;
    bits += count;
    // At most 7 bits stay behind after this loop, so the next put needs no more than 7 + 32 = 39
    // of the accumulator's 64 bits.
    while (bits >= 8) {
      bytes.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  }
  void flush() {
    // The unused high bits of the last byte are zero, which matches the zero-filled buffer the
    // stream writes into.
    if (bits > 0) bytes.push_back(static_cast<uint8_t>(acc));
    acc = 0;
    bits = 0;
  }
};

TEST(BitStreamTest, RandomStreamsEqualTheAccumulatorReference) {
  std::mt19937 random(1234);
  for (int round = 0; round < 50; ++round) {
    Packer reference;
    std::vector<std::pair<int, uint32_t>> values;
    for (int i = 0; i < 40; ++i) {
      const int count = 1 + static_cast<int>(random() % 32);
      // The value is not cut to its count, so the writer itself has to drop the higher bits.
      const uint32_t value = static_cast<uint32_t>(random());
      values.emplace_back(count, value);
      reference.put(count, value);
    }
    reference.flush();
    // The buffer has exactly the bytes the reference needed, so a stream that used one byte too
    // many would set overrun.
    std::vector<uint8_t> buffer(reference.bytes.size(), 0);
    BitStream w;
    BitStreamInit(buffer.data(), buffer.size(), &w);
    for (const auto& [count, value] : values) BitStreamWrite(static_cast<int16_t>(count), value, &w);
    ASSERT_EQ(buffer, reference.bytes) << "round " << round;
    EXPECT_FALSE(w.overrun);
    BitStream r;
    BitStreamInit(buffer.data(), buffer.size(), &r);
    for (const auto& [count, value] : values) {
      const uint32_t expected = count == 32 ? value : value & ((1u << count) - 1u);
      ASSERT_EQ(readBits(&r, static_cast<int16_t>(count)), expected);
    }
    EXPECT_FALSE(r.overrun);
  }
}

TEST(BitStreamTest, TheBufferEndStopsWritesAndReadsAndMarksOverrun) {
  uint8_t b[3] = {0, 0, 0x77};  // the stream sees only the first two bytes
  BitStream w;
  BitStreamInit(b, 2, &w);
  BitStreamWrite(12, 0xFFF, &w);
  EXPECT_FALSE(w.overrun);
  BitStreamWrite(8, 0xFF, &w);  // four bits fit, four do not
  EXPECT_TRUE(w.overrun);
  EXPECT_EQ(b[0], 0xFF);
  EXPECT_EQ(b[1], 0xFF);
  EXPECT_EQ(b[2], 0x77);
  BitStreamWrite(32, 0xFFFFFFFFu, &w);
  EXPECT_EQ(b[2], 0x77);

  BitStream r;
  BitStreamInit(b, 2, &r);
  EXPECT_EQ(readBits(&r, 12), 0xFFFu);
  // 12 of the 16 bits are used up, so the four ones left fill bits 0 to 3 and give 0x0F.
  EXPECT_EQ(readBits(&r, 8), 0x0Fu);  // the bits past the end read as zero
  EXPECT_TRUE(r.overrun);
  EXPECT_EQ(readBits(&r, 5), 0u);

  BitStream empty;
  BitStreamInit(b, 0, &empty);
  EXPECT_EQ(readBits(&empty, 1), 0u);
  EXPECT_TRUE(empty.overrun);
}

TEST(BitStreamTest, CountsAboveThirtyTwoCountAsThirtyTwo) {
  uint8_t b[8] = {};
  BitStream w;
  BitStreamInit(b, sizeof b, &w);
  BitStreamWrite(40, 0x12345678u, &w);
  // A count of 40 moves the cursor by four bytes, not five, so later values would follow directly
  // after 32 bits.
  EXPECT_EQ(w.current, b + 4);
  BitStream r;
  BitStreamInit(b, sizeof b, &r);
  EXPECT_EQ(readBits(&r, 99), 0x12345678u);
}

}  // namespace
