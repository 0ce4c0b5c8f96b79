// The highscore files: one per venue in the store's folder (".\HighScores\<venue>", no extension),
// keeping the race times and best laps of every player who finished a single-play race on this
// machine, and the list lines the records pages show.
//
// File (little-endian): int32 1, int32 entry count, then 168-byte entries. An entry: rider name (20
// bytes, NUL-terminated), kind (the race style), laps (0 marks a rider's best-lap entry), time limit,
// score limit, race time (float), its date, best lap (float), its date, stunt score, its date, the sled
// model of the race time and that of the best lap, and a check value over the numeric fields and the
// name. Dates are nine int32 of a broken-down UTC time.
//
// Reading is bounded: the count is cut to what the file's size holds, names are read within their 20
// bytes, and an entry whose check value fails is skipped (one log line per file and program run).
// A file is merged in memory and written whole through a temporary file renamed over the old one, so
// a failed write leaves the old file. Files exist only for venues the level table lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr size_t kHighscoreEntrySize = 168;
inline constexpr size_t kHighscoreHeaderSize = 8;
inline constexpr size_t kHighscoreNameSize = 20;
// One list line: 51 characters and a newline.
inline constexpr size_t kHighscoreLineLength = 52;
// The own-best line of a venue without one: 50 blanks.
inline constexpr size_t kHighscoreBlankLine = 50;

// The C library's broken-down time, as stored.
struct HighscoreDate {
  int32_t second = 0;
  int32_t minute = 0;
  int32_t hour = 0;
  int32_t day = 1;      // of the month
  int32_t month = 0;    // 0-11
  int32_t year = 0;     // since 1900
  int32_t weekDay = 0;
  int32_t yearDay = 0;
  int32_t daylight = 0;
};

struct HighscoreEntry {
  char name[kHighscoreNameSize] = {};
  int32_t kind = 0;
  int32_t laps = 0;
  int32_t timeLimit = 0;
  int32_t scoreLimit = 0;
  float raceTime = 0.0f;
  HighscoreDate raceDate;
  float bestLap = 0.0f;
  HighscoreDate lapDate;
  int32_t stuntScore = 0;
  HighscoreDate scoreDate;
  int32_t raceModel = 0;
  int32_t lapModel = 0;
  int32_t check = 0;
};

// The check value of an entry's kind, laps, limits, race time and best lap (whole numbers), stunt
// score, sled models and name (its stored 20 bytes up to the first NUL).
int32_t HighscoreChecksum(const HighscoreEntry& entry);

// The 168 bytes of an entry (the check value as stored in it) and back; decoding takes exactly 168
// bytes and forces the name's last byte to NUL.
void encodeHighscoreEntry(const HighscoreEntry& entry, uint8_t out[kHighscoreEntrySize]);
void decodeHighscoreEntry(const uint8_t in[kHighscoreEntrySize], HighscoreEntry* entry);
// Writes or reads one entry at the file's position; reading verifies the check value. False on a
// short read or write, or a failed check.
bool WriteHighscoreEntry(const HighscoreEntry& entry, std::FILE* file);
bool ReadHighscoreEntry(HighscoreEntry* entry, std::FILE* file);

// A highscore file in memory: its entries in file order, each with whether its check passed and the
// bytes read. An entry is written back from its bytes unless it was changed (a failed entry is kept
// as it was, but nothing reads it).
struct HighscoreFile {
  struct Slot {
    HighscoreEntry entry;
    bool valid = false;
    bool changed = false;
    uint8_t raw[kHighscoreEntrySize] = {};
  };
  std::vector<Slot> slots;
  int32_t failed = 0;  // entries skipped by their check value
};
// Parses the bytes of a file: the entry count is bounded by the bytes present; false for fewer than
// the 8 header bytes (an empty file).
bool parseHighscoreFile(const uint8_t* data, size_t size, HighscoreFile* file);
// The bytes of a file: header 1 and the count, then every entry.
std::vector<uint8_t> composeHighscoreFile(const HighscoreFile& file);

// "<store folder>\<venue>"; empty for a venue the level table does not list.
std::string highscoreFilePath(const char* venue);
// Reads the venue's file (false when there is none or it is empty); logs skipped entries once per file.
bool loadHighscoreFile(const char* venue, HighscoreFile* file);

// Merges a finished race into the venue's file: a rider's better race time (laps), best lap (laps 0),
// stunt score or score-limit time updates the rider's entry in place; a first one adds the race entry
// and the best-lap copy. Nothing happens for an unlisted venue or when the file cannot be written.
void InsertHighscore(const char* riderName, const char* venue, int32_t kind, int32_t laps, int32_t timeLimit,
                     int32_t scoreLimit, float raceTime, float bestLap, int32_t stuntScore, int32_t sledModel);

// The venue's n best laps (race times of that lap count) as ranked list lines in `text` (each ending
// in a newline), and the rider's own best one without rank in `riderLine` (50 blanks when there is
// none, else the line without its newline). Equal times keep file order. Returns the number of lines.
int32_t ReadTopLapTimesList(const char* riderName, const char* venue, int32_t n, std::string* text,
                            std::string* riderLine);
int32_t ReadTopRaceTimesList(const char* riderName, const char* venue, int32_t laps, int32_t n, std::string* text,
                             std::string* riderLine);
// The same from a file already in memory.
int32_t topLapTimesOf(const HighscoreFile& file, const char* riderName, int32_t n, std::string* text,
                      std::string* riderLine);
int32_t topRaceTimesOf(const HighscoreFile& file, const char* riderName, int32_t laps, int32_t n,
                       std::string* text, std::string* riderLine);

// "%02d'%02d\"%02d": whole minutes, the remaining whole seconds and the hundredths (truncated, a time
// within half a millisecond below a hundredth counting as that hundredth); into `out` of at least 9
// bytes.
void FormatHighscoreTime(float seconds, char* out, size_t size);
// "%04d-%02d-%02d" (year, month 1-12, day).
void FormatRaceDate(const HighscoreDate& date, char* out, size_t size);
// A list line of 52 characters with its newline: the rank "%2d. " (rank 0: four blanks), the name at
// column 4, the sled model's text at 21, the date at 31 and the time at 43. `useLap` takes the best
// lap with its date and model, else the race time.
std::string FormatHighscoreLine(const HighscoreEntry& entry, int32_t rank, bool useLap);
// The score form: the stunt score "%09d" at column 43 and its date at column 32.
std::string FormatHighscoreScoreLine(const HighscoreEntry& entry, int32_t rank);

// The rider's entry for a race of that many laps / the rider's best-lap entry at the venue; false when
// there is none.
bool FindRiderRaceTime(const char* riderName, const char* venue, int32_t laps, HighscoreEntry* out);
bool FindRiderBestLap(const char* riderName, const char* venue, HighscoreEntry* out);
// -1, 0 or 1 as date a is before, equal to or after date b (year, month, day, hour, minute, second).
int32_t CompareHighscoreDates(const HighscoreDate& a, const HighscoreDate& b);
