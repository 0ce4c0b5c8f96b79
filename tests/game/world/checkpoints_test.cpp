// The checkpoint gates on the sample venue: the gate file and the finish rule, both gate shapes, the
// placement on the ground and in the grid, the crossing tests, the pending checkpoint events with
// their resends and confirmations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "engine/data/ext_files.h"
#include "engine/scene/world.h"
#include "game/shell/engine_setup.h"
#include "game/world/checkpoints.h"
#include "game/world/level_archive.h"
#include "game/world/terrain.h"
#include "game/world/world_hooks.h"
#include "tests/game/support/recorded_game_events.h"
#include "tests/game/world/collision_test_support.h"
#include "tests/game/world/venue_content_fixture.h"

namespace {

using collision_testing::TestRacer;
using world_testing::VenueContent;

float gClock = 0.0f;

class Checkpoints : public VenueContent {
 protected:
  void SetUp() override {
    VenueContent::SetUp();
    gClock = 0.0f;
    gWorldHooks.frameTime = [] { return gClock; };
    installRecordedGameEvents();
  }
  void TearDown() override {
    delete list_;
    list_ = nullptr;
    gLocalPlayer = nullptr;
    gWorldHooks.frameTime = nullptr;
    gWorldHooks.allocGameEvent = nullptr;
    gWorldHooks.postGameEvent = nullptr;
    VenueContent::TearDown();
  }
  CheckPointList& makeList() {
    list_ = new CheckPointList(40);
    return *list_;
  }
  int32_t gatesOf(std::string text, int32_t* finishes) {
    CheckPointList& list = makeList();
    list.loadText(text.data(), text.size());
    *finishes = 0;
    for (int32_t i = 0; i < list.getCount(); ++i) *finishes += list.gate(i)->instance.shape == list.finishTemplate().shape;
    const int32_t count = list.getCount();
    delete list_;
    list_ = nullptr;
    return count;
  }
  CheckPointList* list_ = nullptr;
};

TEST_F(Checkpoints, SampleVenueGatesWithTheFinishLast) {
  loadVenue();
  if (HasFatalFailure()) return;
  CheckPointList& list = makeList();
  ASSERT_TRUE(list.loadFile());
  // The sample loop's posts, gate by gate.
  const struct {
    float x1, y1, x2, y2;
  } posts[] = {{6550, 5800, 7350, 5800}, {6756, 7444, 7322, 6878}, {8650, 7950, 8650, 7150},
               {10373, 7373, 9807, 6807}, {10900, 5000, 10100, 5000}, {10373, 2627, 9807, 3193},
               {6927, 2627, 7493, 3193}, {6400, 4300, 7200, 4300}};
  const int32_t count = static_cast<int32_t>(std::size(posts));
  ASSERT_EQ(list.getCount(), count);
  EXPECT_TRUE(list.hasFinishShape());
  EXPECT_NE(list.finishTemplate().shape, list.normalTemplate().shape);
  for (int32_t i = 0; i + 1 < count; ++i) EXPECT_EQ(list.gate(i)->instance.shape, list.normalTemplate().shape) << i;
  EXPECT_EQ(list.gate(count - 1)->instance.shape, list.finishTemplate().shape);
  // Gate 0: posts (6550, 5800) and (7350, 5800).
  Vector3 centre;
  list.getPosition(&centre, 0);
  EXPECT_EQ(centre.x, 6950.0f);
  EXPECT_NEAR(list.getWidth(0), 800.0f, 5.0f);  // the posts stand at different heights
  EXPECT_EQ(list.getHeading(count), 0.0f);
  list.getPosition(&centre, -1);
  EXPECT_EQ(centre.x, 0.0f);
  // Each gate stands on the higher ground of its posts, attached, its shape in the grid.
  for (int32_t i = 0; i < count; ++i) {
    const qv_Instance& instance = list.gate(i)->instance;
    const float higher = std::max(terrainHeightUnder(Vector3{posts[i].x1, posts[i].y1, 0.0f}),
                                  terrainHeightUnder(Vector3{posts[i].x2, posts[i].y2, 0.0f}));
    EXPECT_EQ(instance.pos.z, higher) << i;
    EXPECT_EQ(instance.state, kInstanceAttached);
  }
  EXPECT_EQ(list.gate(0)->instance.pos.angles[0], 0);  // its posts along x: facing along y
  EXPECT_EQ(gCollisionGrid->meshCount(), count);
}

// A racer put back at a gate faces the gate's heading plus a quarter turn: on the sample loop that
// must look on toward the following gate, not back along the course.
TEST_F(Checkpoints, SampleVenueRestartAtAGateFacesTheFollowingGate) {
  loadVenue();
  if (HasFatalFailure()) return;
  CheckPointList& list = makeList();
  ASSERT_TRUE(list.loadFile());
  const int32_t count = list.getCount();
  for (int32_t i = 0; i < count; ++i) {
    const float yaw = list.getHeading(i) + 1.5708f;
    const Vector3 facing{-std::sin(yaw), std::cos(yaw), 0.0f};
    Vector3 here, next;
    list.getPosition(&here, i);
    list.getPosition(&next, (i + 1) % count);
    const float dx = next.x - here.x, dy = next.y - here.y;
    const float cosine = (facing.x * dx + facing.y * dy) / std::sqrt(dx * dx + dy * dy);
    EXPECT_GT(cosine, 0.5f) << "gate " << i << " faces more than 60 degrees away from gate " << (i + 1) % count;
  }
}

TEST_F(Checkpoints, TheFinishGateIsTheLineAfterTheLastLineFeed) {
  loadVenue();
  if (HasFatalFailure()) return;
  const std::string gate = "7800 5000 300 8600 5000 300";
  std::string fortyFive;
  for (int i = 0; i < 45; ++i) fortyFive += gate + "\n";
  const struct {
    std::string text;
    int32_t gates;
    int32_t finishes;
  } cases[] = {
      {gate + "\r\n" + gate + "\r\n" + gate, 3, 1},
      {gate + "\r\n" + gate + "\r\n" + gate + "\r\n", 3, 0},
      {"# gates\n" + gate + "\n" + gate, 2, 0},
      {gate + "\nnot a gate\n" + gate, 2, 0},
      {gate, 1, 0},
      {fortyFive, 40, 0},
  };
  for (const auto& c : cases) {
    int32_t finishes = 0;
    EXPECT_EQ(gatesOf(c.text, &finishes), c.gates) << c.text.substr(0, 80);
    EXPECT_EQ(finishes, c.finishes) << c.text.substr(0, 80);
  }
}

TEST_F(Checkpoints, WithoutAFinishShapeTheFinishShowsTheNormalGate) {
  loadVenue();
  if (HasFatalFailure()) return;
  // A venue whose misc folder holds the checkpoints and the normal gate only.
  qvu_SetCurrentExtFolder(gFolderMisc);
  uint8_t* gateShape = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(qvu_LoadExtFileDataFromID(5, &gateShape, &length));
  const std::vector<uint8_t> shapeBytes(gateShape, gateShape + length);
  std::free(gateShape);
  tools::MergedArchiveWriter venue;
  venue.addFile("misc2", "5.Gate", shapeBytes);
  const std::string text = "7800 5000 300 8600 5000 300\n7800 7000 300 8600 7000 300";
  venue.addFile("misc2", "4.Checkpoints.txt", std::vector<uint8_t>(text.begin(), text.end()));
  mountArchive(venue);
  std::strcpy(gFolderMisc, "misc2");
  CheckPointList& list = makeList();
  ASSERT_TRUE(list.loadFile());
  ASSERT_EQ(list.getCount(), 2);
  EXPECT_FALSE(list.hasFinishShape());
  EXPECT_EQ(list.finishTemplate().shape, list.normalTemplate().shape);
  EXPECT_EQ(list.gate(1)->instance.shape, list.normalTemplate().shape);
  // A venue without the checkpoint list stops with a message naming it.
  tools::MergedArchiveWriter bare;
  bare.addFile("misc3", "5.Gate", shapeBytes);
  mountArchive(bare);
  std::strcpy(gFolderMisc, "misc3");
  CheckPointList& second = *new CheckPointList(40);
  const std::string message = fatalMessage([&] { second.loadFile(); });
  EXPECT_NE(message.find("Bear Junction"), std::string::npos) << message;
  EXPECT_NE(message.find("checkpoint"), std::string::npos) << message;
  delete &second;
}

TEST_F(Checkpoints, CrossingsInEitherDirectionByBodyOrHullSegment) {
  loadVenue();
  if (HasFatalFailure()) return;
  CheckPointList& list = makeList();
  ASSERT_TRUE(list.loadFile());
  // Gate 0: posts (6550, 5800) and (7350, 5800).
  const float z = terrainHeightAt(6950.0f, 5800.0f) + 50.0f;
  // 26 hull points at the body's place; 5 and 14 are the ones the gate reads.
  TestRacer racer(2);
  racer.setHull(std::vector<Vector3>(26, Vector3{0.0f, 0.0f, 0.0f}));
  const struct {
    float fromY, toY;
    bool crossed;
  } cases[] = {{5700.0f, 5900.0f, true}, {5900.0f, 5700.0f, true}, {5600.0f, 5750.0f, false}, {5850.0f, 6000.0f, false}};
  for (const auto& c : cases) {
    racer.sweep({6950.0f, c.fromY, z}, {6950.0f, c.toY, z});
    EXPECT_EQ(list.isCrossed(racer.get(), 0), c.crossed) << c.fromY << " -> " << c.toY;
    EXPECT_FALSE(list.isCrossed(racer.get(), 1));
  }
  // Outside the posts nothing counts.
  racer.sweep({7750.0f, 5700.0f, z}, {7750.0f, 5900.0f, z});
  EXPECT_FALSE(list.isCrossed(racer.get(), 0));
  // The hull segment alone: the body stays on one side, point 5 now lies beyond the gate and point 14
  // was before it.
  racer.sweep({6950.0f, 5600.0f, z}, {6950.0f, 5700.0f, z});
  racer.points[5].current = Vector3{6950.0f, 5900.0f, z};
  racer.points[14].previous = Vector3{6950.0f, 5750.0f, z};
  EXPECT_TRUE(list.isCrossed(racer.get(), 0));
  racer.points[5].current = Vector3{6950.0f, 5750.0f, z};
  racer.points[14].previous = Vector3{6950.0f, 5900.0f, z};
  EXPECT_TRUE(list.isCrossed(racer.get(), 0));
  EXPECT_FALSE(list.isCrossed(racer.get(), 4));
  EXPECT_FALSE(list.isCrossed(racer.get(), -1));
}

TEST_F(Checkpoints, PendingEventsAreResentWithAGrowingIntervalUntilConfirmed) {
  loadVenue();
  if (HasFatalFailure()) return;
  CheckPointList& list = makeList();
  TestRacer local(3);
  gLocalPlayer = local.get();
  local->nextGate = 2;
  gGameClock = 12.345f;
  gClock = 10.0f;
  GameEvent* entry = list.PassedCheckPoint();
  EXPECT_EQ(entry->kind, 6);
  EXPECT_EQ(entry->source, 3);
  EXPECT_EQ(entry->target, 3);
  EXPECT_EQ(entry->sequence, -1);
  EXPECT_EQ(entry->raceTime, 10.0f);
  EXPECT_EQ(entry->reason, 35);
  EXPECT_EQ(entry->value1, 2000);
  EXPECT_EQ(entry->value4, 12.0f * 388.0f);
  // Posted at once, then after 0.25, 0.325, 0.4225 ... s, at most 5 s apart.
  std::vector<float> postedAt;
  for (int step = 0; step <= 4000; ++step) {
    gClock = 10.0f + static_cast<float>(step) * 0.005f;
    const size_t before = gRecordedGameEvents.size();
    list.resendOldestEvent();
    if (gRecordedGameEvents.size() > before) postedAt.push_back(gClock);
  }
  ASSERT_GE(postedAt.size(), 6u);
  EXPECT_EQ(postedAt[0], 10.0f);
  EXPECT_NEAR(postedAt[1] - postedAt[0], 0.25f, 0.006f);
  EXPECT_NEAR(postedAt[2] - postedAt[1], 0.325f, 0.006f);
  EXPECT_NEAR(postedAt[3] - postedAt[2], 0.4225f, 0.006f);
  EXPECT_LE(postedAt.back() - postedAt[postedAt.size() - 2], 5.006f);
  EXPECT_EQ(list.resendInterval(), 5.0f);
  EXPECT_EQ(gRecordedGameEvents[0].value1, 2000);
  // A confirmation of another gate changes nothing; one of this gate frees the entry, resets the
  // interval and makes the next resend due at once.
  GameEvent other;
  other.value1 = 3000;
  list.PerformedCheckPoint(&other);
  EXPECT_NE(list.pendingEvents()[0].source, kFreeEventSource);
  GameEvent same;
  same.value1 = 2040;
  list.PerformedCheckPoint(&same);
  EXPECT_EQ(list.pendingEvents()[0].source, kFreeEventSource);
  EXPECT_EQ(list.resendInterval(), 0.25f);
  EXPECT_EQ(list.nextResendTime(), gClock);
  // A repeated confirmation with nothing pending is ignored.
  list.PerformedCheckPoint(&same);
  EXPECT_EQ(list.resendInterval(), 0.25f);
}

TEST_F(Checkpoints, TheOldestPendingEventGoesFirstAndAFullStoreGrows) {
  loadVenue();
  if (HasFatalFailure()) return;
  CheckPointList& list = makeList();
  TestRacer local(1);
  gLocalPlayer = local.get();
  for (int i = 0; i < 45; ++i) {
    gClock = 100.0f - static_cast<float>(i);  // later entries are older
    local->nextGate = static_cast<int16_t>(i);
    list.PassedCheckPoint();
  }
  EXPECT_EQ(list.pendingEvents().size(), 45u);
  gClock = 200.0f;
  list.resendOldestEvent();
  ASSERT_EQ(gRecordedGameEvents.size(), 1u);
  EXPECT_EQ(gRecordedGameEvents[0].value1, 44000);
  GameEvent confirmation;
  confirmation.value1 = 44000;
  list.PerformedCheckPoint(&confirmation);
  EXPECT_EQ(list.pendingEvents()[44].source, kFreeEventSource);
}

TEST_F(Checkpoints, AddGateSetsItsPostsAcrossTheDirection) {
  loadVenue();
  if (HasFatalFailure()) return;
  CheckPointList& list = makeList();
  ASSERT_TRUE(list.addGate(Vector3{8200.0f, 5000.0f, 300.0f}, Vector3{8200.0f, 6000.0f, 300.0f}, 800.0f));
  EXPECT_NEAR(list.getWidth(0), 800.0f, 1.0f);
  Vector3 centre;
  list.getPosition(&centre, 0);
  EXPECT_NEAR(centre.x, 8200.0f, 1.0f);
  EXPECT_NEAR(centre.y, 5000.0f, 1.0f);
  const CheckPointGate spare(Vector3{1.0f, 2.0f, 3.0f});
  EXPECT_EQ(spare.value, 1);
  EXPECT_EQ(spare.centre.y, 2.0f);
}

}  // namespace
