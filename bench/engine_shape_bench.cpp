// Shape preparation on the CPU: per-vertex texture coordinates and smooth normals of a 30,000-dot
// mesh, and the ear-clipping tesselator on concave polygons, each beside a plain peer.
//   BM_VertexUVs            qv_CalcShapeVertexUVs (tolerance 1.0) of a textured grid of 30,000 dots
//   BM_VertexUVsPeer        a plain per-corner copy of the same dots with planar u, v (no merging)
//   BM_SmoothNormals        qv_CalcShapeSmoothNormals of the same grid
//   BM_SmoothNormalsPeer    plain accumulation of face normals per dot, then normalising
//   BM_Tesselate/n          ear clipping of an n-corner star (concave)
//   BM_FanPeer/n            a fan of the same polygon (what a convex polygon costs)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/smoothing.h"
#include "engine/scene/tesselator.h"

namespace {

constexpr int kGrid = 173;  // 173 x 173 = 29,929 dots

// Runs the set-up once, however many benchmarks call it. The engine's limits are passed before
// qv_InitQARV, and material 1, which the grid's triangles name, is defined here.
void startEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  qv_AppPrefsRecord prefs;
  // The grid has 172 * 172 * 2 = 59,168 triangles. Even if each corner needed a dot of its own,
  // that would be 177,504 dots, which this limit still holds.
  prefs.maxShapeDots = 200000;
  prefs.maxShapePrims = 200000;
  prefs.collisionBufferSize = 0;
  prefs.rendererKind = qv_kRendererOpenGL;
  qv_SetAppPrefs(&prefs);
  qv_InitQARV();
  const uint8_t white[4] = {255, 255, 255, 255};
  qv_NewMaterial(1);
  qv_DefineMaterial(1, 0, white, white, white, white, "grid");
}

// A gently curved grid of textured triangles; the texture repeats every 8 cells, so dots on the
// seams get a copy of their own.
struct Grid {
  std::vector<qv_Dot> dots;
  std::vector<qv_Prim> prims;
  int32_t triangles = 0;
  Grid() {
    for (int y = 0; y < kGrid; ++y)
      for (int x = 0; x < kGrid; ++x)
        dots.push_back({static_cast<float>(x), static_cast<float>(y),
                        static_cast<float>(std::sin(x * 0.1) * std::cos(y * 0.1)), 0, 0});
    // The end marker, not a point of the mesh. It counts in dots.size(), so code that wants the
    // number of dots must subtract one.
    dots.push_back({1.8e38f, 0, 0, 0, 0});
    auto at = [](int x, int y) { return y * kGrid + x; };
    // Gives the left or lower texture coordinate of a cell. The far side is this plus 32, not the
    // value of the next cell: cell 7 runs from 224 to 256, while cell 8 starts again at 0. The
    // dots between them therefore carry two different coordinates, which makes the seam.
    auto uv = [](int c) { return (c % 8) * 32; };
    for (int y = 0; y + 1 < kGrid; ++y)
      for (int x = 0; x + 1 < kGrid; ++x) {
        const int32_t a = at(x, y), b = at(x + 1, y), c = at(x + 1, y + 1), d = at(x, y + 1);
        const int32_t u0 = uv(x), u1 = uv(x) + 32, v0 = uv(y), v1 = uv(y) + 32;
        prims.insert(prims.end(), {qv_TexTri, 3, 1, u0, u1, u1, v0, v0, v1, a, b, c, -1});
        prims.insert(prims.end(), {qv_TexTri, 3, 1, u0, u1, u0, v0, v1, v1, a, c, d, -1});
        triangles += 2;
      }
    prims.push_back(kPrimStreamEnd);
  }
};

// Built on first use and shared. It is handed out as const, and the engine benchmarks work on
// copies from freshShape.
const Grid& grid() {
  static Grid g;
  return g;
}

// A shape record on fresh C-heap copies of the grid.
qv_Shape freshShape(uint8_t flags) {
  const Grid& g = grid();
  qv_Shape shape{};
  // The record is filled in by hand, so its state is set to created without going through the
  // engine's creation calls.
  shape.state = kShapeCreated;
  shape.flags = flags;
  // Leaves out the end marker, although the copy below includes it.
  shape.dotCount = static_cast<int32_t>(g.dots.size()) - 1;
  shape.primCount = g.triangles;
  shape.dots = static_cast<qv_Dot*>(std::malloc(g.dots.size() * sizeof(qv_Dot)));
  std::memcpy(shape.dots, g.dots.data(), g.dots.size() * sizeof(qv_Dot));
  shape.prims = static_cast<qv_Prim*>(std::malloc(g.prims.size() * sizeof(qv_Prim)));
  std::memcpy(shape.prims, g.prims.data(), g.prims.size() * sizeof(qv_Prim));
  return shape;
}

void BM_VertexUVs(benchmark::State& state) {
  startEngine();
  for (auto _ : state) {
    // Each round needs an unprocessed mesh, since the previous one has been processed and
    // released. Copying and releasing are kept out of the time, so only the engine call is
    // measured.
    state.PauseTiming();
    qv_Shape shape = freshShape(0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(qv_CalcShapeVertexUVs(&shape, 1.0f));
    state.PauseTiming();
    if (gErrorCode) state.SkipWithError("vertex UVs failed");
    qv_ReleaseShape(&shape);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VertexUVs)->Unit(benchmark::kMillisecond);

void BM_VertexUVsPeer(benchmark::State& state) {
  const Grid& g = grid();
  std::vector<qv_Dot> out(static_cast<size_t>(g.triangles) * 3 + 1);
  for (auto _ : state) {
    size_t n = 0;
    // A record is 13 words long because the grid holds nothing but triangles; another primitive
    // type would break this step. Within a record u starts at word 3, v at word 6 and the dot
    // numbers at word 9.
    for (const qv_Prim* p = g.prims.data(); *p != kPrimStreamEnd; p += 13)
      for (int k = 0; k < 3; ++k) {
        qv_Dot d = g.dots[p[9 + k]];
        d.u = static_cast<float>(p[3 + k]);
        d.v = static_cast<float>(p[6 + k]);
        out[n++] = d;
      }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_VertexUVsPeer)->Unit(benchmark::kMillisecond);

void BM_SmoothNormals(benchmark::State& state) {
  startEngine();
  // One entry per triangle, all with the same group number.
  std::vector<int32_t> groups(static_cast<size_t>(grid().triangles), 0);
  for (auto _ : state) {
    state.PauseTiming();
    qv_Shape shape = freshShape(kShapeSmooth);
    state.ResumeTiming();
    benchmark::DoNotOptimize(qv_CalcShapeSmoothNormals(&shape, groups.data()));
    state.PauseTiming();
    if (gErrorCode) state.SkipWithError("smoothing failed");
    qv_ReleaseShape(&shape);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SmoothNormals)->Unit(benchmark::kMillisecond);

void BM_SmoothNormalsPeer(benchmark::State& state) {
  const Grid& g = grid();
  std::vector<float> sum(g.dots.size() * 3);
  std::vector<int32_t> count(g.dots.size());
  for (auto _ : state) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    std::fill(count.begin(), count.end(), 0);
    for (const qv_Prim* p = g.prims.data(); *p != kPrimStreamEnd; p += 13) {
      const qv_Dot &a = g.dots[p[9]], &b = g.dots[p[10]], &c = g.dots[p[11]];
      // Takes the cross product of the edges from b to c and from b to a. For a flat cell with a =
      // (0, 0), b = (1, 0) and c = (1, 1) this gives (0, 0, 1), pointing up.
      const float ex = c.x - b.x, ey = c.y - b.y, ez = c.z - b.z, fx = a.x - b.x, fy = a.y - b.y, fz = a.z - b.z;
      float n[3] = {ey * fz - ez * fy, ez * fx - ex * fz, ex * fy - ey * fx};
      const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // The length cannot be zero here: cells are one unit apart in x and y, so the z part is 1
      // before scaling. Scaling before the sum gives each triangle equal weight, whatever its
      // area.
      for (float& x : n) x /= l;
      for (int k = 0; k < 3; ++k) {
        const int32_t dot = p[9 + k];
        for (int j = 0; j < 3; ++j) sum[dot * 3 + j] += n[j];
        ++count[dot];
      }
    }
    // Stops one short of the end, because the last entry belongs to the end marker.
    for (size_t i = 0; i + 1 < g.dots.size(); ++i) {
      float* n = &sum[i * 3];
      const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (l > 0)
        for (int j = 0; j < 3; ++j) n[j] /= l;
    }
    benchmark::DoNotOptimize(sum.data());
  }
}
BENCHMARK(BM_SmoothNormalsPeer)->Unit(benchmark::kMillisecond);

int64_t gTriangleCount = 0;
// The callback receives three numbers and no context pointer, so the count has to be kept in a
// global.
void countTriangle(int32_t, int32_t, int32_t) { ++gTriangleCount; }

// Makes four floats per corner, with the last two zero, in clockwise order because the angle is
// negative. Radii alternate between 100 and 40: for n = 8, corner 0 is (100, 0) and corner 1 about
// (28.3, -28.3). An even n keeps the alternation intact where the outline closes.
std::vector<float> starPoints(int n) {
  std::vector<float> points;
  for (int i = 0; i < n; ++i) {
    const double angle = -2 * M_PI * i / n;
    const double r = (i % 2) ? 40.0 : 100.0;
    points.insert(points.end(), {static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)), 0, 0});
  }
  return points;
}

void BM_Tesselate(benchmark::State& state) {
  startEngine();
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> points = starPoints(n);
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[i] = i;
  qv_SetTesselatorCallback(countTriangle);
  for (auto _ : state) {
    // The winding check and the tesselation take no arguments: they work on the polygon loaded
    // here, so it must be loaded first, and again in each round.
    qv_InitTesselatorNotIndexed(n, points.data(), order.data());
    qv_CheckTesselatorWinding();
    qv_Tesselate();
  }
  if (gErrorCode) state.SkipWithError("tesselation failed");
  // The total over all rounds divided by their number. A simple polygon of n corners splits into n
  // - 2 triangles, so 6, 62 and 254 are the figures to compare with. The total is cleared
  // afterwards so the next size starts from zero.
  state.counters["triangles"] = static_cast<double>(gTriangleCount) / static_cast<double>(state.iterations());
  gTriangleCount = 0;
}
BENCHMARK(BM_Tesselate)->Arg(8)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_FanPeer(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // A fan has n - 2 triangles: for n = 8 they run from (0, 1, 2) to (0, 6, 7) and fill 18 entries.
  std::vector<int32_t> indices(static_cast<size_t>(3 * (n - 2)));
  for (auto _ : state) {
    size_t k = 0;
    for (int i = 1; i + 1 < n; ++i) {
      indices[k++] = 0;
      indices[k++] = i;
      indices[k++] = i + 1;
    }
    benchmark::DoNotOptimize(indices.data());
  }
}
BENCHMARK(BM_FanPeer)->Arg(8)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
