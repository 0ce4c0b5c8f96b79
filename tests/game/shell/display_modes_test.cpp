// The display set-up against fake mode lists: which mode is chosen and switched to, what becomes of the
// settings, when the configuration is written, and the end without any mode.
#include "game/shell/display_modes.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/quit.h"
#include "engine/system/video_driver.h"
#include "game/settings/config_file.h"
#include "game/world/data_archives.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/shell_hooks.h"
#include "platform/display_modes.h"
#include "platform/gl_window.h"
#include "platform/main_window.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "tests/support/test_paths.h"

namespace {

using platform::DisplayMode;

// Lists each size at 16 bits and then at 32, so four sizes make eight modes.
std::vector<DisplayMode> bothDepths(std::initializer_list<std::pair<int, int>> sizes) {
  std::vector<DisplayMode> modes;
  for (const auto& [w, h] : sizes) {
    modes.push_back({w, h, 16});
    modes.push_back({w, h, 32});
  }
  return modes;
}

// Gives each test a scratch game folder, default settings, a made-up desktop mode and an open main
// window. The tests then set a mode list and the configured mode before they call setUpDisplay.
// All of this is process-wide state, so TearDown has to put it back.
class DisplaySetUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration is looked for under the game root, so a fresh folder keeps a real
    // config.cfg out of reach and lets configWritten tell whether this test caused a write.
    root_ = testing_support::freshScratchFolder();
    oldRoot_ = platform::gameRoot();
    platform::setGameRoot(root_);
    resetStartupFlags();
    resetDisplayState();
    SetConfigDefaults();
    gShellHooks.setLevelFolderPath = setLevelFolderPath;  // as the game's start fills it
    platform::setDesktopDisplayModeForTesting(DisplayMode{1280, 1024, 32});
    // Boxes are kept as "title|text", so a test can compare both parts in one string.
    platform::setMessageBoxRecorder([this](const std::string& title, const std::string& text) {
      boxes_.push_back(title + "|" + text);
    });
    std::string error;
    ASSERT_TRUE(platform::openMainWindow({"display", true, 0, 0}, &error)) << error;
  }
  void TearDown() override {
    qvu_ExitVRAM();
    // The error code is global. Left set, it would fail the gErrorCode checks of the next test.
    qv_ClearError();
    platform::closeMainWindow();
    platform::shutdownVideo();
    // An empty optional removes the made-up list. That differs from an empty vector, which stands
    // for a system with no modes.
    platform::setDisplayModeListForTesting(std::nullopt);
    platform::setDesktopDisplayModeForTesting(std::nullopt);
    platform::restoreDesktopDisplayMode();
    platform::setMessageBoxRecorder(nullptr);
    resetDisplayState();
    platform::setGameRoot(oldRoot_);
  }

  // Sets the mode that setUpDisplay will read. The settings fields take 16-bit values, hence the
  // casts.
  void configure(int width, int height, int depth, int renderer) {
    gGameSettings.horiz_game_res = static_cast<int16_t>(width);
    gGameSettings.vert_game_res = static_cast<int16_t>(height);
    gGameSettings.depth = static_cast<int16_t>(depth);
    gGameSettings.renderer = static_cast<int16_t>(renderer);
  }

  bool configWritten() const { return platform::fileExists("config.cfg"); }

  std::string root_;
  std::string oldRoot_;
  std::vector<std::string> boxes_;
};

TEST_F(DisplaySetUpTest, TheConfiguredModeIsSwitchedToAndTheRendererSavedAsOpenGL) {
  platform::setDisplayModeListForTesting(bothDepths({{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}));
  configure(1024, 768, 16, 6);
  setUpDisplay();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gGameSettings.renderer, 4);
  EXPECT_EQ(platform::currentDisplayMode(), (DisplayMode{1024, 768, 16}));
  EXPECT_EQ(gCurrentDisplayMode.driver, 4);
  EXPECT_EQ(gScreen.width, 1024);
  EXPECT_EQ(gScreen.height, 768);
  EXPECT_EQ(gViewSize.width, 1024);
  EXPECT_EQ(gViewSize.verticalMargin, 0);
  EXPECT_EQ(gDesktopMode.width, 1280);
  // Four sizes at two depths each.
  EXPECT_EQ(gDisplayModeCount, 8);
  // Changing the renderer from 6 to 4 alters the settings in memory only; no file is written for
  // it.
  EXPECT_FALSE(configWritten());
  EXPECT_STREQ(gLevelFolderPath, (std::string("LEVELS\\") + gGameSettings.host_venue).c_str());
}

TEST_F(DisplaySetUpTest, AMissingDepthTakesTheOther) {
  struct Case {
    int depth;
    // A configured 16 moves to 32 because 800 x 600 has no 16-bit entry, and 32 is found directly.
    // 24 is neither of the listed depths and ends as 16.
    int expected;
  } cases[] = {{16, 32}, {24, 16}, {32, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    // 800 x 600 exists only at 32 bits; 640 x 480 at 16 for the default entry.
    platform::setDisplayModeListForTesting(std::vector<DisplayMode>{{640, 480, 16}, {800, 600, 32}});
    configure(800, 600, c.depth, 4);
    setUpDisplay();
    ASSERT_EQ(gErrorCode, 0);
    EXPECT_EQ(gGameSettings.depth, c.expected);
    // For the case ending at 16 bits the list has no 800 x 600 mode to compare with, so only the
    // depth setting is checked there.
    if (c.expected == 32) {
      EXPECT_EQ(platform::currentDisplayMode(), (DisplayMode{800, 600, 32}));
    }
    // Leaves the display mode before the next pass sets up again; TearDown would do this only
    // once, after the last case.
    qvu_ExitVRAM();
  }
}

TEST_F(DisplaySetUpTest, AModeTheSystemLacksFallsBackTo640x480x16AndIsSaved) {
  platform::setDisplayModeListForTesting(bothDepths({{640, 480}, {800, 600}}));
  configure(1600, 1200, 32, 4);
  setUpDisplay();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gGameSettings.horiz_game_res, 640);
  EXPECT_EQ(gGameSettings.vert_game_res, 480);
  EXPECT_EQ(gGameSettings.depth, 16);
  EXPECT_EQ(platform::currentDisplayMode(), (DisplayMode{640, 480, 16}));
  // Unlike a plain renderer change, falling back to another size is written to the configuration
  // file.
  EXPECT_TRUE(configWritten());
}

TEST_F(DisplaySetUpTest, WithoutA640x480EntryTheDefaultEntryIsTakenAndTheConfiguredSizeStill) {
  platform::setDisplayModeListForTesting(bothDepths({{800, 600}, {1024, 768}}));
  configure(1024, 768, 32, 4);
  setUpDisplay();
  ASSERT_EQ(gErrorCode, 0);
  // The missing 640 x 480 entry does not trigger the fallback: the configured 1024 x 768 x 32 is
  // in the list and is used, so nothing has to be saved.
  EXPECT_EQ(platform::currentDisplayMode(), (DisplayMode{1024, 768, 32}));
  EXPECT_EQ(gGameSettings.horiz_game_res, 1024);
  EXPECT_FALSE(configWritten());
}

TEST_F(DisplaySetUpTest, NoModeAtAllEndsWithTheHardwareMessage) {
  // An empty vector is a list with no modes, not a return to the system's own list.
  platform::setDisplayModeListForTesting(std::vector<DisplayMode>{});
  configure(640, 480, 16, 4);
  bool quit = false;
  try {
    setUpDisplay();
  } catch (const QuitProgram& q) {
    // Records that the exception came. If setUpDisplay returned normally, the catch block and its
    // exit code check would simply be skipped.
    quit = true;
    EXPECT_EQ(q.exitCode(), 1);
  }
  EXPECT_TRUE(quit);
  // Stops here unless there is exactly one box, since the next check reads boxes_[0].
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], std::string("Client code error:|") + kNoHardwareText);
}

TEST_F(DisplaySetUpTest, RestoringTheDesktopNeverRewritesTheConfiguration) {
  platform::setDisplayModeListForTesting(bothDepths({{640, 480}, {800, 600}}));
  configure(800, 600, 16, 4);
  setUpDisplay();
  ASSERT_EQ(gErrorCode, 0);
  // The desktop's own size is not among these modes.
  restoreDesktopMode();
  EXPECT_FALSE(configWritten());
  // The settings keep the configured 800 although the screen is back at the desktop's 1280 x 1024.
  EXPECT_EQ(gGameSettings.horiz_game_res, 800);
  EXPECT_EQ(platform::currentDisplayMode(), (DisplayMode{1280, 1024, 32}));
}

TEST_F(DisplaySetUpTest, AHostWithoutTheViewKeepsItsWindowAndTheScreenMode) {
  // SetUp has already opened a window with other options, so it is closed before the 670 x 600
  // host window is opened.
  platform::closeMainWindow();
  std::string error;
  ASSERT_TRUE(platform::openMainWindow({"host", false, 670, 600}, &error)) << error;
  gDedicatedHost = 1;
  gFullScreen = 0;
  platform::setDisplayModeListForTesting(bothDepths({{640, 480}, {800, 600}}));
  configure(800, 600, 16, 4);
  setUpDisplay();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gCurrentDisplayMode.exclusive, 0);
  // The settings take the chosen entry's size; the screen mode is not changed.
  EXPECT_EQ(gGameSettings.horiz_game_res, 640);
  EXPECT_EQ(platform::currentDisplayMode(), (DisplayMode{1280, 1024, 32}));
  // The screen and view widths come from the 670 wide window, not from the 640 now in the
  // settings.
  EXPECT_EQ(gScreen.width, 670);
  EXPECT_EQ(gViewSize.width, 670);
  // TearDown does not reset the startup flags, so the host flag set above would otherwise stay on
  // for tests outside this fixture.
  resetStartupFlags();
}

// Renderer 6 accepts Glide entries (driver 2) before OpenGL ones (driver 4), while renderer 4
// looks at OpenGL only. The result is an index into the list, or -1.
TEST(FindDisplayModeTest, LooksUpGlideThenOpenGLEntries) {
  // The lookup gets no count. Zero-filling leaves a blank fourth entry behind the three real ones.
  qvu_VideoMode list[4] = {};
  list[0] = {640, 480, 16, 4, "OpenGL", 1, 0, 0, 0, 0, 256, 256, 0};
  list[1] = {800, 600, 16, 2, "3Dfx Glide", 1, 0, 0, 0, 0, 256, 256, 0};
  list[2] = {800, 600, 32, 4, "OpenGL", 1, 0, 0, 0, 0, 256, 256, 0};
  EXPECT_EQ(findDisplayMode(list, 640, 480, 16, 4), 0);
  // The presence test compares OpenGL entries at 16 bits, the lookup then takes the first 32-bit one.
  EXPECT_EQ(findDisplayMode(list, 640, 480, 32, 4), 2);
  EXPECT_EQ(findDisplayMode(list, 800, 600, 16, 6), 1);  // Glide first
  EXPECT_EQ(findDisplayMode(list, 800, 600, 16, 4), -1);  // the 800 x 600 OpenGL entry is 32-bit
  // No entry has this size under either driver, so trying both still gives -1.
  EXPECT_EQ(findDisplayMode(list, 1024, 768, 16, 6), -1);
}

}  // namespace
