// A riderless sled through the real program, the local racer alone on the venue, at 30 and at 120
// passes a second of the manual clock: the sled is set down at speed with its belt running and its
// rider is thrown off at once, the throttle held or let go; the sled runs on as far either way (the
// rider's keys do not reach a sled he has left).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/sim/sled_body.h"
#include "game/sim/sled_setup.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"

namespace {
namespace riderless_sled {

using race_testing::bodyOf;
using race_testing::gScript;
using race_testing::kAccelerateKey;
using race_testing::startTrainingRace;
using race_testing::tap;

constexpr double kRates[] = {1.0 / 30.0, 1.0 / 120.0};
constexpr float kRunOn = 2.0f;  // seconds the thrown rider's sled is watched
// Open snow north of the first gates, the sled heading north at 2000 units a second, its belt at 20 m/s.
constexpr float kX = 7000.0f, kY = 9000.0f, kSpeed = 2000.0f, kBelt = 20.0f;

class RiderlessSledRace : public race_testing::RaceProgram {
 protected:
  void SetUp() override {
    RaceProgram::SetUp();
    useSmallestScreen();
    drawWithoutPixelWork();
  }
};

TEST_F(RiderlessSledRace, TheThrottleHeldAfterTheRiderIsThrownDoesNotDriveTheSledOn) {
  struct Run {
    double pass;
    bool held;
    float distance = -1.0f;
  };
  std::vector<Run> runs;
  for (const double pass : kRates) {
    for (const bool held : {false, true}) runs.push_back(Run{pass, held});
  }
  size_t index = 0;
  bool loaded = false, throttle = false, thrown = false;
  float thrownAt = 0.0f;
  Vector3 from;
  gScript = [&](uint32_t) {
    if (!loaded) {
      loaded = true;
      if (!startTrainingRace(1, 3, "Bear Junction")) {
        ADD_FAILURE() << "race start";
        gQuitGame = 1;
      }
      platform::advanceClock(59.0);
      return;
    }
    Run& run = runs[std::min(index, runs.size() - 1)];
    platform::advanceClock(run.pass);
    GameObject* me = gLocalPlayer;
    if (me == nullptr || gGameClock < 0.0f || gQuitGame != 0) return;
    if (index >= runs.size() || gGameClock > 300.0f) {
      gQuitGame = 1;
      return;
    }
    FSMRider* rider = me->rider->stateMachine;
    auto* sled = static_cast<PhysicalKVShipObject*>(me->body);
    const bool want = !thrown || run.held;
    if (want != throttle) tap(kAccelerateKey, throttle = want);
    if (!thrown) {
      // Riding (again, after the last run's put-back) with the throttle held for a moment.
      if (rider->GetState() == 1 && gGameClock > 1.0f && rider->timeInState() > 0.5f) {
        OrientedObject o;
        o.setAngles(0.0f, 0.0f, 0.0f);
        PlaceSledOnGround(me, Vector3{kX, kY, 0.0f}, o, 0);
        sled->velocity = Vector3{0.0f, kSpeed, 0.0f};
        sled->localVelocity = Vector3{0.0f, kSpeed, 0.0f};
        sled->track.speed = kBelt;
        rider->SendEvent(6, 0);
        thrown = true;
        thrownAt = gGameClock;
        from = sled->position;
      }
      return;
    }
    if (gGameClock - thrownAt >= kRunOn) {
      run.distance = std::hypot(sled->position.x - from.x, sled->position.y - from.y);
      thrown = false;
      ++index;
    }
  };
  EXPECT_EQ(runRace(100000), 0);
  gScript = nullptr;
  ASSERT_EQ(index, runs.size());
  for (size_t i = 0; i + 1 < runs.size(); i += 2) {
    const Run& letGo = runs[i];
    const Run& held = runs[i + 1];
    std::printf("%.0f passes a second: run on %.0f units with the throttle let go, %.0f held\n", 1.0 / letGo.pass,
                letGo.distance, held.distance);
    EXPECT_GT(letGo.distance, 300.0f) << "the sled runs on at its own speed";
    EXPECT_NEAR(held.distance, letGo.distance, 50.0f) << "at " << 1.0 / letGo.pass << " passes a second";
  }
}

}  // namespace riderless_sled
}  // namespace
