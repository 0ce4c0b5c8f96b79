// The recorded run's records and file headers: the field layout, decoding, clamping into the fields,
// and the headers' checks against the bytes they come with.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "game/race/run_record_codec.h"
#include "tests/game/support/comma_locale.h"

namespace {

// Checks the codec by round trip: a sample, event or mark is packed into bytes, unpacked again and
// compared within one step of its field. The helper encodeSample packs into a buffer already
// filled with a non-zero pattern, so bits the encoder left unwritten would show up in the
// comparison with zeros. For the headers, fileWith composes a whole file and then overwrites its
// sample count, so that the claimed count and the bytes present can disagree. The tests share no
// state and can run in any order.
std::vector<uint8_t> encodeSample(const RunSample& s) {
  std::vector<uint8_t> out(kRunSampleBytes, 0xAB);
  encodeRunSample(s, out.data());
  return out;
}

TEST(RunRecordCodec, TheLowestValueOfEveryFieldEncodesAsAllZeroBits) {
  RunSample s;
  s.time = 0.0f;
  // Each field is stored as its distance above a lowest value, so these offsets are part of the
  // file format: changing one would shift every run already saved.
  s.x = -25000.0f, s.y = -25000.0f, s.z = -40000.0f;
  s.angles[0] = -3.14159f, s.angles[1] = -1.5708f, s.angles[2] = -3.14159f;
  EXPECT_EQ(encodeSample(s), std::vector<uint8_t>(kRunSampleBytes, 0));
}

TEST(RunRecordCodec, EveryFieldDecodesToWhatWasEncodedWithinItsStep) {
  RunSample s;
  s.time = 12.345f;
  s.x = 8192.5f, s.y = -1234.0f, s.z = 455.0f;
  s.angles[0] = 1.25f, s.angles[1] = -0.4f, s.angles[2] = -2.5f;
  const std::vector<uint8_t> bytes = encodeSample(s);
  const RunSample d = decodeRunSample(bytes.data());
  EXPECT_NEAR(d.time, 12.345f, 0.001f);
  // 8192.5 lies 33192.5 above -25000; the fraction is dropped, leaving 33192, which decodes to
  // 8192.
  EXPECT_FLOAT_EQ(d.x, 8192.0f);  // whole units, truncated
  EXPECT_FLOAT_EQ(d.y, -1234.0f);
  // 455 lies 40455 above -40000, which is 4045 whole steps of 10, so it comes back as 450.
  EXPECT_FLOAT_EQ(d.z, 450.0f);  // steps of 10
  // The tolerance is one step of the field: 162 steps to a radian here and for the third angle,
  // 325 for the second, which covers half the range.
  EXPECT_NEAR(d.angles[0], 1.25f, 1.0f / 162.0f);
  EXPECT_NEAR(d.angles[1], -0.4f, 1.0f / 325.0f);
  EXPECT_NEAR(d.angles[2], -2.5f, 1.0f / 162.0f);
  // The fields in order, least significant bit first: the time's 22 bits come first.
  uint32_t first = bytes[0] | bytes[1] << 8 | (bytes[2] & 0x3F) << 16;
  // The time is counted in milliseconds, so 12.345 s is 12345. The mask keeps six bits of the
  // third byte (8 + 8 + 6 = 22); its top two belong to the next field.
  EXPECT_EQ(first, 12345u);

  float time;
  int32_t kind, argument;
  uint8_t event[kRunEventBytes];
  encodeRunEvent(3.5f, 12, 7, event);
  decodeRunEvent(event, &time, &kind, &argument);
  EXPECT_FLOAT_EQ(time, 3.5f);
  EXPECT_EQ(kind, 12);
  EXPECT_EQ(argument, 7);
  uint8_t mark[kRunMarkBytes];
  encodeRunMark(61.25f, mark);
  EXPECT_FLOAT_EQ(decodeRunMark(mark), 61.25f);
}

// Values outside a field are held at its edge; the other fields keep their values.
TEST(RunRecordCodec, ValuesBeyondAFieldAreHeldAtItsEdgesNeverWrapped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    RunSample in;
    RunSample expected;
  };
  auto sample = [](float t, float x, float y, float z, float a0, float a1, float a2) {
    RunSample s;
    s.time = t, s.x = x, s.y = y, s.z = z;
    s.angles[0] = a0, s.angles[1] = a1, s.angles[2] = a2;
    return s;
  };
  const float low1 = -1.5708f;
  // The upper edges follow from the field widths: 22 bits of milliseconds end at 4194303, 18 bits
  // of units at 262143 - 25000 = 237143, and 16 bits of tens at 655350 - 40000 = 615350. A NaN
  // lands on the field's lowest value, so it decodes to time 0 and x -25000.
  const Case cases[] = {
      {"negative time", sample(-2.0f, 0, 0, 0, 0, 0, 0), sample(0.0f, 0, 0, 0, 0, 0, 0)},
      {"time past 22 bits", sample(5000.0f, 0, 0, 0, 0, 0, 0), sample(4194.303f, 0, 0, 0, 0, 0, 0)},
      {"x and y below", sample(1, -30000, -25001, 0, 0, 0, 0), sample(1, -25000, -25000, 0, 0, 0, 0)},
      {"x and y above", sample(1, 300000, 237143, 0, 0, 0, 0), sample(1, 237143, 237143, 0, 0, 0, 0)},
      {"z below", sample(1, 0, 0, -50000, 0, 0, 0), sample(1, 0, 0, -40000, 0, 0, 0)},
      {"z above", sample(1, 0, 0, 700000, 0, 0, 0), sample(1, 0, 0, 615350, 0, 0, 0)},
      {"pitch below", sample(1, 0, 0, 0, 0, -2.0f, 0), sample(1, 0, 0, 0, 0, low1, 0)},
      {"pitch above", sample(1, 0, 0, 0, 0, 2.0f, 0), sample(1, 0, 0, 0, 0, 1023.0f / 325.0f + low1, 0)},
      {"not a number", sample(nan, nan, 0, 0, 0, 0, 0), sample(0, -25000, 0, 0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = encodeSample(c.in);
    const RunSample d = decodeRunSample(bytes.data());
    EXPECT_NEAR(d.time, c.expected.time, 0.0011f) << c.what;
    EXPECT_NEAR(d.x, c.expected.x, 1.0f) << c.what;
    EXPECT_NEAR(d.y, c.expected.y, 1.0f) << c.what;
    EXPECT_NEAR(d.z, c.expected.z, 10.0f) << c.what;
    // Only the second angle is compared here, because it is held at its edges; the other two wrap
    // round and are checked after the loop.
    EXPECT_NEAR(d.angles[1], c.expected.angles[1], 0.004f) << c.what;
  }
  // A yaw past half a turn is the same heading one turn round, not the field's edge.
  const RunSample turned = decodeRunSample(encodeSample(sample(0, 0, 0, 0, 4.0f, 0, -4.0f)).data());
  // 4.0 is beyond half a turn, so it is stored as 4.0 - 6.28318 = -2.28318; holding it at the edge
  // would turn the rider to another heading.
  EXPECT_NEAR(turned.angles[0], 4.0f - 6.28318f, 0.007f);
  EXPECT_NEAR(turned.angles[2], -4.0f + 6.28318f, 0.007f);
  // Events and marks hold their times the same way; an event's kind and argument keep their low bits.
  uint8_t event[kRunEventBytes];
  float time;
  int32_t kind, argument;
  encodeRunEvent(-1.0f, 17, 23, event);
  decodeRunEvent(event, &time, &kind, &argument);
  EXPECT_EQ(time, 0.0f);
  // 17 is 16 + 1 and 23 is 16 + 7: the 16 does not fit either field and is dropped, unlike the
  // time, which is held at 0.
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(argument, 7);
  uint8_t mark[kRunMarkBytes];
  encodeRunMark(1e9f, mark);
  EXPECT_FLOAT_EQ(decodeRunMark(mark), 4194.303f);
}

// One zero buffer serves as all three sections, since it is as long as them together. The samples
// argument sets the bytes really written, claimSamples only what the header says.
std::vector<uint8_t> fileWith(bool bestRace, int32_t samples, int32_t events, int32_t marks, int32_t claimSamples) {
  RunFileHeader h;
  h.time = 30.0f;
  h.samples = samples, h.events = events, h.marks = marks;
  std::vector<uint8_t> zeros(static_cast<size_t>(samples) * kRunSampleBytes + events * kRunEventBytes + marks * kRunMarkBytes);
  std::vector<uint8_t> bytes = composeRunFile(h, bestRace, zeros.data(), zeros.data(), zeros.data());
  // A best race's header has one more byte ahead of the sample count, which moves the count from
  // offset 12 to 13.
  const int at = bestRace ? 13 : 12;
  std::memcpy(bytes.data() + at, &claimSamples, 4);
  return bytes;
}

TEST(RunRecordCodec, HeadersAreReadOnlyWhenTheirCountsAreInRangeAndTheirBytesArePresent) {
  struct Case {
    const char* what;
    bool bestRace;
    std::vector<uint8_t> bytes;
    RunFileError expected;
  };
  std::vector<uint8_t> shortBest = fileWith(true, 3, 0, 0, 3);
  // One byte less than the 25 a best race's header takes.
  shortBest.resize(24);
  std::vector<uint8_t> cut = fileWith(false, 3, 2, 1, 3);
  // Drops the last byte of the only mark; the header stays whole, so the error must come from
  // comparing the sizes.
  cut.pop_back();
  std::vector<uint8_t> nanTime = fileWith(false, 3, 0, 0, 3);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(nanTime.data(), &nan, 4);
  // Three samples are the fewest accepted. The count of 21601 also exceeds the bytes present, yet
  // kBadCounts is expected, so the range has to be checked before the size. A count of 40 is in
  // range but needs 25 + 40 * 13 = 545 bytes where the file has 64.
  const Case cases[] = {
      {"an AI lap", false, fileWith(false, 3, 2, 1, 3), RunFileError::kNone},
      {"a best race", true, fileWith(true, 4, 0, 8, 4), RunFileError::kNone},
      {"an empty file", false, {}, RunFileError::kShortHeader},
      {"a best race's header cut short", true, shortBest, RunFileError::kShortHeader},
      {"two samples", false, fileWith(false, 3, 0, 0, 2), RunFileError::kBadCounts},
      {"a negative count", false, fileWith(false, 3, 0, 0, -5), RunFileError::kBadCounts},
      {"above the capacity", false, fileWith(false, 3, 0, 0, 21601), RunFileError::kBadCounts},
      {"more than the file holds", true, fileWith(true, 3, 0, 0, 40), RunFileError::kTruncated},
      {"one byte short", false, cut, RunFileError::kTruncated},
      {"a duration that is no number", false, nanTime, RunFileError::kBadTime},
  };
  for (const Case& c : cases) {
    RunFileHeader h;
    EXPECT_EQ(readRunFileHeader(c.bytes.data(), c.bytes.size(), c.bestRace, &h), c.expected) << c.what;
  }
  RunFileHeader h;
  const std::vector<uint8_t> best = fileWith(true, 4, 0, 8, 4);
  ASSERT_EQ(readRunFileHeader(best.data(), best.size(), true, &h), RunFileError::kNone);
  EXPECT_EQ(h.headerBytes, 25);
  EXPECT_EQ(best.size(), 25u + 4 * 13 + 8 * 3);
  EXPECT_FLOAT_EQ(h.time, 30.0f);
  EXPECT_EQ(h.marks, 8);
}

TEST(RunRecordCodec, DurationsInNamesUseAPointWhateverTheLocale) {
  testing_support::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma locale";
  char text[48];
  formatRunSeconds(17.25f, text, sizeof text);
  EXPECT_STREQ(text, "17.250000");
  // A value below half the last decimal place rounds to plain zeros, never to exponent notation.
  formatRunSeconds(0.0000004f, text, sizeof text);
  EXPECT_STREQ(text, "0.000000");
}

}  // namespace
