// The engine collision module: the collector, the position test in both modes, the pick and the
// collision responses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/data/material_table.h"
#include "engine/scene/collision.h"
#include "engine/scene/instance.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "engine/system/engine_start.h"
#include "tests/engine/support/scene_fixture.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

using shape_test::StreamBuilder;

// Runs collision queries against small scenes of boxes and square walls and checks the hit record
// they fill. A shape becomes an instance, worldWith attaches it to a world with the chosen
// collision flags, and a position, shape or pick query writes a qv_CollisionResult, which the
// bounce, move and slide calls then take as input. The collision buffer is sized from the
// preferences when the engine starts, so a test that needs another size has to restart the engine.
// Collected shapes and the error code are engine state, which the tests clear between steps.
constexpr int32_t kWallMaterial = 1;
constexpr int32_t kFaintMaterial = 3;

class CollisionTest : public scene_test::SceneTest {
 protected:
  void SetUp() override { startWithBuffer(64 * 1024); }

  // The base SetUp starts the engine without a collision buffer, so this stops it, changes that
  // one preference and starts it again. The current preferences are read first so that the other
  // settings survive. A test that calls this itself must run the base TearDown beforehand, because
  // SetUp has already started an engine.
  void startWithBuffer(int32_t bytes) {
    scene_test::SceneTest::SetUp();
    qv_ExitQARV();
    qv_AppPrefsRecord prefs;
    qv_GetAppPrefs(&prefs);
    prefs.collisionBufferSize = bytes;
    ASSERT_TRUE(qv_SetAppPrefs(&prefs));
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
    qv_ReleaseAllMaterials();
    shape_test::defineMaterial(kWallMaterial, -1);
    // Alpha 100 is the value that the alpha test sets its world minimum just above and exactly at.
    const uint8_t faint[4] = {255, 255, 255, 100};
    ASSERT_TRUE(qv_NewMaterial(kFaintMaterial));
    ASSERT_TRUE(qv_DefineColorMaterial(kFaintMaterial, faint, faint, faint, faint, "faint"));
  }

  // A square wall in the plane y = y0 facing -y, from -h to h in x and z.
  qv_Shape* wall(float y0, float h, int32_t material = kWallMaterial) {
    // The fixture's containers own the dots, the primitive stream and the shape, so the returned
    // pointer stays usable after this function ends.
    dots_.push_back(shape_test::makeDots({{-h, y0, -h}, {h, y0, -h}, {h, y0, h}, {-h, y0, h}}));
    prims_.push_back(StreamBuilder().texPoly(material, {0, 1, 2, 3}).build());
    shapes_.emplace_back();
    qv_Shape* shape = &shapes_.back();
    EXPECT_TRUE(shape_test::createShape(shape, dots_.back(), prims_.back()));
    return shape;
  }
  // Flags of 0 give the sphere test, which measures to an instance's centre; the tests that expect
  // a polygon hit set bit 1.
  qv_World* worldWith(std::initializer_list<qv_Instance*> instances, int16_t flags) {
    qv_World* w = world();
    w->collisionFlags = flags;
    for (qv_Instance* i : instances) qv_AttachInstanceToWorld(w, i);
    EXPECT_EQ(gErrorCode, 0);
    return w;
  }
};

TEST_F(CollisionTest, WithoutABufferEveryOperationReports1103) {
  // Undoes the fixture's restart and runs the base set-up alone, which leaves the engine without a
  // buffer. The fixture's own TearDown then matches this second start.
  scene_test::SceneTest::TearDown();
  scene_test::SceneTest::SetUp();  // the game's setting: no collision buffer
  qv_Shape* shape = boxShape(0, 1, 0, 1, 0, 1);
  qv_Instance* inst = instance(shape, 0, 0, 0);
  qv_World* w = world();
  qv_CollisionResult result;
  const float a[3] = {0, 0, 0};
  const float b[3] = {0, 10, 0};
  qv_ViewPort vp;
  qv_InitViewPort(&vp);
  vp.world = w;
  qv_Pos pos{};
  float point[3] = {7, 7, 7};
  // The three response calls do nothing and report no error for a result without a hit, so a hit
  // is marked here to make the missing buffer the reason for the refusal.
  result.hit = 1;
  // The response calls return nothing; their wrappers return false so that one loop can check all
  // seven operations alike.
  const std::vector<std::function<bool()>> ops = {
      [&] { return qv_FeedCollisionShape(inst); },
      [&] { return qv_TestPosCollision(w, a, b, -1, 1.0f, &result); },
      [&] { return qv_TestShapeCollision(w, inst, b, -1, 0.0f, &result); },
      [&] { return qv_PickShape(&vp, 10, 10, 100.0f, &result); },
      [&] { qv_BounceCollidedPos(&result, point); return false; },
      [&] { qv_MovePosWithBouncingIntertia(&result, &pos, 1.0f, 1.0f); return false; },
      [&] { qv_SlideCollidedPos(&result, &pos, false, false); return false; },
  };
  for (size_t k = 0; k < ops.size(); ++k) {
    // Cleared before each operation, so the code checked below was raised by that operation and
    // not left by the one before.
    qv_ClearError();
    EXPECT_FALSE(ops[k]()) << k;
    EXPECT_EQ(gErrorCode, qv_CollisionNotEnabled) << k;
  }
  EXPECT_FLOAT_EQ(point[0], 7.0f);
}

// The point lies on the wall itself, yet a path of zero length counts as a miss and not as an
// error. The result is still filled in, with -1 as the polygon index for no polygon.
TEST_F(CollisionTest, StartEqualToEndIsNoHit) {
  qv_World* w = worldWith({instance(wall(10, 50), 0, 0, 0)}, 1);
  qv_CollisionResult result;
  const float a[3] = {0, 10, 0};
  EXPECT_FALSE(qv_TestPosCollision(w, a, a, -1, 1.0f, &result));
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(result.hit, 0);
  EXPECT_EQ(result.polyHit.poly, -1);
}

TEST_F(CollisionTest, SphereModeReportsTheNearerInstance) {
  qv_Shape* box = boxShape(-1, 1, -1, 1, -1, 1);
  qv_Instance* far = instance(box, 0, 80, 0);
  qv_Instance* near = instance(box, 0, 30, 0);
  far->clientRef = 2;
  near->clientRef = 1;
  // The far box is attached first, so picking the first instance found would give the wrong
  // answer.
  qv_World* w = worldWith({far, near}, 0);
  qv_CollisionResult result;
  const float a[3] = {0, 0, 0};
  const float b[3] = {0, 100, 0};
  ASSERT_TRUE(qv_TestPosCollision(w, a, b, -1, 0.5f, &result));
  EXPECT_EQ(result.instance->clientRef, 1);
  // Sphere mode measures to the instance's centre: 30, not the 29 of the box's front face, and the
  // query radius of 0.5 does not shorten it.
  EXPECT_EQ(result.distance, 30);
  EXPECT_EQ(result.pathLength, 100);
  EXPECT_FLOAT_EQ(result.pos.y, 30.0f);
}

TEST_F(CollisionTest, APolygonHitOnAQuad) {
  struct Case {
    float radius;
    int16_t flags;
    float distance;
  };
  // The query from the origin along +y meets the wall at y = 10; with a radius its front touches
  // 2 units earlier, whatever probes run beside it.
  for (const Case& c : {Case{0.0f, 1, 10.0f}, Case{2.0f, 1, 8.0f}, Case{2.0f, 1 | 2 | 4 | 8 | 16, 8.0f}}) {
    qv_World* w = worldWith({instance(wall(10, 50), 0, 0, 0)}, c.flags);
    qv_CollisionResult result;
    const float a[3] = {0, 0, 0};
    const float b[3] = {0, 20, 0};
    ASSERT_TRUE(qv_TestPosCollision(w, a, b, -1, c.radius, &result)) << c.radius;
    EXPECT_EQ(result.polyHit.poly, 0);
    EXPECT_FLOAT_EQ(result.polyHit.distance, c.distance);
    // The top-level distance is a whole number, while polyHit keeps the fraction.
    EXPECT_EQ(result.distance, static_cast<int32_t>(c.distance));
    EXPECT_NEAR(result.polyHit.point[0], 0.0f, 1e-4f);
    // With radius 2 the reported point is at y = 8, where the moving centre is at contact, and not
    // on the wall's plane at y = 10.
    EXPECT_NEAR(result.polyHit.point[1], c.distance, 1e-4f);
    EXPECT_NEAR(result.polyHit.normal[1], -1.0f, 1e-3f);  // a table-normalised normal
    EXPECT_EQ(result.pathLength, 20);
  }
  // From behind the wall (a back face) and beside it, nothing.
  qv_World* w = worldWith({instance(wall(10, 5), 0, 0, 0)}, 1);
  qv_CollisionResult result;
  const float behind[2][3] = {{0, 20, 0}, {0, 0, 0}};
  EXPECT_FALSE(qv_TestPosCollision(w, behind[0], behind[1], -1, 0.0f, &result));
  // The wall reaches from -5 to 5 in x, so a path at x = 30 crosses its plane well outside the
  // polygon.
  const float beside[2][3] = {{30, 0, 0}, {30, 20, 0}};
  EXPECT_FALSE(qv_TestPosCollision(w, beside[0], beside[1], -1, 0.0f, &result));
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(CollisionTest, AlphaBelowTheWorldsMinimumDoesNotCount) {
  qv_World* w = worldWith({instance(wall(10, 50, kFaintMaterial), 0, 0, 0)}, 1);
  qv_CollisionResult result;
  const float a[3] = {0, 0, 0};
  const float b[3] = {0, 20, 0};
  EXPECT_TRUE(qv_TestPosCollision(w, a, b, -1, 0.0f, &result));
  EXPECT_EQ(result.polyHit.colour[3], 0);  // not read: the world asks for no colour
  // The limit is inclusive: alpha 100 fails against a minimum of 101 and passes against 100. A
  // minimum above zero also makes the query read the colour, which is why colour[3] is 100 below
  // and was 0 above.
  w->minCollisionAlpha = 101;
  EXPECT_FALSE(qv_TestPosCollision(w, a, b, -1, 0.0f, &result));
  w->minCollisionAlpha = 100;
  EXPECT_TRUE(qv_TestPosCollision(w, a, b, -1, 0.0f, &result));
  EXPECT_EQ(result.polyHit.colour[3], 100);
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(CollisionTest, FeedingAndTheCollector) {
  qv_Shape* box = boxShape(-1, 1, -1, 1, -1, 1);
  qv_Instance* hidden = instance(box, 0, 30, 0);
  hidden->flags |= 0x10;  // not collidable
  qv_ClearCollisionShapes();
  // Feeding an instance that cannot collide succeeds without storing it, so true does not prove
  // that the collector grew.
  EXPECT_TRUE(qv_FeedCollisionShape(hidden));
  EXPECT_EQ(qv_CountCollisionShapes(), 0);

  // In gathering mode too it is never a candidate.
  qv_World* w = worldWith({hidden}, 0);
  qv_CollisionResult result;
  const float a[3] = {0, 0, 0};
  const float b[3] = {0, 100, 0};
  EXPECT_FALSE(qv_TestPosCollision(w, a, b, -1, 0.5f, &result));
  EXPECT_EQ(gErrorCode, 0);

  // Fed mode uses only what was fed.
  qv_Instance* fed = instance(box, 0, 60, 0);
  // The new box is fed but not attached to the world, so a hit at y = 60 can only come from the
  // collector. Mode 0, used above, gathers from the world's instances instead.
  w->collisionMode = 1;
  qv_ClearCollisionShapes();
  ASSERT_TRUE(qv_FeedCollisionShape(fed));
  ASSERT_TRUE(qv_TestPosCollision(w, a, b, -1, 0.5f, &result));
  EXPECT_FLOAT_EQ(result.pos.y, 60.0f);
  // An unknown mode is refused with an error, which sets it apart from a plain miss that returns
  // false with code 0.
  w->collisionMode = 5;
  EXPECT_FALSE(qv_TestPosCollision(w, a, b, -1, 0.5f, &result));
  EXPECT_EQ(gErrorCode, qv_illegalWorldCollisionMode);
}

TEST_F(CollisionTest, AFullCollectorAndAFullHitList) {
  const int32_t copy = static_cast<int32_t>(sizeof(qv_Instance));
  // startWithBuffer runs the base SetUp again, so the engine started by the fixture has to be
  // stopped first.
  scene_test::SceneTest::TearDown();
  startWithBuffer(3 * copy);  // room for three copies, fewer than maxVisShapes
  qv_Shape* box = boxShape(-1, 1, -1, 1, -1, 1);
  qv_ClearCollisionShapes();
  EXPECT_TRUE(qv_FeedCollisionShape(instance(box, 0, 0, 0)));
  EXPECT_TRUE(qv_FeedCollisionShape(instance(box, 0, 0, 0)));
  // Two copies are accepted and the third is refused, although three records would just fill the
  // buffer; its whole size is not available for shapes.
  EXPECT_FALSE(qv_FeedCollisionShape(instance(box, 0, 0, 0)));
  EXPECT_EQ(gErrorCode, qv_MaxViewPortOrCollisionShapeOverflow);
  qv_ClearError();

  // One copy leaves the room of one instance record for the hit list: the probes fill it.
  qv_World* w = worldWith({instance(wall(10, 50), 0, 0, 0)}, 1 | 2 | 4 | 8 | 16);
  qv_CollisionResult result;
  const float a[3] = {0, 0, 0};
  const float b[3] = {0, 20, 0};
  // The wall is in the path, but an overflowing hit list makes the query return false. A caller
  // that treats false as a free path without checking gErrorCode would go through the wall.
  EXPECT_FALSE(qv_TestPosCollision(w, a, b, -1, 2.0f, &result));
  EXPECT_EQ(gErrorCode, qv_CollisionBufferOverflow);
}

TEST_F(CollisionTest, ShapeTestLeavesTheMovingInstanceOut) {
  qv_Shape* box = boxShape(-1, 1, -1, 1, -1, 1);
  qv_Instance* mover = instance(box, 0, 0, 0);
  qv_Instance* other = instance(box, 0, 40, 0);
  other->clientRef = 9;
  // The mover stands at the start of its own path. If it were a candidate it would be the nearest
  // hit, ahead of the box at y = 40 that is expected here.
  qv_World* w = worldWith({mover, other}, 0);
  qv_CollisionResult result;
  const float target[3] = {0, 100, 0};
  ASSERT_TRUE(qv_TestShapeCollision(w, mover, target, -1, 0.0f, &result));
  EXPECT_EQ(result.instance->clientRef, 9);
}

TEST_F(CollisionTest, PickRestoresTheWorldsSettings) {
  // Mode 1 uses fed shapes alone and this test feeds none, so the pick can find the wall only by
  // putting its own settings in place for the query. The world's values have to be back
  // afterwards.
  qv_World* w = worldWith({instance(wall(100, 20), 0, 0, 0)}, 7);
  w->collisionMode = 1;
  w->groupFilter = 1;
  qv_ViewPort vp;
  qv_InitViewPort(&vp);
  vp.width = 640;
  vp.height = 480;
  vp.rowBytes = 1280;
  vp.world = w;
  qv_CollisionResult result;
  ASSERT_TRUE(qv_PickShape(&vp, 320, 240, 1000.0f, &result));
  EXPECT_NEAR(result.polyHit.point[1], 100.0f, 1e-3f);
  EXPECT_EQ(result.distance, 90);  // from the near distance, 10
  // The ray through the corner pixel has spread past the wall's half-width of 20 by the time it
  // reaches y = 100.
  EXPECT_FALSE(qv_PickShape(&vp, 0, 0, 1000.0f, &result));
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(w->collisionMode, 1);
    EXPECT_EQ(w->collisionFlags, 7);
    EXPECT_EQ(w->groupFilter, 1);
  }
  EXPECT_EQ(gErrorCode, 0);
}

// A query at 45 degrees from the origin to (20, 20) meets the wall y = 10 at (10, 10) after 14.142;
// 28 - 14 = 14 units of motion are left. The wall's normal is normalised through the engine's table
// square root (1.0004 long), hence the tolerances.
class CollisionResponseTest : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    qv_World* w = worldWith({instance(wall(10, 50), 0, 0, 0)}, 1);
    const float a[3] = {0, 0, 0};
    const float b[3] = {20, 20, 0};
    ASSERT_TRUE(qv_TestPosCollision(w, a, b, -1, 0.0f, &result_));
    // Both lengths are truncated to whole numbers, 14.142 to 14 and 28.284 to 28. The motion left
    // over is therefore 14 and not 14.142, and the response tests build their expected values on
    // that.
    ASSERT_EQ(result_.distance, 14);
    ASSERT_EQ(result_.pathLength, 28);
  }
  qv_CollisionResult result_;
};

TEST_F(CollisionResponseTest, Bounce) {
  float point[3];
  qv_BounceCollidedPos(&result_, point);
  // The direction (0.707, 0.707) is mirrored at the wall to (0.707, -0.707) and followed for the
  // 14 units left, from (10, 10) to about (19.9, 0.1).
  EXPECT_NEAR(point[0], 10.0f + 14.0f * 0.70710677f, 0.03f);
  EXPECT_NEAR(point[1], 10.0f - 14.0f * 0.70710677f, 0.03f);
  EXPECT_NEAR(point[2], 0.0f, 0.03f);
  EXPECT_EQ(result_.bounceValid, 1);

  qv_Pos pos{0, 0, 0, {0, 0, 0}};
  qv_MovePosWithBouncingIntertia(&result_, &pos, 5.0f, 2.0f);
  // The move starts from pos, not from the point of collision. The 5 goes along +y and the 2 along
  // the bounced direction, which gives (1.414, 5 - 1.414) = (1.414, 3.586).
  EXPECT_NEAR(pos.x, 2.0f * 0.70710677f, 0.03f);
  EXPECT_NEAR(pos.y, 5.0f - 2.0f * 0.70710677f, 0.03f);
}

TEST_F(CollisionResponseTest, Slide) {
  struct Case {
    bool keepLength;
    bool setAngles;
    float x;
    uint16_t angle0;
  };
  // With the first flag false all 14 remaining units run along the wall, so x = 10 + 14 = 24. With
  // it true only the part of the motion parallel to the wall counts: 14 * 0.7071 = 9.9, so x =
  // 19.9. The second flag turns the position to the sliding direction; +x is a quarter turn back
  // from +y, 0xC000 of 65536. Without it the angles stay at 7.
  for (const Case& c : {Case{false, false, 24.0f, 7}, Case{true, false, 10.0f + 14.0f * 0.70710677f, 7},
                        Case{false, true, 24.0f, 0xC000}}) {
    qv_Pos pos{0, 0, 0, {7, 7, 7}};
    qv_SlideCollidedPos(&result_, &pos, c.keepLength, c.setAngles);
    EXPECT_NEAR(pos.x, c.x, 0.03f);
    EXPECT_NEAR(pos.y, 10.0f, 0.03f);
    EXPECT_EQ(pos.angles[0], c.angle0);
    EXPECT_EQ(result_.slideValid, 1);
  }
}

TEST_F(CollisionResponseTest, WithoutAHitNothingIsWritten) {
  // The rest of the result still describes a full hit, so this field alone decides that the three
  // calls write nothing.
  result_.hit = 0;
  float point[3] = {1, 2, 3};
  qv_Pos pos{4, 5, 6, {1, 2, 3}};
  qv_BounceCollidedPos(&result_, point);
  qv_MovePosWithBouncingIntertia(&result_, &pos, 5.0f, 2.0f);
  qv_SlideCollidedPos(&result_, &pos, false, true);
  EXPECT_EQ(point[0], 1.0f);
  EXPECT_EQ(pos.x, 4.0f);
  EXPECT_EQ(pos.angles[0], 1);
  EXPECT_EQ(gErrorCode, 0);
}

}  // namespace
