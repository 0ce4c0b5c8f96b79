// The choice of view: the view key's cycles outside and inside replays with its debounce, a locked
// producer scene, the crash scene's forced hand-over, the spectator key over racers in rider state
// 10, the near clip and camera mode by state, the fatal state, and the start camera's hand-over to the
// configured view one second before the overlay is cleared.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "engine/base/quit.h"
#include "game/app/fatal_exit.h"
#include "game/input/input_devices.h"
#include "game/input/keyboard_chars.h"
#include "game/race/camera/camera_paths.h"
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
#include "game/sim/fsm_rider.h"
#include "game/sim/racer_frame_routines.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/input_testing.h"
#include "tests/game/world/collision_test_support.h"

namespace {

// The producer's current scene camera: `camera` (none: no scene runs).
void showScene(SceneCamera* camera) {
  gProducerActive = camera != nullptr;
  gProducer.cameras[0] = camera;
  gProducer.currentCamera = 0;
  gProducer.currentCut = camera != nullptr ? 0 : -1;
}

struct Rider : FSMRider {
  void setState(int16_t s) { state = s; }
};

class CameraView : public ::testing::Test {
 protected:
  // The chase-scene camera's placement turns a position record. Made after the error code is cleared:
  // the fatal test's exit leaves one behind.
  std::optional<collision_testing::MathTables> math_;
  GameObject racers[3];
  RiderData riderData[3];
  Rider riders[3];
  int refreshes = 0;
  static inline CameraView* current = nullptr;

  void SetUp() override {
    qv_ClearError();
    math_.emplace();
    current = this;
    for (int i = 0; i < 3; ++i) {
      racers[i].slot = static_cast<uint8_t>(i);
      racers[i].kind = i == 0 ? kRacerLocal : kRacerComputer;
      racers[i].next = i < 2 ? &racers[i + 1] : nullptr;
      riderData[i].stateMachine = &riders[i];
      racers[i].rider = &riderData[i];
    }
    gPlayerList = gLocalPlayer = &racers[0];
    resetViewedRacer();
    gGameSettings = GameSettings{};
    gFrameTime = 20.0f;
    gReplayPlaying = 0;
    gCameraState = kCameraStateOwnView;
    gCameraProc = placeRiderViewCamera;
    gChaseIndex = 0;
    gSessionView = gSessionChaseIndex = -1;
    gForcedViewSwitch = 0;
    gCameraKeyTime = 0.0f;  // as the race's camera start leaves it: the spectator key is free
    resetCameraSelection();
    showScene(nullptr);
    gRefreshDefaultViewRow = [] { ++current->refreshes; };
    for (int i = 0; i < kChaseCameraCount; ++i) applyChasePreset(i);
  }
  void TearDown() override {
    gPlayerList = gLocalPlayer = nullptr;
    gViewedRacer = gSpectatedRacer = nullptr;
    showScene(nullptr);
    gRefreshDefaultViewRow = nullptr;
    gReplayPlaying = 0;
    gCameraState = 0;
    gCameraProc = nullptr;
    gChaseIndex = 0;
    gSessionView = gSessionChaseIndex = -1;  // a view key pressed here stays out of the next case's start
    gForcedViewSwitch = 0;
    gGameSettings = GameSettings{};
    for (ChaseCamera& c : gChaseCameras) c = ChaseCamera{};
  }
  // One press of the view key half a second after the last.
  void press(float after = 0.5f) {
    gFrameTime += after;
    racers[0].controls.changeView = 1;
    handleViewSwitch();
    racers[0].controls.changeView = 0;
  }
  std::pair<int32_t, int32_t> view() const { return {gCameraState, gChaseIndex}; }
};

TEST_F(CameraView, TheViewKeyCyclesOwnViewAndChaseCamerasAndTheConfigurationFollows) {
  const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 0}, {1, 0}};
  for (const auto& e : expected) {
    press();
    EXPECT_EQ(view(), e);
    EXPECT_EQ(gGameSettings.default_view, e.first);
    if (e.first == 1) {
      EXPECT_EQ(gGameSettings.default_outside_camera, e.second);
      EXPECT_EQ(gCameraProc, updateChaseView);
    } else {
      EXPECT_EQ(gCameraProc, placeRiderViewCamera);
    }
    EXPECT_EQ(gSessionView, e.first);
  }
  EXPECT_EQ(refreshes, 6);
  // A second press within 0.3 s does nothing.
  press(0.2f);
  EXPECT_EQ(view(), std::make_pair(1, 0));
  press(0.2f);
  EXPECT_EQ(view(), std::make_pair(1, 1));
}

TEST_F(CameraView, InAReplayTheKeyPassesTheProducerButNeverTheOwnView) {
  gReplayPlaying = 1;
  gCameraState = kCameraStateChase;
  const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 1}, {1, 2}, {1, 3}, {2, 0}, {1, 0}};
  for (const auto& e : expected) {
    press();
    EXPECT_EQ(view(), e);
    EXPECT_EQ(gProducerLabelFlag, e.first == 2 ? 1 : 0);
  }
}

TEST_F(CameraView, ALockedSceneIgnoresTheKeyUntilItEndsAndTheCrashSceneHandsOverByForce) {
  startCrashScene(&racers[0]);
  EXPECT_EQ(gCameraState, kCameraStateProducer);
  EXPECT_EQ(gForcedViewSwitch, 1);
  EXPECT_EQ(racers[0].cameraValues[0], 1);
  SceneCamera crash;
  crash.locked = 1;
  showScene(&crash);
  handleViewSwitch();  // the forced pass applies the producer state and clears the flag
  EXPECT_EQ(gCameraState, kCameraStateProducer);
  EXPECT_EQ(gForcedViewSwitch, 0);
  press();
  EXPECT_EQ(gCameraState, kCameraStateProducer);
  EXPECT_EQ(gProducerLabelFlag, 0);
  showScene(nullptr);  // the scene is over
  press();
  EXPECT_EQ(view(), std::make_pair(0, 0));
  // Another racer's crash only sets its request flag.
  startCrashScene(&racers[1]);
  EXPECT_EQ(racers[1].cameraValues[0], 1);
  EXPECT_EQ(gCameraState, kCameraStateOwnView);
}

TEST_F(CameraView, TheSpectatorKeySkipsFinishedRidersAndNeverPassesTheLocalRacer) {
  platform::setManualClock(true);
  ASSERT_TRUE(openKeyboardDevice());
  const struct {
    int16_t states[3];
    std::vector<int> walk;  // the racer viewed after each press
  } cases[] = {
      {{0, 0, 0}, {1, 2, 0, 1}},
      {{0, 10, 0}, {2, 0, 2}},
      {{0, 10, 10}, {0, 0}},
      {{10, 0, 0}, {1, 2, 0}},  // the local racer itself finished
  };
  for (const auto& c : cases) {
    resetViewedRacer();
    for (int i = 0; i < 3; ++i) riders[i].setState(c.states[i]);
    for (int want : c.walk) {
      gFrameTime += 0.5f;
      platform::input_testing::flushEvents();
      platform::clearKeyboardState();
      resetKeyboardChars();
      platform::input_testing::pushKey(platform::scan::kSpace, true);
      cycleSpectatedRacer();
      platform::input_testing::pushKey(platform::scan::kSpace, false);
      EXPECT_EQ(gViewedRacer, &racers[want]);
      EXPECT_EQ(gSpectatedRacer, &racers[want]);
    }
  }
  // Watching another racer from the own view takes the closest chase camera.
  EXPECT_EQ(view(), std::make_pair(1, 0));
  EXPECT_EQ(gGameSettings.default_view, 1);
  EXPECT_EQ(gChaseCameras[0].target, gViewedRacer);
  platform::input_testing::flushEvents();
  releaseInputDevices();
  platform::setManualClock(false);
}

// The spectator key reads the space bar's own presses: a space typed right after other keys (the
// throttle, a steering key, the view key) moves the camera at the next read, not a read per key later.
// A press made before the clear of the keyboard does not act after it.
TEST_F(CameraView, TheSpectatorKeyActsAtOnceAfterOtherKeys) {
  platform::setManualClock(true);
  ASSERT_TRUE(openKeyboardDevice());
  for (int i = 0; i < 3; ++i) riders[i].setState(0);
  platform::input_testing::flushEvents();
  platform::clearKeyboardState();
  resetKeyboardChars();
  for (int key : {45, platform::scan::kLeft, 47, platform::scan::kSpace}) {
    platform::input_testing::pushKey(key, true);
    platform::input_testing::pushKey(key, false);
  }
  gFrameTime += 0.5f;
  cycleSpectatedRacer();
  EXPECT_EQ(gSpectatedRacer, &racers[1]) << "the space bar after three other keys";
  gFrameTime += 0.5f;
  cycleSpectatedRacer();
  EXPECT_EQ(gSpectatedRacer, &racers[1]) << "one press, one move";
  platform::input_testing::pushKey(platform::scan::kSpace, true);
  platform::input_testing::pushKey(platform::scan::kSpace, false);
  platform::clearKeyboardState();
  gFrameTime += 0.5f;
  cycleSpectatedRacer();
  EXPECT_EQ(gSpectatedRacer, &racers[1]) << "a press from before the clear";
  platform::input_testing::flushEvents();
  releaseInputDevices();
  platform::setManualClock(false);
}

TEST_F(CameraView, NearClipAndCameraModeByStateAndAnUnknownStateIsFatal) {
  const struct {
    int32_t state;
    void (*proc)();
    int32_t outsideCamera;
    float nearClip;
    int32_t mode;
  } cases[] = {
      {0, placeRiderViewCamera, 2, 5.0f, 0},
      {0, nullptr, 2, 5.0f, 0},
      {0, updateChaseView, 2, 50.0f, 3},
      {1, updateChaseView, 2, 50.0f, 1},
      {1, updateChaseView, 0, 5.0f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nearClip);
    gCameraState = c.state;
    gCameraProc = c.proc;
    gGameSettings.default_outside_camera = c.outsideCamera;
    UpdateCameraAndView();
    EXPECT_FLOAT_EQ(gGameViewPort.hither, c.nearClip);
    EXPECT_EQ(gCameraMode, c.mode);
    EXPECT_EQ(gProducerViewActive, 0);
  }
  // The producer's scenes after the own view.
  gCameraState = kCameraStateOwnView;
  gCameraProc = placeRiderViewCamera;
  UpdateCameraAndView();
  gCameraState = kCameraStateProducer;
  UpdateCameraAndView();
  EXPECT_FLOAT_EQ(gGameViewPort.hither, 50.0f);
  EXPECT_EQ(gCameraMode, 2);
  EXPECT_EQ(gProducerViewActive, 1);
  gCameraState = 3;
  try {
    UpdateCameraAndView();
    ADD_FAILURE() << "an unknown camera state returned";
  } catch (const QuitProgram& quit) {
    EXPECT_EQ(quit.exitCode(), 1);
  }
  resetFatalExitState();
}

TEST_F(CameraView, TheStartSceneHandsOverWhenTheLocalRunEndsAndTheOverlayGoesASecondLater) {
  const struct {
    int16_t view;
    int32_t outsideCamera;
    std::pair<int32_t, int32_t> handOver;
  } cases[] = {{0, 2, {0, 0}}, {1, 2, {1, 2}}};
  for (const auto& c : cases) {
    gGameSettings.default_view = c.view;
    gGameSettings.default_outside_camera = c.outsideCamera;
    gChaseIndex = 0;
    resetCameraStartState();
    EXPECT_EQ(gCameraState, kCameraStateProducer);
    EXPECT_EQ(gPreStartCameraFlag, 1);
    const float start = gFrameTime + 6.0f;
    gStartTimeStamp = start;
    gStartRuns[0].runEnd = start;
    for (float t = gFrameTime; t < start + 2.0f; t += 0.1f) {
      gFrameTime = t;
      updateStartCamera();
      if (t < start - 0.05f) {
        EXPECT_EQ(gCameraState, kCameraStateProducer);
        EXPECT_EQ(gStartCameraPhase, -1);
      }
      if (t > start + 0.05f && t < start + 0.95f) {
        EXPECT_EQ(view(), c.handOver);
        EXPECT_EQ(gPreStartCameraFlag, 1);
      }
    }
    EXPECT_EQ(gStartCameraPhase, 1);
    EXPECT_EQ(gPreStartCameraFlag, 0);
  }
}

}  // namespace
