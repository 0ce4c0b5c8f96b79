// The lobby's pages in the running program (menu harness): the older network sub-page's keys, the
// joining screen that Select cannot cancel or repeat, its time-out's dialog and OK, and leaving from the
// chat room through the leave question and the leaving screen (the chat room's frame is kept as
// screenshots/chat_room.png).
#include <gtest/gtest.h>

#include "game/frontend/dialogs.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/net/chat_room_controls.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_screens.h"
#include "game/net/session_state.h"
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
    // Back on the join page, whose own frame then sets the sub-page from its highlighted control.
    EXPECT_EQ(gGameScreen, 18);
    gGameScreen = 1;
  });
  EXPECT_EQ(runMenus(s), 0);
}

TEST_F(LobbyMenus, SelectNeitherCancelsNorRepeatsAJoinThatThenTimesOut) {
  MenuScript s;
  static float started = 0.0f;
  s.wait(2).then([] {
    gSessionState = kStateBrowsing;
    EnterJoiningScreen();
    started = gLobbyTimers.joinStartTime;
  });
  s.press(scan::kEnter).moveOver(gNetworkPictures[0]).click().press(scan::kEnter).check([] {
    EXPECT_EQ(gGameScreen, 31);
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(gLobbyTimers.joinStartTime, started) << "not started again";
  });
  s.frameSeconds(0.5).until([] { return gGameScreen != 31; }, 30).frameSeconds(1.0 / 30.0).check([] {
    EXPECT_EQ(gGameScreen, 38);
    EXPECT_EQ(gJoinFailureReason, kFailureNoContact);
    EXPECT_NEAR(gFrameTime - started, 10.0f, 0.6f);
    ASSERT_NE(gCurrentDialog, nullptr);
  });
  s.moveOver(gDialogOkButton).click().check([] {
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(gGameScreen, 18);
    EXPECT_EQ(gSessionState, kStateBrowsing);
    gGameScreen = 1;
  });
  EXPECT_EQ(runMenus(s), 0);
}

TEST_F(LobbyMenus, EscapeAndYesLeaveTheChatRoomThroughTheLeavingScreen) {
  MenuScript s;
  s.wait(2).then([] {
    gSessionState = kStateChatRoom;
    gIsSessionHost = 0;
    gGameScreen = 20;
  });
  // The room's panel, plates and settings picture, and its buttons' faces, are all in the sample data.
  s.wait(2).check([] {
    for (int32_t n = kChatBackgroundPicture; n <= kChatSettingsPicture; ++n) {
      EXPECT_NE(frontEndPicture(n), nullptr) << "picture " << n;
    }
    for (int32_t n = kChatStartSprite; n <= kChatThirdSprite + 1; ++n) {
      EXPECT_GE(frontEndSpriteTexture(n), 0) << "sprite " << n;
    }
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "chat_room"));
  });
  s.press(scan::kEscape).check([] {
    ASSERT_NE(gCurrentDialog, nullptr);
    EXPECT_EQ(gCurrentDialog->kind, kDialogLeaveRace);
  });
  s.moveOver(gDialogYesButton).click().check([] {
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(gGameScreen, 32);
    EXPECT_EQ(gSessionState, kStateLeaving);
  });
  s.until([] { return gGameScreen != 32; }, 90).check([] {
    EXPECT_EQ(gGameScreen, 18);
    gGameScreen = 1;
  });
  EXPECT_EQ(runMenus(s), 0);
}

TEST_F(LobbyMenus, BackLeavesTheWaitingRoom) {
  MenuScript s;
  s.wait(2).then([] {
    gSessionState = kStateWaitingForMatch;
    gGameScreen = 30;
  });
  s.wait(2).check([] { EXPECT_EQ(gWaitingRoomShown, 1); }).press(scan::kEscape).check([] {
    EXPECT_EQ(gGameScreen, 32);
    EXPECT_EQ(gSessionState, kStateLeaving);
  });
  s.until([] { return gGameScreen != 32; }, 90).check([] {
    EXPECT_EQ(gGameScreen, 18);
    gGameScreen = 1;
  });
  EXPECT_EQ(runMenus(s), 0);
}

}  // namespace
