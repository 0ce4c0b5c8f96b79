// One frame of a venue-like world through the OpenGL back end on Mesa (headless: SDL's offscreen
// driver), 640 x 480 x 32.
//
// The world: 2,500 rotatable static instances on a 50 x 50 grid, mapped in cells of 2,048: argument 0
// the venue, 1,600 units apart (80,000 units across); argument 1 the same grid 800 apart. Three
// textured shapes: a marker post (a box, 12 triangles), a tree (a 16-sided cone, 16 triangles, in a
// translucent material) and a hut (a box, 10 wall triangles and 2 roof triangles in a second
// material). The camera stands inside the grid 150 units up, looking along it; far distance 20,000.
//
//   BM_DrawPathCPU      qv_RasterizePrimitives of the frame's processed primitives (generated once):
//                       material chains, mesh formatting, bursts, the translucent sort, with every GL
//                       call made but not waited for (llvmpipe rasterizes on its own threads)
//   BM_PlainDrawCPU     the peer: the same triangles, captured from the draw path's bursts, as one
//                       plain glDrawElements per material over ready vertex arrays
//   BM_WholeFrame       qv_RenderViewPort (visibility, pipeline, lighting, draw path), the present
//                       (qv_SwapScreenBuffer) and glFinish
//   BM_PlainDrawFinish  the view's clear, the peer's draws, the present and glFinish
// Counters: visible instances, triangles and materials drawn per frame.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/data/picture_decode.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/opengl/gl_state.h"
#include "engine/scene/hardware_draw_path.h"
#include "engine/opengl/opengl_mesh.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/system/resolution.h"
#include "engine/system/video_driver.h"
#include "engine/scene/color_port.h"
#include "engine/scene/instance.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/shape.h"
#include "engine/base/statistics.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"
#include "engine/scene/world.h"
#include "engine/soft/soft_color_port.h"

namespace {

constexpr int kGrid = 50;
// Argument 0: the venue, 1,600 units apart; argument 1: a denser field 800 apart.
constexpr float kSpacings[2] = {1600.0f, 800.0f};

enum : int32_t { kPostMaterial = 1, kTreeMaterial, kWallMaterial, kRoofMaterial };

struct ShapeData {
  std::vector<qv_Dot> dots;
  std::vector<qv_Prim> prims;
};

void triangle(ShapeData& s, int32_t material, int a, int b, int c, int uvSet) {
  static const int32_t uv[2][6] = {{0, 256, 256, 256, 256, 0}, {0, 256, 0, 256, 0, 0}};
  const int32_t* t = uv[uvSet & 1];
  s.prims.insert(s.prims.end(), {qv_TexTri, 3, material, t[0], t[1], t[2], t[3], t[4], t[5], a, b, c, kPrimListEnd});
}

// A box of half sizes hx, hy and height h; the top in its own material.
ShapeData box(float hx, float hy, float h, int32_t sides, int32_t top) {
  ShapeData s;
  s.dots = {{-hx, -hy, 0, 0, 0}, {hx, -hy, 0, 0, 0}, {hx, hy, 0, 0, 0}, {-hx, hy, 0, 0, 0},
            {-hx, -hy, h, 0, 0}, {hx, -hy, h, 0, 0}, {hx, hy, h, 0, 0}, {-hx, hy, h, 0, 0}};
  const int faces[5][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {0, 3, 2, 1}};
  for (const auto& f : faces) {
    triangle(s, sides, f[0], f[1], f[2], 0);
    triangle(s, sides, f[0], f[2], f[3], 1);
  }
  triangle(s, top, 4, 5, 6, 0);
  triangle(s, top, 4, 6, 7, 1);
  s.dots.push_back({kDotEndMarkerX, 0, 0, 0, 0});
  s.prims.push_back(kPrimStreamEnd);
  return s;
}

// A cone of `sides` faces, radius r, height h.
ShapeData cone(float r, float h, int sides, int32_t material) {
  ShapeData s;
  for (int i = 0; i < sides; ++i) {
    const float a = 6.2831853f * i / sides;
    s.dots.push_back({r * std::cos(a), r * std::sin(a), 0, 0, 0});
  }
  s.dots.push_back({0, 0, h, 0, 0});
  for (int i = 0; i < sides; ++i) triangle(s, material, i, (i + 1) % sides, sides, i);
  s.dots.push_back({kDotEndMarkerX, 0, 0, 0, 0});
  s.prims.push_back(kPrimStreamEnd);
  return s;
}

struct Batch {
  std::vector<qv_OGLVertex> vertices;
  std::vector<uint32_t> indices;
  int16_t texture = -1;
  int32_t blend = 0;
};

struct Venue {
  ShapeData data[3];
  qv_Shape shapes[3]{};
  std::deque<qv_Instance> instances;
  qv_World world{};
  qv_ViewPort view{};
  // The frame's bursts by material, captured from the draw path.
  std::map<int32_t, Batch> batches;
  int64_t triangles = 0;
  int32_t visible = 0;
};

Venue* gVenues[2] = {nullptr, nullptr};
Venue* gVenue = nullptr;  // the one being captured

void (*gRealFlush)() = nullptr;

// The burst flush with a copy of what it draws.
void capturingFlush() {
  if (gOGLMesh.burstIndices > 0) {
    Batch& batch = gVenue->batches[gOGLMesh.material];
    const uint32_t base = static_cast<uint32_t>(batch.vertices.size());
    batch.vertices.insert(batch.vertices.end(), gOGL.burstVertices, gOGL.burstVertices + gOGLMesh.burstVertices);
    for (int32_t i = 0; i < gOGLMesh.burstIndices; ++i) batch.indices.push_back(base + gOGL.burstIndices[i]);
    batch.texture = gMaterialTab[gOGLMesh.material].texture;
    batch.blend = gOGL.blendMode;
  }
  gRealFlush();
}

void defineTexture(int16_t id, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> pixels(64 * 64);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i / 64 + i % 64) % 4);
  std::vector<qvu_PaletteEntry> palette(256, qvu_PaletteEntry{0, 0, 0, 0xFFFF});
  for (int k = 0; k < 4; ++k) {
    palette[k] = qvu_PaletteEntry{static_cast<uint16_t>(r * (200 + 18 * k)), static_cast<uint16_t>(g * (200 + 18 * k)),
                                  static_cast<uint16_t>(b * (200 + 18 * k)), 0xFFFF};
  }
  qv_NewTexture(id);
  qv_DefineTexture(id, pixels.data(), 64, 64, 64, 8, palette.data(), 256, "venue", 0);
}

void defineMaterial(int32_t id, int16_t texture, uint8_t alpha) {
  const uint8_t emission[4] = {60, 60, 60, alpha};
  const uint8_t ambient[4] = {200, 200, 200, 255};
  const uint8_t diffuse[4] = {255, 255, 255, 255};
  const uint8_t specular[4] = {0, 0, 0, 255};
  qv_NewMaterial(id);
  qv_DefineMaterial(id, texture, emission, ambient, diffuse, specular, "venue");
}

void startEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  qvu_VideoMode mode{};
  qv_OGL_SetResolutionEntry(&mode, 0, 640, 480, 32);
  mode.exclusive = 0;
  qvu_InitVRAM(&mode);
  qv_AppPrefsRecord prefs;
  prefs.rendererKind = qv_kRendererOpenGL;
  prefs.procPrimBufferSize = 2048000;
  prefs.maxProjDots = 40000;
  prefs.maxVisShapes = 10000;
  prefs.maxInstances = 4000;
  prefs.maxShapeDots = 30000;
  prefs.maxProjPrims = 15000;
  prefs.maxShapePrims = 10000;
  prefs.maxMaterials = 64;
  prefs.maxTextures = 64;
  prefs.collisionBufferSize = 0;
  prefs.mipMapTextures = 1;
  prefs.vblSync = 0;
  qv_SetAppPrefs(&prefs);
  qv_InitQARV();
  static qv_ColorPort colorPort{};
  qv_InitColorPort(&colorPort);
  qv_NewColorPort(&colorPort);
  qv_SetColorPort(&colorPort);
  defineTexture(1, 160, 120, 80);
  defineTexture(2, 40, 140, 40);
  defineTexture(3, 150, 150, 160);
  defineTexture(4, 140, 50, 40);
  defineMaterial(kPostMaterial, 1, 255);
  defineMaterial(kTreeMaterial, 2, 200);  // translucent: sorted and drawn far to near
  defineMaterial(kWallMaterial, 3, 255);
  defineMaterial(kRoofMaterial, 4, 255);
}

Venue& venue(int64_t argument) {
  Venue*& slot = gVenues[argument != 0 ? 1 : 0];
  if (slot != nullptr) return *slot;
  startEngine();
  slot = new Venue;
  Venue& v = *slot;
  gVenue = slot;
  const float kSpacing = kSpacings[argument != 0 ? 1 : 0];
  v.data[0] = box(8, 8, 60, kPostMaterial, kPostMaterial);
  v.data[1] = cone(120, 400, 16, kTreeMaterial);
  v.data[2] = box(200, 150, 180, kWallMaterial, kRoofMaterial);
  for (int k = 0; k < 3; ++k) {
    qv_InitShape(&v.shapes[k]);
    v.shapes[k].dots = v.data[k].dots.data();
    v.shapes[k].prims = v.data[k].prims.data();
    v.shapes[k].flags = kShapeCull;
    qv_NewShapeExt(&v.shapes[k]);
  }
  qv_InitWorld(&v.world);
  qv_NewWorld(&v.world);
  v.world.mapType = kWorldMap2D;
  v.world.mapBlockSize = 2048;
  v.world.ambientPercent = 60;
  for (int gy = 0; gy < kGrid; ++gy) {
    for (int gx = 0; gx < kGrid; ++gx) {
      const int k = gy * kGrid + gx;
      v.instances.emplace_back();
      qv_Instance* i = &v.instances.back();
      std::memset(i, 0, sizeof *i);
      qv_InitInstance(i);
      i->shape = &v.shapes[(k * 7) % 3];
      i->pos = qv_Pos{-25.0f * kSpacing + gx * kSpacing + (k % 5) * 13.0f,
                      -25.0f * kSpacing + gy * kSpacing + (k % 3) * 29.0f, 0.0f,
                      {static_cast<uint16_t>(k * 2711), 0, 0}};
      i->flags = static_cast<uint8_t>((i->flags & ~kInstanceDisplaceable) | kInstanceRotatable);
      qv_NewInstance(i);
      qv_AttachInstanceToWorld(&v.world, i);
    }
  }
  qv_WorldDone(&v.world);
  qv_InitViewPort(&v.view);
  v.view.width = 640;
  v.view.height = 480;
  v.view.rowBytes = 1280;
  v.view.yon = 20000;
  v.view.world = &v.world;
  v.view.backColor[0] = 120;
  v.view.backColor[1] = 160;
  v.view.backColor[2] = 220;
  const float f = kSpacing / 1600.0f;
  v.view.camera = qv_Pos{-1000 * f, -30000 * f, 150, {0, static_cast<uint16_t>(-0x100), 0}};
  qv_NewViewPort(&v.view);
  // One frame with the flush captured: the peer's batches.
  gRealFlush = gHardwareDrawProcs.burstFlush;
  gHardwareDrawProcs.burstFlush = capturingFlush;
  qv_RenderViewPort(&v.view);
  v.visible = gVisibleInstances.count;
  qv_ResetStatistics();
  gHardwareDrawProcs.burstFlush = gRealFlush;
  for (const auto& [material, batch] : v.batches) v.triangles += static_cast<int64_t>(batch.indices.size() / 3);
  glFinish();
  return v;
}

void counters(benchmark::State& state) {
  const Venue& v = venue(state.range(0));
  state.counters["triangles"] = static_cast<double>(v.triangles);
  state.counters["materials"] = static_cast<double>(v.batches.size());
  state.counters["instances"] = static_cast<double>(v.visible);
  if (gErrorCode != 0) {
    const std::string text = "engine error " + std::to_string(gErrorCode);
    state.SkipWithError(text.c_str());
  }
}

// The view's rasterizer start and processed primitives, as the render entry leaves them before the
// back end draws (the buffer is generated once and drawn again each iteration).
void prepareFrame(Venue& v) {
  qv_ResetStatistics();
  qv_RenderViewPort(&v.view);
  glFinish();
  qv_InitRasterizer(&v.view);
  qv_GenerateProjectedPrimitives(&v.view);
}

void BM_DrawPathCPU(benchmark::State& state) {
  qv_ClearError();
  Venue& v = venue(state.range(0));
  prepareFrame(v);
  for (auto _ : state) {
    qv_RasterizePrimitives(&v.view);
    state.PauseTiming();
    glFinish();
    qv_ResetStatistics();
    qv_InitRasterizer(&v.view);
    glFinish();
    state.ResumeTiming();
  }
  counters(state);
}

void plainDraws(Venue& v) {
  for (auto& [material, batch] : v.batches) {
    qv_OGL_SetBlendMode(batch.blend);
    qv_OGL_BindTexture(batch.texture);
    glVertexPointer(4, GL_FLOAT, sizeof(qv_OGLVertex), &batch.vertices[0].x);
    glColorPointer(4, GL_FLOAT, sizeof(qv_OGLVertex), &batch.vertices[0].r);
    glTexCoordPointer(2, GL_FLOAT, sizeof(qv_OGLVertex), &batch.vertices[0].u0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indices.size()), GL_UNSIGNED_INT, batch.indices.data());
  }
}

void startPlain(Venue& v) {
  qv_InitRasterizer(&v.view);
  qv_OGL_SetDrawMode(1);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFinish();
}

void BM_PlainDrawCPU(benchmark::State& state) {
  qv_ClearError();
  Venue& v = venue(state.range(0));
  startPlain(v);
  for (auto _ : state) {
    plainDraws(v);
    state.PauseTiming();
    glFinish();
    startPlain(v);
    state.ResumeTiming();
  }
  counters(state);
}

void BM_WholeFrame(benchmark::State& state) {
  qv_ClearError();
  Venue& v = venue(state.range(0));
  for (auto _ : state) {
    qv_RenderViewPort(&v.view);
    qv_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0);  // the present (which also resets the statistics)
    glFinish();
  }
  counters(state);
}

void BM_PlainDrawFinish(benchmark::State& state) {
  qv_ClearError();
  Venue& v = venue(state.range(0));
  for (auto _ : state) {
    startPlain(v);
    plainDraws(v);
    qv_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0);
    glFinish();
  }
  counters(state);
}

BENCHMARK(BM_DrawPathCPU)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDrawCPU)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDrawFinish)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
