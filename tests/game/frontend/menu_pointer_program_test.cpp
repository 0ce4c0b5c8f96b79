// The menu pointer on the real program, under OpenGL and the software renderer: over a main-menu button
// only its arrow shows; the rest of its 32 x 32 picture is the sprite's see-through key, so the button
// shows through it as it does where the pointer is not. The frames are kept as
// screenshots/menu_pointer_<renderer>.png.
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/main_menu.h"
#include "game/frontend/menu.h"
#include "game/frontend/picture_controls.h"
#include "tests/game/support/menu_harness.h"

namespace {

using menu_testing::Frame;
using menu_testing::MenuProgram;
using menu_testing::MenuScript;

using MenuPointerProgram = MenuProgram;

OverlayButton* mainButton(uint16_t key) {
  return gMainMenu != nullptr ? dynamic_cast<OverlayButton*>(gMainMenu->findPage(0)->findControl(key)) : nullptr;
}

// Where the arrow may cover its picture (drawn 9 pixels left of the pointer's position, its tip at
// x 9 of the picture), with two pixels to spare for the edges.
bool arrowMayCover(int px, int py) { return px >= 7 && px - 9 <= py + 2 && py <= 27; }

TEST_F(MenuPointerProgram, OnlyTheArrowCoversTheButtonUnderIt) {
  const struct {
    const char* name;
    const char* config;
  } renderers[] = {{"opengl", ""}, {"software", "renderer 1\nhoriz_game_res 640\nvert_game_res 480\n"}};
  for (const auto& renderer : renderers) {
    SCOPED_TRACE(renderer.name);
    writeConfig(renderer.config);
    Frame over, beside;
    int16_t x = 0, y = 0;
    MenuScript s;
    s.wait(3).check([&] {
      const OverlayButton* b = mainButton(1);
      ASSERT_NE(b, nullptr);
      x = static_cast<int16_t>(b->x + 40), y = static_cast<int16_t>(b->y + 2);
    });
    // The same button highlighted in both frames: the pointer at its left end, then 120 pixels on.
    s.then([&] { platform::input_testing::pushMouseMotion(x - gMenuPointer.x, y - gMenuPointer.y); }).wait(2);
    s.check([&] {
      ASSERT_EQ(mainButton(1)->highlight, 1);
      over = menu_testing::presentedFrame();
    });
    s.then([&] { platform::input_testing::pushMouseMotion(120, 0); }).wait(2);
    s.check([&] {
      ASSERT_EQ(mainButton(1)->highlight, 1);
      beside = menu_testing::presentedFrame();
    });
    ASSERT_EQ(runMenus(s), 0);
    ASSERT_GT(over.width, 0);
    ASSERT_EQ(over.width, beside.width);
    EXPECT_TRUE(menu_testing::keepFrame(over, std::string("menu_pointer_") + renderer.name));

    int boxPixels = 0, arrowPixels = 0;
    for (int py = 0; py < 32; ++py) {
      for (int px = 0; px < 32; ++px) {
        const int sx = x - 9 + px, sy = y + py;
        if (sx < 0 || sy < 0 || sx >= over.width || sy >= over.height) continue;
        const Frame::Pixel a = over.at(sx, sy), b = beside.at(sx, sy);
        const int difference = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        if (arrowMayCover(px, py)) {
          arrowPixels += a.r > 230 && a.g > 230 && a.b > 230 ? 1 : 0;
        } else if (difference > 24) {
          ++boxPixels;
        }
      }
    }
    EXPECT_GT(arrowPixels, 40) << "the white arrow";
    EXPECT_EQ(boxPixels, 0) << "pixels of the pointer's picture drawn around its arrow";
  }
}

}  // namespace
