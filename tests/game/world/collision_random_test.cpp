// Randomized scenes (the game's generator, fixed seeds): hundreds of objects of random, thin,
// axis-aligned and degenerate triangles in both layers with disabled, soft and portal ones among them,
// and two racers' sleds. Every tree and grid query must equal a loop over all triangles: the same hit
// or miss, the same nearest fraction, and the same triangle, normal, point and racer wherever the
// nearest is unique.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "platform/random.h"
#include "engine/scene/instance.h"
#include "game/world/collision_queries.h"
#include "tests/game/world/collision_test_support.h"

namespace {

using namespace collision_testing;

// All draws of a test come from this one generator, so adding, removing or moving a draw changes
// everything generated after it, and with it the scene that a seed stands for.
class Scene {
 public:
  explicit Scene(uint32_t seed) : random_(seed) {}

  // A draw of 0 gives lo and 32767 gives hi; with lo -3 and hi 3, a draw of 16384 lands just above
  // 0.
  float uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(random_.next()) / 32767.0f; }
  // The remainder of one draw; n must not be 0.
  int below(int n) { return random_.next() % n; }
  Vector3 point(float lo, float hi) { return Vector3{uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)}; }

  // A triangle near `centre` of one of the kinds.
  Tri triangle(const Vector3& centre, float size) {
    // Corners lie within `size` of the centre on each axis. The braces fix the order of the draws
    // as x, y, z.
    auto near = [&] {
      return Vector3{centre.x + uniform(-size, size), centre.y + uniform(-size, size), centre.z + uniform(-size, size)};
    };
    Vector3 a = near(), b = near(), c = near();
    // Draws 3 to 5 reach the default, so about half of the triangles keep their three random
    // corners.
    switch (below(6)) {
      case 0:  // thin in x
        // Both corners stay within 0.5 of a.x, so the triangle is at most 1 unit wide in x while y
        // and z keep their full spread.
        b.x = a.x + uniform(-0.5f, 0.5f);
        c.x = a.x + uniform(-0.5f, 0.5f);
        break;
      case 1:  // axis-aligned: one plane of constant z, whole-number coordinates
        // `a` is rounded first because b and c take over its z; copying the unrounded value would
        // tilt the plane.
        a = Vector3{std::round(a.x), std::round(a.y), std::round(a.z)};
        b = Vector3{std::round(b.x), std::round(b.y), a.z};
        c = Vector3{std::round(c.x), std::round(c.y), a.z};
        break;
      case 2:  // degenerate: two corners equal or collinear
        if (below(2) == 0) {
          c = b;
        } else {
          c = Vector3{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
        }
        break;
      default:
        break;
    }
    return tri(a, b, c);
  }

  // Triangle centres spread by `size` and corners by a further 0.3 of it, so a mesh of size 200
  // can reach 260 from its centre on an axis.
  std::vector<Tri> mesh(const Vector3& centre, int n, float size) {
    std::vector<Tri> out;
    for (int i = 0; i < n; ++i) {
      const Vector3 c{centre.x + uniform(-size, size), centre.y + uniform(-size, size), centre.z + uniform(-size, size)};
      out.push_back(triangle(c, size * 0.3f));
    }
    return out;
  }

  // Chances in twentieths: 11 for layer B alone, 3 for layer A alone, and one for each remaining
  // combination. A draw of 19 gives an object with no flags at all.
  uint32_t objectClass() {
    const int r = below(20);
    if (r < 11) return CO_LAYER_B;
    if (r < 14) return CO_LAYER_A;
    if (r < 15) return CO_LAYER_B | CO_GROUND;
    if (r < 16) return CO_LAYER_B | CO_DISABLED;
    if (r < 17) return CO_LAYER_B | CO_SOFT;
    if (r < 18) return CO_LAYER_B | CO_PORTAL_TO_A;
    if (r < 19) return CO_LAYER_A | CO_LAYER_B;
    return 0;
  }

 private:
  platform::GameRandom random_;
};

// The nearest of a loop over triangles: fraction, how many triangles share it, and the first's data.
struct Nearest {
  bool hit = false;
  // Never compared while `hit` is false: the first offer is taken whatever its fraction.
  float fraction = 1.5f;
  int ties = 0;
  Vector3 normal;
  const void* owner = nullptr;
  int32_t point = -1;
  // Equality is exact, and a tie keeps the earlier data. Offers of 0.5, 0.5 and 0.3 end with ties
  // 1 and the data of the third, because a nearer hit restarts the count.
  void offer(float f, const Vector3& n, const void* o, int32_t p = -1) {
    if (!hit || f < fraction) {
      hit = true;
      fraction = f;
      ties = 1;
      normal = n;
      owner = o;
      point = p;
    } else if (f == fraction) {
      ++ties;
    }
  }
};

// Positions need the body's origin subtracted before the rotation. Normals go back with toWorld
// alone, since a direction has no origin.
Vector3 toFrame(DynamicOrientedPositionObject& body, const Vector3& p) {
  Vector3 v{p.x - body.position.x, p.y - body.position.y, p.z - body.position.z};
  body.toLocal(v);
  return v;
}

// The crossing itself comes from the game's own routine, so the loops check which triangles are
// found and chosen, not that arithmetic. Callers read the outputs only after a true result; the
// near flag is dropped.
bool cross(const Vector3& p0, const Vector3& p1, const Tri& t, Vector3* normal, float* fraction) {
  bool near = false;
  return coSegmentCrossesTriangle(p0, p1, triangleCorner(t, 0), triangleCorner(t, 1), triangleCorner(t, 2), normal,
                                  fraction, &near);
}

// An axis-aligned box of points, for the loops over triangles to pass over objects that a segment
// cannot reach: a crossing lies on the segment and in the triangle, so in both boxes. The margin
// keeps a crossing that rounding puts a hair outside a flat or degenerate triangle.
struct Box {
  // Starts inside out, so that the first point added sets both ends and a box without points
  // overlaps nothing.
  Vector3 lo{1e30f, 1e30f, 1e30f};
  Vector3 hi{-1e30f, -1e30f, -1e30f};
  void add(const Vector3& p) {
    lo = Vector3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = Vector3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // Gaps of up to kMargin still count: a box ending at x 10 overlaps one starting at 11, but not
  // one starting at 11.5. Passing too many objects costs only time; passing too few would lose
  // expected hits.
  bool overlaps(const Box& o) const {
    constexpr float kMargin = 1.0f;
    return lo.x <= o.hi.x + kMargin && o.lo.x <= hi.x + kMargin && lo.y <= o.hi.y + kMargin &&
           o.lo.y <= hi.y + kMargin && lo.z <= o.hi.z + kMargin && o.lo.z <= hi.z + kMargin;
  }
};

Box segmentBox(const Vector3& p0, const Vector3& p1) {
  Box box;
  box.add(p0);
  box.add(p1);
  return box;
}

// Each object's box of its triangles' corners (in its own frame: a sled's is not used).
std::map<const CollisionObject*, Box> objectBoxes() {
  std::map<const CollisionObject*, Box> boxes;
  for (CollisionObject* o = gCollisionObjects; o != nullptr; o = o->next) {
    // The entry is made even for an object without triangles, so the later boxes.at() finds every
    // object that was linked when this ran. Objects linked afterwards would make it throw.
    Box& box = boxes[o];
    for (int32_t k = 0; k < o->triangleCount; ++k) {
      for (int corner = 0; corner < 3; ++corner) box.add(triangleCorner(o->triangles[k], corner));
    }
  }
  return boxes;
}

class CollisionRandom : public ::testing::TestWithParam<uint32_t> {
 protected:
  // As a member it is built before SetUp and destroyed after TearDown, so the tables last through
  // the whole test.
  MathTables math_;
  // The object list and the trees are globals, so each test starts and ends with them emptied. The
  // reset also installs the hook that fills reportedContacts(), which the hull checks read.
  void SetUp() override { resetCollisionWorld(); }
  void TearDown() override { resetCollisionWorld(); }
};

TEST_P(CollisionRandom, TreeQueriesEqualBruteForce) {
  Scene scene(GetParam());
  constexpr float kWorld = 3000.0f;
  std::vector<Vector3> centres;
  for (int i = 0; i < 300; ++i) {
    // About a quarter of the objects may have up to 300 triangles, the others at most 40, so large
    // and small trees are mixed.
    const int n = scene.below(4) == 0 ? 1 + scene.below(300) : 1 + scene.below(40);
    centres.push_back(scene.point(0, kWorld));
    makeObject(scene.mesh(centres.back(), n, scene.uniform(5, 200)), scene.objectClass());
  }
  // Queries start near an object (or anywhere, now and then).
  auto somewhere = [&] { return scene.below(5) == 0 ? scene.point(0, kWorld) : centres[static_cast<size_t>(scene.below(300))]; };
  // Two racers with sleds and 26 hull points.
  TestRacer racers[2] = {TestRacer(0), TestRacer(1)};
  for (TestRacer& r : racers) {
    std::vector<Vector3> hull;
    for (int i = 0; i < 26; ++i) hull.push_back(scene.point(-60, 60));
    r.setHull(hull);
    // The sled's triangles are around the origin in the body's frame. Moving a racer therefore
    // changes only its pose, and the trees built below stay valid for all queries.
    makeObject(scene.mesh({0, 0, 0}, 40, 50), CO_RACER)->owner = r.get();
  }
  // Has to follow the last makeObject and precede the first query.
  coBuildRecursiveBoundingBoxes();
  const std::map<const CollisionObject*, Box> boxes = objectBoxes();

  // Segments against objects and sleds, both layers.
  int segmentHits = 0, sledHits = 0, hullHits = 0, hullSledHits = 0;
  for (int q = 0; q < 400; ++q) {
    const Vector3 centre = somewhere();
    racers[0].place(centre, scene.uniform(-3, 3));
    // The second racer stays within 80 units in x and y, so one segment may meet both sleds and
    // the nearer must win.
    racers[1].place(Vector3{centre.x + scene.uniform(-80, 80), centre.y + scene.uniform(-80, 80), centre.z}, scene.uniform(-3, 3));
    for (TestRacer& r : racers) {
      // The order matters: the hull box is taken from the current points, which this call derives
      // from the pose just set.
      TransformHullPoints(r.get());
      r.updateHullBox();
    }
    const float reach = scene.below(3) == 0 ? 2000.0f : 250.0f;
    const Vector3 p0{centre.x + scene.uniform(-reach, reach), centre.y + scene.uniform(-reach, reach), centre.z + scene.uniform(-reach, reach)};
    // The end is the start mirrored through the centre, then shifted by up to 50, so the middle of
    // the segment stays within 25 of the centre on each axis. With centre 100 and start 40, the
    // end lies between 110 and 210.
    const Vector3 p1{2 * centre.x - p0.x + scene.uniform(-50, 50), 2 * centre.y - p0.y + scene.uniform(-50, 50),
                     2 * centre.z - p0.z + scene.uniform(-50, 50)};
    const uint8_t mask = static_cast<uint8_t>(q % 2 ? CO_LAYER_A : CO_LAYER_B);
    Nearest expected;
    float segBox[6];
    SegmentBounds(p0, p1, segBox);
    for (CollisionObject* o = gCollisionObjects; o != nullptr; o = o->next) {
      const uint32_t f = o->classFlags;
      if (f & CO_DISABLED) continue;
      // Soft and portal objects fail this test and, lacking CO_RACER, the next one too, so a
      // segment passes through them.
      if (coInLayer(f, mask) && (f & (CO_PORTAL_TO_A | CO_PORTAL_TO_B | CO_SOFT)) == 0) {
        if (!boxes.at(o).overlaps(segmentBox(p0, p1))) continue;
        for (int32_t k = 0; k < o->triangleCount; ++k) {
          Vector3 n;
          float fr;
          if (cross(p0, p1, o->triangles[k], &n, &fr)) expected.offer(fr, n, &o->triangles[k]);
        }
      } else if ((f & CO_RACER) && o->owner->sim.onTrack && coBoxesOverlap(segBox, o->owner->hullBox)) {
        // The segment is moved into the sled's frame instead of moving the triangles. Rotation and
        // translation keep the fraction, so it compares directly with those of world objects; only
        // the normal has to be turned back.
        DynamicOrientedPositionObject& body = *o->owner->body;
        const Vector3 l0 = toFrame(body, p0), l1 = toFrame(body, p1);
        for (int32_t k = 0; k < o->triangleCount; ++k) {
          Vector3 n;
          float fr;
          if (cross(l0, l1, o->triangles[k], &n, &fr)) {
            body.toWorld(n);
            expected.offer(fr, n, o->owner);
          }
        }
      }
    }
    float fraction = -1;
    Vector3 normal;
    GameObject* racer = nullptr;
    const bool hit = CollideSegmentWithObjects(p0, p1, 1, 1, 0, 0, mask, nullptr, 0, &fraction, &normal, &racer);
    ASSERT_EQ(hit, expected.hit) << "segment " << q;
    // The same segment with the flag before the mask set and no outputs requested; only hit or
    // miss can be compared.
    EXPECT_EQ(CollideSegmentWithObjects(p0, p1, 1, 1, 0, 1, mask, nullptr, 0, nullptr, nullptr, nullptr), expected.hit);
    if (!hit) continue;
    ++segmentHits;
    if (racer != nullptr) ++sledHits;
    EXPECT_EQ(fraction, expected.fraction) << "segment " << q;
    // With several triangles at the nearest fraction, the winner depends on the visiting order,
    // which differs between tree and loop, so only the fraction is compared then.
    if (expected.ties == 1) {
      EXPECT_EQ(normal.x, expected.normal.x) << "segment " << q;
      EXPECT_EQ(normal.y, expected.normal.y);
      EXPECT_EQ(normal.z, expected.normal.z);
      // The owner is a triangle's address for an object and the racer's record for a sled, so
      // comparing it with both records tells the two apart.
      const bool sled = expected.owner == racers[0].get() || expected.owner == racers[1].get();
      EXPECT_EQ(racer, sled ? expected.owner : nullptr);
    }
  }

  // Hull motions against objects and the other sled.
  for (int q = 0; q < 300; ++q) {
    const Vector3 from = somewhere();
    const Vector3 to{from.x + scene.uniform(-40, 40), from.y + scene.uniform(-40, 40), from.z + scene.uniform(-40, 40)};
    TestRacer& a = racers[q % 2];
    TestRacer& b = racers[1 - q % 2];
    a->collisionMask = static_cast<uint16_t>(q % 3 == 0 ? CO_LAYER_A : CO_LAYER_B);
    // The other sled ends 10 units above the end of this one's motion, which makes contact between
    // the two likely.
    b.sweep(Vector3{to.x + scene.uniform(-70, 70), to.y + scene.uniform(-70, 70), to.z}, Vector3{to.x, to.y, to.z + 10});
    a.sweep(from, to, scene.uniform(-3, 3), scene.uniform(-3, 3));
    // sweep() sets only the current hull box, while the loop below also reads sweptHullBox, so
    // this runs after the motion and before the query.
    UpdatePlayerCollisionArea(a.get());
    // Contacts pile up across queries; without this, the checks for empty and non-empty records
    // would see earlier ones.
    clearRecords();
    Vector3 normal;
    int32_t point = -1, kind = -1;
    uint8_t near = 0, fromSelf = 0;
    float fraction = -1;
    GameObject* other = nullptr;
    const uint8_t objectsOnly = static_cast<uint8_t>(q % 4 == 0);
    const bool hit = CollideRacerHull(a.get(), &normal, &point, &near, &fromSelf, &fraction, &other, &kind, objectsOnly);

    Nearest expected;
    Box sweptPoints;
    // One box around both ends of every point's path, so an object can be passed over once for the
    // whole hull.
    for (int32_t i = 0; i < a->sim.hullPointCount; ++i) {
      sweptPoints.add(a.points[i].previous);
      sweptPoints.add(a.points[i].current);
    }
    for (CollisionObject* o = gCollisionObjects; o != nullptr; o = o->next) {
      const uint32_t f = o->classFlags;
      // Unlike the segment loop, this one keeps portal objects: a hull collides with them.
      if ((f & (CO_DISABLED | CO_SOFT | CO_RACER)) != 0 || !coInLayer(f, a->collisionMask)) continue;
      if (!boxes.at(o).overlaps(sweptPoints)) continue;
      for (int32_t i = 0; i < a->sim.hullPointCount; ++i) {
        for (int32_t k = 0; k < o->triangleCount; ++k) {
          Vector3 n;
          float fr;
          if (cross(a.points[i].previous, a.points[i].current, o->triangles[k], &n, &fr)) {
            expected.offer(fr, n, nullptr, i);
          }
        }
      }
    }
    if (!objectsOnly && coBoxesOverlap(b->hullBox, a->sweptHullBox)) {
      // Fills the pair positions that both loops below cross with the other sled's untransformed
      // triangles.
      PrepareRacerPairHullPoints(a.get(), b.get());
      const CollisionObject* sledB = b->collisionRoot->object;
      const CollisionObject* sledA = a->collisionRoot->object;
      for (int32_t j = 0; j < a->sim.hullPointCount; ++j) {
        for (int32_t k = 0; k < sledB->triangleCount; ++k) {
          Vector3 n;
          float fr;
          if (cross(a.points[j].pairPrevious, a.points[j].pairCurrent, sledB->triangles[k], &n, &fr)) {
            b.body.toWorld(n);
            expected.offer(fr, n, b.get(), j);
          }
        }
      }
      for (int32_t j = 0; j < b->sim.hullPointCount; ++j) {
        for (int32_t k = 0; k < sledA->triangleCount; ++k) {
          Vector3 n;
          float fr;
          if (cross(b.points[j].pairPrevious, b.points[j].pairCurrent, sledA->triangles[k], &n, &fr)) {
            // Here a point of b meets a face of a. The normal is negated to point from b's side,
            // as in the loop above, and turned by a's body because the triangle is in a's frame.
            // The point index then refers to b's hull.
            Vector3 w{-n.x, -n.y, -n.z};
            a.body.toWorld(w);
            expected.offer(fr, w, b.get(), j);
          }
        }
      }
    }
    ASSERT_EQ(hit, expected.hit) << "hull " << q;
    if (!hit) {
      EXPECT_TRUE(reportedContacts().empty());
      continue;
    }
    ++hullHits;
    if (kind == 2) ++hullSledHits;
    EXPECT_EQ(fraction, expected.fraction) << "hull " << q;
    EXPECT_FALSE(reportedContacts().empty());
    if (expected.ties == 1) {
      EXPECT_EQ(point, expected.point) << "hull " << q;
      EXPECT_EQ(normal.x, expected.normal.x) << "hull " << q;
      EXPECT_EQ(normal.y, expected.normal.y);
      EXPECT_EQ(normal.z, expected.normal.z);
      EXPECT_EQ(other, expected.owner);
      EXPECT_EQ(kind == 2, expected.owner != nullptr);
    }
  }
  // The scenes are busy enough for every kind of answer to occur.
  EXPECT_GT(segmentHits, 40);
  // Guards against a test that passes because almost nothing was hit.
  EXPECT_GT(sledHits, 3);
  EXPECT_GT(hullHits, 30);
  EXPECT_GT(hullSledHits, 3);
  std::printf("segments %d (sleds %d), hulls %d (sleds %d)\n", segmentHits, sledHits, hullHits, hullSledHits);
}

TEST_P(CollisionRandom, GridQueriesEqualBruteForce) {
  // Seed 1 becomes 10 and seed 2 becomes 17, so the grid scenes differ from the tree scenes.
  Scene scene(GetParam() * 7u + 3u);
  constexpr float kWorld = 4000.0f;
  constexpr int32_t kCells = 20;
  CollisionGrid grid(kWorld, kWorld, kCells, kCells, 64);
  struct Placed {
    Stream stream;
    qv_Shape shape{};
    qv_Instance instance{};
  };
  // The instance points to the shape and the shape into the stream's vectors. Separate allocations
  // keep those addresses fixed while this vector grows.
  std::vector<std::unique_ptr<Placed>> placed;
  std::vector<std::array<int32_t, 4>> cells;  // x0, x1, y0, y1 of each mesh
  for (int i = 0; i < 300; ++i) {
    auto p = std::make_unique<Placed>();
    const float size = scene.uniform(2, 300);
    std::vector<Tri> tris = scene.mesh({0, 0, 0}, 1 + scene.below(30), size);
    p->stream = streamOf(tris, qv_FlatPoly);
    p->shape.dots = p->stream.dots.data();
    // The last dot is the end marker and is not counted.
    p->shape.dotCount = static_cast<int32_t>(p->stream.dots.size()) - 1;
    p->shape.prims = p->stream.words.data();
    p->shape.primCount = static_cast<int32_t>(tris.size());
    p->instance.shape = &p->shape;
    // Meshes may lie up to 300 outside the grid, to cover those partly or wholly off it.
    p->instance.pos.x = scene.uniform(-300, kWorld + 300);
    p->instance.pos.y = scene.uniform(-300, kWorld + 300);
    p->instance.pos.z = scene.uniform(0, 500);
    float box[6];
    computeMeshBounds(0, &p->shape, box);
    for (int axis = 0; axis < 3; ++axis) {
      const float offset = axis == 0 ? p->instance.pos.x : (axis == 1 ? p->instance.pos.y : p->instance.pos.z);
      // The bounds are in the shape's own frame; no rotation is set, so adding the position is
      // enough.
      engineBoxMin(box, axis) += offset;
      engineBoxMax(box, axis) += offset;
    }
    ASSERT_TRUE(grid.addMesh(&p->instance, &p->shape, box, 4));
    const CollisionObject* m = grid.mesh(i);
    const float w = std::trunc(kWorld / kCells);
    auto cellOf = [&](float v) { return static_cast<int32_t>(std::trunc(v / w)); };
    // Cells are 200 wide and truncation goes towards zero, so x -150 still counts as cell 0. Each
    // end is clamped on one side only: a mesh from -450 to -410 gets the range 0 to -2, which is
    // empty and marks it as outside.
    cells.push_back({std::max(cellOf(engineBoxMin(m->engineBounds, 0)), 0), std::min(cellOf(engineBoxMax(m->engineBounds, 0)), kCells - 1),
                     std::max(cellOf(engineBoxMin(m->engineBounds, 1)), 0), std::min(cellOf(engineBoxMax(m->engineBounds, 1)), kCells - 1)});
    placed.push_back(std::move(p));
  }
  std::vector<CollisionBoxNode*> roots;
  for (int32_t i = 0; i < grid.meshCount(); ++i) roots.push_back(grid.root(i));
  for (int q = 0; q < 300; ++q) {
    const Vector3 c = scene.point(-500, kWorld + 500);
    const float half = scene.uniform(1, 700);
    const float box[6] = {c.x + half, c.x - half, c.y + half, c.y - half, c.z + half, c.z - half};
    std::set<int32_t> got;
    for (CollisionBoxNode* r = grid.queryBox(0, box); r != nullptr; r = r->nextRoot) {
      for (int32_t i = 0; i < grid.meshCount(); ++i) {
        // Results are roots, so the mesh index is found by address. A mesh spanning several cells
        // must still come back once.
        if (grid.root(i) == r) {
          EXPECT_TRUE(got.insert(i).second) << "mesh " << i << " twice";
        }
      }
    }
    const float w = std::trunc(kWorld / kCells);
    // Only the upper side is clamped here, so unlike a mesh, a box wholly past the far edge counts
    // as in the last cell: 4400 gives 22, then 19. A box ending at -450 gives -2 and finds
    // nothing.
    auto clampCell = [&](float v) { return static_cast<int32_t>(std::trunc(std::min(v / w, static_cast<float>(kCells - 1)))); };
    int32_t x0 = clampCell(box[kNodeXMin]), x1 = clampCell(box[kNodeXMax]);
    int32_t y0 = clampCell(box[kNodeYMin]), y1 = clampCell(box[kNodeYMax]);
    std::set<int32_t> expected;
    if (x1 >= 0 && y1 >= 0) {
      x0 = std::max(x0, 0);
      y0 = std::max(y0, 0);
      for (int32_t i = 0; i < grid.meshCount(); ++i) {
        const auto& m = cells[static_cast<size_t>(i)];
        // Two ranges meet when each starts no later than the other ends; the last two conditions
        // drop meshes with an empty range.
        if (m[0] <= x1 && m[1] >= x0 && m[2] <= y1 && m[3] >= y0 && m[0] <= m[1] && m[2] <= m[3]) expected.insert(i);
      }
    }
    EXPECT_EQ(got, expected) << "box " << q;
    // A segment through the box against the grid's trees, given as a node array.
    const Vector3 p0{box[kNodeXMin], box[kNodeYMin], box[kNodeZMin]}, p1{box[kNodeXMax], box[kNodeYMax], box[kNodeZMax]};
    Nearest brute;
    for (int32_t i = 0; i < grid.meshCount(); ++i) {
      const CollisionObject* m = grid.mesh(i);
      for (int32_t k = 0; k < m->triangleCount; ++k) {
        Vector3 n;
        float fr;
        if (cross(p0, p1, m->triangles[k], &n, &fr)) brute.offer(fr, n, m);
      }
    }
    float fraction = -1;
    Vector3 normal;
    const bool hit = CollideSegmentWithObjects(p0, p1, 1, 0, 0, 0, CO_LAYER_B, roots.data(),
                                               static_cast<int16_t>(roots.size()), &fraction, &normal, nullptr);
    ASSERT_EQ(hit, brute.hit) << "grid segment " << q;
    if (hit) {
      EXPECT_EQ(fraction, brute.fraction);
      if (brute.ties == 1) {
        EXPECT_EQ(normal.z, brute.normal.z);
      }
    }
  }
  // Called while the instances and shapes still exist: `placed` is declared after the grid, so it
  // is destroyed first at the end of the scope.
  grid.destroy();
}

INSTANTIATE_TEST_SUITE_P(Seeds, CollisionRandom, ::testing::Values(1u, 2u, 3u, 20261214u));

}  // namespace
