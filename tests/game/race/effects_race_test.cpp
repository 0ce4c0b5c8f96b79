// The effects in the real program: a single race on Bear Junction in 1/30-s passes, the local sled driven
// by the test autopilot under falling snow. A few seconds in, the sled throws snow spray, leaves track
// marks behind it, the flakes fall around the camera and the sled casts its shadows on the way over the
// ramp; a frame is
// read back from OpenGL (kept as a PNG), and the race's teardown leaves none of these systems behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/base/geometry.h"
#include "engine/scene/hardware_draw_path.h"
#include "engine/scene/instance.h"
#include "engine/scene/proc_prim.h"
#include "engine/scene/shape.h"
#include "engine/scene/render_entry.h"
#include "game/race/camera/camera_view.h"
#include "game/race/game_event_queue.h"
#include "game/racer/game_object.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/sim/rider_data.h"
#include "game/world/effect_quads.h"
#include "game/world/glow_quads.h"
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

// A script's first pass: starts a two-racer training race and moves the clock on to its countdown;
// true when this pass did (`loadPass` keeps it).
bool startsTheRace(uint32_t pass, uint32_t& loadPass) {
  if (loadPass != 0) return false;
  EXPECT_TRUE(startTrainingRace(2, 3));
  loadPass = pass;
  platform::advanceClock(59.0);  // to the countdown
  return true;
}

TEST_F(EffectsRace, SprayMarksSnowfallAndShadowsInARace) {
  uint32_t loadPass = 0;
  bool checked = false;
  int32_t sprayParticles = 0, marks = 0, flakes = 0, shadows = 0;
  race_testing::RaceAutopilot autopilot;
  gScript = [&](uint32_t pass) {
    platform::advanceClock(kPass);
    if (startsTheRace(pass, loadPass)) {
      setSnowFallEnabled(true);  // it snows at Bear Junction today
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

// ---- The effects' see-through grounds -----------------------------------------------------------------

// Where the smoke puffs and the glow quads land on the screen: each drawn sprite or quad of the watched
// shapes, recorded by the draw procedures as a disc (the circle inside its on-screen square).
struct Disc {
  float x, y, r;
  bool glow;
};
std::vector<Disc> gDiscs;
std::vector<const qv_Shape*> gWatched;
qv_HardwareDrawProcs gDrawProcs{};

// Whether a primitive is one of the watched shapes' (a particle's stream is 8 words, a quad's 33).
bool watched(const qv_Prim* prim) {
  constexpr int kLongestStream = 40;
  for (const qv_Shape* s : gWatched) {
    if (prim >= s->prims && prim < s->prims + kLongestStream) return true;
  }
  return false;
}

void recordSprite(qv_ProcUniPrim* node) {
  gDrawProcs.sprite(node);
  if (!watched(node->prim)) return;
  const qv_ProjectedDot& c = node->projDots[0];
  float width, height;
  std::memcpy(&width, &node->prim[3], sizeof width);
  std::memcpy(&height, &node->prim[4], sizeof height);
  const float hw = width * 0.5f * gPipelineState.xScale / c.depth, hh = height * 0.5f * gPipelineState.yScale / c.depth;
  gDiscs.push_back({c.x, c.y, std::min(hw, hh), false});
}

void recordQuad(qv_ProcUniPrim* node) {
  gDrawProcs.texturedPolygon(node);
  if (!watched(node->prim)) return;
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (int i = 0; i < 4; ++i) {
    x0 = std::min(x0, node->projDots[i].x), x1 = std::max(x1, node->projDots[i].x);
    y0 = std::min(y0, node->projDots[i].y), y1 = std::max(y1, node->projDots[i].y);
  }
  gDiscs.push_back({(x0 + x1) / 2, (y0 + y1) / 2, std::min(x1 - x0, y1 - y0) / 2, true});
}

// A crashed sled's smoke and the venue's lamp glow between the camera and the lodge, drawn over the same
// frame without them: a puff or a glow only ever brightens or tints what lies inside its disc; outside
// every disc (a few pixels of filtering aside) no pixel is darker than without the effect: their black
// ground vanishes (a sprite's key, nothing added by an additive texture).
TEST_F(EffectsRace, SmokeAndGlowsLeaveNoGroundAroundTheirDiscs) {
  uint32_t loadPass = 0, crashPass = 0;
  bool checked = false;
  size_t puffs = 0, glows = 0;
  int darker = 0, brightened = 0;
  gScript = [&](uint32_t pass) {
    platform::advanceClock(kPass);
    if (startsTheRace(pass, loadPass)) return;
    if (pass - loadPass > 300) gQuitGame = 1;
    GameObject* me = gLocalPlayer;
    ASSERT_NE(me, nullptr);
    if (checked) return;
    if (crashPass == 0) {
      int32_t slot = 0;
      while (slot < kRacerSlotCount && gRacersBySlot[slot] != me) ++slot;
      ASSERT_LT(slot, kRacerSlotCount);
      postGameEvent(1, 0, slot, slot, nullptr, 0.0f);  // the crash's impact: the sled smokes
      crashPass = pass;
      return;
    }
    if (pass - crashPass < 20) return;
    checked = true;

    // The smoke's particles and the venue's glow quads.
    std::vector<qv_Instance*> effects;
    gWatched.clear();
    const ParticleEmitter* smoke = nullptr;
    for (int32_t i = 0; i < particleEmitterCount(); ++i) {
      const ParticleEmitter* e = particleEmitter(i);
      if (e->type != 6) continue;
      smoke = e;
      for (const Particle* p = e->particles; p != nullptr; p = p->next) {
        effects.push_back(p->instance);
        gWatched.push_back(p->shape);
      }
    }
    ASSERT_GT(gWatched.size(), 3u) << "the crash smoke's puffs";
    ASSERT_GT(gGlowQuadCount, 0) << "the venue's glows";
    // The camera 1000 units behind the smoke as seen from the lodge's lamp, 1200 to its side and 500
    // above it, looking at the lamp past the smoke; the glows face it, shown at four times their size.
    UpdateCameraAndView();
    const GlowQuad& lamp = gGlowQuads[0];
    const float sx = smoke->position[0], sy = smoke->position[1];
    const float dx = lamp.pos.x - sx, dy = lamp.pos.y - sy, d = std::sqrt(dx * dx + dy * dy);
    qv_Pos& eye = gGameViewPort.camera;
    eye.x = sx - dx / d * 1000.0f + dy / d * 1200.0f, eye.y = sy - dy / d * 1000.0f - dx / d * 1200.0f;
    eye.z = smoke->position[2] + 500.0f;
    qv_LookAt(&eye, lamp.pos.x, lamp.pos.y, lamp.pos.z);
    for (int32_t i = 0; i < gGlowQuadCount; ++i) {
      placeGlowQuad(gGlowQuads[i].instance, gGlowQuads[i].pos, 1.0f, gGlowQuads[i].size * 4.0f, 0.0f);
      effects.push_back(gGlowQuads[i].instance);
      gWatched.push_back(gGlowQuads[i].instance->shape);
    }

    const int w = gScreen.width, h = gScreen.height;
    for (qv_Instance* i : effects) i->flags = static_cast<uint8_t>(i->flags & ~kInstanceActive);
    qv_RenderViewPort(&gGameViewPort);
    const std::vector<uint8_t> without = test_support::readBackBuffer(w, h);
    for (qv_Instance* i : effects) i->flags = static_cast<uint8_t>(i->flags | kInstanceActive);
    gDrawProcs = gHardwareDrawProcs;
    gHardwareDrawProcs.sprite = recordSprite;
    gHardwareDrawProcs.texturedPolygon = recordQuad;
    gDiscs.clear();
    qv_RenderViewPort(&gGameViewPort);
    gHardwareDrawProcs = gDrawProcs;
    EXPECT_EQ(gErrorCode, 0);
    const std::vector<uint8_t> with = test_support::readBackBuffer(w, h);
    const std::string folder = world_testing::screenshotFolder();
    EXPECT_TRUE(test_support::writeRgbaPng(folder + "/effects_smoke_and_glows.png", with, w, h));
    EXPECT_TRUE(test_support::writeRgbaPng(folder + "/effects_smoke_and_glows_without.png", without, w, h));

    for (const Disc& c : gDiscs) ++(c.glow ? glows : puffs);
    std::vector<uint8_t> marked = with;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        bool inside = false;
        for (const Disc& c : gDiscs) {
          const float ex = x + 0.5f - c.x, ey = y + 0.5f - c.y, r = c.r + 2.0f;
          inside = inside || ex * ex + ey * ey <= r * r;
        }
        const uint8_t* a = &without[(static_cast<size_t>(y) * w + x) * 4];
        const uint8_t* b = &with[(static_cast<size_t>(y) * w + x) * 4];
        const int drop = std::max({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
        if (inside) {
          brightened += (b[0] + b[1] + b[2] > a[0] + a[1] + a[2] + 6) ? 1 : 0;
        } else if (drop > 3) {
          ++darker;
          uint8_t* m = &marked[(static_cast<size_t>(y) * w + x) * 4];
          m[0] = 255, m[1] = 0, m[2] = 255;
        }
      }
    }
    if (darker > 0) test_support::writeRgbaPng(folder + "/effects_smoke_and_glows_darker.png", marked, w, h);
    gQuitGame = 1;
  };
  EXPECT_EQ(runRace(400), 0);
  ASSERT_TRUE(checked);
  EXPECT_GT(puffs, 3u) << "smoke puffs drawn";
  EXPECT_GT(glows, 0u) << "glow quads drawn";
  EXPECT_GT(brightened, 0) << "the effects show inside their discs";
  EXPECT_EQ(darker, 0) << "pixels outside every disc made darker (magenta in effects_smoke_and_glows_darker.png)";
}

}  // namespace
