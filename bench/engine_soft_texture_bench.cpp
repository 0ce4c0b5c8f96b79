// The software renderer's textures, in one run:
//
//   BM_PlotTextureLoop8to16/n   the perspective span loop over a 640 x 480 screen of n-pixel segments
//                               (4, 16, 64, 256) of a 256 x 256 8-bit texture through a palette row
//   BM_PerPixelDivide/n         the peer: the same segments with u and v divided by 1/z at every pixel
//                               (the plain way), the same texel addressing and palette
//   BM_DefineTexture256         defining a 256 x 256 8-bit texture of 256 colours with its
//                               luminance-and-fog table and its mip-maps (and releasing it)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_dispatch.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/scene/pipeline.h"
#include "engine/soft/soft_color_port.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_loops.h"
#include "engine/system/engine_start.h"

namespace {

// The image has no row padding, so the reference steps rows by 640 pixels and the span loop by
// 1280 bytes.
constexpr int32_t kW = 640, kH = 480;

struct Screen {
  std::vector<uint16_t> image = std::vector<uint16_t>(static_cast<size_t>(kW) * kH);
  std::vector<uint8_t> texels = std::vector<uint8_t>(256 * 256);
  std::vector<uint16_t> palette = std::vector<uint16_t>(256);
  std::vector<TexSegment> list;
  // A floor seen in perspective: 1/z grows down the screen.
  TexGradient gradient{0.00002f, 0.004f, 0.03f, 0.0f, 0.0f, 0.2f, 0.02f, 0.0f, 0.0f, 320.0f, 0.0f};

  // The length must be from 1 to 640. The screen is also the span loops' destination through two
  // globals, so it has to stay alive while they run.
  explicit Screen(int32_t length) {
    uint32_t seed = 1;
    for (auto& t : texels) t = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint16_t>(i * 257);
    for (int16_t y = 0; y < kH; ++y) {
      // Rows start three pixels further along each time, wrapping at the segment length, and
      // partial segments are left out. Coverage thus depends on the length: with 256, row 0 holds
      // two segments and leaves 128 pixels untouched, while row 43 starts at 129 and holds one.
      for (int32_t x = (y * 3) % length; x + length <= kW; x += length) {
        list.push_back(TexSegment{y, static_cast<int16_t>(x), static_cast<int16_t>(length)});
      }
    }
    // The row number -1 cannot occur in a real segment, so it marks the end for loops that get no
    // count.
    list.push_back(TexSegment{-1, 0, 0});
    gSpanDestBase = reinterpret_cast<uint8_t*>(image.data());
    gSpanDestRowBytes = kW * 2;
  }
  // All segments share one length, so the first stands for the rest once the end marker is taken
  // off. Because coverage differs between lengths, compare the arguments by pixels per second and
  // not by time per pass.
  int64_t pixels() const { return static_cast<int64_t>(list.size() - 1) * list[0].count; }
};

void BM_PlotTextureLoop8to16(benchmark::State& state) {
  // Building the texture, palette and segment list happens outside the timed loop, so the
  // measurement covers the drawing alone.
  Screen screen(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    PlotTextureLoop8to16Untraced(screen.list.data(), screen.texels.data(), screen.palette.data(), 8, 8,
                                 &screen.gradient);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * screen.pixels());
}

void BM_PerPixelDivide(benchmark::State& state) {
  Screen screen(static_cast<int32_t>(state.range(0)));
  const TexGradient& g = screen.gradient;
  for (auto _ : state) {
    for (const TexSegment* s = screen.list.data(); s->y != -1; ++s) {
      uint16_t* row = screen.image.data() + static_cast<size_t>(s->y) * kW;
      const float dy = static_cast<float>(s->y) - g.y0;
      for (int32_t x = s->x; x < s->x + s->count; ++x) {
        const float dx = static_cast<float>(x) - g.x0;
        // Here z is 1/z, interpolated linearly like u/z and v/z. Dividing gives the true
        // coordinate: a u/z of 0.6 over a 1/z of 0.03 is u = 20.
        const float z = dx * g.dZdx + dy * g.dZdy + g.zAtOrigin;
        const float u = (dx * g.dUdx + dy * g.dUdy + g.uAtOrigin) / z;
        const float v = (dx * g.dVdx + dy * g.dVdy + g.vAtOrigin) / z;
        // The mask repeats the texture every 256 texels, so 300.7 selects column 44. Rounding down
        // first keeps this right below zero, where -0.5 selects column 255.
        const uint32_t column = static_cast<uint32_t>(static_cast<int32_t>(std::floor(u))) & 255u;
        const uint32_t line = static_cast<uint32_t>(static_cast<int32_t>(std::floor(v))) & 255u;
        row[x] = screen.palette[screen.texels[line * 256 + column]];
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * screen.pixels());
}

void BM_DefineTexture256(benchmark::State& state) {
  qv_AppPrefsRecord prefs;
  prefs.rendererKind = qv_kRendererSoftware;
  prefs.maxTextures = 8;
  prefs.collisionBufferSize = 0;
  // The preferences go in before the engine starts, and the port's depth, masks and fog steps are
  // filled in before the port is created.
  qv_SetAppPrefs(&prefs);
  qv_InitQARV();
  qv_ColorPort port{};
  qv_InitColorPort(&port);
  port.depth = 16;
  port.redMask = 0xF800;
  port.greenMask = 0x07E0;
  port.blueMask = 0x001F;
  port.fogSteps = 4;
  qv_NewColorPort(&port);
  qv_SetColorPort(&port);
  std::vector<uint8_t> pixels(256 * 256);
  std::vector<qvu_PaletteEntry> palette(256);
  for (int32_t i = 0; i < 256; ++i) {
    // The second component wraps at 16 bits: for i = 37 the product is 66563, which is stored as
    // 1027. The first component rises with the index while the third falls.
    palette[static_cast<size_t>(i)] = qvu_PaletteEntry{static_cast<uint16_t>(i * 257), static_cast<uint16_t>((i * 7) * 257),
                                                       static_cast<uint16_t>((255 - i) * 257), 0xFFFF};
  }
  // Within a row the column is multiplied by an odd number modulo 256 and then combined with the
  // row number, so each row holds every palette index exactly once, in an order that changes from
  // row to row.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 31) ^ (i >> 8));
  // The id is obtained once, before timing, and every iteration defines the texture under it.
  const int16_t id = qv_GetNewTexture();
  for (auto _ : state) {
    // A fresh zeroed record per iteration keeps fields that are not set below at zero and carries
    // nothing over from the previous definition.
    qv_TextureInfo info{};
    info.bitmap = pixels.data();
    info.width = info.height = info.rowBytes = 256;
    info.depth = 8;
    info.palette = palette.data();
    info.colorCount = 256;
    info.mode = 0;
    info.mipmap = 1;
    // The value -1 lies outside the 0 to 255 range of 8-bit texels.
    info.transparentValue = -1;
    qv_DefineTexture_LL(id, &info);
    benchmark::DoNotOptimize(gTextureTab[id].bitmap[8]);
  }
  // The error is checked before it is cleared for the teardown, which then releases the texture,
  // the port and the engine in that order.
  if (gErrorCode != 0) state.SkipWithError("definition failed");
  qv_ClearError();
  qv_ReleaseTexture(id);
  qv_Soft_ReleaseColorPort(&port);
  qv_ExitQARV();
  qv_ClearError();
}

}  // namespace

// The arguments are segment lengths, and the reference below must list the same ones so that each
// result has its counterpart.
BENCHMARK(BM_PlotTextureLoop8to16)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_PerPixelDivide)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_DefineTexture256)->Unit(benchmark::kMillisecond);
