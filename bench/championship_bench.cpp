// The championships' start-up and sign-in reads, from files in a scratch game root, CPU time:
//   BM_LoadDefinitions       64 definition files (twelve races of three description lines, seven
//                            named riders with their own difficulties each) read and parsed into the set
//   BM_ReadDefinitionsPeer   the same 64 files only read
//   BM_LoadUserProgress      a user file of 64 saved seasons of eight rows read, checked and rebuilt
//   BM_ReadUserFilePeer      the same file only read
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "game/frontend/championship.h"
#include "platform/paths.h"

namespace {

constexpr int kDefinitions = 64;

std::string definitionText(int n) {
  std::string text = "season_description_text Season " + std::to_string(n) + " of the bench.\r\n";
  text += "number_of_riders 7\r\n";
  for (int r = 0; r < 7; ++r) text += "ai_name Rider " + std::to_string(n) + "-" + std::to_string(r) + "\r\n";
  for (int k = 0; k < 12; ++k) {
    text += "race_circuit_name Nowhere\r\nrace_laps 3\r\nrace_difficulty 3\r\nrace_save_point 1\r\n";
    for (int line = 0; line < 3; ++line) text += "race_description_text A line about race " + std::to_string(k) + ".\r\n";
    for (int r = 0; r < 7; ++r) text += "race_ai_difficulty " + std::to_string(r) + " 4\r\n";
    text += "race_end\r\n";
  }
  return text;
}

std::string fileName(int n) { return "Championships\\Bench" + std::to_string(100 + n) + ".txt"; }

struct Root {
  std::unique_ptr<ChampionshipSet> set = std::make_unique<ChampionshipSet>();

  Root() {
    char folder[] = "/tmp/championship_benchXXXXXX";
    platform::setGameRoot(mkdtemp(folder));
    platform::createFolder("Championships");
    platform::createFolder("Users");
    for (int n = 0; n < kDefinitions; ++n) {
      const std::string text = definitionText(n);
      platform::writeWholeFile(fileName(n), text.data(), text.size());
    }
    // A user with every season saved: 64 records of eight rows.
    loadDefinitions();
    UserChampionshipProgress& p = *set->getUserProgress();
    p.LoadUserProgress("Bench Rider");
    for (int n = 0; n < kDefinitions; ++n) {
      p.startChampionship(n);
      p.recordRaceResult("Bench Rider", 1, 61.0f);
      p.completeRace(true);
    }
    p.SaveUserProgress();
  }

  void loadDefinitions() {
    set->clear();
    std::vector<uint8_t> bytes;
    for (int n = 0; n < kDefinitions; ++n) {
      platform::readWholeFile(fileName(n), bytes);
      bytes.push_back(0);
      set->addDefinition(reinterpret_cast<const char*>(bytes.data()), ("Bench" + std::to_string(100 + n)).c_str(), 1);
    }
  }
};

Root& root() {
  static Root r;
  return r;
}

void BM_LoadDefinitions(benchmark::State& state) {
  Root& r = root();
  for (auto _ : state) {
    r.loadDefinitions();
    benchmark::DoNotOptimize(r.set->count());
  }
}
BENCHMARK(BM_LoadDefinitions)->Unit(benchmark::kMillisecond);

void BM_ReadDefinitionsPeer(benchmark::State& state) {
  root();
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    size_t total = 0;
    for (int n = 0; n < kDefinitions; ++n) {
      platform::readWholeFile(fileName(n), bytes);
      total += bytes.size();
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReadDefinitionsPeer)->Unit(benchmark::kMillisecond);

void BM_LoadUserProgress(benchmark::State& state) {
  UserChampionshipProgress& p = *root().set->getUserProgress();
  for (auto _ : state) {
    p.LoadUserProgress("Bench Rider");
    benchmark::DoNotOptimize(p.hasSavedSlot(kDefinitions - 1));
  }
  if (!p.hasSavedSlot(kDefinitions - 1)) state.SkipWithError("the saved seasons did not load");
}
BENCHMARK(BM_LoadUserProgress)->Unit(benchmark::kMillisecond);

void BM_ReadUserFilePeer(benchmark::State& state) {
  root();
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    platform::readWholeFile(userProgressFileName("Bench Rider"), bytes);
    benchmark::DoNotOptimize(bytes.size());
  }
}
BENCHMARK(BM_ReadUserFilePeer)->Unit(benchmark::kMillisecond);

}  // namespace
