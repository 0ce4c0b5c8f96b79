/*
 * Checks the conversion between a body's local space and world space, and the collision object
 * base class with its slots, visited mark, list links and segment tests. Poses are checked by a
 * random round trip and then by one hand-computed turn, since a round trip alone would also pass
 * if both directions shared the same wrong axis. A small concrete subclass stands in for the
 * abstract collision object. The segment tests share one triangle and reuse their output
 * variables, so the order of the calls matters there.
 */
#include "game/world/pose_transform.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/support/terrain_test_support.h"

namespace {

// The second angle stays just inside a quarter turn (1.5708). Offsets between point and body reach
// about 1.1e5, where neighbouring floats lie about 0.008 apart, hence the tolerance of 0.05.
TEST(PoseTransform, LocalToWorldUndoesWorldToLocal) {
  terrain_test::Random random(4);
  DynamicOrientedPositionObject body;
  for (int i = 0; i < 500; ++i) {
    body.position.set(random.uniform(-5e4f, 5e4f), random.uniform(-5e4f, 5e4f), random.uniform(-2e3f, 2e3f));
    body.setAngles(random.uniform(-3.1f, 3.1f), random.uniform(-1.5f, 1.5f), random.uniform(-3.1f, 3.1f));
    const Vector3 start{random.uniform(-6e4f, 6e4f), random.uniform(-6e4f, 6e4f), random.uniform(-3e3f, 3e3f)};
    Vector3 p = start;
    body.worldToLocal(p);
    body.localToWorld(p);
    EXPECT_NEAR(p.x, start.x, 0.05f);
    EXPECT_NEAR(p.y, start.y, 0.05f);
    EXPECT_NEAR(p.z, start.z, 0.05f);
  }
}

TEST(PoseTransform, TheBodysForwardAxisIsItsLocalY) {
  DynamicOrientedPositionObject body;
  body.position.set(100.0f, 200.0f, 300.0f);
  // Local (0, 10, 0) becomes the world offset (-10, 0, 0), so x is 100 - 10 = 90.
  body.setAngles(1.5707963f, 0.0f, 0.0f);  // yaw a quarter turn: forward points along -x
  Vector3 ahead{0.0f, 10.0f, 0.0f};
  body.localToWorld(ahead);
  EXPECT_NEAR(ahead.x, 90.0f, 1e-3f);
  EXPECT_NEAR(ahead.y, 200.0f, 1e-3f);
  EXPECT_NEAR(ahead.z, 300.0f, 1e-3f);
  // The same point raised by 5: its offset (-10, 0, 5) turns back into local (0, 10, 5).
  Vector3 back{90.0f, 200.0f, 305.0f};
  body.worldToLocal(back);
  EXPECT_NEAR(back.x, 0.0f, 1e-3f);
  EXPECT_NEAR(back.y, 10.0f, 1e-3f);
  EXPECT_NEAR(back.z, 5.0f, 1e-3f);
}

// Overrides the six operations so that it can be instantiated; only operation0 counts, which shows
// whom a list walk reached.
struct Probe : AbstractCollisionObject {
  Probe() = default;
  Probe(int32_t slots, int32_t value) : AbstractCollisionObject(slots, value) {}
  int calls = 0;
  void operation0() override { ++calls; }
  void operation1() override {}
  void operation2() override {}
  void operation3() override {}
  void operation4() override {}
  void operation5() override {}
};

TEST(AbstractCollisionObject, SlotsFlagsAndLinks) {
  Probe empty;
  EXPECT_EQ(empty.slotCount(), 0);
  EXPECT_FALSE(empty.setSlot(0, &empty));
  Probe negative(-3, 1);
  EXPECT_EQ(negative.slotCount(), 0);

  Probe a(2, 77), b, c, d;
  EXPECT_EQ(a.value(), 77);
  // Filling slot 1 first leaves a hole at 0, so link must search for an empty slot rather than
  // append.
  EXPECT_TRUE(a.setSlot(1, &c));
  EXPECT_FALSE(a.setSlot(1, &d));  // taken
  EXPECT_FALSE(a.setSlot(2, &d));  // no such slot
  EXPECT_TRUE(AbstractCollisionObject::link(&a, &b));  // the first empty slot is 0
  EXPECT_EQ(a.slot(0), &b);
  EXPECT_TRUE(b.isVisited());
  EXPECT_FALSE(AbstractCollisionObject::link(&a, &d));  // full
  // A failed link leaves its target unmarked, which is why the first markVisited below still
  // succeeds.
  EXPECT_FALSE(d.isVisited());
  EXPECT_TRUE(d.markVisited());
  EXPECT_FALSE(d.markVisited());
}

TEST(AbstractCollisionObject, ListPushRemoveAndWalk) {
  AbstractCollisionObjectList list;
  Probe a, b, c;
  EXPECT_TRUE(list.pushFront(&a));
  EXPECT_TRUE(list.pushFront(&b));
  EXPECT_TRUE(list.pushFront(&c));
  EXPECT_EQ(list.head, &c);
  EXPECT_EQ(a.list(), &list);
  // An object already on a list refuses to be attached again.
  EXPECT_FALSE(a.attach(&list));
  // Marked beforehand, so the walk must skip b while still reaching a behind it.
  b.markVisited();
  list.forEachUnvisited(0);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 0);
  EXPECT_EQ(c.calls, 1);
  EXPECT_TRUE(list.remove(&c));  // the head
  EXPECT_EQ(list.head, &b);
  EXPECT_EQ(b.previous(), nullptr);
  EXPECT_EQ(c.list(), nullptr);
  EXPECT_FALSE(c.detach());
  EXPECT_TRUE(list.remove(&a));  // the tail
  EXPECT_EQ(b.next(), nullptr);
  EXPECT_FALSE(list.remove(nullptr));
  list.makeEmpty();
  EXPECT_EQ(list.head, nullptr);
}

TEST(AbstractCollisionObject, SegmentTestsAgreeWithTheGamesOwnAndSeeBothSides) {
  const Vector3 triangle[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};  // front side up (+z)
  const Vector3 above{2, 2, 5}, below{2, 2, -5};
  // Impossible start values, so a stored t can be told from an untouched one. The segment falls
  // from z = 5 to -5 and meets z = 0 at 5 / 10 = 0.5.
  float t = -1.0f, gameT = -1.0f;
  bool front = false;
  Vector3 normal;
  using A = AbstractCollisionObject;
  // From above: every variant hits at t = 0.5, the front side.
  EXPECT_EQ(A::segmentCrossesTriangle(triangle, above, below), segmentCrossesTriangle(triangle, above, below));
  EXPECT_TRUE(A::segmentHitsTriangle(triangle, above, below, &t));
  EXPECT_TRUE(segmentHitsTriangle(triangle, above, below, &gameT));
  EXPECT_EQ(t, gameT);
  EXPECT_TRUE(A::segmentHitsTriangleTwoSided(triangle, above, below, &t, &front));
  EXPECT_TRUE(front);
  EXPECT_TRUE(A::segmentHitsTriangleWithNormal(triangle, above, below, &t, &normal));
  EXPECT_FLOAT_EQ(normal.z, 1.0f);
  // From below: only the two-sided variants, on the back side.
  EXPECT_FALSE(A::segmentCrossesTriangle(triangle, below, above));
  EXPECT_FALSE(A::segmentHitsTriangleWithNormal(triangle, below, above, &t, &normal));
  // Preset to the opposite of the expected result, so the check fails if the call doesn't write
  // it.
  front = true;
  EXPECT_TRUE(A::segmentHitsTriangleTwoSided(triangle, below, above, &t, &front));
  EXPECT_FALSE(front);
  EXPECT_FLOAT_EQ(t, 0.5f);
  // Cleared so that the earlier hit's normal can't satisfy the check; the normal keeps pointing to
  // the front side even for a hit from behind.
  normal = Vector3{};
  EXPECT_TRUE(A::segmentHitsTriangleTwoSidedWithNormal(triangle, below, above, &t, &front, &normal));
  EXPECT_FLOAT_EQ(normal.z, 1.0f);
  // The plane form ignores where on the plane the segment meets it, from either side.
  const Vector3 farAbove{50, 50, 5}, farBelow{50, 50, -5};
  EXPECT_FALSE(A::segmentHitsTriangleTwoSided(triangle, farBelow, farAbove, &t, &front));
  EXPECT_TRUE(A::segmentHitsTrianglePlaneTwoSided(triangle, farBelow, farAbove, &t, &front));
  EXPECT_FALSE(front);
  // Ends on the triangle count; a segment stopping short stores t beyond 1 and misses.
  EXPECT_TRUE(A::segmentHitsTriangle(triangle, above, Vector3{2, 2, 0}, &t));
  EXPECT_FLOAT_EQ(t, 1.0f);
  // From z = 5 to 1 the plane lies at t = 5 / 4 = 1.25. The output is written despite the miss, so
  // t means a hit only when the result is true.
  EXPECT_FALSE(A::segmentHitsTrianglePlaneTwoSided(triangle, above, Vector3{2, 2, 1}, &t, &front));
  EXPECT_FLOAT_EQ(t, 1.25f);
  // Parallel segments are rejected by both.
  EXPECT_FALSE(A::segmentHitsTriangleTwoSided(triangle, Vector3{1, 1, 0}, Vector3{5, 1, 0}, &t, &front));
}

}  // namespace
