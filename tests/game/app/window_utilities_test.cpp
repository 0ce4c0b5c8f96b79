// The window utilities nothing in the game calls: keys, mouse and cursor, the message hook, the boxes,
// the hard quit, the time readings, the palette of our own, and the small routines of the fatal-exit unit
// (the TGA-style writer above all).
#include "game/app/window_utilities.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/quit.h"
#include "engine/draw2d/picture.h"
#include "game/app/debug_utilities.h"
#include "game/app/main_loop.h"
#include "game/app/os_tick.h"
#include "game/settings/startup_flags.h"
#include "platform/clock.h"
#include "platform/display_modes.h"
#include "platform/gl_window.h"
#include "platform/main_window.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "tests/support/test_paths.h"

namespace {

using platform::MainWindowEvent;
using platform::MainWindowEventKind;

// The utilities keep their state outside any object (held keys, last key code, hook, error code),
// so it outlives a test. Each case therefore starts from the resets in SetUp instead of relying on
// the order in which the tests run.
class WindowUtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetStartupFlags();
    resetMainLoopState();
    resetWindowUtilities();
    qv_ClearError();
  }
  // Drops the prepared box answer, which SetUp does not touch, then runs the same resets again so
  // that tests outside this fixture find nothing left over.
  void TearDown() override {
    platform::setMessageBoxAnswer(std::nullopt);
    SetUp();
  }
};

std::vector<MainWindowEvent> gHooked;
void recordHooked(const MainWindowEvent& event) { gHooked.push_back(event); }

TEST_F(WindowUtilitiesTest, KeysAndTheLeftButtonFromTheWindowProcedure) {
  // Key codes come in as upper-case letters, while the query takes a letter in either case.
  qvu_WindowProc(MainWindowEvent{MainWindowEventKind::KeyDown, 'Q'});
  EXPECT_TRUE(qvu_IsCharKeyDown('q'));
  EXPECT_TRUE(qvu_IsCharKeyDown('Q'));
  EXPECT_FALSE(qvu_IsCharKeyDown('w'));
  EXPECT_FALSE(qvu_IsCharKeyDown('!'));
  EXPECT_EQ(qvu_GetLastKeyCode(), 'Q');
  EXPECT_TRUE(qvu_IsLastKey('Q'));
  qvu_WindowProc(MainWindowEvent{MainWindowEventKind::KeyDown, ' '});
  EXPECT_TRUE(qvu_IsCharKeyDown(' '));
  // The space is now the last key although Q is still held: the last key code and the set of held
  // keys are separate, and only the key-up below releases Q.
  EXPECT_FALSE(qvu_IsLastKey('Q'));
  qvu_WindowProc(MainWindowEvent{MainWindowEventKind::KeyUp, 'Q'});
  EXPECT_FALSE(qvu_IsCharKeyDown('q'));

  MainWindowEvent button{MainWindowEventKind::MouseButton};
  button.button = 1;  // the right one does not count
  button.down = true;
  qvu_WindowProc(button);
  EXPECT_FALSE(qvu_IsLeftButtonDown());
  button.button = 0;
  qvu_WindowProc(button);
  EXPECT_TRUE(qvu_IsLeftButtonDown());
  button.down = false;
  qvu_WindowProc(button);
  EXPECT_FALSE(qvu_IsLeftButtonDown());

  // The hook sees moves, size and focus changes, and nothing else.
  gHooked.clear();
  qvu_SetMessageHook(recordHooked);
  // Seven events go in. KeyDown and Exposed are held back, which leaves Moved, Minimized,
  // Restored, FocusLost and FocusGained in that order, so FocusGained ends up at index 4.
  for (MainWindowEventKind kind : {MainWindowEventKind::Moved, MainWindowEventKind::KeyDown,
                                   MainWindowEventKind::Minimized, MainWindowEventKind::Restored,
                                   MainWindowEventKind::Exposed, MainWindowEventKind::FocusLost,
                                   MainWindowEventKind::FocusGained}) {
    qvu_WindowProc(MainWindowEvent{kind, 'A'});
  }
  // Stops the test on a wrong count, since the lines below index the list up to 4.
  ASSERT_EQ(gHooked.size(), 5u);
  EXPECT_EQ(gHooked[0].kind, MainWindowEventKind::Moved);
  EXPECT_EQ(gHooked[4].kind, MainWindowEventKind::FocusGained);
  resetWindowUtilities();
  EXPECT_EQ(qvu_GetMessageHook(), nullptr);
}

TEST_F(WindowUtilitiesTest, TheWindowsMouseCursorsAndTheKeyWait) {
  // Without a window: no pointer to move, and the key wait returns at once.
  EXPECT_FALSE(qvu_SetCursorPos(5, 6));
  qvu_DebugWaitKey();

  std::string error;
  ASSERT_TRUE(platform::openMainWindow({"utilities", false, 320, 200}, &error)) << error;
  // Empties the queue of what opening the window put there, so that the pointer checks start with
  // no older events waiting.
  while (qvu_OSTick()) {
  }
  EXPECT_TRUE(qvu_SetCursorPos(40, 30));
  int16_t x = 0, y = 0;
  qvu_GetMousePos(&x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
  while (qvu_OSTick()) {  // a motion event of the warp, if the system sends one, moves it to the same place
  }
  qvu_GetMousePos(&x, &y);
  EXPECT_EQ(x, 40);

  qvu_SetWaitCursor();
  EXPECT_EQ(platform::cursorShape(), platform::CursorShape::Wait);
  qvu_SetArrowCursor();
  EXPECT_EQ(platform::cursorShape(), platform::CursorShape::Arrow);
  // Leaves the wait cursor on, so that the arrow found after closing the window proves a reset and
  // not just the last shape set.
  qvu_SetWaitCursor();

  // The key wait ends on the first key that goes down.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F3;
  // The event is queued before the wait starts; with nothing in the queue the wait would block the
  // test.
  SDL_PushEvent(&key);
  qvu_DebugWaitKey();
  // The utilities report their own code for F3, not SDL's much larger SDLK_F3 value.
  EXPECT_EQ(qvu_GetLastKeyCode(), 114);
  // ... or on a quit request, with no key at all.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  qvu_DebugWaitKey();
  // The 114 of the wait before is gone: a wait ended by a quit request leaves 0, which tells it
  // apart from one ended by a key.
  EXPECT_EQ(qvu_GetLastKeyCode(), 0);
  EXPECT_EQ(gQuitGame, 1);

  platform::closeMainWindow();
  EXPECT_EQ(platform::cursorShape(), platform::CursorShape::Arrow);  // forgotten with the window
  platform::shutdownVideo();
}

TEST_F(WindowUtilitiesTest, YesNoCancelAndTheHardQuit) {
  struct Case {
    std::optional<platform::MessageBoxAnswer> answer;
    int32_t expected;
  };
  const Case cases[] = {{platform::MessageBoxAnswer::Yes, 1},
                        {platform::MessageBoxAnswer::No, 2},
                        {platform::MessageBoxAnswer::Cancel, 3},
                        {platform::MessageBoxAnswer::Ok, 5}};
  for (const Case& c : cases) {
    // With the answer set beforehand, the box returns without anyone having to press a button.
    platform::setMessageBoxAnswer(c.answer);
    EXPECT_EQ(qvu_AskYesNoCancel("Save", "Keep the changes?"), c.expected);
  }
  // A null title gives 0, a value none of the four answers produces, and the reason is left in
  // gErrorCode.
  EXPECT_EQ(qvu_AskYesNoCancel(nullptr, "text"), 0);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();

  // The hard quit leaves by throwing, so reaching the line after the call is itself a failure.
  try {
    qvu_HardQuit();
    ADD_FAILURE() << "returned";
  } catch (const QuitProgram& quit) {
    EXPECT_EQ(quit.exitCode(), 1);
    EXPECT_EQ(quit.message(), "Hard Quit");
  }
}

TEST_F(WindowUtilitiesTest, TimePaletteAndDisplayMode) {
  platform::setManualClock(true);
  platform::resetClock();
  // The extra 0.2 ms keeps rounding from landing just under 65536 ms, which would read as 65535.
  // The next step makes 65786 ms, and 65786 - 65536 = 250.
  platform::advanceClock(65.5362);  // 65536 ms and a little: the 16-bit count wraps
  EXPECT_EQ(qvu_TickCount16(), 0);
  platform::advanceClock(0.25);
  EXPECT_EQ(qvu_TickCount16(), 250);
  // Back to the running clock, or later tests would see time stand still.
  platform::setManualClock(false);

  const uint64_t first = qvu_ReadTimeStamp();
  EXPECT_GT(qvu_ReadTimeStamp(), first);

  EXPECT_EQ(qvu_SecondsOfDayAt(0, 0, 0), 0);
  EXPECT_EQ(qvu_SecondsOfDayAt(13, 2, 5), 13 * 3600 + 2 * 60 + 5);
  EXPECT_EQ(qvu_SecondsOfDayAt(22, 59, 59), 82799);
  EXPECT_EQ(qvu_SecondsOfDayAt(23, 0, 1), 1);  // hour 23 counts as 0
  const int32_t now = qvu_SecondsOfDay();
  EXPECT_GE(now, 0);
  // As hour 23 counts as 0, the largest possible result is 22:59:59, or 82799, one below this
  // bound.
  EXPECT_LT(now, 23 * 3600);

  qvu_SystemPaletteEntry palette[qvu_kSystemPaletteSize];
  qvu_GetSystemPalette(palette);
  // Entry 200 starts with red 0, so the 200 read back later must come from the set call.
  EXPECT_EQ(palette[200].red, 0);
  for (int i = 0; i < qvu_kSystemPaletteSize; ++i) {
    palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 0};
  }
  qvu_SetSystemPalette(palette);
  // A separate, zeroed array, so the values checked come from the stored palette and not from the
  // array passed in. Entry 200 has green 255 - 200 = 55.
  qvu_SystemPaletteEntry back[qvu_kSystemPaletteSize] = {};
  qvu_GetSystemPalette(back);
  EXPECT_EQ(back[200].red, 200);
  EXPECT_EQ(back[200].green, 55);
  EXPECT_EQ(back[3].blue, 7);

  // A fixed list makes the result independent of the monitor. 800 x 600 is in it at 32 bits only,
  // so asking for 16 must fail: the depth has to match too.
  platform::setDisplayModeListForTesting(std::vector<platform::DisplayMode>{{640, 480, 16}, {800, 600, 32}});
  EXPECT_TRUE(qvu_SetDisplayModeExact(800, 600, 32));
  EXPECT_EQ(platform::currentDisplayMode(), (platform::DisplayMode{800, 600, 32}));
  EXPECT_FALSE(qvu_SetDisplayModeExact(800, 600, 16));
  platform::restoreDesktopDisplayMode();
  platform::setDisplayModeListForTesting(std::nullopt);
  EXPECT_TRUE(qvu_ReturnTrue());
}

TEST(DebugUtilities, TheTgaStyleFileHoldsItsHeaderAndTheRowsFromTheBottom) {
  const std::string root = testing_support::freshScratchFolder();
  const std::string oldRoot = platform::gameRoot();
  // The writer is given a bare file name and the file is looked for under this root, so the old
  // root is put back at the end.
  platform::setGameRoot(root);
  // 2 x 2 pixels of RGB 5-6-5: red, green / blue, white; a row of 6 bytes (one spare pixel).
  const uint16_t pixels[2][3] = {{0xF800, 0x07E0, 0}, {0x001F, 0xFFFF, 0}};
  qvu_Pict picture{};
  picture.bitmap = reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(&pixels[0][0]));
  picture.width = 2;
  picture.height = 2;
  // Two pixels fill only 4 of the 6 bytes. The writer has to step by rowBytes and leave the spare
  // pixel out of the file.
  picture.rowBytes = 6;
  picture.depth = 16;
  ASSERT_TRUE(writePictureTga(picture, "shot.tga"));
  std::ifstream in(root + "/shot.tga", std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 22 header bytes, with the width at byte 12 and the height at byte 16, then 2 x 2 x 3 = 12
  // pixel bytes in blue, green, red order. Full 5- and 6-bit channels widen to 255, so 0xF800
  // becomes 0, 0, 255.
  const std::vector<uint8_t> expected = {
      0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 16, 0,  // header
      255, 0, 0, /* blue */ 255, 255, 255, /* white */                    // bottom row first
      0, 0, 255, /* red */ 0, 255, 0,                                     // then the top row
  };
  EXPECT_EQ(file, expected);
  picture.depth = 8;
  EXPECT_FALSE(writePictureTga(picture, "other.tga"));
  // A valid depth again, so that the null bitmap alone causes the next refusal.
  picture.depth = 16;
  picture.bitmap = nullptr;
  EXPECT_FALSE(writePictureTga(picture, "other.tga"));
  platform::setGameRoot(oldRoot);

  EXPECT_TRUE(firstThreeCharactersMatch("Bear Junction", "Bearing"));
  EXPECT_FALSE(firstThreeCharactersMatch("Bear", "Bell"));
  EXPECT_TRUE(firstThreeCharactersMatch("ab", "ab"));
  // The end of a string counts in the comparison: "ab" ends where "abc" has its c, while two
  // strings that end together match.
  EXPECT_FALSE(firstThreeCharactersMatch("ab", "abc"));
  emptyShellRoutine();
}

}  // namespace
