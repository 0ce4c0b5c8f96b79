// The lobby's pages in the running program (menu harness): the older network sub-page's keys, the
// joining screen that Select cannot cancel or repeat, its time-out's dialog and OK, and leaving from the
// chat room through the leave question and the leaving screen (the chat room's panes are kept as
// screenshots/chat_room*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/draw2d/overlay_port.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/net/chat_room_controls.h"
#include "game/net/chat_room_state.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_kind.h"
#include "game/net/lobby_screens.h"
#include "game/net/online_login.h"
#include "game/net/scoreboard.h"
#include "game/net/session_open.h"
#include "game/net/session_players.h"
#include "game/net/session_state.h"
#include "game/settings/startup_flags.h"
#include "game/shell/engine_setup.h"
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

// Three players in the room and a delivered race result, for the list panes' screenshots.
void fillChatRoomLists() {
  const char* const names[] = {"Aino", "Birger", "Cecilia"};
  for (int i = 0; i < 3; ++i) {
    SessionPlayer& p = gSessionPlayers[i];
    std::snprintf(p.name, sizeof p.name, "%s", names[i]);
    p.connected = 1;
    p.status = i == 1 ? kPlayerNotReady : kPlayerReady;
    p.sledModel = static_cast<uint8_t>(i);
    p.networkSpeed = 2;
    p.pingMs = static_cast<uint16_t>(20 + 15 * i);
  }
  for (int r = 0; r < 3; ++r) {
    std::snprintf(gScoreboardLines[r], sizeof gScoreboardLines[r], "%-25s", names[r]);
    std::snprintf(gScoreboardColumns[0][r], sizeof gScoreboardColumns[0][r], "%-20s", r == 0 ? "1:02.50" : "1:04.75");
    std::snprintf(gScoreboardColumns[1][r], sizeof gScoreboardColumns[1][r], "%-19s", r == 0 ? "+120 points" : "+80 points");
    std::snprintf(gScoreboardColumns[2][r], sizeof gScoreboardColumns[2][r], "%-9d", r + 1);
  }
  gOnlineResultsStatus = kResultsDelivered;
  gResultsPresent = 1;
  gLobbyRefresh = 1;
}

void clearChatRoomLists() {
  for (int i = 0; i < 3; ++i) gSessionPlayers[i] = SessionPlayer{};
  for (int r = 0; r < 3; ++r) {
    gScoreboardLines[r][0] = '\0';
    for (auto& column : gScoreboardColumns) column[r][0] = '\0';
  }
  gOnlineResultsStatus = kResultsNone;
  gResultsPresent = 0;
}

bool intersects(int32_t ax, int32_t ay, int32_t aw, int32_t ah, const AbstractControl* b) {
  return ax < b->x + b->width && b->x < ax + aw && ay < b->y + b->height && b->y < ay + ah;
}

void showPane(int16_t pane) {
  gChatPane = pane;
  gChatPaneChanged = 1;
}

// The room's frames are kept under screenshots/: pane 1 as the host and as a client (an Internet
// game, so the world-record ticker prints), the players' pane 2 and the results pane 5.
TEST_F(LobbyMenus, EscapeAndYesLeaveTheChatRoomThroughTheLeavingScreen) {
  MenuScript s;
  s.wait(2).then([] {
    gSessionState = kStateChatRoom;
    gIsSessionHost = 1;
    fillChatRoomLists();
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
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "chat_room_host"));
    gIsSessionHost = 0;
    lanServerPicked = 0;
  });
  // The room's two flags (menu overlays 6 and 9) stand beside the top band's words, not over them: drawn
  // away (no size for a few frames), the room shows no white letter pixel that the flags hid. Each is a
  // picture of its own on a see-through ground, not a plate that fills its box.
  static menu_testing::Frame withFlags;
  static float flagBoxes[2][4], flagSizes[2][2];
  s.check([] {
    withFlags = menu_testing::presentedFrame();
    qv_SetCurrentOverlayPort(&gMenuOverlayPort);
    for (int k = 0; k < 2; ++k) {
      qv_Overlay o{};
      qv_GetOverlayInfo(k == 0 ? 6 : 9, &o);
      ASSERT_TRUE(o.flags & qv_kOverlayInUse) << "flag " << k;  // (shown only while the room's frame draws)
      ASSERT_GT(o.width, 0.0f);
      // The box on the presented frame, which may be scaled from the game's view.
      const float scale = static_cast<float>(withFlags.width) / static_cast<float>(gGameViewPort.width);
      const float px = o.pivotX == qv_kOverlayTextureSize ? o.width / 2 : o.pivotX;
      const float py = o.pivotY == qv_kOverlayTextureSize ? o.height / 2 : o.pivotY;
      const float box[4] = {(o.x - px) * scale, (o.y - py) * scale, o.width * scale, o.height * scale};
      std::copy(box, box + 4, flagBoxes[k]);
      flagSizes[k][0] = o.width;
      flagSizes[k][1] = o.height;
      o.width = o.height = 0.0f;
      o.flags = static_cast<uint8_t>(o.flags | qv_kOverlayRecompute);
      qv_SetOverlayInfo(k == 0 ? 6 : 9, &o);
    }
  });
  s.wait(3).check([] {
    const menu_testing::Frame without = menu_testing::presentedFrame();
    auto white = [](const menu_testing::Frame::Pixel& p) { return p.r >= 245 && p.g >= 245 && p.b >= 245; };
    int hidden = 0;
    // The band's rows (6 to 94 of the game's view).
    const int bandRows = static_cast<int>(94.0f * static_cast<float>(without.width) / static_cast<float>(gGameViewPort.width));
    for (int y = 0; y < bandRows; ++y) {
      for (int x = 0; x < without.width; ++x) hidden += white(without.at(x, y)) && !white(withFlags.at(x, y));
    }
    EXPECT_EQ(hidden, 0) << "white letter pixels of the top band under the flags";
    for (int k = 0; k < 2; ++k) {
      const float* b = flagBoxes[k];
      int changed = 0, total = 0;
      for (int y = std::max(0, static_cast<int>(b[1])); y < std::min(without.height, static_cast<int>(b[1] + b[3])); ++y) {
        for (int x = std::max(0, static_cast<int>(b[0])); x < std::min(without.width, static_cast<int>(b[0] + b[2])); ++x) {
          const auto p = without.at(x, y), q = withFlags.at(x, y);
          ++total;
          changed += p.r != q.r || p.g != q.g || p.b != q.b;
        }
      }
      EXPECT_GT(changed, total / 5) << "flag " << k << " on show, box " << b[0] << ", " << b[1] << ", " << b[2] << " x " << b[3];
      EXPECT_LT(changed, total * 3 / 4) << "flag " << k << ": its ground is see-through";
    }
    qv_SetCurrentOverlayPort(&gMenuOverlayPort);
    for (int k = 0; k < 2; ++k) {
      qv_Overlay o{};
      qv_GetOverlayInfo(k == 0 ? 6 : 9, &o);
      o.width = flagSizes[k][0];
      o.height = flagSizes[k][1];
      o.flags = static_cast<uint8_t>(o.flags | qv_kOverlayRecompute);
      qv_SetOverlayInfo(k == 0 ? 6 : 9, &o);
    }
  });
  // The ticker needs a second of frame clock and its fade-in.
  s.seconds(1.5).check([] {
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "chat_room"));
    // The ticker's port stays clear of the settings, so the settings never cover its text.
    const qv_TextPort& port = gChatTickerPort;
    ASSERT_EQ(port.state, qvu_kTextPortCreated);
    for (const AbstractControl* c : {static_cast<const AbstractControl*>(gSessionOptionsTerminal),
                                     static_cast<const AbstractControl*>(gTuningPresetTerminal),
                                     static_cast<const AbstractControl*>(gChatSettingsPicture)}) {
      EXPECT_FALSE(intersects(port.screenX, port.screenY, port.width, port.height, c))
          << "settings control at " << c->x << "," << c->y;
    }
    showPane(2);
  });
  s.wait(3).check([] {
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "chat_room_players"));
    showPane(5);
  });
  s.wait(3).check([] {
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "chat_room_results"));
    showPane(1);
  });
  s.wait(2).press(scan::kEscape).check([] {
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
    clearChatRoomLists();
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
