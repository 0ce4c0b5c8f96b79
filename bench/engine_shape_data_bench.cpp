// Shape data: reading, splitting and creating shapes from the engine's chunked format, with the
// game's limits (30,000 dots and 10,000 primitives a shape).
//   BM_ReadLarge/0|1          MakeShapeFromData of a 30,000-dot shape (7,920 primitives, 7 sub-objects)
//                             in float dots (0) or compressed dots (1)
//   BM_SplitLarge             qv_SplitShapeSubObjects of that shape (smoothing included)
//   BM_ReadAndSplitLarge      both, as a loader does them
//   BM_DecodePeer             the peer: every 32-bit word of the same data byte-swapped into memory
//   BM_VenueSet               200 venue-like shapes (about 60,000 dots): read, split, create every
//                             split shape, release; the figure is for the whole set
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/memory.h"
#include "engine/data/picture_decode.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_io.h"

namespace {

constexpr int32_t kPlain = 1;      // textured form, no texture
constexpr int32_t kColour = 2;     // colour material
constexpr int32_t kTextured = 3;   // textured with texture 0
// Holds a usable number only after startEngine, so a mesh that refers to it must be built after
// that call.
int32_t gComposite = -1;           // kPlain drawn with texture 1

// Prepares the engine once: memory, limits and back end come before qv_InitQARV, textures and
// materials after it. An error still pending at the end aborts, since the shape data depends on
// these materials.
void startEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  qv_EnsureMem();
  qv_AppPrefsRecord prefs;
  prefs.maxShapeDots = 30000;
  prefs.maxShapePrims = 10000;
  prefs.maxMaterials = 60000;
  prefs.maxTextures = 2050;
  prefs.collisionBufferSize = 0;
  prefs.rendererKind = qv_kRendererOpenGL;
  qv_SetAppPrefs(&prefs);
  qv_UseTestBackEnd(qv_kRendererOpenGL);
  qv_InitQARV();
  static uint8_t pixels[64 * 64];
  static qvu_PaletteEntry palette[256];
  // The materials below refer to textures 0 and 1, so both textures are defined first. The static
  // pixel and palette arrays start as zeros and stay valid after the call.
  for (const char* name : {"Rock", "Bark"}) {
    const int16_t id = qv_GetNewTexture();
    qv_DefineTexture(id, pixels, 64, 64, 64, 8, palette, 16, name, 0);
  }
  const uint8_t white[4] = {255, 255, 255, 255}, grey[4] = {100, 100, 100, 255};
  qv_NewMaterial(kPlain);
  qv_DefineMaterial(kPlain, -1, white, grey, white, grey, "Plain");
  qv_NewMaterial(kColour);
  qv_DefineColorMaterial(kColour, grey, grey, grey, grey, "Colour");
  qv_NewMaterial(kTextured);
  qv_DefineMaterial(kTextured, 0, white, white, white, grey, "Textured");
  gComposite = qv_InsertCompositeMaterial(kPlain, 1);
  if (gErrorCode) std::abort();
}

// A mesh written as a loaded shape.
struct Mesh {
  std::vector<qv_Dot> dots;
  std::vector<qv_Prim> prims;
  // One entry per primitive, with -1 for polygons and sprites. Its size also serves as the
  // primitive count in sub(), so a method that adds a primitive must push exactly one entry here.
  std::vector<int32_t> groups;
  struct Sub {
    std::string name;
    int32_t parent;
    // One past the sub-object's last primitive. The first one is the end of the sub-object before
    // it.
    int32_t end;
  };
  std::vector<Sub> subs;

  int32_t dot(float x, float y, float z) {
    dots.push_back({x, y, z, 0, 0});
    return static_cast<int32_t>(dots.size()) - 1;
  }
  void tri(int32_t material, int32_t a, int32_t b, int32_t c, int32_t group) {
    prims.insert(prims.end(), {qv_TexTri, 3, material, 0, 256, 256, 0, 0, 256, a, b, c, -1});
    groups.push_back(group);
  }
  // Needs at least three corners. The fixed part names the first three with their texture
  // coordinates, and the full corner list follows, so those three appear twice. A hexagon takes 12
  // + 6 + 1 = 19 words.
  void poly(int32_t material, const std::vector<int32_t>& v) {
    prims.insert(prims.end(), {qv_TexPoly, static_cast<int32_t>(v.size()), material, 0, 256, 256, 0, 0, 256, v[0], v[1], v[2]});
    prims.insert(prims.end(), v.begin(), v.end());
    prims.push_back(-1);
    groups.push_back(-1);
  }
  void sprite(int32_t material, int32_t d, float w, float h) {
    int32_t wi, hi;
    // Width and height are stored as the bits of the floats, because the stream consists of
    // integers.
    std::memcpy(&wi, &w, 4);
    std::memcpy(&hi, &h, 4);
    prims.insert(prims.end(), {qv_Sprite, 1, material, wi, hi, d, -1});
    groups.push_back(-1);
  }
  // Closes a sub-object: it takes all primitives added since the previous call, so it must be
  // called right after they are added. The parent is the number of an earlier sub-object, or -1
  // for none.
  void sub(const std::string& name, int32_t parent) { subs.push_back({name, parent, static_cast<int32_t>(groups.size())}); }

  // A triangulated grid of (n + 1) x (m + 1) dots bent into a hill, smoothed in four groups.
  void smoothGrid(int n, int m, float size, float x0, float y0, int32_t material) {
    const int32_t first = static_cast<int32_t>(dots.size());
    for (int j = 0; j <= m; ++j)
      for (int i = 0; i <= n; ++i)
        dot(x0 + size * i / n, y0 + size * j / m, std::sin(3.0f * i / n) * std::sin(3.0f * j / m) * size * 0.2f);
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < n; ++i) {
        // Each row holds n + 1 dots, and first allows for dots already in the mesh. With n = 40
        // and first = 0, the cell at i = 1, j = 1 has the corners 42, 43, 84 and 83.
        const int32_t a = first + j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
        // Integer division gives 0 in the first half and 1 in the second, so the four quarters
        // become groups 0 to 3. With n = 40, column 19 gives 0 and column 20 gives 1.
        const int32_t group = (i * 2 / n) + 2 * (j * 2 / m);
        tri(material, a, b, c, group);
        tri(material, a, c, d, group);
      }
  }
  // A flat hexagon of its own six dots.
  void hexagon(float cx, float cy, float cz, float r, int32_t material) {
    std::vector<int32_t> v;
    // 1.0472 radians is 60 degrees. Each hexagon adds six new dots and shares none with its
    // neighbours, which is how the large shape reaches its dot count with few primitives.
    for (int k = 0; k < 6; ++k) v.push_back(dot(cx + r * std::cos(k * 1.0472f), cy + r * std::sin(k * 1.0472f), cz));
    poly(material, v);
  }
  void box(float x0, float y0, float z0, float x1, float y1, float z1, int32_t material) {
    int32_t d[8];
    // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z, so dot 5 is (x1, y0,
    // z1). The faces list these numbers counter-clockwise seen from outside, provided the first
    // corner given is the smaller one.
    for (int i = 0; i < 8; ++i) d[i] = dot((i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0);
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces) poly(material, {d[f[0]], d[f[1]], d[f[2]], d[f[3]]});
  }

  // Adds the end markers to copies of the lists, so the mesh itself stays as it was and can be
  // added to or written again.
  std::vector<uint8_t> write(uint32_t flags) const {
    qv_OldShape s;
    qv_InitOldShape(&s);
    std::vector<qv_Dot> d = dots;
    d.push_back({kDotEndMarkerX, 0, 0, 0, 0});
    std::vector<qv_Prim> p = prims;
    p.push_back(kPrimStreamEnd);
    s.dots = d.data();
    s.prims = p.data();
    s.primSmoothGroups = const_cast<int32_t*>(groups.data());
    s.subObjCount = static_cast<int32_t>(subs.size());
    s.subObjs = subs.empty() ? nullptr : qv_AllocSubObjTab(s.subObjCount);
    for (size_t i = 0; i < subs.size(); ++i) {
      // The names used here are far shorter than 63 characters, so strncpy fills the rest with
      // zeros and the name is terminated.
      std::strncpy(s.subObjs[i].name, subs[i].name.c_str(), 63);
      s.subObjs[i].parent = subs[i].parent;
      s.subObjs[i].firstPrim = i ? subs[i - 1].end : 0;
      // The last primitive is inclusive, hence the - 1. In the large shape the hill covers
      // primitives 0 to 3,199 and the first panel 3,200 to 4,379.
      s.subObjs[i].lastPrim = subs[i].end - 1;
    }
    uint8_t* buffer = nullptr;
    int32_t size = 0;
    if (!qv_MakeShapeData(&s, &buffer, &size, flags)) std::abort();
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    // Only the sub-object table is freed here, because the record's other pointers lead into
    // vectors that release their own memory.
    std::free(s.subObjs);
    return out;
  }
};

// 30,000 dots: a smoothed hill of 41 x 41 dots (3,200 triangles), 4,719 flat hexagons in four
// panels, and a pentagon.
const std::vector<uint8_t>& largeShape(bool compressed) {
  static std::vector<uint8_t> data[2];
  if (data[compressed].empty()) {
    startEngine();
    Mesh m;
    m.smoothGrid(40, 40, 100.0f, 0, 0, kTextured);
    m.sub("hill", -1);
    for (int panel = 0; panel < 4; ++panel) {
      const int count = panel < 3 ? 1180 : 1179;
      for (int k = 0; k < count; ++k)
        m.hexagon(120.0f + 3.0f * (k % 40), 30.0f * panel + 3.0f * (k / 40) * 0.8f, 1.0f + panel, 1.2f,
                  panel == 0 ? gComposite : kPlain);
      m.sub("panel" + std::to_string(panel), 0);
    }
    std::vector<int32_t> pentagon;
    for (int k = 0; k < 5; ++k) pentagon.push_back(m.dot(50.0f + std::cos(k * 1.2566f), 50.0f + std::sin(k * 1.2566f), 40.0f));
    m.poly(kColour, pentagon);
    m.sub("antenna", 0);
    // 1,681 dots of the hill, 4,719 * 6 = 28,314 of the hexagons and 5 of the pentagon make
    // exactly 30,000, the limit set in startEngine. A change to the mesh that shifts this sum
    // stops the run.
    if (m.dots.size() != 30000) std::abort();
    data[compressed] = m.write(compressed ? kShapeDataCompressedDots : 0);
  }
  return data[compressed];
}

void BM_ReadLarge(benchmark::State& state) {
  const std::vector<uint8_t>& data = largeShape(state.range(0) != 0);
  for (auto _ : state) {
    qv_OldShape shape;
    MakeShapeFromData(&shape, data.data(), static_cast<int32_t>(data.size()));
    if (gErrorCode) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(shape.dots);
    // Released inside the timed loop, so the figure covers reading and freeing the shape.
    qv_ReleaseOldShape(&shape);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ReadLarge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SplitLarge(benchmark::State& state) {
  const std::vector<uint8_t>& data = largeShape(true);
  qv_OldShape shape;
  // Read once before the loop and split again in every round, so this benchmark relies on a split
  // leaving its source shape usable.
  MakeShapeFromData(&shape, data.data(), static_cast<int32_t>(data.size()));
  for (auto _ : state) {
    qv_SplitShape* table = nullptr;
    int32_t count = 0;
    if (!qv_SplitShapeSubObjects(&shape, &table, &count)) state.SkipWithError("split failed");
    state.PauseTiming();
    qv_ReleaseSplitShapesTab(table, count);
    state.ResumeTiming();
  }
  qv_ReleaseOldShape(&shape);
}
BENCHMARK(BM_SplitLarge)->Unit(benchmark::kMillisecond);

void BM_ReadAndSplitLarge(benchmark::State& state) {
  const std::vector<uint8_t>& data = largeShape(true);
  for (auto _ : state) {
    qv_OldShape shape;
    MakeShapeFromData(&shape, data.data(), static_cast<int32_t>(data.size()));
    qv_SplitShape* table = nullptr;
    int32_t count = 0;
    if (!qv_SplitShapeSubObjects(&shape, &table, &count)) state.SkipWithError("split failed");
    // Both releases count in the time here, whereas BM_SplitLarge pauses the clock for the table.
    // The source shape goes first, as in BM_VenueSet.
    qv_ReleaseOldShape(&shape);
    qv_ReleaseSplitShapesTab(table, count);
  }
}
BENCHMARK(BM_ReadAndSplitLarge)->Unit(benchmark::kMillisecond);

void BM_DecodePeer(benchmark::State& state) {
  const std::vector<uint8_t>& data = largeShape(true);
  std::vector<uint32_t> words(data.size() / 4);
  for (auto _ : state) {
    for (size_t i = 0; i < words.size(); ++i) {
      const uint8_t* b = &data[4 * i];
      // Puts the most significant byte first: the bytes 00 00 75 30 become 30,000. Up to three
      // bytes left over at the end of the data are not converted.
      words[i] = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    }
    benchmark::DoNotOptimize(words.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_DecodePeer)->Unit(benchmark::kMillisecond);

// 200 shapes as a venue might hold them: tree clusters, rocks, huts, fences and a few large pieces.
const std::vector<std::vector<uint8_t>>& venueSet() {
  static std::vector<std::vector<uint8_t>> set;
  if (!set.empty()) return set;
  startEngine();
  for (int s = 0; s < 200; ++s) {
    Mesh m;
    uint32_t flags = kShapeDataCompressedDots;
    if (s < 60) {  // a cluster of tree sprites
      // Cluster sizes run from 1 to 12 and repeat, so every twelfth shape, starting with the
      // first, is a single tree.
      const int trees = 1 + s % 12;
      for (int t = 0; t < trees; ++t) m.sprite(gComposite, m.dot(3.0f * t, 2.0f * (t % 3), 3.0f + t % 2), 3, 6);
      if (trees == 1) flags = 0;  // one dot: every axis flat
    } else if (s < 120) {  // a smooth rock
      // Varies the width from 9 to 12 cells with 7 rows, so a rock has between 80 and 104 dots.
      m.smoothGrid(9 + s % 4, 7, 4.0f, 0, 0, kTextured);
    } else if (s < 170) {  // a hut of boxes in sub-objects
      m.box(0, 0, 0, 6, 4, 3, kPlain);
      m.sub("walls", -1);
      m.box(-0.5f, -0.5f, 3, 6.5f, 4.5f, 3.4f, kColour);
      m.sub("roof", 0);
      m.box(2.5f, -0.1f, 0, 3.5f, 0.1f, 2, kTextured);
      m.sub("door", 0);
    } else if (s < 190) {  // a fence of posts and boards
      // Fifty boxes of 8 dots and 6 faces give 400 dots and 300 primitives, all without
      // sub-objects.
      for (int k = 0; k < 50; ++k) m.box(2.0f * k, 0, 0, 2.0f * k + 0.2f, 0.2f, 1.2f, kTextured);
    } else {  // a large smooth piece: a grandstand or the backdrop
      // 61 * 46 = 2,806 dots and 5,400 triangles, within the 30,000 and 10,000 allowed for one
      // shape.
      m.smoothGrid(60, 45, 200.0f, 0, 0, kTextured);
    }
    set.push_back(m.write(flags));
  }
  return set;
}

void BM_VenueSet(benchmark::State& state) {
  const auto& set = venueSet();
  int64_t dots = 0;
  for (auto _ : state) {
    // Restarted in every round, so the counter shows the dots of one pass through the set and does
    // not grow with the number of iterations.
    dots = 0;
    for (const auto& data : set) {
      qv_OldShape shape;
      MakeShapeFromData(&shape, data.data(), static_cast<int32_t>(data.size()));
      qv_SplitShape* table = nullptr;
      int32_t count = 0;
      if (!qv_SplitShapeSubObjects(&shape, &table, &count)) state.SkipWithError("split failed");
      // Has to be read before the shape is released on the next line. The split shapes are created
      // after that release, so they must not depend on the source shape.
      dots += shape.dotCount;
      qv_ReleaseOldShape(&shape);
      for (int32_t i = 0; i < count; ++i)
        if (!qv_NewSplitShape(&table[i])) state.SkipWithError("creation failed");
      // Undoes the creation of every shape before the table that holds their records is released.
      // All shapes split from one source exist at the same time until this point.
      for (int32_t i = 0; i < count; ++i) qv_ReleaseShape(&table[i].shape);
      qv_ReleaseSplitShapesTab(table, count);
    }
  }
  state.counters["dots"] = static_cast<double>(dots);
}
BENCHMARK(BM_VenueSet)->Unit(benchmark::kMillisecond);

}  // namespace
