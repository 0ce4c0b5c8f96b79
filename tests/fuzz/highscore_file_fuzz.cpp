// Fuzz entry point of the highscore file reader: the input is taken as a venue's highscore file. The
// entries read must fit the bytes given, a file written back from them must read the same, and every
// list line keeps its length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/race/highscore_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HighscoreFile file;
  if (!parseHighscoreFile(data, size, &file)) {
    if (size >= kHighscoreHeaderSize || !file.slots.empty()) __builtin_trap();
    return 0;
  }
  if (kHighscoreHeaderSize + file.slots.size() * kHighscoreEntrySize > size) __builtin_trap();
  const std::vector<uint8_t> bytes = composeHighscoreFile(file);
  HighscoreFile again;
  if (!parseHighscoreFile(bytes.data(), bytes.size(), &again) || again.slots.size() != file.slots.size() ||
      again.failed != file.failed) {
    __builtin_trap();
  }
  if (std::memcmp(bytes.data() + kHighscoreHeaderSize, data + kHighscoreHeaderSize,
                  file.slots.size() * kHighscoreEntrySize) != 0) {
    __builtin_trap();
  }
  std::string text, own;
  const int32_t laps = topLapTimesOf(file, "Kari", 50, &text, &own);
  const int32_t races = topRaceTimesOf(file, "Kari", 3, 50, &text, &own);
  if (laps < 0 || laps > 50 || races < 0 || races > 50) __builtin_trap();
  if (text.size() != static_cast<size_t>(races) * kHighscoreLineLength) __builtin_trap();
  if (own.size() != kHighscoreBlankLine && own.size() != kHighscoreLineLength - 1) __builtin_trap();
  for (const HighscoreFile::Slot& slot : file.slots) {
    if (FormatHighscoreScoreLine(slot.entry, 1).size() != kHighscoreLineLength + 1) __builtin_trap();
  }
  return 0;
}
