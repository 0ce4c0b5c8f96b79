// The software renderer's screen: a 640 x 480 rectangle fill against std::fill of the same pixels,
// presenting a 640 x 480 frame on the main window (headless: SDL's offscreen driver), and the
// luminance-and-fog table of a 256-colour texture (33 x 9 rows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/base/video_mode.h"
#include "engine/base/vram.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "engine/soft/soft_draw_rect.h"
#include "engine/soft/soft_lum_fog.h"
#include "engine/soft/soft_video.h"
#include "engine/system/engine_start.h"
#include "platform/display_modes.h"
#include "platform/main_window.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The engine started for the software kind with a created 5:6:5 colour port of 32 and 8 steps.
struct Engine {
  qv_ColorPort port{};
  Engine() {
    // The preferences are global, so they are reset first to keep settings of an earlier benchmark
    // from carrying over, and then changed before the engine starts.
    qv_ResetAppPrefs();
    qv_AppPrefs.rendererKind = qv_kRendererSoftware;
    qv_AppPrefs.maxTextures = 8;
    qv_InitQARV();
    qv_InitColorPort(&port);
    port.depth = 16;
    port.redMask = 0xF800;
    port.greenMask = 0x07E0;
    // With both end steps counted, 32 luminance and 8 fog steps give the 33 by 9 table rows, 297
    // in all, that the table benchmark computes.
    port.lumSteps = 32;
    port.fogSteps = 8;
    qv_NewColorPort(&port);
    qv_SetColorPort(&port);
  }
  // The port is released while the engine is still running. The error is cleared at the end, so a
  // benchmark must read gErrorCode before its Engine goes out of scope.
  ~Engine() {
    qv_Soft_ReleaseColorPort(&port);
    qv_ExitQARV();
    qv_ClearError();
  }
};

void BM_DrawRect640x480(benchmark::State& state) {
  Engine engine;
  std::vector<uint16_t> image(static_cast<size_t>(kWidth) * kHeight);
  for (auto _ : state) {
    // The stride is given in bytes, 640 * 2 = 1280, because the image holds 16-bit pixels without
    // padding.
    qv_Soft_DrawRect(0, 0, kWidth, kHeight, 10, 20, 30, image.data(), kWidth * 2, 0);
    benchmark::DoNotOptimize(image.data());
    benchmark::ClobberMemory();
  }
  if (gErrorCode != 0) state.SkipWithError("fill failed");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_DrawRect640x480)->Unit(benchmark::kMicrosecond);

void BM_StdFill640x480(benchmark::State& state) {
  std::vector<uint16_t> image(static_cast<size_t>(kWidth) * kHeight);
  // The two bytes of the pixel differ, so the fill cannot be turned into a plain byte fill.
  uint16_t pixel = 0x0843;
  for (auto _ : state) {
    // Filling row by row gives the peer the shape of a rectangle fill, although the rows happen to
    // be contiguous.
    for (int y = 0; y < kHeight; ++y) std::fill_n(image.data() + static_cast<size_t>(y) * kWidth, kWidth, pixel);
    benchmark::DoNotOptimize(image.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_StdFill640x480)->Unit(benchmark::kMicrosecond);

void BM_Present640x480(benchmark::State& state) {
  // The desktop mode is replaced before the window opens, so the benchmark does not depend on the
  // machine's display.
  platform::setDesktopDisplayModeForTesting(platform::DisplayMode{kWidth, kHeight, 32});
  platform::MainWindowSpec spec;
  spec.fullScreen = false;
  spec.width = kWidth;
  spec.height = kHeight;
  if (!platform::openMainWindow(spec)) {
    state.SkipWithError("no main window");
    return;
  }
  qvu_VideoMode mode{};
  mode.width = kWidth;
  mode.height = kHeight;
  mode.depth = 16;
  mode.driver = qv_kRendererSoftware;
  mode.exclusive = 1;
  mode.offscreen = 1;
  qvu_InitSoftwareVRAM(&mode);
  // A failed start skips the measurement but still falls through to the shared teardown below. The
  // frame's base address is used only when the start succeeded.
  if (gErrorCode != 0) {
    state.SkipWithError("the software layer did not start");
    qv_ClearError();
  } else {
    auto* base = static_cast<uint8_t*>(qvu_VRAM.baseAddress);
    // Each row gets its own byte value, repeating after 256 rows, so the frame is not uniform. The
    // step is the layer's rowBytes, which need not equal the 1280 bytes written.
    for (int y = 0; y < kHeight; ++y) std::memset(base + y * qvu_VRAM.rowBytes, y & 0xFF, kWidth * 2);
    // The frame is painted once beforehand, so the loop times the presentation alone.
    for (auto _ : state) qvu_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0, 0);
    if (gErrorCode != 0) state.SkipWithError("presenting failed");
  }
  // Teardown runs opposite to the setup: software layer, window, then the desktop mode override.
  qvu_ExitSoftwareVRAM();
  platform::closeMainWindow();
  platform::setDesktopDisplayModeForTesting(std::nullopt);
  qv_ClearError();
}
BENCHMARK(BM_Present640x480)->Unit(benchmark::kMillisecond);

void BM_TextureLumNFogTable256(benchmark::State& state) {
  Engine engine;
  std::vector<qvu_PaletteEntry> colours(256);
  for (int k = 0; k < 256; ++k) {
    // The three components follow different patterns to vary the colours. The second falls from
    // 65535 to 32130 without going negative, and the third wraps at 16 bits, so k = 16 gives 65584
    // - 65536 = 48.
    colours[k] = {static_cast<uint16_t>(k * 257), static_cast<uint16_t>(0xFFFF - k * 131),
                  static_cast<uint16_t>(k * 4099 & 0xFFFF), 0xFFFF};
  }
  // The table slot is filled in by hand instead of through a texture definition, so that the loop
  // times the table calculation without bitmap work.
  gTextureTab[1].inUse = 1;
  gTextureTab[1].depth = 8;
  gTextureTab[1].colorCount = 256;
  for (auto _ : state) {
    qv_Soft_CalcTextureLumNFogs(1, colours.data());
    benchmark::DoNotOptimize(gTextureTab[1].lumNFogTabs);
  }
  if (gErrorCode != 0) state.SkipWithError("table failed");
  // The slot was set up by hand, so its table is released by hand too, while the engine is still
  // running; engine's destructor runs at the end of the function.
  qv_ReleaseBufferField(gTextureTab[1].lumNFogTabs, "gTextureTab[TexID].lumNFogTabs");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_TextureLumNFogTable256)->Unit(benchmark::kMicrosecond);

}  // namespace
