// Per-frame pose blending of an animated instance of 2,000 vertices, beside a plain peer.
//   BM_BlendPoseVertices   anim_BlendPoseVertices: eight baked poses, trilinear weights, then the shape's
//                          dots through the dot map
//   BM_WeightedSumPeer     the same weighted sum written as a plain loop over the eight poses into a
//                          vertex array (no dot map)
//   BM_UpdateShapeDots     the dot-map copy alone (the part of the blend the peer does not do)
//   BM_PlayPoseTrack       anim_PlayPoseTrack between two keys (two poses, linear)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/base/quit.h"
#include "engine/scene/anim_instance.h"
#include "engine/scene/prim.h"

namespace {

// Times pose blending on one rig that is built on first use and then kept for the rest of the
// program. The four benchmarks share it, and those that call the engine write to the same
// instance, so its dots hold whatever the last call left. The blend and its peer use the same
// baked poses, corners and weights, which makes their gap the cost of the engine's own path. Rates
// are reported in vertices, not calls.
constexpr int kVertices = 2000;
constexpr int kPoses = 8;

struct Rig {
  anim_Skeleton* skeleton = nullptr;
  anim_Model* model = nullptr;
  anim_AnimatedInstance instance;
};

// The order of the steps matters: the limits are set before the engine starts, the skeleton exists
// before the model that takes it, and the vertices and the triangle stream are complete before the
// instance is made from them.
Rig& rig() {
  static Rig* built = [] {
    qv_AppPrefsRecord prefs;
    prefs.collisionBufferSize = 0;
    prefs.maxShapeDots = 30000;  // the game's limits
    prefs.maxShapePrims = 10000;
    prefs.rendererKind = qv_kRendererOpenGL;
    qv_SetAppPrefs(&prefs);
    qv_InitQARV();
    const uint8_t white[4] = {255, 255, 255, 255};
    qv_NewMaterial(1);
    qv_DefineMaterial(1, -1, white, white, white, white, "rig");
    auto* r = new Rig;
    r->skeleton = anim_SkeletonNew();
    anim_SkeletonAllocBones(r->skeleton, 1, true);
    anim_SkeletonDefineBone(r->skeleton, 0, "root", -1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0);
    anim_SkeletonAllocPoses(r->skeleton, kPoses, true);
    for (int p = 0; p < kPoses; ++p) {
      anim_PoseBone* pose = anim_PoseNew(1);
      // Ties the pose's single bone to the skeleton's bone 0 before the pose is handed over.
      pose[0].skeletonBone = &r->skeleton->bones[0];
      anim_SkeletonSetPose(r->skeleton, p, pose);
    }
    r->model = anim_ModelNew();
    anim_ModelInit(r->model, "rig", kVertices, kVertices / 3, r->skeleton);
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      // The top 24 bits divided by 65536 give 0 up to just under 256, so values run from -128 to
      // just under 128. The fixed seed repeats them on each run.
      return static_cast<float>(seed >> 8) / 65536.0f - 128.0f;
    };
    for (int v = 0; v < kVertices; ++v) anim_VertexTableSet(&r->model->vertexTable, v, next(), next(), next(), 0);
    std::vector<int32_t> stream;
    // Makes 666 triangles, the kVertices / 3 given to anim_ModelInit. The last one uses vertices
    // 1995 to 1997, so the final two vertices belong to no triangle.
    for (int t = 0; t + 2 < kVertices; t += 3) {
      const int32_t tri[] = {qv_TexTri, 3, 1, 0, 0, 0, 0, 0, 0, t, t + 1, t + 2, -1};
      stream.insert(stream.end(), tri, tri + 13);
    }
    stream.push_back(-2);
    r->model->primStream = new int32_t[stream.size()];
    std::memcpy(r->model->primStream, stream.data(), stream.size() * sizeof(int32_t));
    // The length is 666 * 13 + 1 = 8659 words. The 16-bit field holds 32767 at most, which limits
    // this layout to 2520 triangles if kVertices is raised.
    r->model->primStreamLength = static_cast<int16_t>(stream.size());
    try {
      anim_ModelInstance(&r->instance, r->model, 1);
    } catch (const QuitProgram& quit) {
      // No benchmark can run without the instance, so the engine's message is printed and the
      // program ends.
      std::fprintf(stderr, "engine_anim_bench: %s\n", quit.message().c_str());
      std::exit(1);
    }
    // Eight bakes of scattered positions stand in for the key poses.
    r->model->bakedPoses = static_cast<float (**)[3]>(std::calloc(kPoses, sizeof(float (*)[3])));
    r->model->bakedPoseCount = kPoses;
    r->model->ownsBakedPoses = 1;
    for (int p = 0; p < kPoses; ++p) {
      // Each bake holds one x, y, z triple per vertex, in the order of the vertex table.
      r->model->bakedPoses[p] = new float[kVertices][3];
      for (int v = 0; v < kVertices; ++v) {
        for (int c = 0; c < 3; ++c) r->model->bakedPoses[p][v][c] = next();
      }
    }
    return r;
  }();
  return *built;
}

// Corner k takes baked pose k. The peer goes through the same table, so both apply a given weight
// to the same pose.
const int16_t kCorners[8] = {0, 1, 2, 3, 4, 5, 6, 7};

void BM_BlendPoseVertices(benchmark::State& state) {
  Rig& r = rig();
  float e = 0.1f;
  for (auto _ : state) {
    anim_BlendPoseVertices(&r.instance, kCorners, e, 0.4f, 0.7f);
    // Sweeps the first weight input from 0.1 to about 0.9 and starts over, so the weights change
    // on each pass instead of staying constant.
    e = e < 0.9f ? e + 0.01f : 0.1f;
    benchmark::DoNotOptimize(r.instance.shape.dots);
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_BlendPoseVertices);

void BM_WeightedSumPeer(benchmark::State& state) {
  Rig& r = rig();
  std::vector<float> out(static_cast<size_t>(kVertices) * 3);
  float e = 0.1f;
  for (auto _ : state) {
    float w[8];
    // Worked out inside the timed loop, since the engine's blend also starts from the three inputs
    // and not from ready weights.
    anim_CornerWeights(e, 0.4f, 0.7f, w);
    for (int v = 0; v < kVertices; ++v) {
      for (int c = 0; c < 3; ++c) {
        float sum = 0.0f;
        // Eight products for each of 6000 coordinates, or 48,000 per iteration.
        for (int k = 0; k < 8; ++k) sum += w[k] * r.model->bakedPoses[kCorners[k]][v][c];
        out[static_cast<size_t>(v) * 3 + c] = sum;
      }
    }
    e = e < 0.9f ? e + 0.01f : 0.1f;
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_WeightedSumPeer);

void BM_UpdateShapeDots(benchmark::State& state) {
  Rig& r = rig();
  for (auto _ : state) {
    anim_UpdateShapeDots(&r.instance);
    benchmark::DoNotOptimize(r.instance.shape.dots);
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_UpdateShapeDots);

void BM_PlayPoseTrack(benchmark::State& state) {
  Rig& r = rig();
  const anim_PoseKey keys[2] = {{0.0f, 1, 0}, {1.0f, 1, 1}};
  float t = 0.0f;
  for (auto _ : state) {
    anim_PlayPoseTrack(&r.instance, keys, 2, t, 0);
    // The time is not wrapped here: after 77 steps it is about 1.001, past the second key, and
    // later calls pass ever larger times.
    t += 0.013f;
    benchmark::DoNotOptimize(r.instance.shape.dots);
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_PlayPoseTrack);

}  // namespace
