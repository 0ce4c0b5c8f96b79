// The menus' layout at every display size the set-up page offers, built in process for each: on the
// main menu, the single-play page, the join page's two lists and the chat room's first pane (as the host
// sees it), the controls on show lie on the screen and no two of them overlap, nor do they reach under
// the join page's decoration pictures; the chat room's settings show their last row whole, and the
// results, race-result and standings lists hold eight rows whole and apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/quit.h"
#include "game/frontend/champ_menus.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/single_play_menu.h"
#include "game/frontend/text_controls.h"
#include "game/net/chat_room_controls.h"
#include "game/shell/display_modes.h"
#include "platform/display_modes.h"
#include "tests/game/frontend/menu_layout_checks.h"
#include "tests/game/frontend/single_race_menus_fixture.h"

namespace {

using menu_layout::expectLaidOut;
using menu_layout::joinPageBoxes;
using menu_layout::pageBoxes;

class MenuLayout : public front_end_test::SingleRaceMenus {
 protected:
  void TearDown() override {
    destroyMenuWidgets();
    resetOverlaySpriteIds();
    gViewSize = {0, 0, 0};
    platform::setDesktopDisplayModeForTesting(std::nullopt);
    SingleRaceMenus::TearDown();
  }
  // The menus and widgets built again for a screen of this size.
  void buildAt(int width, int height) {
    destroyMenuWidgets();
    destroyMenus();
    // The buttons' overlay entries stay in the port after their controls are gone: free them for the
    // next build.
    qv_SetCurrentOverlayPort(&gMenuOverlayPort);
    for (int32_t n = 0; n < overlaySpritesHandedOut(); ++n) qv_ReleaseOverlay(gMenuOverlayPort.capacity - n - 1);
    qv_ClearError();
    resetOverlaySpriteIds();
    gScreen.width = width;
    gScreen.height = height;
    gGameViewPort.width = width;
    gGameViewPort.height = height;
    gViewSize = {width, height, 0};
    EXPECT_EQ(gErrorCode, 0);
    try {
      createMenus();
      EXPECT_EQ(gErrorCode, 0);
      createMenuWidgets();
    } catch (const QuitProgram& q) {
      FAIL() << q.message() << " at " << width << " x " << height;
    }
  }
};

TEST_F(MenuLayout, ControlsKeepApartAtEveryOfferedSize) {
  platform::setDesktopDisplayModeForTesting(platform::DisplayMode{3840, 2160, 32});
  std::vector<std::pair<int, int>> sizes;
  for (const platform::DisplayMode& m : platform::listDisplayModes()) {
    const std::pair size{m.width, m.height};
    if (m.width >= 640 && m.height >= 480 && std::find(sizes.begin(), sizes.end(), size) == sizes.end()) {
      sizes.push_back(size);
    }
  }
  ASSERT_GE(sizes.size(), 10u);
  for (const auto& [w, h] : sizes) {
    buildAt(w, h);
    ASSERT_FALSE(HasFatalFailure());
    expectLaidOut("main menu", pageBoxes(gMainMenu, 0), w, h);
    expectLaidOut("single-play page", pageBoxes(gSinglePlayMenu, 0), w, h);
    // The sample's decoration pictures are 88 x 16.
    expectLaidOut("join page, LAN list", joinPageBoxes(gLanPageControls, kLanPageControls, w, 88, 16), w, h);
    expectLaidOut("join page, Internet list",
                  joinPageBoxes(gInternetPageControls, kInternetPageControls, w, 88, 16), w, h);
    // The host's chat room: Start on show, Ready hidden.
    std::vector<menu_layout::Box> room;
    for (AbstractControl* c : gChatMainPaneControls) {
      if (c != gChatReadyButton) menu_layout::addShown(room, "chat room control", c);
    }
    expectLaidOut("chat room", room, w, h);
    menu_layout::expectLastOptionRowWhole(gSessionOptionsTerminal, "the chat room's settings");
    menu_layout::expectResultRowsWholeAndApart(gResultsText, 8, "results");
    menu_layout::expectResultRowsWholeAndApart(
        dynamic_cast<ScrollTextTerminal*>(champControl(gChampResultMenu, kChampResultLines)), 8, "race result");
    menu_layout::expectResultRowsWholeAndApart(
        dynamic_cast<ScrollTextTerminal*>(champControl(gChampTotalMenu, kChampTotalStandings)), 8, "standings");
  }
}

}  // namespace
