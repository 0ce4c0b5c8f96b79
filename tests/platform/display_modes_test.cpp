/*
 * Checks which display modes are offered and which can be set. Most tests put a made-up desktop in
 * place, so that the expected list doesn't depend on the machine, and the last one asks the real
 * desktop. The override and the current mode outlive a single test, so the fixture resets them
 * after each.
 */
#include "platform/display_modes.h"

#include <gtest/gtest.h>

namespace {

using platform::DisplayMode;

class DisplayModesTest : public ::testing::Test {
 protected:
  // The overrides go first, so that the restore returns to the real desktop and not to a test's
  // made-up one.
  void TearDown() override {
    platform::setDesktopDisplayModeForTesting(std::nullopt);
    platform::setDisplayModeListForTesting(std::nullopt);
    platform::restoreDesktopDisplayMode();
  }
};

TEST_F(DisplayModesTest, ListsTheUsualSizesUpToTheDesktopAtBothDepths) {
  platform::setDesktopDisplayModeForTesting(DisplayMode{1280, 1024, 32});
  const std::vector<DisplayMode> modes = platform::listDisplayModes();
  // Eight sizes at two depths, ordered by width, then height, then depth. The desktop's own size
  // is included.
  const std::vector<DisplayMode> expected = {
      {640, 480, 16},   {640, 480, 32},   {800, 600, 16},   {800, 600, 32},   {1024, 768, 16},
      {1024, 768, 32},  {1152, 864, 16},  {1152, 864, 32},  {1280, 720, 16},  {1280, 720, 32},
      {1280, 800, 16},  {1280, 800, 32},  {1280, 960, 16},  {1280, 960, 32},  {1280, 1024, 16},
      {1280, 1024, 32},
  };
  EXPECT_EQ(modes, expected);
}

TEST_F(DisplayModesTest, AnUnusualDesktopSizeIsListedToo) {
  platform::setDesktopDisplayModeForTesting(DisplayMode{1000, 700, 16});
  const std::vector<DisplayMode> modes = platform::listDisplayModes();
  // 1024x768 doesn't fit in 1000x700, so the desktop's size ends the list. It comes at 32 bits
  // too, though the desktop runs at 16.
  const std::vector<DisplayMode> expected = {
      {640, 480, 16}, {640, 480, 32}, {800, 600, 16}, {800, 600, 32}, {1000, 700, 16}, {1000, 700, 32}};
  EXPECT_EQ(modes, expected);
}

TEST_F(DisplayModesTest, OnlyListedModesCanBeSetAndTheDesktopStaysReachable) {
  platform::setDesktopDisplayModeForTesting(DisplayMode{1024, 768, 32});
  EXPECT_EQ(platform::currentDisplayMode(), (DisplayMode{1024, 768, 32}));
  EXPECT_TRUE(platform::setDisplayMode({800, 600, 16}));
  EXPECT_EQ(platform::currentDisplayMode(), (DisplayMode{800, 600, 16}));
  EXPECT_FALSE(platform::setDisplayMode({1280, 1024, 32}));  // larger than the desktop
  EXPECT_FALSE(platform::setDisplayMode({800, 600, 24}));
  // A refused change leaves the mode that was set before it, here the 800x600 one.
  EXPECT_EQ(platform::currentDisplayMode(), (DisplayMode{800, 600, 16}));
  EXPECT_TRUE(platform::setDisplayMode(platform::desktopDisplayMode()));
  platform::restoreDesktopDisplayMode();
  EXPECT_EQ(platform::currentDisplayMode(), (DisplayMode{1024, 768, 32}));
}

TEST_F(DisplayModesTest, TheRealDesktopIsListed) {
  const DisplayMode desktop = platform::desktopDisplayMode();
  EXPECT_GE(desktop.width, 640);
  EXPECT_GE(desktop.height, 480);
  const std::vector<DisplayMode> modes = platform::listDisplayModes();
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.front(), (DisplayMode{640, 480, 16}));
  // The desktop's size must be settable at both depths, whatever its own depth is.
  EXPECT_TRUE(platform::setDisplayMode({desktop.width, desktop.height, 16}));
  EXPECT_TRUE(platform::setDisplayMode({desktop.width, desktop.height, 32}));
}

}  // namespace
