// The same keys held for the same race time give the same ride at any pass rate: single races on Bear
// Junction through the real program, the local racer alone, run in passes of 1/30, 1/60, 1/120 and
// 1/240 s of the manual clock with the keys arriving as SDL events through the input layer. The test
// autopilot rides a lap in about the same time at every rate; a held arrow key with the throttle turns
// the sled through about the same heading per second of race time, alone and with the lean key held
// (which makes the skis grip harder), a sled let go after a burst of throttle coasts alike, and the keys
// a player uses for a stunt off the snow ramp end alike: scored when they are let go in time, nothing
// when they are held into the landing or choose no stunt. In slow motion the race clock runs with the
// world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/net/race_results.h"
#include "game/net/scoreboard.h"
#include "game/race/race_state.h"
#include "game/settings/menu_string_table.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/sim/sled_body.h"
#include "platform/input.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"
#include "tests/support/test_paths.h"

namespace {
// Named within, so that the unity build's neighbours cannot clash with these short names.
namespace pass_rates {

using race_testing::bodyOf;
using race_testing::gScript;
using race_testing::startTrainingRace;
using race_testing::tap;

constexpr double kRates[] = {1.0 / 30.0, 1.0 / 60.0, 1.0 / 120.0, 1.0 / 240.0};
constexpr float kPi = 3.14159265f;
constexpr int kStuntKey = 42;  // the default binding of the first stunt key (Left Shift)

std::string traceFile(const std::string& name) {
  const std::string folder = std::filesystem::path(testing_support::sampleRoot()).parent_path().string() + "/traces";
  std::filesystem::create_directories(folder);
  return folder + "/" + name;
}

std::string rateName(double pass) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f passes a second", 1.0 / pass);
  return text;
}

// The keys the test holds down, each pressed or let go through the input layer when it changes.
class HeldKeys {
 public:
  ~HeldKeys() { releaseAll(); }
  void hold(int key, bool down) {
    bool& now = down_[key];
    if (now != down) tap(key, now = down);
  }
  void releaseAll() {
    for (auto& [key, down] : down_) {
      if (down) tap(key, down = false);
    }
  }

 private:
  std::map<int, bool> down_;
};

// The local racer after one frame.
struct Frame {
  float clock;
  float y, yaw, pitch;
  float speed;  // over the snow
  float lean;   // the skis' lean, -1 .. 1, that the lean keys steer
  bool contact;
  int16_t riderState, stunt;
  int32_t stuntScore;
};

// What one ride saw: every frame from race clock 0 on, and the lap's time when it was finished.
struct Ride {
  std::vector<Frame> frames;
  float lapTime = -1.0f;
  int exitCode = -1;
};

// Unwrapped heading change per second over the frames whose clock lies in [from, to].
float headingRate(const Ride& ride, float from, float to) {
  float turned = 0.0f, first = -1.0f, last = 0.0f;
  for (size_t i = 1; i < ride.frames.size(); ++i) {
    const Frame& f = ride.frames[i];
    if (ride.frames[i - 1].clock < from || f.clock > to) continue;
    if (first < 0.0f) first = ride.frames[i - 1].clock;
    last = f.clock;
    turned += std::remainder(f.yaw - ride.frames[i - 1].yaw, 2.0f * kPi);
  }
  return last > first ? turned / (last - first) : 0.0f;
}

// The first frame in the air past the snow ramp north of the course's first bend (its far end at y
// 9200), or the frame count when there is none.
size_t takeOff(const Ride& ride) {
  for (size_t i = 1; i < ride.frames.size(); ++i) {
    if (ride.frames[i].y > 9000.0f && ride.frames[i - 1].contact && !ride.frames[i].contact) return i;
  }
  return ride.frames.size();
}

class PassRates : public race_testing::RaceProgram {
 protected:
  void SetUp() override {
    RaceProgram::SetUp();
    useSmallestScreen();
    drawWithoutPixelWork();  // it reads no pixel
  }

  // One ride from the start of a one-lap race, in passes of `pass` s: `drive` runs after every frame
  // from race clock 0 on and holds the keys for the frames to come; the ride ends when it answers
  // false, when the racer has finished, or (a failure) after `limit` s of race time.
  Ride ride(double pass, float limit, const std::function<bool(GameObject*, HeldKeys&)>& drive) {
    Ride seen;
    HeldKeys keys;
    uint32_t startPass = 0;
    const uint32_t passLimit = static_cast<uint32_t>((limit + 10.0f) / pass);
    gScript = [&](uint32_t n) {
      if (startPass != 0 && n - startPass > passLimit) {
        ADD_FAILURE() << "no race clock past 0 within " << passLimit << " passes";
        gQuitGame = 1;
      }
      if (startPass == 0) {
        startPass = n;
        if (!startTrainingRace(1, 1)) {
          ADD_FAILURE() << "race start";
          gQuitGame = 1;
          return;
        }
        platform::advanceClock(59.0);  // on to the countdown
        return;
      }
      platform::advanceClock(pass);
      GameObject* me = gLocalPlayer;
      if (me == nullptr || gQuitGame != 0) return;
      if (gGameClock < 0.0f) return;
      const PhysicalObject* body = bodyOf(me);
      const FSMRider* rider = me->rider->stateMachine;
      const float lean = static_cast<const PhysicalKVShipObject*>(body)->skis.leanOut;
      seen.frames.push_back(Frame{gGameClock, body->position.y, body->yaw, body->pitch,
                                  std::hypot(body->velocity.x, body->velocity.y), lean, me->sim.trackContact != 0,
                                  rider->GetState(), rider->getCurrentStunt(), rider->getStuntScore()});
      if (me->finished != 0) seen.lapTime = me->lastGateTime;
      const bool goOn = me->finished == 0 && drive(me, keys);
      if (goOn && gGameClock <= limit) return;
      if (goOn) ADD_FAILURE() << "the ride did not end within " << limit << " s of race time";
      keys.releaseAll();
      gQuitGame = 1;
    };
    seen.exitCode = runRace(passLimit);
    gScript = nullptr;
    return seen;
  }
};

TEST_F(PassRates, TheAutopilotRidesALapOfBearJunctionInTheSameTimeAtEveryPassRate) {
  std::vector<float> laps;
  for (const double pass : kRates) {
    SCOPED_TRACE(rateName(pass));
    race_testing::RaceAutopilot autopilot;
    std::string trace;
    const Ride lap = ride(pass, 40.0f, [&](GameObject* me, HeldKeys&) {
      const PhysicalObject* body = bodyOf(me);
      char line[200];
      std::snprintf(line, sizeof line, "%.3f %.1f %.1f %.3f %.1f gate %d err %.2f keys %d %d state %d\n", gGameClock,
                    body->position.x, body->position.y, body->yaw, std::hypot(body->velocity.x, body->velocity.y),
                    me->nextGate, autopilot.headingError(), autopilot.throttle() ? 1 : 0, autopilot.steering(),
                    me->rider->stateMachine->GetState());
      trace += line;
      autopilot.step(me);
      return true;
    });
    std::ofstream(traceFile("pass_rate_lap_" + std::to_string(std::lround(1.0 / pass)) + ".txt")) << trace;
    autopilot.release();
    EXPECT_EQ(lap.exitCode, 0);
    EXPECT_GT(lap.lapTime, 0.0f) << "the lap was not finished";
    laps.push_back(lap.lapTime);
    std::printf("%s: lap %.3f s\n", rateName(pass).c_str(), lap.lapTime);
  }
  for (size_t i = 1; i < laps.size(); ++i) {
    EXPECT_NEAR(laps[i], laps[0], 0.1f * laps[0]) << rateName(kRates[i]) << " against " << rateName(kRates[0]);
  }
}

// The turn off the grid is measured over its first second, while the sled circles on open snow: later
// its circle meets scenery, and where a collision leaves the sled depends on where within a pass it
// meets it.
constexpr float kTurnFrom = 0.3f, kTurnTo = 1.0f;

TEST_F(PassRates, HeldSteeringAndLeanKeysActAlikeAtEveryPassRate) {
  struct Measured {
    float turn = 0.0f;      // heading per second with the left key and the throttle held
    float leanTurn = 0.0f;  // the same with the lean-forward key held too
    float lean = 0.0f;      // the skis' lean at the end of that turn
    float slowest = 0.0f;   // the lowest speed over either turn's second half: the sled met nothing
  };
  std::vector<Measured> measured;
  for (const double pass : kRates) {
    SCOPED_TRACE(rateName(pass));
    Measured m;
    m.slowest = 1e9f;
    // Throttle and the left key (and the lean key) from the start: off the grid to the left.
    auto turn = [&](bool lean) {
      const Ride seen = ride(pass, kTurnTo, [lean](GameObject*, HeldKeys& keys) {
        keys.hold(race_testing::kAccelerateKey, true);
        keys.hold(race_testing::kTurnLeftKey, true);
        keys.hold(platform::scan::kUp, lean);
        return gGameClock < kTurnTo;
      });
      for (const Frame& f : seen.frames) {
        if (f.clock >= 0.5f * kTurnTo) m.slowest = std::min(m.slowest, f.speed);
      }
      if (lean && !seen.frames.empty()) m.lean = seen.frames.back().lean;
      return headingRate(seen, kTurnFrom, kTurnTo);
    };
    m.turn = turn(false);
    m.leanTurn = turn(true);
    std::printf("%s: turn %.4f rad/s, leaning forward %.4f rad/s (skis' lean %.3f), slowest %.0f\n",
                rateName(pass).c_str(), m.turn, m.leanTurn, m.lean, m.slowest);
    measured.push_back(m);
  }
  const Measured& base = measured[0];
  EXPECT_GT(base.turn, 0.3f) << "the left key turns the sled to the left";
  EXPECT_GT(base.leanTurn, base.turn) << "leaning forward, the skis grip harder";
  EXPECT_GT(std::fabs(base.lean), 0.5f) << "the lean key leans the skis";
  for (size_t i = 0; i < measured.size(); ++i) {
    SCOPED_TRACE(rateName(kRates[i]));
    EXPECT_GT(measured[i].slowest, 800.0f);  // nothing in the sled's way while its turn is measured
  }
  for (size_t i = 1; i < measured.size(); ++i) {
    SCOPED_TRACE(rateName(kRates[i]));
    const Measured& m = measured[i];
    EXPECT_NEAR(m.turn, base.turn, 0.1f * base.turn);
    EXPECT_NEAR(m.leanTurn, base.leanTurn, 0.1f * base.leanTurn);
    EXPECT_NEAR(m.lean, base.lean, 0.1f * std::fabs(base.lean));
  }
}

// The throttle held for 0.8 s from the grid, then let go: the sled gathers speed and coasts out on the
// straight behind the start, to the same top speed and over the same distance at every pass rate.
TEST_F(PassRates, ASledLetGoAfterAShortBurstCoastsAlikeAtEveryPassRate) {
  constexpr float kBurst = 0.8f, kCoastTo = 3.0f;
  struct Measured {
    float peak = 0.0f, at2 = 0.0f, at3 = 0.0f, travelled = 0.0f;
  };
  std::vector<Measured> measured;
  for (const double pass : kRates) {
    SCOPED_TRACE(rateName(pass));
    const Ride seen = ride(pass, kCoastTo, [](GameObject*, HeldKeys& keys) {
      keys.hold(race_testing::kAccelerateKey, gGameClock < kBurst);
      return gGameClock < kCoastTo;
    });
    ASSERT_FALSE(seen.frames.empty());
    Measured m;
    for (const Frame& f : seen.frames) {
      m.peak = std::max(m.peak, f.speed);
      if (f.clock <= 2.0f) m.at2 = f.speed;
      if (f.clock <= 3.0f) m.at3 = f.speed;
    }
    m.travelled = seen.frames.back().y - seen.frames.front().y;
    std::printf("%s: peak %.0f, at 2 s %.0f, at 3 s %.0f, travelled %.0f\n", rateName(pass).c_str(), m.peak, m.at2,
                m.at3, m.travelled);
    measured.push_back(m);
  }
  const Measured& base = measured[0];
  EXPECT_GT(base.peak, 1000.0f) << "the burst gets the sled going";
  EXPECT_LT(base.at3, base.peak) << "let go, the sled slows down";
  for (size_t i = 1; i < measured.size(); ++i) {
    SCOPED_TRACE(rateName(kRates[i]));
    const Measured& m = measured[i];
    EXPECT_NEAR(m.peak, base.peak, 0.05f * base.peak);
    EXPECT_NEAR(m.at2, base.at2, 0.1f * base.at2);
    EXPECT_NEAR(m.at3, base.at3, 0.1f * base.at3 + 50.0f);
    EXPECT_NEAR(m.travelled, base.travelled, 0.05f * std::fabs(base.travelled));
  }
}

// How a player's keys over one jump off the snow ramp end: the stunt the rider started (-1 none), the
// score it added, and whether the rider was thrown off.
struct JumpOutcome {
  int16_t stunt = -1;
  int32_t score = 0;
  bool thrown = false;
  float airborne = 0.0f;  // take-off to touch-down
};

// The keys of one jump. The stunt key goes down on the grid or at the take-off (or a set time after
// it, for a tap) with the direction key at the take-off, and both are let go once the stunt runs, a
// set time after the take-off, or only after the landing.
struct StuntKeys {
  const char* name;
  int stuntKey;
  int directionKey;  // 0: none
  bool fromTheGrid;  // the stunt key held from the grid instead of from the take-off
  float pressAt;     // seconds after the take-off that the keys go down
  float letGoAt;     // seconds after the take-off that they are let go; kOnceItRuns, kAfterLanding
};
constexpr float kOnceItRuns = -1.0f, kAfterLanding = 100.0f;

// From the pole, the throttle held and the sled kept on the middle line of the snow ramp ahead (x 6600
// to 7400; a sled that runs up its edge meets the side with the rider's seat and is thrown off), over
// the ramp with the given keys. The ride ends once the score has grown, at a fall, or when a score
// would have come (it comes half a second after the landing).
class StuntJumps : public PassRates {
 protected:
  JumpOutcome jump(double pass, const StuntKeys& k) {
    constexpr float kRampMiddleX = 6850.0f, kRampFarY = 9200.0f;
    bool flown = false, stuntRuns = false;
    float tookOff = -1.0f, landed = -1.0f;
    const Ride seen = ride(pass, 14.0f, [&](GameObject* me, HeldKeys& keys) {
      keys.hold(race_testing::kAccelerateKey, true);
      const PhysicalObject* body = bodyOf(me);
      const FSMRider* rider = me->rider->stateMachine;
      const bool flying = me->sim.trackContact == 0 && body->position.y > 9000.0f;
      int steering = 0;
      if (!flown && !flying) {
        // The body's forward axis is (-sin yaw, cos yaw); a positive error is to the left.
        const float wanted = std::atan2(-(kRampMiddleX - body->position.x), kRampFarY - body->position.y);
        const float error = std::remainder(wanted - body->yaw, 2.0f * kPi);
        steering = error > 0.03f ? 1 : error < -0.03f ? -1 : 0;
      }
      if (flying && tookOff < 0.0f) tookOff = gGameClock;
      flown = flown || flying;
      if (flown && !flying && landed < 0.0f) landed = gGameClock;
      stuntRuns = stuntRuns || rider->GetState() == 3;
      const float air = flown ? gGameClock - tookOff : -1.0f;
      bool down = flown && air >= k.pressAt;
      if (k.letGoAt == kOnceItRuns) {
        down = down && !stuntRuns;
      } else if (k.letGoAt == kAfterLanding) {
        down = down && (landed < 0.0f || gGameClock < landed + 0.2f);
      } else {
        down = down && air < k.letGoAt;
      }
      keys.hold(k.stuntKey, down || (k.fromTheGrid && !flown));
      if (k.directionKey != 0 && k.directionKey != race_testing::kTurnLeftKey) keys.hold(k.directionKey, down);
      keys.hold(race_testing::kTurnLeftKey, (k.directionKey == race_testing::kTurnLeftKey && down) || steering > 0);
      keys.hold(race_testing::kTurnRightKey, steering < 0);
      return !flown || (rider->getStuntScore() == 0 && !rider->isInStates6to9() &&
                        (landed < 0.0f || gGameClock < landed + 0.8f));
    });
    JumpOutcome out;
    const size_t off = takeOff(seen);
    EXPECT_LT(off, seen.frames.size()) << "no take-off off the ramp";
    if (off >= seen.frames.size()) return out;
    for (size_t i = off; i < seen.frames.size(); ++i) {
      if (seen.frames[i].riderState == 3) {
        out.stunt = seen.frames[i].stunt;
        break;
      }
    }
    const Frame& last = seen.frames.back();
    out.score = last.stuntScore;
    out.thrown = last.riderState >= 6 && last.riderState <= 9;
    out.airborne = landed - tookOff;
    EXPECT_GT(landed, 0.0f) << "down again";
    return out;
  }
};

constexpr int kStunt2Key = platform::scan::kLeftControl;  // the second stunt key's default binding

// The keys README gives for a stunt score at every pass rate: a stunt key and a steering or lean key
// held in the air (the stunt key may be held from the grid), let go in time for the rider to be back
// on the seat when the sled lands. Held on, the rider keeps the stunt's pose and the score grows with
// the time held. The stunt of the first key and the left key is the same at every rate, and a stunt
// contest's results line shows its score and the contest's limit whole.
TEST_F(StuntJumps, TheKeysReadmeGivesScoreAStuntAtEveryPassRate) {
  using race_testing::kTurnLeftKey;
  struct Case {
    StuntKeys keys;
    int16_t stunt;  // the stick's stunt for these keys
  };
  const Case cases[] = {
      {{"the stunt key and Left from the take-off, let go once the stunt runs", kStuntKey, kTurnLeftKey, false, 0.0f,
        kOnceItRuns},
       2},
      {{"the stunt key from the grid and Left from the take-off, let go once the stunt runs", kStuntKey, kTurnLeftKey,
        true, 0.0f, kOnceItRuns},
       2},
      {{"the second stunt key and Up (the longest stunt), let go once it runs", kStunt2Key, platform::scan::kUp,
        false, 0.0f, kOnceItRuns},
       6},
      {{"the stunt key and Down, held 1 s from the take-off", kStuntKey, platform::scan::kDown, false, 0.0f, 1.0f},
       1},
  };
  std::vector<int32_t> firstScores;
  for (const double pass : kRates) {
    SCOPED_TRACE(rateName(pass));
    const bool everyCase = pass == kRates[0] || pass == kRates[2];  // 1/30 and 1/120 s; the first case at all
    for (const Case& c : cases) {
      if (!everyCase && &c != &cases[0]) continue;
      SCOPED_TRACE(c.keys.name);
      const JumpOutcome o = jump(pass, c.keys);
      std::printf("%s, %s: stunt %d, score %d%s, %.3f s in the air\n", rateName(pass).c_str(), c.keys.name, o.stunt,
                  o.score, o.thrown ? ", thrown off" : "", o.airborne);
      EXPECT_EQ(o.stunt, c.stunt);
      EXPECT_FALSE(o.thrown) << "a fall instead of a landing";
      EXPECT_GT(o.score, 0) << "the landed stunt scores";
      if (&c == &cases[0]) firstScores.push_back(o.score);
    }
  }
  // A stunt contest's results line (3 minutes, the limit's text in its six columns) with that score.
  ASSERT_FALSE(firstScores.empty());
  gRaceResults = RaceResultsTable{};
  gRaceResults.raceStyle = 1;
  gRaceResults.racerCount = 1;
  RaceResultEntry& row = gRaceResults.rows[0];
  std::snprintf(row.name, sizeof row.name, "%s", "Rider");
  row.connected = 1;
  row.limitTime = 180.0f;
  row.stuntScore = firstScores[0];
  fillScoreboard();
  const std::string line = gScoreboardLines[0];
  gRaceResults = RaceResultsTable{};
  EXPECT_NE(line.find(" " + std::to_string(firstScores[0]) + " "), std::string::npos) << line;
  EXPECT_NE(line.find(std::string(" ") + getMenuString("HostTimeLimit1") + " "), std::string::npos) << line;
}

// The keys that end a jump without a score, at 1/30- and 1/120-s passes: a stunt key held on until the
// landing, or let go too late for the rider to get back on the seat (the rider is thrown off); a stunt
// key without a steering or lean key, or one let go before the rider has taken the stunt up (no stunt).
TEST_F(StuntJumps, KeysHeldIntoTheLandingThrowTheRiderAndKeysWithoutAStuntScoreNothing) {
  using race_testing::kTurnLeftKey;
  struct Case {
    StuntKeys keys;
    bool started, thrown;
  };
  const Case cases[] = {
      {{"the stunt key and Left held until after the landing", kStuntKey, kTurnLeftKey, false, 0.0f, kAfterLanding},
       true, true},
      {{"the second stunt key and Up let go 0.3 s before the landing", kStunt2Key, platform::scan::kUp, false, 0.0f,
        1.3f},
       true, true},
      {{"the stunt key alone, held from the grid until after the landing", kStuntKey, 0, true, 0.0f, kAfterLanding},
       false, false},
      {{"the stunt key tapped in the air with Left", kStuntKey, kTurnLeftKey, false, 0.3f, 0.35f}, false, false},
  };
  for (const double pass : {kRates[0], kRates[2]}) {
    SCOPED_TRACE(rateName(pass));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.keys.name);
      const JumpOutcome o = jump(pass, c.keys);
      std::printf("%s, %s: stunt %d, score %d%s, %.3f s in the air\n", rateName(pass).c_str(), c.keys.name, o.stunt,
                  o.score, o.thrown ? ", thrown off" : "", o.airborne);
      EXPECT_EQ(o.stunt >= 0, c.started);
      EXPECT_EQ(o.thrown, c.thrown);
      EXPECT_EQ(o.score, 0);
    }
  }
}

// Paused, with the slow-motion key held, the world steps a quarter of each frame's time and the race
// clock runs on by the same, so that race times follow the world.
TEST_F(PassRates, InSlowMotionTheRaceClockRunsWithTheWorld) {
  for (const double pass : {1.0 / 30.0, 1.0 / 120.0}) {
    SCOPED_TRACE(rateName(pass));
    constexpr int kPauseKey = 25, kSlowKey = 24;  // P and O
    enum { kRiding, kPausing, kSlow, kDone } phase = kRiding;
    int slowPasses = 0;
    float clockAtSlow = 0.0f, stepsAtSlow = 0.0f, yAtSlow = 0.0f;
    float clockSlow = 0.0f, stepsSlow = 0.0f, moved = 0.0f, clockPaused = -1.0f;
    const int holdPasses = static_cast<int>(std::lround(2.0 / pass));  // two seconds of real time
    ride(pass, 60.0f, [&](GameObject* me, HeldKeys& keys) {
      keys.hold(race_testing::kAccelerateKey, true);
      switch (phase) {
        case kRiding:
          if (gGameClock < 1.0f) return true;
          tap(kPauseKey, true);
          tap(kPauseKey, false);
          phase = kPausing;
          return true;
        case kPausing:  // paused: the clock and the sled stand still
          if (gRace.paused == 0) return true;
          if (clockPaused < 0.0f) {
            clockPaused = gGameClock;
            return true;
          }
          EXPECT_FLOAT_EQ(gGameClock, clockPaused);
          keys.hold(kSlowKey, true);
          clockAtSlow = gGameClock;
          stepsAtSlow = gRace.stepSeconds;
          yAtSlow = bodyOf(me)->position.y;
          phase = kSlow;
          return true;
        case kSlow:
          if (++slowPasses < holdPasses) return true;
          clockSlow = gGameClock - clockAtSlow;
          stepsSlow = gRace.stepSeconds - stepsAtSlow;
          moved = bodyOf(me)->position.y - yAtSlow;
          keys.hold(kSlowKey, false);
          phase = kDone;
          return false;
        case kDone:
          return false;
      }
      return false;
    });
    const float realTime = static_cast<float>(holdPasses * pass);
    EXPECT_EQ(phase, kDone);
    EXPECT_GT(moved, 100.0f) << "the world steps in slow motion";
    EXPECT_NEAR(stepsSlow, 0.25f * realTime, 0.02f);
    EXPECT_NEAR(clockSlow, stepsSlow, 0.002f) << "the race clock follows the world";
  }
}

}  // namespace pass_rates
}  // namespace
