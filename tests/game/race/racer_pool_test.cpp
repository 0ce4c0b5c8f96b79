// The racer records' pools and lists: defaults, list operations, the per-frame walk's callback rules
// in and out of replays, the tables by slot, the registry, the level objects' masks and the race
// order.
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/race/race_hooks.h"
#include "game/race/race_setup.h"
#include "game/race/racer_pool.h"
#include "game/racer/level_object.h"
#include "game/sim/sim_hooks.h"
#include "game/world/level_objects.h"

namespace {

// Log the test callbacks append to and the tests compare. It sits at namespace scope because the
// callbacks are captureless lambdas and can reach no test local.
std::vector<std::string> calls;

// The four racer records live inside the fixture, not in the racer pool, so the tests link and
// unlink them freely but must not hand them to the routines that free lists.
class RacerPool : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 4; ++i) {
      initRacerObject(&r[i]);
      r[i].slot = static_cast<uint8_t>(i);
    }
    gPlayerList = nullptr;
    gReplayPlaying = 0;
    gRaceStyle = 0;
    gRaceHooks = RaceHooks{};
    calls.clear();
  }
  // The records in r end with the fixture, so the list heads and the registry that may still point
  // at them are emptied here, before the next test builds its own.
  void TearDown() override {
    gPlayerList = nullptr;
    gRaceOrder = nullptr;
    gReplayPlaying = 0;
    gRaceStyle = 0;
    gRaceHooks = RaceHooks{};
    clearObjectRegistry();
  }
  // Follows the next links alone; tests that care about prev check it separately.
  std::vector<GameObject*> list(GameObject* head) {
    std::vector<GameObject*> out;
    for (GameObject* o = head; o != nullptr; o = o->next) out.push_back(o);
    return out;
  }
  // Reads the race order front to back and checks the back links on the way: each orderPrev must
  // be the record just visited, and null at the front.
  std::vector<GameObject*> order() {
    std::vector<GameObject*> out;
    GameObject* last = nullptr;
    for (GameObject* o = gRaceOrder; o != nullptr; o = o->orderNext) {
      EXPECT_EQ(o->orderPrev, last);
      last = o;
      out.push_back(o);
    }
    return out;
  }
  GameObject r[4];
};

TEST_F(RacerPool, DefaultsAndCountedAllocation) {
  GameObject racer;
  // Fields are dirtied first, so the checks show that the initialiser overwrites them. The body
  // pointer is just some non-null value and is not followed here.
  racer.kind = 0;
  racer.laps = 3;
  racer.body = reinterpret_cast<DynamicOrientedPositionObject*>(&racer);
  initRacerObject(&racer);
  EXPECT_EQ(racer.kind, kRacerUnassigned);
  EXPECT_FLOAT_EQ(racer.bestLap, 99999.9f);
  EXPECT_FLOAT_EQ(racer.previousBestLap, 99999.1f);
  EXPECT_EQ(racer.laps, 0);
  EXPECT_EQ(racer.body, nullptr);
  EXPECT_EQ(racer.controls.steer, 127);
  // Both counters are compared with their values on entry, as other tests may have allocated
  // before. Freeing the list brings the alive count back.
  const int32_t allocated = gRacerObjectsAllocated, alive = gRacerObjectsAlive;
  GameObject* head = nullptr;
  for (int i = 0; i < 3; ++i) insertRacer(&head, allocRacerObject());
  EXPECT_EQ(gRacerObjectsAllocated, allocated + 3);
  EXPECT_EQ(gRacerObjectsAlive, alive + 3);
  EXPECT_EQ(countRacers(head), 3);
  freeRacerList(&head);
  EXPECT_EQ(head, nullptr);
  EXPECT_EQ(gRacerObjectsAlive, alive);
}

TEST_F(RacerPool, ListOperations) {
  GameObject* head = nullptr;
  removeRacer(&head, &r[0]);  // empty list
  insertRacer(&head, nullptr);
  EXPECT_EQ(head, nullptr);
  insertRacer(&head, &r[0]);
  EXPECT_EQ(head, &r[0]);
  EXPECT_EQ(r[0].next, nullptr);
  EXPECT_EQ(r[0].prev, nullptr);
  insertRacer(&head, &r[1]);
  insertRacer(&head, &r[2]);
  // Insertion is at the head, so the list reads newest first.
  EXPECT_EQ(list(head), (std::vector<GameObject*>{&r[2], &r[1], &r[0]}));
  EXPECT_EQ(lastRacer(head), &r[0]);
  removeRacer(&head, &r[2]);  // the head: the head moves on
  EXPECT_EQ(head, &r[1]);
  EXPECT_EQ(r[1].prev, nullptr);
  removeRacer(&head, nullptr);
  // Putting racer 2 back in front gives 2, 1, 0, which makes racer 1 a true middle node for the
  // next removal.
  insertRacer(&head, &r[2]);
  removeRacer(&head, &r[1]);  // the middle
  EXPECT_EQ(list(head), (std::vector<GameObject*>{&r[2], &r[0]}));
  EXPECT_EQ(r[0].prev, &r[2]);
  EXPECT_TRUE(racerInList(head, &r[0]));
  EXPECT_FALSE(racerInList(head, &r[1]));

  LevelObject* objects = nullptr;
  const int32_t alive = gLevelObjectsAlive;
  for (int i = 0; i < 3; ++i) {
    LevelObject* o = allocLevelObject();
    initLevelObject(o);
    EXPECT_EQ(o->objectClass, -1);
    insertLevelObject(&objects, o);
  }
  LevelObject* first = objects;
  // Removal only unlinks. The object is still counted as alive until it is freed below, and the
  // final alive check balances only if that free counts once and the null one not at all.
  removeLevelObject(&objects, first);
  EXPECT_EQ(countLevelObjects(objects), 2);
  EXPECT_EQ(objects->prev, nullptr);
  freeLevelObject(first);
  freeLevelObject(nullptr);
  freeLevelObjectList(&objects);
  EXPECT_EQ(objects, nullptr);
  EXPECT_EQ(gLevelObjectsAlive, alive);
}

void record(GameObject* o, const char* what) { calls.push_back(std::to_string(o->slot) + what); }

TEST_F(RacerPool, WalkRunsCallbacksByKindAndReplay) {
  // Slot 0 a local racer, 1 a missile, 2 a computer racer whose update callback unlinks it.
  r[0].kind = kRacerLocal;
  r[1].kind = kRacerMissile;
  r[2].kind = kRacerComputer;
  for (GameObject* o : {&r[0], &r[1], &r[2]}) {
    o->auxCallback = [](GameObject* g) { record(g, "aux"); };
    o->updateCallback = [](GameObject* g) { record(g, "update"); };
    o->stepCallback = [](GameObject* g) { record(g, "step"); };
  }
  // Racer 2 unlinks itself in the middle of its own turn. The walk must still run its step
  // callback and then go on to racer 1, as the expected log shows.
  r[2].updateCallback = [](GameObject* g) {
    record(g, "update");
    removeRacer(&gPlayerList, g);
  };
  r[0].startControl = 1;
  insertRacer(&gPlayerList, &r[0]);
  insertRacer(&gPlayerList, &r[1]);
  insertRacer(&gPlayerList, &r[2]);
  updateGameObjects(gPlayerList);
  // The walk goes from the list head, so the last racer inserted comes first, and each one runs
  // aux, update and step before the next starts.
  EXPECT_EQ(calls, (std::vector<std::string>{"2aux", "2update", "2step", "1aux", "1update", "1step", "0aux",
                                             "0update", "0step"}));
  EXPECT_EQ(r[0].startFlagLastFrame, 1);
  EXPECT_EQ(list(gPlayerList), (std::vector<GameObject*>{&r[1], &r[0]}));
  calls.clear();
  gReplayPlaying = 1;
  updateGameObjects(gPlayerList);
  // In a replay no update callback runs; the missile keeps its step callback, while the local
  // racer is left with aux alone.
  EXPECT_EQ(calls, (std::vector<std::string>{"1aux", "1step", "0aux"}));
}

TEST_F(RacerPool, TablesBySlotAndRegistry) {
  for (GameObject*& e : gRacersBySlot) e = &r[3];  // stale entries from an earlier race
  r[1].slot = 5;
  insertRacer(&gPlayerList, &r[0]);
  insertRacer(&gPlayerList, &r[1]);
  indexRacersBySlot();
  // Slots 0 and 5 are taken; every other entry must have been set to null instead of keeping the
  // stale pointer.
  for (int s = 0; s < kRacerSlotCount; ++s) {
    EXPECT_EQ(gRacersBySlot[s], s == 0 ? &r[0] : s == 5 ? &r[1] : nullptr) << s;
  }
  // These two records carry slots 2 and 3 yet are expected at entries 0 and 1: this table fills
  // from the front, list A before list B.
  gObjectListA = &r[2];
  gObjectListB = &r[3];
  indexObjectsBySlot();
  EXPECT_EQ(gObjectsBySlot[0], &r[2]);
  EXPECT_EQ(gObjectsBySlot[1], &r[3]);
  EXPECT_EQ(gObjectsBySlot[2], nullptr);
  gObjectListA = gObjectListB = nullptr;

  clearObjectRegistry();
  r[0].drawnThisFrame = 1;
  registerRacerObjects();
  EXPECT_EQ(r[0].drawnThisFrame, 0);
  ASSERT_NE(r[0].registryEntry, nullptr);
  EXPECT_EQ(r[0].registryEntry, r[0].registryEntryCopy);
  EXPECT_EQ(r[0].registryEntry->kind, kRegistryGameObject);
  EXPECT_EQ(r[0].registryEntry->object, &r[0]);
  EXPECT_EQ(objectRegistryCount(), 2);
  // Two entries are already taken by the racers, so this loop fills the registry exactly. The next
  // registration gets null and leaves the count alone.
  for (int i = 2; i < kObjectRegistrySize; ++i) EXPECT_NE(registerObject(1, nullptr), nullptr);
  EXPECT_EQ(registerObject(1, nullptr), nullptr);
  EXPECT_EQ(objectRegistryCount(), kObjectRegistrySize);
  r[1].drawnThisFrame = 1;
  EXPECT_EQ(countDrawnRacers(), 1);
  clearRacerDrawnFlags();
  EXPECT_EQ(countDrawnRacers(), 0);
}

TEST_F(RacerPool, LevelObjectMasksSelectTheirLayer) {
  LevelObject objects[3] = {};
  // The third object has both bits, 0x80 and 0x04, so it belongs to both layers and stays active
  // when the mask changes from one to the other.
  const int32_t classes[3] = {0x80, 0x04, 0x84};
  for (int i = 0; i < 3; ++i) {
    initLevelObject(&objects[i]);
    objects[i].instance.collisionGroups = classes[i];
    insertLevelObject(&gLevelObjects, &objects[i]);
  }
  // Marking does nothing when its mask is already the current one, so a mask left from earlier
  // would keep the first call from touching these new objects.
  forgetObjectMask();
  markObjectsByMaskA();
  EXPECT_EQ(gObjectVisibilityMask, 0x80);
  EXPECT_EQ(objects[0].instance.flags & kInstanceActive, kInstanceActive);
  EXPECT_EQ(objects[1].instance.flags & kInstanceActive, 0);
  // Set by hand as a probe: a second real pass would clear it again, since 0x04 has no bit in
  // common with 0x80.
  objects[1].instance.flags |= kInstanceActive;
  markObjectsByMaskA();  // already current: nothing
  EXPECT_EQ(objects[1].instance.flags & kInstanceActive, kInstanceActive);
  markObjectsByMaskB();
  EXPECT_EQ(gObjectVisibilityMask, 4);
  EXPECT_EQ(objects[0].instance.flags & kInstanceActive, 0);
  EXPECT_EQ(objects[2].instance.flags & kInstanceActive, kInstanceActive);
  // The objects are locals of this test, so the global list must let go of them before they leave
  // scope.
  gLevelObjects = nullptr;
  forgetObjectMask();
}

TEST_F(RacerPool, RaceOrderSortsAndKeepsTies) {
  // Inserted from 3 down to 0, so that the head insertion leaves the player list, and the order
  // built from it, as 0, 1, 2, 3.
  for (int i = 3; i >= 0; --i) insertRacer(&gPlayerList, &r[i]);
  buildRaceOrderList();
  EXPECT_EQ(order(), (std::vector<GameObject*>{&r[0], &r[1], &r[2], &r[3]}));
  // The steps build on each other: each changes one racer, re-sorts only that one and starts from
  // the order the step before left. Laps count first, then the gate, then the earlier time, so
  // racer 1 with one lap leads in spite of gate 0 and time 9.
  struct Step {
    int racer;
    int16_t laps, gate;
    float time;
    std::vector<int> expected;
  };
  const Step steps[] = {
      {3, 0, 1, 5.0f, {3, 0, 1, 2}},   // a gate ahead of everyone
      {2, 0, 1, 5.0f, {3, 2, 0, 1}},   // passes those at gate 0, stays behind its equal
      {2, 0, 1, 4.0f, {2, 3, 0, 1}},   // earlier at the same gate
      {1, 1, 0, 9.0f, {1, 2, 3, 0}},   // a lap more
  };
  for (const Step& s : steps) {
    r[s.racer].laps = s.laps;
    r[s.racer].nextGate = s.gate;
    r[s.racer].lastGateTime = s.time;
    sortRacerIntoOrder(&r[s.racer]);
    std::vector<GameObject*> expected;
    for (int e : s.expected) expected.push_back(&r[e]);
    EXPECT_EQ(order(), expected) << "racer " << s.racer;
  }
  // Stunt race: an equal score does not pass, a higher one does.
  gRaceStyle = 1;
  RiderData riders[4];
  FSMRider machines[4];
  for (int i = 0; i < 4; ++i) {
    riders[i].stateMachine = &machines[i];
    // Racers 0 and 3 score 100, racers 1 and 2 score 50, while the order is still 1, 2, 3, 0 from
    // the steps above.
    machines[i].stuntScore = i == 0 || i == 3 ? 100 : 50;
    r[i].rider = &riders[i];
  }
  // The equal score stops racer 0 at once, so it stays behind 1 and 2 as well, although their 50
  // is lower.
  sortRacerIntoOrder(&r[0]);  // racer 3 ahead of it has the same score
  EXPECT_EQ(order(), (std::vector<GameObject*>{&r[1], &r[2], &r[3], &r[0]}));
  // Racer 3 passes both 50s and takes the front. Only the racer handed in moves, so racer 0
  // remains last.
  sortRacerIntoOrder(&r[3]);
  EXPECT_EQ(order(), (std::vector<GameObject*>{&r[3], &r[1], &r[2], &r[0]}));
  // The riders are locals and the records outlive them, so the pointers are dropped here.
  for (GameObject& g : r) g.rider = nullptr;
}

TEST_F(RacerPool, RemovedRacerMovesBehindThoseInTheSession) {
  for (int i = 3; i >= 0; --i) insertRacer(&gPlayerList, &r[i]);
  buildRaceOrderList();
  // Only slots 1 and 2 count as taken, which leaves racer 3 in the order list without a place in
  // the session.
  gRaceHooks.slotInUse = [](int32_t slot) { return slot == 1 || slot == 2; };
  moveRacerToOrderEnd(&r[0]);  // behind 1 and 2, ahead of 3, whose slot left the session
  EXPECT_EQ(order(), (std::vector<GameObject*>{&r[1], &r[2], &r[0], &r[3]}));
}

TEST_F(RacerPool, RoutinesNothingCalls) {
  EXPECT_EQ(addCapped(990, 5), 995);
  // 998 + 2 would be 1000; the sum stops at 999.
  EXPECT_EQ(addCapped(998, 2), 999);
  EXPECT_EQ(addCapped(999, 500), 999);
  // The chain runs odd, a, b, c. The expected 6 equals 1 + 2 + 3, without the 7 of the part passed
  // in.
  WeightedPart c{nullptr, 3}, b{&c, 2}, a{&b, 1}, odd{&a, 7};
  EXPECT_EQ(weighParts(&odd), 6);
  storeModeNames();
  EXPECT_STREQ(gModeNameA, "Score in ring");
  EXPECT_STREQ(gModeNameB, "Hold the ball");
  insertRacer(&gPlayerList, &r[0]);
  insertRacer(&gPlayerList, &r[1]);
  r[1].instance.pos.x = 49.0f;
  EXPECT_TRUE(racerHasNeighbour(&r[0]));
  // The x of 49 alone still counted as near; with z changed as well it no longer does, so the test
  // looks at more than x.
  r[1].instance.pos.z = -60.0f;
  EXPECT_FALSE(racerHasNeighbour(&r[0]));
  // Has no result to compare; it only has to return.
  warmUpHeap();
}

}  // namespace
