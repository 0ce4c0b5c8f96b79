// The front-end scene on the real program: the menu sprites' layout and the six text ports at two
// display sizes, the display sled's turn and its rebuild after a sled model change, the blinking cursor
// and the keyboard-or-mouse mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "game/app/init_game.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_scene.h"
#include "game/settings/sled_model_number.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/sim/rider_data.h"
#include "game/world/sled_models.h"
#include "game/world/texture_loader.h"
#include "tests/game/support/menu_harness.h"
#include "tests/support/gl_frame.h"

namespace {

using menu_testing::MenuProgram;
using menu_testing::MenuScript;

// One expected row of the layout table. The overlay is an index into gMenuOverlayPort, and the
// values are compared exactly, so a one-pixel shift in the layout fails the test.
struct Expected {
  int overlay;
  bool shown;
  float x, y, depth;
};

// The layout rows by the game view's size (positions, depths, visibility).
std::vector<Expected> layoutRows(float w, float h) {
  // Rounding down gives the same halves as the integer division checkLayoutAt uses for its own W2
  // and H2.
  const float W2 = std::floor(w / 2), H2 = std::floor(h / 2);
  // Rows are looked up by overlay number, so their order here is free. At 640 x 480, W2 is 320 and
  // H2 is 240: overlay 1 stands at x 64, overlay 2 at x 319, and overlays 3 and 4 at y 430.
  return {{1, false, W2 - 256, 6, -100},    {2, false, W2 - 1, 6, -100},      {3, false, W2 - 256, h - 50, -100},
          {4, true, W2 - 1, h - 50, -100},  {5, true, W2 - 249, 93, -95},     {6, true, W2 - 195, 40, -200},
          {9, true, W2, 40, -200},          {7, false, W2 - 64, 5, -95},      {8, false, W2 - 64, h - 51, -95},
          {78, true, 0, -1, -80},           {79, true, W2, -1, -80},          {80, true, 0, H2 - 1, -81},
          {81, true, W2, H2 - 1, -81},      {10, true, W2 - 313, 93, -100},   {23, true, 0, 0, -110}};
}

// The checks run inside the program's start-up, through the step observer; the menu script itself
// only has to let the program start and finish.
class MenuScene : public MenuProgram {
 protected:
  // Checks the layout and the text ports right after the menu graphics were set up.
  void checkLayoutAt(int width, int height) {
    writeConfig("horiz_game_res " + std::to_string(width) + "\nvert_game_res " + std::to_string(height) + "\n");
    // A start-up that never reports the awaited step would run no expectation at all and pass.
    // This flag, tested after the run, rules that out.
    bool checked = false;
    // The observer captures this function's locals by reference, so it must be taken off again
    // before the function returns. A failed ASSERT in it leaves only the lambda; the program runs
    // on.
    setStartupStepObserver([&](const std::string& step) {
      if (step != "createMenuWidgets") return;
      checked = true;
      ASSERT_EQ(gGameViewPort.width, width);
      ASSERT_EQ(gGameViewPort.height, height);
      const qv_Overlay* pointer = menu_testing::overlayOf(gMenuPointerOverlayPort, 0);
      ASSERT_NE(pointer, nullptr);
      EXPECT_EQ(pointer->flags & qv_kOverlayInUse, qv_kOverlayInUse);
      EXPECT_EQ(pointer->x, width / 2 - 256);
      EXPECT_EQ(pointer->y, 20);
      EXPECT_EQ(pointer->depth, -10);
      EXPECT_EQ(pointer->width, 32);
      for (const Expected& e : layoutRows(static_cast<float>(width), static_cast<float>(height))) {
        SCOPED_TRACE(e.overlay);
        const qv_Overlay* o = menu_testing::overlayOf(gMenuOverlayPort, e.overlay);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(menu_testing::overlayShown(gMenuOverlayPort, e.overlay), e.shown);
        EXPECT_EQ(o->x, e.x);
        EXPECT_EQ(o->y, e.y);
        EXPECT_EQ(o->depth, e.depth);
      }
      const float W2 = static_cast<float>(width / 2), H2 = static_cast<float>(height / 2);
      EXPECT_EQ(gMenuOverlayPort.overlays[5].width, 498);
      // Overlay 5 starts at y 93, so this height ends it at height - 50, where overlays 3 and 4
      // begin: at 480 rows, 93 + 337 = 430.
      EXPECT_EQ(gMenuOverlayPort.overlays[5].height, height - 143);
      EXPECT_EQ(gMenuOverlayPort.overlays[10].width, 626);
      EXPECT_EQ(gMenuOverlayPort.overlays[81].width, W2);
      // The extra row makes up for the start at H2 - 1: at 480 rows, 239 + 241 = 480, the foot of
      // the screen.
      EXPECT_EQ(gMenuOverlayPort.overlays[81].height, H2 + 1);
      EXPECT_EQ(gMenuOverlayPort.overlays[6].pivotY, qv_kOverlayTextureSize);
      // The six text ports.
      const int w = gScreen.width, m = gViewSize.verticalMargin, v = gViewSize.height;
      // The places are worked out from the live screen and view sizes, not from the arguments, so
      // they take in the view's vertical margin. A back alpha of 0 stands for a port whose ground
      // is see-through.
      struct Port {
        const qv_TextPort* port;
        int width, height, x, y, foreAlpha, backAlpha;
      } ports[] = {{&gNetColumnTextPortA, 120, 384, w / 2 - 128, m + 132, 255, 255},
                   {&gNetColumnTextPortB, 128, 384, w / 2 + 8, m + 132, 255, 255},
                   {&gMenuStatusTextPort, 256, 64, w / 2 - 128, v + m - 84, 255, 255},
                   {&gScrollerTextPort, 512, 440, w / 2 - 240, 100, 255, 0},
                   {&gNetPanelTextPort, 600, 400, w / 2 - 301, 97, 255, 0},
                   {&gNetLineTextPort, 316, 16, w / 2 - 8, 79, 255, 0}};
      for (const Port& p : ports) {
        SCOPED_TRACE(p.x);
        EXPECT_EQ(p.port->state, qvu_kTextPortCreated);
        EXPECT_EQ(p.port->width, p.width);
        EXPECT_EQ(p.port->height, p.height);
        EXPECT_EQ(p.port->screenX, p.x);
        EXPECT_EQ(p.port->screenY, p.y);
        EXPECT_EQ(p.port->foreColor[3], p.foreAlpha);
        EXPECT_EQ(p.port->backColor[3], p.backAlpha);
      }
      EXPECT_EQ(gNetLineTextPort.foreColor[0], 0) << "the lobby line prints black";
      // The menu sprites took the ids above the common sprites; the level textures start above them.
      EXPECT_GT(gMenuSpriteCount, 90);
      // highestIndex is itself a valid entry, hence the <=. Entries not in use are passed over,
      // since their texture says nothing about the sprites loaded.
      for (int i = 0; i <= gMenuOverlayPort.highestIndex; ++i) {
        const qv_Overlay& o = gMenuOverlayPort.overlays[i];
        if (o.flags & qv_kOverlayInUse) {
          EXPECT_LE(o.texture, gFirstLevelTextureId) << i;
        }
      }
      EXPECT_EQ(gMenuViewPort.width, 170);
      EXPECT_EQ(gMenuViewPort.x, w / 2 - 234);
    });
    MenuScript script;
    script.wait(1);
    EXPECT_EQ(runMenus(script), 0);
    // Must come before the locals the observer refers to go out of scope, and before the next run
    // starts with another size.
    setStartupStepObserver(nullptr);
    EXPECT_TRUE(checked);
  }
};

TEST_F(MenuScene, SpritesAndTextPortsFollowTheDisplaySize) {
  checkLayoutAt(640, 480);
  checkLayoutAt(1024, 768);
}

// One radian a second, a rebuild on the next frame after the sled model changed.
TEST_F(MenuScene, DisplaySledTurnsAndIsRebuiltAfterAModelChange) {
  std::vector<float> headings;
  // Stays 0 unless the model-change step runs, which the last expectation of the test relies on.
  int32_t modelBefore = 0;
  MenuScript script;
  // Each reading sets the scene up itself and then checks that the scene's model matches the
  // chosen one; on the third reading that match is the proof of the rebuild. A failed ASSERT here
  // stores no heading, which the count after the run catches.
  auto heading = [&] {
    setUpMenuScene();
    ASSERT_EQ(gErrorCode, 0);
    ASSERT_NE(gMenuRacer.rider, nullptr);
    EXPECT_EQ(gMenuSceneModel, gSledModelNumber);
    ASSERT_NE(gMenuRacer.rider->sledModel, nullptr);
    headings.push_back(gMenuRacer.rider->sledModel->modelPose.orientation.yaw);
  };
  // The script runs at 30 frames a second, so 15 frames between the first two readings are half a
  // second.
  script.then(heading, 15).then(heading, 15).then([&] {
    modelBefore = gSledModelNumber;
    // The number has to change whatever it was: 1 becomes 2, 2 becomes 3, and 3 goes back to 1.
    gSledModelNumber = modelBefore == 3 ? 1 : modelBefore + 1;
  }).then(heading);
  EXPECT_EQ(runMenus(script), 0);
  ASSERT_EQ(headings.size(), 3u);
  EXPECT_NEAR(headings[1] - headings[0], 0.5f, 0.01f) << "half a radian in half a second";
  EXPECT_NE(modelBefore, 0);
}

// The cursor blinks every 300 ms and is drawn only where its cell lies inside the screen.
TEST_F(MenuScene, BlinkingCursorTogglesAndStaysInsideTheScreen) {
  struct Case {
    int16_t x, y, columns;
    int32_t index;
    bool drawn;
  };
  // A cell is 8 x 8 pixels. From x 632 it ends at 640 and just fits, from 633 it would end at 641;
  // likewise y 472 ends at 480 and 473 at 481. Index 13 in 10 columns is column 3 of row 1.
  const Case cases[] = {
      {100, 100, 10, 0, true},   {100, 100, 10, 13, true},  // (124, 108)
      {632, 100, 1, 0, true},    {633, 100, 1, 0, false},   // the right edge
      {100, 472, 10, 0, true},   {100, 473, 10, 0, false},  // the bottom edge
      {-8, 100, 10, 0, false},   {100, 100, 10, -1, false},
  };
  MenuScript script;
  std::vector<bool> drawn;
  bool blinkedOff = false;
  script.then([&] {
    for (const Case& c : cases) {
      qv_TextPort port{};
      port.screenX = c.x;
      port.screenY = c.y;
      port.columns = c.columns;
      port.rows = 4;
      glClearColor(0, 0, 0, 1);
      // Without a clear for each case, the first case's cursor would still be there for the last
      // one, which samples the same pixel (100, 106) and expects nothing.
      glClear(GL_COLOR_BUFFER_BIT);
      drawBlinkingCursor(&port, c.index, 255, 0, 0);
      // The sampled pixel is the cell's left column, six rows below its top: (124, 114) for index
      // 13. A negative index samples cell 0, where a wrongly drawn cursor might show.
      const int cx = c.x + (c.index < 0 ? 0 : c.index % c.columns) * 8, cy = c.y + (c.index < 0 ? 0 : c.index / c.columns) * 8 + 6;
      const std::vector<uint8_t> image = test_support::readBackBuffer(640, 480);
      bool red = false;
      // The port at x -8 gives a sample point off the image, which must not be read; it counts as
      // not drawn.
      if (cx >= 0 && cy >= 0 && cx < 640 && cy < 480) red = image[(static_cast<size_t>(cy) * 640 + cx) * 4] > 200;
      drawn.push_back(red);
    }
  });
  // Ten frames are longer than one 300 ms interval and shorter than two, so the cursor has toggled
  // once since the cases were drawn.
  script.wait(10).then([&] {  // 333 ms later: off
    qv_TextPort port{};
    port.screenX = 100;
    port.screenY = 100;
    port.columns = 10;
    glClear(GL_COLOR_BUFFER_BIT);
    drawBlinkingCursor(&port, 0, 255, 0, 0);
    // The same pixel the first case found red.
    blinkedOff = test_support::readBackBuffer(640, 480)[(106u * 640 + 100) * 4] < 50;
  });
  // The script's steps run only inside runMenus, so the size is set in time. It has to be 640 x
  // 480, as the edge cases and the read-back assume it.
  writeConfig("horiz_game_res 640\nvert_game_res 480\n");
  EXPECT_EQ(runMenus(script), 0);
  // Guards the loop below, which indexes the cases by the results, and fails if the drawing step
  // did not run.
  ASSERT_EQ(drawn.size(), std::size(cases));
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], cases[i].drawn) << i;
  EXPECT_TRUE(blinkedOff);
}

// A key read sets keyboard mode; the mouse takes it back by moving or by a click (a button released at
// the poll), not by a button only held down, and not in a frame that read a key.
TEST(MenuInputMode, KeyboardUntilTheMouseMovesOrClicks) {
  // The input state is global and this test has no fixture, so it resets the state at both ends to
  // keep other tests apart from it.
  resetMenuInputState();
  EXPECT_EQ(gMenuKeyboardMode, 1);
  const struct {
    const char* what;
    int16_t dx, dy;
    int button;  // -1 none
    bool released, key;
    uint8_t mode;
  } cases[] = {
      {"nothing", 0, 0, -1, false, false, 1},
      {"a move up", 0, -2, -1, false, false, 0},
      {"a move right", 3, 0, -1, false, false, 0},
      {"a left click", 0, 0, 0, true, false, 0},
      {"a right click", 0, 0, 1, true, false, 0},
      {"a button held", 0, 0, 0, false, false, 1},
      {"a key", 0, -2, -1, false, true, 1},
      {"a key with a click", 0, 0, 0, true, true, 1},
  };
  for (const auto& c : cases) {
    gMenuMouseState = MouseState{};
    gMenuMouseState.dx = c.dx;
    gMenuMouseState.dy = c.dy;
    if (c.button >= 0) {
      // Down is set for a held button and for a click alike; only the released mark tells them
      // apart, so the held case shows that down alone does not switch the mode.
      gMenuMouseState.down[c.button] = 1;
      gMenuMouseState.released[c.button] = c.released ? 1 : 0;
    }
    // Set again for each case, so that a 0 afterwards can come only from this case's mouse input
    // and not from an earlier one.
    gMenuKeyboardMode = 1;
    EXPECT_EQ(setMenuInputMode(c.key), c.key) << c.what;
    EXPECT_EQ(gMenuKeyboardMode, c.mode) << c.what;
  }
  resetMenuInputState();
}

}  // namespace
