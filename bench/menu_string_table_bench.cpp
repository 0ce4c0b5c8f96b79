// getMenuString over a full text table (829 entries): every key looked up and formatted once per
// iteration, with the hashed index that getMenuString uses, against the plain scan from entry 1
// (the lookup alone, both ways). Menus call getMenuString while building pages and printing rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/settings/menu_string_table.h"

namespace {

struct FullTable {
  MenuStringTable table;
  std::vector<std::string> keys;
  FullTable() {
    const char alignments[] = {'L', 'C', 'R'};
    char line[128];
    for (int i = 1; i <= 829; ++i) {
      // Keys shaped like the game's ("SetupOptionsFChat7", "InputNumpadperiod").
      std::string key = "MenuPageEntryKey" + std::to_string(i);
      std::snprintf(line, sizeof line, "%s;%c%d;Text of entry %d", key.c_str(), alignments[i % 3], 10 + i % 40, i);
      table.parseLine(line);
      keys.push_back(key);
    }
  }
};

FullTable& fullTable() {
  static FullTable full;
  return full;
}

void BM_GetMenuStringAllKeys(benchmark::State& state) {
  FullTable& full = fullTable();
  for (auto _ : state) {
    for (const std::string& key : full.keys) benchmark::DoNotOptimize(full.table.getMenuString(key.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(full.keys.size()));
}
BENCHMARK(BM_GetMenuStringAllKeys);

void BM_FindKeyHashedAllKeys(benchmark::State& state) {
  FullTable& full = fullTable();
  for (auto _ : state) {
    for (const std::string& key : full.keys) benchmark::DoNotOptimize(full.table.findKey(key.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(full.keys.size()));
}
BENCHMARK(BM_FindKeyHashedAllKeys);

void BM_FindKeyLinearAllKeys(benchmark::State& state) {
  FullTable& full = fullTable();
  for (auto _ : state) {
    for (const std::string& key : full.keys) benchmark::DoNotOptimize(full.table.findKeyLinear(key.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(full.keys.size()));
}
BENCHMARK(BM_FindKeyLinearAllKeys);

void BM_GetMenuStringMissingKey(benchmark::State& state) {
  FullTable& full = fullTable();
  for (auto _ : state) benchmark::DoNotOptimize(full.table.getMenuString("NoSuchKeyInTheTable"));
}
BENCHMARK(BM_GetMenuStringMissingKey);

}  // namespace
