// The main menu, the single-play page and the join page's LAN list in a real run at 640 x 480 under
// the software renderer and at 1024 x 768 under OpenGL, one run each, kept as screenshots
// (menus_<screen>_<width>x<height>.png): the backdrop's bands are whole, no opaque block lies over the
// bottom of the screen, no two controls overlap, and the join page's decoration pictures leave the
// option rows beside them uncovered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/data/texture_table.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/text_controls.h"
#include "game/net/join_page.h"
#include "game/net/lan_discovery.h"
#include "game/net/session_socket.h"
#include "game/shell/display_modes.h"
#include "tests/game/frontend/menu_layout_checks.h"
#include "tests/game/support/menu_harness.h"

namespace {

using menu_testing::Frame;
using menu_testing::MenuProgram;
using menu_testing::MenuScript;

constexpr uint32_t kLoopback = 0x7F000001u;

class MenuScreensProgram : public MenuProgram {
 protected:
  void SetUp() override {
    MenuProgram::SetUp();
    // The join page's LAN query and master-server contact stay on this machine.
    gSessionBindAddress = kLoopback;
    gLanBroadcastAddress = kLoopback;
    std::ofstream("endpoints.cfg") << "master_host 127.0.0.1\nmaster_port 9\nlan_broadcast_address 127.0.0.1\n";
  }
  void TearDown() override {
    gSessionBindAddress = platform::kUdpAnyAddress;
    gLanBroadcastAddress = platform::kUdpBroadcastAddress;
    MenuProgram::TearDown();
  }
  void runScreens(int width, int height, const std::string& renderer);
};

std::string sizeTag(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

void keep(const Frame& frame, const std::string& screen, int width, int height) {
  EXPECT_EQ(frame.width, width);
  EXPECT_EQ(frame.height, height);
  EXPECT_TRUE(menu_testing::keepFrame(frame, "menus_" + screen + "_" + sizeTag(width, height)));
}

// Each band's halves (overlays 1 and 2 at the top, 3 and 4 at the bottom) lie on the screen and meet:
// neither covers the other's picture, no gap between them.
void expectWholeBands(int width) {
  for (int left : {1, 3}) {
    SCOPED_TRACE(left);
    const qv_Overlay* a = menu_testing::overlayOf(gMenuOverlayPort, left);
    const qv_Overlay* b = menu_testing::overlayOf(gMenuOverlayPort, left + 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_GE(a->x, 0.0f);
    EXPECT_LE(b->x + b->width, static_cast<float>(width));
    EXPECT_NEAR(a->x + a->width, b->x, 1.0f) << "the left half ends where the right one begins";
  }
}

// The share of near-black pixels in a rectangle of the frame.
double blackShare(const Frame& frame, int x0, int y0, int w, int h) {
  int black = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const auto p = frame.at(x, y);
      if (p.r + p.g + p.b < 24) ++black;
    }
  }
  return static_cast<double>(black) / (w * h);
}

// Pixels of a rectangle near the decoration pictures' light frame colour (220, 230, 250).
int decorationFramePixels(const Frame& frame, int x0, int y0, int w, int h) {
  int count = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const auto p = frame.at(x, y);
      if (std::abs(p.r - 220) < 12 && std::abs(p.g - 230) < 12 && std::abs(p.b - 250) < 12) ++count;
    }
  }
  return count;
}

// Near-white pixels of a rectangle of the frame (the controls' text).
int whitePixels(const Frame& frame, int x0, int y0, int w, int h) {
  int count = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const auto p = frame.at(x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) ++count;
    }
  }
  return count;
}

void MenuScreensProgram::runScreens(int width, int height, const std::string& renderer) {
  writeConfig(renderer + "horiz_game_res " + std::to_string(width) + "\nvert_game_res " + std::to_string(height) + "\n");
  MenuScript s;
  s.wait(4).check([width, height] {
    ASSERT_EQ(gScreen.width, width);
    ASSERT_EQ(gScreen.height, height);
    ASSERT_EQ(gGameScreen, 1);
    expectWholeBands(width);
    const Frame frame = menu_testing::presentedFrame();
    keep(frame, "main", width, height);
    // Below the main menu's last button, where the menu's status text port lies (empty), the backdrop
    // shows: no opaque block.
    EXPECT_LT(blackShare(frame, width / 2 - 128, height - 84, 256, 64), 0.2);
    menu_layout::expectLaidOut("main menu", menu_layout::pageBoxes(gMainMenu, 0), width, height);
  });
  s.then([] { enterSingleRace(); }, 4).check([width, height] {
    ASSERT_EQ(gGameScreen, 28);
    expectWholeBands(width);
    keep(menu_testing::presentedFrame(), "single_play", width, height);
    menu_layout::expectLaidOut("single-play page", menu_layout::pageBoxes(gSinglePlayMenu, 0), width, height);
  });
  s.then([] {
    enterJoinGame();
    joinSubPage = 1;
  }, 4).check([width, height] {
    ASSERT_EQ(gGameScreen, 18);
    expectWholeBands(width);
    const Frame frame = menu_testing::presentedFrame();
    keep(frame, "join_lan", width, height);
    // The decoration pictures as the sample has them.
    qv_TextureInfo picture;
    qv_InitTextureInfo(&picture);
    ASSERT_NE(frontEndPicture(kJoinDecorationPictures[0]), nullptr);
    ASSERT_TRUE(qv_GetTextureInfo(static_cast<int16_t>(frontEndPicture(kJoinDecorationPictures[0])[0]), &picture));
    menu_layout::expectLaidOut("join page, LAN list",
                               menu_layout::joinPageBoxes(gLanPageControls, kLanPageControls, width, picture.width,
                                                          picture.height),
                               width, height);
    // The tabs' and buttons' labels show: white glyph pixels, some for every character.
    for (AbstractControl* control : gLanPageControls) {
      const auto* button = dynamic_cast<const TextButton*>(control);
      if (button == nullptr) continue;
      EXPECT_GE(whitePixels(frame, button->x, button->y, button->width, button->height),
                6 * static_cast<int>(std::strlen(button->text)))
          << button->text;
    }
    // The pictures are on show, and none of their frame lies over the option rows' text.
    ASSERT_NE(gLanOptionsTerminal, nullptr);
    const qv_TextPort& rows = gLanOptionsTerminal->port;
    EXPECT_GT(decorationFramePixels(frame, width / 2 - 238, 148, picture.width, picture.height), 40);
    EXPECT_GT(decorationFramePixels(frame, width / 2 + 18, 148, picture.width, picture.height), 40);
    EXPECT_EQ(decorationFramePixels(frame, rows.screenX, rows.screenY, rows.width, rows.height), 0);
  });
  EXPECT_EQ(runMenus(s), 0);
}

TEST_F(MenuScreensProgram, At1024x768UnderOpenGL) { runScreens(1024, 768, ""); }

TEST_F(MenuScreensProgram, At640x480UnderTheSoftwareRenderer) {
  runScreens(640, 480, "renderer 1\ndepth 16\n");
}

}  // namespace
