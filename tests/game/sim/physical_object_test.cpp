// The rigid-body classes: defaults of both constructors, the mode tables, pose publishing to the racer
// and its engine instance, setState, the roll-back copies, the body list and child attachment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "game/sim/physical_object.h"
#include "tests/game/sim/test_body.h"

namespace {

// Checks the rigid bodies from outside, by setting fields, calling one operation and reading what
// it left behind. Some tests use a lone SimBody; the pose, setState and roll-back tests use a
// TestRacer, because those operations also write to the racer's sim block or its engine instance.
// Orientations carry a matrix with a dirty flag, so comparisons go through helpers that respect
// the flag, and roll-back is judged by bits rather than by tolerance. The list and child tests
// replace step with a recorder, so they see who was driven without integrating any motion.
bool sameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// The angles and the flag must match in any case, but the matrix counts just when both sides are
// clean: a dirty matrix no longer stands for its angles, so its contents may differ without harm.
bool sameOrientation(const OrientedObject& a, const OrientedObject& b) {
  return sameBits(&a.yaw, &b.yaw, 4) && sameBits(&a.pitch, &b.pitch, 4) && sameBits(&a.roll, &b.roll, 4) &&
         a.dirty == b.dirty && (a.dirty || sameBits(a.m, b.m, sizeof a.m));
}

class StepCounter : public SimBody {
 public:
  // Records the call instead of integrating, so the size of steps tells how often the list drove
  // this body.
  void step(float dt) override { steps.push_back(dt); }
  std::vector<float> steps;
};

TEST(PhysicalObject, ConstructorsStartDefined) {
  SimBody body(250.0f, Vector3{1.0f, 2.0f, 3.0f}, 3);
  EXPECT_EQ(body.modeCount, 3);
  EXPECT_FLOAT_EQ(body.maxSpeed, 40000.0f);
  EXPECT_FLOAT_EQ(body.maxAngularSpeed, 12.56638f);
  EXPECT_FLOAT_EQ(body.subStepLength, 0.1f);
  EXPECT_FLOAT_EQ(body.stepLength, 0.1f);
  EXPECT_EQ(body.maxSubSteps, 5);
  EXPECT_EQ(body.maxSteps, 2);
  EXPECT_EQ(body.lodEnabled, 0);
  EXPECT_EQ(body.lodNearSubSteps, 1);
  EXPECT_EQ(body.lodFarSubSteps, 1);
  EXPECT_EQ(body.owner, nullptr);
  // Starting dirty marks the four matrices as not yet built from their angles, so their contents
  // must not be relied on before an update.
  EXPECT_TRUE(body.orientation().dirty && body.previousOrientation.dirty && body.integratedOrientation.dirty &&
              body.savedIntegratedOrientation.dirty);

  // The argument-less form: mass and inertia 1, one mode of weights 1 and friction 1.
  class Plain : public PhysicalObject {
   public:
    // Empty bodies are enough here, since the test reads what the constructor set and never steps
    // the object.
    void spareHook(int32_t) override {}
    void computeForces(float) override {}
    void preStep() override {}
    void postStep() override {}
    void collideSubStep(float, bool, bool) override {}
    void setCollisionResponse() override {}
    void handleImpact(PhysicalObject*, int32_t, const Vector3&, float, float, const Vector3&, bool) override {}
  } plain;
  EXPECT_FLOAT_EQ(plain.mass, 1.0f);
  EXPECT_FLOAT_EQ(plain.inertia.x * plain.inertia.y * plain.inertia.z, 1.0f);
  ASSERT_EQ(plain.modeCount, 1);
  EXPECT_FLOAT_EQ(plain.modeWeights[0].x + plain.modeWeights[0].y + plain.modeWeights[0].z, 3.0f);
  EXPECT_FLOAT_EQ(plain.modeFriction[0], 1.0f);
  EXPECT_EQ(plain.getChildSlotCount(), 0);
}

TEST(PhysicalObject, ModeSettersIgnoreIndicesOutsideTheTables) {
  SimBody body(250.0f, Vector3{1.0f, 1.0f, 1.0f}, 2);
  body.setModeWeights(1, 0.5f, 0.25f, 2.0f);
  body.setModeFriction(1, 0.75f);
  // With two modes the valid indices are 0 and 1, so 2 is the first past the end and -1 the first
  // below the start. Neither call may write anything.
  body.setModeWeights(2, 9.0f, 9.0f, 9.0f);
  body.setModeWeights(-1, 9.0f, 9.0f, 9.0f);
  body.setModeFriction(2, 9.0f);
  EXPECT_FLOAT_EQ(body.modeWeights[1].z, 2.0f);
  EXPECT_FLOAT_EQ(body.modeFriction[1], 0.75f);
  EXPECT_FLOAT_EQ(body.modeFriction[0], 0.5f);
  body.setSubStepLod(15000.0f, 5000.0f, 1, 3);
  EXPECT_EQ(body.lodEnabled, 1);
  body.disableSubStepLod();
  EXPECT_EQ(body.lodEnabled, 0);
}

TEST(PhysicalObject, PublishPoseTurnsAnglesIntoSixteenBitUnits) {
  struct Case {
    float yaw, pitch, roll;
    int16_t a0, a1, a2;
  };
  // At 65536 units to a turn one radian is about 10430 units, so 0.5 gives 5215 and -1 gives
  // -10430. Half a turn is 32768, one more than a signed 16-bit value holds, so both 3.14159 and
  // -3.14159 come out as -32768.
  const Case cases[] = {{3.14159f, -1.5707964f, 0.0f, -32768, -16384, 0},
                        {-3.14159f, 1.5707964f, 0.5f, -32768, 16384, 5215},
                        {0.0001f, -0.0001f, -1.0f, 1, -1, -10430}};
  for (const Case& c : cases) {
    TestRacer r;
    r.body.position = Vector3{10.0f, -20.0f, 30.5f};
    r.body.previousPosition = Vector3{1.0f, 2.0f, 3.0f};
    r.body.orientation().setAngles(c.yaw, c.pitch, c.roll);
    // One call feeds two readers: the engine instance gets the position and the 16-bit angles, the
    // racer's sim block gets both positions and the orientation in radians.
    r.body.publishPose();
    const qv_Pos& pos = r.racer.instance.pos;
    EXPECT_EQ(static_cast<int16_t>(pos.angles[0]), c.a0) << c.yaw;
    EXPECT_EQ(static_cast<int16_t>(pos.angles[1]), c.a1) << c.pitch;
    EXPECT_EQ(static_cast<int16_t>(pos.angles[2]), c.a2) << c.roll;
    EXPECT_FLOAT_EQ(pos.x, 10.0f);
    EXPECT_FLOAT_EQ(pos.z, 30.5f);
    EXPECT_FLOAT_EQ(r.racer.sim.bodyPosition.y, -20.0f);
    EXPECT_FLOAT_EQ(r.racer.sim.bodyPreviousPosition.z, 3.0f);
    EXPECT_FLOAT_EQ(r.racer.sim.bodyOrientation.yaw, c.yaw);
  }
}

TEST(PhysicalObject, SetStateClearsMotionAndCopiesTheMatrixOnlyWhenClean) {
  for (bool dirty : {true, false}) {
    TestRacer r;
    SimBody& b = r.body;
    b.velocity = Vector3{1.0f, 2.0f, 3.0f};
    b.savedVelocity = b.velocity;
    b.angularVelocity = Vector3{4.0f, 5.0f, 6.0f};
    // Gives the body a clean matrix of other angles first, so a left-over matrix or flag cannot
    // pass for the copied one.
    b.orientation().setAngles(2.0f, 0.3f, 0.1f);
    b.orientation().updateMatrix();

    BodyState state;
    state.position = Vector3{5.0f, 6.0f, 7.0f};
    state.orientation.setAngles(0.5f, -0.2f, 1.0f);
    if (!dirty) state.orientation.updateMatrix();
    b.setState(state);

    // The saved velocity is cleared with the live one, so the old motion does not linger in the
    // roll-back copy.
    EXPECT_FLOAT_EQ(b.velocity.x + b.savedVelocity.y + b.angularVelocity.z + b.localVelocity.x, 0.0f);
    // The previous position jumps along with the current one; otherwise the body would seem to
    // have travelled here from its old place.
    EXPECT_FLOAT_EQ(b.previousPosition.z, 7.0f);
    const OrientedObject* blocks[] = {&b.orientation(), &b.previousOrientation, &b.integratedOrientation,
                                      &b.savedIntegratedOrientation};
    for (const OrientedObject* o : blocks) {
      EXPECT_EQ(o->dirty, dirty ? 1 : 0);
      EXPECT_FLOAT_EQ(o->yaw, 0.5f);
      EXPECT_FLOAT_EQ(o->roll, 1.0f);
      if (!dirty) {
        EXPECT_TRUE(sameBits(o->m, state.orientation.m, sizeof o->m));
      }
    }
    EXPECT_FLOAT_EQ(r.racer.instance.pos.y, 6.0f);  // published
  }
}

TEST(PhysicalObject, RestoreAfterSaveGivesBackEveryBit) {
  TestRacer r;
  SimBody& b = r.body;
  b.position = Vector3{1.1f, -2.2f, 3.3f};
  b.orientation().setAngles(0.7f, 0.2f, -0.4f);
  b.orientation().updateMatrix();
  b.velocity = Vector3{10.0f, 20.0f, -5.0f};
  b.localVelocity = Vector3{3.0f, 2.0f, 1.0f};
  b.angularVelocity = Vector3{0.1f, -0.2f, 0.3f};
  b.integratedOrientation.setAngles(0.1f, 0.2f, 0.3f);
  // This value lives in the racer's sim block, not in the body, yet it has to be rolled back with
  // it.
  r.racer.sim.engineValue = 1234;

  b.saveState();
  b.restoreState();
  const SimBody& c = b;
  // After a restore the previous orientation equals the current one. The body itself is passed
  // here, as it is an OrientedObject.
  EXPECT_TRUE(sameOrientation(c, b.previousOrientation));

  // Moved on, then rolled back: the saved state comes back bit for bit.
  const Vector3 position = b.position, velocity = b.velocity, local = b.localVelocity, spin = b.angularVelocity;
  OrientedObject orientation;
  // The reference values are taken after the first round trip and before the body is disturbed.
  orientation.copy(b.orientation());
  OrientedObject integrated;
  integrated.copy(b.integratedOrientation);
  b.position = Vector3{9.0f, 9.0f, 9.0f};
  b.orientation().setAngles(1.0f, 1.0f, 1.0f);
  b.velocity = b.localVelocity = b.angularVelocity = Vector3{7.0f, 7.0f, 7.0f};
  b.integratedOrientation.setAngles(2.0f, 0.0f, 0.0f);
  r.racer.sim.engineValue = 99;
  // The second restore from the same save: restoring does not use up the saved copy.
  b.restoreState();
  EXPECT_TRUE(sameBits(&b.position, &position, sizeof position));
  EXPECT_TRUE(sameBits(&b.velocity, &velocity, sizeof velocity));
  EXPECT_TRUE(sameBits(&b.localVelocity, &local, sizeof local));
  EXPECT_TRUE(sameBits(&b.angularVelocity, &spin, sizeof spin));
  EXPECT_TRUE(sameOrientation(b.orientation(), orientation));
  EXPECT_TRUE(sameOrientation(b.integratedOrientation, integrated));
  EXPECT_EQ(r.racer.sim.engineValue, 1234);
}

TEST(PhysicalObjectList, AddRemoveAndStepAllInListOrder) {
  PhysicalObjectList list;
  StepCounter a, b, c;
  EXPECT_TRUE(list.add(&a));
  EXPECT_TRUE(list.add(&b));
  EXPECT_TRUE(list.add(&c));
  // Adding puts a body at the head, so the list now runs c, b, a.
  EXPECT_EQ(list.head, &c);
  EXPECT_EQ(c.next, &b);
  EXPECT_EQ(a.prev, &b);
  EXPECT_EQ(a.ownerList, &list);

  PhysicalObjectList other;
  // A body belongs to one list at a time, so a second owner is refused until the first is cleared.
  EXPECT_FALSE(a.setOwnerList(&other));  // keeps its list
  EXPECT_EQ(a.ownerList, &list);

  b.markAttached();
  list.stepAll(0.02f);
  EXPECT_EQ(a.steps.size(), 1u);
  EXPECT_TRUE(b.steps.empty());  // attached: driven by its parent
  EXPECT_EQ(c.steps.size(), 1u);

  EXPECT_TRUE(list.remove(&c));  // the head
  EXPECT_EQ(list.head, &b);
  EXPECT_EQ(b.prev, nullptr);
  EXPECT_EQ(c.ownerList, nullptr);
  EXPECT_EQ(c.next, nullptr);
  EXPECT_TRUE(list.remove(&a));  // the tail
  EXPECT_EQ(b.next, nullptr);
  EXPECT_FALSE(list.remove(nullptr));
  // The removal above has already cleared the owner, so there is nothing left to clear.
  EXPECT_FALSE(a.clearOwnerList());
}

TEST(PhysicalObject, AttachChildTakesTheFirstEmptySlot) {
  class Parent : public StepCounter {
   public:
    // The trailing parentheses fill the new slots with null, which is what marks a slot as empty
    // for attachChild.
    Parent() { childSlots = new AbstractPhysicalObject*[2](); childSlotCount = 2; }
  } parent;
  StepCounter first, second, third;
  // Filling slot 1 by hand leaves slot 0 as the one empty place, so the next attach uses it and
  // the parent is then full.
  EXPECT_TRUE(parent.setChildSlot(1, &second));
  EXPECT_TRUE(AbstractPhysicalObject::attachChild(&parent, &first));
  EXPECT_EQ(parent.childSlots[0], &first);
  EXPECT_TRUE(first.isAttached());
  EXPECT_FALSE(second.isAttached());  // a slot set by hand does not mark the child
  EXPECT_FALSE(AbstractPhysicalObject::attachChild(&parent, &third));  // full
  EXPECT_FALSE(third.isAttached());
  EXPECT_FALSE(parent.setChildSlot(2, &third));
  EXPECT_FALSE(first.markAttached());  // already attached
  EXPECT_EQ(parent.getChildSlotCount(), 2);
}

// A hit that changes the velocity by 1000 units/s within one frame reads as the same acceleration
// over the last 1/30 s at any frame rate (the frame's own at 30 frames a second or fewer), and a
// steady acceleration reads as itself.
TEST(PhysicalObject, RecentAccelerationCoversTheLast30thOfASecondAtAnyFrameRate) {
  for (const int rate : {20, 30, 60, 120, 240, 1000, 2000}) {
    SimBody body;
    const float frame = 1.0f / static_cast<float>(rate);
    // Three times the 1/30 s window or more, so whatever came before has left it: 20 frames at 60
    // a second last 0.33 s, 200 frames at 2000 last 0.1 s.
    const int settle = std::max(20, rate / 10);  // frames of at least 0.1 s
    for (int i = 0; i < settle; ++i) {
      body.localAcceleration = Vector3{0.0f, 0.0f, 0.0f};
      body.noteFrameAcceleration(frame);
    }
    // At 240 frames a second this is 240000 for one frame; spread over the eight frames of the
    // window it reads as 30000. At 20 a second the frame is longer than the window and its own
    // 20000 stands.
    body.localAcceleration = Vector3{0.0f, 0.0f, 1000.0f / frame};  // the hit
    body.noteFrameAcceleration(frame);
    EXPECT_NEAR(body.recentAcceleration.z, rate <= 30 ? 1000.0f * static_cast<float>(rate) : 30000.0f, 1.0f) << rate;
    for (int i = 0; i < settle; ++i) {
      body.localAcceleration = Vector3{500.0f, 0.0f, 0.0f};
      body.noteFrameAcceleration(frame);
    }
    EXPECT_NEAR(body.recentAcceleration.x, 500.0f, 0.01f) << rate;
    EXPECT_NEAR(body.recentAcceleration.z, 0.0f, 0.01f) << rate;
    body.clearMotion();  // a put-back forgets the frames before it
    body.localAcceleration = Vector3{0.0f, 7.0f, 0.0f};
    // The first frame after the reset must read as the full 7. If the forgotten frames still
    // counted as zeros, the eight-frame window at 240 a second would give 0.875.
    body.noteFrameAcceleration(frame);
    EXPECT_NEAR(body.recentAcceleration.x, 0.0f, 0.01f) << rate;
    EXPECT_NEAR(body.recentAcceleration.y, 7.0f, 0.01f) << rate;
  }
}

}  // namespace
