// The highscore files: the entry's stored form and check value, reading and writing whole files, the
// merge of a finished race, the top lists and their lines, and the searches nothing calls.
#include "game/race/highscore_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <set>

#include "engine/base/byte_order.h"
#include "game/race/highscore_store.h"
#include "game/settings/config_file.h"
#include "game/settings/menu_string_table.h"
#include "game/world/level_catalogue.h"
#include "platform/paths.h"

namespace {

void putInt(uint8_t* p, int32_t v) { writeLe32(p, static_cast<uint32_t>(v)); }
int32_t getInt(const uint8_t* p) { return static_cast<int32_t>(readLe32(p)); }


// Stores nine 32-bit fields, 36 bytes in all, in the order of the C library's struct tm. getDate
// must list them in the same order, since nothing in the stored form tells the fields apart.
void putDate(uint8_t* p, const HighscoreDate& d) {
  const int32_t fields[9] = {d.second, d.minute, d.hour, d.day, d.month, d.year, d.weekDay, d.yearDay, d.daylight};
  for (int i = 0; i < 9; ++i) putInt(p + 4 * i, fields[i]);
}

HighscoreDate getDate(const uint8_t* p) {
  HighscoreDate d;
  int32_t* fields[9] = {&d.second, &d.minute, &d.hour, &d.day, &d.month, &d.year, &d.weekDay, &d.yearDay, &d.daylight};
  for (int i = 0; i < 9; ++i) *fields[i] = getInt(p + 4 * i);
  return d;
}

// A time as a whole number of seconds; 0 for what no int32 holds (the check value of a damaged
// entry must still be computable).
int32_t wholeSeconds(float t) { return t > -2.0e9f && t < 2.0e9f ? static_cast<int32_t>(t) : 0; }

// The fields keep the struct tm conventions, with months counted from 0 and years from 1900;
// FormatRaceDate adds the offsets when it prints.
HighscoreDate nowUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  HighscoreDate d;
  d.second = t.tm_sec;
  d.minute = t.tm_min;
  d.hour = t.tm_hour;
  d.day = t.tm_mday;
  d.month = t.tm_mon;
  d.year = t.tm_year;
  d.weekDay = t.tm_wday;
  d.yearDay = t.tm_yday;
  d.daylight = t.tm_isdst;
  return d;
}

// The comparison is case-sensitive and stops at the field size, so it stays within the array even
// for a name that has no terminator.
bool sameName(const char* a, const char* b) { return std::strncmp(a, b, kHighscoreNameSize) == 0; }

void highscoreLog(const std::string& path, const char* what) {
  std::fprintf(stderr, "highscores: %s: %s\n", path.c_str(), what);
}

// Copies text into the line from a column without its terminator, never past the line's last
// character before the newline.
void overlay(std::string& line, size_t column, const char* text, size_t lineEnd) {
  for (size_t i = 0; text[i] != '\0' && column + i < lineEnd; ++i) line[column + i] = text[i];
}

// An unknown model gives empty text, which leaves the template's dash in the model column.
const char* modelText(int32_t model) {
  switch (model) {
    case 0: return getMenuString("SetupPlayerRNV440");
    case 1: return getMenuString("SetupPlayerRNV600");
    case 2: return getMenuString("SetupPlayerRNV800");
    default: return "";
  }
}

// Builds 43 columns with a dash for each of name, model and date, followed by the placeholder from
// column 43. The overlay calls write over these fixed columns, so moving one here means changing
// their column numbers too.
std::string lineTemplate(const char* placeholder) {
  std::string line(43, ' ');
  line[4] = line[21] = line[32] = '-';
  line += placeholder;
  line += '\n';
  return line;
}

// Rank 0 leaves the number columns blank, as topList wants for the rider's own line. The model is
// written after the name, so it covers whatever part of a long name reaches column 21.
void putNameAndModel(std::string& line, const HighscoreEntry& e, int32_t rank, int32_t model, size_t lineEnd) {
  if (rank > 0) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d. ", rank);
    overlay(line, 0, number, lineEnd);
  }
  // The extra zero byte terminates the copy even when the name fills its whole field.
  char name[kHighscoreNameSize + 1] = {};
  std::memcpy(name, e.name, kHighscoreNameSize);
  overlay(line, 4, name, lineEnd);
  overlay(line, 21, modelText(model), lineEnd);
}

}  // namespace

// Dates do not enter the value, and times count only in whole seconds, so 58.01 and 58.99 give the
// same result. Changing the fields, their order or the constants would make entries already on
// disk fail their check.
int32_t HighscoreChecksum(const HighscoreEntry& e) {
  // FNV-1a over the fields' little-endian bytes and the name, then a final avalanche.
  uint32_t h = 2166136261u;
  // Bytes are taken from the lowest upward by shifting, so the value does not depend on the
  // machine's byte order.
  auto mix = [&h](uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFFu;
      h *= 16777619u;
    }
  };
  const int32_t fields[9] = {e.kind,       e.laps,      e.timeLimit,
                             e.scoreLimit, wholeSeconds(e.raceTime), wholeSeconds(e.bestLap),
                             e.stuntScore, e.raceModel, e.lapModel};
  for (int32_t f : fields) mix(static_cast<uint32_t>(f));
  // Stopping at the terminator keeps leftover bytes behind the name out of the value;
  // encodeHighscoreEntry stores zeros there, and the check must still match after reading back.
  for (size_t i = 0; i < kHighscoreNameSize && e.name[i] != '\0'; ++i) {
    h ^= static_cast<uint8_t>(e.name[i]);
    h *= 16777619u;
  }
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return static_cast<int32_t>(h);
}

// The layout is fixed by offsets: each date takes 36 bytes (40 to 75, 80 to 115 and 120 to 155)
// and the check value ends the entry at byte 168. The check is stored as it stands in the entry,
// so callers must compute it beforehand.
void encodeHighscoreEntry(const HighscoreEntry& e, uint8_t out[kHighscoreEntrySize]) {
  std::memset(out, 0, kHighscoreEntrySize);
  std::memcpy(out, e.name, strnlen(e.name, kHighscoreNameSize - 1));
  putInt(out + 20, e.kind);
  putInt(out + 24, e.laps);
  putInt(out + 28, e.timeLimit);
  putInt(out + 32, e.scoreLimit);
  writeLeFloat(out + 36, e.raceTime);
  putDate(out + 40, e.raceDate);
  writeLeFloat(out + 76, e.bestLap);
  putDate(out + 80, e.lapDate);
  putInt(out + 116, e.stuntScore);
  putDate(out + 120, e.scoreDate);
  putInt(out + 156, e.raceModel);
  putInt(out + 160, e.lapModel);
  putInt(out + 164, e.check);
}

// Mirrors encodeHighscoreEntry offset by offset; a change to one needs the same change in the
// other. It does not test the check value, which is left to the callers.
void decodeHighscoreEntry(const uint8_t in[kHighscoreEntrySize], HighscoreEntry* e) {
  std::memcpy(e->name, in, kHighscoreNameSize);
  // Bytes from a file may lack a terminator, so one is forced before the name is used as text.
  e->name[kHighscoreNameSize - 1] = '\0';
  e->kind = getInt(in + 20);
  e->laps = getInt(in + 24);
  e->timeLimit = getInt(in + 28);
  e->scoreLimit = getInt(in + 32);
  e->raceTime = readLeFloat(in + 36);
  e->raceDate = getDate(in + 40);
  e->bestLap = readLeFloat(in + 76);
  e->lapDate = getDate(in + 80);
  e->stuntScore = getInt(in + 116);
  e->scoreDate = getDate(in + 120);
  e->raceModel = getInt(in + 156);
  e->lapModel = getInt(in + 160);
  e->check = getInt(in + 164);
}

bool WriteHighscoreEntry(const HighscoreEntry& entry, std::FILE* file) {
  uint8_t bytes[kHighscoreEntrySize];
  encodeHighscoreEntry(entry, bytes);
  return file != nullptr && std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

// False means either a short read or a failed check value. In the second case the entry has
// already been filled, so callers must go by the result and not by the contents.
bool ReadHighscoreEntry(HighscoreEntry* entry, std::FILE* file) {
  uint8_t bytes[kHighscoreEntrySize];
  if (file == nullptr || std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
  decodeHighscoreEntry(bytes, entry);
  return HighscoreChecksum(*entry) == entry->check;
}

// Entries that fail their check stay in the list, marked invalid and counted in failed, and the
// result is still true. Only null data or an incomplete header gives false.
bool parseHighscoreFile(const uint8_t* data, size_t size, HighscoreFile* file) {
  file->slots.clear();
  file->failed = 0;
  if (data == nullptr || size < kHighscoreHeaderSize) return false;
  const int32_t stated = getInt(data + 4);
  const size_t present = (size - kHighscoreHeaderSize) / kHighscoreEntrySize;
  // The stated count is not relied on alone: a header stating 10 entries over data for 7 yields 7,
  // and a partial entry at the end is dropped. A negative count is caught before the cast would
  // turn it into a huge one.
  const size_t count = stated <= 0 ? 0 : std::min(static_cast<size_t>(stated), present);
  file->slots.resize(count);
  for (size_t i = 0; i < count; ++i) {
    HighscoreFile::Slot& slot = file->slots[i];
    // The original bytes are kept beside the decoded entry so that composeHighscoreFile can write
    // back an untouched or failed slot exactly as it was read.
    std::memcpy(slot.raw, data + kHighscoreHeaderSize + i * kHighscoreEntrySize, kHighscoreEntrySize);
    decodeHighscoreEntry(slot.raw, &slot.entry);
    slot.valid = HighscoreChecksum(slot.entry) == slot.entry.check;
    if (!slot.valid) ++file->failed;
  }
  return true;
}

std::vector<uint8_t> composeHighscoreFile(const HighscoreFile& file) {
  std::vector<uint8_t> bytes(kHighscoreHeaderSize + file.slots.size() * kHighscoreEntrySize);
  putInt(bytes.data(), 1);
  putInt(bytes.data() + 4, static_cast<int32_t>(file.slots.size()));
  uint8_t* at = bytes.data() + kHighscoreHeaderSize;
  for (const HighscoreFile::Slot& slot : file.slots) {
    // Only valid entries that were changed are encoded anew. The others are copied from raw, so a
    // merge for one rider does not alter the stored bytes of the rest.
    if (slot.valid && slot.changed) {
      encodeHighscoreEntry(slot.entry, at);
    } else {
      std::memcpy(at, slot.raw, kHighscoreEntrySize);
    }
    at += kHighscoreEntrySize;
  }
  return bytes;
}

// Only names known to the level catalogue become a path; for null or an unknown venue the result
// is empty, which loadHighscoreFile and InsertHighscore take as a reason to stop.
std::string highscoreFilePath(const char* venue) {
  if (venue == nullptr || findLevelName(venue) < 0) return {};
  return std::string(highScoreStore().folder) + "\\" + venue;
}

// The header is read first to learn how many entries are worth reading, which limits the second
// read to whole entries that are both stated and present. After a false result the list is empty,
// and callers such as ReadTopLapTimesList simply carry on with it.
bool loadHighscoreFile(const char* venue, HighscoreFile* file) {
  file->slots.clear();
  file->failed = 0;
  const std::string path = highscoreFilePath(venue);
  if (path.empty()) return false;
  std::vector<uint8_t> header;
  if (!platform::readFileRange(path, 0, kHighscoreHeaderSize, header)) return false;
  const int64_t size = platform::fileSize(path);
  const int32_t stated = getInt(header.data() + 4);
  const uint64_t present = (static_cast<uint64_t>(size) - kHighscoreHeaderSize) / kHighscoreEntrySize;
  const uint64_t count = stated <= 0 ? 0 : std::min(static_cast<uint64_t>(stated), present);
  std::vector<uint8_t> bytes;
  if (count > 0 && !platform::readFileRange(path, 0, kHighscoreHeaderSize + count * kHighscoreEntrySize, bytes)) {
    return false;
  }
  // With no entries there was no second read, so the header alone goes through the parser and
  // gives an empty list.
  if (count == 0) bytes = header;
  parseHighscoreFile(bytes.data(), bytes.size(), file);
  if (file->failed > 0) {
    // The set lives as long as the program, so a file with failed entries is logged once and not
    // on every load.
    static std::set<std::string> reported;
    if (reported.insert(platform::resolvePath(path)).second) highscoreLog(path, "entries whose check value fails are skipped");
  }
  return true;
}

// Loads the venue's file, improves the rider's matching entries in place, appends what is missing
// and writes the whole file back. For kind 0 a rider has one entry per lap count for the race time
// and a separate one with laps 0 for the best lap.
void InsertHighscore(const char* riderName, const char* venue, int32_t kind, int32_t laps, int32_t timeLimit,
                     int32_t scoreLimit, float raceTime, float bestLap, int32_t stuntScore, int32_t sledModel) {
  const std::string path = highscoreFilePath(venue);
  if (path.empty() || riderName == nullptr) return;
  HighscoreFile file;
  loadHighscoreFile(venue, &file);

  HighscoreEntry e;
  std::memcpy(e.name, riderName, strnlen(riderName, kHighscoreNameSize - 1));
  e.kind = kind;
  e.laps = laps;
  e.timeLimit = timeLimit;
  e.scoreLimit = scoreLimit;
  e.raceTime = raceTime;
  e.bestLap = bestLap;
  e.stuntScore = stuntScore;
  e.raceModel = e.lapModel = sledModel;
  e.raceDate = e.lapDate = e.scoreDate = nowUtc();

  bool raceFound = false;
  bool lapFound = false;
  bool changed = false;
  for (HighscoreFile::Slot& slot : file.slots) {
    HighscoreEntry& s = slot.entry;
    // Invalid slots are passed over, so their damaged contents are neither matched nor improved.
    // The loop does not stop at a match, so duplicate entries are all compared.
    if (!slot.valid || !sameName(s.name, e.name) || s.kind != e.kind) continue;
    bool better = false;
    // The lap count is the key and the lower time wins: 58.01 over three laps replaces a stored
    // 60.00 over three laps, along with its date and model. An equal time keeps the older entry.
    if (kind == 0 && s.laps == e.laps) {
      raceFound = true;
      if (e.raceTime < s.raceTime) {
        s.raceTime = e.raceTime;
        s.raceDate = e.raceDate;
        s.raceModel = sledModel;
        better = true;
      }
    } else if (kind == 0 && s.laps == 0) {
      lapFound = true;
      if (e.bestLap < s.bestLap) {
        s.bestLap = e.bestLap;
        s.lapDate = e.lapDate;
        s.lapModel = sledModel;
        better = true;
      }
    } else if (kind == 1 && s.raceTime == e.raceTime) {
      // Here raceTime is the key, compared exactly, and the higher stunt score wins.
      raceFound = true;
      if (e.stuntScore > s.stuntScore) {
        s.stuntScore = e.stuntScore;
        s.scoreDate = e.scoreDate;
        better = true;
      }
    } else if (kind == 2 && s.scoreLimit == e.scoreLimit) {
      // The score limit is the key, and the lower timeLimit wins.
      raceFound = true;
      if (e.timeLimit < s.timeLimit) {
        s.timeLimit = e.timeLimit;
        better = true;
      }
    }
    if (better) {
      // The check value must follow every change, or the next load would reject the entry. The
      // changed mark is needed as well, because composeHighscoreFile would otherwise write the old
      // raw bytes.
      s.check = HighscoreChecksum(s);
      slot.changed = changed = true;
    }
  }
  // Both marks are set because a new slot has no bytes from a file in raw; with either one
  // missing, composeHighscoreFile would copy raw instead of encoding the entry.
  auto append = [&file](const HighscoreEntry& entry) {
    HighscoreFile::Slot slot;
    slot.entry = entry;
    slot.entry.check = HighscoreChecksum(entry);
    slot.valid = slot.changed = true;
    file.slots.push_back(slot);
  };
  if (!raceFound) append(e);
  if (!lapFound) {
    HighscoreEntry copy = e;
    // A lap count of 0 is what topList and FindRiderBestLap look for. It is set before append
    // computes the check value, which covers laps.
    copy.laps = 0;
    append(copy);
  }
  if (!changed && raceFound && lapFound) return;

  const std::string folder(highScoreStore().folder);
  // The folder is created only when there is something to write; reading a list does not create
  // it.
  if (!platform::folderExists(folder) && !platform::createFolder(folder)) {
    highscoreLog(folder, "the folder cannot be created");
    return;
  }
  const std::vector<uint8_t> bytes = composeHighscoreFile(file);
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!writeFileAtomically(platform::resolvePath(path), view)) highscoreLog(path, "cannot be written");
}

// ---- top lists ----------------------------------------------------------------------------------------------

namespace {

// Keeps the n fastest entries in order while going through the file once. The list holds pointers
// into file.slots, so the slots must stay in place until the lines are formatted. The rider's own
// best is tracked separately and is found even when it misses the top n.
int32_t topList(const HighscoreFile& file, const char* riderName, bool lapList, int32_t laps, int32_t n,
                std::string* text, std::string* riderLine) {
  if (text != nullptr) text->clear();
  if (riderLine != nullptr) riderLine->assign(kHighscoreBlankLine, ' ');
  if (n <= 0) return 0;
  std::vector<const HighscoreEntry*> list;
  // One place more than n, because an entry is inserted before the slowest one is dropped.
  list.reserve(static_cast<size_t>(n) + 1);
  float riderBest = 1e25f;
  for (const HighscoreFile::Slot& slot : file.slots) {
    if (!slot.valid) continue;
    const HighscoreEntry& e = slot.entry;
    if (e.laps != (lapList ? 0 : laps)) continue;
    const float t = lapList ? e.bestLap : e.raceTime;
    if (riderName != nullptr && sameName(e.name, riderName) && t < riderBest) {
      riderBest = t;
      if (riderLine != nullptr) {
        *riderLine = FormatHighscoreLine(e, 0, lapList);
        // The rider's line is shown on its own, so the newline that FormatHighscoreLine adds is
        // removed.
        riderLine->pop_back();
      }
    }
    // A new time goes behind equal ones, so the entry earlier in the file keeps its rank. With n =
    // 3 and 50, 55, 60 in the list, another 55 is placed third and the 60 drops out.
    size_t at = 0;
    while (at < list.size() && !((lapList ? list[at]->bestLap : list[at]->raceTime) > t)) ++at;
    if (at == list.size() && list.size() == static_cast<size_t>(n)) continue;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), &e);
    if (list.size() > static_cast<size_t>(n)) list.pop_back();
  }
  if (text != nullptr) {
    for (size_t i = 0; i < list.size(); ++i) *text += FormatHighscoreLine(*list[i], static_cast<int32_t>(i + 1), lapList);
  }
  return static_cast<int32_t>(list.size());
}

}  // namespace

int32_t topLapTimesOf(const HighscoreFile& file, const char* riderName, int32_t n, std::string* text,
                      std::string* riderLine) {
  return topList(file, riderName, true, 0, n, text, riderLine);
}

int32_t topRaceTimesOf(const HighscoreFile& file, const char* riderName, int32_t laps, int32_t n, std::string* text,
                       std::string* riderLine) {
  return topList(file, riderName, false, laps, n, text, riderLine);
}

// The load result is not needed: an unknown venue or unreadable file leaves no slots, so the count
// is 0, the text empty and the rider's line blank.
int32_t ReadTopLapTimesList(const char* riderName, const char* venue, int32_t n, std::string* text,
                            std::string* riderLine) {
  HighscoreFile file;
  loadHighscoreFile(venue, &file);
  return topLapTimesOf(file, riderName, n, text, riderLine);
}

int32_t ReadTopRaceTimesList(const char* riderName, const char* venue, int32_t laps, int32_t n, std::string* text,
                             std::string* riderLine) {
  HighscoreFile file;
  loadHighscoreFile(venue, &file);
  return topRaceTimesOf(file, riderName, laps, n, text, riderLine);
}

// ---- lines ------------------------------------------------------------------------------------------------

void FormatHighscoreTime(float seconds, char* out, size_t size) {
  // Times outside 0 to 99 minutes print as their nearest end, so the text keeps its 8 characters.
  double t = seconds;
  // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0.
  if (!(t >= 0.0)) t = 0.0;
  if (t > 5999.99) t = 5999.99;
  // Hundredths are cut, not rounded; but race times are whole hundredths, which a float mostly holds a
  // hair below (58.01 as 58.0099983): half a millisecond's allowance keeps them the hundredth they are,
  // the one the results table shows.
  const int64_t total = static_cast<int64_t>(std::floor(t * 100.0 + 0.05));
  // Working on whole hundredths keeps the parts consistent: 83.45 gives 8345, then 83 and 45, and
  // prints as 01'23"45.
  const int32_t whole = static_cast<int32_t>(total / 100);
  const int32_t hundredths = static_cast<int32_t>(total % 100);
  std::snprintf(out, size, "%02d'%02d\"%02d", whole / 60 % 100, whole % 60, hundredths);
}

// A field out of range prints as zeros, which keeps the text at ten characters even for damaged
// dates. A stored year of 99 with month 11 and day 5 prints as 1999-12-05.
void FormatRaceDate(const HighscoreDate& d, char* out, size_t size) {
  const int32_t year = d.year > -1900 && d.year < 8100 ? d.year + 1900 : 0;
  const int32_t month = d.month >= 0 && d.month < 12 ? d.month + 1 : 0;
  const int32_t day = d.day >= 0 && d.day <= 31 ? d.day : 0;
  std::snprintf(out, size, "%04d-%02d-%02d", year, month, day);
}

std::string FormatHighscoreLine(const HighscoreEntry& e, int32_t rank, bool useLap) {
  std::string line = lineTemplate("--'--\"--");
  // The index of the newline serves as the limit for every overlay, so no text can overwrite it.
  const size_t end = line.size() - 1;
  putNameAndModel(line, e, rank, useLap ? e.lapModel : e.raceModel, end);
  char text[32];
  FormatRaceDate(useLap ? e.lapDate : e.raceDate, text, sizeof text);
  // The date fills columns 31 to 40 and thereby covers the template's dash at column 32.
  overlay(line, 31, text, end);
  FormatHighscoreTime(useLap ? e.bestLap : e.raceTime, text, sizeof text);
  overlay(line, 43, text, end);
  return line;
}

std::string FormatHighscoreScoreLine(const HighscoreEntry& e, int32_t rank) {
  std::string line = lineTemplate("000000000");
  const size_t end = line.size() - 1;
  putNameAndModel(line, e, rank, e.raceModel, end);
  char text[32];
  FormatRaceDate(e.scoreDate, text, sizeof text);
  overlay(line, 32, text, end);
  // Nine digits cover the placeholder exactly: a score of 4500 prints as 000004500.
  std::snprintf(text, sizeof text, "%09d", e.stuntScore);
  overlay(line, 43, text, end);
  return line;
}

// ---- searches -----------------------------------------------------------------------------------------------

namespace {

// Returns the first valid kind 0 match in file order without comparing times. On failure *out is
// left as it was.
bool findRider(const char* riderName, const char* venue, int32_t laps, HighscoreEntry* out) {
  if (riderName == nullptr) return false;
  HighscoreFile file;
  loadHighscoreFile(venue, &file);
  for (const HighscoreFile::Slot& slot : file.slots) {
    if (slot.valid && slot.entry.kind == 0 && slot.entry.laps == laps && sameName(slot.entry.name, riderName)) {
      if (out != nullptr) *out = slot.entry;
      return true;
    }
  }
  return false;
}

}  // namespace

// A lap count of 0 marks the best-lap entry, so it is refused here and would otherwise return that
// entry as a race result.
bool FindRiderRaceTime(const char* riderName, const char* venue, int32_t laps, HighscoreEntry* out) {
  return laps != 0 && findRider(riderName, venue, laps, out);
}

bool FindRiderBestLap(const char* riderName, const char* venue, HighscoreEntry* out) {
  return findRider(riderName, venue, 0, out);
}

// Compares from the year down to the second and lets the first difference decide: on the same day
// 10:05 is later than 09:59, because the hour is looked at before the minute. The week day, year
// day and daylight fields play no part.
int32_t CompareHighscoreDates(const HighscoreDate& a, const HighscoreDate& b) {
  const int32_t left[6] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const int32_t right[6] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  for (int i = 0; i < 6; ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}
