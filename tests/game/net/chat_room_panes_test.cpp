// The list panes' keys: the chat edit line selected on entering a pane, tab Select switching panes with
// the selection carried, Escape and the leave control opening the leave-race question (also a
// dedicated host's window request in pane 3), the own tab doing nothing, and the ticker restarted
// when pane 1 is entered from panes 2 or 3.
#include <gtest/gtest.h>

#include "game/frontend/dialogs.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/net/chat_room_panes.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_screens.h"
#include "game/shell/host_requests.h"
#include "tests/game/net/chat_room_fixture.h"

namespace {

class ChatRoomPanes : public chat_room_test::ChatRoomFixture {
 protected:
  void SetUp() override {
    ChatRoomFixture::SetUp();
    gMenuKeyboardMode = 1;
  }
  void TearDown() override {
    resetHostRequests();
    ChatRoomFixture::TearDown();
  }
  // One frame of the current pane with a key (0: none).
  void frame(uint8_t key, bool paneChanged = false) {
    ChatPaneKeyHandler(gChatPane, key != 0, 1000, key, &gChatControl, paneChanged);
  }
};

TEST_F(ChatRoomPanes, EnteringAPaneSelectsTheEditLineAndTabsCarryTheSelection) {
  gChatPane = 4;
  frame(0, true);
  EXPECT_EQ(gChatControl, kChatEditControl);
  gChatControl = 9;
  frame(kChatKeySelect);
  EXPECT_EQ(gChatPane, 5);
  frame(0);
  EXPECT_EQ(gChatControl, 9) << "pane 5's own tab sits where pane 4 had its tab";
  EXPECT_EQ(gCurrentDialog, nullptr);
}

TEST_F(ChatRoomPanes, EveryTabLeadsWhereItSaysAndTheOwnTabDoesNothing) {
  for (int pane = 2; pane <= 6; ++pane) {
    for (int16_t control : {0, 1, 7, 8, 9, 10}) {
      gChatPane = static_cast<int16_t>(pane);
      gChatControl = control;
      gCarriedTabRow = -1;
      frame(kChatKeySelect);
      const int32_t target = chatPaneTabTarget(pane, control);
      if (target == 0) {
        EXPECT_EQ(gChatPane, pane) << "own tab " << control << " of pane " << pane;
        EXPECT_EQ(gChatControl, control);
        continue;
      }
      EXPECT_EQ(gChatPane, target) << "control " << control << " of pane " << pane;
      gCarriedTabRow = -1;  // the new pane's next frame takes the carried row
      // The tab picture of the new pane is where the selection went.
      EXPECT_EQ(chatPaneControls(target)[gChatControl], gLobbyTabPictures[target - 1]) << pane << "->" << target;
    }
  }
  // Every pane reaches every other one.
  for (int pane = 2; pane <= 6; ++pane) {
    int reached = 0;
    for (int16_t control = 0; control < kListPaneControls; ++control) reached |= 1 << chatPaneTabTarget(pane, control);
    EXPECT_EQ(reached | 1 << pane, 0x7F) << pane;
  }
}

TEST_F(ChatRoomPanes, EscapeAndTheLeaveControlOpenTheLeaveQuestion) {
  for (int pane = 2; pane <= 6; ++pane) {
    for (int how = 0; how < 2; ++how) {
      gChatPane = static_cast<int16_t>(pane);
      gChatControl = how == 0 ? 2 : 6;
      frame(how == 0 ? kChatKeyEscape : kChatKeySelect);
      ASSERT_NE(gCurrentDialog, nullptr) << pane;
      EXPECT_EQ(gCurrentDialog->kind, kDialogLeaveRace);
      EXPECT_EQ(gCurrentDialog->first, &LeaveNetworkSession);
      EXPECT_EQ(gChatPane, pane);
      closeCurrentDialog();
    }
  }
}

TEST_F(ChatRoomPanes, ADedicatedHostsWindowRequestLeavesFromTheRankingPane) {
  gDedicatedHost = 1;
  for (int pane : {2, 3}) {
    gChatPane = static_cast<int16_t>(pane);
    gChatControl = 2;
    gHostWindowEndHostRequest = 1;
    frame(0);
    EXPECT_EQ(gCurrentDialog != nullptr, pane == 3) << pane;
    closeCurrentDialog();
  }
}

TEST_F(ChatRoomPanes, PaneOneFromTheListOrRankingPaneRestartsTheTicker) {
  for (int pane : {2, 3, 4, 5, 6}) {
    gWorldRecordTicker.enabled = 1;
    gChatPane = static_cast<int16_t>(pane);
    gChatControl = 0;
    gCarriedTabRow = -1;
    frame(kChatKeySelect);
    EXPECT_EQ(gChatPane, 1);
    EXPECT_EQ(gWorldRecordTicker.enabled, pane <= 3 ? 0 : 1) << pane;
  }
}

}  // namespace
