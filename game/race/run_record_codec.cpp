// The bit-packed records of a recorded run and the run files' headers (see run_record_codec.h).
#include "game/race/run_record_codec.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/racer/bit_stream.h"

namespace {

// A value truncated toward zero and clamped into a field of `bits` bits (NaN gives 0).
uint32_t field(float value, int bits) {
  const double top = static_cast<double>((1u << bits) - 1u);
  const double v = static_cast<double>(value);
  // The negated test also catches NaN, for which every comparison is false. The upper clamp has to
  // come before the cast as well, because converting a double outside the target's range is
  // undefined.
  if (!(v > 0.0)) return 0;
  if (v >= top) return static_cast<uint32_t>(top);
  return static_cast<uint32_t>(v);
}

// Low byte first whatever the host's byte order, so the bytes match what getU32 puts together.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putF32(std::vector<uint8_t>& out, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  putU32(out, v);
}
uint32_t getU32(const uint8_t* p) {
  // Each byte is widened before its shift; a plain p[3] would be promoted to int, and shifting it
  // by 24 could run into the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
float getF32(const uint8_t* p) {
  const uint32_t v = getU32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// A reader or writer over one record's bytes.
BitStream over(const uint8_t* record, int32_t bytes) {
  BitStream s;
  // The cast only satisfies BitStreamInit's parameter: decoders pass const records and must only
  // read from the stream. The stream works on the caller's bytes, which therefore have to outlive
  // it.
  BitStreamInit(const_cast<uint8_t*>(record), static_cast<size_t>(bytes), &s);
  return s;
}

// A first or third angle brought into -3.14159 .. 3.14159 (the same orientation), so that a yaw
// past half a turn is not held at the field's edge.
float withinHalfTurn(float a) {
  // Non-finite angles go back unchanged, since fmod of an infinity would give NaN; field() then
  // clamps them.
  if (!std::isfinite(a) || (a >= -3.14159f && a <= 3.14159f)) return a;
  a = std::fmod(a, 6.28318f);
  if (a > 3.14159f) a -= 6.28318f;
  // fmod keeps the sign of its input, so the remainder can lie past either edge and one turn
  // brings it back. An angle of 4.0 becomes -2.28318 and is stored as 139; unwrapped it would be
  // held at 1023.
  if (a < -3.14159f) a += 6.28318f;
  return a;
}

uint32_t read(int16_t bits, BitStream& s) {
  uint32_t v = 0;
  BitStreamRead(bits, &v, &s);
  return v;
}

}  // namespace

// Whole milliseconds, the fraction dropped: 12.3456 s becomes 12345. The 22 bits end at 4194303,
// so any time past 4194.303 s is stored as that limit.
uint32_t encodeRunTime(float seconds) { return field(seconds * 1000.0f, 22); }

// The fields add up to 104 bits, 13 bytes, and decodeRunSample must read them in the same order
// and widths. The offsets make values non-negative before truncation: x and y cover -25000 to
// 237143 in whole units, z covers -40000 to 615350 in steps of 10. An x of -100.5 is stored as
// 24899 and comes back as -101.
void encodeRunSample(const RunSample& sample, uint8_t* out) {
  BitStream s = over(out, kRunSampleBytes);
  BitStreamWrite(22, encodeRunTime(sample.time), &s);
  BitStreamWrite(18, field(sample.x + 25000.0f, 18), &s);
  BitStreamWrite(18, field(sample.y + 25000.0f, 18), &s);
  BitStreamWrite(16, field((sample.z + 40000.0f) / 10.0f, 16), &s);
  BitStreamWrite(10, field((withinHalfTurn(sample.angles[0]) + 3.14159f) * 162.0f, 10), &s);
  // The middle angle is clamped, not wrapped: 325 steps per radian put -1.5708 to 1.5708 on 0 to
  // 1021, just inside the 10 bits.
  BitStreamWrite(10, field((sample.angles[1] + 1.5708f) * 325.0f, 10), &s);
  BitStreamWrite(10, field((withinHalfTurn(sample.angles[2]) + 3.14159f) * 162.0f, 10), &s);
}

RunSample decodeRunSample(const uint8_t* in) {
  BitStream s = over(in, kRunSampleBytes);
  RunSample out;
  out.time = static_cast<float>(read(22, s)) / 1000.0f;
  out.x = static_cast<float>(read(18, s)) - 25000.0f;
  out.y = static_cast<float>(read(18, s)) - 25000.0f;
  out.z = static_cast<float>(read(16, s)) * 10.0f - 40000.0f;
  out.angles[0] = static_cast<float>(read(10, s)) / 162.0f - 3.14159f;
  out.angles[1] = static_cast<float>(read(10, s)) / 325.0f - 1.5708f;
  out.angles[2] = static_cast<float>(read(10, s)) / 162.0f - 3.14159f;
  return out;
}

void encodeRunEvent(float time, int32_t kind, int32_t argument, uint8_t* out) {
  BitStream s = over(out, kRunEventBytes);
  BitStreamWrite(22, encodeRunTime(time), &s);
  BitStreamWrite(4, static_cast<uint32_t>(kind) & 15u, &s);
  // The mask keeps the low four bits, so an argument of -1 is stored as 15; riderEventArgument
  // turns the stored value back when decoding.
  BitStreamWrite(4, static_cast<uint32_t>(argument) & 15u, &s);
  // Fills the record up to 32 bits, so that its last two bits do not depend on what the buffer
  // held.
  BitStreamWrite(2, 0, &s);
}

void decodeRunEvent(const uint8_t* in, float* time, int32_t* kind, int32_t* argument) {
  BitStream s = over(in, kRunEventBytes);
  const float t = static_cast<float>(read(22, s)) / 1000.0f;
  const int32_t k = static_cast<int32_t>(read(4, s));
  const int32_t a = riderEventArgument(read(4, s));
  if (time != nullptr) *time = t;
  if (kind != nullptr) *kind = k;
  if (argument != nullptr) *argument = a;
}

void encodeRunMark(float time, uint8_t* out) {
  BitStream s = over(out, kRunMarkBytes);
  BitStreamWrite(22, encodeRunTime(time), &s);
  BitStreamWrite(2, 0, &s);
}

float decodeRunMark(const uint8_t* in) { return readRunRecordTime(in); }

// Works on samples, events and marks alike, because each starts with the same 22-bit time; three
// bytes are enough to hold it.
float readRunRecordTime(const uint8_t* record) {
  BitStream s = over(record, 3);
  return static_cast<float>(read(22, s)) / 1000.0f;
}

void writeRunRecordTime(uint8_t* record, float seconds) {
  BitStream s = over(record, 3);
  // Only the time is rewritten. In a sample or event the third byte's other two bits already
  // belong to the next field and have to survive this write.
  BitStreamWrite(22, encodeRunTime(seconds), &s);
}

const char* runFileErrorText(RunFileError error) {
  switch (error) {
    case RunFileError::kNone: return "accepted";
    case RunFileError::kShortHeader: return "shorter than its header";
    case RunFileError::kBadCounts: return "counts out of range";
    case RunFileError::kTruncated: return "shorter than its counts claim";
    case RunFileError::kBadTime: return "a time that is not a number";
  }
  // Reached only by a value outside the enumerators.
  return "refused";
}

RunFileError readRunFileHeader(const uint8_t* bytes, size_t size, bool bestRace, RunFileHeader* out) {
  RunFileHeader h;
  h.headerBytes = bestRace ? kBestRaceHeaderBytes : kAiLapHeaderBytes;
  // Must precede the reads at fixed offsets below. This is the one refusal that leaves `out`
  // untouched.
  if (bytes == nullptr || size < static_cast<size_t>(h.headerBytes)) return RunFileError::kShortHeader;
  h.time = getF32(bytes);
  h.sledModel = static_cast<int32_t>(getU32(bytes + 4));
  const uint8_t* counts = bytes + 12;
  if (bestRace) {
    h.slot = bytes[8];
    h.startTime = getF32(bytes + 9);  // stored as the integer 0: the same bits as 0.0
    counts = bytes + 13;
  } else {
    h.startTime = getF32(bytes + 8);
  }
  h.samples = static_cast<int32_t>(getU32(counts));
  h.events = static_cast<int32_t>(getU32(counts + 4));
  h.marks = static_cast<int32_t>(getU32(counts + 8));
  // Filled in before the remaining checks, so a caller also gets the header of a file refused
  // below and must go by the returned error, not by `out`.
  if (out != nullptr) *out = h;
  // A stored count of 2^31 or more turns negative in the cast, which the lower bounds catch.
  // Bounding the counts first also keeps the size computed from them small.
  if (h.samples < kRunMinSamples || h.samples > kRunMaxSamples || h.events < 0 || h.events > kRunMaxEvents ||
      h.marks < 0 || h.marks > kRunMaxMarks) {
    return RunFileError::kBadCounts;
  }
  const size_t need = static_cast<size_t>(h.headerBytes) + static_cast<size_t>(h.samples) * kRunSampleBytes +
                      static_cast<size_t>(h.events) * kRunEventBytes + static_cast<size_t>(h.marks) * kRunMarkBytes;
  // Only a lack of bytes is refused; extra bytes behind the marks are accepted.
  if (size < need) return RunFileError::kTruncated;
  if (!std::isfinite(h.time) || !std::isfinite(h.startTime)) return RunFileError::kBadTime;
  return RunFileError::kNone;
}

bool readRunFileTime(const uint8_t* bytes, size_t size, float* out) {
  if (bytes == nullptr || size < 4) return false;
  // Both header layouts begin with the time, so the kind of file does not matter. The value is not
  // checked, and a non-finite one is passed on.
  if (out != nullptr) *out = getF32(bytes);
  return true;
}

std::vector<uint8_t> composeRunFile(const RunFileHeader& header, bool bestRace, const uint8_t* samples,
                                    const uint8_t* events, const uint8_t* marks) {
  std::vector<uint8_t> out;
  const int32_t ns = header.samples > 0 ? header.samples : 0;
  const int32_t ne = header.events > 0 ? header.events : 0;
  const int32_t nm = header.marks > 0 ? header.marks : 0;
  out.reserve(static_cast<size_t>(kBestRaceHeaderBytes + ns * kRunSampleBytes + ne * kRunEventBytes +
                                  nm * kRunMarkBytes));
  putF32(out, header.time);
  putU32(out, static_cast<uint32_t>(header.sledModel));
  if (bestRace) {
    out.push_back(header.slot);
    // Four zero bytes stand where the other layout has its start time; header.startTime is ignored
    // for a best race.
    putU32(out, 0);
  } else {
    putF32(out, header.startTime);
  }
  putU32(out, static_cast<uint32_t>(ns));
  putU32(out, static_cast<uint32_t>(ne));
  putU32(out, static_cast<uint32_t>(nm));
  // The counts are already written, so a block may be null only when its count is 0; otherwise the
  // file would be shorter than its header claims.
  if (samples != nullptr) out.insert(out.end(), samples, samples + static_cast<size_t>(ns) * kRunSampleBytes);
  if (events != nullptr) out.insert(out.end(), events, events + static_cast<size_t>(ne) * kRunEventBytes);
  if (marks != nullptr) out.insert(out.end(), marks, marks + static_cast<size_t>(nm) * kRunMarkBytes);
  return out;
}

void formatRunSeconds(float seconds, char* out, size_t size) {
  if (out == nullptr || size == 0) return;
  // Built by hand so that the locale's decimal separator never enters a file name.
  double v = static_cast<double>(seconds);
  if (!std::isfinite(v)) v = 0.0;
  const bool negative = v < 0.0;
  if (negative) v = -v;
  // Rounding to whole millionths before splitting lets a carry reach the seconds: 1.99999964
  // becomes 2000000 millionths and prints as 2.000000. The sign was taken off first because floor
  // would move a negative value away from zero.
  const double scaled = std::floor(v * 1e6 + 0.5);
  const double whole = std::floor(scaled / 1e6);
  const long long fraction = static_cast<long long>(scaled - whole * 1e6);
  std::snprintf(out, size, "%s%.0f.%06lld", negative ? "-" : "", whole, fraction);
}
