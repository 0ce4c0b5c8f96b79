// The menus' layout at every display size the set-up page offers, built in process for each: on the
// main menu, the single-play page and the join page's two lists, the controls on show lie on the screen
// and no two of them overlap, nor do they reach under the join page's decoration pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/draw2d/picture.h"
#include "engine/base/errors.h"
#include "engine/base/quit.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/single_play_menu.h"
#include "game/shell/display_modes.h"
#include "platform/display_modes.h"
#include "tests/game/frontend/single_race_menus_fixture.h"

namespace {

struct Box {
  std::string name;
  int x, y, width, height;
  bool overlaps(const Box& o) const {
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
};

std::string describe(const Box& b) {
  return b.name + " (" + std::to_string(b.x) + ", " + std::to_string(b.y) + ") " + std::to_string(b.width) + " x " +
         std::to_string(b.height);
}

void addShown(std::vector<Box>& boxes, const std::string& name, const AbstractControl* c) {
  if (c != nullptr && c->visible) boxes.push_back({name, c->x, c->y, c->width, c->height});
}

std::vector<Box> pageBoxes(const Menu* menu, int16_t tab) {
  std::vector<Box> boxes;
  addShown(boxes, "title", menu->titleButton);
  const MenuPage* page = menu->findPage(tab);
  for (int16_t i = 0; page != nullptr && i < page->capacity; ++i) {
    addShown(boxes, "control key " + std::to_string(page->entries[i].key), page->controls[i]);
  }
  return boxes;
}

std::vector<Box> arrayBoxes(AbstractControl* const* controls, int count) {
  std::vector<Box> boxes;
  for (int i = 0; i < count; ++i) addShown(boxes, "control " + std::to_string(i), controls[i]);
  return boxes;
}

class MenuLayout : public front_end_test::SingleRaceMenus {
 protected:
  void TearDown() override {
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

void expectLaidOut(const std::string& screen, const std::vector<Box>& boxes, int width, int height) {
  SCOPED_TRACE(screen + " at " + std::to_string(width) + " x " + std::to_string(height));
  EXPECT_FALSE(boxes.empty());
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& a = boxes[i];
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= width && a.y + a.height <= height) << describe(a);
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      EXPECT_FALSE(a.overlaps(boxes[j])) << describe(a) << " overlaps " << describe(boxes[j]);
    }
  }
}

TEST_F(MenuLayout, ControlsKeepApartAtEveryOfferedSize) {
  platform::setDesktopDisplayModeForTesting(platform::DisplayMode{3840, 2160, 32});
  std::vector<std::pair<int, int>> sizes;
  for (const platform::DisplayMode& m : platform::listDisplayModes()) {
    if (m.width >= 640 && m.height >= 480 && std::find(sizes.begin(), sizes.end(), std::pair{m.width, m.height}) == sizes.end()) {
      sizes.push_back({m.width, m.height});
    }
  }
  ASSERT_GE(sizes.size(), 10u);
  for (const auto& [w, h] : sizes) {
    buildAt(w, h);
    ASSERT_FALSE(HasFatalFailure());
    expectLaidOut("main menu", pageBoxes(gMainMenu, 0), w, h);
    expectLaidOut("single-play page", pageBoxes(gSinglePlayMenu, 0), w, h);
    // The join page's two decoration pictures (88 x 16 in the sample) at their fixed places.
    const std::vector<Box> decorations = {{"left decoration", w / 2 - 238, 148, 88, 16},
                                          {"right decoration", w / 2 + 18, 148, 88, 16}};
    std::vector<Box> lan = arrayBoxes(gLanPageControls, kLanPageControls);
    std::vector<Box> internet = arrayBoxes(gInternetPageControls, kInternetPageControls);
    lan.insert(lan.end(), decorations.begin(), decorations.end());
    internet.insert(internet.end(), decorations.begin(), decorations.end());
    expectLaidOut("join page, LAN list", lan, w, h);
    expectLaidOut("join page, Internet list", internet, w, h);
  }
}

}  // namespace
