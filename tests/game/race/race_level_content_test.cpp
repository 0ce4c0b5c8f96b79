// The venue's content in a race through the real program: the race start places the scenery and the
// checkpoint gates in the world and the collision grid, a frame of the course draws them, a sled
// driven through the gates counts them and a lap, and the teardown releases them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/scene/instance.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/world.h"
#include "game/race/camera/camera_view.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_frame.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/sim/sled_setup.h"
#include "game/world/checkpoints.h"
#include "game/world/collision_grid.h"
#include "game/world/frustum.h"
#include "game/world/level_resources.h"
#include "game/world/scenery.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"
#include "tests/game/support/render_fixture.h"
#include "tests/support/gl_frame.h"

namespace {

using race_testing::bodyOf;
using race_testing::gScript;
using race_testing::kPass;
using race_testing::startTrainingRace;
using RaceContent = race_testing::RaceProgram;

using race_testing::kAccelerateKey;

// Puts the racer's sled on the ground at (x, y) facing `yaw` (radians) through the sled set-up, as a
// racer put into the race: SetupPlayerPhysics, then PlaceSledOnGround dropping it above the ground.
void placeSled(GameObject* racer, float x, float y, float yaw) {
  const Vector3 position{x, y, 0.0f};
  SetupPlayerPhysics(racer, position, Vector3{yaw, 0.0f, 0.0f});
  OrientedObject orientation;
  orientation.yaw = yaw;
  orientation.dirty = 1;
  PlaceSledOnGround(racer, position, orientation, 1);
}

std::vector<qv_Instance*> sceneryInstances() {
  std::vector<qv_Instance*> out;
  for (int32_t i = 0; i < gSceneryObjects->objectCount(); ++i) out.push_back(&gSceneryObjects->object(i).instance);
  for (int32_t i = 0; i < gSceneryObjects->spriteCount(); ++i) out.push_back(gSceneryObjects->sprite(i));
  return out;
}

std::vector<qv_Instance*> gateInstances() {
  std::vector<qv_Instance*> out;
  for (int32_t i = 0; i < gCheckPointList->getCount(); ++i) out.push_back(&gCheckPointList->gate(i)->instance);
  return out;
}

// The view as the race frame draws it, read back.
std::vector<uint8_t> drawView() {
  UpdateCameraAndView();
  gViewFrustum.setFromCamera(gGameViewPort);
  qv_RenderViewPort(&gGameViewPort);
  EXPECT_EQ(gErrorCode, 0);
  return test_support::readBackBuffer(gScreen.width, gScreen.height);
}

// Pixels that differ between the frame and the frame drawn with these instances hidden.
int drawnBy(const std::vector<uint8_t>& frame, const std::vector<qv_Instance*>& instances) {
  std::vector<uint8_t> shown;
  for (qv_Instance* i : instances) {
    shown.push_back(i->flags & kInstanceActive);
    i->flags = static_cast<uint8_t>(i->flags & ~kInstanceActive);
  }
  const std::vector<uint8_t> without = drawView();
  for (size_t k = 0; k < instances.size(); ++k) instances[k]->flags = static_cast<uint8_t>(instances[k]->flags | shown[k]);
  int n = 0;
  for (size_t p = 0; p + 3 < frame.size() && p + 3 < without.size(); p += 4) n += std::memcmp(&frame[p], &without[p], 3) != 0;
  return n;
}

TEST_F(RaceContent, StartPlacesSceneryAndGatesAFrameDrawsThemAndTheTeardownReleasesThem) {
  uint32_t loadPass = 0;
  gScript = [&](uint32_t pass) {
    platform::advanceClock(kPass);
    if (loadPass == 0) {
      ASSERT_TRUE(startTrainingRace());
      loadPass = pass;
      ASSERT_NE(gCheckPointList, nullptr);
      ASSERT_NE(gSceneryObjects, nullptr);
      ASSERT_NE(gCollisionGrid, nullptr);
      EXPECT_EQ(gCheckPointList->getCount(), 8);
      EXPECT_TRUE(gCheckPointList->hasFinishShape());
      EXPECT_EQ(gSceneryObjects->objectCount(), 30);  // 28 firs, 2 fences
      EXPECT_EQ(gSceneryObjects->spriteCount(), 10);  // the bushes
      // Placed before the world was done: the scenery and the gates stand in its map as static
      // instances.
      for (qv_Instance* i : sceneryInstances()) {
        EXPECT_EQ(i->state, kInstanceAttached);
        EXPECT_EQ(i->flags & kInstanceDisplaceable, 0);
      }
      for (qv_Instance* i : gateInstances()) EXPECT_EQ(i->state, kInstanceAttached);
      EXPECT_NE(gGameWorld.worldMap, nullptr);
      // Gate 0 lies across the course 800 units north of the start line, centred on x 6950.
      Vector3 p;
      gCheckPointList->getPosition(&p, 0);
      EXPECT_NEAR(p.x, 6950.0f, 1.0f);
      EXPECT_NEAR(p.y, 5800.0f, 1.0f);
      return;
    }
    if (pass - loadPass == 10) {
      // The local racer's view up the course: the firs and bushes beside it and the gates ahead.
      const std::vector<uint8_t> frame = drawView();
      EXPECT_TRUE(test_support::writeRgbaPng(world_testing::screenshotFolder() + "/race_course_gates_scenery.png", frame,
                                             gScreen.width, gScreen.height));
      EXPECT_GT(drawnBy(frame, sceneryInstances()), 2000) << "scenery drawn";
      EXPECT_GT(drawnBy(frame, gateInstances()), 200) << "gates drawn";
      return;
    }
    if (pass - loadPass == 12) {
      releaseGameWorld();
      EXPECT_EQ(gCheckPointList, nullptr);
      EXPECT_EQ(gSceneryObjects, nullptr);
      EXPECT_EQ(gCollisionGrid, nullptr);
      gRaceRunning = 0;
      gMenuActive = 1;
      gQuitGame = 1;
    }
  };
  EXPECT_EQ(runRace(100), 0);
  EXPECT_GT(loadPass, 0u);
}

// The local sled put 300 units before each gate in turn (on the way from the gate before it), pushed
// toward it with the throttle held: each gate counts once, its event is posted and confirmed at once,
// and the finish gate ends the lap, which finishes a one-lap race.
TEST_F(RaceContent, ASledDrivenThroughTheGatesCountsThemAndTheLap) {
  drawWithoutPixelWork();  // it reads no pixel
  uint32_t loadPass = 0;
  int32_t gate = -1;  // the gate the sled was last put before
  uint32_t placedAt = 0, finishedAt = 0;
  std::vector<int16_t> nextGates;
  int16_t laps = -1;
  uint8_t finished = 0;
  int gateEvents = 0, pending = 0;
  gScript = [&](uint32_t pass) {
    if (loadPass == 0) {
      ASSERT_TRUE(startTrainingRace(1, 1));
      loadPass = pass;
      platform::advanceClock(59.0);  // to the countdown
      race_testing::tap(kAccelerateKey, true);
      return;
    }
    platform::advanceClock(kPass);
    GameObject* me = gLocalPlayer;
    ASSERT_NE(me, nullptr);
    if (gRace.preStart || me->sim.onScriptedPath != 0) return;  // the start run ends first
    // The gates come faster than their events' first posts (one each 0.25 s): wait for the last.
    int waiting = 0;
    for (const GameEvent& e : gCheckPointList->pendingEvents()) waiting += e.source != kFreeEventSource;
    if (finishedAt != 0 && waiting > 0 && pass - finishedAt < 90) return;
    const bool counted = gate >= 0 && me->nextGate != gate;
    if (finishedAt == 0 && gate >= 0 && !counted && pass - placedAt <= 60) return;
    if (finishedAt == 0 && gate >= 0) nextGates.push_back(me->nextGate);
    const int32_t count = gCheckPointList->getCount();
    if (gate == count - 1 && finishedAt == 0) {
      finishedAt = pass;
      return;
    }
    if (gate == count - 1 || (gate >= 0 && !counted)) {
      laps = me->laps;
      finished = me->finished;
      for (const GameEventNode* n = gGameEventQueue.performed.head; n != nullptr; n = n->next) {
        gateEvents += n->event->kind == 6 && n->event->target == me->slot;
      }
      for (const GameEvent& e : gCheckPointList->pendingEvents()) pending += e.source != kFreeEventSource;
      race_testing::tap(kAccelerateKey, false);
      gQuitGame = 1;
      return;
    }
    gate = me->nextGate;
    Vector3 p, before;
    gCheckPointList->getPosition(&p, gate);
    gCheckPointList->getPosition(&before, (gate + count - 1) % count);
    const float dx = p.x - before.x, dy = p.y - before.y, length = std::hypot(dx, dy);
    const float yaw = std::atan2(-dx, dy);  // the sled's forward axis is (-sin yaw, cos yaw)
    placeSled(me, p.x - 300.0f * dx / length, p.y - 300.0f * dy / length, yaw);
    bodyOf(me)->velocity.x = 1500.0f * dx / length;
    bodyOf(me)->velocity.y = 1500.0f * dy / length;
    placedAt = pass;
  };
  EXPECT_EQ(runRace(2000), 0);
  // Gates 0 to 7 in turn; the finish gate takes the next gate back to 0.
  EXPECT_EQ(nextGates, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 0}));
  EXPECT_EQ(laps, 1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(gateEvents, 8);  // each posted once: the confirmation stops its resends
  EXPECT_EQ(pending, 0);
}

}  // namespace
