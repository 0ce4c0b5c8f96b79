// The suspension spring over a small field: free swing, the snow layer, firm ground, obstacles, the
// travel limit and the shared snow sample.
#include "game/sim/dynamic_spring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/game/sim/sled_test_support.h"
#include "tests/game/sim/test_body.h"

namespace {

using sled_testing::kSurface;

constexpr float kRest = 14.0f;

class SpringTest : public sled_testing::SledGround {
 protected:
  TestRacer racer_;
  // A spring hanging 14 units straight down from the body's origin.
  DynamicSpring spring_{200.01f, Vector3{0, 0, 0}, Vector3{0, 0, -kRest}, &racer_.body, 8.0f, 0};

  // The body (and so the mount) at (500, 500, z).
  void mountAt(float z) {
    racer_.body.position = Vector3{500.0f, 500.0f, z};
    racer_.body.orientation().setAngles(0.0f, 0.0f, 0.0f);
  }
};

TEST_F(SpringTest, ConstructionGivesAxisRestLengthAndProbeStart) {
  DynamicSpring slanted(200.01f, Vector3{1, 2, 3}, Vector3{4, 6, 3}, &racer_.body, 8.0f, 1);
  EXPECT_FLOAT_EQ(slanted.restLength, 5.0f);
  EXPECT_FLOAT_EQ(slanted.axis.x, 0.6f);
  EXPECT_FLOAT_EQ(slanted.axis.y, 0.8f);
  EXPECT_FLOAT_EQ(slanted.rayStart.x, 1.0f - 60.0f);
  EXPECT_FLOAT_EQ(slanted.rayStart.y, 2.0f - 80.0f);
  EXPECT_EQ(slanted.groundValid, 0);
  EXPECT_EQ(slanted.groundTestOn, 1.0f);
  EXPECT_NEAR(slanted.getAxis()->length(), 1.0f, 1e-6f);

  spring_.setExtension(3.0f, -4.0f);
  EXPECT_EQ(spring_.velocity, 3.0f);
  EXPECT_FLOAT_EQ(spring_.getLowerEnd()->z, -10.0f);
  Vector3 sum{1, 2, 3};
  accumulateVector3(sum, Vector3{10, 20, 30});
  EXPECT_EQ(sum.x, 11.0f);
  EXPECT_EQ(sum.z, 33.0f);
}

TEST_F(SpringTest, HeldHighAboveTheGroundItSwingsFreelyAboutItsRestLength) {
  mountAt(kSurface + 1000.0f);
  spring_.setExtension(0.0f, 10.0f);
  float firstPeak = 0.0f, lastPeak = 0.0f;
  int signChanges = 0;
  float previous = spring_.extension;
  for (int i = 0; i < 4000; ++i) {
    spring_.step(0.001f);
    ASSERT_EQ(spring_.sinkFraction, 0.0f);
    ASSERT_EQ(spring_.sinkDepth, 0.0f);
    ASSERT_EQ(spring_.inContact, 0);
    if ((spring_.extension < 0.0f) != (previous < 0.0f)) ++signChanges;
    previous = spring_.extension;
    if (i < 500) firstPeak = std::max(firstPeak, std::fabs(spring_.extension));
    if (i >= 3500) lastPeak = std::max(lastPeak, std::fabs(spring_.extension));
  }
  EXPECT_GT(signChanges, 10);  // it oscillates (about 2.25 cycles a second)
  EXPECT_LT(lastPeak, firstPeak * 0.01f);  // and dies away
  EXPECT_NEAR(spring_.getLowerEnd()->z, -kRest, 0.1f);
}

TEST_F(SpringTest, SnowLayerThenFirmGround) {
  snow_map = 0;
  snow_depth = 30.0f;
  // The end 10 below the surface: inside the 30-deep layer.
  mountAt(kSurface - 10.0f + kRest);
  spring_.step(0.001f);
  EXPECT_NEAR(spring_.sinkFraction, 1.0f / 3.0f, 1e-4f);
  EXPECT_NEAR(spring_.sinkDepth, 10.0f, 1e-3f);
  EXPECT_EQ(spring_.onFirmGround, 0);
  EXPECT_EQ(spring_.inContact, 0);
  EXPECT_EQ(spring_.snowValue, 30.0f);

  // Compressed by 3, the end 40 below: through the layer and 10 into firm ground.
  DynamicSpring fresh(200.01f, Vector3{0, 0, 0}, Vector3{0, 0, -kRest}, &racer_.body, 8.0f, 0);
  fresh.setExtension(0.0f, -3.0f);
  mountAt(kSurface - 40.0f + kRest - 3.0f);
  fresh.step(0.001f);
  EXPECT_EQ(fresh.sinkFraction, 1.0f);
  EXPECT_EQ(fresh.sinkDepth, 30.0f);
  EXPECT_EQ(fresh.onFirmGround, 1);
  EXPECT_EQ(fresh.inContact, 1);
  EXPECT_NEAR(fresh.extension, -13.0f, 1e-3f);
  EXPECT_NEAR(fresh.groundExtension, -13.0f, 1e-3f);
  EXPECT_NEAR(fresh.force, 200.01f * 13.0f, 0.1f);
  EXPECT_NEAR(fresh.groundNormal.z, 1.0f, 1e-6f);

  // The next step starts from the predicted extension, probes at the rest length and puts the end
  // back on the ground.
  EXPECT_GT(fresh.nextExtension, -13.0f);
  fresh.step(0.001f);
  EXPECT_EQ(fresh.inContact, 1);
  EXPECT_NEAR(fresh.extension, -13.0f, 1e-3f);
  EXPECT_NEAR(fresh.groundExtension, -13.0f, 1e-3f);
}

TEST_F(SpringTest, AnObstacleAboveTheTerrainWinsWithoutSnow) {
  snow_map = 0;
  snow_depth = 30.0f;
  object(floorAt(500.0f, 500.0f, kSurface + 5.0f, 40.0f, 10.0f));  // tilted: its normal leans toward -x
  mountAt(kSurface - 4.0f + kRest);                               // the end 4 below the terrain
  spring_.step(0.001f);
  EXPECT_EQ(spring_.snowValue, 0.0f);
  EXPECT_EQ(spring_.sinkDepth, 0.0f);
  EXPECT_EQ(spring_.onFirmGround, 1);
  EXPECT_EQ(spring_.inContact, 1);
  EXPECT_NEAR(spring_.extension, -9.0f, 1e-3f);  // from the obstacle, 9 above the end
  EXPECT_LT(spring_.groundNormal.x, -0.1f);

  // With obstacle probing off the terrain and its snow count again.
  obstacles_collision = 0;
  DynamicSpring fresh(200.01f, Vector3{0, 0, 0}, Vector3{0, 0, -kRest}, &racer_.body, 8.0f, 0);
  fresh.step(0.001f);
  EXPECT_EQ(fresh.snowValue, 30.0f);
  EXPECT_EQ(fresh.inContact, 0);
  EXPECT_NEAR(fresh.sinkDepth, 4.0f, 1e-3f);
}

TEST_F(SpringTest, ExtensionNeverLeavesTheTravelLimit) {
  mountAt(kSurface - 50.0f);  // the end 64 below the ground
  spring_.step(0.001f);
  EXPECT_EQ(spring_.extension, -20.0f);
  EXPECT_EQ(spring_.groundExtension, -20.0f);
  mountAt(kSurface + 1000.0f);
  spring_.setExtension(1e7f, 0.0f);  // flung outward
  spring_.step(0.001f);
  EXPECT_EQ(spring_.extension, 20.0f);
  max_amp = 5.0f;
  spring_.step(0.001f);
  EXPECT_LE(std::fabs(spring_.extension), 5.0f);
}

TEST_F(SpringTest, WithTheSnowMapOffEverySledSharesTheLastSample) {
  snowEverywhere(16);  // snow 70, class 64
  mountAt(kSurface + kRest - 1.0f);
  spring_.step(0.001f);
  EXPECT_EQ(spring_.snowValue, 70.0f);
  EXPECT_EQ(spring_.surfaceClass, 16);
  EXPECT_EQ(snow_depth, 70.0f);
  EXPECT_EQ(gLastSurfaceClass, 16);

  // Another sled's spring over a different snow map, with sampling off: the shared values.
  snow_map = 0;
  snowEverywhere(3);  // snow 0, class 3
  TestRacer other;
  other.body.position = Vector3{200.0f, 200.0f, kSurface + kRest - 1.0f};
  DynamicSpring elsewhere(200.01f, Vector3{0, 0, 0}, Vector3{0, 0, -kRest}, &other.body, 8.0f, 0);
  elsewhere.step(0.001f);
  EXPECT_EQ(elsewhere.snowValue, 70.0f);
  EXPECT_EQ(elsewhere.surfaceClass, 16);
  EXPECT_NEAR(elsewhere.sinkDepth, 1.0f, 1e-3f);

  // Sampling again takes the new map's values.
  snow_map = 1;
  elsewhere.step(0.001f);
  EXPECT_EQ(elsewhere.snowValue, 0.0f);
  EXPECT_EQ(elsewhere.surfaceClass, 3);
}

}  // namespace
