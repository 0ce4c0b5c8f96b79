// Computer riders seen by the camera in a single race through the real program (drawn by the OpenGL
// renderer): three opponents start on the grid beside the local racer, so from GO on each is drawn near
// another racer and simulated in full. They must leave the grid on their recorded runs while they are
// seen, whether the local racer stays on the grid (the camera behind it looks at the grid) or rides
// along beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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
  float worstLag = 0.0f;    // the farthest its body fell from its run's state in such frames, from 1 s on
  Vector3 end;             // its body 10 s after GO
};

class OpponentsInViewRace : public race_testing::RaceProgram {
 protected:
  // Runs the race to 10 s after GO, the local racer idle or on the autopilot, and tracks every
  // computer rider.
  std::map<int, OpponentTrack> watch(bool ride) {
    useSmallestScreen();
    std::map<int, OpponentTrack> tracks;
    uint32_t loadPass = 0;
    bool go = false;
    race_testing::AutopilotSettings slow;
    slow.cruiseSpeed = 1200.0f;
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
      if (ride) autopilot.step(gLocalPlayer);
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
          if (gGameClock > 1.0f) t.worstLag = std::fmax(t.worstLag, flatDistance(p, r->sim.targetPosition));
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

// Each computer rider is seen simulated in full on its way, covers ground then, keeps near its run's
// state, and 10 s after GO is well off the grid and nearer the gate it was heading for (or past it).
void expectOpponentsRaced(const std::map<int, OpponentTrack>& tracks) {
  EXPECT_EQ(tracks.size(), 3u);
  for (const auto& [slot, t] : tracks) {
    SCOPED_TRACE("computer rider in slot " + std::to_string(slot));
    std::printf("DIAG slot %d frames %d travel %.0f lag %.0f off %.0f gate %.0f -> %.0f\n", slot, t.seenFrames, t.seenTravel, t.worstLag, flatDistance(t.end, t.grid), flatDistance(t.grid, t.gate), flatDistance(t.end, t.gate));
    EXPECT_GT(t.seenFrames, 15) << "seen near another racer";
    EXPECT_GT(t.seenTravel, 800.0f) << "moved while seen";
    EXPECT_LT(t.worstLag, 600.0f) << "kept near its recorded run while seen";
    EXPECT_GT(flatDistance(t.end, t.grid), 3000.0f) << "left the grid";
    EXPECT_LT(flatDistance(t.end, t.gate), flatDistance(t.grid, t.gate)) << "on its way to the first gate";
  }
}

TEST_F(OpponentsInViewRace, TheyLeaveTheGridWhileTheIdlePlayersCameraWatches) {
  expectOpponentsRaced(watch(false));
}

TEST_F(OpponentsInViewRace, TheyLeaveTheGridBesideARidingPlayer) { expectOpponentsRaced(watch(true)); }

}  // namespace
