// The game's view frustum: set-up, the side and far planes of a camera, box and cube codes, the
// corner choice per plane, and the field of view and view size followed from frame to frame.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/viewport.h"
#include "game/world/frustum.h"
#include "tests/game/support/world_fixture.h"

namespace {

using world_testing::WorldFixture;

// 90 degrees of the engine's 16-bit angles.
constexpr uint16_t kQuarterTurn = 16384;

qv_ViewPort camera(float x, float y, float z, uint16_t fov = kQuarterTurn, int32_t w = 320, int32_t h = 240) {
  qv_ViewPort v{};
  v.camera.x = x;
  v.camera.y = y;
  v.camera.z = z;
  v.fieldOfView = fov;
  v.width = w;
  v.height = h;
  v.hither = 50;
  v.yon = 10000;
  return v;
}

Vector3 vec(float x, float y, float z) {
  Vector3 v;
  v.set(x, y, z);
  return v;
}

class FrustumTest : public WorldFixture {};

TEST_F(FrustumTest, NotSetUpAnswersMinusOneAndInitOnlyOnce) {
  Frustum f;
  EXPECT_EQ(f.classifyCube(10, 0, 100, 0), kFrustumNotSetUp);
  EXPECT_EQ(f.classifyBox(vec(0, 0, 0), vec(1, 1, 1)), kFrustumNotSetUp);
  EXPECT_EQ(f.setFromCamera(camera(0, 0, 0)), kFrustumNotSetUp);
  Vector3 corners[8];
  frustumBoxCorners(vec(0, 0, 0), vec(1, 1, 1), corners);
  EXPECT_EQ(f.planeBox(f.planes[0], corners), kFrustumNotSetUp);

  EXPECT_EQ(f.init(camera(0, 0, 0)), 0);
  EXPECT_EQ(f.setFromCamera(camera(0, 0, 0)), 0);
  const FrustumPlane before = f.planes[0];
  EXPECT_EQ(f.init(camera(500, 500, 500, 30000)), kFrustumAlreadySetUp);
  EXPECT_EQ(f.planes[0].d, before.d);
  EXPECT_EQ(f.cameraPosition.x, 0.0f);
  EXPECT_EQ(f.reinit(camera(500, 0, 0)), 0);
  EXPECT_EQ(f.cameraPosition.x, 500.0f);
}

TEST_F(FrustumTest, CornerDirectionsAndPlanesOfACameraLookingAlongY) {
  Frustum f;
  f.init(camera(0, 0, 0));
  f.setFromCamera(camera(0, 0, 0));
  // 90 degrees: F = w / 2.
  EXPECT_NEAR(f.cornerDirections[0].y, 160.0f, 1e-3);
  EXPECT_EQ(f.cornerDirections[0].x, -320.0f);
  EXPECT_EQ(f.cornerDirections[2].z, 240.0f);
  EXPECT_NEAR(f.viewDirection.y, 1.0f, 1e-5);
  // Far plane: normal along the view, through (0, 10000, 0).
  EXPECT_NEAR(f.planes[5].normal.y, 1.0f, 1e-5);
  EXPECT_NEAR(f.planes[5].d, 10000.0f, 0.5);
  // The fifth slot spans the same plane as the fourth.
  EXPECT_NEAR(f.planes[3].normal.x, f.planes[4].normal.x, 1e-5);
  EXPECT_NEAR(f.planes[3].normal.z, f.planes[4].normal.z, 1e-5);
  // Side normals point outward: the point straight ahead is inside every plane.
  for (int i = 0; i < 6; ++i) {
    EXPECT_LT(Vector3::dot(f.planes[i].normal, vec(0, 1000, 0)) - f.planes[i].d, 0.0f) << i;
  }
}

TEST_F(FrustumTest, BoxCodes) {
  Frustum f;
  f.init(camera(0, 0, 0));
  f.setFromCamera(camera(0, 0, 0));
  struct Case {
    const char* what;
    Vector3 lo, hi;
    int32_t code;
  } cases[] = {
      {"ahead", vec(-10, 990, -10), vec(10, 1010, 10), kFrustumInside},
      {"behind the camera", vec(-10, -1010, -10), vec(10, -990, 10), kFrustumOutside},
      {"straddling the far distance", vec(-10, 9990, -10), vec(10, 10010, 10), kFrustumCrossing},
      {"beyond the far distance", vec(-10, 10100, -10), vec(10, 10200, 10), kFrustumOutside},
      {"across the left edge", vec(-2100, 990, -10), vec(-1900, 1010, 10), kFrustumCrossing},
      {"far to the left", vec(-5000, 990, -10), vec(-4000, 1010, 10), kFrustumOutside},
      {"above the view", vec(-10, 990, 2000), vec(10, 1010, 2100), kFrustumOutside},
      {"closer than the near distance", vec(-1, 10, -1), vec(1, 12, 1), kFrustumInside},
  };
  for (const Case& c : cases) EXPECT_EQ(f.classifyBox(c.lo, c.hi), c.code) << c.what;
  EXPECT_EQ(f.classifyCube(10, 0, 1000, 0), kFrustumInside);
  EXPECT_EQ(f.classifyCube(10, 0, -1000, 0), kFrustumOutside);
  EXPECT_EQ(f.classifyCube(100, 0, 10000, 0), kFrustumCrossing);
}

TEST_F(FrustumTest, TurnedCameraLooksWhereItsAnglesPoint) {
  Frustum f;
  qv_ViewPort v = camera(100, 200, 300);
  v.camera.angles[0] = kQuarterTurn;  // a quarter turn about z
  f.init(v);
  f.setFromCamera(v);
  const float len = f.viewDirection.length();
  EXPECT_NEAR(len, 1.0f, 1e-4);
  EXPECT_NEAR(std::fabs(f.viewDirection.x), 1.0f, 1e-4);
  const float ahead = f.viewDirection.x * 1000;
  EXPECT_EQ(f.classifyCube(10, 100 + ahead, 200, 300), kFrustumInside);
  EXPECT_EQ(f.classifyCube(10, 100 - ahead, 200, 300), kFrustumOutside);
  EXPECT_EQ(f.classifyCube(10, 100, 1200, 300), kFrustumOutside);
}

TEST_F(FrustumTest, PlaneBoxPicksTheCornerPairBySigns) {
  Frustum f;
  f.init(camera(0, 0, 0));
  Vector3 corners[8];
  frustumBoxCorners(vec(0, 0, 0), vec(10, 10, 10), corners);
  FrustumPlane p;
  // Normal +x through x = 5: the box crosses it; through 20 it lies inside; through -1 outside.
  p.setFromNormalAndPoint(vec(1, 0, 0), vec(5, 0, 0));
  EXPECT_EQ(f.planeBox(p, corners), kFrustumCrossing);
  p.setFromNormalAndPoint(vec(1, 0, 0), vec(20, 0, 0));
  EXPECT_EQ(f.planeBox(p, corners), kFrustumInside);
  p.setFromNormalAndPoint(vec(1, 0, 0), vec(-1, 0, 0));
  EXPECT_EQ(f.planeBox(p, corners), kFrustumOutside);
  // A zero component counts as negative: normal (0, 0, 1) uses the pair of (-, -, +): nearest corner
  // 4 = (x1, y1, z0), farthest 2 = (x0, y0, z1); both give the same z, so the codes are exact.
  p.setFromNormalAndPoint(vec(0, 0, 1), vec(0, 0, 10));
  EXPECT_EQ(f.planeBox(p, corners), kFrustumInside);
  p.setFromNormalAndPoint(vec(0, 0, 1), vec(0, 0, 9.5f));
  EXPECT_EQ(f.planeBox(p, corners), kFrustumCrossing);
  // A box that is not square along the zero axes: normal (0, 0, -1) picks corners 0 and 6.
  frustumBoxCorners(vec(0, 0, 0), vec(10, 20, 30), corners);
  p.setFromNormalAndPoint(vec(0, 0, -1), vec(0, 0, 0));
  EXPECT_EQ(f.planeBox(p, corners), kFrustumInside);
  p.setFromNormalAndPoint(vec(0, 0, -1), vec(0, 0, 31));
  EXPECT_EQ(f.planeBox(p, corners), kFrustumOutside);
}

// The field of view changes from frame to frame: a later, wider view must keep what lies at its
// edges. Kept as it was first set up, the corner directions would cull those objects.
TEST_F(FrustumTest, WiderFieldOfViewInALaterFrameKeepsScreenEdgeObjects) {
  Frustum f;
  f.init(camera(0, 0, 0, 10923));  // 60 degrees
  f.setFromCamera(camera(0, 0, 0, 10923));
  // The corner directions are (+-w, w / (2 tan(fov / 2)), +-h): the half-width at depth 1000 is
  // 2 tan(fov / 2) x 1000: 1155 for 60 degrees, 2384 for 100 degrees.
  const float x = 1500;
  EXPECT_EQ(f.classifyCube(20, x, 1000, 0), kFrustumOutside);
  f.setFromCamera(camera(0, 0, 0, 18204));  // 100 degrees
  EXPECT_EQ(f.classifyCube(20, x, 1000, 0), kFrustumInside);
  EXPECT_EQ(f.screenWidth, 320);
  // A larger view (same field of view) changes the corner directions too.
  f.setFromCamera(camera(0, 0, 0, 18204, 640, 480));
  EXPECT_EQ(f.screenWidth, 640);
  EXPECT_EQ(f.cornerDirections[1].x, 640.0f);
}

}  // namespace
