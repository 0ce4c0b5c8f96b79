// Instances: movement, the dirty table, processing passes, key frames and bounding data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/base/matrix.h"
#include "engine/base/prefs.h"
#include "engine/scene/instance.h"
#include "engine/scene/keyframe.h"
#include "engine/scene/world.h"
#include "tests/engine/support/scene_fixture.h"

namespace {

using scene_test::errorLog;

// Exercises how a change to an instance reaches its world position, its children and its bounding
// data. A setter on an instance in a parent-child tree writes the new value and lists the instance
// in the dirty table; qv_ProcessDirtyInstances later works down from the parent, combining each
// child's local values with the parent's. Most tests build the same three-member tree with
// family() and then read pos, scale, flags and stamps directly. gErrorCode, gInstancePass and
// gDirtyInstancesCount are shared engine state, so passes are compared with a value taken just
// before the call.
class InstanceTest : public scene_test::SceneTest {
 protected:
  void TearDown() override {
    for (qv_KeyFrameSequence* s : sequences_) qv_ReleaseKeyFrameSequence(s);
    SceneTest::TearDown();
  }

  // A sequence with the given position keys (time, x, y, z).
  qv_KeyFrameSequence* positionTrack(std::initializer_list<qv_PosKeyFrame> keys) {
    // Must start as null: the allocator refuses a pointer that is already set.
    qv_KeyFrameSequence* s = nullptr;
    EXPECT_TRUE(qv_AllocateKeyFrameSequence(&s));
    s->posCount = static_cast<int32_t>(keys.size());
    // The release call frees the key array along with the sequence, so the keys have to come from
    // malloc and not from the caller's list.
    s->posKeys = static_cast<qv_PosKeyFrame*>(std::malloc(sizeof(qv_PosKeyFrame) * keys.size()));
    std::copy(keys.begin(), keys.end(), s->posKeys);
    // Without this step the last times stay at -1, and a lookup at any time from -1 up would
    // return the last key instead of interpolating.
    EXPECT_TRUE(qv_UpdateKFSequenceMaxima(s));
    sequences_.push_back(s);
    return s;
  }

  // Three attached dynamic instances: a parent and two children.
  void family() {
    w = world();
    box = boxShape(-1, 1, -1, 1, 0, 2);
    parent = instance(box, 100, 0, 0);
    first = instance(box, 110, 0, 0);
    second = instance(box, 100, 5, 0);
    // All three join the world first; only then are the children tied to the parent within that
    // world.
    for (qv_Instance* i : {parent, first, second}) qv_AttachInstanceToWorld(w, i);
    qv_AttachInstanceToInstance(w, first, parent);
    qv_AttachInstanceToInstance(w, second, parent);
    ASSERT_EQ(gErrorCode, 0);
  }

  std::vector<qv_KeyFrameSequence*> sequences_;
  qv_World* w = nullptr;
  qv_Shape* box = nullptr;
  qv_Instance* parent = nullptr;
  qv_Instance* first = nullptr;
  qv_Instance* second = nullptr;
};

// The world matrix an instance's pos and scale stand for.
void worldMatrix(const qv_Instance* i, float m[16]) { qv_PosRotScaleToMat4x4(&i->pos, i->scale, m); }

void expectMatrixNear(const float a[16], const float b[16]) {
  // Only the first three rows of four are compared. The tolerance leaves room for angles stored as
  // whole units of 1/65536 turn, since a matrix rebuilt from a pos carries that rounding.
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(a[k], b[k], 2e-3f) << "element " << k;
}

TEST_F(InstanceTest, StandAloneInstanceMovesAtOnce) {
  qv_World* world1 = world();
  qv_Instance* i = instance(boxShape(-1, 1, -1, 1, 0, 2), 0, 0, 0);
  qv_SetInstancePos(i, 1, 2, 3);
  EXPECT_EQ(gErrorCode, qv_InstanceWasntAttached);  // the dirty step needs an attached instance
  qv_ClearError();
  qv_AttachInstanceToWorld(world1, i);
  qv_SetInstancePos(i, 4, 5, 6);
  qv_SetInstanceRot(i, 0x4000, 0, 0);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(i->pos.x, 4.0f);
  EXPECT_EQ(i->pos.angles[0], 0x4000);
  // With no parent or child the attached instance is brought up to date inside the setter, so
  // nothing is left waiting in the table. Members of a tree stay listed until they are processed.
  EXPECT_EQ(gDirtyInstancesCount, 0);
  EXPECT_EQ(i->flags & kInstanceDirty, 0);
}

TEST_F(InstanceTest, MovementChecksCarryTheClientReference) {
  struct Case {
    uint8_t clear;
    int which;  // 0 pos, 1 rot, 2 scale
    int16_t code;
  };
  // Scaling needs both the rotatable and the displaceable flag, so it has two rows, each with its
  // own code.
  const Case cases[] = {
      {kInstanceDisplaceable, 0, qv_InstanceCantBeMoved},
      {kInstanceRotatable, 1, qv_ShapeCantBeRotated},
      {kInstanceRotatable, 2, qv_CantScaleNonRotatableInstance},
      {kInstanceDisplaceable, 2, qv_CantScaleNonDisplaceableInstance},
  };
  qv_Shape* shape = boxShape(-1, 1, -1, 1, 0, 2);
  for (const Case& c : cases) {
    qv_Instance* i = instance(shape, 0, 0, 0, 0, c.clear);
    i->clientRef = 4242;
    if (c.which == 0) qv_SetInstancePos(i, 1, 1, 1);
    if (c.which == 1) qv_SetInstanceRot(i, 1, 1, 1);
    if (c.which == 2) qv_SetInstanceScale(i, 2, 2, 2);
    EXPECT_EQ(gErrorCode, c.code);
    EXPECT_EQ(errorLog().values.back(), 4242);
    EXPECT_EQ(i->pos.x, 0.0f);
    qv_ClearError();
  }
  qv_Instance* i = instance(shape, 0, 0, 0);
  qv_SetInstanceScale(i, 1, -3.5f, 1);
  EXPECT_EQ(gErrorCode, qv_illegalNegativeInstanceScale);
  // The log holds whole numbers, so -3.5 is reported as -3, cut towards zero.
  EXPECT_EQ(errorLog().values.back(), -3);
  EXPECT_EQ(i->scale[1], 1.0f);
}

TEST_F(InstanceTest, MovingAParentAndTwoChildrenProcessesEachOnce) {
  family();
  // Offsets kept from the attach: first at (10, 0, 0), second at (0, 5, 0) from the parent.
  EXPECT_EQ(first->localPos.x, 110.0f);
  // Attaching left localPos.x at 110, so offsets from the parent are written here by hand. The
  // setters below replace the position of first and the angles of second; the position (0, 5, 1)
  // of second stays in use.
  first->localPos = qv_Pos{10, 0, 0, {0, 0, 0}};
  second->localPos = qv_Pos{0, 5, 1, {0, 0x2000, 0}};

  qv_SetInstancePos(parent, 50, 60, 70);
  qv_SetInstanceRot(parent, 0x4000, 0x1000, 0);
  qv_SetInstancePos(first, 10, 0, 2);
  qv_SetInstanceRot(second, 0x0800, 0x2000, 0x0100);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gDirtyInstancesCount, 3);
  // A second move of a waiting instance does not list it again.
  qv_SetInstancePos(first, 10, 0, 3);
  EXPECT_EQ(gDirtyInstancesCount, 3);

  const int32_t before = gInstancePass;
  qv_ProcessDirtyInstances();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gDirtyInstancesCount, 0);
  // One pass for the table and one for the parent's subtree; all three carry that subtree's stamp.
  EXPECT_EQ(gInstancePass, before + 2);
  for (qv_Instance* i : {parent, first, second}) {
    EXPECT_EQ(i->processStamp, gInstancePass);
    EXPECT_EQ(i->flags & kInstanceDirty, 0);
  }
  EXPECT_EQ(parent->pos.x, 50.0f);
  EXPECT_EQ(parent->pos.angles[0], 0x4000);

  float parentM[16];
  worldMatrix(parent, parentM);
  for (qv_Instance* child : {first, second}) {
    float local[16];
    float expected[16];
    float actual[16];
    qv_PosRotScaleToMat4x4(&child->localPos, child->localScale, local);
    // The parent's matrix stands on the left: a child's point goes through its local matrix first
    // and then through the parent's.
    qv_MulMat4x4(parentM, local, expected);
    worldMatrix(child, actual);
    expectMatrixNear(expected, actual);
  }
  // first: the parent is turned a quarter about z, so the child's local x offset of 10 runs along world y.
  EXPECT_NEAR(first->pos.y, 70.0f, 0.01f);
}

TEST_F(InstanceTest, ChildrenListedBeforeTheirParentWaitForIt) {
  family();
  qv_SetInstancePos(first, 1, 0, 0);
  qv_SetInstancePos(second, 0, 1, 0);
  qv_SetInstancePos(parent, 7, 8, 9);
  const int32_t before = gInstancePass;
  qv_ProcessDirtyInstances();
  // The count is the same as when the parent is listed first, because the children are handled in
  // the parent's subtree and not on their own.
  EXPECT_EQ(gInstancePass, before + 2);
  EXPECT_EQ(first->processStamp, parent->processStamp);
  // 7 + 1 = 8. Had the child been worked out before its parent moved from x = 100, it would have
  // ended at 101.
  EXPECT_EQ(first->pos.x, 8.0f);
  EXPECT_EQ(second->pos.y, 9.0f);
}

TEST_F(InstanceTest, ScaledParentsPassTheirScaleOn) {
  family();
  qv_SetInstanceScale(parent, 2, 2, 2);
  first->localPos = qv_Pos{10, 0, 0, {0, 0, 0}};
  qv_SetInstancePos(parent, 0, 0, 0);
  qv_ProcessDirtyInstances();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(parent->scale[0], 2.0f);
  // The child's own scale is 1, so its world scale is 2 * 1, and its offset of 10 is stretched to
  // 20 by the same factor.
  EXPECT_EQ(first->scale[0], 2.0f);
  EXPECT_FLOAT_EQ(first->pos.x, 20.0f);
  EXPECT_NE(first->flags & kInstanceRadiusStale, 0);
  // The pass only marks the radius as stale; this call works it out from the new scale.
  EXPECT_FLOAT_EQ(qv_GetInstanceRadius(first), 2.0f * box->radius);
}

TEST_F(InstanceTest, DirtyTableOverflowNamesTheCount) {
  // Replaces the table with one that has room for a single entry, so the parent fills it and the
  // next listing fails.
  qv_ExitInstances();
  qv_InitInstances(1);
  family();
  qv_SetInstancePos(parent, 1, 1, 1);
  qv_SetInstancePos(first, 1, 1, 1);
  EXPECT_EQ(gErrorCode, qv_MaxInstancesOverflow);
  // The logged value is the count that would have been needed, one more than the table holds.
  EXPECT_EQ(errorLog().values.back(), 2);
  // The refused instance stays unmarked, so the flag still goes with a place in the table.
  EXPECT_EQ(first->flags & kInstanceDirty, 0);
}

TEST_F(InstanceTest, ChildAnimatesWithItsParentsFrame) {
  family();
  first->keyFrames = positionTrack({{0, 0, 0, 0}, {10, 10, 20, 30}});
  qv_SetInstanceFrame(parent, 2.5f, false);
  ASSERT_EQ(gErrorCode, 0);
  qv_ProcessDirtyInstances();
  ASSERT_EQ(gErrorCode, 0);
  // Frame 2.5 lies a quarter of the way from key 0 to key 10, which gives a quarter of (10, 20,
  // 30). The frame was set on the parent alone; the child picks it up during processing.
  EXPECT_FLOAT_EQ(first->localPos.x, 2.5f);
  EXPECT_FLOAT_EQ(first->localPos.y, 5.0f);
  EXPECT_FLOAT_EQ(first->localPos.z, 7.5f);
  EXPECT_FLOAT_EQ(first->pos.x, parent->pos.x + 2.5f);
  EXPECT_FLOAT_EQ(qv_GetInstanceHighestFrame(parent, true), 10.0f);
  // The parent has no keys of its own, and -1 is also the last time of an empty sequence.
  EXPECT_FLOAT_EQ(qv_GetInstanceHighestFrame(parent, false), -1.0f);

  // The whole-tree form needs key frames on every descendant.
  qv_SetInstanceFrame(parent, 1.0f, true);
  EXPECT_EQ(gErrorCode, qv_MissingInstanceKeyFrameSequPtr);
}

TEST_F(InstanceTest, AnimatedRootWithoutFrameUsesFrameZero) {
  qv_Instance* root = instance(boxShape(-1, 1, -1, 1, 0, 2), 0, 0, 0);
  root->keyFrames = positionTrack({{0, 3, 4, 5}, {10, 13, 14, 15}});
  qv_ApplyInstanceKeyFrame(root, false);
  EXPECT_EQ(gErrorCode, 0);  // recoverable, answered "continue"
  ASSERT_EQ(errorLog().codes.size(), 1u);
  EXPECT_EQ(errorLog().codes[0], qv_illegalRootInstanceParentFrame);
  EXPECT_FLOAT_EQ(root->pos.x, 3.0f);

  errorLog().continueRecoverable = false;
  // Clears the 3 left by the first call, so that an unchanged 0 shows the refused call wrote
  // nothing.
  root->pos.x = 0;
  qv_ApplyInstanceKeyFrame(root, false);
  EXPECT_EQ(gErrorCode, qv_illegalRootInstanceParentFrame);
  EXPECT_EQ(root->pos.x, 0.0f);
}

TEST_F(InstanceTest, RadiusFollowsTheScale) {
  qv_Shape* shape = boxShape(-1, 1, -3, 1, 0, 2);
  qv_Instance* i = instance(shape, 0, 0, 0);
  EXPECT_FLOAT_EQ(i->radius, shape->radius);
  EXPECT_EQ(i->flags & kInstanceRadiusStale, 0);
  i->scale[1] = 2.0f;
  // The scale is written directly, not through the setter, so the stale mark has to be set by hand
  // or the old radius would be returned.
  i->flags |= kInstanceRadiusStale;
  // The farthest corner is taken per axis: x 1, y 3 * 2 = 6 and z 2.
  EXPECT_FLOAT_EQ(qv_GetInstanceRadius(i), qv_FastLength3(1, 6, 2));
  i->scale[0] = i->scale[1] = i->scale[2] = 3.0f;
  qv_CalcInstanceRadius(i);
  EXPECT_FLOAT_EQ(i->radius, 3.0f * shape->radius);

  qv_Instance* empty = instance(nullptr, 0, 0, 0, kInstanceNoShape);
  EXPECT_EQ(qv_GetInstanceRadius(empty), 0.0f);
  float box[6];
  qv_GetInstanceBoundingBox(empty, box, true, false);
  EXPECT_EQ(box[kBoxXMin], kEmptyBoxMin);
  EXPECT_EQ(box[kBoxYMax], kEmptyBoxMax);

  qv_Instance unnamed;
  std::memset(&unnamed, 0, sizeof unnamed);
  qv_InitInstance(&unnamed);
  // An instance without a shape is accepted only when it carries kInstanceNoShape, as the one
  // above does.
  EXPECT_FALSE(qv_NewInstance(&unnamed));
  EXPECT_EQ(gErrorCode, qv_MissingInstanceShape);
}

TEST_F(InstanceTest, BoundingBoxesInShapeAndWorldSpace) {
  family();
  float bounds[6];
  qv_GetInstanceBoundingBox(parent, bounds, false, false);
  // In shape space the parent's x position of 100 plays no part.
  EXPECT_EQ(bounds[kBoxXMin], -1.0f);
  EXPECT_EQ(bounds[kBoxZMax], 2.0f);
  // Turned a quarter about z and moved: x and y swap ranges.
  qv_SetInstanceRot(parent, 0x4000, 0, 0);
  qv_SetInstancePos(parent, 100, 0, 0);
  qv_GetInstanceBoundingBox(parent, bounds, true, false);
  EXPECT_EQ(gDirtyInstancesCount, 1);  // processed without its subtree: still listed
  EXPECT_NEAR(bounds[kBoxXMin], 99.0f, 1e-4f);
  EXPECT_NEAR(bounds[kBoxXMax], 101.0f, 1e-4f);
  EXPECT_NEAR(bounds[kBoxYMin], -1.0f, 1e-4f);
  // The subtree's boxes join in; the children are brought up to date first.
  qv_SetInstancePos(parent, 0, 0, 0);
  qv_GetInstanceBoundingBox(parent, bounds, true, true);
  // The quarter turn carries the local y offset 5 of second to world x -5, so its box reaches -6,
  // beyond the parent's own -1.
  EXPECT_NEAR(bounds[kBoxXMin], second->pos.x - 1.0f, 1e-4f);
  EXPECT_NEAR(bounds[kBoxYMax], first->pos.y + 1.0f, 1e-4f);
  EXPECT_NEAR(second->pos.x, -5.0f, 1e-4f);
  EXPECT_EQ(first->flags & kInstanceDirty, 0);

  // A rotatable instance may be turned any way up, so its radius is the bound; with rotation ruled
  // out, the box's height of 2 is enough.
  EXPECT_FLOAT_EQ(qv_GetInstanceMaxHeight(parent), parent->radius);
  qv_Instance* fixed = instance(box, 0, 0, 0, 0, kInstanceRotatable);
  EXPECT_FLOAT_EQ(qv_GetInstanceMaxHeight(fixed), 2.0f);

  qv_Instance released;
  std::memset(&released, 0, sizeof released);
  qv_GetInstanceBoundingBox(&released, bounds, false, false);
  EXPECT_EQ(gErrorCode, qv_illegalInstanceState);
}

}  // namespace
