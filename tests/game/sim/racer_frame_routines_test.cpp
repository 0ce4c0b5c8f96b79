// The racer's per-frame routines: the speed from the two position blocks, the half-second tick, the
// death start with its camera hand-over, and the own view's camera at the rider.
#include "game/sim/racer_frame_routines.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/pos.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "tests/game/support/terrain_test_support.h"
#include "tests/game/world/collision_test_support.h"

namespace {

void putBlock(int32_t block[5], float x, float y, float z) {
  const float v[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) std::memcpy(&block[i], &v[i], sizeof(float));
}

void otherCamera() {}

struct Deaths {
  static std::vector<std::pair<GameObject*, float>>& list() {
    static std::vector<std::pair<GameObject*, float>> l;
    return l;
  }
};

class RacerFrameRoutines : public ::testing::Test {
 protected:
  collision_testing::MathTables math_;
  GameObject me_, other_;
  RiderData rider_;
  qv_Pos anchor_{};
  SimHooks savedHooks_ = gSimHooks;
  qv_Pos savedCamera_ = gGameViewPort.camera;

  void SetUp() override {
    gLocalPlayer = &me_;
    me_.kind = kRacerLocal;
    other_.kind = kRacerNetwork;
    me_.rider = &rider_;
    rider_.riderAnchor = &anchor_;
    gCameraState = 0;
    gCameraProc = nullptr;
    Deaths::list().clear();
    gSimHooks.startPlayerDeath = [](GameObject* r, float t) { Deaths::list().push_back({r, t}); };
    gSimHooks.frameTime = [] { return 10.0f; };
  }
  void TearDown() override {
    gLocalPlayer = nullptr;
    gSimHooks = savedHooks_;
    gFrameFactor = 1.0f;
    gCameraState = 0;
    gCameraProc = nullptr;
    gGameViewPort.camera = savedCamera_;
  }
};

TEST_F(RacerFrameRoutines, SpeedIsDistanceOverTheFrame) {
  const struct {
    float factor;
    float dx, dy, dz;
    float speed;
  } cases[] = {
      {0.0f, 3.0f, 4.0f, 0.0f, 0.0f},    // a frame step of 0
      {-1.0f, 3.0f, 4.0f, 0.0f, 0.0f},   // a negative one too
      {1.0f, 3.0f, 4.0f, 0.0f, 150.0f},  // 5 units in 1/30 s
      {2.0f, 0.0f, 0.0f, -10.0f, 150.0f},
      {1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    gFrameFactor = c.factor;
    me_.speed = 99.0f;
    putBlock(me_.positionBeforeStep, 100.0f, 200.0f, 300.0f);
    putBlock(me_.positionAfterStep, 100.0f + c.dx, 200.0f + c.dy, 300.0f + c.dz);
    updateObjectSpeed(&me_);
    EXPECT_FLOAT_EQ(me_.speed, c.speed) << c.factor << " " << c.dx << " " << c.dz;
  }
}

TEST_F(RacerFrameRoutines, HalfSecondTickOnlyForTheLocalRacerAtWork) {
  const struct {
    bool local, crashing, held, over, fire;
    float next, expected;
  } cases[] = {
      {true, false, false, false, true, 9.0f, 10.5f},   // due
      {true, false, false, false, true, 10.0f, 10.0f},  // not passed yet
      {true, false, false, false, true, 11.0f, 11.0f},
      {true, false, false, false, false, 9.0f, 9.0f},   // no fire control
      {true, true, false, false, true, 9.0f, 9.0f},     // crashing
      {true, false, true, false, true, 9.0f, 9.0f},     // held at the start
      {true, false, false, true, true, 9.0f, 9.0f},     // the race is over
      {false, false, false, false, true, 9.0f, 9.0f},   // another racer
  };
  for (const auto& c : cases) {
    GameObject& r = c.local ? me_ : other_;
    r.crashing = c.crashing;
    r.heldAtStart = c.held;
    r.controls.fire = c.fire;
    r.nextTickTime = c.next;
    gSimHooks.raceOver = c.over ? +[] { return true; } : nullptr;
    localRacerHalfSecondTick(&r);
    EXPECT_FLOAT_EQ(r.nextTickTime, c.expected) << c.local << c.crashing << c.held << c.over << c.fire << " " << c.next;
  }
}

TEST_F(RacerFrameRoutines, DeathStartHandsTheLocalCameraToTheRiderUnlessTheProducerRuns) {
  const struct {
    bool local;
    int32_t state;
    int32_t stateAfter;
    bool riderCamera;
  } cases[] = {
      {true, 1, 0, true},
      {true, 0, 0, true},
      {true, kCameraStateProducer, kCameraStateProducer, false},  // the producer keeps the camera
      {false, 1, 1, false},
  };
  for (const auto& c : cases) {
    GameObject& r = c.local ? me_ : other_;
    r.crashing = 1;
    r.crashed = 1;
    r.deathTimer = 3.0f;
    gCameraState = c.state;
    gCameraProc = otherCamera;
    Deaths::list().clear();
    beginRacerDeath(&r, 42.5f);
    EXPECT_EQ(r.crashing, 0);
    EXPECT_EQ(r.crashed, 0);
    EXPECT_FLOAT_EQ(r.deathTimer, 0.0f);
    ASSERT_EQ(Deaths::list().size(), 1u);
    EXPECT_EQ(Deaths::list()[0].first, &r);
    EXPECT_FLOAT_EQ(Deaths::list()[0].second, 42.5f);
    EXPECT_EQ(gCameraState, c.stateAfter) << c.local << " " << c.state;
    EXPECT_EQ(gCameraProc, c.riderCamera ? &placeRiderViewCamera : &otherCamera) << c.local << " " << c.state;
  }
}

// After a crash the rider lies tumbled on the snow, his head at or under the surface: the eye stays
// 40 above the ground (on it, the view's lower half was one flat texel of snow; under it, all sky).
TEST_F(RacerFrameRoutines, RiderViewCameraStaysAboveTheGroundAfterACrash) {
  terrain_test::buildField(terrain_test::makeGrid(17, 5, 1024.0f), [](int32_t, int32_t) { return 500.0f; });
  rider_.cameraOffset = Vector3{};
  const struct {
    float anchorZ, headZ, expectedZ;
  } cases[] = {
      {450.0f, 150.0f, 600.0f},   // riding: the head well above the snow, left where it is
      {480.0f, 70.0f, 550.0f},    // just above the clearance: left too
      {480.0f, 20.0f, 540.0f},    // on the surface: raised
      {480.0f, -150.0f, 540.0f},  // upside down, the head in the snow: raised
  };
  for (const auto& c : cases) {
    anchor_ = qv_Pos{512.0f, 512.0f, c.anchorZ, {0, 0, 0}};
    rider_.headPoint = Vector3{0.0f, 0.0f, c.headZ};
    placeRiderViewCamera();
    EXPECT_NEAR(gGameViewPort.camera.x, 512.0f, 0.01f) << c.headZ;
    EXPECT_NEAR(gGameViewPort.camera.z, c.expectedZ, 0.01f) << c.headZ;
  }
  rider_.headPoint = Vector3{};
  releaseTerrainField();
}

TEST_F(RacerFrameRoutines, RiderViewCameraAtTheRiderMovedAlongItsOwnAxes) {
  anchor_ = qv_Pos{1234.5f, -678.25f, 90.125f, {16384, 300, 65000}};
  me_.viewFlags = 0x07;
  rider_.cameraOffset = Vector3{0.0f, 0.0f, 0.0f};
  placeRiderViewCamera();
  const qv_Pos& c = gGameViewPort.camera;
  // A zero offset: exactly the rider model's record, angles included.
  EXPECT_EQ(c.x, anchor_.x);
  EXPECT_EQ(c.y, anchor_.y);
  EXPECT_EQ(c.z, anchor_.z);
  EXPECT_EQ(c.angles[0], 16384);
  EXPECT_EQ(c.angles[1], 300);
  EXPECT_EQ(c.angles[2], 65000);
  EXPECT_EQ(me_.viewFlags, 0x06);

  // Turned a quarter turn about the vertical, forward (+y) becomes -x.
  anchor_ = qv_Pos{100.0f, 200.0f, 300.0f, {16384, 0, 0}};
  rider_.cameraOffset = Vector3{0.0f, 50.0f, 20.0f};
  placeRiderViewCamera();
  EXPECT_NEAR(gGameViewPort.camera.x, 50.0f, 0.01f);
  EXPECT_NEAR(gGameViewPort.camera.y, 200.0f, 0.01f);
  EXPECT_NEAR(gGameViewPort.camera.z, 320.0f, 0.01f);
  EXPECT_EQ(anchor_.x, 100.0f);  // the rider's own record is left alone

  // The head point adds to the offset: the eye is at the head, not at the model's origin under the seat.
  rider_.headPoint = Vector3{0.0f, 0.0f, 150.0f};
  placeRiderViewCamera();
  EXPECT_NEAR(gGameViewPort.camera.x, 50.0f, 0.01f);
  EXPECT_NEAR(gGameViewPort.camera.z, 470.0f, 0.01f);
  rider_.headPoint = Vector3{};

  // No rider model record: only the view flag.
  rider_.riderAnchor = nullptr;
  me_.viewFlags = 1;
  const qv_Pos before = gGameViewPort.camera;
  placeRiderViewCamera();
  EXPECT_EQ(me_.viewFlags, 0);
  EXPECT_EQ(gGameViewPort.camera.x, before.x);
}

}  // namespace
