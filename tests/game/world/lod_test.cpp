// Level-of-detail switching of the level objects and the visibility hook: the levels by distance,
// chains walking up and down, walks that reach the ends of the list, the frustum test and the racers'
// seen flags.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/game_hooks.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/viewport.h"
#include "game/racer/game_object.h"
#include "game/world/frustum.h"
#include "game/world/lod.h"
#include "game/racer/level_object.h"
#include "tests/game/support/world_fixture.h"

namespace {

using world_testing::WorldFixture;

TEST(LodLevels, DistanceStepsOf17500ClampedToFour) {
  EXPECT_EQ(lodLevelForDistance(0), 0);
  EXPECT_EQ(lodLevelForDistance(17499.9f), 0);
  EXPECT_EQ(lodLevelForDistance(17500), 1);
  EXPECT_EQ(lodLevelForDistance(35000), 2);
  EXPECT_EQ(lodLevelForDistance(69999), 3);
  EXPECT_EQ(lodLevelForDistance(70000), 4);
  EXPECT_EQ(lodLevelForDistance(1e30f), 4);
  EXPECT_EQ(lodLevelForDistance(-5), 0);
}

// A level-object list built by hand, newest first, each object at (x, 0, 0) with a registry entry
// when it has a level.
class LodChain : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    qv_ViewPort v{};
    v.width = 320;
    v.height = 240;
    v.fieldOfView = 16384;
    v.hither = 10;
    v.yon = 1e6f;
    gViewFrustum.init(v);
    gViewFrustum.setFromCamera(v);
  }
  void TearDown() override {
    while (head_ != nullptr) {
      LevelObject* o = head_;
      removeLevelObject(&head_, o);
      freeLevelObject(o);
    }
    WorldFixture::TearDown();
  }
  // Adds objects in creation order (the list ends up newest first).
  LevelObject* add(int16_t level, float y = 100) {
    LevelObject* o = allocLevelObject();
    qv_InitInstance(&o->instance);
    o->instance.shape = &shape_;
    o->instance.pos.y = y;
    o->lodLevel = level;
    if (level != -1) {
      o->registryEntry = registerObject(kRegistryLevelObject, o);
      o->instance.clientRef = reinterpret_cast<intptr_t>(o->registryEntry);
    }
    insertLevelObject(&head_, o);
    return o;
  }
  static bool drawn(const LevelObject* o) { return (o->instance.flags & kInstanceActive) != 0; }
  void moveCamera(float y) {
    qv_ViewPort v{};
    v.width = 320;
    v.height = 240;
    v.fieldOfView = 16384;
    v.hither = 10;
    v.yon = 1e6f;
    v.camera.y = y;
    gViewFrustum.setFromCamera(v);
  }

  LevelObject* head_ = nullptr;
  qv_Shape shape_{};
};

TEST_F(LodChain, FarObjectHandsOverToTheNextLevelAndBack) {
  add(-1);
  LevelObject* l0 = add(0, 20000);
  LevelObject* l1 = add(1, 20000);
  LevelObject* l2 = add(2, 20000);
  add(-1);
  // All start drawn; at 20000 the wanted level is 1.
  HandleShapeLOD(&l0->instance);
  EXPECT_FALSE(drawn(l0));
  EXPECT_TRUE(drawn(l1));
  HandleShapeLOD(&l1->instance);  // already right
  EXPECT_TRUE(drawn(l1));
  HandleShapeLOD(&l2->instance);  // 2 -> 1
  EXPECT_FALSE(drawn(l2));
  EXPECT_TRUE(drawn(l1));
  // From 40000 on level 2 is wanted; close up level 0 again.
  moveCamera(-20000);
  HandleShapeLOD(&l1->instance);
  EXPECT_TRUE(drawn(l2));
  EXPECT_FALSE(drawn(l1));
  moveCamera(19990);
  HandleShapeLOD(&l2->instance);
  EXPECT_TRUE(drawn(l0));
  EXPECT_FALSE(drawn(l2));
}

TEST_F(LodChain, WantedLevelMissingInTheChainKeepsTheObject) {
  add(-1);
  LevelObject* l0 = add(0, 80000);  // level 4 wanted
  LevelObject* l1 = add(1, 80000);
  add(-1);
  HandleShapeLOD(&l0->instance);
  EXPECT_TRUE(drawn(l0));  // the walk stopped at a -1 entry: unchanged
  HandleShapeLOD(&l1->instance);
  EXPECT_TRUE(drawn(l1));
}

// A chain at either end of the list: the walks must stop there and keep the drawing as it is.
TEST_F(LodChain, WalksStopAtTheEndsOfTheList) {
  LevelObject* oldest = add(2, 100);    // tail: wants 0, walks toward older entries: none
  LevelObject* newest = add(0, 50000);  // head: wants 2, walks toward newer entries: none
  HandleShapeLOD(&oldest->instance);
  EXPECT_TRUE(drawn(oldest));
  HandleShapeLOD(&newest->instance);
  EXPECT_TRUE(drawn(newest));
}

TEST_F(LodChain, OnlyDrawnChainMembersTakePart) {
  add(-1);
  LevelObject* l0 = add(0, 20000);
  LevelObject* l1 = add(1, 20000);
  l0->instance.flags &= static_cast<uint8_t>(~kInstanceActive);
  l1->instance.flags &= static_cast<uint8_t>(~kInstanceActive);
  HandleShapeLOD(&l0->instance);
  EXPECT_FALSE(drawn(l1));
  LevelObject* plain = add(-1, 20000);
  HandleShapeLOD(&plain->instance);  // no registry entry: nothing
  EXPECT_TRUE(drawn(plain));
}

TEST_F(LodChain, CopiesFromTheVisibleListSwitchTheirObjects) {
  add(-1);
  LevelObject* l0 = add(0, 20000);
  LevelObject* l1 = add(1, 20000);
  qv_Instance copy = l0->instance;  // what the visible list hands over
  gVisibleInstanceCalls = 0;
  VisibleInstanceCallback(&copy);
  EXPECT_EQ(gVisibleInstanceCalls, 1);
  EXPECT_FALSE(drawn(l0));
  EXPECT_TRUE(drawn(l1));
  EXPECT_EQ(copy.flags & kInstanceActive, 0);
}

TEST_F(LodChain, HookSkipsObjectsOutsideTheFrustumAndMarksRacersSeen) {
  add(-1);
  LevelObject* l0 = add(0, -20000);  // behind the camera
  add(1, -20000);
  VisibleInstanceCallback(&l0->instance);
  EXPECT_TRUE(drawn(l0));  // outside: no switch

  GameObject racer{};
  qv_Instance racerInstance;
  qv_InitInstance(&racerInstance);
  racerInstance.shape = &shape_;
  racerInstance.pos.y = 500;
  racerInstance.clientRef = reinterpret_cast<intptr_t>(registerObject(kRegistryGameObject, &racer));
  VisibleInstanceCallback(&racerInstance);
  EXPECT_EQ(racer.drawnThisFrame, 1);
  EXPECT_EQ(racer.drawnLastFrame, 0);
  VisibleInstanceCallback(&racerInstance);
  EXPECT_EQ(racer.drawnLastFrame, 1);
  racer = {};
  racerInstance.pos.y = -500;  // behind
  VisibleInstanceCallback(&racerInstance);
  EXPECT_EQ(racer.drawnThisFrame, 0);

  qv_Instance anonymous;
  qv_InitInstance(&anonymous);
  const int before = gVisibleInstanceCalls;
  VisibleInstanceCallback(&anonymous);  // no client reference: only counted
  EXPECT_EQ(gVisibleInstanceCalls, before + 1);
}

TEST_F(LodChain, BeforeTheFirstRaceTheFrustumAnswersMinusOneAndObjectsStillSwitch) {
  gViewFrustum = Frustum{};
  add(-1);
  LevelObject* l0 = add(0, 20000);
  LevelObject* l1 = add(1, 20000);
  VisibleInstanceCallback(&l0->instance);
  EXPECT_FALSE(drawn(l0));
  EXPECT_TRUE(drawn(l1));
}

}  // namespace
