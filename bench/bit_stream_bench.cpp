// The bit cursor against a 64-bit accumulator packer: a rider state's 96 bits (18, 18, 17, three times
// 10, six single bits and 7 zero bits) written and read back per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "game/racer/bit_stream.h"

namespace {

constexpr int16_t kWidths[] = {18, 18, 17, 10, 10, 10, 1, 1, 1, 1, 1, 1, 7};
constexpr uint32_t kValues[] = {123456, 200001, 99999, 1017, 511, 3, 1, 0, 1, 1, 0, 1, 0};
constexpr int kFields = sizeof kWidths / sizeof kWidths[0];

void BM_BitStreamRiderState(benchmark::State& state) {
  uint8_t buffer[12] = {};
  for (auto _ : state) {
    BitStream w;
    BitStreamInit(buffer, sizeof buffer, &w);
    for (int i = 0; i < kFields; ++i) BitStreamWrite(kWidths[i], kValues[i], &w);
    BitStream r;
    BitStreamInit(buffer, sizeof buffer, &r);
    uint32_t sum = 0;
    for (int i = 0; i < kFields; ++i) {
      uint32_t v = 0;
      BitStreamRead(kWidths[i], &v, &r);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BitStreamRiderState);

// The peer: values shifted into a 64-bit accumulator, whole bytes stored and loaded.
void BM_AccumulatorRiderState(benchmark::State& state) {
  uint8_t buffer[12] = {};
  for (auto _ : state) {
    uint64_t acc = 0;
    int bits = 0;
    int out = 0;
    for (int i = 0; i < kFields; ++i) {
      acc |= static_cast<uint64_t>(kValues[i] & ((1u << kWidths[i]) - 1u)) << bits;
      bits += kWidths[i];
      while (bits >= 8) {
        buffer[out++] = static_cast<uint8_t>(acc);
        acc >>= 8;
        bits -= 8;
      }
    }
    acc = 0;
    bits = 0;
    int in = 0;
    uint32_t sum = 0;
    for (int i = 0; i < kFields; ++i) {
      while (bits < kWidths[i]) {
        acc |= static_cast<uint64_t>(buffer[in++]) << bits;
        bits += 8;
      }
      sum += static_cast<uint32_t>(acc & ((1u << kWidths[i]) - 1u));
      acc >>= kWidths[i];
      bits -= kWidths[i];
    }
    benchmark::DoNotOptimize(sum);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AccumulatorRiderState);

}  // namespace
