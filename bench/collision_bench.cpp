// The race world's collision on a venue-sized scene (300 closed meshes of 100 to 997 triangles over a
// 16384-unit square): the hull search of a 26-point sled and a segment query against a loop over the
// same triangles, and building the box trees against a plain median-split tree of the same triangles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/scene/shape.h"
#include "game/racer/game_object.h"
#include "game/world/collision_hull.h"
#include "game/world/collision_mesh.h"
#include "game/world/collision_queries.h"
#include "game/world/collision_tree.h"
#include "game/world/pose_transform.h"
#include "platform/random.h"

namespace {

// Times collision work against one shared scene, which scene() builds on its first call, outside
// the timed loops. The meshes go through the game's builder and are linked into gCollisionObjects
// before the box trees are built over them. The game's queries are compared with plain loops that
// walk the object list directly. Both hull benchmarks move the same racer between iterations with
// the clock stopped. The tree-building benchmark sets the scene's trees aside and puts them back,
// so the queries still have them afterwards.
constexpr float kVenue = 16384.0f;

// Keeps each blob's centre and radius under one index, so placements and segments can aim at a
// known mesh. The racer holds pointers to body and to the hull's storage, so after build() the
// object must stay at one address and hull must not be resized.
struct Scene {
  std::vector<Vector3> centres;
  std::vector<float> radii;
  DynamicOrientedPositionObject body;
  GameObject racer;
  std::vector<HullPoint> hull;
  platform::GameRandom random{7};

  // A draw of 0 gives lo and 32767 gives hi. The seed is fixed, so the meshes repeat from run to
  // run, but placeRacer() and segments() go on drawing from the same sequence.
  float uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(random.next()) / 32767.0f; }

  // A closed ellipsoid of about n triangles.
  std::vector<CollisionTriangle> blob(const Vector3& c, float r, int n) {
    // Each grid cell yields two triangles, so rings is the root of n / 2 and segments follows from
    // it: n = 100 gives 7 rings, 7 segments and 98 triangles. The minimums of 2 and 3 keep a small
    // n from giving a shape without volume.
    const int rings = std::max(2, static_cast<int>(std::sqrt(n / 2.0f)));
    const int segments = std::max(3, n / (2 * rings));
    std::vector<CollisionTriangle> out;
    auto at = [&](int ring, int seg) {
      const float theta = 3.14159265f * static_cast<float>(ring) / static_cast<float>(rings);
      const float phi = 6.2831853f * static_cast<float>(seg) / static_cast<float>(segments);
      return Vector3{c.x + r * std::sin(theta) * std::cos(phi), c.y + 0.8f * r * std::sin(theta) * std::sin(phi),
                     c.z + 0.6f * r * std::cos(theta)};
    };
    for (int ring = 0; ring < rings; ++ring) {
      for (int seg = 0; seg < segments; ++seg) {
        // a and d lie on this ring, b and e on the next. On ring 0 both a and d are the pole, so
        // the second triangle of those cells has no area.
        const Vector3 a = at(ring, seg), b = at(ring + 1, seg), d = at(ring, seg + 1), e = at(ring + 1, seg + 1);
        out.push_back(CollisionTriangle{{a.x, a.y, a.z}, {b.x, b.y, b.z}, {e.x, e.y, e.z}});
        // The cap is tested between the two halves of a cell as well, so the list cannot go past
        // kMaxMeshTriangles.
        if (static_cast<int>(out.size()) < kMaxMeshTriangles) {
          out.push_back(CollisionTriangle{{a.x, a.y, a.z}, {e.x, e.y, e.z}, {d.x, d.y, d.z}});
        }
        if (static_cast<int>(out.size()) >= kMaxMeshTriangles) return out;
      }
    }
    return out;
  }

  void build() {
    for (int i = 0; i < 300; ++i) {
      const Vector3 c{uniform(0, kVenue), uniform(0, kVenue), uniform(0, 600)};
      const float r = uniform(100, 600);
      // The remainder is 0 to 897, so the size asked for runs from 100 to 997.
      std::vector<CollisionTriangle> tris = blob(c, r, 100 + random.next() % 898);
      // Through the builder, as the game makes them.
      std::vector<qv_Dot> dots;
      std::vector<int32_t> words;
      for (const CollisionTriangle& t : tris) {
        // Corners are not shared: triangle k brings its own dots 3k, 3k + 1 and 3k + 2, and its
        // words refer to them by index.
        const int32_t first = static_cast<int32_t>(dots.size());
        for (const float* p : {t.a, t.b, t.c}) dots.push_back(qv_Dot{p[0], p[1], p[2], 0, 0});
        words.insert(words.end(), {0x5303, 3, 1, first, first + 1, first + 2, -1});
      }
      // One extra dot ends the dot array and -2 ends the words. The dot count passed below leaves
      // the extra dot out, while the word count includes the -2.
      dots.push_back(qv_Dot{1.8e38f, 0, 0, 0, 0});
      words.push_back(-2);
      MeshSource source{dots.data(), static_cast<int32_t>(dots.size()) - 1, words.data(), static_cast<int32_t>(words.size())};
      CollisionObject* object = coBuildMeshFromSource(nullptr, source, 1);
      // The racer's collisionMask and the mask of the segment query name this same layer.
      object->classFlags = CO_LAYER_B;
      coLinkObject(object);
      centres.push_back(c);
      radii.push_back(r);
    }
    hull.resize(26);
    for (int i = 0; i < 26; ++i) {
      hull[i].local = Vector3{uniform(-60, 60), uniform(-150, 170), uniform(-35, 80)};
    }
    racer.body = &body;
    racer.sim.hullPoints = hull.data();
    racer.sim.hullPointCount = 26;
    racer.collisionMask = CO_LAYER_B;
    // Comes after the loop, so that the meshes are already linked when the trees are built.
    coBuildRecursiveBoundingBoxes();
  }

  // The sled moved 25 units toward the surface of blob i from just outside it.
  void placeRacer(int i) {
    const Vector3 c = centres[static_cast<size_t>(i)];
    const float r = radii[static_cast<size_t>(i)];
    // The start is 60 units short of the blob's low-x tip and the end 10 units past it: with c.x =
    // 1000 and r = 200 the body goes from x = 740 to x = 810.
    body.position = Vector3{c.x - r - 60, c.y, c.z};
    body.setAngles(uniform(-3, 3), 0, 0);
    TransformHullPoints(&racer);
    body.previousPosition = body.position;
    body.previousOrientation.copy(body);
    body.position = Vector3{c.x - r + 10, c.y, c.z};
    // Order matters here: the points of the start pose become the previous ones, then the second
    // transform fills in the current ones, so each hull point has a path to test.
    SwapHullPointBuffers(&racer);
    TransformHullPoints(&racer);
    UpdatePlayerCollisionArea(&racer);
  }

  ~Scene() {
    coFreeAllObjects();
    coRemoveRecursiveBoundingBoxes();
    releaseNearbyList(&racer);
  }
};

// Built on first use and kept until the program exits, when ~Scene releases the collision objects,
// the trees and the racer's list.
Scene& scene() {
  static std::unique_ptr<Scene> s = [] {
    auto made = std::make_unique<Scene>();
    made->build();
    return made;
  }();
  return *s;
}

// Adapts a stored triangle to the game's segment test and drops the normal and the near flag.
// Callers read the fraction only after a true result.
bool cross(const Vector3& p0, const Vector3& p1, const CollisionTriangle& t, float* fraction) {
  Vector3 normal;
  bool near = false;
  return coSegmentCrossesTriangle(p0, p1, Vector3{t.a[0], t.a[1], t.a[2]}, Vector3{t.b[0], t.b[1], t.b[2]},
                                  Vector3{t.c[0], t.c[1], t.c[2]}, &normal, fraction, &near);
}

void BM_CollideRacerHull(benchmark::State& state) {
  Scene& s = scene();
  int i = 0, hits = 0;
  for (auto _ : state) {
    // Placing the sled transforms the hull twice, so the clock is stopped to leave only the search
    // in the figure.
    state.PauseTiming();
    s.placeRacer(i++ % 300);
    state.ResumeTiming();
    Vector3 normal;
    int32_t point, kind;
    uint8_t near, fromSelf;
    float fraction;
    GameObject* other;
    hits += CollideRacerHull(&s.racer, &normal, &point, &near, &fromSelf, &fraction, &other, &kind, 1) ? 1 : 0;
  }
  // The share of searches that found a contact, which shows whether the timing is mostly of hits
  // or of misses.
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CollideRacerHull);

void BM_BruteForceHull(benchmark::State& state) {
  Scene& s = scene();
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.placeRacer(i++ % 300);
    state.ResumeTiming();
    // Each mesh is tested in full for each hull point, with no box to rule it out: a mesh of 500
    // triangles costs 26 * 500 = 13,000 tests.
    float nearest = 10.5f;
    for (CollisionObject* o = gCollisionObjects; o != nullptr; o = o->next) {
      for (const HullPoint& p : s.hull) {
        for (int32_t k = 0; k < o->triangleCount; ++k) {
          float f;
          if (cross(p.previous, p.current, o->triangles[k], &f) && f <= nearest) nearest = f;
        }
      }
    }
    benchmark::DoNotOptimize(nearest);
  }
}
BENCHMARK(BM_BruteForceHull);

std::vector<std::pair<Vector3, Vector3>> segments() {
  Scene& s = scene();
  std::vector<std::pair<Vector3, Vector3>> out;
  for (int i = 0; i < 300; ++i) {
    const Vector3 c = s.centres[static_cast<size_t>(i)];
    // The segment starts beyond the largest radius of 600 and is aimed close to the centre: where
    // it reaches c.x it is at most about 5 units off in y and 2.4 in z. The y offsets are new
    // draws on each call.
    out.push_back({Vector3{c.x - 2000, c.y + s.uniform(-100, 100), c.z + 50}, Vector3{c.x + 100, c.y, c.z}});
  }
  return out;
}

void BM_CollideSegmentWithObjects(benchmark::State& state) {
  scene();
  const auto list = segments();
  size_t i = 0;
  for (auto _ : state) {
    const auto& seg = list[i++ % list.size()];
    float fraction;
    Vector3 normal;
    GameObject* racer;
    benchmark::DoNotOptimize(
        CollideSegmentWithObjects(seg.first, seg.second, 1, 1, 0, 0, CO_LAYER_B, nullptr, 0, &fraction, &normal, &racer));
  }
}
BENCHMARK(BM_CollideSegmentWithObjects);

void BM_BruteForceSegment(benchmark::State& state) {
  scene();
  const auto list = segments();
  size_t i = 0;
  for (auto _ : state) {
    const auto& seg = list[i++ % list.size()];
    float nearest = 1.5f;
    for (CollisionObject* o = gCollisionObjects; o != nullptr; o = o->next) {
      for (int32_t k = 0; k < o->triangleCount; ++k) {
        float f;
        if (cross(seg.first, seg.second, o->triangles[k], &f) && f < nearest) nearest = f;
      }
    }
    benchmark::DoNotOptimize(nearest);
  }
}
BENCHMARK(BM_BruteForceSegment);

void BM_BuildBoxTrees(benchmark::State& state) {
  scene();
  CollisionBoxNode* const roots = gCollisionRoots;
  TriangleListBuffers saved = gTriangleListBuffers;
  // With the globals emptied, each pass builds from nothing and the removal below frees only that
  // pass's trees, not the scene's.
  gCollisionRoots = nullptr;
  gTriangleListBuffers = TriangleListBuffers{};
  for (auto _ : state) {
    coBuildRecursiveBoundingBoxes();
    state.PauseTiming();
    coRemoveRecursiveBoundingBoxes();
    state.ResumeTiming();
  }
  gCollisionRoots = roots;
  gTriangleListBuffers = saved;
}
BENCHMARK(BM_BuildBoxTrees)->Unit(benchmark::kMillisecond);

// A plain tree over the same triangles: split at the median centre on the longest axis until 10.
struct MedianNode {
  float box[6];
  std::unique_ptr<MedianNode> low, high;
  // Filled only in a leaf, where low and high stay null. The triangles belong to the collision
  // objects, which must outlive the tree.
  std::vector<const CollisionTriangle*> leaf;
};

std::unique_ptr<MedianNode> medianTree(std::vector<const CollisionTriangle*> tris, int depth) {
  auto node = std::make_unique<MedianNode>();
  // The box grows from the first triangle, so the list must not be empty. A split keeps to this,
  // as 11 or more triangles leave at least 5 on each side.
  coTriangleBox(*tris[0], node->box);
  for (const CollisionTriangle* t : tris) {
    float b[6];
    coTriangleBox(*t, b);
    for (int axis = 0; axis < 3; ++axis) {
      nodeBoxMax(node->box, axis) = std::max(nodeBoxMax(node->box, axis), nodeBoxMax(b, axis));
      nodeBoxMin(node->box, axis) = std::min(nodeBoxMin(node->box, axis), nodeBoxMin(b, axis));
    }
  }
  // A mesh of 98 triangles splits into 49, then 24 and 25, then 12 or 13, and ends at depth 4 in
  // leaves of 6 or 7. The depth limit is a second stop for the recursion.
  if (tris.size() <= 10 || depth > 24) {
    node->leaf = std::move(tris);
    return node;
  }
  int axis = 0;
  float extent = -1;
  for (int a = 0; a < 3; ++a) {
    const float e = nodeBoxMax(node->box, a) - nodeBoxMin(node->box, a);
    if (e > extent) {
      extent = e;
      axis = a;
    }
  }
  // The sum of the corners stands in for the centre: dividing by three would not change the order.
  auto centre = [axis](const CollisionTriangle* t) { return t->a[axis] + t->b[axis] + t->c[axis]; };
  const size_t half = tris.size() / 2;
  // Only the split around the middle is needed, so a full sort is avoided. Triangles with equal
  // centres may land on either side.
  std::nth_element(tris.begin(), tris.begin() + static_cast<long>(half), tris.end(),
                   [&](const CollisionTriangle* x, const CollisionTriangle* y) { return centre(x) < centre(y); });
  node->low = medianTree(std::vector<const CollisionTriangle*>(tris.begin(), tris.begin() + static_cast<long>(half)), depth + 1);
  node->high = medianTree(std::vector<const CollisionTriangle*>(tris.begin() + static_cast<long>(half), tris.end()), depth + 1);
  return node;
}

void BM_BuildMedianSplitTrees(benchmark::State& state) {
  scene();
  for (auto _ : state) {
    std::vector<std::unique_ptr<MedianNode>> trees;
    for (CollisionObject* o = gCollisionObjects; o != nullptr; o = o->next) {
      std::vector<const CollisionTriangle*> tris;
      for (int32_t k = 0; k < o->triangleCount; ++k) tris.push_back(&o->triangles[k]);
      trees.push_back(medianTree(std::move(tris), 0));
    }
    benchmark::DoNotOptimize(trees.data());
  }
}
BENCHMARK(BM_BuildMedianSplitTrees)->Unit(benchmark::kMillisecond);

}  // namespace

