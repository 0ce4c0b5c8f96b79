// The replay's hot paths: one recording frame of eight racers against a plain append of the same
// 28-byte samples to arrays; one playback frame of eight racers with every stream holding due records;
// and writing and reading a worst-case file (8 x 21600 samples, every
// stream full, 12000 game events) against a plain write and read of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "engine/scene/instance.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_setup.h"
#include "game/race/replay_file.h"
#include "game/race/replay_playback.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/level_catalogue.h"
#include "platform/paths.h"

namespace {

// The racers are static because the player list and gRacersBySlot keep plain pointers to them
// after setUpRacers returns. The benchmarks share this array, the replay store and the global
// clocks, so each one sets up what it needs before its timed loop.
GameObject gRacers[kReplaySlots];

// Can be called repeatedly: the list head is cleared first and every next pointer is rewritten.
// Linking from the last slot down to 0 leaves slot 0, the local racer, at the head, followed by
// the others in rising order.
void setUpRacers() {
  gPlayerList = nullptr;
  for (int32_t s = kReplaySlots - 1; s >= 0; --s) {
    GameObject& r = gRacers[s];
    r.slot = static_cast<uint8_t>(s);
    r.kind = s == 0 ? kRacerLocal : kRacerComputer;
    r.instance.state = kInstanceAttached;
    r.instance.flags = kInstanceDisplaceable | kInstanceRotatable;
    r.instance.pos.x = 1000.5f * static_cast<float>(s);
    r.next = gPlayerList;
    gPlayerList = &r;
    gRacersBySlot[s] = &r;
    gReplayStore.header.players[s].present = 1;
  }
}

// The event pools are set up once per process, while the rest is redone on each call, because
// every benchmark that needs the store comes through here again.
void prepareStore() {
  static bool ready = false;
  if (!ready) {
    initGameEventPools();
    ready = true;
  }
  gReplayState = 3;
  AllocateReplayMemory(kReplaySlots);
  startReplayRecording();
  setUpRacers();
}

// Every buffer full: samples 0.125 s apart, streams at steady times over 45 minutes.
void fillStore() {
  prepareStore();
  ReplayStore& s = gReplayStore;
  for (int32_t k = 0; k < kReplaySlots; ++k) {
    ReplayTrack& t = s.racers[k];
    for (int32_t i = 0; i < kReplaySampleCapacity; ++i) {
      ReplaySample& p = t.samples[i];
      // With 21600 samples the times run from -6 to 2693.875. Steps of 0.125 are exact in a float,
      // so no rounding error builds up.
      p.time = -6.0f + 0.125f * static_cast<float>(i);
      // The minus binds before the remainder, so y runs from 0 down to -19999 and then starts
      // again: i = 20001 gives x = 100 * k + 1 and y = -1.
      p.x = 100 * k + i % 20000, p.y = -i % 20000, p.z = 300;
      p.angles[0] = (i * 37) & 0xFFFF, p.angles[1] = 0, p.angles[2] = -(i & 255);
    }
    // The samples were written straight into the array, so the count has to be set by hand.
    t.count = kReplaySampleCapacity;
  }
  const float span = 0.125f * kReplaySampleCapacity - 6.0f;
  const auto fill = [&](ReplayStream& stream, auto record) {
    for (int32_t i = 0; i < stream.capacity; ++i) {
      // The record calls take no time argument, so the clock is set before each one. The span is
      // 2694 s: the first record falls at -6, the middle one at 1341, and the last just short of
      // 2688.
      gGameClock = -6.0f + span * static_cast<float>(i) / static_cast<float>(stream.capacity);
      record(i);
    }
  };
  const uint8_t impact[8] = {};
  fill(s.flags, [](int32_t i) { RecordReplayFlagEvent(i & 7, i & 3); });
  fill(s.impacts, [&](int32_t i) { RecordReplayImpactEvent(impact, i & 7); });
  // Health cycles from 100 down to 37 as i & 63 goes from 0 to 63, so neighbouring records differ.
  fill(s.health, [](int32_t i) { RecordReplayHealth(i & 7, 100 - (i & 63)); });
  fill(s.chat, [](int32_t i) { RecordReplayChat(&gRacers[i & 7], "a line of chat"); });
  fill(s.riderEvents, [](int32_t i) { RecordReplayRiderEvent(&gRacers[i & 7], 1 + i % 13, i & 15); });
  // Game events live in their own queue, not in a ReplayStream, so they are emptied and filled
  // separately. Their race times start at 0, not -6: event 6000 of 12000 gets 1347.
  resetGameEvents();
  for (int32_t i = 0; i < kReplayGameEventLimit; ++i) {
    GameEventNode* n = allocGameEvent();
    initGameEvent(n->event);
    n->event->kind = 9;
    n->event->raceTime = span * static_cast<float>(i) / kReplayGameEventLimit;
    numberGameEvent(n);
  }
}

void BM_RecordReplayFrame(benchmark::State& state) {
  prepareStore();
  float clock = -6.0f;
  for (auto _ : state) {
    gGameClock = clock;
    RecordReplayFrame();
    clock += 0.125f;
    // Racer 0 stands for all eight, which are recorded together. The restart is kept out of the
    // timing, and the clock goes back to -6 with it.
    if (gReplayStore.racers[0].count >= kReplaySampleCapacity) {
      state.PauseTiming();
      startReplayRecording();
      resetReplaySlots();
      clock = -6.0f;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_RecordReplayFrame);

// The same 28-byte samples appended to plain arrays.
void BM_PlainSampleAppend(benchmark::State& state) {
  std::vector<ReplaySample> arrays(static_cast<size_t>(kReplaySlots) * kReplaySampleCapacity);
  setUpRacers();
  int32_t count = 0;
  float clock = -6.0f;
  for (auto _ : state) {
    for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
      // One flat array holds a block per slot: slot 2 at count 5 is element 2 * 21600 + 5 = 43205.
      ReplaySample& s = arrays[static_cast<size_t>(r->slot) * kReplaySampleCapacity + count];
      s.time = clock;
      s.x = static_cast<int32_t>(r->instance.pos.x);
      s.y = static_cast<int32_t>(r->instance.pos.y);
      s.z = static_cast<int32_t>(r->instance.pos.z);
      for (int k = 0; k < 3; ++k) s.angles[k] = static_cast<int16_t>(r->instance.pos.angles[k]);
    }
    benchmark::DoNotOptimize(arrays.data());
    clock += 0.125f;
    if (++count == kReplaySampleCapacity) count = 0, clock = -6.0f;
  }
}
BENCHMARK(BM_PlainSampleAppend);

// A playback frame 1/30 s after the last, every stream holding records due in every frame.
void BM_PlayReplayFrame(benchmark::State& state) {
  fillStore();
  gReplayPlaying = 1;
  gFrameStep = 1.0f / 30.0f;
  gFrameTime = 1000.0f;
  StartReplayPlayback();
  float clock = -6.0f;
  for (auto _ : state) {
    gGameClock = clock;
    playReplayFrame();
    clock += gFrameStep;
    // Playback starts over before the data runs out: the samples reach 2693.875 and the stream
    // records almost 2688.
    if (clock > 2600.0f) {
      state.PauseTiming();
      StartReplayPlayback();
      clock = -6.0f;
      state.ResumeTiming();
    }
  }
  // The flag is global and outlives this benchmark, so it is cleared for those that run next.
  gReplayPlaying = 0;
}
BENCHMARK(BM_PlayReplayFrame);

std::string benchFolder() {
  const std::string folder = std::filesystem::temp_directory_path().string() + "/replay_bench";
  std::filesystem::create_directories(folder);
  return folder;
}

void BM_WriteReplayFile(benchmark::State& state) {
  fillStore();
  platform::setGameRoot(benchFolder());
  int32_t code = 0;
  for (auto _ : state) {
    if (!writeReplayFile("Saved games\\worst.bin", &code)) state.SkipWithError("write failed");
  }
  state.counters["bytes"] = static_cast<double>(platform::fileSize("Saved games\\worst.bin"));
}
BENCHMARK(BM_WriteReplayFile)->Unit(benchmark::kMillisecond);

void BM_ReadReplayFile(benchmark::State& state) {
  fillStore();
  platform::setGameRoot(benchFolder());
  std::strcpy(gLevelNames[0], "V");
  std::strcpy(gCurrentRaceParams.venue, "V");
  int32_t code = 0;
  // The file is written here, untimed, so this benchmark doesn't depend on the write benchmark
  // having run.
  if (!writeReplayFile("Saved games\\worst.bin", &code)) state.SkipWithError("write failed");
  for (auto _ : state) {
    if (!readReplayFile("Saved games\\worst.bin", &code)) state.SkipWithError("read failed");
  }
}
BENCHMARK(BM_ReadReplayFile)->Unit(benchmark::kMillisecond);

// The same bytes written through a temporary file and renamed, and read back, with plain calls.
void BM_PlainWriteAndReadSameBytes(benchmark::State& state) {
  fillStore();
  std::vector<uint8_t> bytes;
  composeReplayFile(bytes);
  const std::string path = benchFolder() + "/plain.bin";
  // Argument 0 times the write and 1 the read. The read opens the plain.bin that a write run left
  // behind, so the write has to come first.
  const bool write = state.range(0) == 0;
  std::vector<uint8_t> back(bytes.size());
  for (auto _ : state) {
    if (write) {
      const std::string temp = path + ".tmp";
      const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // A short count is treated as a failure too, as the whole file must go through in a single
      // call.
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) state.SkipWithError("write");
      ::fsync(fd);
      ::close(fd);
      std::rename(temp.c_str(), path.c_str());
    } else {
      const int fd = ::open(path.c_str(), O_RDONLY);
      if (fd < 0 || ::read(fd, back.data(), back.size()) != static_cast<ssize_t>(back.size())) state.SkipWithError("read");
      ::close(fd);
    }
  }
}
BENCHMARK(BM_PlainWriteAndReadSameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
