// The collision's geometric tests: box overlap and order, the one-sided and two-sided segment tests,
// the near flag, the sphere push-out and the direction angles.
#include <gtest/gtest.h>

#include <cmath>

#include "game/world/collision_geometry.h"

namespace {

// The unit triangle in the plane z = 0, facing up.
const Vector3 kA{0, 0, 0}, kB{10, 0, 0}, kC{0, 10, 0};

// The fraction is compared only in rows with oneSided set and front only in rows with twoSided
// set, so the other rows carry placeholders there.
struct Crossing {
  const char* name;
  Vector3 p0, p1;
  bool oneSided;
  float fraction;
  bool twoSided;
  bool front;
};

TEST(CollisionGeometry, SegmentTestsFromFrontAndBack) {
  // The fraction runs from p0 to p1: falling from z 5 to z -5 meets the plane at 5 / 10 = 0.5.
  // Both ends of the segment and the triangle's border count as hits; x = 11 lies past the corner
  // at 10 and misses.
  const Crossing cases[] = {
      {"down through the middle", {2, 2, 5}, {2, 2, -5}, true, 0.5f, true, true},
      {"from the back upward", {2, 2, -5}, {2, 2, 5}, false, 0.0f, true, false},
      {"starting on the front face, ending behind", {2, 2, 0}, {2, 2, -5}, true, 0.0f, true, true},
      {"ending on the face", {2, 2, 4}, {2, 2, 0}, true, 1.0f, true, true},
      {"stopping short", {2, 2, 5}, {2, 2, 1}, false, 0.0f, false, true},
      {"outside the edge", {11, 2, 5}, {11, 2, -5}, false, 0.0f, false, true},
      {"on the edge", {5, 0, 5}, {5, 0, -5}, true, 0.5f, true, true},
      {"parallel to the plane", {2, 2, 1}, {3, 3, 1}, false, 0.0f, false, false},
  };
  for (const Crossing& c : cases) {
    Vector3 normal;
    float fraction = -1.0f;
    bool near = false;
    EXPECT_EQ(coSegmentCrossesTriangle(c.p0, c.p1, kA, kB, kC, &normal, &fraction, &near), c.oneSided) << c.name;
    if (c.oneSided) {
      EXPECT_FLOAT_EQ(fraction, c.fraction) << c.name;
      // A to B to C runs counterclockwise seen from above, so the unit normal points up whichever
      // row is tested.
      EXPECT_FLOAT_EQ(normal.z, 1.0f) << c.name;
    }
    // Starts as the opposite of the expected side, so a hit that left it unwritten would fail.
    bool front = !c.front;
    EXPECT_EQ(coSegmentHitsTriangle(c.p0, c.p1, kA, kB, kC, &front), c.twoSided) << c.name;
    if (c.twoSided) {
      EXPECT_EQ(front, c.front) << c.name;
    }
  }
}

TEST(CollisionGeometry, NearFlagWithinTenUnitsEvenWithoutAHit) {
  Vector3 normal;
  float fraction = 0.0f;
  bool near = false;
  // 9 units above, stopping 4 short: no hit, but near.
  EXPECT_FALSE(coSegmentCrossesTriangle({2, 2, 9}, {2, 2, 4}, kA, kB, kC, &normal, &fraction, &near));
  EXPECT_TRUE(near);
  // Both segments end at height 4, yet only the one starting at 9 was near: the start point's
  // distance decides, not the end's.
  EXPECT_FALSE(coSegmentCrossesTriangle({2, 2, 11}, {2, 2, 4}, kA, kB, kC, &normal, &fraction, &near));
  EXPECT_FALSE(near);
  // Cleared at entry, also when the determinant already refuses.
  near = true;
  EXPECT_FALSE(coSegmentCrossesTriangle({2, 2, -1}, {2, 2, 1}, kA, kB, kC, &normal, &fraction, &near));
  EXPECT_FALSE(near);
}

TEST(CollisionGeometry, BoxesOverlapWhenTheyShareAFace) {
  // Node boxes hold a maximum, then a minimum for x, y and z in turn, so touching spans x 10 to 20
  // and shares only the face x = 10.
  const float a[6] = {10, 0, 10, 0, 10, 0};
  const float touching[6] = {20, 10, 10, 0, 10, 0};
  const float apart[6] = {20, 10.01f, 10, 0, 10, 0};
  const float above[6] = {10, 0, 10, 0, 20, 10};
  EXPECT_TRUE(coBoxesOverlap(a, touching));
  EXPECT_TRUE(coBoxesOverlap(touching, a));
  EXPECT_FALSE(coBoxesOverlap(a, apart));
  EXPECT_TRUE(coBoxesOverlap(a, above));
  EXPECT_TRUE(coPointInBox(a, {10, 0, 10}));
  EXPECT_FALSE(coPointInBox(a, {10, 0, 10.5f}));
  float node[6], engine[6];
  const float shape[6] = {-1, 1, -3, 3, -2, 2};  // x-min, x-max, z-min, z-max, y-min, y-max
  engineToNodeBox(shape, node);
  EXPECT_EQ(nodeBoxMax(node, 0), 1);
  EXPECT_EQ(nodeBoxMin(node, 1), -2);
  EXPECT_EQ(node[kNodeZMax], 3);
  nodeToEngineBox(node, engine);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(engine[i], shape[i]);
}

TEST(CollisionGeometry, SpherePushOutTowardTheCentre) {
  Vector3 push;
  float best = 10.5f;
  ASSERT_TRUE(coSpherePushOut({0, 0, 0}, {0, 6, 0}, 100.0f, 10.0f, &push, &best));
  // The distance 6 over the radius 10 gives 0.6, and the push is the missing 10 - 6 = 4 units,
  // directed from the point to the centre.
  EXPECT_FLOAT_EQ(best, 0.6f);
  EXPECT_FLOAT_EQ(push.y, -4.0f);
  // Not deeper than the best so far: no push.
  EXPECT_FALSE(coSpherePushOut({0, 0, 0}, {0, 7, 0}, 100.0f, 10.0f, &push, &best));
  EXPECT_FALSE(coSpherePushOut({0, 0, 0}, {0, 11, 0}, 100.0f, 10.0f, &push, &best));
  // Nothing can be deeper than a best of 0, so a point exactly at the centre, which gives no
  // direction, yields no push.
  best = 0.0f;
  EXPECT_FALSE(coSpherePushOut({0, 0, 0}, {0, 0, 0}, 100.0f, 10.0f, &push, &best));
}

TEST(CollisionGeometry, DirectionAngles) {
  // Heading is 0 along +y and grows toward -x; pitch is the rise above the horizontal, so 10 along
  // and 10 up gives 0.785398. Straight up or down has heading 0.
  const struct {
    Vector3 to;
    float heading, pitch;
  } cases[] = {
      {{0, 0, 10}, 0.0f, 1.5708f},  {{0, 0, -10}, 0.0f, -1.5708f},     {{0, 10, 0}, 0.0f, 0.0f},
      {{-10, 0, 0}, 1.5708f, 0.0f}, {{0, -10, 0}, 3.14159f, 0.0f},      {{0, 10, 10}, 0.0f, 0.785398f},
  };
  for (const auto& c : cases) {
    Vector3 out{9, 9, 7};
    computeDirectionAngles({0, 0, 0}, c.to, &out);
    EXPECT_NEAR(out.x, c.heading, 1e-4) << c.to.x << " " << c.to.y << " " << c.to.z;
    EXPECT_NEAR(out.y, c.pitch, 1e-4);
  }
  // The 7 in z makes the first check prove a write; the second call reuses out, with z already 0.
  Vector3 out{9, 9, 7};
  computeDirectionAngles({1, 1, 1}, {1, 1, 5}, &out);
  EXPECT_EQ(out.z, 0.0f);  // straight up sets all three
  computeDirectionAngles({0, 0, 0}, {0, 10, 0}, &out);
  EXPECT_EQ(out.z, 0.0f);
}

}  // namespace
