// Scene cameras on a flat snowfield with walls: the set-up in front of a wall, the jump of a camera
// that lost its subject, the aim's allowed space, the coast near the subject, path points, the line
// of sight's scenery layers and the small unused helpers.
#include <cmath>

#include "game/race/camera/scene_camera_extra.h"
#include "game/race/racer_pool.h"
#include "game/racer/level_object.h"
#include "tests/game/race/camera/camera_fixture.h"

namespace {

using camera_testing::CameraFixture;

class SceneCameras : public CameraFixture {
 protected:
  // Camera 0 following racer 0 (at (4000, 8000, 20), facing +y) from `offset`.
  SceneCamera* follower(const Vector3& offset) {
    SceneCamera* camera = gProducer.cameras[0];
    resetSceneCamera(camera);
    camera->subject = &racer(0)->instance.pos;
    camera->subjectRacer = racer(0);
    camera->offset = offset;
    return camera;
  }
};

TEST_F(SceneCameras, AFollowCameraBehindAWallStandsInFrontOfItUnlessThatIsTooNearTheSubject) {
  const struct {
    float wallY;
    bool placed;
    float cameraY;
  } cases[] = {
      {6500.0f, true, 6550.0f},  // halfway: 50 in front of the wall
      {7700.0f, false, 0.0f},    // the spot in front is within 500 of the subject
      {4000.0f, true, 5000.0f},  // the wall lies beyond the wanted point
  };
  for (const auto& c : cases) {
    collision_testing::resetCollisionWorld();
    addWall(wallFacingPlusY(c.wallY), CO_LAYER_B);
    SceneCamera* camera = follower(Vector3{0.0f, -3000.0f, 600.0f});
    EXPECT_EQ(SetUpOneCamera(camera, gFrameTime + 5.0f), c.placed) << c.wallY;
    if (c.placed) {
      EXPECT_NEAR(camera->position.y, c.cameraY, 1.0f) << c.wallY;
    }
  }
  // A free camera (HUD mode 1) is placed without the test.
  SceneCamera* camera = follower(Vector3{0.0f, -3000.0f, 600.0f});
  camera->hudMode = 1;
  EXPECT_TRUE(SetUpOneCamera(camera, gFrameTime + 5.0f));
  EXPECT_NEAR(camera->position.y, 5000.0f, 1.0f);
}

TEST_F(SceneCameras, ACameraThatLostItsSubjectJumpsToWhereTheViewWasBlockedAfterOneAndAHalfSeconds) {
  SceneCamera* camera = follower(Vector3{0.0f, -3000.0f, 600.0f});
  ASSERT_TRUE(SetUpOneCamera(camera, gFrameTime + 60.0f));
  // A wall seen from both sides comes up between them.
  coRemoveRecursiveBoundingBoxes();
  collision_testing::makeObject(wallFacingPlusY(6500.0f), CO_LAYER_B);
  collision_testing::makeObject(wallFacingMinusY(6500.0f), CO_LAYER_B);
  coBuildRecursiveBoundingBoxes();
  const float start = gFrameTime;
  float jumpedAfter = -1.0f;
  while (gFrameTime - start < 3.0f) {
    advance(1.0f / 30.0f);
    followStep(camera);
    if (std::fabs(camera->position.y - 6500.0f) < 250.0f) {
      jumpedAfter = gFrameTime - start;
      break;
    }
    EXPECT_LT(camera->position.y, 6300.0f);
  }
  EXPECT_NEAR(jumpedAfter, 1.5f, 0.05f);
  EXPECT_EQ(camera->velocity.length(), 0.0f);
}

TEST_F(SceneCameras, AimingHoldsTheCameraInsideTheAllowedSpace) {
  const struct {
    Vector3 place;
    int32_t hudMode;
    bool aimed;
  } cases[] = {
      {{4000, 5000, 600}, 0, true},
      {{-3000, 5000, 600}, 0, false},   // west of the bounds
      {{4000, 20000, 600}, 0, false},   // north of the bounds
      {{4000, 5000, 70000}, 0, false},  // too high
      {{-3000, 5000, 600}, 1, true},    // a free camera
      {{4000, 5000, 70000}, 1, true},
  };
  for (const auto& c : cases) {
    SceneCamera* camera = follower(Vector3{});
    camera->mode = kSceneFixed;
    camera->hudMode = c.hudMode;
    camera->position = qv_Pos{c.place.x, c.place.y, c.place.z, {0, 0, 0}};
    gViewedRacer = nullptr;
    EXPECT_EQ(aimSceneCamera(camera), c.aimed) << c.place.x << " " << c.place.y << " " << c.place.z;
    const qv_Pos& view = gGameViewPort.camera;
    EXPECT_TRUE(view.x >= -1000.0f && view.x <= 17000.0f && view.y <= 17000.0f && view.z <= 60000.0f);
    if (c.aimed) {
      EXPECT_EQ(gViewedRacer, racer(0));
    }
  }
  // Looking from due south: heading 0, pitched down toward the sled.
  SceneCamera* camera = follower(Vector3{});
  camera->mode = kSceneFixed;
  camera->position = qv_Pos{4000.0f, 5000.0f, 3020.0f, {0, 0, 0}};
  ASSERT_TRUE(aimSceneCamera(camera));
  EXPECT_EQ(static_cast<int16_t>(gGameViewPort.camera.angles[0]), 0);
  EXPECT_LT(static_cast<int16_t>(gGameViewPort.camera.angles[1]), 0);
}

TEST_F(SceneCameras, NearTheSubjectAFollowCameraCoastsAtNineTenthsPerFrame) {
  const struct {
    float distance;
    bool coasts;
  } cases[] = {{500.0f, true}, {3000.0f, false}};
  for (const auto& c : cases) {
    SceneCamera* camera = follower(Vector3{0.0f, -c.distance, 0.0f});
    ASSERT_TRUE(SetUpOneCamera(camera, gFrameTime + 10.0f));
    camera->position = qv_Pos{4000.0f, 8000.0f - c.distance, 20.0f, {0, 0, 0}};
    camera->velocity = Vector3{300.0f, 0.0f, 0.0f};
    followStep(camera);
    const float expected = 300.0f * 0.9f * std::pow(0.05f, gFrameStep);
    if (c.coasts) {
      EXPECT_NEAR(camera->velocity.x, expected, 0.01f);
      EXPECT_NEAR(camera->velocity.y, 0.0f, 0.01f);
    } else {
      // Far away it keeps its speed but for the spring's pull back and the damping.
      EXPECT_NEAR(camera->velocity.x, (300.0f - 3.5f) * std::pow(0.05f, gFrameStep), 0.05f);
    }
  }
}

TEST_F(SceneCameras, PathPointsByTimeWithLoopAndLegsOfNoTime) {
  CameraPath path{};
  path.count = 3;
  const float xs[3] = {0.0f, 1000.0f, 3000.0f};
  for (int i = 0; i < 3; ++i) path.points[i].x = xs[i];
  SceneCamera* camera = gProducer.cameras[1];
  resetSceneCamera(camera);
  camera->path = &path;
  camera->direct = 1;
  const float start = gFrameTime;
  startPathCamera(camera, start, 3.0f);
  EXPECT_FLOAT_EQ(camera->endTime, start + 3.0f);
  const struct {
    float at;
    bool loop;
    bool point;
    float x;
  } cases[] = {
      {0.5f, false, true, 500.0f}, {2.0f, false, true, 2000.0f}, {3.5f, false, false, 0.0f},
      {3.5f, true, true, 500.0f},
  };
  for (const auto& c : cases) {
    startPathCamera(camera, start, 3.0f);
    gFrameTime = start + c.at;
    Vector3 p;
    EXPECT_EQ(pathPoint(camera, c.loop, &p), c.point) << c.at;
    if (c.point) {
      EXPECT_NEAR(p.x, c.x, 0.5f) << c.at;
    }
  }
  // All points in one place: every point at the start, the later point given, nothing divided by 0.
  for (int i = 0; i < 3; ++i) path.points[i].x = 7.0f;
  startPathCamera(camera, start, 3.0f);
  gFrameTime = start;
  Vector3 p;
  ASSERT_TRUE(pathPoint(camera, true, &p));
  EXPECT_FLOAT_EQ(p.x, 7.0f);
  // A path camera that is not direct springs toward the point above the terrain.
  camera->direct = 0;
  startPathCamera(camera, start, 3.0f);
  EXPECT_FALSE(camera->obstacleTest);
  pathStep(camera);
  EXPECT_TRUE(std::isfinite(camera->position.z));
}

TEST_F(SceneCameras, LineOfSightChoosesTheSceneryLayerByTheBlockingObjectsClass) {
  addWall(wallFacingPlusY(6500.0f, 0.0f, 8000.0f), 0x400 | CO_LAYER_B);
  addWall(wallFacingPlusY(6500.0f, 9000.0f, 16000.0f), 0x200 | CO_LAYER_B);
  addWall(wallFacingPlusY(3000.0f), CO_LAYER_B);  // not an occluder
  OccludingShapeList();
  EXPECT_EQ(gOccludingShapes.size(), 2u);
  const struct {
    Vector3 from, to;
    int32_t mask;  // 0: unchanged
  } cases[] = {
      {{4000, 5000, 500}, {4000, 8000, 20}, 0x80},    // through the 0x400 wall, either side counts
      {{4000, 8000, 20}, {4000, 5000, 500}, 0x80},
      {{12000, 5000, 500}, {12000, 8000, 20}, 4},     // through the 0x200 wall
      {{4000, 2000, 500}, {4000, 2900, 20}, 0},       // nothing listed in the way
  };
  for (const auto& c : cases) {
    forgetObjectMask();
    gObjectVisibilityMask = 0;
    CameraLineOfSight(c.from, c.to);
    EXPECT_EQ(gObjectVisibilityMask, c.mask) << c.from.x << " " << c.from.y;
  }
}

TEST(SceneCameraHelpers, SmallRoutines) {
  const struct {
    float value, sign;
  } signs[] = {{-3.0f, -1.0f}, {0.0f, 0.0f}, {2.5f, 1.0f}};
  for (const auto& s : signs) EXPECT_EQ(sceneSign(s.value), s.sign);

  const struct {
    int16_t from, to;
    int32_t step;
    int16_t result;
  } turns[] = {
      {0, 1000, 300, 300}, {0, -1000, 300, -300}, {0, 200, 300, 200},
      {32000, -32000, 1000, -32536},  // across the half turn, the short way
      {100, 0, -5, 100},              // a negative step turns nothing
  };
  for (const auto& t : turns) {
    int16_t angles[3] = {t.from, t.from, t.from};
    const int16_t targets[3] = {t.to, t.to, t.to};
    turnAnglesToward(angles, targets, t.step);
    EXPECT_EQ(angles[0], t.result) << t.from << " -> " << t.to;
    EXPECT_EQ(angles[2], t.result);
  }

  float out[3];
  const float in[3] = {1.0f, -2.0f, 3.0f};
  vectorToFloats(vectorFromFloats(in), out);
  EXPECT_EQ(out[1], -2.0f);

  const struct {
    float h1, p1, h2, p2;
    Vector3 expected;
  } rotations[] = {
      {0, 0, 0, 0, {10, 21, 30}},
      {1.5707963f, 0, 0, 0, {9, 20, 30}},          // a quarter turn left: +y to -x
      {1.5707963f, 0, 1.5707963f, 0, {10, 19, 30}},  // two quarters: half a turn
      {0, 1.5707963f, 0, 0, {10, 20, 31}},          // pitched up: +y to +z
  };
  for (const auto& r : rotations) {
    const Vector3 v = turnTwiceAndAdd(Vector3{0, 1, 0}, r.h1, r.p1, r.h2, r.p2, Vector3{10, 20, 30});
    EXPECT_NEAR(v.x, r.expected.x, 1e-5f);
    EXPECT_NEAR(v.y, r.expected.y, 1e-5f);
    EXPECT_NEAR(v.z, r.expected.z, 1e-5f);
  }

  // Both integration steps close on the goal.
  for (auto step : {followIntegrateEuler, followIntegrateApproach}) {
    SceneCamera camera;
    for (int i = 0; i < 600; ++i) step(&camera, Vector3{1000.0f, 0.0f, 0.0f}, 1.0f / 30.0f);
    EXPECT_NEAR(camera.position.x, 1000.0f, 5.0f);
  }
}

}  // namespace
