// The set-up and game set-up menus on the real program through the menu harness: the player page with
// its turning display sled (kept as a picture), a name typed on it, and the system page's apply, which
// writes the new display mode and asks for the restart.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/frontend/config_terminal.h"
#include "game/frontend/game_setup_menu.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_scene.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/setup_menu.h"
#include "game/frontend/text_controls.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/settings/tuning_presets.h"
#include "game/input/keyboard_chars.h"
#include "game/sim/rider_data.h"
#include "game/world/sled_models.h"
#include "tests/game/support/menu_harness.h"

namespace {

using menu_testing::MenuProgram;
using menu_testing::MenuScript;
namespace scan = platform::scan;

using SetupMenusProgram = MenuProgram;

// Moves the pointer to a point `dx`, `dy` from the corner of a control, found when the step runs.
void pointAt(MenuScript& s, AbstractControl* (*find)(), int dx, int dy) {
  s.then([find, dx, dy] {
    AbstractControl* c = find();
    ASSERT_NE(c, nullptr);
    platform::input_testing::pushMouseMotion(c->x + dx - gMenuPointer.x, c->y + dy - gMenuPointer.y);
  }, 1).wait(1);
}

AbstractControl* mainButton(uint16_t key) { return gMainMenu->findPage(0)->findControl(key); }

float sledHeading() {
  return gMenuRacer.rider != nullptr && gMenuRacer.rider->sledModel != nullptr
             ? gMenuRacer.rider->sledModel->modelPose.orientation.yaw
             : -100.0f;
}

TEST_F(SetupMenusProgram, PlayerPageWithItsTurningSledAndATypedName) {
  MenuScript s;
  static float heading = 0.0f;
  s.wait(3);
  pointAt(s, [] { return mainButton(4); }, 100, 16);
  s.click().wait(20).check([] {
    ASSERT_EQ(gGameScreen, 7);
    ASSERT_NE(playerTerminal(), nullptr);
    heading = sledHeading();
    ASSERT_NE(gGameSetupMenu->titleButton, nullptr);
    EXPECT_TRUE(menu_testing::overlayShown(gMenuOverlayPort, gGameSetupMenu->titleButton->overlayIndex));
  });
  s.wait(15).check([] {
    EXPECT_NEAR(sledHeading() - heading, 0.5f, 0.05f) << "the display sled turns half a radian in half a second";
    const menu_testing::Frame frame = menu_testing::presentedFrame();
    EXPECT_TRUE(menu_testing::keepFrame(frame, "player_page"));
  });
  // The name row: typing with the pointer on it replaces nothing but appends.
  pointAt(s, [] { return static_cast<AbstractControl*>(playerTerminal()); }, 40, 6);
  s.press(scan::kBackspace).press(scan::kBackspace).wait(1).check([] {
    const std::string name = gGameSettings.player_name;
    EXPECT_EQ(static_cast<EditControl*>(playerPage()->findControl(kPlayerNameEdit))->Text(), name);
  });
  // The tuning page: its bars, model picture and rows (kept as a picture).
  s.then([] { gGameSetupMenu->selectTab(kTuningTab); }, 3).check([] {
    ASSERT_NE(tuningPage(), nullptr);
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "tuning_page"));
  });
  s.press(scan::kEscape).wait(1).check([] { EXPECT_EQ(gGameScreen, 1); });
  EXPECT_EQ(runMenus(s), 0);
}

// The tuning page at one screen size: the chosen set-up's name is shown whole, and the model picture
// (shown below the frames of the bars and the rows) changes no pixel of those frames, of the name field,
// of the store and remove buttons or of back. The picture's own pixels are the difference between the
// frame with it and the next one without it; both frames are kept.
class TuningPageProgram : public MenuProgram {
 protected:
  void runAt(int width, int height);
};

void TuningPageProgram::runAt(int width, int height) {
  MenuScript s;
  writeConfig("horiz_game_res " + std::to_string(width) + "\nvert_game_res " + std::to_string(height) + "\n");
  static menu_testing::Frame withPicture;
  static int model = -1;
  static std::string size;
  size = std::to_string(width) + "x" + std::to_string(height);
  s.wait(3);
  pointAt(s, [] { return mainButton(4); }, 100, 16);
  s.click().wait(3).then([] {
    ASSERT_EQ(gGameScreen, 7);
    gGameSetupMenu->selectTab(kTuningTab);
  }, 3).check([] {
    MenuPage* page = tuningPage();
    ASSERT_NE(page, nullptr);
    auto* name = static_cast<EditControl*>(page->findControl(kConfigName));
    ASSERT_NE(name, nullptr);
    const std::string chosen = gTuningPresets[gGameSettings.tuning_selection].name;
    // The field shows the tail of its text that fits its port, less a cell for the cursor.
    EXPECT_STREQ(name->Text(), chosen.c_str());
    EXPECT_LE(static_cast<int>(chosen.size()), name->editPort.columns * name->editPort.rows - 1)
        << "the set-up's name is cut: " << chosen;
    withPicture = menu_testing::presentedFrame();
    EXPECT_TRUE(menu_testing::keepFrame(withPicture, "tuning_page_" + size));
    // Hidden for the next frame (the page shows it again after drawing that frame).
    model = -1;
    for (int i = 0; i < 3; ++i) {
      auto* picture = static_cast<Image*>(page->findControl(static_cast<uint16_t>(kModelPicture0 + i)));
      ASSERT_NE(picture, nullptr);
      if (!picture->visible) continue;
      model = i;
      picture->visible = 0;
      qv_SetCurrentOverlayPort(&gMenuOverlayPort);
      qv_SetOverlayVisibility(picture->number, false);
    }
    ASSERT_GE(model, 0) << "a model picture on show";
  });
  s.wait(1).check([] {
    const menu_testing::Frame without = menu_testing::presentedFrame();
    EXPECT_TRUE(menu_testing::keepFrame(without, "tuning_page_" + size + "_without_model_picture"));
    ASSERT_EQ(without.width, withPicture.width);
    ASSERT_EQ(without.height, withPicture.height);
    MenuPage* page = tuningPage();
    struct Named {
      const char* name;
      int x, y, width, height;
    };
    std::vector<Named> kept;
    // The two frames are 256 x 128 pictures at their controls' corners.
    for (uint16_t key : {32, 33}) {
      const AbstractControl* c = page->findControl(key);
      ASSERT_NE(c, nullptr);
      kept.push_back({key == 32 ? "the bars' frame" : "the rows' frame", c->x, c->y, 256, 128});
    }
    for (const auto& [key, name] : {std::pair{kConfigName, "the name field"}, std::pair{kDeleteButton, "remove"},
                                    std::pair{kSaveButton, "store"}, std::pair{kTuningBack, "back"}}) {
      const AbstractControl* c = page->findControl(key);
      ASSERT_NE(c, nullptr);
      kept.push_back({name, c->x, c->y, c->width, c->height});
    }
    int pictureOwn = 0;
    for (int y = 0; y < without.height; ++y) {
      for (int x = 0; x < without.width; ++x) {
        const auto a = withPicture.at(x, y), b = without.at(x, y);
        if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
        ++pictureOwn;
        for (const Named& k : kept) {
          const bool inside = x >= k.x && x < k.x + k.width && y >= k.y && y < k.y + k.height;
          EXPECT_FALSE(inside) << "the model picture covers " << k.name << " at " << x << "," << y;
          if (inside) return;
        }
      }
    }
    EXPECT_GT(pictureOwn, 1000) << "the model picture shows";
  });
  s.press(scan::kEscape).wait(1);
  EXPECT_EQ(runMenus(s), 0);
}

TEST_F(TuningPageProgram, At1024x768) { runAt(1024, 768); }
TEST_F(TuningPageProgram, At640x480) { runAt(640, 480); }

TEST_F(SetupMenusProgram, SystemPageApplyWritesTheModeAndRestarts) {
  MenuScript s;
  static std::string chosen;
  s.wait(3);
  pointAt(s, [] { return mainButton(5); }, 100, 16);
  s.click().wait(2).check([] {
    ASSERT_EQ(gGameScreen, 6);
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "setup_options_page"));
    gSetupMenu->selectTab(kSetupControlsTab);
  });
  s.wait(2).check([] {
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "setup_controls_page"));
    gSetupMenu->selectTab(kSetupSystemTab);
  });
  s.wait(1).check([] {
    ConfigTerminal* system = setupTerminal(kSetupSystemTab, kSystemTerminal);
    ASSERT_NE(system, nullptr);
    ConfigOption* resolution = system->GetOption(0);
    ASSERT_GE(resolution->choiceCount, 2) << "the display offers two sizes at least";
    // Another size than the one in use, chosen as a click on the row would.
    resolution->Select(resolution->selected == 0 ? 1 : 0);
    chosen = resolution->SelectedText();
    system->selectedRow = 0;
    gSetupSystemHandler.handleEvent(setupPage(kSetupSystemTab), kSystemTerminal, true, kKeyCodeEnter);
    EXPECT_EQ(setupPage(kSetupSystemTab)->findControl(kApplyButton)->visible, 1);
  });
  pointAt(s, [] { return setupPage(kSetupSystemTab)->findControl(kApplyButton); }, 75, 20);
  s.click().wait(5);
  EXPECT_EQ(runMenus(s), 0);
  ASSERT_EQ(execs_.size(), 1u) << "the restart was asked for";
  std::ifstream config(root_ + "/config.cfg");
  std::stringstream text;
  text << config.rdbuf();
  const size_t x = chosen.find(" x ");
  ASSERT_NE(x, std::string::npos);
  EXPECT_NE(text.str().find("horiz_game_res " + chosen.substr(0, x)), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("vert_game_res " + chosen.substr(x + 3)), std::string::npos);
}

}  // namespace
