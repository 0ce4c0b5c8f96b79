// The message pump and the window procedure, the timer, and the main loop's entry.
#include "game/app/os_tick.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/prefs.h"
#include "game/app/main_loop.h"
#include "game/shell/host_requests.h"
#include "game/settings/startup_flags.h"
#include "platform/clock.h"
#include "platform/gl_window.h"
#include "platform/main_window.h"

namespace {

using platform::MainWindowEvent;
using platform::MainWindowEventKind;

// Feeds made-up events to the window procedure and the message pump, and checks the global state
// they leave: the quit and host exit requests, the last key, the mouse position and the activity
// flag. Two timer tests check the counter arithmetic and the restart on a manual clock, and the
// last one enters the main loop with a quit already requested. As this state is shared by the
// whole process, the fixture resets it on both sides of each test.
class WindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetStartupFlags();
    resetMainLoopState();
    resetWindowUtilities();
    gHostWindowExitRequest = 0;
    gHostWindowActivity = 0;
  }
  void TearDown() override { SetUp(); }
};

TEST_F(WindowProcTest, ClosingAsksAGameToQuitAndAHostToLeave) {
  for (MainWindowEventKind kind : {MainWindowEventKind::Close, MainWindowEventKind::Quit}) {
    // Clears the request left by the previous round, and the host flag, which would otherwise turn
    // the next game case into a host case.
    SetUp();
    qvu_WindowProc(MainWindowEvent{kind});
    EXPECT_EQ(gQuitGame, 1);
    EXPECT_EQ(gHostWindowExitRequest, 0);
    SetUp();
    gDedicatedHost = 1;
    qvu_WindowProc(MainWindowEvent{kind});
    EXPECT_EQ(gQuitGame, 0);  // the host's session pages end it
    EXPECT_EQ(gHostWindowExitRequest, 1);
  }
}

TEST_F(WindowProcTest, KeysMouseAndPaints) {
  qvu_WindowProc(MainWindowEvent{MainWindowEventKind::KeyDown, 116});
  EXPECT_EQ(gLastKeyCode, 116);
  EXPECT_EQ(gHostWindowActivity, 1);
  // Held only compares with the last stored key, unlike qvu_IsKeyDown, which follows each key's
  // press and release. So 116 stops being held below once 'A' arrives, though no KeyUp for it was
  // sent.
  EXPECT_TRUE(qvu_IsKeyHeld(116));   // F5 is the key stored last
  EXPECT_FALSE(qvu_IsKeyHeld(117));
  qvu_WindowProc(MainWindowEvent{MainWindowEventKind::KeyDown, 'A'});
  EXPECT_TRUE(qvu_IsKeyDown('A'));
  EXPECT_EQ(qvu_GetNewKey(), 'A');
  EXPECT_EQ(qvu_GetNewKey(), 0);  // once
  qvu_WindowProc(MainWindowEvent{MainWindowEventKind::KeyUp, 'A'});
  EXPECT_FALSE(qvu_IsKeyDown('A'));
  EXPECT_FALSE(qvu_IsKeyHeld(116));  // 'A' is the key stored last now
  // Caps lock reads its toggle state.
  qvu_WindowProc(MainWindowEvent{MainWindowEventKind::KeyDown, 20});
  // The release leaves the toggle on; only the second press turns it off.
  qvu_WindowProc(MainWindowEvent{MainWindowEventKind::KeyUp, 20});
  EXPECT_TRUE(qvu_IsKeyDown(20));
  qvu_WindowProc(MainWindowEvent{MainWindowEventKind::KeyDown, 20});
  EXPECT_FALSE(qvu_IsKeyDown(20));
  MainWindowEvent move{MainWindowEventKind::MouseMove};
  move.x = 320;
  move.y = 200;
  qvu_WindowProc(move);
  EXPECT_EQ(gMouseScreenPos[0], 320);
  EXPECT_EQ(gMouseScreenPos[1], 200);
  // The key presses already set this flag, so it is cleared to show that the paint event sets it
  // by itself.
  gHostWindowActivity = 0;
  qvu_WindowProc(MainWindowEvent{MainWindowEventKind::Exposed});
  EXPECT_EQ(gHostWindowActivity, 1);
}

TEST_F(WindowProcTest, ThePumpHandlesOneEventAndTellsWhetherAnotherWaits) {
  std::string error;
  ASSERT_TRUE(platform::openMainWindow({"pump", false, 320, 200}, &error)) << error;
  // Drains what opening the window queued, so that the results below count only the three events
  // pushed here.
  while (qvu_OSTick()) {
  }
  auto pushKey = [](SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
  };
  pushKey(SDLK_F1);
  pushKey(SDLK_F2);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  // A window event names its window by ID, so the close event carries that of the window just
  // opened.
  close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(platform::mainWindowHandle()));
  SDL_PushEvent(&close);
  EXPECT_TRUE(qvu_OSTick());
  EXPECT_EQ(gLastKeyCode, 112);
  EXPECT_TRUE(qvu_OSTick());
  EXPECT_EQ(gLastKeyCode, 113);
  EXPECT_EQ(gQuitGame, 0);
  // The close event is handled although the result is false: the result tells whether more events
  // wait, not whether one was handled.
  EXPECT_FALSE(qvu_OSTick());
  EXPECT_EQ(gQuitGame, 1);
  EXPECT_FALSE(qvu_OSTick());  // nothing pending
  platform::closeMainWindow();
  platform::shutdownVideo();
}

TEST(TimerTest, CounterDifferencesAcrossTheLowWord) {
  // 0x1FFFFFF00 to 0x200000100: the low word wraps, the borrow comes from the high difference.
  EXPECT_NEAR(counterSeconds(0x1FFFFFF00ull, 0x200000100ull, 1000000), 0.000512f, 1e-7);
  EXPECT_NEAR(counterSeconds(1000000, 2500000, 1000000), 1.5f, 1e-6);
  // 5 * 2^32 ticks at 1 MHz are about 21474.84 s. Floats of that size lie about 0.002 apart, hence
  // the wider tolerance.
  EXPECT_NEAR(counterSeconds(0, 5ull << 32, 1000000), 5 * 4294.9673f, 0.01f);
  EXPECT_FLOAT_EQ(counterSeconds(77, 77, 1000000), 0.0f);
}

TEST(TimerTest, ElapsedSecondsRunOnTheClockService) {
  // Time now moves only through advanceClock, so the results don't depend on the machine's speed.
  platform::setManualClock(true);
  startTimer();
  EXPECT_FLOAT_EQ(elapsedSeconds(), 0.0f);
  platform::advanceClock(2.25);
  EXPECT_NEAR(elapsedSeconds(), 2.25f, 1e-5);
  startTimer();  // a race start restarts it
  EXPECT_NEAR(elapsedSeconds(), 0.0f, 1e-5);
  platform::setManualClock(false);
}

TEST(MainLoopTest, AQuitRequestBeforeTheLoopRunsNoPass) {
  resetMainLoopState();
  const int16_t kind = qv_AppPrefs.rendererKind;
  qv_AppPrefs.rendererKind = 1;
  // Set after the reset, which would clear it.
  gQuitGame = 1;
  mainLoop();
  EXPECT_EQ(gMainLoopPasses, 0u);
  // The preferences are global, so the renderer kind found at the start is put back for later
  // tests.
  qv_AppPrefs.rendererKind = kind;
  resetMainLoopState();
}

}  // namespace
