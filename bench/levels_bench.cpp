// Loading the sample venue against reading the same bytes, and the archive byte sum against a plain
// buffered sum.
//
// BM_VenueLoad: mount "data.mrg" and the level folder, open the venue archive, sum its bytes (the
// venue check with the sum), load its textures and sky (decoding every picture) and its shapes
// (reading, splitting and making them live on the test back end), then release everything.
// BM_VenueReadOnly: the same files read with one read each (the whole venue archive once for the sum,
// then every file the load reads), nothing decoded: what the load costs above its input.
// BM_ByteSum / BM_PlainSum: sumArchiveBytes (64 KiB reads through stdio) against the whole file read
// at once and summed in one loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/prefs.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/data/asset_lists.h"
#include "game/world/data_archives.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/shape_table.h"
#include "game/world/sprite_loader.h"
#include "game/world/texture_loader.h"
#include "game/world/venue_info.h"
#include "platform/paths.h"

namespace {

// The sample game root of this build folder (beside the bench programs' folder), or
// RACING_SAMPLE_ROOT.
std::string sampleRoot() {
  if (const char* root = std::getenv("RACING_SAMPLE_ROOT")) return root;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "gameroot").string();
}

void startEngine() {
  gErrorProc = nullptr;
  qv_ResetAppPrefs();
  qv_AppPrefs.maxTextures = 2050;
  qv_AppPrefs.maxMaterials = 60000;
  qv_AppPrefs.maxShapeDots = 30000;
  qv_AppPrefs.maxShapePrims = 10000;
  qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
  qv_UseTestBackEnd(qv_kRendererOpenGL);
  const qv_AppPrefsRecord prefs = qv_AppPrefs;
  qv_SetAppPrefs(&prefs);
  qv_InitQARV();
}

void stopEngine() {
  qv_ClearError();
  qv_ExitQARV();
  qv_SetBackEndProcs(qv_kRendererOpenGL, nullptr);
}

// The common assets the venue's shapes name, loaded once per run.
void mountAndLoadCommon() {
  qvu_InitExtFiles();
  qvu_AddMergedFile(qvu_kExtStreamMergedDisk, "data.mrg");
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, "LEVELS");
  RegisterCommonDataFolders(false);
  LoadCommonTextures();
  LoadCommonSprites(false);
  qvu_DefineMaterialsAndEnvMaps("commonmaterials", 1);
  resetLevelCatalogue();
  std::strcpy(gLevelNames[0], "Bear Junction");
  gFirstLevelTextureId = 100;
  gFirstLevelShapeSlot = 40;
}

void BM_VenueLoad(benchmark::State& state) {
  platform::setGameRoot(sampleRoot());
  startEngine();
  mountAndLoadCommon();
  qvu_ExitExtFiles();
  if (gErrorCode != 0) state.SkipWithError("common assets did not load");
  int64_t bytes = 0;
  int32_t shapes = 0;
  for (auto _ : state) {
    qvu_InitExtFiles();
    qvu_AddMergedFile(qvu_kExtStreamMergedDisk, "data.mrg");
    qvu_AddMergedFile(qvu_kExtStreamOSFolders, "LEVELS");
    RegisterCommonDataFolders(false);
    std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
    OpenLevelArchive();
    benchmark::DoNotOptimize(sumArchiveBytes("Bear Junction"));
    LoadLevelTextures();
    LoadLevelShapes();
    if (gErrorCode != 0) {
      state.SkipWithError("venue load failed");
      break;
    }
    shapes = gLastLevelShapeSlot - gFirstLevelShapeSlot + 1;
    UnloadLevelShapes();
    ReleaseLevelTextures();
    gLevelArchiveStream = -1;
    qvu_ExitExtFiles();
    bytes += platform::fileSize("LEVELS\\Bear Junction.mrg");
  }
  state.SetBytesProcessed(bytes);
  state.counters["shapes"] = shapes;
  resetLevelArchiveState();
  stopEngine();
}
BENCHMARK(BM_VenueLoad)->Unit(benchmark::kMillisecond);

// The byte ranges of the venue archive's folders that the load reads.
struct Range {
  uint64_t offset;
  uint32_t length;
};
std::vector<Range> venueRanges() {
  std::vector<Range> ranges;
  startEngine();
  qvu_InitExtFiles();
  const int32_t stream = qvu_AddMergedFile(qvu_kExtStreamMergedDisk, "LEVELS\\Bear Junction.mrg");
  for (const char* folder : {"textures", "sky", "shapes"}) {
    const int32_t id = qvu_GetExtFolderIDFromName(folder);
    const qvu_ExtFolder& f = gExtFolderTab[id];
    for (int32_t i = 0; i < f.fileCount; ++i) ranges.push_back({f.files[i].offset, f.files[i].length});
  }
  qvu_ReleaseExtFileStream(stream);
  qvu_ExitExtFiles();
  stopEngine();
  return ranges;
}

void BM_VenueReadOnly(benchmark::State& state) {
  platform::setGameRoot(sampleRoot());
  const std::vector<Range> ranges = venueRanges();
  const std::string path = platform::resolvePath("LEVELS\\Bear Junction.mrg");
  const int64_t size = platform::fileSize("LEVELS\\Bear Junction.mrg");
  std::vector<uint8_t> whole(static_cast<size_t>(size));
  int64_t bytes = 0;
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(::pread(fd, whole.data(), whole.size(), 0));
    ::close(fd);
    for (const Range& r : ranges) {
      std::vector<uint8_t> buffer(r.length);
      const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      benchmark::DoNotOptimize(::pread(file, buffer.data(), buffer.size(), static_cast<off_t>(r.offset)));
      ::close(file);
    }
    bytes += size;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_VenueReadOnly)->Unit(benchmark::kMillisecond);

void BM_ByteSum(benchmark::State& state) {
  platform::setGameRoot(sampleRoot());
  const int64_t size = platform::fileSize("LEVELS\\Bear Junction.mrg");
  for (auto _ : state) benchmark::DoNotOptimize(sumArchiveBytes("Bear Junction"));
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ByteSum)->Unit(benchmark::kMicrosecond);

void BM_PlainSum(benchmark::State& state) {
  platform::setGameRoot(sampleRoot());
  const std::string path = platform::resolvePath("LEVELS\\Bear Junction.mrg");
  const int64_t size = platform::fileSize("LEVELS\\Bear Junction.mrg");
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), 0);
    ::close(fd);
    uint32_t sum = 0;
    for (ssize_t i = 0; i < got; ++i) sum += buffer[static_cast<size_t>(i)];
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_PlainSum)->Unit(benchmark::kMicrosecond);

}  // namespace
