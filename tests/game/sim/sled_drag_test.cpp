// The sled's drag: per body axis at the drag points, on the ground and in deep snow, the spin drag, and
// only vertical world drag for a racer pulled along its target.
#include <gtest/gtest.h>

#include "tests/game/sim/sled_parts_support.h"

namespace {

class SledDragTest : public sled_testing::FreeSled {};

TEST_F(SledDragTest, DefaultTable) {
  const float linear[6] = {0.013f, 0.013f, 0.01f, 0.01f, 0.012f, 0.012f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(body().linearDrag[i], linear[i]) << i;
    EXPECT_EQ(body().angularDrag[i], 100000.0f) << i;
    EXPECT_EQ(body().dragPoint[i].y, i == 2 || i == 3 ? 0.0f : -24.0f) << i;
  }
  EXPECT_EQ(body().dragDirection[1].x, 1.0f);
  EXPECT_EQ(body().dragDirection[4].z, -1.0f);
}

TEST_F(SledDragTest, DragCases) {
  const struct {
    const char* name;
    Vector3 v;
    Vector3 w;
    uint8_t onGround;
    float linearScale, angularScale;
    Vector3 force;   // body frame
    Vector3 torque;
  } cases[] = {
      // 0.09 x 500^2 at (0, -24, 0): also yaws the sled.
      {"sideways on the ground", {500, 0, 0}, {}, 1, 1.0f, 1.0f, {-22500, 0, 0}, {0, 0, -540000}},
      {"sideways in the air", {-500, 0, 0}, {}, 0, 1.0f, 1.0f, {3250, 0, 0}, {0, 0, 78000}},
      // Deep snow: the forward drag grows with the scale, the vertical drag does not.
      {"forward in deep snow", {0, 1000, -100}, {}, 1, 5.0f, 1.0f, {0, -50000, 300}, {-7200, 0, 0}},
      {"at rest", {}, {}, 1, 1.0f, 1.0f, {}, {}},
      {"spinning", {}, {2, -1, 0}, 0, 1.0f, 3.0f, {}, {-1200000, 300000, 0}},
  };
  for (const auto& c : cases) {
    racer_.sim.trackContact = c.onGround;
    moving(c.v);
    body().angularVelocity = c.w;
    body().clearForces();
    body().applyDragForces(0.001f, c.linearScale, c.angularScale);
    EXPECT_FLOAT_EQ(body().localForce.x, c.force.x) << c.name;
    EXPECT_FLOAT_EQ(body().localForce.y, c.force.y) << c.name;
    EXPECT_FLOAT_EQ(body().localForce.z, c.force.z) << c.name;
    EXPECT_FLOAT_EQ(body().torque.x, c.torque.x) << c.name;
    EXPECT_FLOAT_EQ(body().torque.y, c.torque.y) << c.name;
    EXPECT_FLOAT_EQ(body().torque.z, c.torque.z) << c.name;
    EXPECT_EQ(body().force.z, 0.0f) << c.name;
  }
}

TEST_F(SledDragTest, ARacerPulledAlongItsTargetFeelsOnlyVerticalWorldDrag) {
  racer_.sim.followsTarget = 1;
  moving(Vector3{500, 800, 100});
  body().angularVelocity = Vector3{1, 1, 1};
  body().clearForces();
  body().applyDragForces(0.001f, 1.0f, 1.0f);
  EXPECT_EQ(body().localForce.x, 0.0f);
  EXPECT_EQ(body().localForce.y, 0.0f);
  EXPECT_EQ(body().torque.x, 0.0f);
  EXPECT_FLOAT_EQ(body().force.z, -0.012f * 10000.0f);

  // Once the rider is down the full drag applies.
  gRiderStateOverride = [](const GameObject*) { return 7; };
  body().clearForces();
  body().applyDragForces(0.001f, 1.0f, 1.0f);
  EXPECT_NE(body().localForce.x, 0.0f);
}

TEST(SledDragRatio, UnusedRatio) {
  EXPECT_FLOAT_EQ(unusedDragRatio(5.0f, 0.0f), 62915956.0f / 62916440.0f);
  EXPECT_FLOAT_EQ(unusedDragRatio(0.0f, 2.0f * 62916440.0f), 62915956.0f / (2.0f * 62916440.0f));
}

}  // namespace
