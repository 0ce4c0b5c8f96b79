/*
 * Converts a race's parameters between the struct and the 164-byte stored form, and holds the
 * three shared instances. Each field is moved at a fixed byte offset through the small helpers, so
 * neither struct padding nor the machine's byte order reaches the stored form. The reader and the
 * writer must keep the same offsets.
 */
#include "game/racer/race_params.h"

#include <cstring>

RaceParams gSessionRaceParams;
RaceParams gTrainingRaceParams;
RaceParams gCurrentRaceParams;

namespace {

// Low byte first, with the sign taken from the high byte: 34 12 gives 0x1234, FF FF gives -1.
int16_t get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
int32_t get32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift, because a top byte of 0x80 or more shifted
  // by 24 would overflow a signed int.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
void put16(uint8_t* p, int16_t v) {
  const uint16_t u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}
void put32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
template <size_t N>
void getText(char (&field)[N], const uint8_t* p) {
  std::memcpy(field, p, N);
  // A field with no terminator loses its last character: a venue of 18 characters keeps 17.
  if (std::memchr(field, 0, N) == nullptr) field[N - 1] = '\0';
}

}  // namespace

bool readRaceParams(const uint8_t* bytes, size_t length, RaceParams* out) {
  // Nothing is decoded on failure; bytes beyond the first 164 are ignored.
  if (bytes == nullptr || out == nullptr || length < kRaceParamsSize) return false;
  const uint8_t* b = bytes;
  RaceParams p;
  getText(p.venue, b + 0);
  p.venueId = get16(b + 18);
  p.teamMode = b[20];
  std::memcpy(p.unused21, b + 21, sizeof p.unused21);
  p.raceStyle = get16(b + 24);
  p.sessionByte2 = b[26];
  p.unused27 = b[27];
  p.timeLimit = get32(b + 28);
  p.finishTimeoutChoice = get16(b + 32);
  p.laps = b[34];
  p.weather = b[35];
  p.scoreLimitChoice = get16(b + 36);
  p.maxRacers = b[38];
  p.playerCount = b[39];
  p.isSet = b[40];
  std::memcpy(p.unused41, b + 41, sizeof p.unused41);
  getText(p.raceRecordHolder, b + 113);
  std::memcpy(p.unused130, b + 130, sizeof p.unused130);
  p.raceRecordValue = get32(b + 132);
  getText(p.lapRecordHolder, b + 136);
  std::memcpy(p.unused153, b + 153, sizeof p.unused153);
  p.lapRecordValue = get32(b + 156);
  p.raceRecordModel = b[160];
  p.lapRecordModel = b[161];
  std::memcpy(p.unused162, b + 162, sizeof p.unused162);
  *out = p;
  return true;
}

void writeRaceParams(const RaceParams& p, uint8_t out[kRaceParamsSize]) {
  uint8_t* b = out;
  // Texts are copied at full width, including whatever follows the terminator, so a record that
  // was read and written back is byte for byte the same unless a text had to be cut.
  std::memcpy(b + 0, p.venue, sizeof p.venue);
  put16(b + 18, p.venueId);
  b[20] = p.teamMode;
  std::memcpy(b + 21, p.unused21, sizeof p.unused21);
  put16(b + 24, p.raceStyle);
  b[26] = p.sessionByte2;
  b[27] = p.unused27;
  put32(b + 28, p.timeLimit);
  put16(b + 32, p.finishTimeoutChoice);
  b[34] = p.laps;
  b[35] = p.weather;
  put16(b + 36, p.scoreLimitChoice);
  b[38] = p.maxRacers;
  b[39] = p.playerCount;
  b[40] = p.isSet;
  std::memcpy(b + 41, p.unused41, sizeof p.unused41);
  std::memcpy(b + 113, p.raceRecordHolder, sizeof p.raceRecordHolder);
  std::memcpy(b + 130, p.unused130, sizeof p.unused130);
  put32(b + 132, p.raceRecordValue);
  std::memcpy(b + 136, p.lapRecordHolder, sizeof p.lapRecordHolder);
  std::memcpy(b + 153, p.unused153, sizeof p.unused153);
  put32(b + 156, p.lapRecordValue);
  b[160] = p.raceRecordModel;
  b[161] = p.lapRecordModel;
  std::memcpy(b + 162, p.unused162, sizeof p.unused162);
}
