// A started engine (test back end) with the front-end overlay port, a few front-end sprites with
// textures (the tab plates 200 and 201 among them), the controls' shared times and the carried tab row
// forgotten, the menu pointer and mouse reading cleared, and the front-end sounds recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/texture_table.h"
#include "engine/draw2d/overlay_port.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "game/frontend/controls.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/input/input_hooks.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "tests/game/support/world_fixture.h"

namespace front_end_test {

inline std::vector<int>& playedSounds() {
  static std::vector<int> sounds;
  return sounds;
}

// Sprite numbers the fixture fills: three button pictures and the two tab plates.
inline constexpr int32_t kSpriteA = 20;
inline constexpr int32_t kSpriteB = 21;
inline constexpr int32_t kSpriteC = 22;

class FrontEndFixture : public world_testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    if (HasFatalFailure()) return;
    gDedicatedHost = gRenderAnyway = 0;
    // The keys go where the program's start-up sends them: to the open question, else to the menus,
    // which are on.
    gMenuActive = 1;
    gInputHooks.menuActive = [] { return gMenuActive != 0; };
    gInputHooks.dialogOpen = [] { return gCurrentDialog != nullptr; };
    qv_InitColorPort(&colorPort_);
    colorPort_.depth = 16;
    colorPort_.redMask = 0x7C00;
    colorPort_.greenMask = 0x03E0;
    colorPort_.blueMask = 0x001F;
    ASSERT_TRUE(qv_NewColorPort(&colorPort_));
    qv_SetColorPort(&colorPort_);
    gScreen.width = 640;
    gScreen.height = 480;
    gGameViewPort.width = 640;
    gGameViewPort.height = 480;
    qv_InitOverlayPort(&gMenuOverlayPort);
    gMenuOverlayPort.portRect[0] = 0;
    gMenuOverlayPort.portRect[1] = 0;
    gMenuOverlayPort.portRect[2] = 640;
    gMenuOverlayPort.portRect[3] = 480;
    gMenuOverlayPort.rowBytes = 0;
    gMenuOverlayPort.capacity = 512;
    qv_NewOverlayPort(&gMenuOverlayPort);
    qv_SetCurrentOverlayPort(&gMenuOverlayPort);
    ASSERT_EQ(gErrorCode, 0);
    for (int32_t sprite : {kSpriteA, kSpriteB, kSpriteC, int32_t{200}, int32_t{201}}) {
      const int16_t texture = newTexture(16, 16);
      ASSERT_GE(texture, 0);
      textures_.push_back(texture);
      qv_NewOverlay(sprite);
      qv_Overlay entry;
      qv_GetOverlayInfo(sprite, &entry);
      entry.texture = texture;
      entry.flags = qv_kOverlayInUse;
      qv_SetOverlayInfo(sprite, &entry);
      ASSERT_EQ(gErrorCode, 0);
    }
    resetControlTimers();
    resetOverlaySpriteIds();
    gLastTabPageRow = -1;  // no tab row carried over from an earlier page
    gCarriedTabRow = -1;
    gMenuPointer = {0, 0};
    gMenuMouseState = MouseState{};
    gMenuKeyboardMode = 0;
    gSkipMenuDraw = 0;
    gCurrentDialog = nullptr;
    playedSounds().clear();
    setMenuSoundObserver([](int sound) { playedSounds().push_back(sound); });
  }

  void TearDown() override {
    gInputHooks.menuActive = nullptr;
    gInputHooks.dialogOpen = nullptr;
    setMenuSoundObserver(nullptr);
    qv_ClearError();
    if (gMenuOverlayPort.state == 34) qv_ReleaseOverlayPort(&gMenuOverlayPort);
    qv_ClearError();
    if (colorPort_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&colorPort_);
    qv_ClearError();
    WorldFixture::TearDown();
  }

  int16_t newTexture(int32_t width, int32_t height) {
    const int16_t id = qv_GetNewTexture();
    if (id < 0) return -1;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 1);
    std::vector<qvu_PaletteEntry> palette(256, qvu_PaletteEntry{0xFF00, 0xFF00, 0xFF00, 0xFFFF});
    if (!qv_DefineTexture(id, pixels.data(), width, height, width, 8, palette.data(), 2, nullptr, qv_TexModeNormal)) {
      return -1;
    }
    return id;
  }

  static qv_Overlay entry(int32_t index) {
    qv_Overlay out;
    qv_GetOverlayInfo(index, &out);
    return out;
  }

  // A mouse reading with the left (or right) button released since the last poll.
  static MouseState released(int button = 0) {
    MouseState mouse;
    mouse.released[button] = 1;
    return mouse;
  }
  static MouseState held(int button = 0) {
    MouseState mouse;
    mouse.down[button] = 1;
    return mouse;
  }

  std::vector<int16_t> textures_;
  qv_ColorPort colorPort_{};
};

}  // namespace front_end_test
