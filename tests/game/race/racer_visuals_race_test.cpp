// The racer visuals in the real program: a single race on Bear Junction in 1/30-s passes, the local
// sled driven by the test autopilot. The local sled and rider show the parts of their chosen view
// in the sled model's starting skin, a racer left far behind shows a farther view, a frame is read
// back from OpenGL (kept as a PNG), and the followed sled's engine is heard on the loopback device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/scene/prim.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/shape.h"
#include "game/audio/sound.h"
#include "game/race/camera/camera_view.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/settings/sled_model_number.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_state.h"
#include "game/settings/game_settings.h"
#include "game/sim/sled_sounds.h"
#include "game/world/model_view_table.h"
#include "game/world/sled_models.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"
#include "tests/game/support/render_fixture.h"
#include "tests/support/gl_frame.h"
#include "tests/game/support/shape_prims.h"

namespace {

using race_testing::bodyOf;
using race_testing::gScript;
using race_testing::kPass;
using race_testing::startTrainingRace;

bool shown(const qv_Instance* instance) { return instance != nullptr && (instance->flags & kInstanceActive) != 0; }

// The parts of the view shown in the active list, and none of another view.
bool showsOnlyView(const SledBodyModel* model, int32_t view) {
  for (int32_t v = 0; v < kSledViews; ++v) {
    for (int32_t j = 0; j < kSledParts; ++j) {
      if (shown(model->partInstance(gSledModelNumber, v, j)) != (v == view)) return false;
    }
  }
  return true;
}

bool shapeShowsTexture(qv_Shape* shape, int16_t texture) {
  const std::vector<int16_t> textures = shape_prims::primTextures(shape);
  return std::find(textures.begin(), textures.end(), texture) != textures.end();
}

float distanceToCamera(const GameObject* r) {
  const qv_Pos& c = gGameViewPort.camera;
  const Vector3 d{r->storedPosition.x - c.x, r->storedPosition.y - c.y, r->storedPosition.z - c.z};
  return std::sqrt(Vector3::dot(d, d));
}

class RacerVisualsRace : public race_testing::RaceProgram {
 protected:
  void SetUp() override {
    RaceProgram::SetUp();
    std::string why;
    // The game keeps an output that is already open: the race plays into this loopback device.
    ASSERT_EQ(platform::openAudioLoopback(44100, 0, &why), platform::AudioStatus::Ok) << why;
  }
  void TearDown() override {
    platform::closeAudio();
    RaceProgram::TearDown();
  }
};

TEST_F(RacerVisualsRace, ModelsViewsSkinsAndTheEngineInARace) {
  uint32_t loadPass = 0;
  bool checked = false, heard = false;
  race_testing::RaceAutopilot autopilot;
  float engineLevel = 0.0f;
  gScript = [&](uint32_t pass) {
    platform::advanceClock(kPass);
    if (loadPass == 0) {
      ASSERT_TRUE(startTrainingRace(4, 3));
      loadPass = pass;
      platform::advanceClock(59.0);  // to the countdown
      return;
    }
    if (pass - loadPass > 900) gQuitGame = 1;
    GameObject* me = gLocalPlayer;
    ASSERT_NE(me, nullptr);
    if (gGameClock >= 0.0f) autopilot.step(me);
    if (gGameClock >= 2.0f && !heard) {
      // Two seconds into the race the followed sled accelerates.
      heard = true;
      EXPECT_EQ(riderState(me), 1);
      bool engine = false;
      for (int id : {kSledCruise, kSledCruiseOld, kSledAccelerate, kSledIdle, kSledHighRevs}) engine |= isSoundPlaying(id);
      EXPECT_TRUE(engine);
      std::vector<float> out(4410 * 2);
      platform::renderAudio(out.data(), 4410);
      for (float s : out) engineLevel = std::fmax(engineLevel, std::fabs(s));
    }
    if (gGameClock < 8.0f || checked) return;
    checked = true;
    // The local sled and rider: the parts of the view chosen for the camera's distance, in the skin
    // set the racer's team member put on (the one applySledSkin answered).
    SledBodyModel* sled = me->rider->sledModel;
    RiderModel* riderModel = me->rider->riderModel;
    EXPECT_TRUE(showsOnlyView(sled, sled->currentView)) << "view " << sled->currentView;
    // The camera follows close behind: one of the near views, 0 and 1, or 5, the one for a sled nearer
    // than 600 seen about level from behind.
    EXPECT_TRUE(sled->currentView <= 1 || sled->currentView == 5)
        << "view " << sled->currentView << " at " << distanceToCamera(me) << " from the camera";
    EXPECT_TRUE(shown(&riderModel->currentInstance()->instance));
    ASSERT_NE(me->teamMember, nullptr);
    const int32_t set = me->teamMember->skinSets[gSledModelNumber - 1];
    ASSERT_GE(set, 0);
    ASSERT_LE(set, 7);
    EXPECT_TRUE(shapeShowsTexture(sled->partInstance(gSledModelNumber, sled->currentView, 0)->shape,
                                  qv_GetTextureIDFromName(gSledSkinTextureNames[2][set])))
        << "set " << set;
    // A racer left behind shows a farther view.
    GameObject* far = nullptr;
    for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
      if (r != me && r->rider != nullptr && (far == nullptr || distanceToCamera(r) > distanceToCamera(far))) far = r;
    }
    ASSERT_NE(far, nullptr);
    EXPECT_GT(distanceToCamera(far), 2000.0f);
    EXPECT_GE(far->rider->sledModel->currentView, 2) << distanceToCamera(far);
    EXPECT_GT(far->rider->riderModel->currentView, riderModel->currentView);
    // A frame read back from OpenGL.
    UpdateCameraAndView();
    qv_RenderViewPort(&gGameViewPort);
    EXPECT_EQ(gErrorCode, 0);
    const int w = gScreen.width, h = gScreen.height;
    const std::vector<uint8_t> image = test_support::readBackBuffer(w, h);
    EXPECT_TRUE(test_support::writeRgbaPng(world_testing::screenshotFolder() + "/racer_visuals_race.png", image, w,
                                           h));
    EXPECT_NE(me->drawnThisFrame, 0) << "the local sled drawn";
    // The followed sled's engine on the loopback device.
    autopilot.release();
    gQuitGame = 1;
  };
  EXPECT_EQ(runRace(1000), 0);
  EXPECT_TRUE(checked && heard);
  EXPECT_GT(engineLevel, 0.001f) << "heard";
}

}  // namespace
