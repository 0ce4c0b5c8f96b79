// Distances, overlap, aiming, and moving or scaling an instance's shape.
#include "engine/scene/instance_ops.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/geometry.h"
#include "engine/base/matrix.h"
#include "engine/scene/instance.h"
#include "engine/scene/keyframe.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/world.h"
#include "tests/engine/support/scene_fixture.h"

namespace {

// Checks measuring, aiming and reshaping on instances of small box shapes, against numbers worked
// out by hand or the result of a lower-level call. Reshaping goes through the instance to the
// shape it holds, so the box is read back from the shape and the position from the instance. The
// engine calls share gErrorCode, so checks that expect an error come last in their test.
class InstanceOpsTest : public scene_test::SceneTest {};

TEST_F(InstanceOpsTest, DistanceAndOverlapUseBoundingRadii) {
  qv_Shape* unit = boxShape(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f);
  qv_Instance* a = instance(unit, 0, 0, 0);
  qv_Instance* b = instance(unit, 3, 4, 0);
  EXPECT_NEAR(qv_InstanceDistance(a, b), 5.0f, 0.01f);
  // The margins are built from the measured radius, so the test holds however the radius is worked
  // out. The sums 2r + margin come to 5.05 and 4.95, and 0.05 is wider than the 0.01 error allowed
  // for the distance.
  const float r = qv_GetInstanceRadius(a);
  ASSERT_EQ(gErrorCode, 0);
  // Overlap when 5 <= 2r + margin.
  EXPECT_TRUE(qv_InstancesOverlap(a, b, 5.0f - 2 * r + 0.05f));
  EXPECT_FALSE(qv_InstancesOverlap(a, b, 5.0f - 2 * r - 0.05f));
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(qv_InstanceDistance(a, nullptr), 0.0f);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(InstanceOpsTest, LooksAtAnInstance) {
  qv_Shape* unit = boxShape(-1, 1, -1, 1, -1, 1);
  qv_Instance* target = instance(unit, 10, 0, 0);
  qv_Pos viaInstance{0, 0, 0, {0, 0, 0}};
  qv_Pos viaPoint{0, 0, 0, {0, 0, 0}};
  qv_LookAtInstance(&viaInstance, target);
  qv_LookAt(&viaPoint, 10, 0, 0);
  EXPECT_EQ(viaInstance.angles[0], viaPoint.angles[0]);
  EXPECT_EQ(viaInstance.angles[1], viaPoint.angles[1]);
  qv_LookAtInstance(&viaInstance, nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(InstanceOpsTest, OffsetsAndScalesTheInstancesShape) {
  qv_Shape* shape = boxShape(0, 4, 0, 2, 0, 1);
  qv_Instance* placed = instance(shape, 10, 20, 30);
  qv_OffsetInstanceDots(placed, true, 0, 0, 0, true);  // centre the dots, keep the shape where it was
  ASSERT_EQ(gErrorCode, 0);
  float box[6];
  shape->flags |= kShapeChanged;
  qv_GetShapeBoundingBox(shape, box);
  // The x range 0 to 4 has its middle at 2, so the dots shift by -2 and the instance's x by +2: 12
  // - 2 is still 10, the old left edge.
  EXPECT_FLOAT_EQ(box[0], -2.0f);
  EXPECT_FLOAT_EQ(box[1], 2.0f);
  EXPECT_FLOAT_EQ(placed->pos.x, 12.0f);

  qv_ScaleShape(placed, 0, 0, 0, 10.0f);  // the largest side (4) becomes 10
  shape->flags |= kShapeChanged;
  qv_GetShapeBoundingBox(shape, box);
  EXPECT_FLOAT_EQ(box[1] - box[0], 10.0f);

  qv_World* w = world();
  placed->flags &= static_cast<uint8_t>(~kInstanceDisplaceable);
  qv_AttachInstanceToWorld(w, placed);
  ASSERT_EQ(gErrorCode, 0);
  qv_OffsetInstanceDots(placed, false, 1, 0, 0, false);  // attached and fixed
  EXPECT_EQ(gErrorCode, qv_InstanceAlreadyAttached);
}

TEST_F(InstanceOpsTest, KeyAnglesGiveTheirRotationMatrix) {
  qv_RotKeyFrame key{1.0f, {0x4000, 0, 0}};
  float m[9];
  float expected[9];
  qv_FrameAnglesToRotMat(&key, m);
  qv_SetupRotMat(expected, 0x4000, 0, 0);
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(m[i], expected[i]);
  float m4[16];
  qv_FrameAnglesToMat4x4(&key, m4);
  // Row 1, column 1 is element 4 of the 3x3 matrix but element 1 * 4 + 1 = 5 of the 4x4 one.
  EXPECT_FLOAT_EQ(m4[0], expected[0]);
  EXPECT_FLOAT_EQ(m4[5], expected[4]);
  EXPECT_FLOAT_EQ(m4[3], 0.0f);
  EXPECT_FLOAT_EQ(m4[15], 1.0f);
}

}  // namespace
