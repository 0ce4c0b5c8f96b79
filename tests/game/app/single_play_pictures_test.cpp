// The single-play page through the real program shows each sample venue's own picture: Bear Junction's
// snowy day and, once the venue row is stepped on to it, Lumber Run's night (kept as screenshots), which
// a new player may not start yet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "game/frontend/config_terminal.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/menu.h"
#include "game/frontend/single_play_menu.h"
#include "game/settings/game_settings.h"
#include "game/shell/frame_clock.h"
#include "tests/game/support/menu_harness.h"
#include "tests/game/support/single_play_clicks.h"

namespace {

using menu_testing::clickOn;
using menu_testing::MenuProgram;
using menu_testing::MenuScript;

constexpr int16_t kLumberRunChoice = 1;  // the level folder's venues in order: Bear Junction, Lumber Run

AbstractControl* mainMenuPageButton(uint16_t key) {
  return gMainMenu != nullptr ? gMainMenu->findPage(0)->findControl(key) : nullptr;
}

// The mean colour of the preview control's area on the presented frame.
struct PreviewMean {
  double r = 0, g = 0, b = 0;
  double luminance() const { return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255.0; }
};
PreviewMean previewShown(const char* shot) {
  const menu_testing::Frame frame = menu_testing::presentedFrame();
  EXPECT_TRUE(menu_testing::keepFrame(frame, shot));
  const AbstractControl* c = singlePlayPage() != nullptr ? singlePlayPage()->findControl(kSinglePlayPreview) : nullptr;
  PreviewMean m;
  if (c == nullptr || frame.width == 0) {
    ADD_FAILURE() << "no preview on the page";
    return m;
  }
  int n = 0;
  for (int y = c->y; y < c->y + c->height && y < frame.height; ++y) {
    for (int x = c->x; x < c->x + c->width && x < frame.width; ++x) {
      const auto p = frame.at(x, y);
      m.r += p.r, m.g += p.g, m.b += p.b;
      ++n;
    }
  }
  if (n > 0) m.r /= n, m.g /= n, m.b /= n;
  return m;
}

using SinglePlayPictures = MenuProgram;

TEST_F(SinglePlayPictures, EachVenueShowsItsOwnPicture) {
  writeConfig(program_test::kSmallestScreen);
  static PreviewMean bear, lumber;
  MenuScript s;
  s.wait(3);
  clickOn(s, [] { return mainMenuPageButton(1); });
  s.wait(3).check([] {
    ASSERT_EQ(gGameScreen, 28);
    EXPECT_STREQ(gGameSettings.training_venue, "Bear Junction");
    bear = previewShown("single_play_bear_junction");
    EXPECT_EQ(singlePlayPage()->findControl(kSinglePlayStart)->visible, 1);
  });
  menu_testing::chooseSinglePlayRow(s, kRowVenue, kLumberRunChoice, 2);
  s.wait(3).check([] {
    EXPECT_STREQ(gGameSettings.training_venue, "Lumber Run");
    lumber = previewShown("single_play_lumber_run");
    // A new player has not won it yet: the seasons open it.
    EXPECT_EQ(singlePlayPage()->findControl(kSinglePlayStart)->visible, 0);
  });
  EXPECT_EQ(runMenus(s, {"/reload"}, 30 * 60), 0);
  // Bear Junction's snowfield under a blue sky, Lumber Run's forest under the night sky.
  EXPECT_GT(bear.luminance(), 0.4);
  EXPECT_LT(lumber.luminance(), 0.3);
  EXPECT_GT(bear.luminance() - lumber.luminance(), 0.15);
  EXPECT_GT(std::fabs(bear.r - lumber.r) + std::fabs(bear.g - lumber.g) + std::fabs(bear.b - lumber.b), 150.0);
}

}  // namespace
