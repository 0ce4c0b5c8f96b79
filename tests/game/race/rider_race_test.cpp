// The rider in the real program: a single race on the sample venue run by the main loop with the
// manual clock and 1/30-s passes (the race begun through the pass hook). The local rider rides from
// clock 0, is thrown by a sled acceleration above its limit, falls, lies and is put back about 1000
// units back along its path, gets control back with the grace period, and later uses the restart
// control; the rider events reach the recorder with their codes; two runs from the same seed agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/race_state.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"

namespace {

using race_testing::bodyOf;
using race_testing::gScript;
using race_testing::kPass;
using race_testing::startTrainingRace;
using race_testing::tap;

using race_testing::kAccelerateKey;  // the default bindings of "accelerate" and "restart"
constexpr int kRestartKey = 19;

struct RiderEvent {
  float clock;
  int32_t code;
  int32_t argument;
  bool operator==(const RiderEvent&) const = default;
};
std::vector<RiderEvent> gEvents;

FSMRider* machineOf(GameObject* r) { return r->rider->stateMachine; }

// What one run saw.
struct RiderRaceSeen {
  std::vector<std::pair<float, int16_t>> states;  // clock and state of the local rider, every pass
  std::vector<RiderEvent> events;
  Vector3 crashAt, placedAt;
  std::vector<Vector3> ring;  // the path samples at the crash, newest first
  float crashClock = 0.0f, lyingClock = -1.0f, placedClock = -1.0f, controlClock = -1.0f, graceEnd = -1.0f;
  float restartClock = -1.0f, restartPlaced = -1.0f;
  bool thrownOnRestart = false;
};

class RiderRace : public race_testing::RaceProgram {
 protected:
  void SetUp() override {
    RaceProgram::SetUp();
    useSmallestScreen();
    drawWithoutPixelWork();
  }
  void TearDown() override {
    gSimHooks.recordRunEvent = nullptr;
    RaceProgram::TearDown();
  }

  RiderRaceSeen race() {
    RiderRaceSeen seen;
    gEvents.clear();
    uint32_t loadPass = 0;
    bool throttle = false;
    enum { kDriving, kCrashed, kPlaced, kControl, kRestarting, kDone } phase = kDriving;
    gScript = [&](uint32_t pass) {
      platform::advanceClock(kPass);
      if (loadPass == 0) {
        ASSERT_TRUE(startTrainingRace());
        loadPass = pass;
        gSimHooks.recordRunEvent = [](RunRecorder*, int32_t code, int32_t argument) {
          gEvents.push_back({gGameClock, code, argument});
        };
        platform::advanceClock(59.0);  // to the countdown
        return;
      }
      GameObject* me = gLocalPlayer;
      FSMRider* rider = machineOf(me);
      seen.states.push_back({gGameClock, rider->GetState()});
      if (gGameClock < 0.0f) {
        EXPECT_EQ(rider->GetState(), 0);
      }
      switch (phase) {
        case kDriving:
          // The key where the race reads the devices, the control block where it does not.
          if (gGameClock >= 0.0f && !throttle) tap(kAccelerateKey, throttle = true);
          if (throttle) me->controls.throttle = 1.0f;
          if (gGameClock >= 0.0f && gGameClock < 0.05f) {
            EXPECT_EQ(rider->GetState(), 1) << "rides from clock 0";
          }
          if (gGameClock > 1.3f && me->sim.trackContact != 0 && bodyOf(me)->position.y > 8700.0f) {
            // On the snow ramp (y 8600 to 9200, straight ahead of the pole), drive the sled into it:
            // the next frame stops it far beyond the limit.
            bodyOf(me)->velocity.z = -15000.0f;
            tap(kAccelerateKey, throttle = false);
            me->controls.throttle = 0.0f;
            phase = kCrashed;
          }
          break;
        case kCrashed:
          if (rider->isInStates6to9() && seen.crashClock == 0.0f) {
            seen.crashClock = gGameClock;
            seen.crashAt = bodyOf(me)->position;
            // The walk back already took its sample and the newer ones off the ring: they are
            // still in the array just past its head.
            for (int16_t i = -12; i < rider->path->count; ++i) seen.ring.push_back(rider->path->fromNewest(i).position());
          }
          if (rider->GetState() == 8 && seen.lyingClock < 0.0f) seen.lyingClock = gGameClock;
          if (rider->isState9() && seen.placedClock < 0.0f) {
            seen.placedClock = gGameClock;
            seen.placedAt = bodyOf(me)->position;
            phase = kPlaced;
          }
          if (gGameClock > 30.0f) phase = kDone;
          break;
        case kPlaced:
          if (rider->GetState() == 1) {
            seen.controlClock = gGameClock;
            EXPECT_TRUE(rider->IsTimerActive(5));
            phase = kControl;
          }
          break;
        case kControl:
          if (!rider->IsTimerActive(5) && seen.graceEnd < 0.0f) seen.graceEnd = gGameClock;
          if (seen.graceEnd >= 0.0f && bodyOf(me)->localVelocity.y <= 20.0f) {
            tap(kRestartKey, true);
            me->controls.restart = 1;
            seen.restartClock = gGameClock;
            phase = kRestarting;
          }
          break;
        case kRestarting:
          if (gGameClock > seen.restartClock + 0.5f) {
            tap(kRestartKey, false);
            me->controls.restart = 0;
          }
          if (rider->GetState() == 6) seen.thrownOnRestart = true;
          if (rider->isState9() && seen.restartPlaced < 0.0f) seen.restartPlaced = gGameClock;
          if (seen.restartPlaced >= 0.0f && rider->GetState() == 1) phase = kDone;
          if (gGameClock > seen.restartClock + 5.0f) phase = kDone;
          break;
        case kDone:
          break;
      }
      if (phase == kDone || pass - loadPass > 3000) gQuitGame = 1;
    };
    EXPECT_EQ(runRace(3000), 0);
    seen.events = gEvents;
    return seen;
  }
};

TEST_F(RiderRace, CrashRespawnAndRestartRepeatTheSame) {
  RiderRaceSeen first = race();
  ASSERT_GT(first.crashClock, 1.3f) << "thrown";
  ASSERT_GT(first.placedClock, 0.0f) << "put back";
  // Timer 0 two seconds before the respawn time (4 s after the request made on lying down), timer 1
  // at it, the grace period 1.5 s after.
  EXPECT_NEAR(first.placedClock - first.lyingClock, 2.0f, 0.1f);
  EXPECT_NEAR(first.controlClock - first.placedClock, 2.0f, 0.1f);
  EXPECT_NEAR(first.graceEnd - first.controlClock, 1.5f, 0.1f);
  // The sled stands at a path sample about 1000 units of path behind the crash.
  float walked = -1.0f, along = 0.0f;
  for (size_t i = 1; i < first.ring.size(); ++i) {
    const Vector3 d = Vector3::subtract(first.ring[i - 1], first.ring[i]);
    const float step = std::sqrt(Vector3::dot(d, d));
    if (step < 1000.0f) along += step;
    if (std::fabs(first.ring[i].x - first.placedAt.x) < 1.0f && std::fabs(first.ring[i].y - first.placedAt.y) < 1.0f) {
      walked = along;
    }
  }
  EXPECT_GE(walked, 700.0f) << "about 1000 back (the walk starts at the newest sample, before the crash)";
  EXPECT_LT(walked, 1400.0f);
  // The restart control puts the rider back without throwing it.
  EXPECT_GT(first.restartPlaced, first.restartClock);
  EXPECT_FALSE(first.thrownOnRestart);
  // The rider events with their codes: thrown, to the snow, lying, placed, control; then placed and
  // control again for the restart.
  std::vector<int32_t> codes;
  for (const RiderEvent& e : first.events) codes.push_back(e.code);
  EXPECT_EQ(codes, (std::vector<int32_t>{11, 2, 3, 12, 13, 12, 13}));

  RiderRaceSeen second = race();
  EXPECT_EQ(first.states, second.states);
  EXPECT_EQ(first.events, second.events);
  EXPECT_EQ(std::memcmp(&first.placedAt, &second.placedAt, sizeof(Vector3)), 0);
}

}  // namespace
