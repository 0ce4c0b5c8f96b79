// A started engine (test back end) with the race HUD's overlay port over a 640 x 480 game view, for the
// pop-up, standings, name tag and message line tests: named pictures are made on demand, and slots
// are read back as the engine holds them.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/data/texture_table.h"
#include "engine/draw2d/overlay_port.h"
#include "game/race/hud/hud_overlays.h"
#include "game/shell/engine_setup.h"
#include "tests/game/support/world_fixture.h"

namespace hud_testing {

inline constexpr int kViewWidth = 640;
inline constexpr int kViewHeight = 480;

template <typename Base = world_testing::WorldFixture>
class HudFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (this->HasFatalFailure()) return;
    gGameViewPort.width = kViewWidth;
    gGameViewPort.height = kViewHeight;
    gGameViewPort.x = 0;
    gGameViewPort.y = 0;
    qv_InitOverlayPort(&gHudOverlayPort);
    gHudOverlayPort.portRect[0] = 0;
    gHudOverlayPort.portRect[1] = 0;
    gHudOverlayPort.portRect[2] = kViewWidth;
    gHudOverlayPort.portRect[3] = kViewHeight;
    gHudOverlayPort.rowBytes = kViewWidth * 2;
    gHudOverlayPort.capacity = 512;
    qv_NewOverlayPort(&gHudOverlayPort);
    qv_SetCurrentOverlayPort(&gHudOverlayPort);
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    if (gHudOverlayPort.state == 34) qv_ReleaseOverlayPort(&gHudOverlayPort);
    gHudOverlayPort = qv_OverlayPort{};
    qv_ClearError();
    Base::TearDown();
  }
  // A texture of that name (an 8-bit picture of w x h), made once.
  static int16_t picture(const char* name, int w = 16, int h = 16) {
    int16_t id = qv_GetTextureIDFromName(name);
    if (id >= 0) return id;
    id = qv_GetNewTexture();
    qv_NewEmptyTexture(id, w, h, 8, 0, name);
    return id;
  }
  static qv_Overlay slot(int32_t n) {
    qv_Overlay o{};
    qv_GetOverlayInfo(n, &o);
    return o;
  }
  static bool visible(int32_t n) { return (slot(n).flags & qv_kOverlayVisible) != 0; }
};

}  // namespace hud_testing
