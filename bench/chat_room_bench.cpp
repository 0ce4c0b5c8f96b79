// A chat-room frame on the results pane (pane 5), drawn by the test back end into a 640 x 480 16-bit
// frame in memory (software kind: text glyph by glyph), CPU time per frame:
//   BM_ChatRoomResultsEveryFrame  the frame as the chat room runs it: the results list cleared and
//                                 refilled from the scoreboard's eight lines, then everything drawn
//   BM_ChatRoomResultsOnChange    the peer: the same frame with the list refilled only when its data
//                                 change (here never): the pane-6 list, holding the same eight lines,
//                                 is drawn in its place
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine/base/errors.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "engine/system/engine_start.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/text_controls.h"
#include "game/net/chat_room_controls.h"
#include "game/net/chat_room_lists.h"
#include "game/net/chat_room_state.h"
#include "game/net/online_login.h"
#include "game/net/scoreboard.h"
#include "game/net/session_open.h"
#include "game/shell/display_modes.h"
#include "bench/software_screen.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct ChatRoomScreen {
  qv_ColorPort colorPort{};
  std::vector<uint16_t> frame = std::vector<uint16_t>(static_cast<size_t>(kWidth) * kHeight);
  ConfigTerminal* settings = nullptr;

  ChatRoomScreen() {
    startSoftwareScreen(&colorPort, frame.data(), kWidth, kHeight);
    settings = new ConfigTerminal(200, 119, 361, 94, 1, 1, 0);
    settings->filled = 1;
    gSessionOptionsTerminal = settings;
    createChatRoomControls();
    for (int r = 0; r < kScoreboardLineCount; ++r) {
      std::snprintf(gScoreboardLines[r], sizeof gScoreboardLines[r], " %d Rider number %-8d 600     01'23\"45 01'20\"11", r + 1, r);
      for (int c = 0; c < 3; ++c) std::snprintf(gScoreboardColumns[c][r], sizeof gScoreboardColumns[c][r], "col%d", c);
    }
    gOnlineResultsStatus = kResultsDelivered;
    gResultsPresent = 1;
    ShowResultsPane();
    for (int16_t i = 0; i < gChatResultsList->lineCount; ++i) gChatPane6List->AddString(gChatResultsList->GetLine(i)->text());
  }
  ~ChatRoomScreen() {
    destroyChatRoomControls();
    gSessionOptionsTerminal = nullptr;
    delete settings;
    qv_ClearError();
    if (qv_IsInitialized()) qv_ExitQARV();
  }
};

void frames(benchmark::State& state, int16_t pane) {
  ChatRoomScreen screen;
  gChatPane = pane;
  for (auto _ : state) {
    DrawChatRoomPanes();
    benchmark::DoNotOptimize(screen.frame.data());
  }
}

void BM_ChatRoomResultsEveryFrame(benchmark::State& state) { frames(state, 5); }
void BM_ChatRoomResultsOnChange(benchmark::State& state) { frames(state, 6); }

BENCHMARK(BM_ChatRoomResultsEveryFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatRoomResultsOnChange)->Unit(benchmark::kMicrosecond);

}  // namespace
