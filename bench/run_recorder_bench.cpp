// The run recorder's hot paths: the per-frame follow step of seven computer riders against a plain
// linear blend between two samples already unpacked; and loading seven riders of nine joined laps from
// a folder of 128 AI lap files (each load reads every file's duration) against reading the same files'
// bytes with one read per file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/data/ext_files.h"
#include "game/race/ai_laps.h"
#include "game/race/run_recorder.h"
#include "game/sim/angles.h"
#include "game/sim/sim_hooks.h"
#include "game/world/level_archive.h"
#include "platform/paths.h"
#include "platform/random.h"

namespace {

constexpr int kRiders = 7;
constexpr int kLapSamples = 160;  // a 20-s lap

// A lap along a circle of radius 2000, `samples` samples 0.125 s apart, eight marks.
std::vector<uint8_t> lapFile(float duration, int32_t samples) {
  std::vector<uint8_t> s(static_cast<size_t>(samples) * kRunSampleBytes);
  for (int32_t i = 0; i < samples; ++i) {
    const float a = 6.28318f * static_cast<float>(i) / static_cast<float>(samples - 1);
    RunSample r;
    r.time = static_cast<float>(i) * 0.125f;
    r.x = 8000.0f + 2000.0f * std::sin(a);
    r.y = 5000.0f - 2000.0f * std::cos(a);
    r.z = 400.0f;
    r.angles[0] = a - 1.5708f;
    encodeRunSample(r, s.data() + i * kRunSampleBytes);
  }
  std::vector<uint8_t> m(8 * kRunMarkBytes);
  for (int32_t i = 0; i < 8; ++i) encodeRunMark(static_cast<float>(i + 1) * 2.4f, m.data() + i * kRunMarkBytes);
  RunFileHeader h;
  h.time = duration;
  h.startTime = 3.0f;
  h.samples = samples;
  h.marks = 8;
  return composeRunFile(h, false, s.data(), nullptr, m.data());
}

void followStepOfSevenRiders(benchmark::State& state) {
  std::vector<std::unique_ptr<RunRecorder>> riders;
  const std::vector<uint8_t> lap = lapFile(20.0f, kLapSamples);
  for (int i = 0; i < kRiders; ++i) {
    auto r = std::make_unique<RunRecorder>();
    float offset = 0.0f;
    for (int k = 0; k < 3; ++k) {
      appendRunFile(*r, lap.data(), lap.size(), false, offset, k > 0, 1, nullptr, nullptr, nullptr);
      offset = readRunRecordTime(r->sampleRecord(r->sampleCount() - 1));
    }
    appendTrailingSample(*r);
    r->startTime = r->timeOrigin = 3.0f + 0.05f * static_cast<float>(i);
    r->resetPlayback();
    r->setStartPose(Vector3{7800.0f + 100.0f * static_cast<float>(i), 3000.0f, 400.0f}, OrientedObject{});
    riders.push_back(std::move(r));
  }
  gFrameStep = 1.0f / 30.0f;
  float clock = 0.0f;
  Vector3 at[kRiders], velocity;
  OrientedObject o;
  for (auto _ : state) {
    clock += gFrameStep;
    if (clock > 62.0f) {  // past the run's end: round again
      clock = gFrameStep;
      for (auto& r : riders) r->rewind();
    }
    gGameClock = clock;
    for (int i = 0; i < kRiders; ++i) riders[static_cast<size_t>(i)]->followStep(&at[i], &o, &velocity);
    benchmark::DoNotOptimize(at);
  }
  state.counters["per_rider"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRiders, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  gGameClock = 0.0f;
}
BENCHMARK(followStepOfSevenRiders)->Unit(benchmark::kMicrosecond);

// The peer: seven blends between two samples already unpacked.
void linearBlendOfSevenRiders(benchmark::State& state) {
  RunSample a[kRiders], b[kRiders];
  for (int i = 0; i < kRiders; ++i) {
    a[i].time = 1.0f, a[i].x = 100.0f * i, a[i].y = 50.0f, a[i].z = 10.0f, a[i].angles[0] = 3.0f;
    b[i] = a[i];
    b[i].time = 1.125f, b[i].x += 90.0f, b[i].angles[0] = -3.0f;
  }
  float clock = 1.0f;
  Vector3 at[kRiders];
  float angles[kRiders][3];
  for (auto _ : state) {
    clock = clock >= 1.125f ? 1.0f : clock + 0.001f;
    benchmark::DoNotOptimize(clock);
    for (int i = 0; i < kRiders; ++i) {
      const float f = (clock - a[i].time) / (b[i].time - a[i].time);
      at[i] = Vector3{a[i].x + (b[i].x - a[i].x) * f, a[i].y + (b[i].y - a[i].y) * f, a[i].z + (b[i].z - a[i].z) * f};
      for (int k = 0; k < 3; ++k) angles[i][k] = a[i].angles[k] + angleDiffRadians(b[i].angles[k], a[i].angles[k]) * f;
    }
    benchmark::DoNotOptimize(at);
    benchmark::DoNotOptimize(angles);
  }
  state.counters["per_rider"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRiders, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(linearBlendOfSevenRiders)->Unit(benchmark::kMicrosecond);

// A game root in a scratch folder with 128 lap files of different durations in "Laps", mounted as the
// venue's AI lap folder.
struct LapFolder {
  std::string root;
  std::vector<std::string> files;
  int32_t stream = -1;
  LapFolder() {
    root = (std::filesystem::temp_directory_path() / ("racing_lap_bench." + std::to_string(getpid()))).string();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/Laps");
    for (int i = 0; i < kMaxAiLapFiles; ++i) {
      const std::vector<uint8_t> bytes = lapFile(15.0f + 0.1f * static_cast<float>(i), kLapSamples);
      const std::string path = root + "/Laps/ai_recorded_data(" + std::to_string(i) + ").dat";
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      files.push_back(path);
    }
    platform::setGameRoot(root);
    if (!qvu_ExtFilesInitialized()) qvu_InitExtFiles();
    stream = qvu_AddMergedFile(qvu_kExtStreamOSFolders, "Laps");
    std::strcpy(gFolderAidataLaps, "Laps");
  }
  ~LapFolder() {
    qvu_ReleaseExtFileStream(stream);
    qv_ClearError();
    std::filesystem::remove_all(root);
  }
};

void loadSevenRidersOfNineLaps(benchmark::State& state) {
  LapFolder folder;
  std::vector<std::unique_ptr<RunRecorder>> riders;
  for (int i = 0; i < kRiders; ++i) riders.push_back(std::make_unique<RunRecorder>());
  platform::gameSeedRandom(1);
  for (auto _ : state) {
    resetAiStartSlots(kRiders);
    for (auto& r : riders) r->loadAiLapsAndGhosts(3, 9, false, nullptr);
    benchmark::DoNotOptimize(riders[0]->sampleCount());
  }
  if (riders[0]->sampleCount() != 9 * kLapSamples + 1) state.SkipWithError("the laps did not load");
}
BENCHMARK(loadSevenRidersOfNineLaps)->Unit(benchmark::kMillisecond);

// The peer: the same files read with one read each (every file for each rider's duration scan, and
// the nine laps it joins).
void readTheSameBytesOncePerFile(benchmark::State& state) {
  LapFolder folder;
  std::vector<uint8_t> buffer(1 << 16);
  for (auto _ : state) {
    size_t total = 0;
    for (int rider = 0; rider < kRiders; ++rider) {
      for (int i = 0; i < kMaxAiLapFiles + 9; ++i) {
        const int fd = open(folder.files[static_cast<size_t>(i % kMaxAiLapFiles)].c_str(), O_RDONLY);
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        close(fd);
        total += n > 0 ? static_cast<size_t>(n) : 0;
      }
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(readTheSameBytesOncePerFile)->Unit(benchmark::kMillisecond);

}  // namespace
