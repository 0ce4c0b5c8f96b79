// The menu frame on the real program through the menu harness: the pointer, the backdrop by screen,
// the quit page, the in-race menu over a race, the dialogs' input, the kept pictures of the quit page
// and of a dialog over the in-race menu, and a dedicated host without the race view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engine/base/game_clock.h"
#include "engine/data/ext_files.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu_frame.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_scene.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_teardown.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/text_scroller.h"
#include "game/race/race_setup.h"
#include "game/race/race_start.h"
#include "game/race/race_state.h"
#include "game/settings/game_settings.h"
#include "game/shell/display_modes.h"
#include "game/shell/host_requests.h"
#include "game/sim/sim_hooks.h"
#include "tests/game/support/menu_harness.h"

namespace {

using menu_testing::MenuProgram;
using menu_testing::MenuScript;
namespace scan = platform::scan;

using MenuFrame = MenuProgram;

bool startTrainingRace() {
  std::strcpy(gGameSettings.training_venue, "Bear Junction");
  gGameSettings.training_laplimit = 3;
  gGameSettings.training_maxplayers = 3;
  setupTrainingRaceParams();
  return InitNewGame();
}


TEST_F(MenuFrame, PointerFollowsTheMouseWithinTheScreenAtMostEvery30ms) {
  MenuScript s;
  std::set<int16_t> xs;
  int changes = 0;
  int16_t last = 0;
  s.wait(2).move(100, 50).check([] {
    EXPECT_EQ(gMenuPointer.x, 100);
    EXPECT_EQ(gMenuPointer.y, 50);
  });
  s.move(5000, 5000).check([] {
    EXPECT_EQ(gMenuPointer.x, gScreen.width - 8);
    EXPECT_EQ(gMenuPointer.y, gScreen.height - 8);
  });
  s.move(-9000, -9000).check([] {
    EXPECT_EQ(gMenuPointer.x, 0);
    EXPECT_EQ(gMenuPointer.y, 0);
  });
  // 10-ms passes, a step of motion each: the pointer moves at most every 30 ms.
  s.frameSeconds(0.01);
  for (int i = 0; i < 100; ++i) {
    s.then([] { platform::input_testing::pushMouseMotion(1, 0); }, 1).check([&] {
      if (gMenuPointer.x != last) ++changes;
      last = gMenuPointer.x;
    });
  }
  s.frameSeconds(1.0 / 30.0).wait(2).check([&] {
    EXPECT_LE(changes, 34);
    EXPECT_GE(changes, 20);
    EXPECT_GE(gMenuPointer.x, 95) << "no motion is lost between polls";
    // The pointer is drawn at the mouse, 9 pixels to the left, with the pointer picture.
    const qv_Overlay* pointer = menu_testing::overlayOf(gMenuPointerOverlayPort, 0);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->x, gMenuPointer.x - 9);
    EXPECT_EQ(pointer->texture, gMenuOverlayPort.overlays[11].texture) << "the pointer picture";
  });
  EXPECT_EQ(runMenus(s), 0);
}

TEST_F(MenuFrame, BackdropByScreen) {
  MenuScript s;
  struct Case {
    int16_t screen;
    bool race;
    std::set<int> shown;
  };
  const Case cases[] = {
      {1, false, {1, 2, 3, 4, 7, 78, 79, 80, 81}},
      {20, false, {1, 2, 3, 4, 6, 7, 8, 9, 10, 78, 79, 80, 81}},
      {1, true, {1, 2, 3, 4, 7}},
  };
  s.wait(2).check([&] {
    qv_SetCurrentOverlayPort(&gMenuOverlayPort);
    for (const Case& c : cases) {
      gGameScreen = c.screen;
      gRaceRunning = c.race ? 1 : 0;
      arrangeMenuBackdrop();
      std::set<int> shown;
      for (int n = 0; n <= gMenuOverlayPort.highestIndex; ++n) {
        if (menu_testing::overlayShown(gMenuOverlayPort, n)) shown.insert(n);
      }
      EXPECT_EQ(shown, c.shown) << c.screen << (c.race ? " over a race" : "");
      hideMenuBackdrop();
      if (c.screen == 20) {
        EXPECT_EQ(gMenuOverlayPort.overlays[1].x, 320);
      }
    }
    for (int n : {1, 4, 10, 78, 81}) EXPECT_FALSE(menu_testing::overlayShown(gMenuOverlayPort, n)) << n;
    gRaceRunning = 0;
    gGameScreen = 38;  // a dialog only
    gCurrentDialog = new OKDialog(kDialogJoinFailure, dialogX(), dialogY(), 7, 9, gDialogOkButton, gDialogTextList);
  });
  s.wait(2).check([] {
    const menu_testing::Frame frame = menu_testing::presentedFrame();
    ASSERT_GT(frame.width, 0);
    // The backdrop's night sky in a corner, the dialog's black body in the middle.
    const auto sky = frame.at(20, 20);
    EXPECT_GT(sky.b, sky.r) << "the night sky";
    const auto body = frame.at(frame.width / 2, frame.height / 2 - 112 + 40);
    EXPECT_LT(body.r + body.g + body.b, 40) << "the dialog's body";
    EXPECT_NE(gCurrentDialog, nullptr);
    closeCurrentDialog();
  });
  EXPECT_EQ(runMenus(s), 0);
}

TEST_F(MenuFrame, QuitPageEnterWithNothingHighlightedQuits) {
  std::filesystem::remove(root_ + "/config.cfg");
  MenuScript s;
  s.wait(2).then([] { gGameScreen = 15; }, 3).check([] {
    EXPECT_EQ(gQuitPageRow, -1);
    EXPECT_EQ(gGameSubPage, 0);
    const menu_testing::Frame frame = menu_testing::presentedFrame();
    EXPECT_TRUE(menu_testing::keepFrame(frame, "menu_quit_page"));
    EXPECT_TRUE(menu_testing::overlayShown(gMenuOverlayPort, 54)) << "the credits picture";
    EXPECT_TRUE(menu_testing::overlayShown(gMenuOverlayPort, 32)) << "the quit button";
  });
  s.press(scan::kEnter).wait(5).check([] { ADD_FAILURE() << "still running after Enter"; });
  EXPECT_EQ(runMenus(s), 0);
  EXPECT_EQ(gQuitGame, 1);
  EXPECT_TRUE(std::filesystem::exists(root_ + "/config.cfg")) << "the configuration is written";
}

TEST_F(MenuFrame, QuitPageBackAndEscape) {
  MenuScript s;
  s.wait(2).then([] { gGameScreen = 15; }, 2).press(scan::kEscape).check([] {
    EXPECT_EQ(gGameScreen, 1);
    EXPECT_EQ(gGameSubPage, 1);
    EXPECT_EQ(std::count(menu_testing::soundsPlayed().begin(), menu_testing::soundsPlayed().end(), 89), 1);
  });
  // The back button by the mouse: row 1, sound 5 on the way, then back to 1.
  s.then([] { gGameScreen = 15; }, 2).moveOver(gQuitBackButton).check([] {
    EXPECT_EQ(gQuitPageRow, 1) << gMenuPointer.x << "," << gMenuPointer.y << " button " << gQuitBackButton->x << ","
                               << gQuitBackButton->y << " vis " << int(gQuitBackButton->visible) << " kb "
                               << int(gMenuKeyboardMode);
    EXPECT_EQ(gGameSubPage, 2);
    EXPECT_EQ(menu_testing::soundsPlayed().back(), 5);
  });
  s.click().check([] {
    EXPECT_EQ(gGameScreen, 1);
    EXPECT_EQ(gQuitPageRow, -1);
    EXPECT_EQ(gQuitBackButton->highlight, 0);
  });
  EXPECT_EQ(runMenus(s), 0);
}

// The credits scroll from the top and stand still for 5 s at the end.
TEST_F(MenuFrame, QuitPageCreditsPause) {
  drawWithoutPixelWork();  // it reads the scroller's state, no pixel
  MenuScript s;
  float pauseStart = -1.0f;
  static bool madeHere = false;
  s.wait(2).then([] {
    // The HUD's resources make the scroller; until they do, the test makes it from the common folder.
    madeHere = gTextScroller == nullptr;
    if (madeHere) {
      qvu_SetCurrentExtFolder("commonmisc");
      createTextScroller();
    }
    gGameScreen = 15;
  }, 1);
  for (int i = 0; i < 14 * 30; ++i) {
    s.check([&] {
      if (gScrollerState.paused && pauseStart < 0.0f) pauseStart = gFrameTime;
      if (pauseStart >= 0.0f && gFrameTime - pauseStart < 4.9f) {
        EXPECT_TRUE(gScrollerState.paused);
      }
    }).wait(1);
  }
  s.check([&] {
    EXPECT_GE(pauseStart, 0.0f) << "the end of the credits was reached";
    gGameScreen = 1;
    if (madeHere) deleteTextScroller();
  });
  EXPECT_EQ(runMenus(s, {"/reload"}, 5000), 0);
}

// The in-race menu over a running race: Escape opens it 3 s after loading, rows wrap, Escape resumes,
// restart starts the race again, a championship race has two rows, leaving asks first.
TEST_F(MenuFrame, InRaceMenu) {
  MenuScript s;
  s.wait(2).then([] { ASSERT_TRUE(startTrainingRace()); }, 1).seconds(3.5).press(scan::kEscape).wait(1).check([] {
    ASSERT_EQ(gMenuActive, 1);
    EXPECT_EQ(gGameScreen, 35);
    EXPECT_EQ(gInRaceMenuRow, 0) << "the entry row";
    EXPECT_EQ(gInRaceMenuRows[2]->visible, 1);
  });
  for (int16_t expected : {1, 2, 0}) {
    s.press(scan::kDown).check([expected] { EXPECT_EQ(gInRaceMenuRow, expected); });
  }
  s.press(scan::kUp).check([] { EXPECT_EQ(gInRaceMenuRow, 2); });
  s.moveTo(5, 5).check([] { EXPECT_EQ(gInRaceMenuRow, 2) << "kept when the pointer leaves the rows"; });
  s.press(scan::kEscape).check([] {
    EXPECT_EQ(gMenuActive, 0) << "the race resumes";
    EXPECT_EQ(gRaceRunning, 1);
  });
  // The keys and a resting pointer agree on one row: the pointer moved over restart while the race ran
  // (the menu reads that move as it opens), yet Escape opens the menu on its first row, which stays; Down
  // steps on from the row shown. A click made while the race ran alone is no click on the menu; one
  // where the pointer rests, unlit and unmoved since the keys, acts on the row under it: the race starts
  // again.
  s.moveOver(gInRaceMenuRows[2]).click().press(scan::kEscape).wait(3).check([] {
    ASSERT_EQ(gMenuActive, 1);
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_LT(gGameClock, -20.0f) << "no restart from the click made before the menu opened";
    const ImageButton* restart = gInRaceMenuRows[2];
    EXPECT_TRUE(gMenuPointer.x > restart->x && gMenuPointer.x < restart->x + restart->width &&
                gMenuPointer.y > restart->y && gMenuPointer.y < restart->y + restart->height)
        << "the pointer over restart";
    EXPECT_EQ(gInRaceMenuRow, 0);
  });
  s.press(scan::kDown).wait(3).check([] {
    EXPECT_EQ(gInRaceMenuRow, 1);
    EXPECT_EQ(gInRaceMenuRows[1]->highlight, 1);
    EXPECT_EQ(gInRaceMenuRows[2]->highlight, 0);
  });
  s.click().check([] {
    EXPECT_EQ(gMenuActive, 0);
    EXPECT_NEAR(gGameClock, -6.0f, 0.2f) << "restart, under the pointer";
  });
  // Restart: the countdown begins again.
  s.seconds(2).press(scan::kEscape).check([] { ASSERT_EQ(gMenuActive, 1); });
  // The frame that restarts the race draws no pointer: it stays where it was although the mouse moved.
  static float pointerBefore = 0.0f;
  s.press(scan::kUp).then([] {
    pointerBefore = gMenuPointerOverlayPort.overlays[0].x;
    platform::input_testing::pushKey(scan::kEnter, true);
    platform::input_testing::pushMouseMotion(40, 0);
  }, 1).check([] {
    EXPECT_EQ(gMenuActive, 0);
    EXPECT_NEAR(gGameClock, -6.0f, 0.2f) << "the racers start again";
    EXPECT_EQ(gMenuPointerOverlayPort.overlays[0].x, pointerBefore);
  }).release(scan::kEnter);
  // A championship race: two rows, Down from 1 wraps to 0.
  s.seconds(1).then([] { gChampionshipRace = 1; }, 1).press(scan::kEscape).check([] {
    ASSERT_EQ(gMenuActive, 1);
    EXPECT_EQ(gInRaceMenuRows[2]->visible, 0);
  });
  s.press(scan::kDown).press(scan::kDown).check([] { EXPECT_EQ(gInRaceMenuRow, 0); });
  // Leave: the question first, kept as a picture with the pointer over it.
  s.press(scan::kEnter).check([] {
    ASSERT_NE(gCurrentDialog, nullptr);
    EXPECT_EQ(gCurrentDialog->kind, kDialogLeaveRace);
  });
  s.moveOver(gDialogYesButton).wait(1).check([] {
    EXPECT_EQ(gDialogYesButton->highlight, 1);
    const menu_testing::Frame frame = menu_testing::presentedFrame();
    EXPECT_TRUE(menu_testing::keepFrame(frame, "menu_leave_race_dialog"));
    const auto body = frame.at(dialogX() + 20, dialogY() + 40);
    EXPECT_LT(body.r + body.g + body.b, 40) << "the dialog's body";
    const auto pointer = frame.at(gMenuPointer.x + 3, gMenuPointer.y + 8);  // the arrow's tip is at the pointer
    EXPECT_GT(pointer.r + pointer.g + pointer.b, 600) << "the white pointer";
    // The page behind takes no input while the dialog is open.
    EXPECT_EQ(gInRaceMenuRow, -1);
  });
  s.press(scan::kDown).check([] { EXPECT_EQ(gInRaceMenuRow, -1); });
  s.click().check([] {
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(gRaceRunning, 0);
    EXPECT_EQ(gMenuActive, 1);
    EXPECT_EQ(gGameScreen, 9) << "back to the championship page";
    gChampionshipRace = 0;
  });
  EXPECT_EQ(runMenus(s, {"/reload"}, 4000), 0);
}

// The leave-race question of a plain race: the keys answer it (Escape no; Up, Down and Tab move the
// highlight; Enter takes the highlighted answer), and the pointer reaches yes from the in-race menu's
// leave row straight down through the dialog's body and text, where the question stays open.
TEST_F(MenuFrame, LeaveRaceQuestionByKeysAndByMouse) {
  MenuScript s;
  auto questionOpen = [] { return gCurrentDialog != nullptr && gCurrentDialog->kind == kDialogLeaveRace; };
  auto stillInRace = [] {
    EXPECT_EQ(gRaceRunning, 1);
    EXPECT_EQ(gMenuActive, 1);
    EXPECT_EQ(gGameScreen, 35);
  };
  s.wait(2).then([] { ASSERT_TRUE(startTrainingRace()); }, 1);
  // Escape, down and up again, until the in-race menu shows.
  static bool escapeDown = false;
  escapeDown = false;
  s.until([] { return gRaceRunning == 1 && gMenuActive == 1 && gGameScreen == 35; }, 600, [] {
    escapeDown = !escapeDown;
    platform::input_testing::pushKey(scan::kEscape, escapeDown);
  });
  s.then([] { platform::input_testing::pushKey(scan::kEscape, false); }, 2).check([] {
    ASSERT_EQ(gGameScreen, 35);
    ASSERT_EQ(gInRaceMenuRow, 0) << "leave the race";
  });
  // Nothing of the question reaches past its right edge. The race view goes on behind the menu (and a
  // question dims it), so the strip beside the edge is checked for what the question draws: its list's
  // black ground and its light frame lines and scroll arrows; the dimmed view has neither.
  s.press(scan::kEnter).wait(1).check([questionOpen] {
    ASSERT_TRUE(questionOpen());
    EXPECT_EQ(gDialogRows[kDialogLeaveRace], 1) << "opened by the keys, on no";
    EXPECT_EQ(gDialogNoButton->highlight, 1);
    EXPECT_EQ(gDialogYesButton->highlight, 0);
    const menu_testing::Frame withQuestion = menu_testing::presentedFrame();
    int drawn = 0;
    for (int y = dialogY() + 32; y < dialogY() + 160; ++y) {
      for (int x = dialogX() + 401; x < dialogX() + 440; ++x) {
        const auto p = withQuestion.at(x, y);
        const int low = std::min({p.r, p.g, p.b}), high = std::max({p.r, p.g, p.b});
        drawn += (high < 6 || low > 170) ? 1 : 0;
      }
    }
    EXPECT_EQ(drawn, 0) << "pixels of the question right of its edge";
  });
  s.press(scan::kEscape).wait(1).check([questionOpen, stillInRace] {
    EXPECT_FALSE(questionOpen()) << "Escape answers no";
    stillInRace();
  });
  s.press(scan::kEnter).check([questionOpen] { ASSERT_TRUE(questionOpen()); });
  struct Move {
    int key;
    int16_t row;
  };
  for (const Move m : {Move{scan::kTab, 0}, Move{scan::kTab, 1}, Move{scan::kUp, 0}, Move{scan::kDown, 1}}) {
    s.press(m.key).check([m] {
      EXPECT_EQ(gDialogRows[kDialogLeaveRace], m.row) << m.key;
      EXPECT_EQ(gDialogYesButton->highlight, m.row == 0 ? 1 : 0) << m.key;
      EXPECT_EQ(gDialogNoButton->highlight, m.row == 1 ? 1 : 0) << m.key;
    });
  }
  s.press(scan::kEnter).check([questionOpen, stillInRace] {
    EXPECT_FALSE(questionOpen()) << "Enter on no";
    stillInRace();
  });
  // The mouse: from the leave row down to yes in small steps, the question open all the way.
  s.moveOver(gInRaceMenuRows[0]).press(scan::kEnter).check([questionOpen] { ASSERT_TRUE(questionOpen()); });
  static int steps = 0;
  s.until([] {
    const int16_t x = static_cast<int16_t>(gDialogYesButton->x + gDialogYesButton->width / 2);
    const int16_t y = static_cast<int16_t>(gDialogYesButton->y + gDialogYesButton->height / 2);
    return gMenuPointer.x == x && gMenuPointer.y == y;
  }, 200, [questionOpen] {
    EXPECT_TRUE(questionOpen()) << "closed at " << gMenuPointer.x << "," << gMenuPointer.y;
    const int x = gDialogYesButton->x + gDialogYesButton->width / 2 - gMenuPointer.x;
    const int y = gDialogYesButton->y + gDialogYesButton->height / 2 - gMenuPointer.y;
    platform::input_testing::pushMouseMotion(std::clamp(x, -4, 4), std::clamp(y, -6, 6));
    ++steps;
  });
  s.check([questionOpen] {
    EXPECT_GT(steps, 20) << "the pointer crossed the body";
    ASSERT_TRUE(questionOpen());
    EXPECT_EQ(gDialogYesButton->highlight, 1);
  });
  s.click().check([questionOpen] {
    EXPECT_FALSE(questionOpen());
    EXPECT_EQ(gRaceRunning, 0) << "yes leaves the race";
  });
  EXPECT_EQ(runMenus(s, {"/reload"}, 4000), 0);
}

TEST_F(MenuFrame, DialogInput) {
  MenuScript s;
  static int answers = 0;
  answers = 0;
  s.wait(2).then([] {
    gGameScreen = 15;
    auto* login = new PasswordDialog(kDialogLogin, dialogX(), dialogY(), 7, 9, 18, 19, gLoginNameEntry,
                                     gLoginPasswordEntry, gDialogOkButton, gDialogCancelButton, nullptr,
                                     gDialogTextList);
    login->setFirstHandler([](AbstractDialog*) { ++answers; });
    gLoginPasswordEntry->ClearText();
    gCurrentDialog = login;
  });
  // Typing while no field is highlighted changes nothing; over the password field it types, up to 16.
  s.press(30).check([] { EXPECT_STREQ(gLoginPasswordEntry->Text(), ""); });
  s.moveOver(gLoginPasswordEntry).check([] {
    EXPECT_EQ(gDialogRows[kDialogLogin], 3);
  });
  for (int i = 0; i < 20; ++i) s.press(30 + i % 9);
  s.check([] {
    EXPECT_EQ(std::strlen(gLoginPasswordEntry->Text()), 16u);
    EXPECT_EQ(gQuitPageRow, -1) << "the page behind takes no input";
  });
  // Row 1 without a third handler closes the dialog without an answer.
  s.moveOver(gDialogCancelButton).click().check([] {
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(answers, 0);
  });
  // The server password prompt replaces an open dialog; OK stores the password and goes on to 36.
  s.then([] {
    gCurrentDialog = new YesNoDialog(kDialogLeaveRace, dialogX(), dialogY(), 7, 9, gDialogYesButton, gDialogNoButton,
                                     gDialogTextList);
    std::strcpy(gGameSettings.server_password, "old");
    showServerPasswordDialog();
    ASSERT_NE(gCurrentDialog, nullptr);
    EXPECT_EQ(gCurrentDialog->kind, kDialogServerPassword);
    EXPECT_STREQ(gServerPasswordEntry->Text(), "old");
    EXPECT_EQ(gDialogTextList->y, gScreen.height / 2 - 64);
  });
  s.moveOver(gServerPasswordEntry).press(31).press(32);
  s.moveOver(gDialogOkButton).click().check([] {
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_STREQ(gGameSettings.server_password, "oldsd");
    EXPECT_EQ(gGameScreen, 36);
    gGameScreen = 1;
  });
  EXPECT_EQ(runMenus(s), 0);
}

// The join-failure box (the host's closing notice, a lost contact, a refused join) has one answer, OK:
// Enter, Escape and a click on OK each give it, once; other keys (a letter, Space, the arrows) do
// not. At both pass rates.
TEST_F(MenuFrame, TheJoinFailureBoxAnswersEnterEscapeAndAClickOnOk) {
  MenuScript s;
  static int answers = 0;
  answers = 0;
  auto open = [] {
    gGameScreen = 38;  // no page: only the box runs
    closeCurrentDialog();
    gCurrentDialog = new OKDialog(kDialogJoinFailure, dialogX(), dialogY(), 7, 9, gDialogOkButton, gDialogTextList);
    gCurrentDialog->setFirstHandler([](AbstractDialog*) {
      ++answers;
      closeCurrentDialog();
    });
  };
  auto unanswered = [] {
    ASSERT_NE(gCurrentDialog, nullptr);
    EXPECT_EQ(answers, 0);
  };
  auto answeredOnce = [] {
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(answers, 1);
    answers = 0;
  };
  s.wait(2);
  for (const double pass : {1.0 / 30.0, 1.0 / 120.0}) {
    s.frameSeconds(pass);
    for (const int key : {int{scan::kEnter}, int{scan::kEscape}}) {
      s.then(open, 2);
      for (const int other : {30, int{scan::kSpace}, int{scan::kDown}, int{scan::kUp}}) s.press(other);
      s.wait(2).check(unanswered);
      s.press(key).wait(2).check(answeredOnce);
    }
    s.then(open, 2).moveOver(gDialogOkButton).check(unanswered).click().wait(2).check(answeredOnce);
    s.move(0, 100);
  }
  s.then([] { gGameScreen = 1; });
  EXPECT_EQ(runMenus(s), 0);
}

// Dialogs nobody can answer: on a dedicated host the login dialog answers with its second handler at
// once; the pages run but nothing is drawn; the host window's exit request ends the game.
TEST_F(MenuFrame, DedicatedHostWithoutTheView) {
  MenuScript s;
  static int second = 0;
  second = 0;
  s.wait(2).then([] {
    auto* login = new PasswordDialog(kDialogLogin, dialogX(), dialogY(), 7, 9, 18, 19, gLoginNameEntry,
                                     gLoginPasswordEntry, gDialogOkButton, gDialogCancelButton, nullptr,
                                     gDialogTextList);
    login->setSecondHandler([](AbstractDialog*) {
      ++second;
      closeCurrentDialog();
    });
    gCurrentDialog = login;
  });
  s.wait(1).check([] {
    EXPECT_EQ(second, 1);
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(menu_testing::presentedFrame().width, 0) << "nothing presented";
    gGameScreen = 15;
  });
  // The quit page quits by itself on the exit request.
  s.then([] { gHostWindowExitRequest = 1; }, 3).check([] { ADD_FAILURE() << "the exit request did not end the game"; });
  EXPECT_EQ(runMenus(s, {"/reload", "/dedicatedserver"}), 0);
  EXPECT_EQ(gQuitGame, 1);
}

}  // namespace

namespace {

// The routines no path of the game calls, called directly on the running program.
TEST_F(MenuFrame, RoutinesNothingCalls) {
  MenuScript s;
  static int firsts = 0;
  firsts = 0;
  s.wait(2).check([] {
    // A second build makes nothing new.
    AbstractControl* ok = gDialogOkButton;
    createMenuWidgets();
    EXPECT_EQ(gDialogOkButton, ok);
    // The display sled's skin by the skin mode: without an own skin every mode up to 4 puts on the
    // player colour's suit; above 4 nothing changes.
    for (int16_t mode : {0, 1, 4}) {
      gMenuRiderSuit = -1;
      gMenuSkinMode = mode;
      chooseMenuSledSkin();
      EXPECT_EQ(gMenuRiderSuit, gGameSettings.player_color) << mode;
    }
    gMenuRiderSuit = 7;
    gMenuSkinMode = 5;
    chooseMenuSledSkin();
    EXPECT_EQ(gMenuRiderSuit, 7);
    gMenuSkinMode = 0;
    // The one-button dialog: row 0 answers, row 1 closes; the dialog waiting for a game draws its frame.
    const int32_t values[6] = {};
    auto* wait = new WaitForGameDialog(kDialogOneButton, dialogX(), dialogY(), 7, 9, gDialogOkButton, values);
    wait->setFirstHandler([](AbstractDialog*) { ++firsts; });
    wait->controls[1] = gDialogCancelButton;
    gCurrentDialog = wait;
  });
  s.moveOver(gDialogOkButton).click().check([] {
    EXPECT_EQ(firsts, 1);
    ASSERT_NE(gCurrentDialog, nullptr);
  });
  s.moveOver(gDialogCancelButton).click().check([] {
    EXPECT_EQ(gCurrentDialog, nullptr);
    gGameScreen = 17;
  });
  // The number-entry page: digits and '.' only; Escape goes to screen 0.
  for (int key : {2, 30, 52, 3}) s.press(key);  // "1", "a", ".", "2"
  s.check([] { EXPECT_STREQ(gNumberEntryText, "1.2"); }).press(scan::kEscape).check([] {
    EXPECT_EQ(gGameScreen, 0);
    EXPECT_EQ(gGameSubPage, 2);
    gGameScreen = 1;
  });
  EXPECT_EQ(runMenus(s), 0);
}

}  // namespace
