// A race through the real program: runProgram on a copy of the sample root with the manual clock and
// 1/30-s passes of the main loop. The test's script runs in the main loop's pass hook: it starts the
// race as the single-race button will, and from then on only the main loop runs the race frame; keys
// arrive as SDL events through the input layer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "engine/draw2d/overlay_port.h"
#include "game/app/main_loop.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/race_setup.h"
#include "game/race/race_start.h"
#include "game/race/run_recorder.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/sim/physical_object.h"
#include "game/world/checkpoints.h"
#include "game/world/collision_queries.h"
#include "game/world/collision_tree.h"
#include "platform/clock.h"
#include "platform/input_testing.h"
#include "platform/random.h"
#include "tests/game/support/program_fixture.h"

namespace race_testing {

inline constexpr double kPass = 1.0 / 30.0;

// The script the pass hook runs, with the pass number.
inline std::function<void(uint32_t)> gScript;
inline void runScript(uint32_t pass) {
  if (gScript) gScript(pass);
}

inline PhysicalObject* bodyOf(GameObject* r) { return static_cast<PhysicalObject*>(r->body); }

// Another sled meets the racer's sled where it stands: a segment 600 long across the middle of its body,
// along the world's x or y axis, hits its hull as the racers' contacts and the riders' look-aheads find
// a sled.
inline bool sledMetWhereItStands(GameObject* r) {
  CollisionBoxNode* root = r->slot < kMaxRacerSlots ? gRacerCollisionRoots[r->slot] : nullptr;
  if (root == nullptr || r->body == nullptr) return false;
  const Vector3 p = bodyOf(r)->position;
  for (const Vector3& d : {Vector3{300.0f, 0.0f, 0.0f}, Vector3{0.0f, 300.0f, 0.0f}}) {
    float fraction = 1.0f;
    Vector3 normal;
    GameObject* hit = nullptr;
    if (CollideSegmentWithObjects(Vector3::subtract(p, d), Vector3::add(p, d), 0, 1, 0, 1, 0, &root, 1, &fraction,
                                  &normal, &hit)) {
      return true;
    }
  }
  return false;
}

// The racing lines of a race, taken at GO: every computer rider's recorded laps (its run without its
// run-out) and the legs between the gates' centres, each as wide as its wider gate.
struct RacingLines {
  std::vector<std::vector<Vector3>> laps;  // each rider's samples in order
  struct Leg {
    float ax, ay, bx, by, halfWidth;
  };
  std::vector<Leg> legs;
  void takeOnce() {
    if (!laps.empty() || !legs.empty()) return;
    for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
      if (r->kind != kRacerComputer || r->runRecorder == nullptr) continue;
      std::vector<Vector3>& run = laps.emplace_back();
      for (int32_t i = 0; i < r->runRecorder->raceSampleCount(); ++i) {
        float time = 0.0f, angles[3];
        Vector3 p;
        r->runRecorder->decodeSample(i, &time, &p, angles, false);
        run.push_back(p);
      }
    }
    const int32_t n = gCheckPointList != nullptr ? gCheckPointList->getCount() : 0;
    for (int32_t i = 0; i < n; ++i) {
      Vector3 a, b;
      gCheckPointList->getPosition(&a, i);
      gCheckPointList->getPosition(&b, (i + 1) % n);
      legs.push_back({a.x, a.y, b.x, b.y, std::max(gCheckPointList->getWidth(i), gCheckPointList->getWidth((i + 1) % n)) / 2.0f});
    }
  }
  // The flat distance from p to the segment from a to b.
  static float toSegment(const Vector3& p, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    const float u = l2 > 0.0f ? std::clamp(((p.x - ax) * dx + (p.y - ay) * dy) / l2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(p.x - (ax + dx * u), p.y - (ay + dy * u));
  }
  // Off every line: farther than kOffTheLaps from every rider's laps (the way between each two of its
  // samples, which lie up to a thousand units apart at racing speed) and beyond every leg's width.
  static constexpr float kOffTheLaps = 250.0f;
  bool off(const Vector3& p) const {
    for (const std::vector<Vector3>& run : laps) {
      for (size_t i = 0; i < run.size(); ++i) {
        const Vector3& a = run[i];
        const Vector3& b = run[i + 1 < run.size() ? i + 1 : i];
        if (toSegment(p, a.x, a.y, b.x, b.y) < kOffTheLaps) return false;
      }
    }
    for (const Leg& l : legs) {
      if (toSegment(p, l.ax, l.ay, l.bx, l.by) < l.halfWidth) return false;
    }
    return true;
  }
};

// A computer rider's sled against the sleds still racing: met while it races, out of their way within
// kOutOfTheWay seconds of its finish and from then on; and standing beside the course, off every racing
// line, within kBesideTheCourse seconds of its finish, where it stays.
inline constexpr float kOutOfTheWay = 6.0f;
inline constexpr float kBesideTheCourse = 10.0f;
inline constexpr float kStanding = 30.0f;   // speed (units a second) of a sled that stands
inline constexpr float kStaysPut = 150.0f;  // how far a standing sled may settle afterwards
inline constexpr float kStillFor = 2.0f;    // seconds a settled sled has stood
struct InTheWay {
  bool metRacing = false;     // met while racing (the probe finds a sled)
  float finishedAt = -1.0f;   // race clock of its finish
  float clearAt = -1.0f;      // race clock from which it is out of the way
  bool metAgain = false;      // met again after that
  float besideAt = -1.0f;     // race clock from which it stands beside the course
  Vector3 stoodAt;            // where it stood then
  int movedOn = 0;            // times it moved on from where it stood
  Vector3 lastSeen;
  float lastClock = 0.0f;
  // Once a pass from GO.
  void observe(GameObject* r, float clock, const RacingLines& lines) {
    const bool met = sledMetWhereItStands(r);
    const Vector3 p = bodyOf(r)->position;
    lastSeen = p;
    lastClock = clock;
    if (r->finished == 0) {
      metRacing = metRacing || met;
      return;
    }
    if (finishedAt < 0.0f) finishedAt = r->lastGateTime;
    if (clearAt < 0.0f) {
      if (!met) clearAt = clock;
    } else if (met) {
      metAgain = true;
    }
    // Where it stands beside the course; a sled that moves on from there has not stopped yet.
    if (besideAt >= 0.0f && std::hypot(p.x - stoodAt.x, p.y - stoodAt.y) > kStaysPut) besideAt = -1.0f, ++movedOn;
    const Vector3& v = bodyOf(r)->velocity;
    if (besideAt < 0.0f && std::hypot(v.x, v.y) < kStanding && lines.off(p)) besideAt = clock, stoodAt = p;
  }
  // Out of the way and standing beside the course for a while, or overdue.
  bool settled(float clock) const {
    return (clearAt >= 0.0f && besideAt >= 0.0f && clock > besideAt + kStillFor) ||
           (finishedAt >= 0.0f && clock > finishedAt + kBesideTheCourse + kStillFor);
  }
  // Checks what was seen; answers whether the rider was checked standing beside the course. A rider
  // that finished less than kBesideTheCourse + kStillFor s before the run ended had no time to stand
  // there and is not checked there: each race counts the riders it checked (expectCheckedBeside).
  bool expectOutOfTheWay() const {
    EXPECT_TRUE(metRacing) << "the probe finds the sled while it races";
    EXPECT_GE(finishedAt, 0.0f) << "finished";
    if (finishedAt < 0.0f) return false;
    EXPECT_GE(clearAt, 0.0f) << "still in the way " << kOutOfTheWay << " s after its finish";
    if (clearAt >= 0.0f) {
      EXPECT_LE(clearAt - finishedAt, kOutOfTheWay);
    }
    EXPECT_FALSE(metAgain);
    if (besideAt < 0.0f && lastClock < finishedAt + kBesideTheCourse + kStillFor) return false;
    EXPECT_GE(besideAt, 0.0f) << "not standing beside the course; last seen at " << lastSeen.x << ", " << lastSeen.y;
    if (besideAt >= 0.0f) {
      EXPECT_LE(besideAt - finishedAt, kBesideTheCourse)
          << "stood beside the course at " << stoodAt.x << ", " << stoodAt.y << " after moving on " << movedOn << " times";
    }
    return true;
  }
};

// A race's count of the riders it checked standing beside the course: the number the case names, and
// never none (a race whose riders all finished too late to be checked proves nothing).
inline void expectCheckedBeside(int checked, int named) {
  EXPECT_GE(named, 1) << "a race case checks at least one rider beside the course";
  EXPECT_EQ(checked, named) << "riders checked standing beside the course";
}

// Sets the training settings and starts the race (on Bear Junction unless another venue is named) as
// the single-race button does.
inline bool startTrainingRace(int32_t racers = 4, int32_t laps = 3, const char* venue = "Bear Junction") {
  std::snprintf(gGameSettings.training_venue, sizeof gGameSettings.training_venue, "%s", venue);
  gGameSettings.training_laplimit = laps;
  gGameSettings.training_maxplayers = racers;
  setupTrainingRaceParams();
  return InitNewGame();
}

inline void tap(int scanCode, bool down) { platform::input_testing::pushKey(scanCode, down); }

// Slot n of the HUD's overlay port as it stands (the current overlay port is left as it was).
inline qv_Overlay hudSlot(int32_t n) {
  qv_OverlayPort* previous = qv_GetCurrentOverlayPort();
  qv_SetCurrentOverlayPort(&gHudOverlayPort);
  qv_Overlay o{};
  qv_GetOverlayInfo(n, &o);
  if (previous != nullptr) qv_SetCurrentOverlayPort(previous);
  return o;
}

class RaceProgram : public program_test::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    unsetenv("RACING_QUIT_AFTER_FRAMES");
    setMainLoopPassHook(runScript);
  }
  void TearDown() override {
    setMainLoopPassHook(nullptr);
    gScript = nullptr;
    ProgramFixture::TearDown();
  }
  // The smallest screen for the runs of a test whose checks do not depend on the screen's size.
  void useSmallestScreen() { std::ofstream(root_ + "/config.cfg") << program_test::kSmallestScreen; }
  // One run of the program with a fresh clock and generator; ends when the script asks to quit.
  int runRace(uint32_t limit) {
    platform::resetClock();
    platform::advanceClock(10.0);
    platform::gameSeedRandom(1);
    passLimit_ = limit;
    loadPass_ = 0;
    return run({"/reload"});
  }
  // The opening of each pass of a script that races a training race from its start wait: past the run's
  // pass limit it asks the program to quit; on the first pass it applies `settings` (the program has
  // read its own by then), starts the race and answers false (the script's pass ends there); later it
  // answers true, counts the seconds since that pass (30 passes a second) and taps the space bar at
  // `spaceAt` s, which ends the start wait.
  bool trainingRaceUnderWay(uint32_t pass, const std::function<void()>& settings = {}, float spaceAt = 6.0f) {
    if (pass > passLimit_) gQuitGame = 1;
    if (loadPass_ == 0) {
      if (settings) settings();
      EXPECT_TRUE(startTrainingRace());
      loadPass_ = pass;
      platform::advanceClock(kPass);
      return false;
    }
    seconds_ = static_cast<float>(pass - loadPass_) / 30.0f;
    if (at(spaceAt)) tap(platform::scan::kSpace, true);
    if (at(spaceAt + 0.1f)) tap(platform::scan::kSpace, false);
    return true;
  }
  // The seconds since the training race was started, and whether this pass is the one nearest `when`.
  float secondsSinceStart() const { return seconds_; }
  bool at(float when) const { return std::fabs(seconds_ - when) < 0.5f / 30.0f; }
  uint32_t passLimit_ = 0;

 private:
  uint32_t loadPass_ = 0;
  float seconds_ = 0.0f;
};

}  // namespace race_testing
