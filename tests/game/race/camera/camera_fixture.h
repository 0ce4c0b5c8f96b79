// The cameras' test fixture: racers in slots 0..n-1 (slot 0 the local racer) each with a rider whose
// state a test sets, the camera pool and the producer made fresh, a flat snowfield of 16384 units at
// height 0 with the camera bounds around it, and the collision world emptied. Walls are added as
// collision objects with their box trees rebuilt.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/input/racer_controls.h"
#include "game/race/camera/camera_pool.h"
#include "game/race/camera/camera_paths.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/producer.h"
#include "game/race/camera/producer_scenes.h"
#include "game/race/camera/chase_camera.h"
#include "game/race/camera/line_of_sight.h"
#include "game/race/camera/producer.h"
#include "game/race/camera/producer_scenes.h"
#include "game/race/camera/scene_camera.h"
#include "game/race/race_hooks.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/world/camera_path_tables.h"
#include "tests/game/support/terrain_test_support.h"
#include "tests/game/world/collision_test_support.h"

namespace camera_testing {

// A rider whose state the test chooses.
class TestRider : public FSMRider {
 public:
  void setState(int16_t value) { state = value; }
};

class CameraFixture : public ::testing::Test {
 protected:
  collision_testing::MathTables math_;

  void SetUp() override {
    collision_testing::resetCollisionWorld();
    terrain_test::buildField(terrain_test::makeGrid(17, 5, 16384.0f), [](int32_t, int32_t) { return 0.0f; });
    gCameraBounds[0] = gCameraBounds[2] = -1000.0f;
    gCameraBounds[1] = gCameraBounds[3] = 17000.0f;
    gRaceHooks = RaceHooks{};
    gRace = RaceContext{};
    gNetworkGame = 0;
    gReplayPlaying = 0;
    gCameraState = 2;
    gFrameTime = 100.0f;
    gFrameStep = 1.0f / 30.0f;
    gPreviousShot = -1;
    gProducerKeyTime = 0.0f;
    for (uint8_t& key : gViewKeys) key = 0;
    makeRacers(2);
  }
  void TearDown() override {
    removeCameraSystem();
    removeCameraPool();
    gPlayerList = gLocalPlayer = gRaceOrder = nullptr;
    for (GameObject*& e : gRacersBySlot) e = nullptr;
    gViewedRacer = nullptr;
    gOccludingShapes.clear();
    collision_testing::resetCollisionWorld();
    releaseTerrainField();
    gRaceHooks = RaceHooks{};
    gRace = RaceContext{};
    gCameraState = 0;
    gNetworkGame = 0;
    gReplayPlaying = 0;
  }

  // n racers (at most 8) in the list in slot order, 2000 apart along x at y 8000, facing +y; a fresh
  // pool and producer.
  void makeRacers(int n) {
    removeCameraSystem();
    removeCameraPool();
    gPlayerList = nullptr;
    racers_.clear();
    riders_.clear();
    riderData_.clear();
    for (int i = 0; i < n; ++i) {
      racers_.push_back(std::make_unique<GameObject>());
      riders_.push_back(std::make_unique<TestRider>());
      riderData_.push_back(std::make_unique<RiderData>());
    }
    for (int i = n - 1; i >= 0; --i) {
      GameObject* r = racers_[i].get();
      initRacerObject(r);
      r->slot = static_cast<uint8_t>(i);
      r->kind = i == 0 ? kRacerLocal : kRacerComputer;
      r->instance.pos = qv_Pos{4000.0f + 2000.0f * i, 8000.0f, 20.0f, {0, 0, 0}};
      riderData_[i]->stateMachine = riders_[i].get();
      r->rider = riderData_[i].get();
      insertRacer(&gPlayerList, r);
    }
    gLocalPlayer = n > 0 ? racers_[0].get() : nullptr;
    indexRacersBySlot();
    buildRaceOrderList();
    ASSERT_TRUE(initCameraPool());
    ASSERT_TRUE(initProducerObject(&gProducer));
  }
  GameObject* racer(int i) { return racers_[i].get(); }
  TestRider* rider(int i) { return riders_[i].get(); }

  // A wall as an occluding level object, the trees rebuilt.
  static CollisionObject* addWall(const std::vector<CollisionTriangle>& triangles, uint32_t classFlags) {
    coRemoveRecursiveBoundingBoxes();
    CollisionObject* object = collision_testing::makeObject(triangles, classFlags);
    coBuildRecursiveBoundingBoxes();
    return object;
  }
  // A wall across x (from x0 to x1, heights 0..4000) in the plane y = y0, its front facing -y; and
  // the same facing +y.
  static std::vector<CollisionTriangle> wallFacingMinusY(float y0, float x0 = 0.0f, float x1 = 16000.0f) {
    using collision_testing::tri;
    return {tri({x0, y0, 0}, {x1, y0, 0}, {x1, y0, 4000}), tri({x0, y0, 0}, {x1, y0, 4000}, {x0, y0, 4000})};
  }
  static std::vector<CollisionTriangle> wallFacingPlusY(float y0, float x0 = 0.0f, float x1 = 16000.0f) {
    using collision_testing::tri;
    return {tri({x0, y0, 0}, {x1, y0, 4000}, {x1, y0, 0}), tri({x0, y0, 0}, {x0, y0, 4000}, {x1, y0, 4000})};
  }

  // Frames of 1/30 s on the frame clock.
  static void advance(float seconds) {
    gFrameStep = 1.0f / 30.0f;
    gFrameTime += seconds;
  }

  std::vector<std::unique_ptr<GameObject>> racers_;
  std::vector<std::unique_ptr<TestRider>> riders_;
  std::vector<std::unique_ptr<RiderData>> riderData_;
};

}  // namespace camera_testing
