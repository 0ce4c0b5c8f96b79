// The player's championship file "Users\<name>.dat": little-endian, no padding.
//
//   int32 version (1), int32 N saved seasons, int32 integrity value
//   N times: 64-byte definition name (NUL-padded), int32 race index, int32 row count n (0-8),
//            n rows of: 17-byte name, int32 points, float32 total time, int32 rider key, 32 x int32
//            race values; then int32 the definition's checksum
//   50 venue flags, 3 sled flags, 1 tuning flag
//
// The integrity value covers what the file holds: each saved season's name, race index and its rows'
// names and points as stored, then the 54 flag bytes. A file whose value differs keeps its flags but
// loses its saved seasons. A file whose counts run past its bytes, or that has bytes left over, is
// refused whole (logged) and the player keeps a new player's defaults. The file is written to a
// temporary file first and renamed over the old one, so a failed write leaves the old file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/byte_order.h"
#include "game/frontend/championship.h"
#include "platform/paths.h"

namespace {

constexpr int32_t kFileVersion = 1;
constexpr size_t kHeaderBytes = 12;
constexpr size_t kRowBytes = kRiderNameSize + 4 + 4 + 4 + 4 * kChampionshipRaces;  // 157
constexpr size_t kRecordBytes = kChampionshipNameSize + 4 + 4 + 4;                 // 76 without rows
constexpr size_t kFlagBytes = kProgressVenues + kProgressSleds + 1;
constexpr size_t kMaxFileBytes =
    kHeaderBytes + kMaxChampionships * (kRecordBytes + kStandingsRows * kRowBytes) + kFlagBytes;

struct Integrity {
  uint32_t value = 2166136261u;
  void bytes(const uint8_t* p, size_t size) {
    for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 16777619u;
  }
};

class Writer {
 public:
  void int32(int32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
  }
  void float32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    int32(static_cast<int32_t>(bits));
  }
  void field(const char* text, size_t size) {
    const size_t length = strnlen(text, size - 1);
    out.insert(out.end(), text, text + length);
    out.insert(out.end(), size - length, 0);
  }
  std::vector<uint8_t> out;
};

class Reader {
 public:
  Reader(const uint8_t* bytes, size_t length) : p_(bytes), left_(length) {}
  size_t left() const { return left_; }
  const uint8_t* take(size_t n) {
    const uint8_t* at = p_;
    p_ += n;
    left_ -= n;
    return at;
  }
  int32_t int32() {
    const uint8_t* b = take(4);
    return static_cast<int32_t>(readLe32(b));
  }
  float float32() {
    return readLeFloat(take(4));
  }

 private:
  const uint8_t* p_;
  size_t left_;
};

// A saved season as the file holds it.
struct StoredSeason {
  char name[kChampionshipNameSize] = {};
  int32_t raceIndex = 0;
  int32_t rowCount = 0;
  ChampionshipStandings::Row rows[kStandingsRows];
};

bool safeNameByte(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '_' || c >= 0x80;
}

}  // namespace

// The progress's file access, with the friend's view of the saved seasons.
struct UserProgressFile {
  static std::vector<uint8_t> encode(const UserChampionshipProgress& p) {
    Writer w;
    Integrity integrity;
    Writer body;
    int32_t n = 0;
    for (int32_t index = 0; index < kMaxChampionships; ++index) {
      const ChampionshipProgress* season = p.saved_[index];
      if (season == nullptr) continue;
      const ChampionshipDefinition* d = p.set != nullptr ? p.set->definition(index) : nullptr;
      const size_t start = body.out.size();
      body.field(d != nullptr ? d->name() : "", kChampionshipNameSize);
      integrity.bytes(body.out.data() + start, kChampionshipNameSize);
      body.int32(season->getRaceIndex());
      const ChampionshipStandings* s = season->getStandings();
      body.int32(s->count());
      integrity.bytes(body.out.data() + start + kChampionshipNameSize, 4);
      for (int32_t r = 1; r <= s->count(); ++r) {
        const ChampionshipStandings::Row* row = s->row(r);
        const size_t rowStart = body.out.size();
        body.field(row->name, kRiderNameSize);
        body.int32(row->points);
        integrity.bytes(body.out.data() + rowStart, kRiderNameSize + 4);
        body.float32(row->totalTime);
        body.int32(row->key);
        for (int32_t v : row->raceValues) body.int32(v);
      }
      body.int32(static_cast<int32_t>(d != nullptr ? d->checksum() : 0));
      ++n;
    }
    uint8_t flags[kFlagBytes];
    flagBytes(p, flags);
    integrity.bytes(flags, sizeof flags);
    w.int32(kFileVersion);
    w.int32(n);
    w.int32(static_cast<int32_t>(integrity.value));
    w.out.insert(w.out.end(), body.out.begin(), body.out.end());
    w.out.insert(w.out.end(), flags, flags + sizeof flags);
    return w.out;
  }

  static bool decode(UserChampionshipProgress& p, const uint8_t* bytes, size_t length) {
    p.setDefaults();
    if (bytes == nullptr || length < kHeaderBytes) return refuse(p, "is shorter than its header");
    Reader r(bytes, length);
    r.int32();  // version, not checked
    const int32_t n = r.int32();
    const uint32_t stored = static_cast<uint32_t>(r.int32());
    if (n < 0 || n > kMaxChampionships) return refuse(p, "counts an impossible number of seasons");
    std::vector<StoredSeason> seasons(static_cast<size_t>(n));
    Integrity integrity;
    for (StoredSeason& season : seasons) {
      if (r.left() < kRecordBytes) return refuse(p, "ends inside a saved season");
      const uint8_t* name = r.take(kChampionshipNameSize);
      integrity.bytes(name, kChampionshipNameSize);
      std::memcpy(season.name, name, kChampionshipNameSize - 1);
      season.raceIndex = r.int32();
      integrity.bytes(name + kChampionshipNameSize, 4);
      season.rowCount = r.int32();
      if (season.rowCount < 0 || season.rowCount > kStandingsRows) return refuse(p, "counts an impossible number of rows");
      if (r.left() < static_cast<size_t>(season.rowCount) * kRowBytes + 4) return refuse(p, "ends inside a season's rows");
      for (int32_t k = 0; k < season.rowCount; ++k) {
        ChampionshipStandings::Row& row = season.rows[k];
        const uint8_t* rowName = r.take(kRiderNameSize);
        std::memcpy(row.name, rowName, kRiderNameSize - 1);  // a full 17-byte name keeps 16
        row.points = r.int32();
        integrity.bytes(rowName, kRiderNameSize + 4);
        row.totalTime = r.float32();
        row.key = r.int32();
        for (int32_t& v : row.raceValues) v = r.int32();
      }
      r.int32();  // the definition's checksum, not checked
    }
    if (r.left() != kFlagBytes) {
      return refuse(p, r.left() < kFlagBytes ? "ends before its unlock flags" : "has bytes after its unlock flags");
    }
    const uint8_t* flags = r.take(kFlagBytes);
    integrity.bytes(flags, kFlagBytes);

    // The file is whole: take it.
    std::memcpy(p.venueUnlocked, flags, kProgressVenues);
    std::memcpy(p.sledUnlocked, flags + kProgressVenues, kProgressSleds);
    p.tuningUnlocked = flags[kProgressVenues + kProgressSleds];
    if (integrity.value != stored) return true;  // the flags stay, the seasons do not
    for (const StoredSeason& season : seasons) {
      const int32_t d = p.set != nullptr ? p.set->findByName(season.name) : -1;
      if (d < 0) continue;  // a championship no longer installed
      delete p.saved_[d];
      auto* saved = new ChampionshipProgress();
      saved->setChampionshipIndex(d);
      saved->setSet(p.set);
      saved->setRaceIndex(season.raceIndex);
      for (int32_t k = 0; k < season.rowCount; ++k) {
        const ChampionshipStandings::Row& row = season.rows[k];
        saved->getStandings()->addRow(row.name, row.raceValues, row.key);
        saved->getStandings()->addResult(row.name, row.points, row.totalTime);
      }
      p.saved_[d] = saved;
    }
    return true;
  }

  static void flagBytes(const UserChampionshipProgress& p, uint8_t (&flags)[kFlagBytes]) {
    std::memcpy(flags, p.venueUnlocked, kProgressVenues);
    std::memcpy(flags + kProgressVenues, p.sledUnlocked, kProgressSleds);
    flags[kProgressVenues + kProgressSleds] = p.tuningUnlocked;
  }

  static bool refuse(UserChampionshipProgress& p, const char* why) {
    championshipLog("user file of \"%s\" %s: refused, the defaults apply", p.userName, why);
    p.setDefaults();
    return false;
  }
};

std::string userProgressFileName(const char* name) {
  std::string file = "Users\\";
  for (const char* c = name != nullptr ? name : ""; *c != '\0'; ++c) {
    const auto byte = static_cast<uint8_t>(*c);
    if (safeNameByte(byte)) {
      file += *c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      file += escaped;
    }
  }
  return file + ".dat";
}

std::vector<uint8_t> encodeUserProgress(const UserChampionshipProgress& progress) {
  return UserProgressFile::encode(progress);
}

bool decodeUserProgress(UserChampionshipProgress& progress, const uint8_t* bytes, size_t length) {
  return UserProgressFile::decode(progress, bytes, length);
}

void UserChampionshipProgress::LoadUserProgress(const char* name) {
  setDefaults();
  std::memset(userName, 0, sizeof userName);
  if (name != nullptr) std::memcpy(userName, name, strnlen(name, sizeof userName - 1));
  const std::string file = userProgressFileName(userName);
  const int64_t size = platform::fileSize(file);
  if (size < 0) return;  // a new player
  if (static_cast<uint64_t>(size) > kMaxFileBytes) {
    championshipLog("user file \"%s\" is longer than any progress: refused, the defaults apply", file.c_str());
    return;
  }
  std::vector<uint8_t> bytes;
  if (!platform::readWholeFile(file, bytes) && size != 0) return;
  decodeUserProgress(*this, bytes.data(), bytes.size());
}

bool UserChampionshipProgress::SaveUserProgress() const {
  const std::vector<uint8_t> bytes = encodeUserProgress(*this);
  const std::string file = userProgressFileName(userName);
  const std::string temporary = file + ".tmp";
  platform::createFolder(".\\Users");
  if (!platform::writeWholeFile(temporary, bytes.data(), bytes.size())) {
    championshipLog("user file \"%s\" cannot be written; the old file stays", file.c_str());
    platform::removeFile(temporary);
    return false;
  }
  if (std::rename(platform::resolvePath(temporary).c_str(), platform::resolvePath(file).c_str()) != 0) {
    championshipLog("user file \"%s\" cannot be replaced; the old file stays", file.c_str());
    platform::removeFile(temporary);
    return false;
  }
  return true;
}

void LoadUserProgress(UserChampionshipProgress* progress, const char* name) {
  if (progress != nullptr) progress->LoadUserProgress(name);
}

void runChampionshipTestUser() {
  UserChampionshipProgress* p = gChampionshipSet.getUserProgress();
  p->LoadUserProgress("TestUser");
  p->startChampionship(0);
  ChampionshipStandings* s = p->getCurrentChampionship()->getStandings();
  std::vector<std::string> names;
  for (int32_t n = s->count(); n >= 1; --n) names.emplace_back(s->row(n)->name);
  int32_t position = 1;
  for (const std::string& name : names) p->recordRaceResult(name.c_str(), position++, 23.0f);
  if (p->isQualified()) p->completeRace(true);
  p->SaveUserProgress();
}
