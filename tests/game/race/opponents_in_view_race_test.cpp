// Computer riders seen by the camera in a single race through the real program (drawn by the OpenGL
// renderer): three opponents start on the grid beside the local racer, so from GO on each is drawn near
// another racer and simulated in full. They must leave the grid on their recorded runs while they are
// seen, whether the local racer stays on the grid (the camera behind it looks at the grid) or rides
// along beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/base/game_clock.h"
#include "game/racer/game_object.h"
#include "game/world/checkpoints.h"
#include "platform/clock.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"

namespace {

using race_testing::bodyOf;
using race_testing::gScript;
using race_testing::kPass;
using race_testing::startTrainingRace;

constexpr float kWatched = 10.0f;  // seconds after GO

float flatDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// What one computer rider did in the first seconds after GO.
struct OpponentTrack {
  Vector3 grid;            // its body at GO
  Vector3 gate;            // the gate it was to pass next at GO
  Vector3 last;            // its body at the pass before
  float seenTravel = 0.0f;  // ground covered in frames it was drawn and simulated in full
  int seenFrames = 0;       // such frames
  Vector3 end;             // its body 10 s after GO
};

class OpponentsInViewRace : public race_testing::RaceProgram {
 protected:
  // Runs the race to 10 s after GO, the local racer idle or on the autopilot, and tracks every
  // computer rider.
  std::map<int, OpponentTrack> watch(bool ride) {
    useSmallestScreen();
    drawWithoutPixelWork();
    std::map<int, OpponentTrack> tracks;
    uint32_t loadPass = 0;
    bool go = false;
    // Riding, the local racer sets off a second after GO and slower than they ride, so that they pass
    // it and ride on in its camera's view.
    race_testing::AutopilotSettings slow;
    slow.cruiseSpeed = 700.0f;
    slow.lookAhead = 900.0f;
    race_testing::RaceAutopilot autopilot(slow);
    gScript = [&](uint32_t pass) {
      platform::advanceClock(kPass);
      if (loadPass == 0) {
        ASSERT_TRUE(startTrainingRace(4, 1));
        loadPass = pass;
        platform::advanceClock(59.0);  // to the countdown
        return;
      }
      if (pass - loadPass > 1200) gQuitGame = 1;  // a guard only: the race clock ends the run
      if (gGameClock < 0.0f) return;
      if (ride && gGameClock >= 1.0f) autopilot.step(gLocalPlayer);
      for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
        if (r->kind != kRacerComputer || r->body == nullptr) continue;
        const Vector3 p = bodyOf(r)->position;
        if (!go) {
          OpponentTrack t;
          t.grid = t.last = p;
          gCheckPointList->getPosition(&t.gate, r->nextGate);
          tracks[r->slot] = t;
          continue;
        }
        OpponentTrack& t = tracks[r->slot];
        if (r->drawnThisFrame != 0 && r->sim.fullSimulation != 0) {
          t.seenTravel += flatDistance(p, t.last);
          ++t.seenFrames;
        }
        t.last = t.end = p;
      }
      go = true;
      if (gGameClock >= kWatched) {
        autopilot.release();
        gQuitGame = 1;
      }
    };
    EXPECT_EQ(runRace(1300), 0);
    EXPECT_GE(gGameClock, kWatched) << "the race ran 10 s past GO";
    return tracks;
  }
};

// How far the rider came along the way from its grid place to the gate it was heading for.
float alongWay(const OpponentTrack& t) {
  const float wx = t.gate.x - t.grid.x, wy = t.gate.y - t.grid.y;
  const float length = std::hypot(wx, wy);
  return length > 0.0f ? ((t.end.x - t.grid.x) * wx + (t.end.y - t.grid.y) * wy) / length : 0.0f;
}

// Each computer rider is seen simulated in full and covers ground then, and 10 s after GO it is off
// the grid, on the way toward the gate it was heading for or past it. (A rider whose look-ahead finds
// the local sled in its way is held back by design: it still moves, only slower.)
void expectOpponentsRaced(const std::map<int, OpponentTrack>& tracks) {
  EXPECT_EQ(tracks.size(), 3u);
  for (const auto& [slot, t] : tracks) {
    SCOPED_TRACE("computer rider in slot " + std::to_string(slot));
    EXPECT_GT(t.seenFrames, 15) << "seen near another racer";
    EXPECT_GT(t.seenTravel, 150.0f) << "moved while seen";
    EXPECT_GT(flatDistance(t.end, t.grid), 400.0f) << "left the grid";
    EXPECT_GT(alongWay(t), 300.0f) << "on its way to the first gate";
  }
}

TEST_F(OpponentsInViewRace, TheyLeaveTheGridWhileTheIdlePlayersCameraWatches) {
  expectOpponentsRaced(watch(false));
}

TEST_F(OpponentsInViewRace, TheyLeaveTheGridBesideARidingPlayer) { expectOpponentsRaced(watch(true)); }

}  // namespace
