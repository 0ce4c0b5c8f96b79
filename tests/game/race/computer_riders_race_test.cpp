// Computer riders race a one-lap single race on Bear Junction through the real program (race-program
// fixture, the smallest screen): three or seven of them, with the local racer left on the grid or riding
// the test autopilot slower than they ride, so that they come up behind it and pass it. Every computer
// rider finishes within twice its recorded lap's duration plus 10 s of race clock, whoever is in its way;
// no two sleds' bodies stay closer than their hulls' width for more than a second (they meet and part, or
// pass on different lanes, but never ride through one another); at GO the direction arrow points along
// the course, toward the first gate the racer must pass; a finished rider's sled leaves the racing line
// past the start/finish line, out of the other sleds' way, and stands beside the course, off every
// rider's recorded laps and the gates' ways, within a few seconds of its finish, where it stays; and
// after the ridden race the results table lists every racer with a race time.
//
// The races run at different pass rates: 1/30 s and 1/60 s (a rider's hold, its brake and its ramp count
// frame steps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/results_table.h"
#include "game/frontend/text_controls.h"
#include "game/race/hud/direction_arrow.h"
#include "game/race/race_state.h"
#include "game/race/run_recorder.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/world/checkpoints.h"
#include "platform/clock.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"

namespace {

using race_testing::bodyOf;
using race_testing::gScript;
using race_testing::startTrainingRace;

constexpr float kPi = 3.14159265f;
constexpr float kCloseLongest = 1.0f;       // seconds two bodies may stay closer than a hull's width
constexpr float kSlowCruise = 250.0f;  // the riding local racer's cruise: well below every Easy rider's

struct RaceCase {
  int riders;
  bool ride;          // the local racer on the autopilot from GO, else left on the grid
  int passesPerSecond;
  int checkedBeside;  // the riders checked standing beside the course
};

struct RiderSeen {
  std::string name;
  float lap = 0.0f;          // its recorded lap's duration
  float finishedAt = -1.0f;  // race clock of its finish (-1: not finished)
  race_testing::InTheWay way;
};

struct RaceSeen {
  std::map<int, RiderSeen> riders;  // by slot
  float hullWidth = 0.0f;
  float longestClose = 0.0f;        // the longest time two bodies stayed closer than the hull's width
  std::string closePair;
  bool arrowShown = false;
  float arrowOff = kPi;             // at GO: radians between the arrow and the way to the racer's next gate
  int32_t nextGateAtGo = -1;
  float clock = 0.0f;               // the race clock when the run ended
  std::vector<std::string> results;  // the results table's lines
  std::string endState;
  std::string trace;                 // every racer's place, gate and brake each second (for a failure's message)
};

// The widest reach of a racer's hull across its body, both sides.
float hullWidth(const GameObject* r) {
  float reach = 0.0f;
  for (int32_t i = 0; i < r->sim.hullPointCount; ++i) reach = std::max(reach, std::fabs(r->sim.hullPoints[i].local.x));
  return 2.0f * reach;
}

float flatDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class ComputerRidersRace : public race_testing::RaceProgram {
 protected:
  RaceSeen race(const RaceCase& c) {
    useSmallestScreen();
    drawWithoutPixelWork();  // it reads no pixel
    const double step = 1.0 / c.passesPerSecond;
    RaceSeen seen;
    race_testing::AutopilotSettings slow;
    slow.cruiseSpeed = kSlowCruise;
    race_testing::RaceAutopilot autopilot(slow);
    uint32_t loadPass = 0;
    float latestAllowed = 0.0f;
    float nextTrace = 0.0f;
    std::map<std::pair<int, int>, float> closeSince;  // pairs of slots: the clock since they are close
    race_testing::RacingLines lines;
    gScript = [&](uint32_t pass) {
      platform::advanceClock(step);
      if (loadPass == 0) {
        gGameSettings.training_difficulty = 1;  // Easy
        ASSERT_TRUE(startTrainingRace(c.riders + 1, 1));
        loadPass = pass;
        platform::advanceClock(59.0);  // to the countdown
        return;
      }
      // A guard only: the race's own progress ends the run.
      if (pass - loadPass > static_cast<uint32_t>(c.passesPerSecond) * 200u) gQuitGame = 1;
      if (gRaceRunning == 0) {
        seen.endState = "screen " + std::to_string(gGameScreen) + " filled " + std::to_string(gResultsFilled) +
                        " menu " + std::to_string(gMenuActive);
        // The race is over and the results table shows (the ridden race).
        if (gGameScreen == 13 && gResultsText != nullptr && gResultsFilled != 0) {
          for (int16_t i = 0; i < gResultsText->lineCount; ++i) seen.results.push_back(gResultsText->GetLine(i)->text());
          gQuitGame = 1;
        }
        return;
      }
      if (gGameClock < 0.0f || gLocalPlayer == nullptr) return;
      seen.clock = gGameClock;
      if (seen.riders.empty()) {
        // GO: the riders, their laps, and the arrow.
        for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
          if (r->kind != kRacerComputer) continue;
          RiderSeen& s = seen.riders[r->slot];
          s.name = r->name;
          s.lap = r->runRecorder->bestFileTime;
          latestAllowed = std::max(latestAllowed, 2.0f * s.lap + 10.0f);
        }
        seen.hullWidth = hullWidth(gLocalPlayer);
        seen.arrowShown = gDirectionArrow != nullptr && (gDirectionArrow->flags & 1) != 0;
        seen.nextGateAtGo = gLocalPlayer->nextGate;
        Vector3 gate;
        gCheckPointList->getPosition(&gate, gLocalPlayer->nextGate);
        const Vector3& p = bodyOf(gLocalPlayer)->position;
        if (gDirectionArrow != nullptr) {
          // The arrow's heading; forward is (-sin yaw, cos yaw).
          const float yaw = static_cast<float>(static_cast<int16_t>(gDirectionArrow->pos.angles[0])) * kPi / 32768.0f;
          const float way = std::atan2(-(gate.x - p.x), gate.y - p.y);
          seen.arrowOff = std::fabs(std::remainder(yaw - way, 2.0f * kPi));
        }
      }
      if (c.ride) {
        if (gLocalPlayer->finished == 0) {
          autopilot.step(gLocalPlayer);
        } else {
          autopilot.release();
        }
      }
      if (gGameClock >= nextTrace) {
        nextTrace += 1.0f;
        char line[64];
        std::snprintf(line, sizeof line, "%5.1f s:", gGameClock);
        seen.trace += line;
        for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
          const Vector3& p = bodyOf(r)->position;
          std::snprintf(line, sizeof line, "  %d (%.0f, %.0f) g%d%s%s", r->slot, p.x, p.y, r->nextGate,
                        r->controls.brake != 0 ? " b" : "", r->finished != 0 ? " f" : "");
          seen.trace += line;
        }
        seen.trace += "\n";
      }
      bool allSettled = true;
      for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
        if (r->kind != kRacerComputer) continue;
        RiderSeen& s = seen.riders[r->slot];
        if (r->finished != 0 && s.finishedAt < 0.0f) s.finishedAt = r->lastGateTime;
        lines.takeOnce();
        s.way.observe(r, gGameClock, lines);
        if (r->finished == 0 || !s.way.settled(gGameClock)) allSettled = false;
        for (GameObject* o = r->next; o != nullptr; o = o->next) {
          const std::pair<int, int> pair{r->slot, o->slot};
          if (flatDistance(bodyOf(r)->position, bodyOf(o)->position) >= seen.hullWidth) {
            closeSince.erase(pair);
            continue;
          }
          const float since = closeSince.emplace(pair, gGameClock).first->second;
          if (gGameClock - since > seen.longestClose) {
            seen.longestClose = gGameClock - since;
            seen.closePair = std::to_string(pair.first) + " and " + std::to_string(pair.second) + " at (" +
                             std::to_string(static_cast<int>(bodyOf(r)->position.x)) + ", " +
                             std::to_string(static_cast<int>(bodyOf(r)->position.y)) + ")";
          }
        }
      }
      // Left on the grid, the local racer never finishes: the run ends once every rider has finished and
      // stands beside the course, out of the way, or when the last of them is overdue.
      if (!c.ride && (allSettled || gGameClock > latestAllowed + race_testing::kBesideTheCourse + race_testing::kStillFor + 1.0f)) gQuitGame = 1;
    };
    EXPECT_EQ(runRace(static_cast<uint32_t>(c.passesPerSecond) * 210u), 0);
    return seen;
  }

  void expectRaced(const RaceCase& c) {
    const RaceSeen seen = race(c);
    SCOPED_TRACE("each second: slot (x, y), next gate, b braking, f finished\n" + seen.trace);
    ASSERT_EQ(seen.riders.size(), static_cast<size_t>(c.riders)) << "the race reached GO";
    int checked = 0;
    for (const auto& [slot, r] : seen.riders) {
      SCOPED_TRACE("computer rider " + r.name + " in slot " + std::to_string(slot));
      EXPECT_GT(r.lap, 10.0f) << "a recorded lap";
      const float allowed = 2.0f * r.lap + 10.0f;
      EXPECT_GE(r.finishedAt, 0.0f) << "finished (the run ended at " << seen.clock << ")";
      EXPECT_LE(r.finishedAt, allowed);
      if (r.way.expectOutOfTheWay()) ++checked;
    }
    race_testing::expectCheckedBeside(checked, c.checkedBeside);
    EXPECT_GT(seen.hullWidth, 50.0f);
    EXPECT_LE(seen.longestClose, kCloseLongest) << "sleds " << seen.closePair;
    // At GO the arrow points along the course: toward the racer's next gate, the first it must pass.
    EXPECT_TRUE(seen.arrowShown);
    EXPECT_EQ(seen.nextGateAtGo, 0);
    EXPECT_LT(seen.arrowOff, kPi / 4.0f) << "radians off the way to the first gate";
    if (!c.ride) return;
    // The results table: every racer with a race time.
    ASSERT_EQ(seen.results.size(), static_cast<size_t>(c.riders + 1)) << seen.endState;
    for (const std::string& line : seen.results) {
      ASSERT_GE(line.size(), 36u) << line;
      EXPECT_NE(line.substr(28, 8), "       -") << line;
    }
  }
};

TEST_F(ComputerRidersRace, ThreeRidersFinishPastThePlayerLeftOnTheGrid) { expectRaced({3, false, 30, 3}); }

TEST_F(ComputerRidersRace, SevenRidersFinishPastThePlayerLeftOnTheGrid) { expectRaced({7, false, 60, 7}); }

TEST_F(ComputerRidersRace, ThreeRidersPassTheRidingPlayerAndAllHaveTimes) { expectRaced({3, true, 30, 3}); }

TEST_F(ComputerRidersRace, SevenRidersPassTheRidingPlayerAndAllHaveTimes) { expectRaced({7, true, 30, 7}); }

}  // namespace
