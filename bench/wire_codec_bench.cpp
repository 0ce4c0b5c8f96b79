// Encoding plus decoding of the network race's packed messages (a rider state, a short and a long game
// event) beside a memcpy of the same records into and out of a buffer, the cheapest serialisation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "game/net/rider_state_wire.h"
#include "game/race/game_event_wire.h"
#include "game/racer/game_event.h"

namespace {

// Only x changes between calls: i & 63 cycles it through 64 values, 1234.5 to 1297.5, so
// consecutive iterations encode different input.
RiderStateRecord sampleState(int i) {
  RiderStateRecord s;
  s.position = Vector3{1234.5f + static_cast<float>(i & 63), -5000.25f, 150.0f};
  s.angles[0] = 1.0f;
  s.angles[1] = -0.5f;
  s.angles[2] = -2.0f;
  s.controlBits[0] = 1;
  s.controlBits[3] = 1;
  return s;
}

GameEvent sampleEvent(uint8_t kind) {
  GameEvent e;
  e.sequence = 1234;
  e.kind = kind;
  e.source = 1;
  e.target = 2;
  e.reason = 37;
  e.extra = 4;
  e.flag = 1;
  e.value1 = 3000;
  e.value2 = -120;
  e.value3 = 17;
  e.value4 = 25220.0f;
  return e;
}

void BM_RiderStateEncodeDecode(benchmark::State& state) {
  uint8_t packed[kPackedRiderStateSize];
  RiderStateRecord out;
  int i = 0;
  for (auto _ : state) {
    const RiderStateRecord in = sampleState(i++);
    EncodeRiderState(in, packed);
    DecodeRiderState(&out, packed);
    // Marking the decoded record as used keeps the compiler from dropping work whose result
    // nothing else reads.
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_RiderStateEncodeDecode);

void BM_RiderStateMemcpy(benchmark::State& state) {
  uint8_t buffer[sizeof(RiderStateRecord)];
  RiderStateRecord out;
  int i = 0;
  for (auto _ : state) {
    const RiderStateRecord in = sampleState(i++);
    std::memcpy(buffer, &in, sizeof in);
    // Marking the buffer as used between the two copies makes the bytes really pass through it;
    // otherwise the pair could be merged into one direct copy from in to out.
    benchmark::DoNotOptimize(buffer);
    std::memcpy(&out, buffer, sizeof out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_RiderStateMemcpy);

void eventEncodeDecode(benchmark::State& state, uint8_t kind) {
  // The buffer has the long message's size for both kinds; the encoder returns the size it used,
  // and the decoder gets exactly that.
  uint8_t message[kLongEventMessageSize];
  GameEvent out;
  // The event is built once, outside the timed loop, and only its sequence number changes per
  // iteration. The rider state benchmarks differ: they build their record inside the loop, in both
  // the codec and the memcpy version.
  GameEvent in = sampleEvent(kind);
  for (auto _ : state) {
    ++in.sequence;
    const size_t size = encodeGameEventMessage(in, false, 0, message);
    decodeGameEventMessage(message, size, &out);
    benchmark::DoNotOptimize(out);
  }
}

void eventMemcpy(benchmark::State& state, uint8_t kind) {
  uint8_t buffer[sizeof(GameEvent)];
  GameEvent out;
  GameEvent in = sampleEvent(kind);
  for (auto _ : state) {
    ++in.sequence;
    std::memcpy(buffer, &in, sizeof in);
    benchmark::DoNotOptimize(buffer);
    std::memcpy(&out, buffer, sizeof out);
    benchmark::DoNotOptimize(out);
  }
}

void BM_ShortEventEncodeDecode(benchmark::State& state) { eventEncodeDecode(state, 3); }
void BM_LongEventEncodeDecode(benchmark::State& state) { eventEncodeDecode(state, 6); }
// The copy covers the whole GameEvent whatever its kind, so one memcpy benchmark serves as the
// baseline for both event sizes.
void BM_EventMemcpy(benchmark::State& state) { eventMemcpy(state, 6); }
BENCHMARK(BM_ShortEventEncodeDecode);
BENCHMARK(BM_LongEventEncodeDecode);
BENCHMARK(BM_EventMemcpy);

}  // namespace
