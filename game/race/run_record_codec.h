// The records of a recorded run and the two files that store one: the bit-packed sample, event and
// mark records (LSB first through BitStream) and the headers of the AI lap and best-race files. Shared
// by the run recorder and the sample data builder, which writes the venue's AI laps with it.
//
// Records (fields in order, each value truncated toward zero to an unsigned integer and clamped into
// its field, never wrapped):
//   sample, 13 bytes: time 22 bits (ms since the time origin), x 18 (x + 25000), y 18 (y + 25000),
//                     z 16 ((z + 40000) / 10), angles 10 + 10 + 10 ((a + 3.14159) x 162,
//                     (a + 1.5708) x 325, (a + 3.14159) x 162);
//   event, 4 bytes:   time 22, kind 4, argument 4, 2 unused;
//   mark, 3 bytes:    time 22, 2 unused.
// Times therefore lie in 0 - 4194.303 s; a negative time is stored as 0. The first and third angles
// are first brought into one turn (-3.14159 .. 3.14159), which keeps the orientation.
//
// Files (little-endian): an AI lap has a 24-byte header (duration float, sled model int32, start time
// float, three int32 counts); a best race a 25-byte header (finish time float, sled model int32, the
// recording racer's slot byte, start time int32 0, three counts). The samples, events and marks follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int32_t kRunSampleBytes = 13;
inline constexpr int32_t kRunEventBytes = 4;
inline constexpr int32_t kRunMarkBytes = 3;
inline constexpr int32_t kRunMaxSamples = 21600;  // 45 minutes at 8 samples a second
inline constexpr int32_t kRunMaxEvents = 13500;
inline constexpr int32_t kRunMaxMarks = 360;
// A run needs three samples: the lead-in reads the first and the third.
inline constexpr int32_t kRunMinSamples = 3;
inline constexpr int32_t kAiLapHeaderBytes = 24;
inline constexpr int32_t kBestRaceHeaderBytes = 25;
inline constexpr float kRunMaxSeconds = 4194.303f;

// A decoded sample: raw seconds since the time origin, position, the three angles in stored order.
struct RunSample {
  float time = 0.0f;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float angles[3] = {0.0f, 0.0f, 0.0f};
};

// The 22-bit time field of a time in seconds (clamped to 0 - 4194303 ms; NaN gives 0).
uint32_t encodeRunTime(float seconds);

// Records at `out` / from `in` (kRunSampleBytes, kRunEventBytes, kRunMarkBytes bytes).
void encodeRunSample(const RunSample& sample, uint8_t* out);
RunSample decodeRunSample(const uint8_t* in);
// A rider event's argument is stored in 4 bits: the events without one raise -1, which is stored as
// 15 (its low 4 bits) and read back as -1; the real arguments (a stunt 0 to 14, a side 1 to 3) never
// reach 15.
inline constexpr uint32_t kRiderEventNoArgument = 15;
inline int32_t riderEventArgument(uint32_t field) {
  return field == kRiderEventNoArgument ? -1 : static_cast<int32_t>(field);
}
void encodeRunEvent(float time, int32_t kind, int32_t argument, uint8_t* out);
void decodeRunEvent(const uint8_t* in, float* time, int32_t* kind, int32_t* argument);
void encodeRunMark(float time, uint8_t* out);
float decodeRunMark(const uint8_t* in);
// The time of any of the three records (its first 22 bits), in seconds, and its replacement in place
// (the other fields kept).
float readRunRecordTime(const uint8_t* record);
void writeRunRecordTime(uint8_t* record, float seconds);

// The header of a run file as read.
struct RunFileHeader {
  float time = 0.0f;       // AI lap: duration; best race: the finish time
  int32_t sledModel = 0;
  uint8_t slot = 0;        // best race only
  float startTime = 0.0f;  // AI lap: the game clock at the first sample; best race: 0
  int32_t samples = 0, events = 0, marks = 0;
  int32_t headerBytes = 0;
};

// Why a run file is refused.
enum class RunFileError : int32_t {
  kNone = 0,
  kShortHeader = 1,   // fewer bytes than the header
  kBadCounts = 2,     // a count outside 3-21600 samples, 0-13500 events, 0-360 marks
  kTruncated = 3,     // fewer bytes than the counts claim
  kBadTime = 4,       // the time or the start time is not a finite number
};
const char* runFileErrorText(RunFileError error);

// Reads and checks a run file's header against its size. On kNone the arrays lie at headerBytes,
// headerBytes + 13 samples and headerBytes + 13 samples + 4 events.
RunFileError readRunFileHeader(const uint8_t* bytes, size_t size, bool bestRace, RunFileHeader* out);

// The first float of a run file (an AI lap's duration, a best race's finish time); false when fewer
// than 4 bytes are given.
bool readRunFileTime(const uint8_t* bytes, size_t size, float* out);

// A whole run file: the header fields and the three packed arrays.
std::vector<uint8_t> composeRunFile(const RunFileHeader& header, bool bestRace, const uint8_t* samples,
                                    const uint8_t* events, const uint8_t* marks);

// "%f" of a C locale: six decimals and '.', whatever the process's locale.
void formatRunSeconds(float seconds, char* out, size_t size);
