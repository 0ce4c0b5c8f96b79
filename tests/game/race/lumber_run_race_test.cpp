// One-lap single races on Lumber Run through the real program, the local racer on the test autopilot:
// at 1/30-s passes under the OpenGL renderer with three computer riders on their recorded laps, the
// autopilot setting off once they are under way (a single race is over 5 s after the local racer's
// finish, so it finishes last), and at 1/120-s passes under the software renderer alone. Every racer
// passes the venue's gates in order and finishes. Once over the line the local racer's sled is put to
// coast across the next lap's first gate before the race ends: a finished racer's run-out posts no
// gate event (it used to post one on every pass its sled stood across that gate). A computer rider's
// sled leaves the racing line past the start/finish line, out of the other sleds' way, rides on through
// the lumber yard's passage and stands beside the way within a few seconds of its finish, where it
// stays. A frame soon after
// the start is kept as screenshots/lumber_run_<renderer>.png; the view then clears to the venue's night
// sky and fogs into its dark, and the scenery above the map and left of the panel reads dark under both
// renderers (its mean brightness between 60 and 135 of 255, so within a ratio of 2.25 of each other;
// the software renderer's lit faces turned toward white gave 157, a grey day). In that frame the snow
// prints behind the sleds lie on the snow, none raised off it (they were lifted toward a camera looking
// down, up to 100 units, and stood as a white sheet over the back of the local sled), and where the
// frame shows them at most a fifth come out near white (the moonlit snow reads about 150 of 255; the
// daylight print pictures at full glow drew a light quad across the sled's way).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "engine/scene/instance.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/shape.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_state.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/sim/physical_object.h"
#include "game/shell/engine_setup.h"
#include "game/world/checkpoints.h"
#include "game/world/terrain.h"
#include "game/world/track_marks.h"
#include "platform/clock.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/menu_harness.h"
#include "tests/game/support/race_autopilot.h"

namespace {

using race_testing::gScript;

struct LapSpec {
  double pass;           // seconds of the manual clock a pass
  bool software;         // the software renderer (else OpenGL)
  int32_t racers;        // the local racer and the computer riders
  int32_t difficulty;    // the computer riders' level
  float localStart;      // the race clock at which the autopilot sets off
  const char* shot;      // the kept frame's name
};

struct RacerRun {
  int32_t kind = -1;
  std::vector<int32_t> gates;  // gate events, in order
  uint8_t finished = 0;
  float finishTime = 0.0f;
  float x = 0.0f, y = 0.0f;  // where it was last seen
  int16_t nextGate = 0;
  race_testing::InTheWay way;
};

struct LapRun {
  std::map<int32_t, RacerRun> racers;  // by slot
  int32_t localSlot = -1;
  int32_t gateCount = 0;
  bool ended = false;       // the race end returned to the menus
  bool shotKept = false;
  bool runOutPastFirstGate = false;  // the finished local racer's sled went on through gate 0's line
  // The view's clear colour and the fog colour when the frame was kept.
  uint8_t clear[3] = {}, fog[3] = {};
  double sceneryBrightness = -1.0;  // the kept frame's mean brightness above the map, left of the panel
  // The snow prints when the frame was kept: how far a shown print's corner stood off its ground (the
  // terrain 10 below the print), and the prints whose middle the frame shows, with how many of them
  // came out near white (brighter than 185 of 255; the moonlit snow reads about 150).
  float printOffTheSnow = 0.0f;
  int printsShown = 0, printsSeen = 0, printsNearWhite = 0;
};

// The brightness of a pixel, 0 to 255.
double brightness(const menu_testing::Frame& frame, int x, int y) {
  const auto p = frame.at(x, y);
  return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
}

// Whether the HUD leaves the pixel of the smallest screen's frame to the race's view: below the names'
// line, off the panel (top right), the map (bottom left) and the gauges (bottom right); the prints
// behind the local sled show between the map and the gauges.
bool outsideTheHud(const menu_testing::Frame& frame, int x, int y) {
  const bool panel = x >= frame.width - 265 && y < 256;
  const bool map = x < 266 && y >= frame.height - 217;
  const bool gauges = x >= 340 && y >= frame.height - 137;
  return y >= 24 && y < frame.height && x >= 0 && x < frame.width && !panel && !map && !gauges;
}

// Every racer's shown snow prints: each corner's height over its ground, and each print's middle where
// the frame shows the race's view, near white or not.
void lookAtThePrints(const menu_testing::Frame& frame, LapRun& seen) {
  if (gTrackSystem == nullptr) return;
  for (int32_t i = 0; i < gTrackSystem->sourceCount; ++i) {
    const TrackSource& source = gTrackSystem->sources[i];
    if (source.marks == nullptr) continue;
    for (int32_t m = 0; m < kTrackMarksPerSource; ++m) {
      const qv_Instance& mark = source.marks[m];
      if ((mark.flags & kInstanceActive) == 0 || mark.shape == nullptr || mark.shape->dots == nullptr) continue;
      ++seen.printsShown;
      float middle[3] = {0.0f, 0.0f, 0.0f};
      for (int c = 0; c < 4; ++c) {
        const qv_Dot& d = mark.shape->dots[c];
        const float x = mark.pos.x + d.x, y = mark.pos.y + d.y, z = mark.pos.z + d.z;
        seen.printOffTheSnow = std::max(seen.printOffTheSnow, std::fabs(z - (terrainHeightAt(x, y) + 10.0f)));
        middle[0] += x / 4.0f, middle[1] += y / 4.0f, middle[2] += z / 4.0f;
      }
      if (!qv_ProjDot(&gGameViewPort, middle)) continue;
      const int px = static_cast<int>(middle[0]), py = static_cast<int>(middle[1]);
      if (!outsideTheHud(frame, px, py)) continue;
      ++seen.printsSeen;
      if (brightness(frame, px, py) > 185.0) ++seen.printsNearWhite;
    }
  }
}

class LumberRunRace : public race_testing::RaceProgram {
 protected:
  LapRun run(const LapSpec& spec);
};

LapRun LumberRunRace::run(const LapSpec& spec) {
  {
    std::ofstream config(root_ + "/config.cfg");
    config << program_test::kSmallestScreen << (spec.software ? "renderer 1\ndepth 16\n" : "");
  }
  // The software renderer's frame is kept from its own memory frame (platform::readPresentedFrame): the
  // GL driver only scales that frame onto the window, and no pixel of the window is read.
  if (spec.software) drawWithoutPixelWork();
  const uint32_t limit = static_cast<uint32_t>(150.0 / spec.pass);  // two and a half minutes of race time
  LapRun seen;
  race_testing::RaceAutopilot autopilot;
  uint32_t startPass = 0;
  int32_t performed = 0;
  bool finishedBefore = false;
  race_testing::RacingLines lines;
  gScript = [&](uint32_t pass) {
    if (startPass == 0) {
      gGameSettings.training_difficulty = spec.difficulty;
      if (!race_testing::startTrainingRace(spec.racers, 1, "Lumber Run")) {
        ADD_FAILURE() << "race start";
        gQuitGame = 1;
        return;
      }
      startPass = pass;
      seen.gateCount = gCheckPointList != nullptr ? gCheckPointList->getCount() : 0;
      platform::advanceClock(59.0);  // on to the countdown
      return;
    }
    if (gRaceRunning == 0 || gLocalPlayer == nullptr || pass - startPass > limit) {
      seen.ended = gRaceRunning == 0;
      autopilot.release();
      gQuitGame = 1;
      return;
    }
    // The gate events performed since the last pass (newest first in the list), in order.
    std::vector<const GameEvent*> fresh;
    for (GameEventNode* n = gGameEventQueue.performed.head; n != nullptr && n->event->sequence >= performed; n = n->next) {
      fresh.push_back(n->event);
    }
    if (!fresh.empty()) performed = fresh.front()->sequence + 1;
    for (auto e = fresh.rbegin(); e != fresh.rend(); ++e) {
      if ((*e)->kind == 6) seen.racers[(*e)->target].gates.push_back(((*e)->value1 + 500) / 1000);
    }
    platform::advanceClock(spec.pass);
    seen.localSlot = gLocalPlayer->slot;
    for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
      RacerRun& s = seen.racers[r->slot];
      s.kind = r->kind;
      s.finished = r->finished;
      if (r->finished != 0) s.finishTime = r->lastGateTime;
      s.nextGate = r->nextGate;
      if (r->body != nullptr) s.x = r->body->position.x, s.y = r->body->position.y;
      if (r->kind == kRacerComputer && gGameClock >= 0.0f) {
        lines.takeOnce();
        s.way.observe(r, gGameClock, lines);
      }
    }
    if (!seen.shotKept && gGameClock >= 1.5f) {
      const menu_testing::Frame frame = menu_testing::presentedFrame();
      seen.shotKept = menu_testing::keepFrame(frame, spec.shot);
      double sum = 0.0;
      int count = 0;
      for (int y = 24; y < frame.height - 220; ++y) {
        for (int x = 0; x < frame.width - 275; ++x, ++count) sum += brightness(frame, x, y);
      }
      seen.sceneryBrightness = count > 0 ? sum / count : -1.0;
      lookAtThePrints(frame, seen);
      std::copy(gGameViewPort.backColor, gGameViewPort.backColor + 3, seen.clear);
      std::copy(gGameColorPort.backColor, gGameColorPort.backColor + 3, seen.fog);
    }
    if (gLocalPlayer->finished != 0) {
      autopilot.release();
      // A finished sled comes to rest within some 500 units, short of gate 0, which stands 900 past
      // the line on the start straight (it runs east, rising 0.012 a unit): once, it is put 250 short
      // of the gate's centre at 1000 units a second, to coast across the gate's line and stop beyond it.
      auto* body = race_testing::bodyOf(gLocalPlayer);
      Vector3 firstGate;
      gCheckPointList->getPosition(&firstGate, 0);
      if (!finishedBefore) {
        body->position.z += 0.012f * (firstGate.x - 250.0f - body->position.x) + 20.0f;
        body->position.x = firstGate.x - 250.0f;
        body->position.y = firstGate.y;
        body->velocity.x = 1000.0f;
        body->velocity.y = 0.0f;
      }
      finishedBefore = true;
      if (body->position.x > firstGate.x + 100.0f) seen.runOutPastFirstGate = true;
    } else if (gGameClock >= spec.localStart) {
      autopilot.step(gLocalPlayer);
    }
  };
  EXPECT_EQ(runRace(limit), 0);
  gScript = nullptr;
  return seen;
}

// The venue's night: its dark clear and fog colours in the race's view.
void expectTheNight(const LapRun& seen) {
  EXPECT_TRUE(seen.shotKept);
  EXPECT_EQ(std::vector<int>(seen.clear, seen.clear + 3), (std::vector<int>{10, 14, 34}));
  EXPECT_EQ(std::vector<int>(seen.fog, seen.fog + 3), (std::vector<int>{16, 22, 46}));
  EXPECT_GE(seen.sceneryBrightness, 60.0) << "the scenery is drawn";
  EXPECT_LE(seen.sceneryBrightness, 135.0) << "the scenery reads as night";
  // The prints lie on the snow and read as prints in it.
  EXPECT_GT(seen.printsShown, 0);
  EXPECT_LT(seen.printOffTheSnow, 2.0f) << "a snow print stands off the snow";
  EXPECT_GE(seen.printsSeen, 3) << "too few prints in the frame to judge";
  // A few may lie under a lamp's glow or the snow spray; the daylight prints at full glow made a third
  // to a half of them near white.
  EXPECT_LE(seen.printsNearWhite * 5, seen.printsSeen) << seen.printsNearWhite << " of " << seen.printsSeen
                                                       << " prints in the frame are near white";
}

void expectEveryRacerFinishedTheLap(const LapRun& seen, int computersExpected, int checkedBeside) {
  EXPECT_TRUE(seen.ended) << "no race end";
  ASSERT_EQ(seen.gateCount, 14);
  std::vector<int32_t> lap;
  for (int32_t g = 0; g < seen.gateCount; ++g) lap.push_back(g);
  int computers = 0;
  int checked = 0;
  for (const auto& [slot, racer] : seen.racers) {
    const bool local = slot == seen.localSlot;
    computers += racer.kind == kRacerComputer ? 1 : 0;
    EXPECT_TRUE(local || racer.kind == kRacerComputer) << "slot " << slot;
    // The lap's gates in order, and none after the finish.
    EXPECT_EQ(racer.gates, lap) << (local ? "the local racer" : "computer rider") << " in slot " << slot;
    EXPECT_EQ(racer.finished, 1) << (local ? "the local racer" : "computer rider") << " in slot " << slot
                                 << ", last seen at " << racer.x << ", " << racer.y << " before gate " << racer.nextGate;
    if (!local) {
      SCOPED_TRACE("computer rider in slot " + std::to_string(slot));
      if (racer.way.expectOutOfTheWay()) ++checked;
    }
  }
  EXPECT_EQ(computers, computersExpected);
  if (computersExpected > 0) race_testing::expectCheckedBeside(checked, checkedBeside);
  EXPECT_TRUE(seen.runOutPastFirstGate) << "the local racer's run-out did not reach the next lap's first gate";
}

TEST_F(LumberRunRace, ThreeComputerRidersAndTheAutopilotFinishALapAt30PassesASecondUnderOpenGL) {
  const LapRun seen = run({1.0 / 30.0, false, 4, 4, 14.0f, "lumber_run_opengl"});
  expectEveryRacerFinishedTheLap(seen, 3, 3);
  expectTheNight(seen);
}

TEST_F(LumberRunRace, TheAutopilotFinishesALapAt120PassesASecondUnderTheSoftwareRenderer) {
  const LapRun seen = run({1.0 / 120.0, true, 1, 2, 0.0f, "lumber_run_software"});
  expectEveryRacerFinishedTheLap(seen, 0, 0);
  expectTheNight(seen);
}

}  // namespace
