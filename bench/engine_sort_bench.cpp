// The engine's quicksort over its shared sort buffer against std::sort on the same (float key,
// 32-bit value) pairs, 1,000 to 100,000 keys: random keys, few distinct keys (material chains sorted
// by texture), and keys already in order (depth-sorted primitives of a still frame). Each iteration
// copies the unsorted pairs in and sorts them; the copy is timed for both alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/base/memory.h"
#include "engine/base/sort.h"
#include "platform/random.h"

namespace {

enum Keys { kRandom = 0, kFewKeys = 1, kSorted = 2 };

std::vector<qv_SortEntry> makeEntries(int32_t n, int keys) {
  platform::GameRandom random(12345);
  std::vector<qv_SortEntry> entries(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    float key;
    if (keys == kRandom) {
      key = static_cast<float>((random.next() << 15) | random.next()) / 1024.0f - 500000.0f;
    } else if (keys == kFewKeys) {
      key = static_cast<float>(random.next() % 16) - 1.0f;
    } else {
      key = static_cast<float>(i) * 0.5f;
    }
    entries[static_cast<size_t>(i)] = {key, i};
  }
  return entries;
}

void BM_EngineQsort(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const std::vector<qv_SortEntry> entries = makeEntries(n, static_cast<int>(state.range(1)));
  qv_EnsureMem();
  qv_ResizeSortBuffer(n);
  for (auto _ : state) {
    std::copy(entries.begin(), entries.end(), gSortEntries);
    qv_qsort(n);
    benchmark::DoNotOptimize(gSortEntries[n / 2]);
  }
  qv_ExitSort();
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdSort(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const std::vector<qv_SortEntry> entries = makeEntries(n, static_cast<int>(state.range(1)));
  std::vector<qv_SortEntry> work(entries.size());
  for (auto _ : state) {
    std::copy(entries.begin(), entries.end(), work.begin());
    std::sort(work.begin(), work.end(), [](const qv_SortEntry& a, const qv_SortEntry& b) { return a.key < b.key; });
    benchmark::DoNotOptimize(work[static_cast<size_t>(n / 2)]);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int keys : {kRandom, kFewKeys, kSorted}) {
    for (int n : {1000, 10000, 100000}) b->Args({n, keys});
  }
  b->ArgNames({"n", "keys"});
}

BENCHMARK(BM_EngineQsort)->Apply(sizes);
BENCHMARK(BM_StdSort)->Apply(sizes);

}  // namespace
