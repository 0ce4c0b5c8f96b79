// The game event's stored 44-byte form and its two wire forms.
#include <gtest/gtest.h>

#include <cstring>

#include "game/race/game_event_wire.h"
#include "game/racer/game_event.h"

namespace {

// Pins the bytes a game event becomes when stored or sent, and what survives the way back. The
// stored record is lossless, while the wire forms drop or round values, so those tests compare the
// decoded event with the expected loss and not with the original. Kinds 3 and 4 travel in the
// short form, kinds 6, 7 and 8 in the long one. An event that came off the wire keeps its raw
// payload, which lets it be passed on without a second rounding.
TEST(GameEventRecord, GoldenStoredFormAndBack) {
  GameEvent e;
  e.sequence = 0x01020304;
  e.stamp = 1.0f;        // 0x3F800000
  e.raceTime = -2.0f;    // 0xC0000000
  e.kind = 6;
  e.source = 255;
  e.target = 3;
  e.reason = 37;
  e.extra = 9;
  for (int i = 0; i < 8; ++i) e.scratch[i] = static_cast<uint8_t>(0xA0 + i);
  e.flag = 2;
  e.value1 = 3000;       // 0x0BB8
  e.value2 = -1;
  e.value3 = 0x11223344;
  e.value4 = 25220.0f;   // 0x46C50800
  uint8_t out[kGameEventRecordSize];
  // The 0xEE fill shows up any byte the writer leaves untouched, above all the two padding bytes
  // at offsets 26 and 27, which must come out as zero.
  std::memset(out, 0xEE, sizeof out);
  writeGameEventRecord(e, out);
  // Little-endian throughout: 3000 is 0x0BB8 and is stored as B8 0B 00 00. The 4-byte values start
  // at offset 28, after the padding.
  const uint8_t golden[kGameEventRecordSize] = {
      0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 6, 255, 3, 37, 9,
      0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 2, 0, 0,
      0xB8, 0x0B, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x44, 0x33, 0x22, 0x11, 0x00, 0x08, 0xC5, 0x46};
  EXPECT_EQ(std::memcmp(out, golden, sizeof golden), 0);
  GameEvent back;
  ASSERT_TRUE(readGameEventRecord(out, sizeof out, &back));
  // Writing the read event again and comparing bytes covers every stored field at once, so a field
  // the reader forgets fails here.
  uint8_t again[kGameEventRecordSize];
  writeGameEventRecord(back, again);
  EXPECT_EQ(std::memcmp(again, golden, sizeof golden), 0);
  EXPECT_FALSE(readGameEventRecord(out, sizeof out - 1, &back));
}

TEST(GameEventWire, ShortFormCarriesTheHeadAndTheFourBytes) {
  GameEvent e;
  e.sequence = 0x12345;  // only the low 16 bits travel
  e.kind = 4;
  e.source = 8;
  e.target = 2;
  e.reason = 7;
  e.value1 = 99;         // not carried by the short form
  uint8_t m[kLongEventMessageSize] = {};
  ASSERT_EQ(encodeGameEventMessage(e, true, 5, m), kShortEventMessageSize);
  // Byte 2 is the message's own length, 14. The sequence sits at bytes 8 and 9, low byte first:
  // 0x12345 is cut to 0x2345 and sent as 45 23.
  const uint8_t expected[kShortEventMessageSize] = {21, 0, 14, 0, 5, 0, 0x40, 0, 0x45, 0x23, 4, 8, 2, 7};
  EXPECT_EQ(std::memcmp(m, expected, sizeof expected), 0);
  ASSERT_EQ(encodeGameEventMessage(e, false, 8, m), kShortEventMessageSize);
  // The flag argument selects the message type: true gave 21 above, false gives 22. The long form
  // uses 10 and 11 in the same way.
  EXPECT_EQ(m[0], 22);
  EXPECT_EQ(m[6], 0x43);
  GameEvent back;
  ASSERT_TRUE(decodeGameEventMessage(m, kShortEventMessageSize, &back));
  EXPECT_EQ(back.sequence, 0x2345);
  EXPECT_EQ(back.kind, 4);
  EXPECT_EQ(back.source, 8);
  EXPECT_EQ(back.target, 2);
  EXPECT_EQ(back.reason, 7);
  // The 99 was never sent, so the receiver sees 0.
  EXPECT_EQ(back.value1, 0);
}

TEST(GameEventWire, LongFormRoundTripsAGateTimeAndLosesWhatTheScalesLose) {
  GameEvent e;
  e.sequence = 17;
  e.kind = 6;
  e.source = 3;
  e.target = 3;
  e.reason = 37;           // 65.37 s: the hundredths
  e.value4 = 65.0f * 388;  // and the whole seconds x 388
  e.value1 = 3000;         // gate 3
  e.value2 = -120;
  e.value3 = 17;
  e.extra = 4;
  e.flag = 1;
  uint8_t m[kLongEventMessageSize] = {};
  ASSERT_EQ(encodeGameEventMessage(e, false, 0, m), kLongEventMessageSize);
  EXPECT_EQ(m[0], 11);
  EXPECT_EQ(m[2], 24);
  EXPECT_EQ(m[14], 4);
  EXPECT_EQ(m[23], 1);
  GameEvent back;
  ASSERT_TRUE(decodeGameEventMessage(m, sizeof m, &back));
  EXPECT_EQ(back.reason, 37);
  EXPECT_EQ(back.value4, 25220.0f);
  // Rebuilds the gate time as 25220 / 388 = 65 whole seconds plus 37 / 100, which gives 65.37.
  EXPECT_FLOAT_EQ(back.reason / 100.0f + static_cast<float>(static_cast<int>(back.value4 / 388.0f)), 65.37f);
  EXPECT_EQ(back.value1, 2999);  // still gate 3 once rounded
  // Adding 500 before the integer division rounds to the nearest thousand: 3499 / 1000 is 3, where
  // 2999 / 1000 alone would name gate 2.
  EXPECT_EQ((back.value1 + 500) / 1000, 3);
  EXPECT_EQ(back.value2, -120);
  // 17 / 5 is 3 whole steps, 3 * 5 is 15, and one less gives 14.
  EXPECT_EQ(back.value3, 14);     // a resolution of 5, one less as for value1
  EXPECT_EQ(back.extra, 4);
  EXPECT_EQ(back.flag, 1);
  // The decoder leaves the eight payload bytes, offsets 15 to 22, in scratch as they arrived;
  // passing an event on depends on them.
  EXPECT_EQ(std::memcmp(back.scratch, m + 15, 8), 0);
}

TEST(GameEventWire, StuntScoreTwentyBitFieldsKeepTheirLowBits) {
  GameEvent e;
  e.kind = 8;
  e.value1 = 422;
  // 1048581 needs 21 bits; keeping the low 20 leaves 5.
  e.value2 = (1 << 20) + 5;  // outside its field: the low bits travel
  e.value4 = 2500.7f;        // truncated
  uint8_t m[kLongEventMessageSize] = {};
  ASSERT_EQ(encodeGameEventMessage(e, true, 1, m), kLongEventMessageSize);
  EXPECT_EQ(m[0], 10);
  GameEvent back;
  ASSERT_TRUE(decodeGameEventMessage(m, sizeof m, &back));
  EXPECT_EQ(back.value1, 422);
  EXPECT_EQ(back.value2, 5);
  EXPECT_EQ(back.value4, 2500.0f);
}

TEST(GameEventWire, DecoderRefusesWhatIsNotAWholeEventMessage) {
  GameEvent e;
  e.kind = 6;
  uint8_t m[kLongEventMessageSize] = {};
  encodeGameEventMessage(e, false, 0, m);
  GameEvent back;
  // A marker value: the last check expects it unchanged, so a refused message must not touch the
  // caller's event.
  back.kind = 99;
  EXPECT_FALSE(decodeGameEventMessage(m, 23, &back));  // long form cut short
  EXPECT_FALSE(decodeGameEventMessage(m, 10, &back));
  m[2] = 30;                                           // states more than it has
  EXPECT_FALSE(decodeGameEventMessage(m, 24, &back));
  // The true length is restored so that only the type byte can cause the next refusal.
  m[2] = 24;
  m[0] = 12;                                           // not an event form
  EXPECT_FALSE(decodeGameEventMessage(m, 24, &back));
  EXPECT_EQ(back.kind, 99);
}

TEST(GameEventWire, APassedOnEventSendsItsPayloadUnchanged) {
  // Decoding is not the inverse of packing: 7690 arrives as 7689, which would pack to one count less.
  GameEvent e;
  e.kind = 7;
  e.value1 = 7690;
  e.value2 = 5000;
  e.value3 = 120;
  e.value4 = 2500.7f;
  uint8_t first[kLongEventMessageSize] = {};
  encodeGameEventMessage(e, true, 1, first);
  GameEvent relayed;
  ASSERT_TRUE(decodeGameEventMessage(first, sizeof first, &relayed));
  EXPECT_EQ(relayed.value1, 7689);
  // This mark makes the encoder copy the kept payload instead of packing the values again.
  EXPECT_EQ(relayed.wirePayload, 1);
  uint8_t second[kLongEventMessageSize] = {};
  relayed.sequence = 99;
  encodeGameEventMessage(relayed, false, 0, second);
  // Only the payload must match; the type byte and the sequence differ between the two messages.
  EXPECT_EQ(std::memcmp(first + 15, second + 15, 8), 0);
  GameEvent received;
  ASSERT_TRUE(decodeGameEventMessage(second, sizeof second, &received));
  EXPECT_EQ(received.value1, relayed.value1);
  EXPECT_EQ(received.value4, relayed.value4);
  // The host's own event is settled first: it performs what the clients decode.
  GameEvent own = e;
  // Settling replaces the values with their decoded form, 7690 becoming 7689 and 2500.7 becoming
  // 2500, so sender and receivers act on equal numbers.
  settleGameEventOnWire(&own);
  EXPECT_EQ(own.value1, 7689);
  EXPECT_EQ(own.value4, 2500.0f);
  uint8_t sent[kLongEventMessageSize] = {};
  encodeGameEventMessage(own, false, 0, sent);
  GameEvent client;
  ASSERT_TRUE(decodeGameEventMessage(sent, sizeof sent, &client));
  EXPECT_EQ(client.value1, own.value1);
  EXPECT_EQ(client.value2, own.value2);
  EXPECT_EQ(client.value3, own.value3);
  EXPECT_EQ(client.value4, own.value4);
  // Short forms carry no values and stay as they are.
  GameEvent gate;
  gate.kind = 3;
  gate.value1 = 7690;
  settleGameEventOnWire(&gate);
  EXPECT_EQ(gate.value1, 7690);
  // No payload was made, so the event is not marked as carrying one.
  EXPECT_EQ(gate.wirePayload, 0);
}

}  // namespace
