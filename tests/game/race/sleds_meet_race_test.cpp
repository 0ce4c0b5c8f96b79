// Two sleds in one place, through the real program with the local racer and one computer rider, at 30
// and at 120 passes a second of the manual clock: the local sled put back onto the computer rider's
// sled as it rides, both sleds put down at rest on one spot at once, both riders thrown off with their
// sleds one inside the other, and the local sled pushing the computer rider's riderless sled at a
// walking pace. The keys are held for two seconds and then let go. Sleds that touch must not hold each
// other still (the speed on the meter while the sled stands) nor part faster than they came (a lock's
// speed let loose when the keys change).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_course.h"
#include "game/sim/rider_data.h"
#include "game/sim/sled_setup.h"
#include "game/world/checkpoints.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"

namespace {
namespace sleds_meet {

using race_testing::bodyOf;
using race_testing::gScript;
using race_testing::kAccelerateKey;
using race_testing::startTrainingRace;
using race_testing::tap;

constexpr double kRates[] = {1.0 / 30.0, 1.0 / 120.0};
constexpr float kKeysHeld = 2.0f;   // seconds the throttle is held after the sleds meet
constexpr float kWatch = 3.5f;      // seconds watched from the meeting
constexpr float kShownFrom = 300.0f;  // a sled whose meter reads this (units a second) or more ...
constexpr float kHeldShare = 0.25f;   // ... and that moves less than this share of it is held
constexpr float kLongestHold = 1.0f;  // seconds a sled may be held
constexpr float kCoastGain = 400.0f;  // units a second a coasting sled may gain downhill in the watch

enum class Meeting { kOntoRidingSled, kTwoPutDownAtOnce, kThrownTogether, kSlowPush };
struct Case {
  const char* what;
  Meeting meeting;
};
constexpr Case kCases[] = {
    {"put back onto the computer rider's sled as it rides", Meeting::kOntoRidingSled},
    {"both put down at rest on one spot at once", Meeting::kTwoPutDownAtOnce},
    {"both riders thrown off, one sled inside the other", Meeting::kThrownTogether},
    {"the local sled pushes the riderless sled at a walking pace", Meeting::kSlowPush},
};

// What one meeting showed.
struct Seen {
  std::string what;
  bool met = false;
  float longestHold[2] = {};  // seconds, the local sled and the computer rider's
  float shownWhileHeld[2] = {};
  float fastestHeld = 0.0f;   // the fastest the local sled went while the keys were held, by how it moved
  float fastestLoose = 0.0f;  // and after they were let go (the computer rider rides its run, keys or not)
  float fastestLooseAt = 0.0f;
};

Vector3 forwardOf(float heading) { return Vector3{-std::sin(heading), std::cos(heading), 0.0f}; }

class SledsMeetRace : public race_testing::RaceProgram {
 protected:
  void SetUp() override {
    RaceProgram::SetUp();
    useSmallestScreen();
    drawWithoutPixelWork();
  }

  std::vector<Seen> run() {
    struct Step {
      const Case* c;
      double pass;
    };
    std::vector<Step> steps;
    for (const double pass : kRates) {
      for (const Case& c : kCases) steps.push_back(Step{&c, pass});
    }
    std::vector<Seen> seen;
    size_t index = 0;
    enum class Phase { kWaitRiding, kWaitStanding, kWatch } phase = Phase::kWaitRiding;
    float phaseStart = 0.0f;
    bool loaded = false, throttle = false;
    Seen now;
    Vector3 last[2];
    float hold[2] = {};
    bool placed[2] = {};  // the rider's put-back has placed the sled (a jump, not a ride)
    bool computerPutBack = false;
    auto press = [&](bool t) {
      if (t != throttle) tap(kAccelerateKey, throttle = t);
    };
    gScript = [&](uint32_t) {
      if (!loaded) {
        loaded = true;
        if (!startTrainingRace(2, 3, "Bear Junction")) {
          ADD_FAILURE() << "race start";
          gQuitGame = 1;
          return;
        }
        platform::advanceClock(59.0);  // on to the countdown
        return;
      }
      const Step& step = steps[std::min(index, steps.size() - 1)];
      platform::advanceClock(step.pass);
      GameObject* me = gLocalPlayer;
      if (me == nullptr || gGameClock < 0.0f || gQuitGame != 0) return;
      GameObject* rider = nullptr;
      for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
        if (r != me && r->kind == kRacerComputer) rider = r;
      }
      if (rider == nullptr) return;
      GameObject* sleds[2] = {me, rider};
      FSMRider* mine = me->rider->stateMachine;
      FSMRider* theirs = rider->rider->stateMachine;
      const float t = gGameClock - phaseStart;
      const float dt = static_cast<float>(step.pass);
      auto next = [&](Phase p) {
        phase = p;
        phaseStart = gGameClock;
      };
      auto meet = [&]() {
        now = Seen{};
        char name[128];
        std::snprintf(name, sizeof name, "%s, %.0f passes a second", step.c->what, 1.0 / step.pass);
        now.what = name;
        now.met = true;
        for (int i = 0; i < 2; ++i) {
          last[i] = bodyOf(sleds[i])->position;
          hold[i] = 0.0f;
          placed[i] = false;
        }
        computerPutBack = false;
        next(Phase::kWatch);
      };
      switch (phase) {
        case Phase::kWaitRiding:
          press(false);
          if (index >= steps.size() || gGameClock > 900.0f) {
            EXPECT_LT(gGameClock, 900.0f) << "stuck at case " << index;
            gQuitGame = 1;
            break;
          }
          // Both riders on their sleds, the computer rider on its run, and far enough into the race.
          if (mine->GetState() != 1 || theirs->GetState() != 1 || rider->finished != 0 || t < 1.0f ||
              bodyOf(rider)->velocity.length() < 300.0f) {
            break;
          }
          {
            PhysicalObject* b = bodyOf(rider);
            const float heading = b->yaw;
            OrientedObject o;
            o.setAngles(heading, 0.0f, 0.0f);
            switch (step.c->meeting) {
              case Meeting::kOntoRidingSled:
                PlaceSledOnGround(me, b->position, o, 0);
                meet();
                break;
              case Meeting::kTwoPutDownAtOnce: {
                const Vector3 at = b->position;
                PlaceSledOnGround(rider, at, o, 0);
                PlaceSledOnGround(me, at, o, 0);
                meet();
                break;
              }
              case Meeting::kThrownTogether: {
                const Vector3 v = b->velocity;
                PlaceSledOnGround(me, b->position, o, 0);
                bodyOf(me)->velocity = v;
                bodyOf(me)->localVelocity = Vector3{0.0f, v.length(), 0.0f};
                mine->SendEvent(6, 0);
                theirs->SendEvent(7, 0);
                meet();
                break;
              }
              case Meeting::kSlowPush:
                theirs->SendEvent(7, 0);
                next(Phase::kWaitStanding);
                break;
            }
          }
          break;
        case Phase::kWaitStanding:  // the riderless sled comes to rest
          if (bodyOf(rider)->velocity.length() < 30.0f && t > 0.5f) {
            PhysicalObject* b = bodyOf(rider);
            OrientedObject o;
            o.setAngles(b->yaw, 0.0f, 0.0f);
            const Vector3 behind = Vector3::subtract(b->position, Vector3::scale(forwardOf(b->yaw), 300.0f));
            PlaceSledOnGround(me, behind, o, 0);
            bodyOf(me)->velocity = Vector3::scale(forwardOf(b->yaw), 300.0f);
            bodyOf(me)->localVelocity = Vector3{0.0f, 300.0f, 0.0f};
            meet();
          } else if (t > 5.0f) {
            ADD_FAILURE() << step.c->what << ": the riderless sled did not come to rest";
            ++index;
            next(Phase::kWaitRiding);
          }
          break;
        case Phase::kWatch:
          press(t < kKeysHeld);
          for (int i = 0; i < 2; ++i) {
            const Vector3 p = bodyOf(sleds[i])->position;
            const float moved = std::hypot(p.x - last[i].x, p.y - last[i].y) / dt;
            const float shown = bodyOf(sleds[i])->velocity.length();
            last[i] = p;
            const bool putBack = (i == 0 ? mine : theirs)->isState9();
            const bool jumped = putBack && !placed[i];
            placed[i] = putBack;
            if (putBack && i == 1) computerPutBack = true;
            if (jumped || t < dt * 1.5f) continue;
            // The local sled, until the computer rider's own put-back brings its sled back on its run
            // at racing speed (into the local sled, after a push).
            if (i == 0 && !computerPutBack) {
              if (t < kKeysHeld) {
                now.fastestHeld = std::max(now.fastestHeld, moved);
              } else if (t > kKeysHeld + dt * 1.5f && moved > now.fastestLoose) {
                now.fastestLoose = moved;
                now.fastestLooseAt = t;
              }
            }
            if (shown >= kShownFrom && moved < kHeldShare * shown) {
              hold[i] += dt;
              if (hold[i] > now.longestHold[i]) now.longestHold[i] = hold[i], now.shownWhileHeld[i] = shown;
            } else {
              hold[i] = 0.0f;
            }
          }
          if (t > kWatch) {
            seen.push_back(now);
            ++index;
            next(Phase::kWaitRiding);
          }
          break;
      }
    };
    const int code = runRace(400000);
    EXPECT_EQ(code, 0);
    gScript = nullptr;
    return seen;
  }
};

TEST_F(SledsMeetRace, SledsInOnePlaceRideOnAndNeverPartFasterThanTheyCame) {
  const std::vector<Seen> seen = run();
  ASSERT_EQ(seen.size(), std::size(kCases) * std::size(kRates));
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.what);
    std::printf("%s: held %.2f s (meter %.0f) and %.2f s (meter %.0f); fastest with the keys held %.0f, let go %.0f at %.2f s\n",
                s.what.c_str(), s.longestHold[0], s.shownWhileHeld[0], s.longestHold[1], s.shownWhileHeld[1],
                s.fastestHeld, s.fastestLoose, s.fastestLooseAt);
    EXPECT_LT(s.longestHold[0], kLongestHold) << "the local sled held still while its meter read "
                                              << s.shownWhileHeld[0];
    EXPECT_LT(s.longestHold[1], kLongestHold) << "the computer rider's sled held still while its meter read "
                                              << s.shownWhileHeld[1];
    // Let go, a sled only coasts (downhill it may gain a little): it never sets off faster than it rode.
    EXPECT_LE(s.fastestLoose, s.fastestHeld + kCoastGain) << "the sleds flew apart when the keys were let go";
  }
}

// R at a gate where another sled stands: the computer rider is thrown off and its sled set down
// standing on the middle of the gate the local sled is put back at; the local sled, standing elsewhere,
// is put back beside it inside the gate, and its rider rides on (at 30 and at 120 passes a second).
TEST_F(SledsMeetRace, RPutsTheSledBackBesideASledStandingAtTheGate) {
  struct PutBack {
    double pass = 0.0;
    bool placed = false, control = false;
    Vector3 gate, at, standing;
    float halfWidth = 0.0f;
  };
  std::vector<PutBack> seen;
  size_t index = 0;
  enum class Phase { kWaitRiding, kWaitStanding, kPressR } phase = Phase::kWaitRiding;
  float phaseStart = 0.0f;
  bool loaded = false, restartKey = false;
  constexpr int kRestartKey = 19;  // the default binding of "back on track" (R)
  gScript = [&](uint32_t) {
    if (!loaded) {
      loaded = true;
      if (!startTrainingRace(2, 3, "Bear Junction")) {
        ADD_FAILURE() << "race start";
        gQuitGame = 1;
      }
      platform::advanceClock(59.0);
      return;
    }
    const double pass = kRates[std::min(index, std::size(kRates) - 1)];
    platform::advanceClock(pass);
    GameObject* me = gLocalPlayer;
    if (me == nullptr || gGameClock < 0.0f || gQuitGame != 0) return;
    GameObject* rider = nullptr;
    for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
      if (r != me && r->kind == kRacerComputer) rider = r;
    }
    if (rider == nullptr) return;
    FSMRider* mine = me->rider->stateMachine;
    FSMRider* theirs = rider->rider->stateMachine;
    const float t = gGameClock - phaseStart;
    auto next = [&](Phase p) {
      phase = p;
      phaseStart = gGameClock;
    };
    auto holdR = [&](bool r) {
      if (r != restartKey) tap(kRestartKey, restartKey = r);
    };
    switch (phase) {
      case Phase::kWaitRiding:
        holdR(false);
        if (index >= std::size(kRates) || gGameClock > 300.0f) {
          gQuitGame = 1;
        } else if (mine->GetState() == 1 && theirs->GetState() == 1 && rider->finished == 0 && t > 1.0f) {
          theirs->SendEvent(7, 0);
          next(Phase::kWaitStanding);
        }
        break;
      case Phase::kWaitStanding:  // the thrown rider's sled is set down on gate 1, the local sled stands
        if (t > 0.5f && !theirs->isState9()) {
          me->nextGate = 2;
          PutBack p;
          p.pass = pass;
          float heading = 0.0f;
          checkpointBeforeNext(me, &p.gate, &heading);
          p.halfWidth = gCheckPointList->getWidth(1) / 2.0f;
          OrientedObject o;
          o.setAngles(heading + 1.5708f, 0.0f, 0.0f);
          PlaceSledOnGround(rider, p.gate, o, 1);
          o.setAngles(bodyOf(me)->yaw, 0.0f, 0.0f);
          PlaceSledOnGround(me, bodyOf(me)->position, o, 1);
          seen.push_back(p);
          next(Phase::kPressR);
        }
        break;
      case Phase::kPressR: {
        PutBack& p = seen.back();
        holdR(!p.placed && t < 1.0f);
        if (!p.placed && mine->isState9()) {
          p.placed = true;
          p.at = bodyOf(me)->position;
          p.standing = bodyOf(rider)->position;
        }
        if (p.placed && mine->GetState() == 1) p.control = true;
        if (p.control || t > 8.0f) {
          ++index;
          next(Phase::kWaitRiding);
        }
        break;
      }
    }
  };
  EXPECT_EQ(runRace(200000), 0);
  gScript = nullptr;
  ASSERT_EQ(seen.size(), std::size(kRates));
  for (const auto& p : seen) {
    SCOPED_TRACE(1.0 / p.pass);
    ASSERT_TRUE(p.placed) << "R did not put the sled back";
    EXPECT_TRUE(p.control) << "the rider rides on";
    std::printf("gate (%.0f, %.0f) half width %.0f: put back at (%.0f, %.0f), the other sled at (%.0f, %.0f)\n", p.gate.x,
                p.gate.y, p.halfWidth, p.at.x, p.at.y, p.standing.x, p.standing.y);
    // Clear of the standing sled (a sled is about 100 units wide), and inside the gate.
    EXPECT_GE(std::hypot(p.at.x - p.standing.x, p.at.y - p.standing.y), 200.0f);
    EXPECT_LE(std::hypot(p.at.x - p.gate.x, p.at.y - p.gate.y), p.halfWidth);
  }
}

}  // namespace sleds_meet
}  // namespace
