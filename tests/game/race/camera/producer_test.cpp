// The producer's storage and keys: the camera pool, the view list by view selector, F1 and F2 with
// their debounce and lock, the label line, and the scene queue that nothing in play fills.
#include <cstring>
#include <string>

#include "game/settings/menu_string_table.h"
#include "game/race/hud/racer_list.h"
#include "tests/game/race/camera/camera_fixture.h"

namespace {

using camera_testing::CameraFixture;

class ProducerTest : public CameraFixture {};

int freeCameras() {
  int n = 0;
  for (SceneCamera* c = gFreeCameras; c != nullptr; c = c->next) ++n;
  return n;
}

TEST_F(ProducerTest, PoolGivesItsCamerasOutAndBackAndNeverRunsOutForTheProducer) {
  // The producer holds ten of the hundred; ninety are left.
  EXPECT_EQ(freeCameras(), kCameraPoolSize - kProducerCameras);
  for (SceneCamera* c : gProducer.cameras) EXPECT_NE(c, nullptr);
  EXPECT_FALSE(initCameraPool());

  // An owner is linked in front of the taken camera.
  SceneCamera* owner = getCamera(nullptr);
  SceneCamera* taken = getCamera(owner);
  EXPECT_EQ(taken->next, owner);
  EXPECT_EQ(owner->previous, taken);
  EXPECT_EQ(taken->previous, nullptr);

  // Exhausted: none; a released camera is the next one given.
  while (getCamera(nullptr) != nullptr) {
  }
  EXPECT_EQ(getCamera(nullptr), nullptr);
  EXPECT_FALSE(releaseCamera(nullptr));
  EXPECT_TRUE(releaseCamera(owner));
  EXPECT_EQ(freeCameras(), 1);
  EXPECT_EQ(getCamera(nullptr), owner);

  EXPECT_TRUE(removeCameraSystem());
  EXPECT_FALSE(removeCameraPool());
  EXPECT_FALSE(removeCameraSystem());
  // Without the race's producer no scene is set up on the cameras that went back with the pool.
  EXPECT_FALSE(setUpCrashSceneBehind(racer(0), &gProducer));
  EXPECT_FALSE(pickRandomShot(racer(0), &gProducer));
  EXPECT_EQ(currentSceneCamera(&gProducer), nullptr);
  updateProducer(&gProducer);
}

TEST_F(ProducerTest, ViewListBySelector) {
  makeRacers(3);
  struct Case {
    int16_t selector;
    int expectedFirst;  // racer index
    int32_t size;
  } cases[] = {
      {0, 0, 1}, {2, 2, 1}, {5, 0, 1},  // beyond the list: its head
      {kViewLeader, 0, 1},              // the first of the standings
      {kViewAll, 0, 3}, {9, 0, 3},      // the team views list everyone
  };
  for (const Case& c : cases) {
    gProducer.viewSelector = c.selector;
    EXPECT_EQ(getProducerViewList(&gProducer), c.size) << c.selector;
    EXPECT_EQ(gProducer.viewList[0], racer(c.expectedFirst)) << c.selector;
  }
  // The leader is the first of the standings.
  gRacerList.init();
  for (int32_t i : {2, 0, 1}) gRacerList.addRacer(racer(i));
  gProducer.viewSelector = kViewLeader;
  getProducerViewList(&gProducer);
  EXPECT_EQ(gProducer.viewList[0], racer(2));
  gRacerList.init();
}

TEST_F(ProducerTest, AllRacersSkipFinishedRidersAndKeepTheLastWhenAllFinished) {
  makeRacers(3);
  gProducer.viewSelector = kViewAll;
  rider(1)->setState(10);
  ASSERT_EQ(getProducerViewList(&gProducer), 2);
  EXPECT_EQ(gProducer.viewList[0], racer(0));
  EXPECT_EQ(gProducer.viewList[1], racer(2));

  for (int i = 0; i < 3; ++i) rider(i)->setState(10);
  ASSERT_EQ(getProducerViewList(&gProducer), 1);
  EXPECT_EQ(gProducer.viewList[0], racer(2));

  // A network race lists only racers whose session slot is in use.
  for (int i = 0; i < 3; ++i) rider(i)->setState(0);
  gNetworkGame = 1;
  gRaceHooks.slotInUse = [](int32_t slot) { return slot == 1; };
  ASSERT_EQ(getProducerViewList(&gProducer), 1);
  EXPECT_EQ(gProducer.viewList[0], racer(1));

  // A replay whose racers are all gone shows the local racer instead of ending the program.
  gNetworkGame = 0;
  gReplayPlaying = 1;
  ASSERT_EQ(getProducerViewList(&gProducer), 1);
  EXPECT_EQ(gProducer.viewList[0], racer(0));

  gPlayerList = nullptr;
  EXPECT_EQ(getProducerViewList(&gProducer), 0);
}

TEST_F(ProducerTest, TheRaceResetsViewSelectionTakesFinishedRidersBackIntoTheList) {
  makeRacers(3);
  gProducer.viewSelector = kViewAll;
  rider(1)->setState(10);
  rider(2)->setState(10);
  ASSERT_EQ(getProducerViewList(&gProducer), 1);
  // The restart brings the riders back from the finish; the list follows.
  rider(1)->setState(0);
  rider(2)->setState(0);
  updateViewSelection();
  EXPECT_EQ(gProducer.viewListSize, 3);
  // Without the race's producer there is no list to make.
  EXPECT_TRUE(removeCameraSystem());
  updateViewSelection();
  EXPECT_EQ(gProducer.viewListSize, 3);
}

TEST_F(ProducerTest, F1CyclesTheRacersAllAndLeaderButNeverTheTeamViews) {
  gProducer.viewSelector = kViewLeader;
  std::vector<int16_t> seen;
  for (int i = 0; i < 5; ++i) {
    gViewKeys[0] = 1;
    handleProducerKeys();
    seen.push_back(gProducer.viewSelector);
    gViewKeys[0] = 0;
    // A second press within 0.3 s does nothing.
    gViewKeys[0] = 1;
    advance(0.2f);
    handleProducerKeys();
    EXPECT_EQ(gProducer.viewSelector, seen.back());
    gViewKeys[0] = 0;
    advance(0.2f);
  }
  EXPECT_EQ(seen, (std::vector<int16_t>{0, 1, kViewAll, kViewLeader, 0}));
  EXPECT_EQ(gProducer.currentCut, -1);

  // In a network race an unused session slot is passed over.
  gNetworkGame = 1;
  gRaceHooks.slotInUse = [](int32_t slot) { return slot == 1; };
  gProducer.viewSelector = kViewLeader;
  gViewKeys[0] = 1;
  handleProducerKeys();
  EXPECT_EQ(gProducer.viewSelector, 1);
}

TEST_F(ProducerTest, KeysActOnlyForTheProducerAndNotDuringALockedLiveScene) {
  struct Case {
    int32_t cameraState;
    bool locked;
    bool replay;
    bool acts;
  } cases[] = {
      {2, false, false, true},
      {2, true, false, false},
      {2, true, true, true},
      {1, false, false, false},
  };
  for (const Case& c : cases) {
    gCameraState = c.cameraState;
    gReplayPlaying = c.replay ? 1 : 0;
    ASSERT_TRUE(setUpCrashSceneBehind(racer(0), &gProducer));  // locked
    gProducer.cameras[0]->locked = c.locked ? 1 : 0;
    gProducer.speedSetting = kSpeedNormal;
    gViewKeys[1] = 1;
    advance(1.0f);
    handleProducerKeys();
    EXPECT_EQ(gProducer.speedSetting, c.acts ? kSpeedFast : kSpeedNormal) << c.cameraState << c.locked << c.replay;
    EXPECT_EQ(gProducerLabelFlag, c.acts ? 1 : 0);
  }
  // F2 runs through the three speeds.
  gCameraState = 2;
  gReplayPlaying = 0;
  gProducer.currentCut = -1;
  gProducer.speedSetting = kSpeedNormal;
  std::vector<int16_t> speeds;
  for (int i = 0; i < 3; ++i) {
    advance(0.31f);
    handleProducerKeys();
    speeds.push_back(gProducer.speedSetting);
  }
  EXPECT_EQ(speeds, (std::vector<int16_t>{kSpeedFast, kSpeedSlow, kSpeedNormal}));
}

TEST_F(ProducerTest, LabelLines) {
  gMenuStringTable.clear();
  for (const char* line : {"Follow;L6;Follow", "Editing;L4;Edit", "SlowMotion;L4;Slow", "FastForward;L4;Fast",
                           "JumpForward;L4;Jump", "JumpBackward;L4;Back", "PLR1;L8;Rider 1", "All;L3;All",
                           "Leader;L6;Leader", "Normal;L6;Normal", "Fast;L4;Fast", "Slow;L4;Slow"}) {
    ASSERT_TRUE(gMenuStringTable.parseLine(line));
  }
  InitProducerViewLabels();
  EXPECT_STREQ(gViewLabels[8], "team1");
  EXPECT_STREQ(gViewLabels[9], "team2");

  gProducer.viewSelector = 0;
  gProducer.speedSetting = kSpeedSlow;
  gReplayPlaying = 1;
  buildProducerLabel(&gProducer);
  EXPECT_STREQ(gProducerLabelText, "F1:Follow Rider 1 F2:Edit Slow    F3:Slow  F4:Fast  F5:Jump  F6:Back");
  gReplayPlaying = 0;
  gProducer.viewSelector = kViewAll;
  buildProducerLabel(&gProducer);
  EXPECT_STREQ(gProducerLabelText, "F1: Follow: All       F2: Edit: Slow      F3: Edit:           ");
  gMenuStringTable.clear();
}

TEST_F(ProducerTest, QueuePicksTheHighestPriorityButNotTheLastTwoScenes) {
  GameObject* a = racer(0);
  GameObject* b = racer(1);
  SceneNode taken;
  EXPECT_FALSE(takeHighestPriorityScene(&gProducer, &taken));

  ASSERT_TRUE(AddPlayerScene(&gProducer, 5, a, nullptr, 2));
  ASSERT_TRUE(AddPlayerScene(&gProducer, 6, b, a, 7));
  ASSERT_TRUE(AddPlayerScene(&gProducer, 3, a, nullptr, 7));
  ASSERT_TRUE(AddPlayerScene(&gProducer, 6, b, nullptr, 1));
  EXPECT_EQ(gProducer.queueLength, 4);

  // Highest first, the earlier of equals; then kind 6 on b repeats the last scene and is skipped.
  const struct {
    int32_t kind;
    GameObject* subject;
  } expected[] = {{6, b}, {3, a}, {5, a}};
  for (const auto& e : expected) {
    ASSERT_TRUE(takeHighestPriorityScene(&gProducer, &taken));
    EXPECT_EQ(taken.kind, e.kind);
    EXPECT_EQ(taken.subject, e.subject);
  }
  // The remaining (6, b) repeats neither of the last two now (5 on a and 3 on a).
  ASSERT_TRUE(takeHighestPriorityScene(&gProducer, &taken));
  EXPECT_EQ(taken.kind, 6);
  EXPECT_EQ(gProducer.queueLength, 0);
  EXPECT_EQ(gProducer.historyKind[1], 5);

  GameObject* table[2];
  SceneNode pair{};
  pair.subject = b;
  pair.second = a;
  EXPECT_EQ(fillSceneRacerTable(&pair, table), 2);
  EXPECT_EQ(table[1], a);
  pair.second = b;
  EXPECT_EQ(fillSceneRacerTable(&pair, table), 1);

  // A hundred fit; the queue is emptied by the producer's pool reset.
  for (int i = 0; i < kScenePoolSize; ++i) ASSERT_TRUE(AddPlayerScene(&gProducer, 1, a, nullptr, i));
  EXPECT_FALSE(AddPlayerScene(&gProducer, 1, a, nullptr, 0));
  resetScenePool(&gProducer);
  EXPECT_EQ(gProducer.queueLength, 0);
  EXPECT_EQ(gProducer.queueHead, nullptr);
  // No queued kind is set up in play; the empty set-ups show nothing.
  EXPECT_FALSE(setUpQueuedScene(&taken, &gProducer));
  EXPECT_FALSE(setUpEmptySceneA(a, &gProducer));
  EXPECT_FALSE(setUpEmptySceneB(a, &gProducer));
  EXPECT_FALSE(setUpEmptySceneC(a, &gProducer));
}

}  // namespace
