// External files: a 4 MB file loaded from a merged archive on disk against pread into a buffer, and
// mounting an archive of 64 folders of 500 files each (on disk and in memory).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "platform/paths.h"
#include "tools/mrg/merged_archive_writer.h"

namespace {

// 4u << 20 is 4,194,304 bytes. The payload size, the pread length and the computed offset all use
// it, so they change together.
constexpr size_t kBigFile = 4u << 20;

// Holds everything the benchmarks read. It must outlive each mount, since manyBytes is passed on
// as a bare pointer and size.
struct Archives {
  std::string folder;
  std::string big;    // an archive holding the 4 MB file behind a few small ones
  std::string many;   // 64 folders x 500 files
  std::vector<uint8_t> manyBytes;
  uint32_t bigOffset = 0;
};

// Builds both archives on the first call and returns the same object afterwards. Each benchmark
// calls it before its loop, so writing the files is never timed, and any one of them can run
// alone.
const Archives& archives() {
  static Archives a = [] {
    Archives out;
    // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to
    // a literal.
    char pattern[] = "/tmp/racing-ext-bench-XXXXXX";
    out.folder = mkdtemp(pattern);
    tools::MergedArchiveWriter big;
    for (int i = 0; i < 10; ++i) big.addFile("data", std::to_string(i) + ".small", std::vector<uint8_t>(1000, 1));
    std::vector<uint8_t> payload(kBigFile);
    // The cast keeps the low byte: i = 9 gives 279, stored as 23. As 31 is odd, all 256 values
    // appear before the pattern repeats.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 31);
    big.addFile("data", "100.big", payload);
    out.big = out.folder + "/big.mrg";
    big.writeTo(out.big);
    std::vector<uint8_t> bytes;
    big.build(bytes);
    // The big payload is added last, so its start is taken as the image size less kBigFile. This
    // holds only while the writer puts nothing behind the last file; adding another file after it
    // would shift the peers' reads.
    out.bigOffset = static_cast<uint32_t>(bytes.size() - kBigFile);

    tools::MergedArchiveWriter many;
    for (int f = 0; f < 64; ++f) {
      for (int i = 0; i < 500; ++i) {
        many.addFile("folder" + std::to_string(f), std::to_string(i) + ".texture.jpg", std::vector<uint8_t>(16, 2));
      }
    }
    out.many = out.folder + "/many.mrg";
    many.writeTo(out.many);
    many.build(out.manyBytes);
    platform::setGameRoot("/");
    if (!qvu_ExtFilesInitialized()) qvu_InitExtFiles();
    return out;
  }();
  return a;
}

void BM_LoadFromArchive(benchmark::State& state) {
  const Archives& a = archives();
  const int32_t stream = qvu_AddMergedFile(qvu_kExtStreamMergedDisk, a.big.c_str());
  qvu_SetCurrentExtFolder("data");
  // The ID is the number in the name "100.big"; the small files use 0 to 9. The folder is selected
  // first, and the lookup stays outside the timed loop.
  const int32_t index = qvu_GetExtFileIndexFromID(100);
  for (auto _ : state) {
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!qvu_LoadExtFileData(index, &bytes, &length)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(bytes[length - 1]);
    // Each load hands back a malloc-style buffer that the caller must free, so the timing covers
    // allocation and release, as in the pread peers.
    std::free(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigFile);
  qvu_ReleaseExtFileStream(stream);
  // The mount benchmarks test gErrorCode after mounting, so a value left here would make them
  // report a failure.
  gErrorCode = 0;
}
BENCHMARK(BM_LoadFromArchive)->Unit(benchmark::kMicrosecond);

// The peer: the same bytes with pread into a new buffer, opening the file each time as the archive
// load does, and on a file kept open.
void BM_PreadOpenEachTime(benchmark::State& state) {
  const Archives& a = archives();
  for (auto _ : state) {
    const int fd = ::open(a.big.c_str(), O_RDONLY | O_CLOEXEC);
    auto* buffer = static_cast<uint8_t*>(std::malloc(kBigFile));
    // pread takes an explicit offset and leaves the file position alone, so each pass reads the
    // same range. A short read counts as a failure too.
    if (::pread(fd, buffer, kBigFile, a.bigOffset) != static_cast<ssize_t>(kBigFile)) state.SkipWithError("pread");
    benchmark::DoNotOptimize(buffer[kBigFile - 1]);
    std::free(buffer);
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigFile);
}
BENCHMARK(BM_PreadOpenEachTime)->Unit(benchmark::kMicrosecond);

void BM_PreadOpenFile(benchmark::State& state) {
  const Archives& a = archives();
  // Opened once outside the loop; the gap to BM_PreadOpenEachTime is therefore the cost of open
  // and close.
  const int fd = ::open(a.big.c_str(), O_RDONLY | O_CLOEXEC);
  for (auto _ : state) {
    auto* buffer = static_cast<uint8_t*>(std::malloc(kBigFile));
    if (::pread(fd, buffer, kBigFile, a.bigOffset) != static_cast<ssize_t>(kBigFile)) state.SkipWithError("pread");
    benchmark::DoNotOptimize(buffer[kBigFile - 1]);
    std::free(buffer);
  }
  ::close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigFile);
}
BENCHMARK(BM_PreadOpenFile)->Unit(benchmark::kMicrosecond);

void BM_MountArchiveOnDisk(benchmark::State& state) {
  const Archives& a = archives();
  for (auto _ : state) {
    const int32_t stream = qvu_AddMergedFile(qvu_kExtStreamMergedDisk, a.many.c_str());
    if (gErrorCode != 0) state.SkipWithError("mount failed");
    // Releasing in the loop keeps mounts from piling up, and its cost is part of the measured
    // time.
    qvu_ReleaseExtFileStream(stream);
  }
  // 32,000 files per mount; keep it in step with the loops in archives().
  state.counters["files"] = 64 * 500;
}
BENCHMARK(BM_MountArchiveOnDisk)->Unit(benchmark::kMicrosecond);

void BM_MountArchiveInMemory(benchmark::State& state) {
  const Archives& a = archives();
  for (auto _ : state) {
    const int32_t stream = qvu_AddMergedFile(qvu_kExtStreamMergedMemory, a.manyBytes.data(), a.manyBytes.size());
    if (gErrorCode != 0) state.SkipWithError("mount failed");
    qvu_ReleaseExtFileStream(stream);
  }
  state.counters["files"] = 64 * 500;
}
BENCHMARK(BM_MountArchiveInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
