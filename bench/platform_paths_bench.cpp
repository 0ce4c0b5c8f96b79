// Path lookup in a folder of 1,000 files: the exact name, a name in another case, against a plain stat.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/paths.h"

namespace {

// The static initialiser runs once, on the first call: it writes File0.dat to File999.dat and
// makes the folder the game root. Later calls just return the path.
const std::string& folderOf1000() {
  static std::string root = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "racing-bench-paths").string();
    std::filesystem::create_directories(dir + "/Levels");
    for (int i = 0; i < 1000; ++i) std::ofstream(dir + "/Levels/File" + std::to_string(i) + ".dat") << i;
    platform::setGameRoot(dir);
    return dir;
  }();
  return root;
}

void BM_PlainStatExactName(benchmark::State& state) {
  std::string path = folderOf1000() + "/Levels/File500.dat";
  struct stat st;
  for (auto _ : state) benchmark::DoNotOptimize(::stat(path.c_str(), &st));
}
BENCHMARK(BM_PlainStatExactName);

void BM_ResolveExactName(benchmark::State& state) {
  // Called for its side effect: the root must be set before the relative path is resolved.
  folderOf1000();
  for (auto _ : state) benchmark::DoNotOptimize(platform::resolvePath("Levels\\File500.dat"));
}
BENCHMARK(BM_ResolveExactName);

void BM_ResolveOtherCase(benchmark::State& state) {
  folderOf1000();
  // Differs from the file on disk in case alone, so on a case-sensitive file system this exact
  // spelling matches no entry.
  for (auto _ : state) benchmark::DoNotOptimize(platform::resolvePath("LEVELS\\file500.DAT"));
}
BENCHMARK(BM_ResolveOtherCase);

}  // namespace
