// The chat room's test set-up: the front end's engine and overlay port, the sample texts, the shared
// widgets with the chat room's controls, an empty session (free-for-all, every slot free) and the chat
// room's state at program start; everything put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/dialogs.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/text_controls.h"
#include "game/net/chat_room_controls.h"
#include "game/net/chat_room_state.h"
#include "game/net/online_login.h"
#include "game/net/scoreboard.h"
#include "game/net/session_open.h"
#include "game/net/session_players.h"
#include "game/race/team_setup.h"
#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"
#include "tests/game/frontend/front_end_fixture.h"
#include "tests/game/support/sample_texts.h"

namespace chat_room_test {

class ChatRoomFixture : public front_end_test::FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    if (HasFatalFailure()) return;
    testing_support::loadSampleTexts();
    createMenuWidgets();
    ASSERT_NE(gChatDetailList, nullptr);
    ResetSessionPlayerTable();
    setupFreeForAll();
    resetChatRoomState();
    gSessionRaceParams = RaceParams{};
    gOnlineResultsStatus = 0;
    gResultsPresent = 0;
    gScoreboardHoldsResults = 0;
    std::memset(gScoreboardLines, 0, sizeof gScoreboardLines);
    std::memset(gScoreboardColumns, 0, sizeof gScoreboardColumns);
    gIsSessionHost = 0;
    gOwnSessionSlot = 1;
  }
  void TearDown() override {
    closeCurrentDialog();
    destroyMenuWidgets();
    ResetSessionPlayerTable();
    setupFreeForAll();
    resetChatRoomState();
    gScoreboardHoldsResults = 0;
    gResultsPresent = 0;
    gIsSessionHost = 0;
    gDedicatedHost = 0;
    gOwnSessionSlot = -1;
    FrontEndFixture::TearDown();
  }

  // A connected racer in `slot`.
  static SessionPlayer& player(int slot, const char* name) {
    SessionPlayer& p = gSessionPlayers[slot];
    std::snprintf(p.name, sizeof p.name, "%s", name);
    p.connected = 1;
    return p;
  }
};

// The lines of a list, in order.
inline std::vector<std::string> lines(const ScrollTextTerminal* list) {
  std::vector<std::string> out;
  for (const KvString* s = list->head; s != nullptr; s = s->next) out.emplace_back(s->text());
  return out;
}

}  // namespace chat_room_test
