// The chase cameras: the lagged turn (also across the +-pi heading boundary), the terrain clearance
// over a cliff, the world bounds, the zoom limits and the key debounce, and the crash view.
#include <gtest/gtest.h>

#include <cmath>

#include "game/input/racer_controls.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/producer.h"
#include "game/race/camera/producer_scenes.h"
#include "game/race/camera/producer.h"
#include "game/race/camera/producer_scenes.h"
#include "game/race/camera/scene_camera.h"
#include "game/race/camera/chase_camera.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/angles.h"
#include "game/sim/racer_frame_routines.h"
#include "game/sim/sim_hooks.h"
#include "game/world/camera_path_tables.h"
#include "game/world/pose_transform.h"
#include "game/world/terrain_internal.h"
#include "tests/game/support/terrain_test_support.h"
#include "tests/game/sim/test_body.h"
#include "tests/game/world/collision_test_support.h"

namespace {

class ChaseCameras : public ::testing::Test {
 protected:
  collision_testing::MathTables math_;
  GameObject racer;
  SimBody body;  // a rigid body: the chase-scene camera reads its frame velocity
  void SetUp() override {
    racer.body = &body;
    racer.kind = kRacerLocal;
    gLocalPlayer = gSpectatedRacer = &racer;
    setSled({5000.0f, 5000.0f, 1000.0f}, 0.0f);
    gFrameTime = 50.0f;
    gFrameStep = 0.1f;
    gChaseIndex = 0;
    gCameraKeyTime = 0.0f;
    gCrashViewFlag = 0.0f;
    for (float& b : gCameraBounds) b = 0.0f;
    gCameraBounds[1] = gCameraBounds[3] = 1.0e7f;
    gCameraBounds[0] = gCameraBounds[2] = -1.0e7f;
    for (int i = 0; i < kChaseCameraCount; ++i) applyChasePreset(i);
  }
  void TearDown() override {
    releaseTerrainField();
    for (uint8_t& k : gCameraKeys) k = 0;
    gLocalPlayer = gSpectatedRacer = nullptr;
    for (ChaseCamera& c : gChaseCameras) c = ChaseCamera{};
    gCameraState = 0;
    gCameraProc = nullptr;
    gGameSettings = GameSettings{};
  }
  void setSled(Vector3 p, float yaw) {
    body.position = p;
    body.setAngles(yaw, 0.0f, 0.0f);
  }
  // Holds a camera key for `seconds` of 1/30-s frames.
  void hold(int key, float seconds) {
    gFrameStep = 1.0f / 30.0f;
    gCameraKeys[key] = 1;
    for (float t = 0.0f; t < seconds - 1e-4f; t += gFrameStep) {
      applyCameraKeys(&gChaseSceneCamera);
      gFrameTime += gFrameStep;
    }
    gCameraKeys[key] = 0;
  }
};

TEST_F(ChaseCameras, TurnsByTheShareOfTheStepInItsLagTheShortWay) {
  const struct {
    float from, to, lag, expected;
  } cases[] = {
      {0.0f, 1.0f, 1.0f, 0.1f},              // a tenth of the way in a 0.1-s step
      {0.0f, 1.0f, 0.0f, 1.0f},              // no lag: at once
      {3.0f, -3.0f, 1.0f, 3.0f + 0.02832f},  // across +-pi: on past pi, not back through 0
      {3.0f, -3.0f, 0.0f, -3.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    ChaseCamera cam;
    cam.setDistance(400.0f);
    cam.setTilt(0.3f);
    cam.setHeadingLag(c.lag);
    cam.setPitchLag(c.lag);
    setSled({5000.0f, 5000.0f, 1000.0f}, c.from);
    cam.attach(&racer);
    setSled({5000.0f, 5000.0f, 1000.0f}, c.to);
    cam.follow();
    EXPECT_NEAR(angleDiffRadians(cam.orientation.yaw, c.expected), 0.0f, 1e-3f);
    EXPECT_NEAR(cam.orientation.pitch, -0.3f, 1e-3f);  // already where it is wanted
  }
}

TEST_F(ChaseCameras, StaysAHundredAboveTheTerrainOverACliffEdge) {
  // A plateau 3000 high west of x 448, low ground east of it; the sled faces east below the edge.
  terrain_test::buildField(terrain_test::makeGrid(17, 5, 1024.0f),
                           [](int32_t c, int32_t) { return c < 7 ? 3000.0f : 0.0f; });
  setSled({900.0f, 512.0f, 0.0f}, -1.5708f);
  ChaseCamera& cam = gChaseCameras[2];  // 1000 behind
  cam.setSnapHeading(1);
  cam.setSnapPitch(1);
  cam.attach(&racer);
  cam.follow();
  const Vector3 view{gGameViewPort.camera.x, gGameViewPort.camera.y, gGameViewPort.camera.z};
  ASSERT_LT(view.x, 384.0f);
  EXPECT_GE(view.z, terrainHeightUnder(view) + 100.0f - 1e-2f);
  EXPECT_GE(view.z, 3100.0f - 1e-2f);
}

TEST_F(ChaseCameras, AtTheWorldBoundsTheViewSlidesAlongTheBoundAndLooksAtTheSled) {
  gCameraBounds[2] = 0.0f;  // y-min
  ChaseCamera& cam = gChaseCameras[2];
  cam.setSnapHeading(1);
  cam.setSnapPitch(1);
  cam.setLookBack(0);
  for (float x : {5000.0f, 5500.0f}) {
    SCOPED_TRACE(x);
    setSled({x, 300.0f, 1000.0f}, 0.0f);  // facing +y: the camera would stand near y -600
    cam.attach(&racer);
    cam.follow();
    EXPECT_FLOAT_EQ(gGameViewPort.camera.y, 0.0f);
    EXPECT_NEAR(gGameViewPort.camera.x, x, 1.0f);
    OrientedObject look;
    look.setFromPoints(gGameViewPort.camera.x, gGameViewPort.camera.y, gGameViewPort.camera.z, x, 300.0f, 1100.0f);
    EXPECT_NEAR(angleDiff16(gGameViewPort.camera.angles[0], radiansToAngle16(look.yaw)), 0, 2);
    EXPECT_NEAR(angleDiff16(gGameViewPort.camera.angles[1], radiansToAngle16(look.pitch)), 0, 2);
    EXPECT_LT(cam.position.y, -500.0f);  // the camera's own position stays outside
  }
}

TEST_F(ChaseCameras, ZoomStaysBetween200And2500AndTheSceneZoomBetweenHalfAndTen) {
  const struct {
    int index, key;
    float seconds, distance, zoom;
  } cases[] = {
      {3, 0, 1.0f, 2500.0f, 4.0f},   // the far preset starts at 2000
      {0, 0, 0.1f, 290.0f, 1.3f},
      {0, 0, 5.0f, 2500.0f, 10.0f},
      {3, 1, 3.0f, 200.0f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    applyChasePreset(c.index);
    gChaseIndex = c.index;
    gChaseSceneCamera.zoomFactor = 1.0f;
    hold(c.key, c.seconds);
    EXPECT_NEAR(gChasePresetDistance[c.index], c.distance, 1.0f);
    EXPECT_FLOAT_EQ(gChaseCameras[c.index].distance, gChasePresetDistance[c.index]);
    EXPECT_NEAR(gChaseSceneCamera.zoomFactor, c.zoom, 0.01f);
  }
  // The reset key brings back the preset and the scene camera's adjustments.
  gChaseSceneCamera.headingAdjust = 900;
  hold(6, 1.0f / 30.0f);
  EXPECT_FLOAT_EQ(gChasePresetDistance[3], 2000.0f);
  EXPECT_FLOAT_EQ(gChaseSceneCamera.zoomFactor, 1.0f);
  EXPECT_EQ(gChaseSceneCamera.headingAdjust, 0);
}

TEST_F(ChaseCameras, TheLinkageKeyTogglesOnceAndBlocksEveryCameraKeyForAThirdOfASecond) {
  gChaseIndex = 1;  // pitch follows the sled
  gCameraKeys[9] = 1;
  gCameraKeys[0] = 1;
  gFrameStep = 0.04f;
  int toggles = 0;
  uint8_t last = gChasePresetPitchFollows[1];
  for (int frame = 0; frame < 12; ++frame) {  // 0.48 s
    applyCameraKeys(nullptr);
    toggles += gChasePresetPitchFollows[1] != last;
    last = gChasePresetPitchFollows[1];
    gFrameTime += gFrameStep;
  }
  EXPECT_EQ(toggles, 2);  // at once, then again after 0.3 s
  // Zoomed only in the frames the switch left open (the first and the one after the block).
  EXPECT_NEAR(gChasePresetDistance[1], 400.0f + 2 * 36.0f, 0.1f);
}

TEST_F(ChaseCameras, TheCrashViewKeepsTheWorldHeadingOfTheNearCamerasAndRestoresTheirPresets) {
  setSled({5000.0f, 5000.0f, 1000.0f}, 0.7f);
  for (int i = 0; i < kChaseCameraCount; ++i) resetChaseCamera(i);
  startCrashCameras(&racer);
  EXPECT_EQ(gCameraState, kCameraStateChase);
  EXPECT_EQ(gCameraProc, updateChaseView);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(gChaseCameras[i].offset.yaw, 0.7f, 1e-3f);
    EXPECT_EQ(gChaseCameras[i].headingFollowsSled, 0);
    EXPECT_EQ(gChaseCameras[i].pitchFollowsSled, 0);
  }
  EXPECT_EQ(gChaseCameras[3].headingFollowsSled, 1);  // the far camera keeps its settings
  // The sled spins; the near camera keeps looking the same way.
  setSled({5000.0f, 5000.0f, 1000.0f}, -2.0f);
  gChaseCameras[0].setSnapHeading(1);
  gChaseCameras[0].follow();
  EXPECT_NEAR(gChaseCameras[0].orientation.yaw, 0.7f, 1e-3f);
  gGameSettings.default_view = 0;
  gSessionView = -1;
  endCrashCameras(&racer);
  EXPECT_EQ(gCrashViewFlag, 0.0f);
  EXPECT_EQ(gCameraState, kCameraStateOwnView);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(gChaseCameras[i].offset.yaw, 0.0f);
    EXPECT_EQ(gChaseCameras[i].headingFollowsSled, 1);
    EXPECT_EQ(gChaseCameras[i].pitchFollowsSled, i == 0 ? 0 : 1);
  }
}

}  // namespace
