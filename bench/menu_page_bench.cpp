// A front-end page frame on the test back end (software kind: text is drawn glyph by glyph into a
// 640 x 480 16-bit frame in memory), CPU time per frame:
//   BM_MenuPageFrame      the item navigation over a page of a full option terminal (12 rows, the host
//                         settings) and a scrolling list (40 lines, 8 shown), each control's mouse
//                         handling and its redraw (frame lines, arrows queued, text printed, port
//                         redrawn)
//   BM_PrintLinesPeer     the same lines printed straight into the same two ports and redrawn: what the
//                         text costs without the controls
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/vram.h"
#include "engine/draw2d/text_port.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "engine/system/engine_start.h"
#include "engine/testkit/test_back_end.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/text_controls.h"
#include "game/shell/display_modes.h"
#include "bench/software_screen.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRows = 12;
constexpr int kLines = 40;

struct Page {
  qv_ColorPort colorPort{};
  std::vector<uint16_t> frame = std::vector<uint16_t>(static_cast<size_t>(kWidth) * kHeight);
  ConfigTerminal* terminal = nullptr;
  ScrollTextTerminal* list = nullptr;
  AbstractControl* controls[2] = {};
  char titles[kRows][24] = {};
  char choices[kRows][24] = {};
  char lines[kLines][48] = {};

  Page() {
    startSoftwareScreen(&colorPort, frame.data(), kWidth, kHeight);
    terminal = new ConfigTerminal(200, 100, 306, 142, 1, 1, 0);
    terminal->active = 1;
    for (int r = 0; r < kRows; ++r) {
      std::snprintf(titles[r], sizeof titles[r], "Setting %d", r);
      std::snprintf(choices[r], sizeof choices[r], "Choice %d", r * 7);
      auto* row = new ConfigOption(titles[r], static_cast<int16_t>(r));
      row->AddChoice(0, choices[r]);
      row->AddChoice(1, "Other");
      terminal->InsertOption(static_cast<int16_t>(r), row);
    }
    list = new ScrollTextTerminal(100, 300, 476, 64, 1, 1, 0, 0, 0, 1);
    for (int l = 0; l < kLines; ++l) {
      std::snprintf(lines[l], sizeof lines[l], "  %2d  Rider number %-12d  3   01:23.45", l + 1, l);
      list->AddString(lines[l]);
    }
    controls[0] = terminal;
    controls[1] = list;
    gMenuPointer = {250, 130};
    gMenuKeyboardMode = 0;
  }
  ~Page() {
    delete terminal;
    delete list;
    qv_ClearError();
    if (qv_IsInitialized()) qv_ExitQARV();
  }
};

void BM_MenuPageFrame(benchmark::State& state) {
  Page page;
  int16_t row = -1;
  uint32_t now = 1000;
  for (auto _ : state) {
    now += 33;
    handleMenuItems(page.controls, 2, gMenuPointer.x, gMenuPointer.y, now, 0, false, false, -1, &row, false);
    for (AbstractControl* c : page.controls) {
      uint8_t a = 0, b = 0;
      c->HandleMouse(gMenuMouseState, gMenuPointer.x, gMenuPointer.y, now, a, b, 0);
      c->Redraw();
    }
    benchmark::DoNotOptimize(page.frame.data());
  }
  if (gErrorCode != 0) state.SkipWithError("engine error");
}
BENCHMARK(BM_MenuPageFrame)->Unit(benchmark::kMicrosecond);

void BM_PrintLinesPeer(benchmark::State& state) {
  Page page;
  for (auto _ : state) {
    qvu_LLTSetCurrentTextPort(&page.terminal->port);
    qvu_LLTSetCursorPos(0, 0);
    qvu_LLTClearTextPort();
    for (int r = 0; r < page.terminal->visibleCount && r < kRows; ++r) {
      char text[64];
      std::snprintf(text, sizeof text, "%s: %s\n\n", page.titles[r], page.choices[r]);
      qvu_LLTPrintString(text);
    }
    qvu_LLTRedrawTextPort();
    qvu_LLTSetCurrentTextPort(&page.list->port);
    qvu_LLTSetCursorPos(0, 0);
    qvu_LLTClearTextPort();
    for (int l = 0; l < page.list->visibleCount && l < kLines; ++l) {
      qvu_LLTPrintString(page.lines[l]);
      qvu_LLTPrintString("\n");
    }
    qvu_LLTRedrawTextPort();
    benchmark::DoNotOptimize(page.frame.data());
  }
  if (gErrorCode != 0) state.SkipWithError("engine error");
}
BENCHMARK(BM_PrintLinesPeer)->Unit(benchmark::kMicrosecond);

}  // namespace
