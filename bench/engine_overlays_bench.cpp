// Overlay drawing, CPU time per frame, with 100 overlays of 32 x 32 textures over a 640 x 480 view:
//   BM_DrawOverlays/0                the engine's part of qv_DrawOverlays (final pass, the view port
//                                    added each frame), the quads handed to a procedure that does
//                                    nothing
//   BM_DrawOverlays/1                the same with every overlay moved each frame (qv_SetOverlayInfo:
//                                    geometry and dirty area) before the draw
//   BM_DrawOverlaysPeer              a plain loop over the same 100 records that clips each box and
//                                    hands it on: what the draw costs without order list or checks
//   BM_PictOverlaysFrame             the picture queue: 20 pictures queued into a port of 100, then
//                                    the flush (which recomputes every overlay of the port)
//   BM_DrawOverlaysOpenGL            qv_DrawOverlays through the OpenGL back end on Mesa (headless):
//                                    CPU time of the draw calls (the glFinish between frames is not
//                                    timed)
//   BM_DrawOverlaysOpenGLPeer        the same 100 quads drawn with plain OpenGL calls (bind, colour,
//                                    one strip each) in the same state: what the GL driver costs
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/draw2d/overlay_port.h"
#include "engine/data/picture_decode.h"
#include "engine/draw2d/picture_overlays.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/opengl/gl_state.h"
#include "engine/opengl/opengl_2d.h"
#include "engine/system/resolution.h"
#include "engine/system/video_driver.h"
#include "engine/base/video_mode.h"
#include "engine/scene/color_port.h"
#include "engine/scene/viewport.h"
#include "engine/soft/soft_color_port.h"

namespace {

constexpr int kOverlays = 100;
constexpr int kTextures = 8;

int64_t gQuads = 0;
bool noBlit(int16_t, const int32_t*, uint32_t, const float (*)[2]) {
  ++gQuads;
  return true;
}

// The engine with kind 4 (the real OpenGL back end when video runs), a colour port, textures, a view
// port record and an overlay port of 100 overlays scattered over the view.
struct Scene {
  qv_ColorPort colorPort{};
  qv_ViewPort viewPort{};
  qv_OverlayPort port{};
  std::vector<int16_t> textures;

  explicit Scene(bool withVideo) {
    if (withVideo) {
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
      qvu_VideoMode mode{};
      qv_OGL_SetResolutionEntry(&mode, 0, 640, 480, 32);
      mode.exclusive = 0;
      if (gVideoDriver != 4) qvu_InitVRAM(&mode);
    }
    qv_AppPrefsRecord prefs;
    prefs.rendererKind = qv_kRendererOpenGL;
    prefs.maxTextures = 64;
    prefs.mipMapTextures = 0;
    prefs.collisionBufferSize = 0;
    qv_SetAppPrefs(&prefs);
    qv_InitQARV();
    qv_InitColorPort(&colorPort);
    qv_NewColorPort(&colorPort);
    qv_SetColorPort(&colorPort);
    std::vector<uint8_t> pixels(32 * 32, 1);
    std::vector<qvu_PaletteEntry> palette(256, qvu_PaletteEntry{0x8000, 0x4000, 0xFF00, 0xFFFF});
    for (int i = 0; i < kTextures; ++i) {
      const int16_t id = qv_GetNewTexture();
      qv_DefineTexture(id, pixels.data(), 32, 32, 32, 8, palette.data(), 256, "overlay", 0);
      textures.push_back(id);
    }
    viewPort.state = kViewPortCreated;
    viewPort.width = 640;
    viewPort.height = 480;
    viewPort.rowBytes = 1280;
    viewPort.backColor[3] = 255;
    qv_InitOverlayPort(&port);
    port.portRect[2] = 640;
    port.portRect[3] = 480;
    port.portRect[0] = port.portRect[1] = 0;
    port.rowBytes = 1280;
    port.capacity = kOverlays;
    qv_NewOverlayPort(&port);
    qv_SetCurrentOverlayPort(&port);
    for (int i = 0; i < kOverlays; ++i) {
      qv_NewOverlay(i);
      qv_Overlay o;
      qv_GetOverlayInfo(i, &o);
      o.texture = textures[i % kTextures];
      o.x = static_cast<float>(40 + (i * 53) % 560);
      o.y = static_cast<float>(40 + (i * 37) % 400);
      o.depth = -1.0f - static_cast<float>(i);
      o.rotation = static_cast<int16_t>(i * 700);
      qv_SetOverlayInfo(i, &o);
    }
    qv_DrawOverlays(1);  // the first draw recomputes and sorts
  }
  ~Scene() {
    qv_SetOverlayBlitProc(nullptr);
    qv_ClearError();
    if (port.state == 34) qv_ReleaseOverlayPort(&port);
    qv_ReleaseAllTextures();
    qv_ClearError();
    if (qv_IsInitialized() && colorPort.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&colorPort);
    qv_ClearError();
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_ClearError();
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
};

void BM_DrawOverlays(benchmark::State& state) {
  Scene scene(false);
  qv_SetOverlayBlitProc(noBlit);
  const bool moving = state.range(0) != 0;
  int frame = 0;
  gQuads = 0;
  for (auto _ : state) {
    if (moving) {
      const float step = (frame++ & 1) != 0 ? 1.0f : -1.0f;
      for (int i = 0; i < kOverlays; ++i) {
        qv_Overlay o;
        qv_GetOverlayInfo(i, &o);
        o.x += step;
        qv_SetOverlayInfo(i, &o);
      }
    }
    qv_AddViewPortToOverlayPort(&scene.viewPort);
    benchmark::DoNotOptimize(qv_DrawOverlays(1));
  }
  state.counters["quads/frame"] = static_cast<double>(gQuads) / static_cast<double>(state.iterations());
  if (gErrorCode != 0) state.SkipWithError("engine error");
}
BENCHMARK(BM_DrawOverlays)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DrawOverlaysPeer(benchmark::State& state) {
  Scene scene(false);
  const qv_OverlayPort& port = scene.port;
  const int32_t clip[4] = {0, 0, 640, 480};
  for (auto _ : state) {
    for (int i = 0; i < kOverlays; ++i) {
      const qv_Overlay& o = port.overlays[i];
      const int32_t box[4] = {o.box[0] > clip[0] ? o.box[0] : clip[0], o.box[1] > clip[1] ? o.box[1] : clip[1],
                              o.box[2] < clip[2] ? o.box[2] : clip[2], o.box[3] < clip[3] ? o.box[3] : clip[3]};
      benchmark::DoNotOptimize(noBlit(o.texture, box, 0, o.corners));
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawOverlaysPeer)->Unit(benchmark::kMicrosecond);

void BM_PictOverlaysFrame(benchmark::State& state) {
  Scene scene(false);
  qv_SetOverlayBlitProc(noBlit);
  qvu_InitPictOverlays(kOverlays, &scene.viewPort, scene.textures[0]);
  const int32_t picture = scene.textures[1];
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) qvu_QueuePictOverlay(&picture, 10 * i, 5 * i);
    qvu_FlushPictOverlays(&scene.viewPort);
  }
  if (gErrorCode != 0) state.SkipWithError("engine error");
  qvu_ExitPictOverlays();
}
BENCHMARK(BM_PictOverlaysFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawOverlaysOpenGL(benchmark::State& state) {
  Scene scene(true);
  if (gVideoDriver != 4 || gErrorCode != 0) {
    state.SkipWithError("no OpenGL video");
    return;
  }
  for (auto _ : state) {
    qv_AddViewPortToOverlayPort(&scene.viewPort);
    benchmark::DoNotOptimize(qv_DrawOverlays(1));
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  if (gErrorCode != 0) state.SkipWithError("engine error");
}
BENCHMARK(BM_DrawOverlaysOpenGL)->Unit(benchmark::kMicrosecond);

void BM_DrawOverlaysOpenGLPeer(benchmark::State& state) {
  Scene scene(true);
  if (gVideoDriver != 4 || gErrorCode != 0) {
    state.SkipWithError("no OpenGL video");
    return;
  }
  qv_OGL_Begin2D();
  qv_OGL_SetDrawMode(1);
  qv_OGL_SetBlendMode(1);
  const qv_OverlayPort& port = scene.port;
  for (auto _ : state) {
    for (int32_t position = port.split; position < port.activeCount; ++position) {
      const qv_Overlay& o = port.overlays[port.order[position]];
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(o.texture + 1));
      glColor4b(127, 127, 127, 127);
      glBegin(GL_TRIANGLE_STRIP);
      const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
      for (int i = 0; i < 4; ++i) {
        glTexCoord2f(uv[i][0], uv[i][1]);
        glVertex2f(o.corners[i][0], 480.0f - o.corners[i][1]);
      }
      glEnd();
    }
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DrawOverlaysOpenGLPeer)->Unit(benchmark::kMicrosecond);

}  // namespace
