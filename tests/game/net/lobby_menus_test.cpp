// The lobby's pages in the running program (menu harness): the older network sub-page's keys.
#include <gtest/gtest.h>

#include "game/frontend/menu_state.h"
#include "game/settings/startup_flags.h"
#include "tests/game/support/menu_harness.h"

namespace {

using menu_testing::MenuProgram;
using menu_testing::MenuScript;
namespace scan = platform::scan;

using LobbyMenus = MenuProgram;

// Screen 23: Up and Down move the row with the row sound; Select acts on row 2 only (screen 21);
// Back returns to the join page's second row.
TEST_F(LobbyMenus, TheNetworkSubPageKeys) {
  MenuScript s;
  s.wait(2).then([] {
    gGameScreen = 23;
    gGameSubPage = 1;
  });
  s.press(scan::kEnter).check([] {
    EXPECT_EQ(gGameScreen, 23) << "Select on row 1 does nothing";
    menu_testing::soundsPlayed().clear();
  });
  s.press(scan::kDown).check([] {
    EXPECT_EQ(gGameSubPage, 2);
    EXPECT_EQ(menu_testing::soundsPlayed(), std::vector<int>{5});
  });
  s.press(scan::kEnter).check([] {
    EXPECT_EQ(gGameScreen, 21);
    EXPECT_EQ(gGameSubPage, 1);
    EXPECT_EQ(menu_testing::soundsPlayed().back(), 6);
    gGameScreen = 23;
    gGameSubPage = 3;
  });
  s.press(scan::kUp).check([] { EXPECT_EQ(gGameSubPage, 2); });
  s.press(scan::kEscape).check([] {
    EXPECT_EQ(gGameScreen, 18);
    EXPECT_EQ(gGameSubPage, 2);
    gGameScreen = 1;
  });
  EXPECT_EQ(runMenus(s), 0);
}

}  // namespace
