// Fuzz entry point of the championship definition parser: any text gives a definition whose counts
// stay within their tables and whose texts are terminated within their fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/frontend/championship.h"

namespace {

// Traps, which the fuzzer sees as a crash, as soon as a parsed definition breaks a limit. Each
// input is copied to a string, parsed, and the resulting counts, texts, races, difficulty rows and
// points are then checked one after another.
void require(bool ok) {
  if (!ok) __builtin_trap();
}

bool terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One definition serves every input, so values left from an earlier parse must pass the checks
  // too.
  static ChampionshipDefinition definition;
  // The copy supplies the closing zero that the raw bytes lack. A zero inside the input ends the
  // text there.
  const std::string text(reinterpret_cast<const char*>(data), size);
  ParseChampionshipDefinition(&definition, text.c_str(), text.c_str(), 1);
  const ChampionshipDefinition& d = definition;
  require(d.raceCount() >= 0 && d.raceCount() <= kChampionshipRaces);
  require(d.riderCount() >= 1 && d.riderCount() <= 7);
  require(d.seasonLineCount() >= 0 && d.seasonLineCount() <= kChampionshipTextLines);
  require(d.aiNameCount >= 0 && d.aiNameCount <= kChampionshipRiders);
  require(terminated(d.name(), kChampionshipNameSize));
  for (const auto& line : d.seasonText) require(terminated(line, kChampionshipTextSize));
  for (const auto& name : d.aiNames) require(terminated(name, kRiderNameSize));
  // Walks the whole table, not just raceCount() entries, so an unused race must hold valid values
  // as well: laps of 0 would trap.
  for (const ChampionshipRace& r : d.races) {
    require(r.laps == 1 || r.laps == 3 || r.laps == 5 || r.laps == 9);
    require(r.qualifyPosition >= 1 && r.qualifyPosition <= 8);
    require(r.circuit >= 0 && r.circuit < 50 && r.textCount >= 0 && r.textCount <= kChampionshipTextLines);
    for (const auto& line : r.text) require(terminated(line, kChampionshipTextSize));
  }
  for (const auto& row : d.aiDifficulty) {
    for (int32_t v : row) require(v >= 0 && v <= 6);
  }
  for (int p = 1; p <= 8; ++p) require(d.positionPoints(p) >= 0 && d.positionPoints(p) <= 40);
  return 0;
}
