// Ground for the sled tests: a small height field (flat or sloping along y) with the collision world
// empty, the physics tunables at their start values, and helpers for objects over it.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/settings/physics_tunables.h"
#include "game/sim/sim_hooks.h"
#include "game/world/terrain_internal.h"
#include "tests/game/support/terrain_test_support.h"
#include "tests/game/world/collision_test_support.h"

namespace sled_testing {

constexpr float kGround = 100.0f;  // the flat field's height; its triangles stand 5 above it
constexpr float kSurface = kGround + 5.0f;

class SledGround : public ::testing::Test {
 protected:
  collision_testing::MathTables math_;

  void SetUp() override {
    collision_testing::resetCollisionWorld();
    resetPhysicsTunables();
    gReplayPlaying = 0;
    flat();
  }
  void TearDown() override {
    collision_testing::resetCollisionWorld();
    releaseTerrainField();
    gTerrain.snow = SnowMapView{};
    gTerrain.snowPixels.clear();
    resetPhysicsTunables();
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
  }

  // 16 x 16 cells of 64 (1024 units a side).
  static void flat(float height = kGround) {
    terrain_test::buildField(terrain_test::makeGrid(17, 5, 1024.0f), [height](int32_t, int32_t) { return height; });
  }
  // Rising by `slope` units per unit of y from kGround at y = 0.
  static void slope(float slope) {
    terrain_test::buildField(terrain_test::makeGrid(17, 5, 1024.0f),
                             [slope](int32_t, int32_t r) { return kGround + slope * 64.0f * static_cast<float>(r); });
  }
  // A snow map of one byte everywhere.
  static void snowEverywhere(uint8_t byte) {
    gTerrain.snowPixels.assign(4, byte);
    gTerrain.snow = SnowMapView{gTerrain.snowPixels.data(), 2, 2, 2.0f / 1024.0f};
  }
  // A level object of the triangles in layer B, the trees rebuilt.
  static void object(const std::vector<collision_testing::Tri>& triangles, uint32_t classFlags = CO_LAYER_B) {
    collision_testing::makeObject(triangles, classFlags);
    coRemoveRecursiveBoundingBoxes();
    coBuildRecursiveBoundingBoxes();
  }
  // A square facing up at height z around (x, y), with half size `half`, tilted by `rise` along x.
  static std::vector<collision_testing::Tri> floorAt(float x, float y, float z, float half, float rise = 0.0f) {
    using collision_testing::tri;
    const Vector3 a{x - half, y - half, z - rise}, b{x + half, y - half, z + rise}, c{x + half, y + half, z + rise},
        d{x - half, y + half, z - rise};
    return {tri(a, b, c), tri(a, c, d)};
  }
};

}  // namespace sled_testing
