// Replay and saved-game files: a recorded race as one binary file in "Saved games". All values are
// little-endian:
//   header (1628 bytes): version (the program writes 1), 56 reserved bytes, the rider-event count, the
//     replay length (the game clock at which the race was over), the eight sample counts, the counts of
//     control-flag events, impacts, game events, health events and chat lines, the race's 164-byte
//     parameters (byte 39 the racer count, byte 40 the computer-rider count), eight 168-byte player
//     records;
//   body: each present slot's samples as bit-packed key records (13 bytes) or delta records (5 bytes),
//     the five streams as stored, the performed game events oldest first (44 bytes each), and the
//     local racer's slot (int32).
// Files are written to a temporary file renamed over the old one, so a failed write keeps the older
// file. A read checks the version, every count and the venue before it changes anything else (a count
// past its limit ends any replay: gReplayState 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "game/race/replay_store.h"

inline constexpr int32_t kReplayFileVersion = 1;
inline constexpr size_t kReplayHeaderSize = 1628;
inline constexpr size_t kReplayPlayerRecordSize = 168;
inline constexpr size_t kReplayKeyRecordSize = 13;
inline constexpr size_t kReplayDeltaRecordSize = 5;
inline constexpr const char* kSavedGamesFolder = "Saved games";

// Result codes of the file operations.
enum ReplayResult : int32_t {
  kReplayOk = 0,
  kReplayFailure = 1,
  kReplayOpenFailed = 2,
  kReplayReadFailed = 3,
  kReplayWriteFailed = 4,
  kReplayVersionNotSupported = 5,
  kReplayOutOfMemory = 6,
};
// "Ok", "Failure", ... for codes 0-6; null outside.
const char* replayResultText(int32_t code);

// The store's replay as a file; true with code 0; false with 2 when the file cannot be created, 4 when
// a write falls short or the performed events are fewer than their count.
bool writeReplayFile(const char* name, int32_t* code);
// Fills the store, the race parameters and the player table from the file and sets gReplayState 1;
// false with codes 1 (unknown venue, no slot with samples), 2, 3 (short, or a slot starting with a
// delta record; gReplayState 0), 5 (version above 1; a count past its limit, gReplayState 0) or 6.
bool readReplayFile(const char* name, int32_t* code);
// The same from bytes in memory (the fuzz entry point).
bool readReplayBytes(const uint8_t* data, size_t size, int32_t* code);
// The header's version check: 0 when supported, else 2, 3 or 5.
int32_t probeReplayFile(const char* name);

// "Saved games\<venue> <yyyy>-<mm>-<dd> <hh>.<mm>.<ss>.bin" with the local date and time; on a dedicated
// host without the race view the configuration name comes first (separators are dropped from both).
char* MakeSavedGameName(const char* venue, char* buffer, size_t size);
std::string savedGameNameAt(const char* venue, std::time_t when, bool dedicatedHost, const std::string& configName);
// "%d" above 9, "0%d" otherwise.
std::string formatTwoDigits(int32_t value);

// The file's bytes for the store as it stands; false (code 4) when the performed events are fewer
// than their count.
bool composeReplayFile(std::vector<uint8_t>& out);

// One sample as a key record; times and positions it cannot hold are clamped into their fields.
void encodeReplayKeySample(const ReplaySample& sample, uint8_t out[kReplayKeyRecordSize]);
// One record at `data` (key or delta, by its first bit); the delta steps from `previous` (null: a
// delta is refused). Returns the bytes used, 0 when short or refused.
size_t decodeReplaySample(const uint8_t* data, size_t size, const ReplaySample* previous, ReplaySample* out);
// Sorts a slot's samples by time, earliest first (ties keep their order).
void sortReplaySamples(ReplaySample* samples, int32_t count);

void writeReplayPlayerRecord(const ReplayPlayerRecord& record, uint8_t out[kReplayPlayerRecordSize]);
void readReplayPlayerRecord(const uint8_t* in, ReplayPlayerRecord* record);
