// A single race through the real program (race_program_fixture.h): the start, the pre-start phase and
// the countdown, pause and the in-race menu key, a frame read back, the wind-down, determinism, the
// teardown and the fatal path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/scene/render_entry.h"
#include "game/app/main_loop.h"
#include "game/race/camera/camera_view.h"
#include "game/race/race_frame.h"
#include "game/race/race_hooks.h"
#include "game/race/race_setup.h"
#include "game/race/race_start.h"
#include "game/race/race_limits.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/settings/game_settings.h"
#include "game/settings/race_lap_count.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/sim/physical_object.h"
#include "game/sim/sim_hooks.h"
#include "platform/clock.h"
#include "platform/input_testing.h"
#include "platform/main_window.h"
#include "platform/random.h"
#include "engine/data/texture_table.h"
#include "engine/scene/world.h"
#include "game/world/level_objects.h"
#include "game/world/race_world_systems.h"
#include "game/world/shape_table.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/render_fixture.h"
#include "tests/support/gl_frame.h"

namespace {

using race_testing::bodyOf;
using race_testing::gScript;
using race_testing::kPass;
using race_testing::startTrainingRace;
using race_testing::tap;
using RaceRun = race_testing::RaceProgram;

TEST_F(RaceRun, SingleRaceThroughTheMainLoop) {
  uint32_t loadPass = 0;
  float y0 = 0.0f;  // the local body's y when pushed in the pre-start phase
  float pausedClock = 0.0f, pausedY = 0.0f, overAt = -1.0f;
  int phase = 0;
  std::vector<float> factors;
  gScript = [&](uint32_t pass) {
    if (pass > passLimit_) gQuitGame = 1;
    if (loadPass == 0) {
      ASSERT_TRUE(startTrainingRace());
      loadPass = pass;
      ASSERT_NE(gRacerSlots, nullptr);
      std::vector<int> slots;
      for (GameObject* r = gPlayerList; r != nullptr; r = r->next) slots.push_back(r->slot);
      EXPECT_EQ(slots, (std::vector<int>{3, 2, 1, 0}));  // newest first
      for (int s = 0; s < 8; ++s) EXPECT_EQ(gRacersBySlot[s], s < 4 ? &gRacerSlots[s] : nullptr) << s;
      EXPECT_EQ(gRaceOrder, gPlayerList);
      EXPECT_EQ(gLocalPlayer, &gRacerSlots[0]);
      EXPECT_EQ(progressBarExpected(), 1293);
      EXPECT_GT(progressBarLongestDrawn(), 0);
      EXPECT_LE(progressBarLongestDrawn(), 354);
      EXPECT_NEAR(gGameClock, -66.0f, 0.01f);
      EXPECT_EQ(gRaceRunning, 1);
      EXPECT_EQ(gMenuActive, 0);
      EXPECT_EQ(gRaceLapCount, 3);
      platform::advanceClock(kPass);
      return;
    }
    const float t = static_cast<float>(pass - loadPass) / 30.0f;  // seconds since loading
    auto at = [&](float when) { return std::fabs(t - when) < 0.5f / 30.0f; };
    GameObject* me = gLocalPlayer;
    if (at(1.0f)) tap(platform::scan::kEscape, true);
    if (at(1.1f)) {
      tap(platform::scan::kEscape, false);
      EXPECT_EQ(gMenuActive, 0) << "Escape within 3 s of loading";
    }
    if (at(4.0f)) tap(platform::scan::kSpace, true);  // clock -62
    if (at(4.1f)) {
      tap(platform::scan::kSpace, false);
      EXPECT_EQ(gRace.preStart, 1);
      EXPECT_LT(gGameClock, -61.0f);
      // A push the body would follow if it were stepped.
      bodyOf(me)->velocity.y = 300.0f;
      y0 = bodyOf(me)->position.y;
    }
    if (at(5.9f)) {
      EXPECT_EQ(bodyOf(me)->position.y, y0) << "bodies rest in the pre-start phase";
    }
    if (at(6.0f)) tap(platform::scan::kSpace, true);  // clock -60
    if (at(6.1f)) {
      tap(platform::scan::kSpace, false);
      EXPECT_EQ(gRace.preStart, 0);
      EXPECT_NEAR(gGameClock, -6.0f + 2.0f / 30.0f, 0.05f);
    }
    if (at(6.5f)) {
      EXPECT_GT(bodyOf(me)->position.y, y0) << "bodies step in the countdown";
      tap(kPauseKey, true);
    }
    if (at(6.6f)) {
      tap(kPauseKey, false);
      EXPECT_EQ(gRace.paused, 1);
      pausedClock = gGameClock;
      bodyOf(me)->velocity.y = 300.0f;
      pausedY = bodyOf(me)->position.y;
    }
    if (at(7.1f)) {
      EXPECT_NEAR(gGameClock - pausedClock, 0.5f, 0.05f) << "the countdown runs on while paused";
      EXPECT_GT(bodyOf(me)->position.y, pausedY + 10.0f) << "and so do the bodies";
      tap(kPauseKey, true);
    }
    if (at(7.2f)) {
      tap(kPauseKey, false);
      EXPECT_EQ(gRace.paused, 0);
    }
    if (at(13.0f)) {  // clock +1
      EXPECT_GT(gGameClock, 0.0f);
      tap(kPauseKey, true);
    }
    if (at(13.1f)) {
      tap(kPauseKey, false);
      EXPECT_EQ(gRace.paused, 1);
      pausedClock = gGameClock;
      pausedY = bodyOf(me)->position.y;
    }
    if (at(14.1f)) {
      EXPECT_NEAR(gGameClock, pausedClock, 1e-3f) << "a pause after the start freezes the clock";
      EXPECT_EQ(bodyOf(me)->position.y, pausedY) << "and the physics";
      tap(kPauseKey, true);
    }
    if (at(14.2f)) {
      tap(kPauseKey, false);
      EXPECT_EQ(gRace.paused, 0);
    }
    if (at(15.0f)) tap(platform::scan::kEscape, true);
    if (at(15.1f)) {
      tap(platform::scan::kEscape, false);
      EXPECT_EQ(gMenuActive, 1);
      EXPECT_EQ(gGameScreen, 35);
      EXPECT_EQ(gGameSubPage, 1) << "the in-race menu took entry row 1: its first row";
      EXPECT_EQ(gGameRow, 0);
      gMenuActive = 0;  // the in-race menu closes
    }
    if (at(16.0f)) {
      // A frame read back from the OpenGL back end.
      UpdateCameraAndView();
      qv_RenderViewPort(&gGameViewPort);
      EXPECT_EQ(gErrorCode, 0);
      const int w = gScreen.width, h = gScreen.height;
      const std::vector<uint8_t> image = test_support::readBackBuffer(w, h);
      EXPECT_TRUE(test_support::writeRgbaPng(world_testing::screenshotFolder() + "/race_start_line.png", image, w, h));
      EXPECT_GT(countDrawnRacers(), 0) << "sleds drawn";
      int differing = 0;
      for (size_t i = 4; i < image.size(); i += 4) differing += std::memcmp(&image[i], &image[0], 3) != 0;
      EXPECT_GT(differing, w * h / 4) << "the venue drawn";
      platform::advanceClock(5.0);  // a timer stall
      return;
    }
    if (phase == 0 && t > 16.0f && t < 16.5f) {
      EXPECT_FLOAT_EQ(gFrameStep, 1.0f / 30.0f);
      EXPECT_FLOAT_EQ(gFrameFactor, 1.0f);
      phase = 1;
    }
    if (at(17.0f)) {
      chooseRaceOverPicture();
      overAt = t;
    }
    if (overAt >= 0.0f && t > overAt && gRaceRunning) factors.push_back(gFrameFactor);
    if (overAt >= 0.0f && !gRaceRunning) gQuitGame = 1;
    platform::advanceClock(kPass);
  };
  EXPECT_EQ(runRace(1500), 0);
  EXPECT_GT(loadPass, 0u);
  // The wind-down: the factor falls from 1 toward its floor over 4 s, then the race ends after 5 s.
  ASSERT_GT(factors.size(), 140u);
  EXPECT_LT(factors.size(), 160u);
  EXPECT_NEAR(factors[60], 0.5f, 0.05f);
  EXPECT_NEAR(factors[130], 0.0001f, 1e-6f);  // the floor
  EXPECT_EQ(gRaceRunning, 0);
}

// The loading screen as the window shows it, on a screen smaller than the desktop (the frame is
// scaled up to the window): the bar's two frame pictures once, at their place, and nothing else on
// the dark ground. Each step of the bar draws over the last frame without clearing it.
TEST_F(RaceRun, TheLoadingScreenShowsItsPicturesOnceAtTheirPlace) {
  useSmallestScreen();
  int shots = 0;
  gScript = [&](uint32_t) {
    gQuitGame = 1;
    if (shots > 0) return;
    ++shots;
    ASSERT_TRUE(startTrainingRace(1, 1));
    int w = 0, h = 0;
    std::vector<uint8_t> bottomUp;
    ASSERT_TRUE(platform::readPresentedFrame(&w, &h, &bottomUp));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    int desktopW = 0, desktopH = 0;
    platform::mainWindowDrawableSize(&desktopW, &desktopH);
    EXPECT_GT(desktopW * desktopH, w * h) << "the frame must be scaled for this check to mean anything";
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &bottomUp[static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x) * 3];
        uint8_t* q = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        q[0] = p[2];
        q[1] = p[1];
        q[2] = p[0];
      }
    }
    EXPECT_TRUE(test_support::writeRgbaPng(world_testing::screenshotFolder() + "/loading_screen.png", rgba, w, h));
    auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; };
    // The frame pictures: 250 x 128 each, side by side from (w/2 - 250, h/2 - 64), drawn in full; the
    // dark ground everywhere else.
    const int left = w / 2 - 250, top = h / 2 - 64, right = w / 2 + 250, bottom = h / 2 + 64;
    auto dark = [&](int x, int y) {
      const uint8_t* p = at(x, y);
      return p[0] <= 8 && p[1] <= 8 && p[2] <= 8;
    };
    int outside = 0, lit = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (x >= left && x < right && y >= top && y < bottom) {
          lit += dark(x, y) ? 0 : 1;
        } else {
          outside += dark(x, y) ? 0 : 1;
        }
      }
    }
    EXPECT_EQ(outside, 0) << "pixels drawn outside the bar's frame pictures";
    EXPECT_GT(lit, 500 * 128 * 9 / 10) << "the frame pictures";
    // (Their two-pixel rims take the pictures' see-through colour here and there.)
    for (int y = top + 2; y < bottom - 2; y += 16) {
      EXPECT_FALSE(dark(left + 2, y)) << "left edge, row " << y;
      EXPECT_FALSE(dark(right - 3, y)) << "right edge, row " << y;
    }
    for (int x = left + 2; x < right - 2; x += 25) {
      EXPECT_FALSE(dark(x, top + 2)) << "top edge, column " << x;
      EXPECT_FALSE(dark(x, bottom - 3)) << "bottom edge, column " << x;
    }
    // The bar, 23 rows below the middle, from w/2 - 163 on in grey 204.
    const uint8_t* bar = at(w / 2 - 100, h / 2 + 25);
    EXPECT_NEAR(bar[0], 204, 8);
    EXPECT_NEAR(bar[1], 204, 8);
  };
  EXPECT_EQ(runRace(100), 0);
  EXPECT_EQ(shots, 1);
}

TEST_F(RaceRun, CountdownStartsByItselfAndRepeatsBitForBit) {
  drawWithoutPixelWork();  // it compares poses, no pixel
  struct Frame {
    float clock;
    std::vector<float> poses;
  };
  std::vector<Frame> runs[2];
  for (int run = 0; run < 2; ++run) {
    uint32_t loadPass = 0;
    std::vector<Frame>& frames = runs[run];
    float countdownAt = 0.0f;
    gScript = [&](uint32_t pass) {
      if (loadPass == 0) {
        ASSERT_TRUE(startTrainingRace());
        loadPass = pass;
        platform::advanceClock(59.0);  // to -7 s without a key
        return;
      }
      Frame f{gGameClock, {}};
      for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
        const PhysicalObject* b = bodyOf(r);
        f.poses.insert(f.poses.end(), {b->position.x, b->position.y, b->position.z, b->yaw, b->pitch, b->roll});
      }
      frames.push_back(f);
      if (countdownAt == 0.0f && gRace.preStart == 0) countdownAt = gGameClock;
      if (pass - loadPass == 2) bodyOf(gLocalPlayer)->velocity.y = 400.0f;
      if (pass - loadPass > 300) gQuitGame = 1;
      platform::advanceClock(kPass);
    };
    EXPECT_EQ(runRace(100000), 0);
    EXPECT_NEAR(countdownAt, -6.0f + 1.0f / 30.0f, 0.05f) << "run " << run;
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t i = 0; i < runs[0].size(); ++i) {
    ASSERT_EQ(std::memcmp(&runs[0][i].clock, &runs[1][i].clock, sizeof(float)), 0) << "frame " << i;
    ASSERT_EQ(runs[0][i].poses.size(), runs[1][i].poses.size());
    ASSERT_EQ(std::memcmp(runs[0][i].poses.data(), runs[1][i].poses.data(), runs[0][i].poses.size() * sizeof(float)), 0)
        << "frame " << i;
  }
}

TEST_F(RaceRun, TeardownLeavesNothingAndASecondRaceStarts) {
  drawWithoutPixelWork();  // it reads no pixel
  int races = 0;
  uint32_t loadPass = 0;
  gScript = [&](uint32_t pass) {
    platform::advanceClock(kPass);
    if (races == 0 || (pass - loadPass == 20 && races == 1)) {
      if (races == 1) {
        const int16_t firstRacerShape = gRacerSlots[0].firstShapeSlot;
        releaseGameWorld();
        EXPECT_EQ(gRacerSlots, nullptr);
        EXPECT_EQ(gPlayerList, nullptr);
        EXPECT_EQ(gLevelObjects, nullptr);
        EXPECT_EQ(raceWorldSystemsAlive(), 0);
        EXPECT_FALSE(gExtShapeSlots[firstRacerShape].inUse);
        EXPECT_NE(gGameWorld.state, kWorldCreated);
        EXPECT_EQ(gRaceWorldLoaded, 0);
        gRaceRunning = 0;
      }
      ASSERT_TRUE(startTrainingRace());
      ++races;
      loadPass = pass;
      return;
    }
    if (races == 2 && pass - loadPass == 20) {
      EXPECT_EQ(countRacers(gPlayerList), 4);
      endGame();
      EXPECT_EQ(gRaceWorldLoaded, 0);
      // (The picture overlays' own textures, from 1023 up, go with the overlays at the program's exit.)
      for (int16_t id = 0; id < 1000; ++id) EXPECT_FALSE(qv_IsTextureActive(id)) << id;
      for (int32_t s = 0; s < kMaxExtShapes; ++s) EXPECT_FALSE(gExtShapeSlots[s].inUse) << s;
      endGame();  // safe at any time
      gQuitGame = 1;
    }
  };
  EXPECT_EQ(runRace(100), 0);
  EXPECT_EQ(races, 2);
}

TEST_F(RaceRun, AFatalTextDuringARaceLeavesThroughTheQuitPoint) {
  drawWithoutPixelWork();  // it reads no pixel
  uint32_t loadPass = 0;
  bool returnedOnEmptyQueue = false;
  gScript = [&](uint32_t pass) {
    platform::advanceClock(kPass);
    if (loadPass == 0) {
      ASSERT_TRUE(startTrainingRace());
      loadPass = pass;
    } else if (pass - loadPass == 2) {
      gRaceHooks.osTick = [] { return false; };  // no message waits: no failure
      presentLoadingFrame();
      returnedOnEmptyQueue = true;
    } else if (pass - loadPass == 3) {
      // The message pump fails (an engine error) while the loading frame shows.
      gRaceHooks.osTick = [] {
        gErrorCode = 1;
        return false;
      };
      presentLoadingFrame();
      ADD_FAILURE() << "presentLoadingFrame returned";
    }
  };
  EXPECT_EQ(runRace(100), 1);
  bool named = false;
  for (const program_test::Box& box : boxes_) named = named || (box.title == "Client code error:" && box.text == "qvu_OSTick error");
  EXPECT_TRUE(named);
  EXPECT_TRUE(returnedOnEmptyQueue);
  EXPECT_EQ(gRaceWorldLoaded, 0);  // the fatal exit's endGame released the race
  EXPECT_EQ(gErrorCode, 0);         // taken by the fatal exit
}

}  // namespace
