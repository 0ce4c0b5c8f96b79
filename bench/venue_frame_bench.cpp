// A frame of the sample venue at 640 x 480, the software renderer against OpenGL on llvmpipe, in one
// run. Each frame runs the render entry with the camera a little further along the course and ends
// with the pixels drawn: the software renderer's in its 16-bit memory image, OpenGL's after glFinish;
// nothing is presented (the frame statistics are reset as the present would).
//
//   BM_VenueFrameSoftware         renderer kind 1 (its real back end, a 5:6:5 colour port)
//   BM_VenueFrameLlvmpipeOneThread kind 4 on llvmpipe with LP_NUM_THREADS=1 (set before the context)
//   BM_VenueFrameLlvmpipe          kind 4 on llvmpipe's own thread count (a new context), as reference
//
// Each benchmark starts the engine, loads the common assets and the venue from a scratch game root
// whose archives link to the build's sample root (the load writes the terrain's height cache), and
// takes everything down again afterwards. Run headless: SDL_VIDEODRIVER=offscreen.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/sample_venue.h"
#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/base/statistics.h"
#include "engine/data/ext_files.h"
#include "engine/scene/color_port.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"
#include "engine/scene/world.h"
#include "engine/soft/soft_color_port.h"
#include "engine/system/engine_start.h"
#include "engine/system/resolution.h"
#include "engine/system/video_driver.h"
#include "game/app/fatal_exit.h"
#include "game/shell/engine_setup.h"
#include "game/world/data_archives.h"
#include "game/world/frustum.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/level_load.h"
#include "game/world/level_objects.h"
#include "game/world/picture_loader.h"
#include "game/world/shape_table.h"
#include "game/world/texture_loader.h"
#include "platform/paths.h"

namespace {

constexpr int32_t kW = 640, kH = 480;

// A scratch game root whose archives link to the sample's.
std::string scratchRoot() {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("venue_frame_bench." + std::to_string(getpid()));
  std::error_code error;
  fs::remove_all(root, error);
  fs::create_directories(root / "LEVELS", error);
  fs::create_symlink(fs::path(sampleRoot()) / "data.mrg", root / "data.mrg", error);
  fs::create_symlink(fs::path(sampleRoot()) / "LEVELS" / "Bear Junction.mrg", root / "LEVELS" / "Bear Junction.mrg",
                     error);
  return root.string();
}

struct Venue {
  qv_ColorPort port{};
  std::vector<uint16_t> image = std::vector<uint16_t>(static_cast<size_t>(kW) * kH);
  std::string root;

  // Engine of `kind` (the video of kind 4 already started), the assets and the venue, the main view
  // port drawing into `image` under kind 1.
  bool load(int16_t kind) {
    gErrorProc = nullptr;
    qv_ClearError();
    qv_ResetAppPrefs();
    qv_AppPrefs.maxTextures = 2050;
    qv_AppPrefs.maxMaterials = 60000;
    qv_AppPrefs.maxShapeDots = 30000;
    qv_AppPrefs.maxShapePrims = 10000;
    qv_AppPrefs.procPrimBufferSize = 8192000;
    qv_AppPrefs.maxProjDots = 200000;
    qv_AppPrefs.maxVisShapes = 10000;
    qv_AppPrefs.maxProjPrims = 60000;
    qv_AppPrefs.collisionBufferSize = 0;
    qv_AppPrefs.rendererKind = kind;
    const qv_AppPrefsRecord prefs = qv_AppPrefs;
    qv_SetAppPrefs(&prefs);
    resetFatalExitState();
    qv_InitQARV();
    if (qvu_ExtFilesInitialized()) qvu_ExitExtFiles();
    qvu_InitExtFiles();
    resetDataArchiveState();
    resetLevelArchiveState();
    resetLevelCatalogue();
    resetShapeTableState();
    resetTextureLoaderState();
    resetPictureLoaderState();
    gViewFrustum = Frustum{};
    qv_InitColorPort(&port);
    if (kind == qv_kRendererSoftware) {
      port.depth = 16;
      port.redMask = 0xF800;
      port.greenMask = 0x07E0;
      port.blueMask = 0x001F;
    }
    qv_NewColorPort(&port);
    qv_SetColorPort(&port);
    root = scratchRoot();
    platform::setGameRoot(root);
    loadCommonAssetsAndWorld();
    gGameWorld.ambientPercent = 100;
    qv_InitViewPort(&gGameViewPort);
    gGameViewPort.world = &gGameWorld;
    gGameViewPort.hither = 50;
    gGameViewPort.yon = 100000;
    gGameViewPort.width = kW;
    gGameViewPort.height = kH;
    gGameViewPort.rowBytes = kW * 2;
    if (kind == qv_kRendererSoftware) gGameViewPort.imageBuffer = image.data();
    gGameViewPort.camera.x = 8192.0f;
    gGameViewPort.camera.y = 4000.0f;
    gGameViewPort.camera.z = 900.0f;
    gGameViewPort.backColor[0] = 20;
    gGameViewPort.backColor[1] = 30;
    gGameViewPort.backColor[2] = 60;
    qv_NewViewPort(&gGameViewPort);
    loadVenueForRace();
    gGameWorld.backDrop = gBackdrop;
    gGameWorld.backDropOn = gBackdropDrawFlag;
    gVisibleInstances.items = gVisShapesTab;
    gVisibleInstances.capacity = qv_AppPrefs.maxVisShapes;
    qv_ResetCollector(&gVisibleInstances, qv_MaxViewPortOrCollisionShapeOverflow);
    return gErrorCode == 0;
  }

  // One frame from camera position `step` along the course (a loop of 64 positions).
  bool frame(int64_t step) {
    gGameViewPort.camera.y = 4000.0f + 60.0f * static_cast<float>(step % 64);
    gViewFrustum.setFromCamera(gGameViewPort);
    qv_ResetStatistics();  // what the present would do after the frame
    qv_RenderViewPort(&gGameViewPort);
    return gErrorCode == 0;
  }

  void unload() {
    qv_ClearError();
    gVisibleInstances.items = nullptr;
    gVisibleInstances.capacity = 0;
    FreeTerrainGenerator();
    FreeLevelObjects();
    UnloadShapeSlots(0, kMaxExtShapes - 1);
    resetTextureLoaderState();
    qv_ClearError();
    if (gGameViewPort.state == kViewPortCreated) qv_ReleaseViewPort(&gGameViewPort);
    if (gGameWorld.state == kWorldCreated) qv_ReleaseWorld(&gGameWorld);
    gGameWorld = {};
    gGameViewPort = {};
    if (port.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&port);
    resetLevelArchiveState();
    qvu_ExitExtFiles();
    qv_ClearError();
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_ExitMem();
    qv_ResetAppPrefs();
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
};

bool startGLVideo() {
  qvu_VideoMode mode{};
  qv_OGL_SetResolutionEntry(&mode, 0, kW, kH, 32);
  mode.exclusive = 0;
  qvu_InitVRAM(&mode);
  return gErrorCode == 0 && gVideoDriver == 4;
}

void runFrames(benchmark::State& state, int16_t kind) {
  Venue venue;
  if (!venue.load(kind)) {
    state.SkipWithError("the venue did not load");
    venue.unload();
    return;
  }
  int64_t step = 0;
  for (auto _ : state) {
    if (!venue.frame(step++)) {
      state.SkipWithError("the frame failed");
      break;
    }
    if (kind == qv_kRendererOpenGL) {
      glFinish();
    } else {
      benchmark::DoNotOptimize(venue.image.data());
      benchmark::ClobberMemory();
    }
  }
  if (kind == qv_kRendererSoftware) {
    // How much of the image the last frame drew: pixels not of the clear colour.
    const uint16_t clear = venue.image[0];
    state.counters["drawn"] = static_cast<double>(
        std::count_if(venue.image.begin(), venue.image.end(), [clear](uint16_t p) { return p != clear; }));
  }
  venue.unload();
}

void BM_VenueFrameSoftware(benchmark::State& state) { runFrames(state, qv_kRendererSoftware); }

// llvmpipe reads its thread count when its screen is made: the video (and with it the context) is
// started afresh for each of the two OpenGL benchmarks, with the variable set or as it was.
void glFrames(benchmark::State& state, const char* threads) {
  const char* before = std::getenv("LP_NUM_THREADS");
  const std::string saved = before != nullptr ? before : "";
  if (threads != nullptr) setenv("LP_NUM_THREADS", threads, 1);
  qv_ClearError();
  if (!startGLVideo()) {
    state.SkipWithError("no OpenGL video");
  } else {
    runFrames(state, qv_kRendererOpenGL);
  }
  qvu_ExitVRAM();
  qv_ClearError();
  if (before != nullptr) {
    setenv("LP_NUM_THREADS", saved.c_str(), 1);
  } else {
    unsetenv("LP_NUM_THREADS");
  }
}

void BM_VenueFrameLlvmpipeOneThread(benchmark::State& state) { glFrames(state, "1"); }
void BM_VenueFrameLlvmpipe(benchmark::State& state) { glFrames(state, nullptr); }

}  // namespace

BENCHMARK(BM_VenueFrameSoftware)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VenueFrameLlvmpipeOneThread)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VenueFrameLlvmpipe)->Unit(benchmark::kMillisecond)->MinTime(2.0);
