// The cameras in a race through the real program (race_program_fixture.h: manual clock, 1/30-s passes
// of the main loop), the camera read back after every pass: the intro scene's fly-over before the
// start, the start scene and its hand-over to the chosen view when the local start run ends, the start
// picture cleared a second later, the view key, a crash scene, the spectator key and the near clip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/scene/shape_ops.h"
#include "engine/draw2d/overlay_port.h"
#include "game/race/camera/camera_paths.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/chase_camera.h"
#include "game/race/camera/producer.h"
#include "game/race/camera/scene_camera.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_state.h"
#include "game/sim/racer_frame_routines.h"
#include "game/race/racer_pool.h"
#include "game/world/camera_path_tables.h"
#include "game/world/terrain.h"
#include "game/world/texture_loader.h"
#include "engine/scene/render_entry.h"
#include "game/sim/physical_object.h"
#include "game/sim/sled_body.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"
#include "tests/game/support/render_fixture.h"
#include "tests/support/gl_frame.h"
#include "tools/samplegen/bear_junction_terrain.h"

namespace {

using race_testing::gScript;
using race_testing::kPass;
using race_testing::startTrainingRace;
using race_testing::tap;
using CameraRace = race_testing::RaceProgram;

constexpr int kViewKey = 47;  // the "change_view" binding's default key

// The distance of a point from the polyline of a path's first `count` points.
float distanceFromPath(const CameraPath& path, const Vector3& p) {
  float best = 1e30f;
  for (int i = 0; i + 1 < path.count; ++i) {
    const CameraPathPoint& a = path.points[i];
    const CameraPathPoint& b = path.points[i + 1];
    const Vector3 ab{b.x - a.x, b.y - a.y, b.z - a.z};
    const Vector3 ap{p.x - a.x, p.y - a.y, p.z - a.z};
    const float len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    float s = len2 > 0.0f ? (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / len2 : 0.0f;
    s = std::fmax(0.0f, std::fmin(1.0f, s));
    const Vector3 d{ap.x - s * ab.x, ap.y - s * ab.y, ap.z - s * ab.z};
    best = std::fmin(best, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
  }
  return best;
}

Vector3 cameraPosition() { return Vector3{gGameViewPort.camera.x, gGameViewPort.camera.y, gGameViewPort.camera.z}; }

// Overlay 23 of the HUD's port: the start picture.
qv_Overlay startPicture() { return race_testing::hudSlot(kHudStartPicture); }

// The near clip a frame drew with, from the camera state the frame began in: 5 in the own view (and
// with the closest chase camera chosen), 50 for every other camera.
float expectedNearClip(int32_t state, int32_t outsideCamera) {
  if (state == kCameraStateOwnView) return 5.0f;
  if (state == kCameraStateChase) return outsideCamera == 0 ? 5.0f : 50.0f;
  return 50.0f;
}

TEST_F(CameraRace, IntroStartSceneHandOverViewKeyCrashSceneAndSpectatorKey) {
  useSmallestScreen();  // the cameras are read back, not the pictures
  drawWithoutPixelWork();
  const struct {
    int32_t view, outsideCamera;
    std::vector<std::pair<int32_t, int32_t>> views;  // camera state and chase index: the hand-over, then
                                                     // after each press of the view key
    std::pair<int32_t, int32_t> afterDoublePress;
  } cases[] = {
      {0, 2, {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 0}, {1, 0}}, {1, 1}},
      {1, 2, {{1, 2}, {1, 3}, {0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}, {0, 0}},
  };
  const float kPresses[] = {14.0f, 14.5f, 15.0f, 15.5f, 16.0f, 16.5f};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    uint32_t loadPass = 0;
    int32_t lastState = -1, lastOutsideCamera = -1;
    float handOverAt = -1.0f, runEnd = -1.0f, clearedAt = -1.0f;
    std::vector<Vector3> intro;
    float worstIntroOffPath = 0.0f;
    std::vector<std::pair<int32_t, int32_t>> views;
    std::vector<int> spectated;  // the viewed racer's slot after each spectator key press
    gScript = [&](uint32_t pass) {
      if (pass > passLimit_) gQuitGame = 1;
      if (loadPass == 0) {
        gGameSettings.default_view = c.view;
        gGameSettings.default_outside_camera = c.outsideCamera;
        ASSERT_TRUE(startTrainingRace());
        loadPass = pass;
        lastState = gCameraState;
        lastOutsideCamera = gGameSettings.default_outside_camera;
        platform::advanceClock(kPass);
        return;
      }
      const float t = static_cast<float>(pass - loadPass) / 30.0f;
      auto at = [&](float when) { return std::fabs(t - when) < 0.5f / 30.0f; };
      const SceneCamera* scene = currentSceneCamera(&gProducer);
      GameObject* me = gLocalPlayer;
      auto view = [] { return std::make_pair(gCameraState, gChaseIndex); };
      auto press = [&](int key, float when) {
        if (at(when)) tap(key, true);
        if (at(when + 0.1f)) tap(key, false);
      };
      // Every frame: the near clip follows the camera the frame drew (at the hand-over the chosen view
      // draws in that frame already).
      const bool handOverFrame = lastState == 2 && gCameraState != 2 && gRace.preStart == 0 && handOverAt < 0.0f;
      EXPECT_FLOAT_EQ(gGameViewPort.hither, handOverFrame ? expectedNearClip(gCameraState, gGameSettings.default_outside_camera)
                                                          : expectedNearClip(lastState, lastOutsideCamera))
          << "t " << t << " state " << lastState;

      // The pre-start phase: the intro scene flies its path, looking at the intro target.
      if (gRace.preStart != 0) {
        ASSERT_EQ(gCameraState, 2);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->mode, kScenePath);
        EXPECT_EQ(scene->path, &gIntroPath);
        EXPECT_EQ(scene->locked, 1);
        const Vector3 p = cameraPosition();
        intro.push_back(p);
        worstIntroOffPath = std::fmax(worstIntroOffPath, distanceFromPath(gIntroPath, p));
      }
      press(platform::scan::kSpace, 6.0f);  // the player ends the pre-start phase
      if (handOverAt > 0.0f && gFrameTime > handOverAt + 0.05f && gFrameTime < handOverAt + 0.1f) {
        EXPECT_EQ(me->sim.onScriptedPath, 0) << "the start run is over";
      }
      if (at(6.2f)) {
        ASSERT_EQ(gRace.preStart, 0);
        runEnd = gStartRuns[me->slot].runEnd;
        EXPECT_NEAR(runEnd - gFrameTime, 6.0f - 0.2f, 0.1f);
      }
      // The start scene is locked: the view key does nothing.
      press(kViewKey, 7.0f);
      if (t > 6.2f && handOverAt < 0.0f) {
        if (gCameraState != 2) {
          handOverAt = gFrameTime;
          EXPECT_NEAR(handOverAt, runEnd, 1.5f / 30.0f) << "the hand-over when the local start run ends";
          views.push_back(view());
          EXPECT_EQ(gCameraProc, c.view == 0 ? placeRiderViewCamera : updateChaseView);
        } else {
          ASSERT_NE(scene, nullptr);
          EXPECT_EQ(scene->locked, 1);
          EXPECT_EQ(scene->easedMove, 1) << "the start scene";
          EXPECT_EQ(gPreStartCameraFlag, 1);
        }
      }
      // A second later the start picture goes and the pre-start camera flag is cleared.
      if (handOverAt > 0.0f && clearedAt < 0.0f) {
        if (gPreStartCameraFlag == 0) {
          clearedAt = gFrameTime;
          EXPECT_NEAR(clearedAt - handOverAt, 1.0f, 1.5f / 30.0f);
          EXPECT_EQ(startPicture().flags & qv_kOverlayVisible, 0);
          EXPECT_EQ(startPicture().texture, gHighestCommonTextureId + 62) << "the start picture, common sprite 62";
        }
      }
      // The view key: one switch per press, the configuration following each choice; a second press
      // within 0.3 s does nothing.
      for (float when : kPresses) {
        press(kViewKey, when);
        if (at(when + 0.3f)) {
          views.push_back(view());
          EXPECT_EQ(gGameSettings.default_view, gCameraState);
          if (gCameraState == 1) {
            EXPECT_EQ(gGameSettings.default_outside_camera, gChaseIndex);
          }
        }
      }
      if (at(17.0f) || at(17.2f)) tap(kViewKey, true);
      if (at(17.1f) || at(17.3f)) tap(kViewKey, false);
      if (at(17.5f)) {
        EXPECT_EQ(view(), c.afterDoublePress) << "two presses within 0.3 s switch once";
      }
      // The local racer's crash scene (as the crash event's handler starts it): locked, the key does
      // nothing; once the scene is over the next press gives the own view.
      if (at(18.0f)) startCrashScene(me);
      if (t > 18.05f && t < 19.0f) {
        EXPECT_EQ(gCameraState, 2);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->locked, 1);
      }
      press(kViewKey, 18.5f);
      if (at(19.0f)) {
        ASSERT_NE(scene, nullptr);
        gProducer.cameras[gProducer.currentCamera]->endTime = gFrameTime;  // the scene has run its time
      }
      if (at(19.4f)) {
        EXPECT_EQ(gCameraState, 2);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->locked, 0) << "the producer's next scene";
      }
      press(kViewKey, 19.5f);
      if (at(19.8f)) {
        EXPECT_EQ(gCameraState, 0);
        EXPECT_EQ(gCameraProc, placeRiderViewCamera);
      }
      // The spectator key once the local rider has finished: it skips finished riders and never
      // passes the local racer.
      if (at(20.0f)) finishRiderRace(me);
      if (at(22.2f)) finishRiderRace(gRacersBySlot[2]);
      if (at(23.7f)) {
        finishRiderRace(gRacersBySlot[1]);
        finishRiderRace(gRacersBySlot[3]);
      }
      for (float when : {20.5f, 21.0f, 21.5f, 22.0f, 22.5f, 23.0f, 23.5f, 24.0f, 24.5f}) {
        press(platform::scan::kSpace, when);
        if (at(when + 0.2f)) spectated.push_back(gViewedRacer != nullptr ? gViewedRacer->slot : -1);
      }
      if (t > 24.8f) gQuitGame = 1;
      lastState = gCameraState;
      lastOutsideCamera = gGameSettings.default_outside_camera;
      platform::advanceClock(kPass);
    };
    EXPECT_EQ(runRace(2000), 0);
    // The intro flew along its path: it kept near the path and covered ground.
    ASSERT_GT(intro.size(), 150u);
    float travelled = 0.0f;
    for (size_t i = 1; i < intro.size(); ++i) travelled += Vector3{intro[i].x - intro[i - 1].x, intro[i].y - intro[i - 1].y, intro[i].z - intro[i - 1].z}.length();
    EXPECT_GT(travelled, 2000.0f);
    EXPECT_LT(worstIntroOffPath, 300.0f);
    EXPECT_GT(clearedAt, 0.0f);
    EXPECT_EQ(views, c.views);
    EXPECT_EQ(spectated, (std::vector<int>{3, 2, 1, 0, 3, 1, 0, 0, 0}));
  }
}

// The views drawn by the OpenGL back end, kept as PNGs: the start scene during the start runs, the own
// view after the hand-over, then each chase camera in turn through the view key, each given time to
// settle behind the sled.
TEST_F(CameraRace, StartSceneOwnViewAndEachChaseCameraScreens) {
  struct Shot {
    const char* name;
    float at;
    int32_t state, chaseIndex;
  };
  const Shot shots[] = {
      {"camera_start_scene.png", 9.0f, 2, 0},   {"camera_own_view.png", 13.5f, 0, 0},
      {"camera_chase_0.png", 15.5f, 1, 0},      {"camera_chase_1.png", 17.5f, 1, 1},
      {"camera_chase_2.png", 19.5f, 1, 2},      {"camera_chase_3.png", 21.5f, 1, 3},
  };
  std::vector<std::vector<uint8_t>> images;
  std::vector<float> distances;  // of the camera from the local sled
  gScript = [&](uint32_t pass) {
    if (!trainingRaceUnderWay(pass, [] { gGameSettings.default_view = 0; })) return;
    const float t = secondsSinceStart();
    for (float when : {14.0f, 16.0f, 18.0f, 20.0f}) {
      if (at(when)) tap(kViewKey, true);
      if (at(when + 0.1f)) tap(kViewKey, false);
    }
    for (const Shot& shot : shots) {
      if (!at(shot.at)) continue;
      EXPECT_EQ(gCameraState, shot.state) << shot.name;
      if (shot.state == 1) {
        EXPECT_EQ(gChaseIndex, shot.chaseIndex) << shot.name;
      }
      // The frame drawn again from the camera this pass placed.
      qv_RenderViewPort(&gGameViewPort);
      ASSERT_EQ(gErrorCode, 0);
      const int w = gScreen.width, h = gScreen.height;
      images.push_back(test_support::readBackBuffer(w, h));
      EXPECT_TRUE(test_support::writeRgbaPng(world_testing::screenshotFolder() + "/" + shot.name, images.back(), w, h));
      const PhysicalObject* body = race_testing::bodyOf(gLocalPlayer);
      distances.push_back(Vector3{gGameViewPort.camera.x - body->position.x, gGameViewPort.camera.y - body->position.y,
                                  gGameViewPort.camera.z - body->position.z}
                              .length());
      if (shot.state != 0) {
        EXPECT_NE(gLocalPlayer->drawnThisFrame, 0) << shot.name << ": the local sled in view";
      } else {
        const qv_Pos* rider = gLocalPlayer->rider->riderAnchor;
        ASSERT_NE(rider, nullptr);
        qv_Pos eye = *rider;
        const Vector3 head = gLocalPlayer->rider->headPoint;
        qv_MovePosRelative(&eye, head.x, head.y, head.z);
        EXPECT_NEAR(gGameViewPort.camera.x, eye.x, 0.01f) << "the own view sits at the rider's head";
        EXPECT_NEAR(gGameViewPort.camera.y, eye.y, 0.01f);
        EXPECT_GT(gGameViewPort.camera.z, terrainHeightAt(gGameViewPort.camera.x, gGameViewPort.camera.y))
            << "the eye above the snow";
      }
    }
    if (t > 22.0f) gQuitGame = 1;
    platform::advanceClock(kPass);
  };
  EXPECT_EQ(runRace(2000), 0);
  ASSERT_EQ(images.size(), std::size(shots));
  // Every view differs from every other, and the chase cameras stand ever farther behind the sled.
  for (size_t a = 0; a < images.size(); ++a) {
    for (size_t b = a + 1; b < images.size(); ++b) {
      size_t differing = 0;
      for (size_t i = 0; i < images[a].size(); i += 4) differing += std::memcmp(&images[a][i], &images[b][i], 3) != 0;
      EXPECT_GT(differing, images[a].size() / 4 / 10) << shots[a].name << " / " << shots[b].name;
    }
  }
  for (size_t i = 3; i < distances.size(); ++i) EXPECT_GT(distances[i], distances[i - 1]) << shots[i].name;
}

// The rows of the frame's lower third that one flat colour fills from edge to edge (every pixel within
// a few steps of the row's first): the mark of a plane drawn right at the eye, or of the ground left
// out under it.
int flatRowsInLowerThird(const std::vector<uint8_t>& rgba, int w, int h) {
  int flat = 0;
  for (int y = h - h / 3; y < h; ++y) {
    const uint8_t* row = &rgba[static_cast<size_t>(y) * w * 4];
    bool same = true;
    for (int x = 1; x < w && same; ++x) {
      for (int k = 0; k < 3; ++k) same = same && std::abs(row[4 * x + k] - row[k]) <= 3;
    }
    flat += same ? 1 : 0;
  }
  return flat;
}

// The rider's own view after the local sled runs at full throttle into the venue's west rock: from the
// crash (the rider out of his seat) on, the view is drawn from the rider's head each pass
// for four seconds and kept as a PNG. No frame shows a flat band across its lower third.
TEST_F(CameraRace, OwnViewAfterACrashIntoSceneryShowsNoFlatBand) {
  const samplegen::bear_junction::Box& west = samplegen::bear_junction::kRockWest;
  const Vector3 kRock{(west.left + west.right) / 2, (west.near + west.far) / 2, 0.0f};  // the west rock's middle
  float crashAt = -1.0f;
  int frames = 0, worstFlatRows = 0;
  std::vector<uint8_t> worst;
  gScript = [&](uint32_t pass) {
    if (!trainingRaceUnderWay(pass, [] { gGameSettings.default_view = 0; })) return;
    const float t = secondsSinceStart();
    GameObject* me = gLocalPlayer;
    ASSERT_NE(me, nullptr);
    if (gRace.preStart == 0 && gGameClock > 0.0f && crashAt < 0.0f) {
      // Full throttle, steered at the rock's middle until the rider leaves the seat.
      const PhysicalKVShipObject* body = static_cast<const PhysicalKVShipObject*>(me->body);
      const float wanted = std::atan2(-(kRock.x - body->position.x), kRock.y - body->position.y);
      const float error = std::remainder(wanted - body->yaw, 6.2831853f);
      const int steer = error > 0.03f ? race_testing::kTurnLeftKey : error < -0.03f ? race_testing::kTurnRightKey : 0;
      for (const int key : {race_testing::kTurnLeftKey, race_testing::kTurnRightKey}) {
        if (key != steer) tap(key, false);
      }
      if (steer != 0) tap(steer, true);
      tap(race_testing::kAccelerateKey, true);
      if (!me->rider->stateMachine->inSeatViewState()) {
        crashAt = t;
        for (const int key : {race_testing::kTurnLeftKey, race_testing::kTurnRightKey, race_testing::kAccelerateKey}) {
          tap(key, false);
        }
      }
    }
    if (crashAt >= 0.0f) {
      // The own view, as the view key chooses it, drawn from the camera this pass placed.
      gCameraState = kCameraStateOwnView;
      gCameraProc = placeRiderViewCamera;
      UpdateCameraAndView();
      qv_RenderViewPort(&gGameViewPort);
      ASSERT_EQ(gErrorCode, 0);
      const int w = gScreen.width, h = gScreen.height;
      std::vector<uint8_t> image = test_support::readBackBuffer(w, h);
      const int flat = flatRowsInLowerThird(image, w, h);
      if (frames == 0 || flat > worstFlatRows) {
        worstFlatRows = flat;
        worst = std::move(image);
      }
      ++frames;
      if (t > crashAt + 4.0f) gQuitGame = 1;
    }
    if (t > 60.0f) gQuitGame = 1;
    platform::advanceClock(kPass);
  };
  EXPECT_EQ(runRace(3000), 0);
  ASSERT_GE(crashAt, 0.0f) << "the sled never crashed";
  ASSERT_GT(frames, 100);
  EXPECT_TRUE(test_support::writeRgbaPng(world_testing::screenshotFolder() + "/camera_own_view_after_crash.png", worst,
                                         gScreen.width, gScreen.height));
  EXPECT_LT(worstFlatRows, 4) << "rows of one flat colour across the lower third";
}

}  // namespace
