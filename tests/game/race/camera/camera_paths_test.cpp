// Start paths and start runs: the placement by the level's turn, the run along a path as the level
// info reader leaves it (every level point driven, held at the last), a table given directly, paths
// too short or of no length, the end of the run, the variant with a given run start, the ghost race's
// start slot, and the intro curve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/race/camera/camera_paths.h"
#include "game/race/camera/camera_view.h"
#include "game/race/curve_pool.h"
#include "game/race/run_recorder.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/shell/frame_clock.h"
#include "game/sim/racer_frame_routines.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "game/world/level_info.h"
#include "tests/game/world/collision_test_support.h"

namespace {

class StartPaths : public ::testing::Test {
 protected:
  collision_testing::MathTables math_;  // the end of a run sets the chase cameras up, which rotate
  GameObject racer;
  void SetUp() override {
    for (CameraPath& p : gStartPaths) p = CameraPath{};
    for (StartRun& r : gStartRuns) r = StartRun{};
    gCameraPathTransform = CameraPathTransform{{0.0f, 0.0f, 0.0f}, 0.0f};
    racer.kind = kRacerComputer;
    racer.slot = 0;
    gLocalPlayer = nullptr;
    gFrameTime = 100.0f;
    gGhostRace = gReplayPlaying = 0;
  }
  void TearDown() override {
    gLocalPlayer = nullptr;
    gViewedRacer = nullptr;
    gCameraProc = nullptr;
    gCameraState = 0;
    gGameSettings = GameSettings{};
  }
  // Level points of path number 3, which fills start slot 0, read as the level info reader reads them.
  static void readLevelPath(const std::vector<Vector3>& points) {
    std::string text = "0 0 0 0 0\n";
    for (const Vector3& p : points) {
      text += "1 3 " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
    }
    setLevelInfoDefaults();
    parseLevelInfoText(text.data(), text.size());
  }
  // Runs the start toward a start 6 s away, sampling the pose every 1/30 s until the run ends.
  std::vector<Vector3> run(float lead = 6.0f) {
    prepareStartPaths();
    beginStartRun(&racer, gFrameTime + lead, false);
    racer.sim.onScriptedPath = 1;
    std::vector<Vector3> poses;
    for (int frame = 0; frame < 400 && racer.sim.onScriptedPath != 0; ++frame) {
      Vector3 p{-1.0f, -1.0f, -1.0f}, a{};
      FollowScriptedPath(&racer, &p, &a);
      if (racer.sim.onScriptedPath == 0) break;
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(a.x) &&
                  std::isfinite(a.y));
      poses.push_back(p);
      gFrameTime += 1.0f / 30.0f;
    }
    return poses;
  }
  static bool passes(const std::vector<Vector3>& poses, Vector3 point) {
    for (const Vector3& p : poses) {
      if (std::fabs(p.x - point.x) < 1.0f && std::fabs(p.y - point.y) < 1.0f) return true;
    }
    return false;
  }
};

TEST_F(StartPaths, TheLevelTurnPlacesPointsAboutTheLevelSquare) {
  const struct {
    float turn;
    float x, y;
  } cases[] = {{0.0f, 1100.0f, 2200.0f}, {90.0f, 1200.0f, 2000.0f + 32768.0f - 100.0f},
               {180.0f, 1000.0f + 32668.0f, 2000.0f + 32568.0f}, {270.0f, 1000.0f + 32568.0f, 2100.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turn);
    gStartPaths[0] = CameraPath{};
    gStartPaths[0].count = 4;  // points 1 to 3 are placed
    for (int i = 1; i <= 3; ++i) gStartPaths[0].points[i] = CameraPathPoint{100.0f, 200.0f * i, 5.0f};
    gCameraPathTransform = CameraPathTransform{{1000.0f, 2000.0f, 10.0f}, c.turn};
    prepareStartPaths();
    const CameraPathPoint& p = gStartPaths[0].points[1];
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.y, c.y);
    EXPECT_FLOAT_EQ(p.z, 15.0f);
    EXPECT_FLOAT_EQ(gStartPaths[0].points[0].x, p.x);  // point 0 copies point 1
  }
}

TEST_F(StartPaths, ARacerDrivesToEveryLevelPointAndHoldsAtTheLast) {
  const std::vector<Vector3> level = {{1000, 1000, 0}, {1000, 2000, 0}, {1000, 3000, 0}, {1000, 3500, 0}};
  readLevelPath(level);
  ASSERT_EQ(gStartPaths[0].count, 6);
  const float start = gFrameTime;
  const std::vector<Vector3> poses = run();
  for (const Vector3& p : level) EXPECT_TRUE(passes(poses, p)) << p.y;
  // Points 1 to 3 by arc length in 3 s, the last leg in 3 s: the run ends with the countdown, 6 s on.
  EXPECT_NEAR(gFrameTime - start, 6.0f, 0.05f);
  EXPECT_NEAR(poses.back().y, 3500.0f, 1.0f);
  EXPECT_EQ(racer.sim.onScriptedPath, 0);
  // The run's times: level point 2 at 1000 of 2500 units of 3 s, the hold leg after the last 3 s.
  const CameraPathPoint* p = gStartPaths[0].points;
  EXPECT_NEAR(p[2].time, 1.2f, 1e-4f);
  EXPECT_NEAR(p[4].time, 3.0f, 1e-4f);
  EXPECT_NEAR(p[5].time - p[4].time, 3.0f, 1e-4f);
}

TEST_F(StartPaths, TheVenueSetUpPreparesEachReadingOnce) {
  readLevelPath({{1000, 1000, 0}, {1000, 2000, 0}, {1000, 3000, 0}});
  gCameraPathTransform.offset[0] = 500.0f;
  gCameraPathsChanged = 1;
  cameraVenueSetup();
  cameraVenueSetup();  // a second race on the same reading
  EXPECT_FLOAT_EQ(gStartPaths[0].points[1].x, 1500.0f);
  EXPECT_EQ(gCameraPathsChanged, 0);
}

TEST_F(StartPaths, AFivePointTableGivenDirectlyStopsAtTheFourthPoint) {
  gStartPaths[0].count = 5;
  for (int i = 1; i <= 5; ++i) gStartPaths[0].points[i] = CameraPathPoint{0.0f, 1000.0f * i, 0.0f};
  const std::vector<Vector3> poses = run();
  EXPECT_TRUE(passes(poses, {0, 4000, 0}));
  EXPECT_FALSE(passes(poses, {0, 5000, 0}));
  EXPECT_NEAR(poses.back().y, 4000.0f, 1.0f);
}

TEST_F(StartPaths, PathsTooShortOrOfNoLengthHoldStillWithFinitePoses) {
  const Vector3 first{700.0f, 800.0f, 90.0f};
  struct Case {
    const char* name;
    int directCount;                  // > 0: a table given directly, else the level points below
    std::vector<Vector3> levelPoints;
  };
  const Case cases[] = {
      {"one point given directly", 1, {}},
      {"two points given directly", 2, {}},
      {"an empty level path", 0, {}},
      {"a one-point level path", 0, {first}},
      {"a path of no length", 0, {first, first, first, first}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gFrameTime = 100.0f;
    gStartPaths[0] = CameraPath{};
    if (c.directCount > 0) {
      gStartPaths[0].count = static_cast<int16_t>(c.directCount);
      for (int i = 1; i <= c.directCount; ++i) gStartPaths[0].points[i] = CameraPathPoint{first.x, first.y + 100.0f * (i - 1), first.z};
    } else {
      readLevelPath(c.levelPoints);
    }
    const bool placed = c.directCount > 0 || !c.levelPoints.empty();
    const std::vector<Vector3> poses = run();
    ASSERT_FALSE(poses.empty());
    for (const Vector3& p : poses) {
      EXPECT_FLOAT_EQ(p.x, placed ? first.x : 0.0f);
      EXPECT_FLOAT_EQ(p.y, placed ? first.y : 0.0f);
    }
    EXPECT_EQ(racer.sim.onScriptedPath, 0);  // the run still ends
  }
}

TEST_F(StartPaths, APathOfNoLengthTimesEveryPointAtTheFirstTime) {
  gStartPaths[2].count = 4;
  gStartPaths[2].duration = 3.0f;
  timeStartPath(2, 1.0f);
  EXPECT_FLOAT_EQ(gStartPaths[2].points[0].time, 0.0f);
  for (int i = 1; i < 4; ++i) EXPECT_FLOAT_EQ(gStartPaths[2].points[i].time, 1.0f);
}

TEST_F(StartPaths, TheEndOfTheLocalRunGivesTheDefaultViewAndTheGivenStartVariantKeepsItsStart) {
  gStartPaths[0].count = 4;
  for (int i = 1; i <= 4; ++i) gStartPaths[0].points[i] = CameraPathPoint{0.0f, 100.0f * i, 0.0f};
  racer.kind = kRacerLocal;
  gLocalPlayer = &racer;
  gGameSettings.default_view = 0;
  gCameraState = kCameraStateProducer;
  prepareStartPaths();
  beginStartRun(&racer, 110.0f, false, 104.0f);  // the run began at 104
  EXPECT_FLOAT_EQ(gStartRuns[0].runStart, 104.0f);
  EXPECT_FLOAT_EQ(gStartRuns[0].runEnd, 110.0f);
  EXPECT_FLOAT_EQ(gStartRuns[0].lead, 6.0f);
  racer.sim.onScriptedPath = racer.heldAtStart = 1;
  gFrameTime = 110.5f;
  Vector3 p, a;
  FollowScriptedPath(&racer, &p, &a);
  EXPECT_EQ(racer.sim.onScriptedPath, 0);
  EXPECT_EQ(racer.heldAtStart, 0);
  EXPECT_EQ(gCameraState, kCameraStateOwnView);
  EXPECT_EQ(gCameraProc, placeRiderViewCamera);
  EXPECT_EQ(gViewedRacer, &racer);
}

TEST_F(StartPaths, AGhostRaceComputerRacerRunsFromItsRecordersSlot) {
  RunRecorder recorder;
  recorder.ghostStartSlot = 5;
  racer.runRecorder = &recorder;
  EXPECT_EQ(startRunSlot(&racer), 0);
  gGhostRace = 1;
  EXPECT_EQ(startRunSlot(&racer), 5);
  gReplayPlaying = 1;
  EXPECT_EQ(startRunSlot(&racer), 0);
  gReplayPlaying = 0;
  gGhostRace = 0;
  racer.runRecorder = nullptr;
}

TEST_F(StartPaths, TheIntroCurveRunsThroughTheIntroPathFromNow) {
  gIntroPath = CameraPath{};
  gIntroPath.count = 3;
  const float times[3] = {0.0f, 4.0f, 10.0f};
  for (int i = 0; i < 3; ++i) {
    gIntroPath.points[i] = CameraPathPoint{1000.0f * i, 500.0f, 900.0f};
    gIntroPath.points[i].time = times[i];
  }
  buildIntroCurve();
  ASSERT_NE(gIntroCurve, nullptr);
  EXPECT_EQ(gIntroCurve->keyCount, 3);
  EXPECT_FLOAT_EQ(gIntroCurve->keyTimes[0], gFrameTime);
  EXPECT_FLOAT_EQ(gIntroCurve->keyTimes[2], gFrameTime + 10.0f);
  gIntroPath.count = 1;  // too short for a curve
  buildIntroCurve();
  EXPECT_EQ(gIntroCurve, nullptr);
  gIntroPath = CameraPath{};
}

}  // namespace
