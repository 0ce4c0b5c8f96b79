// Fuzz entry point of the user progress reader: any bytes are either refused (the defaults stay) or
// read; whatever was read is written again and reads back whole, and from then on a write and a read
// change nothing (the first read may settle a time such as -0 to 0).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/frontend/championship.h"

namespace {

ChampionshipSet& championships() {
  static ChampionshipSet* set = [] {
    auto* s = new ChampionshipSet();
    s->addDefinition("ai_name Ann North\nrace_end\nrace_end\n", "Easy", 0);
    s->addDefinition("race_end\n", "Medium", 0);
    setChampionshipLogSink([](const char*) {});
    return s;
  }();
  return *set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UserChampionshipProgress& progress = *championships().getUserProgress();
  decodeUserProgress(progress, data, size);
  const std::vector<uint8_t> first = encodeUserProgress(progress);
  if (!decodeUserProgress(progress, first.data(), first.size())) __builtin_trap();
  const std::vector<uint8_t> second = encodeUserProgress(progress);
  if (!decodeUserProgress(progress, second.data(), second.size())) __builtin_trap();
  if (encodeUserProgress(progress) != second) __builtin_trap();
  return 0;
}
