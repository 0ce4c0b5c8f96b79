// The effects in the real program: a single race on Bear Junction in 1/30-s passes, the local sled driven
// by the test autopilot under falling snow. A few seconds in, the sled throws snow spray, leaves track
// marks behind it, the flakes fall around the camera and the sled casts its shadows on the way over the
// ramp; a frame is
// read back from OpenGL (kept as a PNG), and the race's teardown leaves none of these systems behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/scene/instance.h"
#include "engine/scene/render_entry.h"
#include "game/race/camera/camera_view.h"
#include "game/racer/game_object.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/sim/rider_data.h"
#include "game/world/particles.h"
#include "game/world/race_world_systems.h"
#include "game/world/sled_shadows.h"
#include "game/world/snowfall.h"

#include "game/world/track_marks.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"
#include "tests/game/support/render_fixture.h"
#include "tests/support/gl_frame.h"

namespace {

using race_testing::gScript;
using race_testing::kPass;
using race_testing::startTrainingRace;

bool shown(const qv_Instance& instance) { return (instance.flags & kInstanceActive) != 0; }

class EffectsRace : public race_testing::RaceProgram {};

TEST_F(EffectsRace, SprayMarksSnowfallAndShadowsInARace) {
  uint32_t loadPass = 0;
  bool checked = false;
  int32_t sprayParticles = 0, marks = 0, flakes = 0, shadows = 0;
  race_testing::RaceAutopilot autopilot;
  gScript = [&](uint32_t pass) {
    platform::advanceClock(kPass);
    if (loadPass == 0) {
      ASSERT_TRUE(startTrainingRace(2, 3));
      loadPass = pass;
      platform::advanceClock(59.0);  // to the countdown
      setSnowFallEnabled(true);      // it snows at Bear Junction today
      return;
    }
    if (pass - loadPass > 900) gQuitGame = 1;
    GameObject* me = gLocalPlayer;
    ASSERT_NE(me, nullptr);
    if (gGameClock >= 0.0f) autopilot.step(me);
    // The shadows lie on the ground below a sled that is at least 15 units above it: over the ramp.
    if (gGameClock >= 0.0f && gSledShadows != nullptr) {
      for (int32_t k = 0; k < gSledShadows->racerCount; ++k) {
        if (gSledShadows->racers[k] != me) continue;
        int32_t n = 0;
        for (const qv_Instance& i : gSledShadows->instances[k]) n += shown(i) ? 1 : 0;
        shadows = std::max(shadows, n);
      }
    }
    if (gGameClock < 8.0f || checked) return;
    checked = true;
    for (ParticleEmitter* e : me->rider->sprayEmitters) sprayParticles += e != nullptr ? e->liveCount : 0;
    ASSERT_NE(gTrackSystem, nullptr);
    for (int32_t i = 0; i < gTrackSystem->sourceCount; ++i) {
      const TrackSource& s = gTrackSystem->sources[i];
      if (s.racer != me) continue;
      for (int32_t m = 0; m < kTrackMarksPerSource; ++m) marks += shown(s.marks[m]) ? 1 : 0;
    }
    ASSERT_NE(gSnowFall, nullptr);
    for (int32_t i = 0; i < gSnowFall->flakeCount; ++i) flakes += shown(gSnowFall->flakes[i].instance) ? 1 : 0;
    UpdateCameraAndView();
    qv_RenderViewPort(&gGameViewPort);
    EXPECT_EQ(gErrorCode, 0);
    const int w = gScreen.width, h = gScreen.height;
    const std::vector<uint8_t> image = test_support::readBackBuffer(w, h);
    EXPECT_TRUE(test_support::writeRgbaPng(world_testing::screenshotFolder() + "/effects_race.png", image, w, h));
    autopilot.release();
    gQuitGame = 1;
  };
  EXPECT_EQ(runRace(1000), 0);
  ASSERT_TRUE(checked);
  EXPECT_GT(sprayParticles, 0) << "snow spray";
  EXPECT_GT(marks, 3) << "track marks behind the sled";
  EXPECT_GT(flakes, 50) << "snowfall";
  EXPECT_GE(shadows, 1) << "the sled's shadows over the ramp";
  EXPECT_EQ(raceWorldSystemsAlive(), 0);
}

}  // namespace
