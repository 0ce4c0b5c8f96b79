// A records page frame on the test back end (software kind, a 640 x 480 16-bit frame in memory) with
// a venue's highscore file of 1,000 entries (500 riders, each a race entry and a best-lap entry), CPU
// time per frame:
//   BM_RecordsFrameRereadFile  what the page does every frame: the venue's file read and checked, the
//                              top 50 best laps ranked and formatted, the list and the own line refilled
//                              (scroll position kept) and both redrawn
//   BM_RecordsFrameCachedList  the peer: the same page with its list filled once, only redrawn
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/vram.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "engine/system/engine_start.h"
#include "engine/testkit/test_back_end.h"
#include "game/frontend/menu.h"
#include "game/frontend/records_menu.h"
#include "game/frontend/text_controls.h"
#include "game/race/highscore_files.h"
#include "game/shell/display_modes.h"
#include "game/world/level_catalogue.h"
#include "platform/paths.h"
#include "bench/software_screen.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRiders = 500;
constexpr const char* kVenue = "Bear Junction";

struct RecordsPage {
  qv_ColorPort colorPort{};
  std::vector<uint16_t> frame = std::vector<uint16_t>(static_cast<size_t>(kWidth) * kHeight);
  MenuPage page{8, nullptr};
  ScrollTextTerminal* list = nullptr;
  EditControl* own = nullptr;

  RecordsPage() {
    const std::string root = (std::filesystem::temp_directory_path() / "racing_records_bench").string();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    platform::setGameRoot(root);
    std::strcpy(gLevelNames[0], kVenue);
    for (int i = 0; i < kRiders; ++i) {
      char rider[20];
      std::snprintf(rider, sizeof rider, "Rider %d", i);
      InsertHighscore(rider, kVenue, 0, 3, 0, 0, 90.0f + static_cast<float>(i % 97), 28.0f + static_cast<float>(i % 89) * 0.1f,
                      0, i % 3);
    }
    startSoftwareScreen(&colorPort, frame.data(), kWidth, kHeight);
    list = new ScrollTextTerminal(99, 176, 441, 216, 1, 1, 0, 1, 0, 1);
    own = new EditControl(103, 405, 416, 32, 0);
    page.addControl(kRecordsList, list, nullptr);
    page.addControl(kRecordsOwnLine, own, nullptr);
  }
  ~RecordsPage() {
    page.controls[0] = page.controls[1] = nullptr;
    delete list;
    delete own;
    qv_ClearError();
    if (qv_IsInitialized()) qv_ExitQARV();
  }
  void redraw() {
    list->Redraw();
    own->Redraw();
  }
};

void BM_RecordsFrameRereadFile(benchmark::State& state) {
  RecordsPage p;
  for (auto _ : state) {
    showLapRecords(&p.page, kVenue, "Rider 7");
    p.redraw();
    benchmark::DoNotOptimize(p.frame.data());
  }
  if (p.list->lineCount != kRecordsListLines) state.SkipWithError("the list is not full");
  if (gErrorCode != 0) state.SkipWithError("engine error");
}
BENCHMARK(BM_RecordsFrameRereadFile)->Unit(benchmark::kMicrosecond);

void BM_RecordsFrameCachedList(benchmark::State& state) {
  RecordsPage p;
  showLapRecords(&p.page, kVenue, "Rider 7");
  for (auto _ : state) {
    p.list->needsRedraw = 1;
    p.own->needsRedraw = 1;
    p.redraw();
    benchmark::DoNotOptimize(p.frame.data());
  }
  if (gErrorCode != 0) state.SkipWithError("engine error");
}
BENCHMARK(BM_RecordsFrameCachedList)->Unit(benchmark::kMicrosecond);

}  // namespace
