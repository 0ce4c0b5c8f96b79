// The championship definitions: the text format's parser, the loading of the definition folders into
// the one set, the draw of a season's computer riders and a definition's checksum.
//
// A definition is a text of lines split at CR and LF (empty lines vanish); '#' starts a comment line.
// The first word of a line is its key; the text keys take the rest of the line after the first blank
// (trailing blanks removed), the number keys one or two decimal integers. Unknown keys and lines whose
// numbers do not read are ignored; out-of-range numbers are held to their range. The race keys apply
// to the race being defined, which "race_end" closes.
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/base/errors.h"
#include "engine/base/strings.h"
#include "engine/data/ext_files.h"
#include "game/frontend/championship.h"
#include "game/world/level_catalogue.h"
#include "platform/random.h"

ChampionshipSet gChampionshipSet;

namespace {

std::function<void(const char*)>& logSink() {
  static std::function<void(const char*)> sink;
  return sink;
}

// Copies at most size - 1 bytes and terminates; the rest of the field is zeroed.
void copyField(char* field, size_t size, const char* text, size_t length) {
  std::memset(field, 0, size);
  if (length > size - 1) length = size - 1;
  std::memcpy(field, text, length);
}

void copyField(char* field, size_t size, const char* text) { copyField(field, size, text, std::strlen(text)); }

void resetRace(ChampionshipRace& race) {
  race.circuit = 1;
  race.conditions = 0;
  race.laps = 1;
  race.difficulty = 0;
  race.sled = 0;
  race.savePoint = 0;
  race.qualifyPosition = 3;
  race.textCount = 0;
  for (auto& line : race.text) copyField(line, sizeof line, " ");
}

int32_t clampTo(long value, int32_t lo, int32_t hi) {
  return value < lo ? lo : value > hi ? hi : static_cast<int32_t>(value);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One decimal integer after blanks, as "%d" reads it; false when none is there.
bool readNumber(const char*& p, const char* end, long* value) {
  while (p < end && (isBlank(*p) || *p == '\v' || *p == '\f')) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p >= end || *p < '0' || *p > '9') return false;
  long v = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    if (v < 100000000000L) v = v * 10 + (*p - '0');
  }
  *value = negative ? -v : v;
  return true;
}

// A definition being parsed: the current race is races[raceCount_] while fewer than 32 are closed.
class Parser {
 public:
  explicit Parser(ChampionshipDefinition& d) : d_(d) {}

  void line(const char* begin, const char* end) {
    if (*begin == '#') return;
    const char* keyEnd = begin;
    while (keyEnd < end && !isBlank(*keyEnd)) ++keyEnd;
    const std::string key(begin, keyEnd);
    // The text: after the first blank, without the trailing blanks.
    const bool hasText = keyEnd < end;
    const char* text = hasText ? keyEnd + 1 : end;
    const char* textEnd = end;
    while (textEnd > text && isBlank(textEnd[-1])) --textEnd;
    const size_t textLength = static_cast<size_t>(textEnd - text);
    long a = 0, b = 0;
    const char* numbers = keyEnd;
    const bool one = readNumber(numbers, end, &a);
    const bool two = one && readNumber(numbers, end, &b);
    ChampionshipRace* race = d_.raceCount_ < kChampionshipRaces ? &d_.races[d_.raceCount_] : nullptr;

    if (key == "season_description_text") {
      if (hasText && d_.seasonTextCount_ < kChampionshipTextLines) {
        copyField(d_.seasonText[d_.seasonTextCount_++], kChampionshipTextSize, text, textLength);
      }
    } else if (key == "number_of_riders") {
      if (one) d_.riderCount_ = clampTo(a, 1, 7);
    } else if (key == "position_points") {
      if (two && a >= 1 && a <= 8) d_.positionPoints_[a - 1] = clampTo(b, 0, 40);
    } else if (key == "ai_name") {
      if (hasText && d_.aiNameCount < kChampionshipRiders) {
        copyField(d_.aiNames[d_.aiNameCount++], kRiderNameSize, text, textLength);
      }
    } else if (key == "race_end") {
      if (d_.raceCount_ < kChampionshipRaces) {
        ++d_.raceCount_;
        if (d_.raceCount_ < kChampionshipRaces) resetRace(d_.races[d_.raceCount_]);
      }
    } else if (race != nullptr) {
      raceLine(*race, key, hasText, text, textLength, one, two, a, b);
    }
  }

 private:
  void raceLine(ChampionshipRace& race, const std::string& key, bool hasText, const char* text, size_t textLength,
                bool one, bool two, long a, long b) {
    if (key == "race_description_text") {
      if (hasText && race.textCount < kChampionshipTextLines) {
        copyField(race.text[race.textCount++], kChampionshipTextSize, text, textLength);
      }
    } else if (key == "race_circuit_name") {
      if (!hasText) return;
      char venue[kLevelNameSize];
      copyField(venue, sizeof venue, text, textLength);
      race.circuit = 1;
      bool found = false;
      for (int32_t id = 0; id < kMaxExtLevels && !found; ++id) {
        // Free entries ("empty") name no venue.
        const char* entry = gVenueTable[id].name;
        if (entry[0] == '\0' || std::strcmp(entry, kEmptyLevelName) == 0) continue;
        if (std::strcmp(entry, venue) == 0) {
          race.circuit = id;
          found = true;
        }
      }
      if (!found) d_.unknownCircuit_ = 1;
    } else if (key == "race_laps") {
      if (one) race.laps = (a == 1 || a == 3 || a == 5 || a == 9) ? static_cast<int32_t>(a) : 1;
    } else if (key == "race_difficulty") {
      if (one) race.difficulty = clampTo(a, 0, 6);
    } else if (key == "race_conditions") {
      if (one) race.conditions = clampTo(a, 0, 2);
    } else if (key == "race_sled") {
      if (one) race.sled = clampTo(a, 0, 2);
    } else if (key == "race_save_point") {
      if (one) race.savePoint = a > 0 ? 1 : 0;
    } else if (key == "race_qualify_position") {
      if (one) race.qualifyPosition = a > 0 ? clampTo(a, 1, 8) : 1;
    } else if (key == "race_ai_difficulty") {
      if (two && a >= 0 && a < kChampionshipRiders) d_.aiDifficulty[a][d_.raceCount_] = clampTo(b, 0, 6);
    }
  }

  ChampionshipDefinition& d_;
};

// FNV-1a, 32 bits.
struct Hash {
  uint32_t value = 2166136261u;
  void bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 16777619u;
  }
  void number(int32_t v) {
    const uint8_t le[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 24)};
    bytes(le, sizeof le);
  }
};

// A data folder of that name is mounted (names compare ignoring ASCII case, as the engine's look-up
// does); asking the engine for a missing one would report an error.
bool folderMounted(const char* name) {
  for (const qvu_ExtFolder& folder : gExtFolderTab) {
    if (folder.inUse && strcasecmp(folder.name, name) == 0) return true;
  }
  return false;
}

}  // namespace

ChampionshipRace::ChampionshipRace() { resetRace(*this); }

ChampionshipDefinition::ChampionshipDefinition() {
  for (auto& row : aiDifficulty) {
    for (int32_t& d : row) d = 1;
  }
  for (auto& n : aiNames) copyField(n, sizeof n, "No Name");
  for (auto& line : seasonText) copyField(line, sizeof line, " ");
}

const ChampionshipRace* ChampionshipDefinition::race(int32_t index) const {
  return index >= 0 && index < kChampionshipRaces ? &races[index] : nullptr;
}

int32_t ChampionshipDefinition::positionPoints(int32_t position) const {
  return position >= 1 && position <= 8 ? positionPoints_[position - 1] : 0;
}

const char* ChampionshipDefinition::seasonLine(int32_t index) const {
  return index >= 0 && index < seasonTextCount_ ? seasonText[index] : "";
}

void ChampionshipDefinition::pickAiRider(bool resetMarks, char (&name)[kRiderNameSize],
                                         int32_t (&difficulties)[kChampionshipRaces]) {
  if (resetMarks) {
    std::memset(aiUsed, 0, sizeof aiUsed);
    unnamedPicks = 0;
  }
  const int32_t n = aiNameCount;
  int32_t i = 0;
  bool found = false;
  if (n > 0) {
    const double x = platform::gameRandom() / 32767.0 * (n - 1);
    i = static_cast<int32_t>(std::floor(x + 0.5));
    if (i > n - 1) i = n - 1;
    for (int32_t steps = 0; steps < n && aiUsed[i]; ++steps) i = i + 1 < n ? i + 1 : 0;
    found = !aiUsed[i];
  }
  if (found) {
    aiUsed[i] = 1;
    copyField(name, sizeof name, aiNames[i]);
    std::memcpy(difficulties, aiDifficulty[i], sizeof difficulties);
    return;
  }
  // No named rider left: a numbered "No Name" at each race's difficulty.
  ++unnamedPicks;
  char text[32];
  if (unnamedPicks == 1) {
    std::snprintf(text, sizeof text, "No Name");
  } else {
    std::snprintf(text, sizeof text, "No Name %d", unnamedPicks);
  }
  copyField(name, sizeof name, text);
  for (int32_t k = 0; k < kChampionshipRaces; ++k) difficulties[k] = races[k].difficulty;
}

uint32_t ChampionshipDefinition::checksum() const {
  Hash h;
  for (const ChampionshipRace& r : races) {
    h.number(r.circuit);
    h.number(r.laps);
    h.number(r.difficulty);
    h.number(r.sled);
  }
  for (int32_t k = 0; k < kChampionshipRiders; ++k) {
    char name[kRiderNameSize] = {};
    std::memcpy(name, aiNames[k], strnlen(aiNames[k], sizeof name - 1));
    h.bytes(name, sizeof name);
    for (int32_t d : aiDifficulty[k]) h.number(d);
  }
  return h.value;
}

void ParseChampionshipDefinition(ChampionshipDefinition* definition, const char* text, const char* name,
                                 uint8_t userMade) {
  if (definition == nullptr) return;
  ChampionshipDefinition& d = *definition;
  d.userMade_ = userMade;
  copyField(d.name_, sizeof d.name_, name != nullptr ? name : "");
  for (auto& row : d.aiDifficulty) {
    for (int32_t& v : row) v = -1;
  }
  std::memset(d.aiUsed, 0, sizeof d.aiUsed);
  d.unnamedPicks = 0;
  for (auto& n : d.aiNames) copyField(n, sizeof n, "No Name");
  d.raceCount_ = 0;
  d.aiNameCount = 0;
  d.riderCount_ = 3;
  resetRace(d.races[0]);
  static constexpr int32_t kPoints[8] = {10, 6, 4, 3, 2, 1, 0, 0};
  std::memcpy(d.positionPoints_, kPoints, sizeof kPoints);
  for (auto& line : d.seasonText) copyField(line, sizeof line, " ");
  d.seasonTextCount_ = 0;
  d.unknownCircuit_ = 0;

  Parser parser(d);
  const char* p = text != nullptr ? text : "";
  while (*p != '\0') {
    const char* end = p;
    while (*end != '\0' && *end != '\r' && *end != '\n') ++end;
    if (end > p) parser.line(p, end);
    p = *end != '\0' ? end + 1 : end;
  }
  for (int32_t r = 0; r < kChampionshipRiders; ++r) {
    for (int32_t k = 0; k < kChampionshipRaces; ++k) {
      if (d.aiDifficulty[r][k] == -1) d.aiDifficulty[r][k] = d.races[k].difficulty;
    }
  }
}

// ---- ChampionshipSet ---------------------------------------------------------------------------------

ChampionshipSet::ChampionshipSet() : definitions_(kMaxChampionships), progress_(this) {}

ChampionshipDefinition* ChampionshipSet::definition(int32_t index) {
  return index >= 0 && index < count_ ? &definitions_[index] : nullptr;
}

const ChampionshipDefinition* ChampionshipSet::definition(int32_t index) const {
  return index >= 0 && index < count_ ? &definitions_[index] : nullptr;
}

int32_t ChampionshipSet::findByName(const char* name) const {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < count_; ++i) {
    if (std::strncmp(definitions_[i].name(), name, kChampionshipNameSize - 1) == 0) return i;
  }
  return -1;
}

bool ChampionshipSet::addDefinition(const char* text, const char* name, uint8_t userMade) {
  if (count_ >= kMaxChampionships) return false;
  definitions_[count_] = ChampionshipDefinition();
  ParseChampionshipDefinition(&definitions_[count_], text, name, userMade);
  ++count_;
  return true;
}

void ChampionshipSet::clear() { count_ = 0; }

int32_t LoadChampionshipFolder(const char* folderName, uint8_t userMade) {
  if (folderName == nullptr || !folderMounted(folderName)) return 0;  // a missing folder adds nothing
  const int32_t n = qvu_SetCurrentExtFolder(folderName);
  if (n <= 0) {
    qv_ClearError();
    return n;
  }
  int32_t handled = 0;
  for (int32_t index = 0; index < n && gChampionshipSet.count() < kMaxChampionships; ++index) {
    char fileName[256] = {};
    if (!qvu_GetExtFileName(index, fileName)) {
      qv_ClearError();
      continue;
    }
    // A label only: whatever the file is called, the name never serves as a path.
    qv_StripExtension(fileName);
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!qvu_LoadExtFileData(index, &bytes, &length) || bytes == nullptr || length < 0) {
      qv_ClearError();
      std::free(bytes);
      championshipLog("championship \"%s\" in \"%s\" cannot be read", fileName, folderName);
      continue;
    }
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    std::free(bytes);
    gChampionshipSet.addDefinition(text.c_str(), fileName, userMade);
    ++handled;
  }
  return handled;
}

void LoadChampionshipSets() {
  gChampionshipSet.clear();  // a start of the program in the same process reads them afresh
  for (const char* folder : {"championship_1", "championship_2", "championship_3", "championship_extra"}) {
    LoadChampionshipFolder(folder, 0);
  }
  LoadChampionshipFolder(".\\Championships", 1);
}

void championshipLog(const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (logSink()) {
    logSink()(text);
  } else {
    std::fprintf(stderr, "championships: %s\n", text);
  }
}

void setChampionshipLogSink(std::function<void(const char*)> sink) { logSink() = std::move(sink); }
