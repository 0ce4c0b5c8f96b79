// Hits and put-backs through the real program, the local racer alone on the venue, at 30 and at 120
// passes a second of the manual clock: the sled is set down before an obstacle (a rock wall, a gate
// post, a fir's trunk, a log stack), aimed at its middle, slow or at top speed, and rides into it
// with the throttle held; a hit never leaves the sled faster over the snow than it came, and it never leaves
// the venue's ground. The back-on-track key (R) then puts the sled on the course facing the way from
// off the course, from beyond the venue's end and from a wedge against a trunk with the throttle
// still held, and before the first gate at its start place (once after the race start and once
// after a restart from the in-race menu).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/racer_reset.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_course.h"
#include "game/sim/rider_data.h"
#include "game/sim/sled_setup.h"
#include "game/world/checkpoints.h"
#include "game/world/terrain.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"

namespace {
namespace sled_hits {

using race_testing::bodyOf;
using race_testing::gScript;
using race_testing::kAccelerateKey;
using race_testing::startTrainingRace;
using race_testing::tap;

constexpr int kRestartKey = 19;  // the default binding of "back on track" (R)
constexpr float kPi = 3.14159265f;
constexpr double kRates[] = {1.0 / 30.0, 1.0 / 120.0};
// Set down at 300 units/s 200 before the obstacle, or at 4500 units/s 600 before it.
constexpr float kSlow = 300.0f, kTopSpeed = 4500.0f;
constexpr float kWatch = 2.0f;                        // seconds a hit is watched for

// An obstacle's face where the sled meets it and the heading (radians, 0 along +y, growing to the
// left) that aims the sled straight at it.
struct Obstacle {
  const char* what;
  float x, y, heading;
};
// Bear Junction: the west rock's south face, gate 0's west post, the second fir of the row west of
// the course (its trunk 84 wide at x 6000, y 1200).
constexpr Obstacle kBearJunction[] = {
    {"rock wall", 5600.0f, 8800.0f, 0.0f},
    {"gate post", 6550.0f, 5780.0f, 0.0f},
    {"tree", 6000.0f, 1158.0f, 0.0f},
};
// Lumber Run: the south face of the log stack in the yard at (7400, 3100).
constexpr Obstacle kLumberRun[] = {{"log stack", 7400.0f, 2950.0f, 0.0f}};

Vector3 forwardOf(float heading) { return Vector3{-std::sin(heading), std::cos(heading), 0.0f}; }

float headingError(float a, float b) { return std::fabs(std::remainder(a - b, 2.0f * kPi)); }

// One put-back: where the sled is set down (stopped) and what it does there before R. Through gate 0:
// it rides through the first gate from the grid's side first, and is set down there once stopped.
enum class Before { kStill, kWedged, kThroughGate0 };
constexpr float kGate0RunX = 6950.0f, kGate0RunY = 5300.0f;
struct PutBack {
  const char* what;
  float x, y, heading;
  Before before;
};

// What a ride saw.
struct HitSeen {
  std::string what;
  float approach = -1.0f;  // speed before the first contact
  float fastestAfter = 0.0f;
};
struct PutBackSeen {
  std::string what;
  int nextGate = -1, laps = -1;  // when R was pressed
  Vector3 placed, expected;
  float heading = 0.0f, expectedHeading = 0.0f;
  bool placedAtAll = false, control = false, gatePassed = false;
};
struct RunSeen {
  std::vector<HitSeen> hits;
  std::vector<PutBackSeen> putBacks;
  float lowest = 1e9f, highest = -1e9f;  // the sled's x and y over the run
  float worldSize = 0.0f;
  int exitCode = -1;
};

// Where R puts the sled: the gate before its next one facing through it, or its start place before
// the first gate (the grid's direction).
void expectedPutBack(GameObject* me, Vector3* point, float* heading) {
  if ((me->nextGate != 0 || me->laps != 0) && checkpointBeforeNext(me, point, heading)) {
    *heading += kPi / 2.0f;
  } else {
    riderStartPoint(me, point, heading);
  }
}

class SledHitsRace : public race_testing::RaceProgram {
 protected:
  void SetUp() override {
    RaceProgram::SetUp();
    useSmallestScreen();
    drawWithoutPixelWork();
  }

  // Per rate: the put-back before the first gate, the hits, the other put-backs; a restart from the
  // in-race menu between the rates.
  RunSeen run(const char* venue, const std::vector<Obstacle>& obstacles, const std::vector<PutBack>& putBacks) {
    RunSeen seen;
    struct Step {
      const Obstacle* hit = nullptr;
      float speed = 0.0f;
      const PutBack* putBack = nullptr;
      bool restart = false;
      double pass = 0.0;
    };
    std::vector<Step> steps;
    for (const double pass : kRates) {
      if (!steps.empty()) steps.push_back(Step{nullptr, 0.0f, nullptr, true, pass});
      const PutBack* first = putBacks.empty() ? nullptr : &putBacks.front();
      if (first != nullptr) steps.push_back(Step{nullptr, 0.0f, first, false, pass});
      for (const Obstacle& o : obstacles) {
        for (const float speed : {kSlow, kTopSpeed}) steps.push_back(Step{&o, speed, nullptr, false, pass});
      }
      for (size_t i = 1; i < putBacks.size(); ++i) steps.push_back(Step{nullptr, 0.0f, &putBacks[i], false, pass});
    }

    size_t index = 0;
    enum class Phase { kWaitRiding, kRiding, kSettle, kWaitRestartKey, kPutBack } phase = Phase::kWaitRiding;
    float phaseStart = 0.0f, previousSpeed = 0.0f;
    bool throttle = false, restartKey = false, loaded = false;
    HitSeen hit;
    PutBackSeen put;
    auto hold = [&](bool t, bool r) {
      if (t != throttle) tap(kAccelerateKey, throttle = t);
      if (r != restartKey) tap(kRestartKey, restartKey = r);
    };
    auto setDown = [&](GameObject* me, float x, float y, float heading, float speed) {
      OrientedObject o;
      o.setAngles(heading, 0.0f, 0.0f);
      PlaceSledOnGround(me, Vector3{x, y, 0.0f}, o, 1);
      PhysicalObject* b = bodyOf(me);
      b->velocity = Vector3::scale(forwardOf(heading), speed);
      b->localVelocity = Vector3{0.0f, speed, 0.0f};
    };
    gScript = [&](uint32_t) {
      if (!loaded) {
        loaded = true;
        if (!startTrainingRace(1, 3, venue)) {
          ADD_FAILURE() << "race start";
          gQuitGame = 1;
          return;
        }
        seen.worldSize = terrainWorldSize();
        platform::advanceClock(59.0);  // on to the countdown
        return;
      }
      const Step& step = steps[std::min(index, steps.size() - 1)];
      platform::advanceClock(step.pass);
      GameObject* me = gLocalPlayer;
      if (me == nullptr || gGameClock < 0.0f || gQuitGame != 0) return;
      FSMRider* rider = me->rider->stateMachine;
      PhysicalObject* b = bodyOf(me);
      for (float v : {b->position.x, b->position.y}) {
        seen.lowest = std::min(seen.lowest, v);
        seen.highest = std::max(seen.highest, v);
      }
      const float speed = std::hypot(b->velocity.x, b->velocity.y);  // over the snow: a fall off a face is gravity's
      const float t = gGameClock - phaseStart;
      auto next = [&](Phase p) {
        phase = p;
        phaseStart = gGameClock;
      };
      switch (phase) {
        case Phase::kWaitRiding:  // the rider back on the sled (after a crash, its own put-back)
          hold(false, false);
          if (index >= steps.size() || gGameClock > 600.0f) {
            EXPECT_LT(gGameClock, 600.0f) << "stuck at step " << index;
            gQuitGame = 1;
          } else if (rider->GetState() == 1 && t > 0.5f) {
            if (step.restart) {
              resetRacersForRace();  // the in-race menu's restart: the countdown again
              ++index;
              next(Phase::kWaitRiding);
            } else if (step.hit != nullptr) {
              const Obstacle& o = *step.hit;
              const float lead = step.speed == kSlow ? 200.0f : 600.0f;
              const Vector3 from = Vector3::subtract(Vector3{o.x, o.y, 0.0f}, Vector3::scale(forwardOf(o.heading), lead));
              setDown(me, from.x, from.y, o.heading, step.speed);
              hit = HitSeen{};
              char name[96];
              std::snprintf(name, sizeof name, "%s at %.0f units/s, %.0f passes a second", o.what, step.speed,
                            1.0 / step.pass);
              hit.what = name;
              previousSpeed = step.speed;
              next(Phase::kRiding);
            } else {
              const PutBack& p = *step.putBack;
              if (p.before == Before::kThroughGate0) {
                setDown(me, kGate0RunX, kGate0RunY, 0.0f, 1000.0f);
              } else {
                setDown(me, p.x, p.y, p.heading, 0.0f);
              }
              put = PutBackSeen{};
              char name[96];
              std::snprintf(name, sizeof name, "%s, %.0f passes a second", p.what, 1.0 / step.pass);
              put.what = name;
              next(Phase::kWaitRestartKey);
            }
          }
          break;
        case Phase::kRiding:
          hold(true, false);
          // The hit: the hull's contact, or the speed gone at once (a face the collision takes as
          // ground raises no impact level).
          if (hit.approach < 0.0f && (me->sim.impactLevel > 0.0f || (previousSpeed > 200.0f && speed < 0.7f * previousSpeed))) {
            hit.approach = previousSpeed;
          }
          if (hit.approach >= 0.0f) hit.fastestAfter = std::max(hit.fastestAfter, speed);
          if (t > kWatch) {
            seen.hits.push_back(hit);
            ++index;
            next(Phase::kWaitRiding);
          }
          break;
        case Phase::kWaitRestartKey: {
          const PutBack& p = *step.putBack;
          const bool wedged = p.before == Before::kWedged;
          const bool gateRun = p.before == Before::kThroughGate0;
          hold(wedged || (gateRun && me->nextGate == 0), false);
          if (gateRun && me->nextGate > 0 && speed < 20.0f && !put.gatePassed) {
            put.gatePassed = true;
            setDown(me, p.x, p.y, p.heading, 0.0f);
            next(Phase::kWaitRestartKey);
            break;
          }
          // Still for a moment, or pushing against the trunk with the throttle held for a while (longer
          // and it works its way round the trunk).
          const bool ready = (!gateRun || put.gatePassed) && t > (wedged ? 0.6f : 0.5f);
          if (ready) {
            put.nextGate = me->nextGate;
            put.laps = me->laps;
            expectedPutBack(me, &put.expected, &put.expectedHeading);
            next(Phase::kPutBack);
          } else if (t > 20.0f) {
            ADD_FAILURE() << put.what << ": not ready for R (next gate " << me->nextGate << ", speed " << speed << ")";
            ++index;
            next(Phase::kWaitRiding);
          }
          break;
        }
        case Phase::kPutBack:
          hold(step.putBack->before == Before::kWedged, t < 0.3f);
          if (!put.placedAtAll && rider->isState9()) {
            put.placedAtAll = true;
            put.placed = b->position;
            put.heading = b->yaw;
          }
          if (put.placedAtAll && rider->GetState() == 1) put.control = true;
          if (put.control || t > 6.0f) {
            seen.putBacks.push_back(put);
            ++index;
            next(Phase::kWaitRiding);
          }
          break;
        default:
          break;
      }
      previousSpeed = speed;
    };
    seen.exitCode = runRace(200000);
    gScript = nullptr;
    return seen;
  }

  static void expectHitsAndPutBacks(const RunSeen& seen, size_t hits, size_t putBacks) {
    EXPECT_EQ(seen.exitCode, 0);
    // The venue's ground, with the wall inside its end.
    EXPECT_GT(seen.lowest, 0.0f);
    EXPECT_LT(seen.highest, seen.worldSize);
    ASSERT_EQ(seen.hits.size(), hits);
    for (const HitSeen& h : seen.hits) {
      SCOPED_TRACE(h.what);
      std::printf("%s: came at %.0f, fastest after the hit %.0f\n", h.what.c_str(), h.approach, h.fastestAfter);
      EXPECT_GT(h.approach, 0.0f) << "never met the obstacle";
      // A frame of throttle at 30 passes a second adds about 70.
      EXPECT_LE(h.fastestAfter, h.approach + 100.0f) << "faster after the hit than before it";
    }
    ASSERT_EQ(seen.putBacks.size(), putBacks);
    for (const PutBackSeen& p : seen.putBacks) {
      SCOPED_TRACE(p.what);
      std::printf("%s: next gate %d, put at (%.0f, %.0f) heading %.2f, expected (%.0f, %.0f) heading %.2f\n",
                  p.what.c_str(), p.nextGate, p.placed.x, p.placed.y, p.heading, p.expected.x, p.expected.y,
                  p.expectedHeading);
      ASSERT_TRUE(p.placedAtAll) << "R did not put the sled back";
      EXPECT_TRUE(p.control) << "the rider rides on";
      EXPECT_LT(std::hypot(p.placed.x - p.expected.x, p.placed.y - p.expected.y), 60.0f);
      EXPECT_LT(headingError(p.heading, p.expectedHeading), 0.1f);
    }
  }
};

TEST_F(SledHitsRace, BearJunctionRockGatePostAndTreeNeverSpeedTheSledUpAndRPutsItBackOnTheCourse) {
  const std::vector<PutBack> putBacks = {
      {"R before the first gate, off the course west of the grid", 5200.0f, 4600.0f, 1.2f, Before::kStill},
      {"R past gate 0, off the course east of gate 1", 8200.0f, 6400.0f, 2.0f, Before::kThroughGate0},
      {"R beyond the venue's north end", 7000.0f, 16600.0f, 0.5f, Before::kStill},
      {"R wedged against a fir's trunk, the throttle held", 6000.0f, 1000.0f, 0.0f, Before::kWedged},
  };
  const RunSeen seen = run("Bear Junction", std::vector<Obstacle>(std::begin(kBearJunction), std::end(kBearJunction)),
                           putBacks);
  expectHitsAndPutBacks(seen, std::size(kBearJunction) * 2 * std::size(kRates), putBacks.size() * std::size(kRates));
  if (HasFatalFailure()) return;
  // Before the first gate (after the start and after the restart) the start place, facing the grid's
  // way; the others at a gate.
  for (size_t i = 0; i < seen.putBacks.size(); ++i) {
    const PutBackSeen& p = seen.putBacks[i];
    EXPECT_EQ(p.nextGate == 0 && p.laps == 0, i % putBacks.size() == 0) << p.what;
  }
}

TEST_F(SledHitsRace, LumberRunLogStackNeverSpeedsTheSledUp) {
  const RunSeen seen = run("Lumber Run", std::vector<Obstacle>(std::begin(kLumberRun), std::end(kLumberRun)), {});
  expectHitsAndPutBacks(seen, std::size(kLumberRun) * 2 * std::size(kRates), 0);
}

}  // namespace sled_hits
}  // namespace
