// The table square root and the vector length built on it against std::sqrt, over 4096 values
// spread across many magnitudes (the sums of squares the pipeline and the game hand it).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/base/fast_math.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "platform/random.h"

namespace {

// Counts scalars and also vectors, so xyz holds 3 x 4096 = 12,288 floats.
constexpr int kValues = 4096;

struct Inputs {
  std::vector<float> values;
  std::vector<float> xyz;
  // The engine's memory, preferences and math are set up here, before a benchmark can call the
  // fast routines.
  Inputs() {
    qv_EnsureMem();
    qv_ResetAppPrefs();
    qv_InitMath();
    platform::GameRandom random(99);
    for (int i = 0; i < kValues; ++i) {
      // A mantissa from one draw is scaled by a power of two from -20 to 19 from another: draws of
      // 16384 and 25 give 1.5 x 2^5 = 48.
      values.push_back(std::ldexp(1.0f + random.next() / 32768.0f, random.next() % 40 - 20));
      // Centres the components on zero in steps of 1/16: a draw of 16400 gives 1.0, and 16368
      // gives -1.0.
      for (int k = 0; k < 3; ++k) xyz.push_back((random.next() - 16384) / 16.0f);
    }
  }
};

Inputs& inputs() {
  static Inputs in;
  return in;
}

void BM_FastSqrt(benchmark::State& state) {
  const std::vector<float>& values = inputs().values;
  for (auto _ : state) {
    float sum = 0;
    // qv_FastSqrt takes a pointer, hence the loop by reference. Summing makes every result count,
    // so the compiler cannot drop calls.
    for (const float& v : values) sum += qv_FastSqrt(&v);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_FastSqrt);

void BM_StdSqrt(benchmark::State& state) {
  const std::vector<float>& values = inputs().values;
  for (auto _ : state) {
    float sum = 0;
    for (float v : values) sum += std::sqrt(v);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_StdSqrt);

void BM_FastLength3(benchmark::State& state) {
  const std::vector<float>& xyz = inputs().xyz;
  for (auto _ : state) {
    float sum = 0;
    // Reading i + 2 stays in range because the constructor pushes components in threes.
    for (size_t i = 0; i < xyz.size(); i += 3) sum += qv_FastLength3(xyz[i], xyz[i + 1], xyz[i + 2]);
    benchmark::DoNotOptimize(sum);
  }
  // An item is one vector, not one float, so the rate compares directly with BM_StdSqrtLength3.
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_FastLength3);

void BM_StdSqrtLength3(benchmark::State& state) {
  const std::vector<float>& xyz = inputs().xyz;
  for (auto _ : state) {
    float sum = 0;
    for (size_t i = 0; i < xyz.size(); i += 3) {
      sum += std::sqrt(xyz[i] * xyz[i] + xyz[i + 1] * xyz[i + 1] + xyz[i + 2] * xyz[i + 2]);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_StdSqrtLength3);

}  // namespace
