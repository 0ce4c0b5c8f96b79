// The race HUD drawn by the real OpenGL renderer in a race through the frame loop (1/30-s passes): the
// pre-start screen, a running lap race and a stunt contest's panel, each kept as a PNG and compared
// with the same view drawn without the HUD where the slot table puts the dial, the map, the race time
// and the start prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/data/texture_table.h"
#include "engine/draw2d/text_port.h"
#include "engine/scene/render_entry.h"
#include "game/app/main_loop.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/producer.h"
#include "game/race/camera/producer_scenes.h"
#include "game/race/hud/hud_draw.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/hud/hud_popups.h"
#include "game/race/hud/message_lines.h"
#include "game/race/hud/name_tags.h"
#include "game/race/hud/racer_list.h"
#include "game/race/hud/text_port_hud.h"
#include "game/race/race_limits.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "platform/clock.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/render_fixture.h"
#include "tests/support/gl_frame.h"

namespace {

using race_testing::gScript;
using race_testing::kPass;
using race_testing::startTrainingRace;
using race_testing::tap;
using RaceHudProgram = race_testing::RaceProgram;

struct Frame {
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
};

// What the screen shows now.
Frame readFrame() {
  Frame f;
  f.width = gScreen.width;
  f.height = gScreen.height;
  f.rgba = test_support::readBackBuffer(f.width, f.height);
  return f;
}

// The view drawn again, with or without the HUD pass of the race step; from the camera placed again,
// or from where it stands.
Frame drawView(bool hud, bool placeCamera = true) {
  if (placeCamera) UpdateCameraAndView();
  qv_RenderViewPort(&gGameViewPort);
  if (hud) {
    addViewToHudPort();
    drawRaceHud(gRace.preStart != 0);
    if (gRace.preStart == 0) drawRaceOverFade();
    updateNametags();
    updateConnectionMarkers();
    drawHudOverlays();
  }
  return readFrame();
}

// The share of pixels of a rectangle (inclusive, clipped) that differ between two frames.
double changedShare(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1) {
  int changed = 0, total = 0;
  for (int y = std::max(0, y0); y <= std::min(a.height - 1, y1); ++y) {
    for (int x = std::max(0, x0); x <= std::min(a.width - 1, x1); ++x) {
      const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
      ++total;
      changed += std::memcmp(&a.rgba[i], &b.rgba[i], 3) != 0;
    }
  }
  return total > 0 ? static_cast<double>(changed) / total : 0.0;
}

// The relative luminance of an sRGB pixel and the contrast ratio of two.
double luminance(const uint8_t* p) {
  auto lin = [](uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}
double contrast(const uint8_t* a, const uint8_t* b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How the pixels a name's letters change in a rectangle (inclusive) stand against the view behind them:
// the pixels changed, those at least 4.5:1 against the view's pixel there, and the changed pixels
// below that which touch none of them (letters that blend into the ground unframed). With `snowOnly`
// only pixels over snow count (the view's pixel bright: luminance 0.5 or more).
struct Legibility {
  int changed = 0, strong = 0, loose = 0;
};
Legibility legibility(const Frame& view, const Frame& shown, int x0, int y0, int x1, int y1, bool snowOnly = false) {
  Legibility l;
  auto at = [](const Frame& f, int x, int y) { return &f.rgba[(static_cast<size_t>(y) * f.width + x) * 4]; };
  auto differs = [&](int x, int y) { return std::memcmp(at(view, x, y), at(shown, x, y), 3) != 0; };
  auto strong = [&](int x, int y) { return differs(x, y) && contrast(at(view, x, y), at(shown, x, y)) >= 4.5; };
  for (int y = std::max(1, y0); y <= std::min(view.height - 2, y1); ++y) {
    for (int x = std::max(1, x0); x <= std::min(view.width - 2, x1); ++x) {
      if (!differs(x, y) || (snowOnly && luminance(at(view, x, y)) < 0.5)) continue;
      ++l.changed;
      if (strong(x, y)) {
        ++l.strong;
        continue;
      }
      bool framed = false;
      for (int dy = -1; dy <= 1 && !framed; ++dy) {
        for (int dx = -1; dx <= 1 && !framed; ++dx) framed = strong(x + dx, y + dy);
      }
      l.loose += framed ? 0 : 1;
    }
  }
  return l;
}

// The view with the HUD pass run and then only the given slots left visible, each turned upright.
Frame drawSlotsAlone(std::initializer_list<int32_t> slots) {
  qv_RenderViewPort(&gGameViewPort);
  addViewToHudPort();
  drawRaceHud(gRace.preStart != 0);
  for (int32_t slot = 0; slot < kHudSlotCount; ++slot) {
    if (std::find(slots.begin(), slots.end(), slot) == slots.end()) {
      qv_SetOverlayVisibility(slot, false);
      continue;
    }
    qv_Overlay o;
    qv_GetOverlayInfo(slot, &o);
    o.rotation = 0;
    qv_SetOverlayInfo(slot, &o);
  }
  drawHudOverlays();
  return readFrame();
}

// A label of the panel's picture: the brightness (green, which the picture's compression keeps sharpest)
// of a rectangle (inclusive), cut to the letters found there (pixels above half the brightest) and 2
// pixels around them.
using LabelPatch = std::vector<std::vector<double>>;
LabelPatch labelPatch(const Frame& f, int x0, int y0, int x1, int y1) {
  auto green = [&f](int x, int y) { return static_cast<double>(f.rgba[(static_cast<size_t>(y) * f.width + x) * 4 + 1]); };
  double brightest = 0.0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) brightest = std::max(brightest, green(x, y));
  }
  int left = x1, top = y1, right = x0, bottom = y0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (green(x, y) <= brightest / 2) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  LabelPatch patch;
  for (int y = top - 2; y <= bottom + 2; ++y) {
    patch.emplace_back();
    for (int x = left - 2; x <= right + 2; ++x) patch.back().push_back(green(x, y));
  }
  return patch;
}

// How alike two labels' letters are: the best correlation of their brightness, one laid over the other
// at most 3 pixels aside and 2 up or down (1 for the same letters).
double labelLikeness(const LabelPatch& a, const LabelPatch& b) {
  auto at = [](const LabelPatch& p, int x, int y) {
    return y >= 0 && y < static_cast<int>(p.size()) && x >= 0 && x < static_cast<int>(p[y].size()) ? p[y][x] : 0.0;
  };
  const int height = static_cast<int>(std::max(a.size(), b.size())) + 4;
  const int width = static_cast<int>(std::max(a.empty() ? 0 : a[0].size(), b.empty() ? 0 : b[0].size())) + 6;
  double best = -1.0;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) {
      double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
      int n = 0;
      for (int y = -2; y < height; ++y) {
        for (int x = -3; x < width; ++x) {
          const double va = at(a, x, y), vb = at(b, x + dx, y + dy);
          sa += va;
          sb += vb;
          saa += va * va;
          sbb += vb * vb;
          sab += va * vb;
          ++n;
        }
      }
      const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
      if (va > 0 && vb > 0) best = std::max(best, cov / std::sqrt(va * vb));
    }
  }
  return best;
}

void keep(const Frame& f, const char* name) {
  EXPECT_TRUE(test_support::writeRgbaPng(world_testing::screenshotFolder() + "/" + name, f.rgba, f.width, f.height));
}

TEST_F(RaceHudProgram, PreStartLapRaceAndStuntContestScreens) {
  uint32_t loadPass = 0;
  int shots = 0;
  gScript = [&](uint32_t pass) {
    if (pass > passLimit_) gQuitGame = 1;
    if (loadPass == 0) {
      ASSERT_TRUE(startTrainingRace());
      loadPass = pass;
      EXPECT_EQ(qvu_LLTGetCurrentTextPort(), &gSpeedTextPort) << "the speed port after the set-up";
      EXPECT_EQ(gCameraLabelTextPort.width, gViewSize.width - 8);
      EXPECT_EQ(gCameraLabelTextPort.screenY, gViewSize.height - 16);
      // The race start hands the game view's size to the HUD: the map marks and meters stand on the
      // map and the dials placed for that view.
      const int W = gGameViewPort.width, H = gGameViewPort.height;
      EXPECT_EQ(gHudOrigins.mapY, H - 216);
      EXPECT_EQ(gHudOrigins.metersX, W - 300);
      EXPECT_EQ(gHudOrigins.metersY, H - 136);
      platform::advanceClock(kPass);
      return;
    }
    const float t = static_cast<float>(pass - loadPass) / 30.0f;
    auto at = [&](float when) { return std::fabs(t - when) < 0.5f / 30.0f; };
    const int W = gGameViewPort.width, H = gGameViewPort.height;
    if (at(6.0f)) {
      // The producer's pre-start scene: the start prompt over the view, centred.
      ASSERT_EQ(gRace.preStart, 1);
      gCameraMode = 2;
      gSceneHudMode = 0;
      const Frame plain = drawView(false);
      const Frame hud = drawView(true);
      gCameraMode = 0;
      ASSERT_EQ(gErrorCode, 0);
      keep(hud, "hud_pre_start.png");
      EXPECT_GT(changedShare(plain, hud, W / 2 - 60, H / 2 - 8, W / 2 + 60, H / 2 + 8), 0.3) << "start prompt";
      EXPECT_LT(changedShare(plain, hud, 0, 0, W / 2 - 140, H / 2 - 40), 0.01) << "nothing else";
      ++shots;
    }
    if (at(6.2f)) tap(platform::scan::kSpace, true);
    if (at(6.3f)) tap(platform::scan::kSpace, false);
    if (at(16.0f)) {
      ASSERT_EQ(gRace.preStart, 0);
      ASSERT_GT(gGameClock, 1.0f);
      gGameSettings.nametags = 1;
      const Frame plain = drawView(false);
      const Frame hud = drawView(true);
      ASSERT_EQ(gErrorCode, 0);
      keep(hud, "hud_lap_race.png");
      // The lap, best lap and race times read "MM:SS.hh": a colon and a point light up in the gaps the
      // digits leave between their pairs (pairs at W - 84 and W - 74, W - 61 and W - 51, W - 38 and
      // W - 28; the colon's dots at W - 66, the point at W - 43).
      auto brightest = [&](int x, int y) {
        int best = 0;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            const uint8_t* p = &hud.rgba[(static_cast<size_t>(y + dy) * hud.width + x + dx) * 4];
            best = std::max(best, p[0] + p[1] + p[2]);
          }
        }
        return best;
      };
      for (const int top : {145, 167, 189}) {
        EXPECT_GT(brightest(W - 66, top + 3), 3 * 150) << "upper dot of the colon, row " << top;
        EXPECT_GT(brightest(W - 66, top + 9), 3 * 150) << "lower dot of the colon, row " << top;
        EXPECT_GT(brightest(W - 43, top + 12), 3 * 150) << "the point, row " << top;
        EXPECT_LT(brightest(W - 66, top + 6), 3 * 80) << "between the colon's dots, row " << top;
      }
      // Without the name tags over the other racers and the pop-ups, the middle of the view stays clear.
      gGameSettings.nametags = 0;
      for (HudPopup* p = gHudPopups.activeList; p != nullptr; p = p->next) p->duration = 0.0f;  // run out
      const Frame bare = drawView(true);
      const Frame bareView = drawView(false, false);  // the same camera: the chase camera moves at each placing
      ASSERT_EQ(gErrorCode, 0);
      keep(bare, "hud_lap_race_no_tags.png");
      // (The venue map's right edge reaches x 266.)
      EXPECT_LT(changedShare(bareView, bare, 280, 150, W - 320, H - 160), 0.001) << "the middle stays clear";
      // Each of the four standings rows shows its name over the view: letters, and the view between them
      // (a row's tag is twice a row's height, so a solid ground would cover the next row's letters).
      // The names read over snow and sky alike: a good share of what they draw stands 4.5:1 against the
      // view behind, and every pixel that does not touches one that does (white letters in a dark edge).
      for (int k = 0; k < 4; ++k) {
        const double letters = changedShare(bareView, bare, 45, 14 + 16 * k + 2, 110, 14 + 16 * k + 12);
        EXPECT_GT(letters, 0.05) << "standings row " << k;
        EXPECT_LT(letters, 0.7) << "standings row " << k;
        const Legibility l = legibility(bareView, bare, 42, 14 + 16 * k, 200, 14 + 16 * k + 13);
        EXPECT_GT(l.strong, l.changed * 2 / 5) << "standings row " << k;
        EXPECT_LE(l.loose, l.changed / 50) << "standings row " << k;
        // The row's colour mark (the tag's first cell, 10 x 12 pixels from its second row) shows over
        // anything, whatever the racer's colour: light pixels and dark ones around the colour.
        int light = 0, dark = 0;
        for (int y = 15 + 16 * k; y < 27 + 16 * k; ++y) {
          for (int x = 31; x < 41; ++x) {
            const double lum = luminance(&bare.rgba[(static_cast<size_t>(y) * bare.width + x) * 4]);
            light += lum >= 0.6;
            dark += lum <= 0.04;
          }
        }
        EXPECT_GE(light, 20) << "the colour mark of standings row " << k;
        EXPECT_GE(dark, 20) << "the colour mark of standings row " << k;
      }
      // With the tags on, the other racers' names show over them: black letters on a see-through tag.
      gGameSettings.nametags = 1;
      const Frame tagged = drawView(true, false);
      keep(tagged, "hud_lap_race_tags.png");
      EXPECT_GT(changedShare(bare, tagged, 0, 0, W - 1, H - 1), 0.0005) << "the name tags";
      // Over snow the tags' letters stand 4.5:1 against it (below the standings and the panel).
      const Legibility tags = legibility(bare, tagged, 0, 150, W - 1, H - 140, true);
      EXPECT_GT(tags.changed, 50) << "the name tags";
      EXPECT_GT(tags.strong, tags.changed * 2 / 5) << "the name tags";
      EXPECT_LE(tags.loose, tags.changed / 20) << "the name tags";
      EXPECT_GT(changedShare(plain, hud, W - 290, H - 126, W - 182, H - 18), 0.5) << "speedometer dial";
      EXPECT_GT(changedShare(plain, hud, 20, H - 206, 200, H - 26), 0.5) << "venue map";
      // The map draws the race loop, a white band over the pale blue valley (a small share of the map,
      // not the valley's whole strip), and the snow ramp north of it in gold (its place on the map:
      // x 10 + 200 * 7000 / 16384, y H - 17 - 200 * 8900 / 16384).
      int band = 0;
      for (int y = H - 216; y < H - 16; ++y) {
        for (int x = 10; x < 210; ++x) {
          const uint8_t* p = &hud.rgba[(static_cast<size_t>(y) * hud.width + x) * 4];
          band += p[0] >= 240 && p[1] >= 240 && p[2] >= 240;
        }
      }
      EXPECT_GT(band, 400) << "the loop's band on the map";
      EXPECT_LT(band, 6000) << "the loop's band on the map";
      const uint8_t* ramp = &hud.rgba[(static_cast<size_t>(H - 126) * hud.width + 95) * 4];
      EXPECT_GT(ramp[0], 200) << "the ramp's gold";
      EXPECT_GT(ramp[1], 150) << "the ramp's gold";
      EXPECT_LT(ramp[2], 110) << "the ramp's gold";
      // The medium digits (the gate total's two, 11 apart) are no wider than their step, so neither
      // covers the other whichever is drawn last.
      for (int32_t d = 0; d <= 9; ++d) {
        qv_TextureInfo digit;
        qv_InitTextureInfo(&digit);
        ASSERT_TRUE(qv_GetTextureInfo(hudMediumDigit(d), &digit)) << d;
        EXPECT_LE(digit.width, 11) << "medium digit " << d;
      }
      EXPECT_GT(changedShare(plain, hud, W - 84, 189, W - 12, 204), 0.1) << "race time digits";
      EXPECT_GT(changedShare(plain, hud, W - 265, 0, W - 1, 140), 0.5) << "status panel";
      // The same race shown as a stunt contest's panel.
      releaseRaceHud();
      gRaceStyle = 1;
      const float limit = gRaceTimeLimit;
      gRaceTimeLimit = 300.0f;
      setupRaceHud();
      const Frame contest = drawView(true);
      ASSERT_EQ(gErrorCode, 0);
      keep(contest, "hud_stunt_contest.png");
      EXPECT_GT(changedShare(plain, contest, W - 160, 0, W - 50, 30), 0.2) << "contest time";
      EXPECT_GT(changedShare(hud, contest, W - 265, 0, W - 1, 140), 0.2) << "the contest's own panel";
      releaseRaceHud();
      gRaceStyle = 0;
      gRaceTimeLimit = limit;
      setupRaceHud();
      ++shots;
      gQuitGame = 1;
    }
    platform::advanceClock(kPass);
  };
  EXPECT_EQ(runRace(900), 0);
  EXPECT_EQ(shots, 2);
}

// The status panel's labels (its picture's pale yellow letters) against the digits the HUD sets over the
// panel, in a lap race and in a stunt contest: the panel drawn alone shows where its labels are, and the
// whole HUD leaves every one of those pixels as it is (no digit covers a label). Likewise the race-end
// countdown's banner leaves the places of its digits free.
TEST_F(RaceHudProgram, PanelDigitsCoverNoLabel) {
  int checkedPanels = 0, checkedLimits = 0;
  LabelPatch scoreLabels[2];
  gScript = [&](uint32_t pass) {
    if (!trainingRaceUnderWay(pass, {}, 6.2f)) return;
    if (at(16.0f)) {
      ASSERT_EQ(gRace.preStart, 0);
      gGameSettings.nametags = 0;
      for (const int style : {0, 1}) {
        SCOPED_TRACE(style);
        releaseRaceHud();
        gRaceStyle = style;
        const float limit = gRaceTimeLimit;
        if (style == 1) gRaceTimeLimit = 300.0f;
        setupRaceHud();
        for (HudPopup* p = gHudPopups.activeList; p != nullptr; p = p->next) p->duration = 0.0f;
        const Frame hud = drawView(true);
        // The same view with the panel alone over it.
        qv_RenderViewPort(&gGameViewPort);
        addViewToHudPort();
        for (int32_t slot = 0; slot < kHudSlotCount; ++slot) {
          if (slot != kHudStatusPanel) qv_SetOverlayVisibility(slot, false);
        }
        drawHudOverlays();
        Frame panel;
        panel.width = gScreen.width;
        panel.height = gScreen.height;
        panel.rgba = test_support::readBackBuffer(panel.width, panel.height);
        ASSERT_EQ(gErrorCode, 0);
        keep(panel, style == 0 ? "hud_panel_alone.png" : "hud_stunt_panel_alone.png");
        const int W = panel.width;
        int labelPixels = 0, covered = 0;
        for (int y = 0; y < 140; ++y) {
          for (int x = W - 265; x < W; ++x) {
            const size_t i = (static_cast<size_t>(y) * W + x) * 4;
            const uint8_t* p = &panel.rgba[i];
            if (p[0] < 170 || p[1] < 150 || p[1] > p[0] || p[2] + 50 > p[1]) continue;  // pale yellow
            ++labelPixels;
            covered += std::abs(hud.rgba[i] - p[0]) + std::abs(hud.rgba[i + 1] - p[1]) + std::abs(hud.rgba[i + 2] - p[2]) > 24;
          }
        }
        EXPECT_GT(labelPixels, style == 0 ? 60 : 25) << "the panel's labels";
        EXPECT_EQ(covered, 0) << "label pixels under the HUD's digits";
        // The stunt score's row label: the lap race's bottom row, the contest's third.
        scoreLabels[style] = style == 0 ? labelPatch(panel, W - 255, 228, W - 150, 250) : labelPatch(panel, W - 255, 95, W - 195, 115);
        releaseRaceHud();
        gRaceStyle = 0;
        gRaceTimeLimit = limit;
        setupRaceHud();
        ++checkedPanels;
      }
    }
    if (at(17.0f)) {
      // (A pass of its own: each drawing of the view takes its points from the pass's store.)
      // The race-end countdown (here the one after the 2400-s limit): its "TIME OUT" banner stands clear
      // of the places of the four digits set below it (8 x 16 each, from W/2 - 24 to W/2 + 15, rows 35
      // to 50).
      const RaceLimitState limits = gRaceLimits;
      gRaceLimits.limit2400Reached = 1;
      gRaceLimits.firstFinishTime = gGameClock;
      gRaceLimits.finishTimeout = 60.0f;
      const Frame view = drawView(false, false);
      auto alone = [](std::initializer_list<int32_t> slots) {
        qv_RenderViewPort(&gGameViewPort);
        addViewToHudPort();
        drawRaceHud(false);
        for (int32_t slot = 0; slot < kHudSlotCount; ++slot) {
          if (std::find(slots.begin(), slots.end(), slot) == slots.end()) qv_SetOverlayVisibility(slot, false);
        }
        drawHudOverlays();
        return readFrame();
      };
      const Frame banner = alone({kHudCountdownLabel});
      const Frame digits = alone({kHudCountdownSlots, kHudCountdownSlots + 1, kHudCountdownSlots + 2,
                                  kHudCountdownSlots + 3});
      keep(drawView(true, false), "hud_race_end_countdown.png");
      gRaceLimits = limits;
      ASSERT_EQ(gErrorCode, 0);
      const int W = view.width;
      EXPECT_GT(changedShare(view, banner, W / 2 - 60, 9, W / 2 + 60, 18), 0.5) << "the TIME OUT banner";
      EXPECT_GT(changedShare(view, digits, W / 2 - 24, 35, W / 2 + 15, 50), 0.1) << "the countdown's digits";
      EXPECT_EQ(changedShare(view, banner, W / 2 - 24, 35, W / 2 + 15, 50), 0.0) << "the banner over the digits";
    }
    // A score-limit contest's limit, every limit the host offers (one a pass: each drawing of the view
    // takes its points from the pass's store): each digit (8 x 16, 10 apart from W - 100, row 156)
    // shows whole, as it does with nothing else shown, and the label stands beside.
    static const int32_t kLimits[] = {50000, 100000, 200000, 500000};
    for (int k = 0; k < 4; ++k) {
      if (!at(18.0f + 0.5f * k)) continue;
      const float timeLimit = gRaceTimeLimit;
      {
        const int32_t limit = kLimits[k];
        SCOPED_TRACE(limit);
        releaseRaceHud();
        gRaceStyle = 1;
        gRaceTimeLimit = 600.0f;
        gScoreLimitOn = 1;
        gScoreLimit = limit;
        setupRaceHud();
        for (HudPopup* p = gHudPopups.activeList; p != nullptr; p = p->next) p->duration = 0.0f;
        const Frame view = drawView(false, false);
        const Frame hud = drawView(true, false);
        const Frame digits = drawSlotsAlone({kHudBestLapSlots, kHudBestLapSlots + 1, kHudBestLapSlots + 2,
                                             kHudBestLapSlots + 3, kHudBestLapSlots + 4, kHudBestLapSlots + 5});
        ASSERT_EQ(gErrorCode, 0);
        const int W = view.width;
        const int count = static_cast<int>(std::to_string(limit).size());
        for (int i = 0; i < count; ++i) {
          const int x = W - 100 + 10 * i;
          EXPECT_GT(changedShare(view, digits, x, 156, x + 7, 171), 0.1) << "digit " << i << " drawn";
          EXPECT_EQ(changedShare(digits, hud, x, 156, x + 7, 171), 0.0) << "digit " << i << " covered";
        }
        EXPECT_GT(changedShare(view, hud, W - 215, 152, W - 110, 176), 0.5) << "the limit's label";
        if (limit == 50000) keep(hud, "hud_contest_limit.png");
        ++checkedLimits;
      }
      releaseRaceHud();
      gRaceStyle = 0;
      gRaceTimeLimit = timeLimit;
      gScoreLimitOn = 0;
      gScoreLimit = 0;
      setupRaceHud();
      if (k == 3) gQuitGame = 1;
    }
    platform::advanceClock(kPass);
  };
  EXPECT_EQ(runRace(900), 0);
  EXPECT_EQ(checkedPanels, 2);
  EXPECT_EQ(checkedLimits, 4);
  // Both panels name the stunt score with one word: the two labels' letters match.
  ASSERT_GT(scoreLabels[0].size(), 6u);
  ASSERT_GT(scoreLabels[1].size(), 6u);
  EXPECT_GT(labelLikeness(scoreLabels[0], scoreLabels[1]), 0.95) << "the score row's label of the lap race's panel and the contest's";
}

// What stands in the middle of the screen (the start prompt, the pop-ups, the message lines) stays away
// while a menu is open over the race, whose rows and texts stand there; the message lines read over the
// view as white letters in a dark edge; the venue map's arrows and marks cover the map only with their
// own shapes (no square of ground around them).
TEST_F(RaceHudProgram, MiddleMessagesAwayUnderAMenuLinesReadAndMapMarksShowNoGround) {
  int checks = 0;
  gScript = [&](uint32_t pass) {
    if (!trainingRaceUnderWay(pass, {}, 6.2f)) return;
    const int W = gGameViewPort.width, H = gGameViewPort.height;
    if (at(6.0f)) {
      // The start wait as the producer shows it: the prompt, but not under the in-race menu.
      ASSERT_EQ(gRace.preStart, 1);
      gCameraMode = 2;
      gSceneHudMode = 0;
      const Frame plain = drawView(false);
      const Frame prompt = drawView(true, false);
      gMenuActive = 1;
      const Frame menu = drawView(true, false);
      gMenuActive = 0;
      gCameraMode = 0;
      ASSERT_EQ(gErrorCode, 0);
      EXPECT_GT(changedShare(plain, prompt, W / 2 - 60, H / 2 - 8, W / 2 + 60, H / 2 + 8), 0.3) << "the prompt";
      EXPECT_EQ(changedShare(plain, menu, W / 2 - 140, H / 2 - 40, W / 2 + 140, H / 2 + 40), 0.0) << "the prompt under the menu";
      ++checks;
    }
    if (at(16.0f)) {
      ASSERT_EQ(gRace.preStart, 0);
      gGameSettings.nametags = 0;
      for (HudPopup* p = gHudPopups.activeList; p != nullptr; p = p->next) p->duration = 0.0f;  // run out
      drawView(true);
      // A READY band in the middle and a line in the message lines.
      gHudPopups.spawn(10, W / 2, H / 2, 60, 12, 60, 12, 0, 5.0f, 0.0f);
      addMessageLine("Rookie Rider> See you all at the lodge after the race!\n");
      const Frame plain = drawView(false, false);
      const Frame shown = drawView(true, false);
      gMenuActive = 1;
      const Frame menu = drawView(true, false);
      gMenuActive = 0;
      ASSERT_EQ(gErrorCode, 0);
      keep(shown, "hud_message_line.png");
      keep(menu, "hud_under_menu.png");
      // (From the port's left edge to the speedometer's dial at W - 300.)
      const int left = gMessagePort.screenX, top = gMessagePort.screenY, right = W - 301;
      EXPECT_GT(changedShare(plain, shown, W / 2 - 60, H / 2 - 4, W / 2 + 60, H / 2 + 4), 0.3) << "the band";
      EXPECT_GT(changedShare(plain, shown, left, top, right, top + 7), 0.05) << "the message line";
      EXPECT_EQ(changedShare(plain, menu, W / 2 - 100, H / 2 - 30, W / 2 + 100, H / 2 + 30), 0.0) << "the band under the menu";
      EXPECT_EQ(changedShare(plain, menu, left, top - 16, right, top + 8 * 7), 0.0) << "the lines under the menu";
      // The line reads over the view: much of what it draws stands 4.5:1 against the ground behind, and
      // the rest touches such pixels (letters in an edge of their own).
      const Legibility line = legibility(plain, shown, left - 1, top - 1, right, top + 8);
      EXPECT_GT(line.changed, 200) << "the message line";
      EXPECT_GT(line.strong, line.changed * 2 / 5) << "the message line";
      EXPECT_LE(line.loose, line.changed / 20) << "the message line";
      // Light letters in a dark edge: they read over bright snow and over the dark sky and trees alike
      // (dark letters vanish over dark ground).
      int light = 0, dark = 0, changed = 0;
      for (int y = top - 1; y <= top + 8; ++y) {
        for (int x = left - 1; x <= right; ++x) {
          const size_t i = (static_cast<size_t>(y) * shown.width + x) * 4;
          if (std::memcmp(&plain.rgba[i], &shown.rgba[i], 3) == 0) continue;
          ++changed;
          const double lum = luminance(&shown.rgba[i]);
          light += lum >= 0.7;
          dark += lum <= 0.05;
        }
      }
      EXPECT_GT(light, changed / 5) << "light letter pixels of the message line";
      EXPECT_GT(dark, changed / 5) << "dark edge pixels of the message line";
      // The local racer's map arrow and the next gate's ring: their pictures' corners (and the ring's
      // middle) leave the view as it is; the shapes themselves cover it.
      int32_t arrowSlot = -1;
      for (int32_t i = 0; i < gRacerList.racerCount; ++i) {
        if (gRacerList.racers[i] == gLocalPlayer) arrowSlot = kMapArrowSlots + i;
      }
      ASSERT_GE(arrowSlot, 0);
      const Frame marks = drawSlotsAlone({arrowSlot, kHudNextGateCircle});
      ASSERT_EQ(gErrorCode, 0);
      keep(marks, "hud_map_marks_alone.png");
      struct Mark {
        const char* name;
        int32_t slot;
        int pivotX, pivotY;
        int bodyX, bodyY;  // a pixel of the shape, from the picture's top-left corner
      } shapes[] = {{"the map arrow", arrowSlot, 7, 11, 7, 7}, {"the next gate's ring", kHudNextGateCircle, 7, 7, 7, 1}};
      for (const Mark& m : shapes) {
        qv_Overlay o;
        qv_GetOverlayInfo(m.slot, &o);
        const int x0 = static_cast<int>(o.x) - m.pivotX, y0 = static_cast<int>(o.y) - m.pivotY;
        for (const int cx : {x0, x0 + 14}) {
          for (const int cy : {y0, y0 + 14}) {
            EXPECT_EQ(changedShare(plain, marks, cx, cy, cx + 1, cy + 1), 0.0) << m.name << ": corner " << cx - x0 << ", " << cy - y0;
          }
        }
        EXPECT_GT(changedShare(plain, marks, x0 + m.bodyX, y0 + m.bodyY, x0 + m.bodyX + 1, y0 + m.bodyY + 1), 0.5) << m.name;
      }
      qv_Overlay ring;
      qv_GetOverlayInfo(kHudNextGateCircle, &ring);
      const int rx = static_cast<int>(ring.x), ry = static_cast<int>(ring.y);
      EXPECT_EQ(changedShare(plain, marks, rx - 1, ry - 1, rx + 1, ry + 1), 0.0) << "the ring's middle";
      ++checks;
      gQuitGame = 1;
    }
    platform::advanceClock(kPass);
  };
  EXPECT_EQ(runRace(900), 0);
  EXPECT_EQ(checks, 2);
}

}  // namespace
