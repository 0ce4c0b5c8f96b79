// A whole single-race session through the real program writes no engine error: the rider is thrown
// off on the snow ramp, lies and is put back; the R key puts the sled back; the V key goes round the
// views; the in-race menu's RESTART starts the race again; the leave question's YES goes back to the
// menus, where the player page shows the display sled of another model; a second race is started
// there and left the same way, the player page again, and the program quits. Standard error is read
// back for the engine's error lines ("QARV"), and the run must end with 0 and no message box (the
// tests' message boxes are recorded rather than written to standard error).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu_frame.h"
#include "game/frontend/menu_scene.h"
#include "game/frontend/game_setup_menu.h"
#include "game/frontend/menu_state.h"
#include "game/settings/game_settings.h"
#include "game/settings/sled_model_number.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "platform/input.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"

namespace {
namespace session_race {

using race_testing::bodyOf;
using race_testing::kAccelerateKey;
using race_testing::gScript;
using race_testing::kPass;
using race_testing::startTrainingRace;
using race_testing::tap;
namespace scan = platform::scan;

constexpr int kRestartKey = 19;  // the default bindings of "back on track" and "change view"
constexpr int kViewKey = 47;

// Standard error into a file for the object's life.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(std::string path) : path_(std::move(path)) {
    std::fflush(stderr);
    saved_ = dup(2);
    const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file >= 0) {
      dup2(file, 2);
      close(file);
    }
  }
  ~CapturedStandardError() { restore(); }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;
  // Puts standard error back; what was written to it.
  std::string restore() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, 2);
      close(saved_);
      saved_ = -1;
    }
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string path_;
  int saved_ = -1;
};

// The steps of the session: each waits for its state (a guard of passes against a hang), then acts.
struct Step {
  std::string name;
  std::function<bool()> ready;
  std::function<void()> act;
};

bool racing() { return gRaceRunning && !gMenuActive && gRace.preStart == 0 && gCurrentDialog == nullptr; }
bool inRaceMenu() { return gRaceRunning && gMenuActive && gGameScreen == 35 && gCurrentDialog == nullptr; }
bool leaveQuestion() { return gCurrentDialog != nullptr && gCurrentDialog->kind == kDialogLeaveRace; }
bool backInMenus() { return !gRaceRunning && gMenuActive; }
FSMRider* localRider() { return gLocalPlayer != nullptr ? gLocalPlayer->rider->stateMachine : nullptr; }

using SessionRace = race_testing::RaceProgram;

TEST_F(SessionRace, ACrashPutBacksViewsRestartLeavingAndASecondRaceWriteNoEngineError) {
  useSmallestScreen();
  drawWithoutPixelWork();
  std::vector<Step> steps;
  // A key goes down now and up a few passes later.
  std::vector<std::pair<uint32_t, int>> releases;
  uint32_t now = 0;
  auto press = [&](int key) {
    tap(key, true);
    releases.push_back({now + 3, key});
  };
  auto startRace = [&] {
    EXPECT_TRUE(startTrainingRace(4, 3));
    platform::advanceClock(59.0);  // to the countdown
  };
  // Each key is let go before the next goes down: a second Enter pressed while LEAVE RACE's Enter is still
  // held is no press at all (the keyboard's own repeat).
  auto leaveRace = [&](const std::string& which) {
    steps.push_back({which + ": Escape opens the in-race menu", racing, [&] { press(scan::kEscape); }});
    steps.push_back({which + ": LEAVE RACE",
                     [&releases] { return releases.empty() && inRaceMenu() && gInRaceMenuRow == 0; },
                     [&] { press(scan::kEnter); }});
    steps.push_back({which + ": the leave question's YES", [&releases] { return releases.empty() && leaveQuestion(); },
                     [&] { press(scan::kUp); }});
    steps.push_back({which + ": YES taken",
                     [&releases] { return releases.empty() && leaveQuestion() && gDialogRows[kDialogLeaveRace] == 0; },
                     [&] { press(scan::kEnter); }});
    steps.push_back({which + ": back in the menus", backInMenus, [] {}});
  };
  // The player page as the main menu's PLAYER opens it, after the tuning's model row took another model:
  // the display sled is made again.
  auto playerPageWithAnotherModel = [&](const std::string& when) {
    steps.push_back({"the player page with another model " + when, backInMenus, [] {
                       setPlayerFields(gGameSettings.player_name, gGameSettings.player_password);
                       gSledModelNumber = gSledModelNumber % 3 + 1;
                       gGameScreen = 7;
                       gGameSubPage = 1;
                       gGameRow = -1;
                     }});
    steps.push_back({"the display sled made again " + when, [] { return gMenuSceneModel == gSledModelNumber; },
                     [] {}});
  };
  float restartedAt = 0.0f;
  bool sawMinusClock = false;
  steps.push_back({"the race loads", [] { return true; }, startRace});
  steps.push_back({"the clock runs", [] { return gGameClock >= 0.0f && racing(); },
                   [] { tap(kAccelerateKey, true); }});
  steps.push_back({"on the snow ramp",
                   [] {
                     GameObject* me = gLocalPlayer;
                     me->controls.throttle = 1.0f;
                     return gGameClock > 1.3f && me->sim.trackContact != 0 && bodyOf(me)->position.y > 8700.0f;
                   },
                   [] {
                     // Driven into the ramp: the next frame stops the sled far beyond what the rider holds.
                     bodyOf(gLocalPlayer)->velocity.z = -15000.0f;
                     tap(kAccelerateKey, false);
                     gLocalPlayer->controls.throttle = 0.0f;
                   }});
  steps.push_back({"thrown off", [] { return localRider()->isInStates6to9(); }, [] {}});
  steps.push_back({"put back", [] { return localRider()->isState9(); }, [] {}});
  steps.push_back({"riding again", [] { return localRider()->GetState() == 1 && racing(); },
                   [&] { press(kRestartKey); }});
  steps.push_back({"R taken", [&releases] { return releases.empty() && racing(); }, [] {}});
  for (int v = 0; v < 6; ++v) {
    steps.push_back({"view " + std::to_string(v), [&releases] { return releases.empty() && racing(); },
                     [&] { press(kViewKey); }});
  }
  steps.push_back({"Escape opens the in-race menu", [&releases] { return releases.empty() && racing(); },
                   [&] { press(scan::kEscape); }});
  steps.push_back({"the menu's first row", [&releases] { return releases.empty() && inRaceMenu(); },
                   [&] { press(scan::kDown); }});
  steps.push_back({"the menu's second row", [&releases] { return releases.empty() && gInRaceMenuRow == 1; },
                   [&] { press(scan::kDown); }});
  steps.push_back({"RESTART", [&releases] { return releases.empty() && gInRaceMenuRow == 2; },
                   [&] { press(scan::kEnter); }});
  steps.push_back({"the race starts again", [&] { return !gMenuActive && gGameClock < 0.0f; },
                   [&] { sawMinusClock = true; }});
  steps.push_back({"racing again", [] { return racing() && gGameClock > 0.0f; },
                   [&] {
                     restartedAt = gGameClock;
                     tap(kAccelerateKey, true);
                   }});
  steps.push_back({"a few seconds of the restarted race", [&] { return gGameClock > restartedAt + 3.0f; },
                   [] { tap(kAccelerateKey, false); }});
  leaveRace("the first race");
  playerPageWithAnotherModel("after the first race");
  steps.push_back({"a second of the menus", [&, since = uint32_t{0}]() mutable {
                     if (since == 0) since = now;
                     return now > since + 30;
                   },
                   startRace});
  steps.push_back({"the second race runs", [] { return racing() && gGameClock > 3.0f; }, [] {}});
  leaveRace("the second race");
  playerPageWithAnotherModel("after the second race");
  steps.push_back({"a second of the menus again", [&, since = uint32_t{0}]() mutable {
                     if (since == 0) since = now;
                     return now > since + 30;
                   },
                   [] { gQuitGame = 1; }});

  size_t next = 0;
  constexpr uint32_t kGuard = 30 * 600;  // passes: a guard against a hang only
  gScript = [&](uint32_t pass) {
    now = pass;
    platform::advanceClock(kPass);
    for (auto it = releases.begin(); it != releases.end();) {
      if (pass >= it->first) {
        tap(it->second, false);
        it = releases.erase(it);
      } else {
        ++it;
      }
    }
    if (next < steps.size() && steps[next].ready()) {
      steps[next].act();
      ++next;
    }
    if (pass > kGuard) {
      ADD_FAILURE() << "the session stopped at \"" << (next < steps.size() ? steps[next].name : "its end") << "\"";
      gQuitGame = 1;
    }
  };
  CapturedStandardError standardError(root_ + "/stderr.txt");
  const int code = runRace(kGuard + 10);
  const std::string written = standardError.restore();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(next, steps.size()) << "the session stopped at \"" << (next < steps.size() ? steps[next].name : "") << "\"";
  EXPECT_TRUE(sawMinusClock) << "RESTART did not start the race again";
  std::istringstream lines(written);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.find("QARV"), std::string::npos) << line;
  }
  for (const program_test::Box& box : boxes_) ADD_FAILURE() << "message box: [" << box.title << "] " << box.text;
}

}  // namespace session_race
}  // namespace
