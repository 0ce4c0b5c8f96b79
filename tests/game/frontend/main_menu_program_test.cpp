// The main menu on the real program through the menu harness: its nine buttons on screen (kept as a
// picture), a click on single race opens the single-play page, Escape there comes back, and Escape
// on the main menu opens the quit page; the pages not built yet let Escape out; a dedicated host
// moves on to the host page.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/frontend/config_terminal.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/menu.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/single_play_menu.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/race_lap_count.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "game/sim/sim_hooks.h"
#include "tests/game/support/menu_harness.h"
#include "tests/support/network_confinement.h"

namespace {

using menu_testing::MenuProgram;
using menu_testing::MenuScript;
namespace scan = platform::scan;

using MainMenuProgram = MenuProgram;

OverlayButton* mainButton(uint16_t key) {
  return gMainMenu != nullptr ? dynamic_cast<OverlayButton*>(gMainMenu->findPage(0)->findControl(key)) : nullptr;
}

// Moves the pointer over the middle of main button `key`.
void pointAt(MenuScript& s, uint16_t key) {
  s.then([key] {
    OverlayButton* b = mainButton(key);
    ASSERT_NE(b, nullptr);
    platform::input_testing::pushMouseMotion(b->x + b->width / 2 - gMenuPointer.x, b->y + b->height / 2 - gMenuPointer.y);
  }, 1).wait(1);
}

TEST_F(MainMenuProgram, NineButtonsThenSingleRaceAndBack) {
  MenuScript s;
  s.wait(3).check([] {
    ASSERT_EQ(gGameScreen, 1);
    for (uint16_t k = 0; k < 9; ++k) {
      OverlayButton* b = mainButton(k);
      ASSERT_NE(b, nullptr) << k;
      EXPECT_TRUE(menu_testing::overlayShown(gMenuOverlayPort, b->overlayIndex)) << k;
      EXPECT_GE(b->firstTexture, 0) << "button " << k << " has its sample picture";
      EXPECT_EQ(b->y - mainButton(0)->y, 32 * k);
    }
    // The buttons' own entries stay above the numbered sprites (the highest is the lock mark, 273).
    EXPECT_GT(gMenuOverlayPort.capacity - overlaySpritesHandedOut(), 273);
    const menu_testing::Frame frame = menu_testing::presentedFrame();
    EXPECT_TRUE(menu_testing::keepFrame(frame, "main_menu"));
    // Each button is a blue plate with a light frame.
    for (uint16_t k = 0; k < 9; ++k) {
      const OverlayButton* b = mainButton(k);
      const auto fill = frame.at(b->x + 6, b->y + 16);
      EXPECT_GT(fill.b, fill.r + 30) << "button " << k;
      const auto edge = frame.at(b->x, b->y + 16);
      EXPECT_GT(edge.r + edge.g + edge.b, 500) << "button " << k;
    }
  });
  pointAt(s, 1);
  s.check([] { EXPECT_EQ(mainButton(1)->highlight, 1); });
  s.click().wait(2).check([] {
    EXPECT_EQ(gGameScreen, 28);
    ASSERT_NE(singlePlayTerminal(), nullptr);
    EXPECT_EQ(singlePlayTerminal()->filled, 1);
    EXPECT_STREQ(gGameSettings.training_venue, "Bear Junction");
    EXPECT_EQ(singlePlayPage()->findControl(kSinglePlayStart)->visible, 1) << "Bear Junction is open to a new player";
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "single_play_menu"));
  });
  s.press(scan::kEscape).wait(1).check([] { EXPECT_EQ(gGameScreen, 1); });
  s.press(scan::kEscape).wait(1).check([] { EXPECT_EQ(gGameScreen, 15); });
  EXPECT_EQ(runMenus(s), 0);
}

// Moves the pointer to a control of the single-play page (a point `dx`, `dy` from its corner).
void pointAtSinglePlay(MenuScript& s, uint16_t key, int dx, int dy) {
  s.then([key, dx, dy] {
    AbstractControl* c = singlePlayPage()->findControl(key);
    ASSERT_NE(c, nullptr);
    platform::input_testing::pushMouseMotion(c->x + dx - gMenuPointer.x, c->y + dy - gMenuPointer.y);
  }, 1).wait(1);
}

// A click on the laps row steps it and the page takes the new count, as the Left and Right keys do;
// start races the chosen venue.
TEST_F(MainMenuProgram, SinglePlayRowsByMouseAndTheStartButton) {
  MenuScript s;
  static int32_t laps = 0;
  s.wait(3);
  pointAt(s, 1);
  static int32_t before = 0;
  s.click().wait(2).check([] {
    ASSERT_EQ(gGameScreen, 28);
    before = gGameSettings.training_laplimit;
  });
  // The laps row is the terminal's second line.
  pointAtSinglePlay(s, kSinglePlayTerminal, 40, 6 + 16 + 4);
  s.click().wait(1).check([] {
    const ConfigOption* row = singlePlayTerminal()->FindOption(kRowDuration);
    laps = lapCountFromText(row->SelectedText());
    EXPECT_NE(laps, before) << "the click stepped the row";
    EXPECT_EQ(gGameSettings.training_laplimit, laps);
    EXPECT_EQ(gTrainingRaceParams.laps, laps);
  });
  // The Left and Right keys step the row under the pointer as well, each press one choice, and the
  // page takes each count over (the keys once did nothing on this page).
  struct KeyStep {
    int scanCode;
    int32_t expected;
  };
  static const KeyStep steps[] = {{scan::kRight, 5}, {scan::kRight, 9}, {scan::kRight, 1}, {scan::kLeft, 9},
                                  {scan::kLeft, 5}, {scan::kLeft, 3}};
  s.check([] { ASSERT_EQ(laps, 3) << "the steps below start from the click's 3 laps"; });
  for (const KeyStep& step : steps) {
    s.press(step.scanCode).wait(1).check([&step] {
      EXPECT_EQ(lapCountFromText(singlePlayTerminal()->FindOption(kRowDuration)->SelectedText()), step.expected);
      EXPECT_EQ(gGameSettings.training_laplimit, step.expected);
      EXPECT_EQ(gTrainingRaceParams.laps, step.expected);
    });
  }
  pointAtSinglePlay(s, kSinglePlayStart, 75, 20);
  s.click().wait(2).check([] {
    EXPECT_EQ(gRaceRunning, 1);
    EXPECT_EQ(gMenuActive, 0);
    EXPECT_EQ(gReplayRecording, 1);
    EXPECT_STREQ(gCurrentRaceParams.venue, "Bear Junction");
    EXPECT_EQ(gRaceLapCount, laps);
  });
  EXPECT_EQ(runMenus(s), 0);
}

// A quick click (the button down and up between two polls of the mouse) acts once: on the main menu it
// opens the single-play page with one confirm sound, and on the laps row it steps one choice.
TEST_F(MainMenuProgram, AQuickClickWithinOnePassActsOnce) {
  MenuScript s;
  static int32_t before = 0;
  s.wait(3);
  pointAt(s, 1);
  s.check([] { menu_testing::soundsPlayed().clear(); });
  s.tap().wait(1).check([] {
    EXPECT_EQ(gGameScreen, 28);
    EXPECT_EQ(std::count(menu_testing::soundsPlayed().begin(), menu_testing::soundsPlayed().end(), 6), 1);
    before = gGameSettings.training_laplimit;
  });
  pointAtSinglePlay(s, kSinglePlayTerminal, 40, 6 + 16 + 4);
  s.tap().wait(2).check([] {
    const int32_t order[] = {1, 3, 5, 9};
    const int32_t* at = std::find(std::begin(order), std::end(order), before);
    ASSERT_NE(at, std::end(order)) << before;
    const int32_t next = at + 1 == std::end(order) ? order[0] : at[1];
    EXPECT_EQ(gGameSettings.training_laplimit, next) << "one step from " << before;
  });
  EXPECT_EQ(runMenus(s), 0);
}

// The single-play terminal's choices from the laps row on (the venue row is filled when the page opens).
std::vector<int16_t> singlePlayChoices() {
  std::vector<int16_t> choices;
  for (int16_t row = kRowDuration; row <= kRowDifficulty; ++row) {
    const ConfigOption* o = singlePlayTerminal() != nullptr ? singlePlayTerminal()->FindOption(row) : nullptr;
    choices.push_back(o != nullptr ? o->selected : int16_t{-1});
  }
  return choices;
}

// Quick clicks (down and up between two polls of the mouse) in frames shorter than the 30 ms between
// polls, through pages in a row: each click acts on one control of the page where it was pressed. The
// single race button lies over the single-play terminal's weather row, and single play's back button
// over nothing of the main menu.
TEST_F(MainMenuProgram, QuickClicksThroughPagesActOnlyWhereTheyWerePressed) {
  MenuScript s;
  static std::vector<int16_t> choices;
  static int32_t laps = 0;
  auto soundCount = [](int sound) {
    return std::count(menu_testing::soundsPlayed().begin(), menu_testing::soundsPlayed().end(), sound);
  };
  s.wait(3);
  pointAt(s, 1);
  s.frameSeconds(0.01).check([] {
    ASSERT_NE(singlePlayTerminal(), nullptr);
    choices = singlePlayChoices();
    const ConfigTerminal* t = singlePlayTerminal();
    EXPECT_TRUE(gMenuPointer.x > t->port.screenX && gMenuPointer.y > t->port.screenY &&
                gMenuPointer.y < t->port.screenY + t->port.height)
        << "the single race button lies over the single-play terminal";
    menu_testing::soundsPlayed().clear();
  });
  s.tap().wait(3).check([soundCount] {
    EXPECT_EQ(gGameScreen, 28);
    EXPECT_EQ(singlePlayChoices(), choices) << "no row of the single-play page stepped";
    EXPECT_EQ(soundCount(6), 1) << "one confirm sound";
    laps = gGameSettings.training_laplimit;
  });
  // The laps row steps once.
  pointAtSinglePlay(s, kSinglePlayTerminal, 40, 6 + 16 + 4);
  s.tap().wait(3).check([] {
    EXPECT_NE(gGameSettings.training_laplimit, laps);
    std::vector<int16_t> expected = choices;
    expected[0] = singlePlayTerminal()->FindOption(kRowDuration)->selected;
    EXPECT_EQ(singlePlayChoices(), expected) << "only the laps row stepped";
    EXPECT_NE(expected[0], choices[0]);
    choices = expected;
  });
  // Back to the main menu, and from there to single play again.
  pointAtSinglePlay(s, kSinglePlayBack, 75, 20);
  s.tap().wait(3).check([] {
    EXPECT_EQ(gGameScreen, 1);
    menu_testing::soundsPlayed().clear();
  });
  // A button class takes one click per 100 ms.
  s.wait(12);
  pointAt(s, 1);
  s.tap().wait(3).check([soundCount] {
    EXPECT_EQ(gGameScreen, 28);
    EXPECT_EQ(singlePlayChoices(), choices) << "no row of the single-play page stepped";
    EXPECT_EQ(soundCount(6), 1) << "one confirm sound";
  });
  s.frameSeconds(1.0 / 30.0);
  EXPECT_EQ(runMenus(s), 0);
}

// Clicks and holds on the laps row judged by when the button went down and up, not by the frames that
// read them: the button's events reach the input layer at the main loop's pump, as a real mouse's do,
// and a pass may run late. A click held 0.15 s (or one pass) whose release waits out a stalled pass of
// 0.3 s or 1 s steps the row once (the late frame once took the button, still read as down, for a hold
// and stepped it again); a button held a second steps it again every 0.3 s, also across a stalled pass;
// each of many clicks steps it once, however fast they come. At 30 and 120 passes a second.
TEST_F(MainMenuProgram, EachClickOnARowStepsOnceAlsoWhenAPassStallsAndAHeldButtonRepeats) {
  struct Hold {
    const char* what;
    double heldFor;   // seconds from the press to the release (0: the next pass)
    double stall;     // seconds of the pass in which the release waits for the pump (0: none)
    double stallAt;   // seconds after the press at which a stalled pass comes while the button is down (0: none)
    int clicks;       // presses, each with its release
    double between;   // seconds from one release to the next press
    int least, most;  // steps of the row
  };
  static const Hold holds[] = {
      {"a click of one pass, its release in a 0.3-s pass", 0.0, 0.3, 0.0, 1, 0.0, 1, 1},
      {"a click of one pass, its release in a 1-s pass", 0.0, 1.0, 0.0, 1, 0.0, 1, 1},
      {"a click held 0.15 s, its release in a 0.3-s pass", 0.15, 0.3, 0.0, 1, 0.0, 1, 1},
      {"a click held 0.15 s, its release in a 1-s pass", 0.15, 1.0, 0.0, 1, 0.0, 1, 1},
      {"a button held a second", 1.0, 0.0, 0.0, 1, 0.0, 3, 5},
      {"a button held across a 1-s pass, 2 s in all", 1.0, 0.0, 0.2, 1, 0.0, 3, 7},
      {"seven fast clicks", 0.0, 0.0, 0.0, 7, 0.05, 7, 7},
      {"three slow clicks", 0.1, 0.0, 0.0, 3, 0.6, 3, 3},
  };
  for (const double frame : {1.0 / 30.0, 1.0 / 120.0}) {
    SCOPED_TRACE(frame > 0.02 ? "30 passes a second" : "120 passes a second");
    MenuScript s;
    static int steps = 0;
    static int16_t last = -1;
    // Counts the row's steps seen since the last look.
    static const auto look = [] {
      const ConfigOption* row = singlePlayTerminal() != nullptr ? singlePlayTerminal()->FindOption(kRowDuration) : nullptr;
      if (row == nullptr) return;
      if (last >= 0 && row->selected != last) ++steps;
      last = row->selected;
    };
    const auto passes = [frame](double seconds) { return std::max(1, static_cast<int>(seconds / frame + 0.5)); };
    s.wait(3);
    pointAt(s, 1);
    s.click().wait(2).check([] { ASSERT_EQ(gGameScreen, 28); });
    pointAtSinglePlay(s, kSinglePlayTerminal, 40, 6 + 16 + 4);
    s.check([] { platform::input_testing::deliverAtPump(true); }).frameSeconds(frame);
    for (const Hold& h : holds) {
      s.check([] {
        last = -1;
        steps = 0;
        look();
      });
      for (int c = 0; c < h.clicks; ++c) {
        s.then([] { platform::input_testing::pushMouseButton(1, true); }, 1);
        const int down = h.heldFor > 0.0 ? passes(h.heldFor) : 1;
        const int stallPass = h.stallAt > 0.0 ? passes(h.stallAt) : -1;
        for (int p = 1; p < down; ++p) {
          if (p == stallPass) {
            s.frameSeconds(1.0).then(look, 1).frameSeconds(frame);
          } else {
            s.then(look, 1);
          }
        }
        // The release, then the pass in which it waits for the pump.
        if (h.stall > 0.0) s.frameSeconds(h.stall);
        s.then([] {
          look();
          platform::input_testing::pushMouseButton(1, false);
        }, 1);
        s.frameSeconds(frame);
        for (int p = 0; p < passes(h.between); ++p) s.then(look, 1);
      }
      for (int p = 0; p < passes(0.45); ++p) s.then(look, 1);
      s.check([&h] {
        SCOPED_TRACE(h.what);
        EXPECT_GE(steps, h.least);
        EXPECT_LE(steps, h.most);
      });
    }
    s.check([] { platform::input_testing::deliverAtPump(false); }).frameSeconds(1.0 / 30.0);
    EXPECT_EQ(runMenus(s), 0);
  }
}

// The pages the main menu opens before they are built let Escape out.
TEST_F(MainMenuProgram, PagesNotBuiltYetLeaveOnEscape) {
  SKIP_WHEN_NETWORK_UNCONFINED();  // looks up a service's name
  MenuScript s;
  s.wait(3);
  for (uint16_t key : {uint16_t{4}, uint16_t{5}, uint16_t{6}, uint16_t{7}, uint16_t{0}, uint16_t{3}, uint16_t{2}}) {
    pointAt(s, key);
    s.click().wait(1).check([key] { EXPECT_NE(gGameScreen, 1) << key; });
    s.press(scan::kEscape).wait(1).check([key] { EXPECT_EQ(gGameScreen, 1) << key; });
  }
  EXPECT_EQ(runMenus(s), 0);
}

// A dedicated host never stays on the main page: it is on the host page after the first menu frame,
// and the host window's exit request ends the program from there (through the quit page). The style its
// operator chose in the window (as the console's "select style 1" does) is in its settings file then,
// and the window of the next start shows it.
TEST_F(MainMenuProgram, DedicatedHostGoesToTheHostPageAndItsWindowEndsIt) {
  MenuScript s;
  s.wait(3).check([] {
    EXPECT_EQ(gGameScreen, 19);
    ASSERT_TRUE(selectHostItem(kHostListStyle, 1));
    runHostCommand(kHostListStyle, HostCommandOrigin::Console);
    gHostWindowExitRequest = 1;
  });
  s.wait(4).check([] { ADD_FAILURE() << "the exit request did not end the game"; });
  EXPECT_EQ(runMenus(s, {"/reload", "/dedicatedserver"}), 0);
  EXPECT_EQ(gQuitGame, 1);
  gHostWindowExitRequest = 0;
  std::ifstream file(root_ + "/dedicated.cfg");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("\nhost_style 1.000000\n"), std::string::npos) << text.str();

  gGameSettings.host_style = 0;  // the next start reads it from the file
  MenuScript again;
  again.wait(3).check([] {
    const HostControl* style = findHostControl(kHostListStyle);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->selection, 1) << "the window's style after a restart";
    gHostWindowExitRequest = 1;
  });
  again.wait(4).check([] { ADD_FAILURE() << "the exit request did not end the game"; });
  EXPECT_EQ(runMenus(again, {"/reload", "/dedicatedserver"}), 0);
  gHostWindowExitRequest = 0;
}

}  // namespace
