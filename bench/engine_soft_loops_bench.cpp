// The software renderer's span loop families and its sprite blit, in one run:
//
//   BM_<family>/64            a 640 x 480 screen of 64-pixel segments of a 256 x 256 8-bit texture
//                             seen as a floor in perspective, through one loop of the family:
//                             Blended (alpha palette), Lit (textured Gouraud), Filtered (bilinear)
//                             and Sprite (an affinely mapped sprite of the same size)
//   BM_<family>Reference/64   the peer: the same pixels computed one by one from the loop's formula,
//                             dividing by 1/z at every pixel (the sprite: evaluating the mapping)
//   BM_BlitAxisAligned256     a 256 x 256 8-bit sprite blitted at scale 1 into a 640 x 480 image
//   BM_BlitRotated256         the same sprite turned by 30 degrees (the same area)
// The opaque family and its peer are BM_PlotTextureLoop8to16 / BM_PerPixelDivide of
// engine_soft_texture_bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/data/picture_decode.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/scene/pipeline.h"
#include "engine/soft/soft_blit.h"
#include "engine/soft/soft_color_port.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_loops_blended.h"
#include "engine/soft/span_loops_lit.h"
#include "engine/soft/span_loops_sprite.h"
#include "engine/system/engine_start.h"

namespace {

// These are the width and height in pixels of both the span screens and the blit target. Rows are
// stored without padding, so one 16-bit row takes 640 * 2 = 1280 bytes.
constexpr int32_t kW = 640, kH = 480;

// The span benchmarks start no engine, so the colour globals are filled in by hand. The packed
// layout moves green to the upper half, 0x07E0 << 16 = 0x07E00000, and leaves red and blue in the
// lower half as 0xF81F, which together give 0x07E0F81F. The gaps between the fields leave room for
// carries.
void use565() {
  gPackedColorMask = 0x07E0F81Fu;
  gRedMask = 0xF800u;
  gGreenMask = 0x07E0u;
  gBlueMask = 0x001Fu;
  gGreenMaskHigh = gGreenMask << 16;
  // Each carry is the bit just above its field in the packed layout: red ends at bit 15, green at
  // bit 26 once shifted, and blue at bit 4. A sum that overflows a field shows up there instead of
  // in the neighbouring colour.
  gRedCarry = 1u << 16;
  gGreenCarry = 1u << 27;
  gBlueCarry = 1u << 5;
}

struct Screen {
  std::vector<uint16_t> image = std::vector<uint16_t>(static_cast<size_t>(kW) * kH);
  std::vector<uint8_t> texels = std::vector<uint8_t>(256 * 256);
  std::vector<uint16_t> palette = std::vector<uint16_t>(256);
  std::vector<uint32_t> packed = std::vector<uint32_t>(256);
  std::vector<AlphaPltEntry> alpha = std::vector<AlphaPltEntry>(256);
  // The same segments are kept in two forms: runs holds a start and a count, while pairs holds a
  // start entry followed by an exclusive end entry. The blended loop reads pairs; the other loops
  // and the references read runs.
  std::vector<TexSegment> runs, pairs;
  TexGradient gradient{0.00002f, 0.004f, 0.03f, 0.0f, 0.0f, 0.2f, 0.02f, 0.0f, 0.0f, 320.0f, 0.0f};
  LightGradient light{};
  SpriteMapping sprite{0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.5f, 256, 256};
  int32_t length;

  // The segment length n must lie between 1 and 640: zero would break the modulo below, and a
  // longer one would leave the lists with nothing but their end markers.
  explicit Screen(int32_t n) : length(n) {
    use565();
    uint32_t seed = 1;
    // The fixed seed gives the same texels on each run. Bits 16 to 23 are taken because the low
    // bits of such a generator repeat after short periods; the first texel is 0x41C67EA6 >> 16,
    // cut to 0xC6.
    for (auto& t : texels) t = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    for (size_t i = 0; i < 256; ++i) {
      // Multiplying by 257 repeats the index in both bytes, so the entries spread from 0 to 255 *
      // 257 = 0xFFFF and no two are alike.
      palette[i] = static_cast<uint16_t>(i * 257);
      packed[i] = qv_PackP(palette[i]);
      // The weights cycle through 0 to 16, so the random texels mix the different blend strengths
      // within a segment.
      alpha[i] = AlphaPltEntry{packed[i], static_cast<uint32_t>(i % 17)};
    }
    for (auto& p : image) p = static_cast<uint16_t>((seed = seed * 1103515245u + 12345u) >> 16);
    // Light x (1/z): level 24 everywhere.
    const float level = 24.0f * 65536.0f;
    // All three terms are the 1/z terms scaled by the same level, so dividing by 1/z gives back a
    // constant 24 * 65536. The origin has to be the gradient's own, because the lit reference
    // reuses the dx and dy that perPixel measured from there.
    light = LightGradient{gradient.x0, gradient.y0, level * gradient.zAtOrigin, level * gradient.dZdx,
                          level * gradient.dZdy};
    for (int16_t y = 0; y < kH; ++y) {
      // The start shifts by three pixels per row, which varies the alignment of the segments, and
      // a segment that would cross the right edge is dropped. For n = 64, the 8 rows starting at 0
      // hold 10 segments and the other 472 hold 9, so 4328 segments cover 276992 pixels.
      for (int32_t x = (y * 3) % n; x + n <= kW; x += n) {
        runs.push_back(TexSegment{y, static_cast<int16_t>(x), static_cast<int16_t>(n)});
        pairs.push_back(TexSegment{y, static_cast<int16_t>(x), 0});
        pairs.push_back(TexSegment{y, static_cast<int16_t>(x + n), 0});
      }
    }
    // A y of -1 ends a list, as real rows start at 0. The pair list gets two such entries, so that
    // its end is a whole pair as well.
    runs.push_back(TexSegment{-1, 0, 0});
    pairs.push_back(TexSegment{-1, 0, 0});
    pairs.push_back(TexSegment{-1, 0, 0});
    // The span loops take their destination from these globals, not from an argument. They point
    // into this object's image, so the object must outlive the calls and its image must not be
    // resized.
    gSpanDestBase = reinterpret_cast<uint8_t*>(image.data());
    gSpanDestRowBytes = kW * 2;
  }
  // The end marker is subtracted, and the other entries all have the same length.
  int64_t pixels() const { return static_cast<int64_t>(runs.size() - 1) * length; }

  // Every pixel of every segment with its perspective coordinates (floats, per-pixel divide).
  template <typename Pixel>
  void perPixel(Pixel pixel) {
    const TexGradient& g = gradient;
    for (const TexSegment* s = runs.data(); s->y != -1; ++s) {
      uint16_t* row = image.data() + static_cast<size_t>(s->y) * kW;
      const float dy = static_cast<float>(s->y) - g.y0;
      for (int32_t x = s->x; x < s->x + s->count; ++x) {
        const float dx = static_cast<float>(x) - g.x0;
        const float z = dx * g.dZdx + dy * g.dZdy + g.zAtOrigin;
        const float u = (dx * g.dUdx + dy * g.dUdy + g.uAtOrigin) / z;
        const float v = (dx * g.dVdx + dy * g.dVdy + g.vAtOrigin) / z;
        pixel(row[x], u, v, z, dx, dy);
      }
    }
  }
  // Rounding down before the mask makes the texture repeat without a seam at zero: -0.5 becomes -1
  // and then column 255, where plain truncation would give 0. The coordinates must fit in 32
  // signed bits.
  uint8_t texel(float u, float v) const {
    const uint32_t column = static_cast<uint32_t>(static_cast<int32_t>(std::floor(u))) & 255u;
    const uint32_t line = static_cast<uint32_t>(static_cast<int32_t>(std::floor(v))) & 255u;
    return texels[line * 256 + column];
  }
};

template <typename Body>
void run(benchmark::State& state, Body body) {
  Screen screen(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    body(screen);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * screen.pixels());
}

void BM_Blended(benchmark::State& state) {
  run(state, [](Screen& s) {
    PlotTextureLoop8to16RealAlpha(s.pairs.data(), s.texels.data(), s.alpha.data(), 8, 8, &s.gradient);
  });
}
void BM_BlendedReference(benchmark::State& state) {
  run(state, [](Screen& s) {
    s.perPixel([&s](uint16_t& d, float u, float v, float, float, float) {
      d = qv_BlendRealAlpha(d, s.alpha[s.texel(u, v)].packed, s.alpha[s.texel(u, v)].weight);
    });
  });
}

void BM_Lit(benchmark::State& state) {
  run(state, [](Screen& s) {
    PlotTextureLoop8to16Gouraud(s.runs.data(), s.texels.data(), s.palette.data(), 8, 8, &s.gradient, &s.light);
  });
}
void BM_LitReference(benchmark::State& state) {
  run(state, [](Screen& s) {
    s.perPixel([&s](uint16_t& d, float u, float v, float z, float dx, float dy) {
      const float l = (s.light.value + dx * s.light.dx + dy * s.light.dy) / z;
      // The level is 16.16 fixed point, and the upper limit 0x3FFFFF keeps the shifted value at 63
      // or below. The constant light of this screen, 24 * 65536 = 1572864, shifts down to 24.
      const int32_t light = std::clamp(static_cast<int32_t>(l), 0, 0x3FFFFF);
      d = qv_LightS(s.palette[s.texel(u, v)], static_cast<uint32_t>(light) >> 16);
    });
  });
}

void BM_Filtered(benchmark::State& state) {
  run(state, [](Screen& s) {
    PlotTextureLoop8to16Filtered(s.runs.data(), s.texels.data(), s.packed.data(), 8, 8, &s.gradient);
  });
}
void BM_FilteredReference(benchmark::State& state) {
  run(state, [](Screen& s) {
    s.perPixel([&s](uint16_t& d, float u, float v, float, float, float) {
      // The coordinates become 16.16 fixed point to keep the fraction that bilinear weighting
      // needs: 1.5 turns into 98304. Their magnitude must stay below 32768 to fit the 32-bit
      // value.
      d = BilinearTexel8(s.texels.data(), s.packed.data(), static_cast<int32_t>(u * 65536.0f),
                         static_cast<int32_t>(v * 65536.0f), 8, 256, 256);
    });
  });
}

void BM_Sprite(benchmark::State& state) {
  run(state, [](Screen& s) { PlotSpriteLoop8to16(s.runs.data(), s.texels.data(), s.palette.data(), &s.sprite); });
}
void BM_SpriteReference(benchmark::State& state) {
  run(state, [](Screen& s) {
    const SpriteMapping& m = s.sprite;
    // The mapping is affine and has its own origin, so this walks the segments itself instead of
    // using perPixel, and no division is needed.
    for (const TexSegment* seg = s.runs.data(); seg->y != -1; ++seg) {
      uint16_t* row = s.image.data() + static_cast<size_t>(seg->y) * kW;
      const float dy = static_cast<float>(seg->y) - m.y0;
      for (int32_t x = seg->x; x < seg->x + seg->count; ++x) {
        const float dx = static_cast<float>(x) - m.x0;
        // Clamping holds the edge texels outside the sprite instead of repeating it. It also
        // bounds the index at 255 * 256 + 255 = 65535, the last texel, and makes the truncating
        // casts equal to rounding down.
        const float u = std::clamp(dx * m.dudx + dy * m.dudy + m.uOrigin, 0.0f, 255.0f);
        const float v = std::clamp(dx * m.dvdx + dy * m.dvdy + m.vOrigin, 0.0f, 255.0f);
        row[x] = s.palette[s.texels[static_cast<size_t>(v) * 256 + static_cast<size_t>(u)]];
      }
    }
  });
}

// The engine on the software back end with a 5:6:5 port and one 256 x 256 8-bit sprite.
struct BlitScene {
  qv_ColorPort port{};
  std::vector<uint16_t> image = std::vector<uint16_t>(static_cast<size_t>(kW) * kH);
  std::vector<uint8_t> texels = std::vector<uint8_t>(256 * 256);
  std::vector<qvu_PaletteEntry> palette = std::vector<qvu_PaletteEntry>(256);
  int16_t id = -1;
  // Members are initialised in declaration order, so image has to stay above target, which takes
  // its data pointer.
  qv_SoftBlitTarget target{image.data(), kW * 2, kW, kH, {0, 0, kW, kH}};

  BlitScene() {
    qv_AppPrefsRecord prefs;
    prefs.rendererKind = qv_kRendererSoftware;
    prefs.maxTextures = 8;
    prefs.collisionBufferSize = 0;
    // The preferences are set before the engine starts, and the port is created and made current
    // before the texture is defined.
    qv_SetAppPrefs(&prefs);
    qv_InitQARV();
    qv_InitColorPort(&port);
    port.depth = 16;
    port.redMask = 0xF800;
    port.greenMask = 0x07E0;
    port.blueMask = 0x001F;
    qv_NewColorPort(&port);
    qv_SetColorPort(&port);
    uint32_t seed = 3;
    for (auto& t : texels) t = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    for (size_t i = 0; i < 256; ++i) {
      palette[i] = {static_cast<uint16_t>(i * 257), static_cast<uint16_t>((255 - i) * 257), 0x8000, 0xFFFF};
    }
    id = qv_GetNewTexture();
    const uint8_t key[4] = {0, 0, 0, 0};
    qv_DefineSpriteTexture(id, texels.data(), 256, 256, 256, 8, palette.data(), 256, qv_kNoSpriteKey, qv_kNoSpriteKey,
                           key, "blit", 0);
  }
  // Resources go in the reverse order of their creation: texture, port, engine. The error state is
  // cleared here too, so a caller has to look at gErrorCode while the scene still exists.
  ~BlitScene() {
    qv_ClearError();
    qv_ReleaseTexture(id);
    qv_Soft_ReleaseColorPort(&port);
    qv_ExitQARV();
    qv_ClearError();
  }
};

void blitBench(benchmark::State& state, float degrees) {
  BlitScene scene;
  const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
  // Corners of a 256 x 256 square turned around its centre (320, 240).
  const auto corner = [&](float x, float y) { return std::vector<float>{320 + c * x - s * y, 240 + s * x + c * y}; };
  std::vector<float> corners;
  // Three corners describe the square: top left, top right and bottom left. Unrotated they are
  // (192, 112), (448, 112) and (192, 368); at 30 degrees the first moves to about (273.2, 65.2).
  // The half diagonal is about 181, so the square stays inside the image at any angle and both
  // benchmarks cover the same area.
  for (const auto& p : {corner(-128, -128), corner(128, -128), corner(-128, 128)}) {
    corners.insert(corners.end(), p.begin(), p.end());
  }
  const uint8_t tint[4] = {128, 128, 128, 255};
  for (auto _ : state) {
    qv_Soft_BlitSpriteTexture(scene.id, corners.data(), tint, &scene.target);
    benchmark::ClobberMemory();
  }
  if (gErrorCode != 0) state.SkipWithError("the blit failed");
  // This records how the corners were classified, so the results show which case was measured. At
  // 0 degrees the sine is exactly 0 and the cosine exactly 1, so rounding does not tilt the edges.
  state.counters["axisAligned"] = qv_Soft_BlitGradients(corners.data(), 256, 256).axisAligned ? 1 : 0;
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}

void BM_BlitAxisAligned256(benchmark::State& state) { blitBench(state, 0.0f); }
void BM_BlitRotated256(benchmark::State& state) { blitBench(state, 30.0f); }

}  // namespace

// The argument is the segment length handed to Screen. A family and its reference need the same
// value, or they would draw different pixels.
BENCHMARK(BM_Blended)->Arg(64);
BENCHMARK(BM_BlendedReference)->Arg(64);
BENCHMARK(BM_Lit)->Arg(64);
BENCHMARK(BM_LitReference)->Arg(64);
BENCHMARK(BM_Filtered)->Arg(64);
BENCHMARK(BM_FilteredReference)->Arg(64);
BENCHMARK(BM_Sprite)->Arg(64);
BENCHMARK(BM_SpriteReference)->Arg(64);
BENCHMARK(BM_BlitAxisAligned256);
BENCHMARK(BM_BlitRotated256);
