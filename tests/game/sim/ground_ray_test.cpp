// The ground ray over a small field with scenery objects above and below the terrain.
#include "game/sim/ground_ray.h"

#include <gtest/gtest.h>

#include "game/racer/game_object.h"
#include "tests/game/sim/sled_test_support.h"

namespace {

using sled_testing::kSurface;

// Casts a fixed vertical ray for a racer whose mask holds layer B only. The ray is 1000 long, so a
// surface at height h is hit at fraction (500 - h) / 1000: 0.3 for h = 200 and 0.45 for h = 50.
class GroundRay : public sled_testing::SledGround {
 protected:
  GameObject racer_;
  void SetUp() override {
    SledGround::SetUp();
    racer_.collisionMask = CO_LAYER_B;
  }
  // A ray straight down through (520, 490) (off the cells' diagonals) from 500 to -500.
  bool cast(uint8_t useTerrain, Vector3* normal, float* fraction) {
    return CastCollisionRay(&racer_, Vector3{520, 490, 500}, Vector3{520, 490, -500}, normal, useTerrain, fraction);
  }
};

TEST_F(GroundRay, TerrainOnlyWhenAskedAndAMissLeavesTheOutputs) {
  // The sevens are marks: after a miss they must still be there, which shows that the outputs are
  // written only on a hit.
  Vector3 normal{7, 7, 7};
  float fraction = 7.0f;
  EXPECT_FALSE(cast(0, &normal, &fraction));
  EXPECT_EQ(normal.x, 7.0f);
  EXPECT_EQ(fraction, 7.0f);

  ASSERT_TRUE(cast(1, &normal, &fraction));
  EXPECT_NEAR(fraction, (500.0f - kSurface) / 1000.0f, 1e-5f);
  EXPECT_NEAR(normal.z, 1.0f, 1e-6f);
}

// The normal tells which surface won. The object leans, so its normal has a clearly negative x,
// while the terrain's points straight up. An object on layer A is outside the racer's mask, so the
// ray passes through it to the terrain.
TEST_F(GroundRay, TheNearerOfTerrainAndObjectWins) {
  const struct {
    const char* name;
    float objectHeight;
    uint32_t layer;
    uint8_t useTerrain;
    bool hit;
    float fraction;
    bool objectNormal;
  } cases[] = {
      {"object above the terrain", 200.0f, CO_LAYER_B, 1, true, 0.3f, true},
      {"object below the terrain", 50.0f, CO_LAYER_B, 1, true, (500.0f - kSurface) / 1000.0f, false},
      {"object below, terrain not asked", 50.0f, CO_LAYER_B, 0, true, 0.45f, true},
      {"object of the other layer", 200.0f, CO_LAYER_A, 1, true, (500.0f - kSurface) / 1000.0f, false},
  };
  for (const auto& c : cases) {
    // Removes the previous case's object, which would otherwise still stand in the ray's path.
    collision_testing::resetCollisionWorld();
    object(floorAt(520.0f, 490.0f, c.objectHeight, 50.0f, 10.0f), c.layer);  // leans toward -x
    Vector3 normal;
    float fraction = -1.0f;
    EXPECT_EQ(cast(c.useTerrain, &normal, &fraction), c.hit) << c.name;
    EXPECT_NEAR(fraction, c.fraction, 1e-4f) << c.name;
    if (c.objectNormal) {
      EXPECT_LT(normal.x, -0.1f) << c.name;
    } else {
      EXPECT_NEAR(normal.z, 1.0f, 1e-6f) << c.name;
    }
  }
}

}  // namespace
