// The name tags over the racers and the connection markers in a race through the real program
// (race_program_fixture.h) on the sample venue, seen from the far chase camera behind the start line:
// which racers get a tag or marker (never the local racer outside replays, none outside the view or
// beyond 30000 units, the replay rules) and where it stands over the racer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/geometry.h"
#include "engine/draw2d/overlay_port.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/render_entry.h"
#include "game/race/camera/camera_view.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/hud/name_tags.h"
#include "game/race/replay_playback.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/shell/engine_setup.h"
#include "tests/game/race/race_program_fixture.h"

namespace {

using race_testing::gScript;
using race_testing::hudSlot;
using race_testing::kPass;
using race_testing::startTrainingRace;
using race_testing::tap;
using NameTagsRace = race_testing::RaceProgram;

constexpr int32_t kTagSlots = 80;
constexpr int32_t kMarkerSlots = 40;

// The racer slots whose slot (first + racer slot) is visible.
std::set<int> shown(int32_t first) {
  std::set<int> slots;
  for (int s = 0; s < 4; ++s) {
    if ((hudSlot(first + s).flags & qv_kOverlayVisible) != 0) slots.insert(s);
  }
  return slots;
}

void redraw() {
  qv_SetCurrentOverlayPort(&gHudOverlayPort);
  updateNametags();
  updateConnectionMarkers();
}

TEST_F(NameTagsRace, TagsAndMarkersOverTheOtherRacersInViewAndInRange) {
  drawWithoutPixelWork();  // the tags' overlay slots are read back, not the pictures
  bool checked = false;
  gScript = [&](uint32_t pass) {
    const bool underWay = trainingRaceUnderWay(pass, [] {
      gGameSettings.default_view = 1;
      gGameSettings.default_outside_camera = 3;
      gGameSettings.nametags = 1;
    });
    if (!underWay) return;
    if (at(13.0f)) {
      // Behind the start line with the far chase camera: the three others stand in view.
      ASSERT_EQ(gCameraState, kCameraStateChase);
      ASSERT_EQ(gChaseIndex, 3);
      ASSERT_EQ(gLocalPlayer->slot, 0);
      redraw();
      ASSERT_EQ(gErrorCode, 0);
      EXPECT_EQ(shown(kTagSlots), (std::set<int>{1, 2, 3})) << "every racer but the local one";
      EXPECT_EQ(shown(kMarkerSlots), std::set<int>{}) << "no markers outside network races";
      // Each tag stands 20 pixels over its racer's projected position.
      for (int s = 1; s < 4; ++s) {
        const GameObject* r = gRacersBySlot[s];
        float point[3] = {r->instance.pos.x, r->instance.pos.y, r->instance.pos.z};
        qv_ProjDot(&gGameViewPort, point);
        const qv_Overlay tag = hudSlot(kTagSlots + s);
        EXPECT_FLOAT_EQ(tag.x, point[0]) << s;
        EXPECT_FLOAT_EQ(tag.y, static_cast<float>(gGameViewPort.y) + point[1] - 20.0f) << s;
        EXPECT_EQ(tag.color[3], 255) << s;
      }

      // The camera turned away, then drawn back along its line of sight to 29000 and 31000 units
      // from the racers (the far clip lies beyond both).
      const qv_Pos camera = gGameViewPort.camera;
      const float farClip = gGameViewPort.yon;
      gGameViewPort.yon = 100000.0f;
      const GameObject* middle = gRacersBySlot[2];
      const struct {
        const char* what;
        float back;      // the camera's distance south of the racers; 0: where it was
        uint16_t turn;   // added to its heading
        std::set<int> tags;
      } cases[] = {
          {"turned away", 0.0f, 32768, {}},
          {"29000 units away", 29000.0f, 0, {1, 2, 3}},
          {"31000 units away", 31000.0f, 0, {}},
      };
      for (const auto& c : cases) {
        gGameViewPort.camera = camera;
        gGameViewPort.camera.angles[0] = static_cast<uint16_t>(camera.angles[0] + c.turn);
        if (c.back > 0.0f) {
          gGameViewPort.camera.x = middle->instance.pos.x;
          gGameViewPort.camera.y = middle->instance.pos.y - c.back;
          gGameViewPort.camera.z = middle->instance.pos.z + 200.0f;
          qv_LookAt(&gGameViewPort.camera, middle->instance.pos.x, middle->instance.pos.y, middle->instance.pos.z);
        }
        redraw();
        EXPECT_EQ(shown(kTagSlots), c.tags) << c.what;
      }
      gGameViewPort.camera = camera;
      gGameViewPort.yon = farClip;

      // Tags switched off.
      gGameSettings.nametags = 0;
      redraw();
      EXPECT_EQ(shown(kTagSlots), std::set<int>{});
      gGameSettings.nametags = 1;

      // A network race: markers over the silent racers only, 24 pixels over them; none before the start.
      gNetworkGame = 1;
      gRacersBySlot[1]->net.silent = 1;
      gRacersBySlot[3]->net.silent = 1;
      redraw();
      EXPECT_EQ(shown(kMarkerSlots), (std::set<int>{1, 3}));
      EXPECT_FLOAT_EQ(hudSlot(kMarkerSlots + 1).y, hudSlot(kTagSlots + 1).y - 4.0f);
      gLocalPlayer->net.silent = 1;
      redraw();
      EXPECT_EQ(shown(kMarkerSlots), (std::set<int>{1, 3})) << "never over the local racer";
      gRace.preStart = 1;
      redraw();
      EXPECT_EQ(shown(kMarkerSlots), std::set<int>{});
      gRace.preStart = 0;

      // In a replay the local racer has a marker too, but not the racer the chase camera follows; a
      // racer missing from the replay has no tag.
      gReplayPlaying = 1;
      gViewedRacer = gRacersBySlot[3];
      redraw();
      EXPECT_EQ(shown(kMarkerSlots), (std::set<int>{0, 1})) << "chase camera on racer 3";
      gCameraMode = 0;
      redraw();
      EXPECT_EQ(shown(kMarkerSlots), (std::set<int>{0, 1, 3})) << "own view";
      for (int s = 0; s < 4; ++s) markReplaySlotAbsent(s);
      redraw();
      EXPECT_EQ(shown(kTagSlots), std::set<int>{}) << "nobody recorded in the replay";
      gReplayPlaying = 0;
      gNetworkGame = 0;
      gViewedRacer = gLocalPlayer;
      for (GameObject* r = gPlayerList; r != nullptr; r = r->next) r->net.silent = 0;
      redraw();
      ASSERT_EQ(gErrorCode, 0);
      checked = true;
      gQuitGame = 1;
    }
    platform::advanceClock(kPass);
  };
  EXPECT_EQ(runRace(900), 0);
  EXPECT_TRUE(checked);
}

}  // namespace
