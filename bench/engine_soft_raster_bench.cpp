// The software rasterizer (renderer kind 1) against its peers, in one run:
//
//   BM_SoftFrame/n        a flat-shaded 640 x 480 frame of n triangles (argument 0: 2,000 small ones over
//                         a few large ones; 1: 200 large overlapping ones) through qv_RenderViewPort
//                         into a memory image (visibility, pipeline, mesh entry, filter, fills)
//   BM_LlvmpipeFrame/n    the same triangles, same view, through the OpenGL renderer on Mesa's llvmpipe
//                         with LP_NUM_THREADS=1: qv_RenderViewPort and glFinish
//   BM_Filter/v/n         the hidden-surface filter alone on the frame's crossings: v 0 sorted span
//                         lists, 1 line 1/z buffer
//   BM_Fill16 / BM_StdFill  the 16-bit flat fill of a frame's delta buffer (runs of 1 to 63 pixels)
//                         against std::fill of the same runs
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/statistics.h"
#include "engine/data/material_table.h"
#include "engine/scene/buffer_overflow.h"
#include "engine/scene/color_port.h"
#include "engine/scene/instance.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "engine/soft/soft_color_port.h"
#include "engine/soft/soft_fill.h"
#include "engine/soft/soft_filter.h"
#include "engine/soft/soft_frame.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/system/engine_start.h"
#include "engine/system/resolution.h"
#include "engine/system/video_driver.h"

namespace {

constexpr int32_t kW = 640, kH = 480;

struct Tri {
  float p[3][3];
  uint8_t r, g, b;
};

// The camera-frame point at screen (sx, sy) and distance d.
void place(float* out, float sx, float sy, float d) {
  out[0] = (sx - 320.0f) * d / 320.0f;
  out[1] = d;
  out[2] = (240.0f - sy) * d / 320.0f;
}

// A fixed pseudo-random scene (the engine's own generator is not needed: a small LCG).
std::vector<Tri> makeScene(int64_t kind) {
  uint32_t seed = 12345;
  auto rnd = [&seed](float lo, float hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
  };
  std::vector<Tri> tris;
  const int count = kind == 0 ? 2000 : 200;
  if (kind == 0) {
    for (int i = 0; i < 6; ++i) {  // the large ones behind
      Tri t{};
      const float d = 900.0f + 50.0f * i;
      place(t.p[0], rnd(-200, 300), rnd(-200, 200), d);
      place(t.p[1], rnd(400, 900), rnd(-100, 300), d);
      place(t.p[2], rnd(0, 640), rnd(500, 800), d);
      t.r = 200, t.g = static_cast<uint8_t>(40 * i), t.b = 90;
      tris.push_back(t);
    }
  }
  for (int i = 0; i < count; ++i) {
    Tri t{};
    const float size = kind == 0 ? rnd(6, 30) : rnd(80, 300);
    const float cx = rnd(0, 640), cy = rnd(0, 480), d = rnd(100, 800);
    place(t.p[0], cx - size, cy - size * 0.5f, d);
    place(t.p[1], cx + size, cy - size * 0.3f, d * rnd(0.9f, 1.1f));
    place(t.p[2], cx + rnd(-size, size), cy + size, d);
    t.r = static_cast<uint8_t>(rnd(0, 255)), t.g = static_cast<uint8_t>(rnd(0, 255)), t.b = static_cast<uint8_t>(rnd(0, 255));
    tris.push_back(t);
  }
  return tris;
}

void startVideo() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("LP_NUM_THREADS", "1", 1);
  qvu_VideoMode mode{};
  qv_OGL_SetResolutionEntry(&mode, 0, kW, kH, 32);
  mode.exclusive = 0;
  qvu_InitVRAM(&mode);
}

// An engine of one kind with the scene in a world and a 640 x 480 view port; torn down on destruction.
struct Engine {
  qv_ColorPort port{};
  qv_World world{};
  qv_ViewPort view{};
  std::vector<uint16_t> image = std::vector<uint16_t>(static_cast<size_t>(kW) * kH, 0);
  std::deque<qv_Shape> shapes;
  std::deque<qv_Instance> instances;

  Engine(int16_t kind, const std::vector<Tri>& tris, int16_t visibilityMode) {
    startVideo();
    qv_AppPrefsRecord prefs;
    prefs.rendererKind = kind;
    prefs.mainWorkBufferSize = 2252800;
    prefs.memTagPercentage = 80;
    prefs.procPrimBufferSize = 2048000;
    prefs.maxProjDots = 40000;
    prefs.maxVisShapes = 10000;
    prefs.maxInstances = 4000;
    prefs.maxProjPrims = 15000;
    prefs.maxMaterials = 4100;
    prefs.maxTextures = 16;
    prefs.collisionBufferSize = 0;
    prefs.vblSync = 0;
    qv_SetAppPrefs(&prefs);
    qv_InitQARV();
    qv_InitColorPort(&port);
    port.depth = 16;
    port.redMask = 0xF800, port.greenMask = 0x07E0, port.blueMask = 0x001F;
    qv_NewColorPort(&port);
    qv_SetColorPort(&port);
    qv_InitWorld(&world);
    qv_NewWorld(&world);
    world.ambientPercent = 0;
    qv_InitViewPort(&view);
    view.imageBuffer = image.data();
    view.width = kW, view.height = kH, view.rowBytes = kW * 2;
    view.world = &world;
    view.passMode = kind == qv_kRendererSoftware ? visibilityMode : 0;
    qv_NewViewPort(&view);
    const uint8_t black[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < tris.size(); ++i) {
      const Tri& t = tris[i];
      const int32_t m = static_cast<int32_t>(i) + 1;
      const uint8_t e[4] = {t.r, t.g, t.b, 255};
      qv_NewMaterial(m);
      qv_DefineMaterial(m, -1, e, black, black, black, "bench");
      std::vector<qv_Dot> dots;
      for (const auto& p : t.p) dots.push_back(qv_Dot{p[0], p[1], p[2], 0, 0});
      dots.push_back(qv_Dot{kDotEndMarkerX, 0, 0, 0, 0});
      std::vector<qv_Prim> prims = {qv_TexTri, 3, m, 0, 256, 256, 0, 0, 256, 0, 1, 2, kPrimListEnd, kPrimStreamEnd};
      shapes.emplace_back();
      qv_Shape& s = shapes.back();
      std::memset(&s, 0, sizeof s);
      qv_InitShape(&s);
      s.dots = dots.data();
      s.prims = prims.data();
      s.flags = 0;  // both faces drawn
      qv_NewShapeExt(&s);
      instances.emplace_back();
      qv_Instance& in = instances.back();
      std::memset(&in, 0, sizeof in);
      qv_InitInstance(&in);
      in.shape = &s;
      in.flags |= kInstanceDisplaceable;
      qv_NewInstance(&in);
      qv_AttachInstanceToWorld(&world, &in);
    }
    qv_WorldDone(&world);
    // Frames until the buffers hold the scene, grown as the game grows them after an overflow.
    for (int i = 0; i < 200; ++i) {
      qv_ResetStatistics();
      qv_RenderViewPort(&view);
      if (gErrorCode == 0 || !qv_RecoverBufferOverflow(&view, 110)) break;
    }
  }
  ~Engine() {
    qv_ClearError();
    for (qv_Shape& s : shapes) {
      if (s.state == kShapeCreated) qv_ReleaseShape(&s);
    }
    qv_ClearError();
    if (port.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&port);
    qv_ClearError();
    qv_ExitQARV();
    qv_ClearError();
    qv_ResetAppPrefs();
  }
};

void BM_SoftFrame(benchmark::State& state) {
  Engine engine(qv_kRendererSoftware, makeScene(state.range(0)), 1);
  for (auto _ : state) {
    qv_ResetStatistics();  // what the present does between frames
    qv_RenderViewPort(&engine.view);
    benchmark::DoNotOptimize(engine.image.data());
  }
  if (gErrorCode != 0) state.SkipWithError(("frame failed: error " + std::to_string(gErrorCode)).c_str());
  state.counters["triangles"] = static_cast<double>(engine.shapes.size());
  state.counters["drawnPixels"] = static_cast<double>(
      std::count_if(engine.image.begin(), engine.image.end(), [](uint16_t p) { return p != 0; }));
  state.counters["workBufferKB"] = qv_AppPrefs.mainWorkBufferSize / 1024;
}
BENCHMARK(BM_SoftFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LlvmpipeFrame(benchmark::State& state) {
  Engine engine(qv_kRendererOpenGL, makeScene(state.range(0)), 0);
  for (auto _ : state) {
    qv_ResetStatistics();
    qv_RenderViewPort(&engine.view);
    glFinish();
  }
  if (gErrorCode != 0) state.SkipWithError(("frame failed: error " + std::to_string(gErrorCode)).c_str());
  state.counters["triangles"] = static_cast<double>(engine.shapes.size());
}
BENCHMARK(BM_LlvmpipeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The filter alone: the frame is drawn once with the line buffer (which leaves the crossings in
// place), then its crossing buffer is filtered again and again by the variant asked for.
void BM_Filter(benchmark::State& state) {
  Engine engine(qv_kRendererSoftware, makeScene(state.range(1)), 1);
  qv_ResetStatistics();
  qv_RenderViewPort(&engine.view);
  auto* start = reinterpret_cast<uint8_t*>(gCrossBufStart);
  const std::vector<uint8_t> saved(start, reinterpret_cast<uint8_t*>(gSpanBuf));
  engine.view.passMode = static_cast<int16_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(start, saved.data(), saved.size());
    gWorkCursor = start + saved.size();
    qv_SoftAlignCursor();
    state.ResumeTiming();
    PhilterSpans();
  }
  if (gErrorCode != 0) state.SkipWithError("filter failed");
  state.counters["spanBytes"] = gSpanBufBytes;
}
BENCHMARK(BM_Filter)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// A frame's delta buffer of runs 1 .. 63 pixels long, with the same runs as a list for the peer.
struct Runs {
  std::vector<int32_t> delta;
  std::vector<std::pair<int32_t, int32_t>> runs;  // start offset, length
  std::vector<uint16_t> image = std::vector<uint16_t>(static_cast<size_t>(kW) * kH, 0);
  Runs() {
    uint32_t seed = 99;
    for (int32_t y = 0; y < kH; ++y) {
      int32_t x = 0;
      while (x < kW) {
        seed = seed * 1103515245u + 12345u;
        const int32_t n = std::min<int32_t>(1 + static_cast<int32_t>((seed >> 10) % 63), kW - x);
        delta.push_back(x);
        delta.push_back(static_cast<int32_t>((seed >> 4) & 0xFFFF) | 1);
        runs.emplace_back(y * kW + x, n);
        x += n;
      }
      delta.push_back(kW);
      delta.push_back(0);
      delta.push_back(-1);
    }
  }
};

void BM_Fill16(benchmark::State& state) {
  Runs r;
  for (auto _ : state) {
    PlotFilledScreen16(r.delta.data(), reinterpret_cast<uint8_t*>(r.image.data()), kH, kW * 2, 0);
    benchmark::DoNotOptimize(r.image.data());
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(BM_Fill16);

void BM_StdFill(benchmark::State& state) {
  Runs r;
  size_t k = 0;
  std::vector<uint16_t> values;
  for (const auto& run : r.runs) values.push_back(static_cast<uint16_t>(run.first * 7 + 1));
  for (auto _ : state) {
    k = 0;
    for (const auto& run : r.runs) {
      std::fill(r.image.begin() + run.first, r.image.begin() + run.first + run.second, values[k++]);
    }
    benchmark::DoNotOptimize(r.image.data());
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(BM_StdFill);

}  // namespace
