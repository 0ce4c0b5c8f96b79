// A single race through the real program on the software renderer ("renderer 1", depth 16) at 640 x 480
// and at 1024 x 768: the pre-start screen with its prompt, the countdown, a few seconds of driving with
// the HUD, and the in-race menu, without an engine error. The frame of the running race is kept as
// screenshots/race_software_<width>x<height>.png, and the HUD's pictures are found in it: the frame with
// the HUD differs from the same view drawn again without it where the speedometer dial and the status
// panel lie. The view without the HUD (kept as race_software_view_<width>x<height>.png) shows the gate
// posts and the direction arrow in their bright orange (the renderer lights a texture by a level, never
// by a material's hue, so the orange is the marker texture's own, shown at full level). The other
// racer's name tag, drawn alone over that view where it is snow, shows its letters 4.5:1 against the
// snow (kept as race_software_tag_<width>x<height>.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/base/prefs.h"
#include "engine/base/vram.h"
#include "engine/draw2d/overlay_port.h"
#include "engine/scene/render_entry.h"
#include "engine/soft/soft_color_port.h"
#include "game/app/main_loop.h"
#include "game/race/hud/hud_draw.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/hud/name_tags.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "platform/clock.h"
#include "platform/main_window.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"
#include "tests/game/support/render_fixture.h"
#include "tests/support/gl_frame.h"

namespace {

using race_testing::gScript;
using race_testing::kPass;
using race_testing::startTrainingRace;
using race_testing::tap;
class SoftwareRace : public race_testing::RaceProgram {
 protected:
  void raceAt(int width, int height);
};

using race_testing::kAccelerateKey;

// The view port's 16-bit pixels, row after row.
std::vector<uint16_t> viewPixels() {
  const qv_ViewPort& vp = gGameViewPort;
  std::vector<uint16_t> pixels(static_cast<size_t>(vp.width) * vp.height);
  for (int32_t y = 0; y < vp.height; ++y) {
    std::memcpy(&pixels[static_cast<size_t>(y) * vp.width],
                static_cast<const uint8_t*>(vp.imageBuffer) + static_cast<size_t>(y) * vp.rowBytes, 2 * vp.width);
  }
  return pixels;
}

// The share of pixels of the rectangle [x0, x1) x [y0, y1) that differ between two frames.
double changedShare(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int width, int x0, int y0, int x1,
                    int y1) {
  int changed = 0, total = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      ++total;
      changed += a[static_cast<size_t>(y) * width + x] != b[static_cast<size_t>(y) * width + x];
    }
  }
  return total > 0 ? static_cast<double>(changed) / total : 0.0;
}

// The last presented frame as a PNG (its rows are bottom-up blue, green, red).
bool keepPresentedFrame(const std::string& path) {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;
  if (!platform::readPresentedFrame(&width, &height, &bgr)) return false;
  const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &bgr[static_cast<size_t>(height - 1 - y) * rowBytes + static_cast<size_t>(x) * 3];
      uint8_t* q = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
      q[3] = 255;
    }
  }
  return test_support::writeRgbaPng(path, rgba, width, height);
}

// A 16-bit frame kept as a PNG.
void keepViewPixels(const std::vector<uint16_t>& pixels, int width, int height, const std::string& path) {
  std::vector<uint8_t> rgba(pixels.size() * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    qv_Soft_PixelToRGBA(pixels[i], &rgba[i * 4]);
    rgba[i * 4 + 3] = 255;
  }
  EXPECT_TRUE(test_support::writeRgbaPng(path, rgba, width, height));
}

// Pixels of rows [y0, y1) of a 16-bit frame in the markers' bright orange (the direction arrow, the gate
// posts): red near full, green a third to four fifths of it, little blue. A marker lit by a dim level
// (brown) or drawn from a white texture (grey) does not count.
int orangePixels(const std::vector<uint16_t>& pixels, int width, int y0, int y1) {
  int count = 0;
  for (size_t i = static_cast<size_t>(y0) * width; i < static_cast<size_t>(y1) * width; ++i) {
    uint8_t c[4];
    qv_Soft_PixelToRGBA(pixels[i], c);
    const int r = c[0], g = c[1], b = c[2];
    if (r >= 200 && 3 * g >= r && 5 * g <= 4 * r && 2 * b <= g) ++count;
  }
  return count;
}

// The relative luminance of a 16-bit pixel and the contrast ratio of two.
double luminance(uint16_t pixel) {
  uint8_t c[4];
  qv_Soft_PixelToRGBA(pixel, c);
  auto lin = [](uint8_t v) {
    const double x = v / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2]);
}
double contrast(uint16_t a, uint16_t b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The other racer's name tag (128 x 16, centred on its place; its letters in the rows 7 to 1 above the
// centre) drawn alone over `view` (the race's view without the HUD) where the view is snow under all of
// the tag's top nine rows: its letters stand 4.5:1 against the snow, and the tag is no solid bar.
void expectOtherRacersTagOverSnow(const std::vector<uint16_t>& view, int w, int h) {
  const GameObject* other = gPlayerList;
  while (other != nullptr && other == gLocalPlayer) other = other->next;
  ASSERT_NE(other, nullptr);
  const std::string name(other->name, strnlen(other->name, kNameTagMaxCharacters));
  const int letters = static_cast<int>(std::count_if(name.begin(), name.end(), [](char c) { return c != ' '; }));
  ASSERT_GT(letters, 0);
  // A place over snow: the view's summed snow pixels find a 128 x 9 rectangle of snow alone.
  std::vector<int> snow(static_cast<size_t>(w + 1) * (h + 1), 0);
  auto sum = [&](int x, int y) -> int& { return snow[static_cast<size_t>(y) * (w + 1) + x]; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int bright = luminance(view[static_cast<size_t>(y) * w + x]) >= 0.5 ? 1 : 0;
      sum(x + 1, y + 1) = sum(x + 1, y) + sum(x, y + 1) - sum(x, y) + bright;
    }
  }
  auto snowIn = [&](int x0, int y0, int x1, int y1) {  // [x0, x1) x [y0, y1)
    return sum(x1, y1) - sum(x1, y0) - sum(x0, y1) + sum(x0, y0);
  };
  int px = -1, py = -1;
  for (int y = 8; y < h - 8 && px < 0; y += 2) {
    for (int x = 64; x <= w - 64 && px < 0; x += 4) {
      if (snowIn(x - 64, y - 8, x + 64, y + 1) == 128 * 9) px = x, py = y;
    }
  }
  ASSERT_GE(px, 0) << "no snow in the view for the tag";
  // The view again with the tag alone over it, every other HUD picture hidden for the draw.
  std::vector<int32_t> shown;
  for (int32_t i = 0; i <= gHudOverlayPort.highestIndex; ++i) {
    const uint8_t flags = gHudOverlayPort.overlays[i].flags;
    if ((flags & qv_kOverlayInUse) != 0 && (flags & qv_kOverlayVisible) != 0) shown.push_back(i);
  }
  for (const int32_t i : shown) qv_SetOverlayVisibility(i, false);
  const int32_t slot = kNameTagSlots + other->slot % 8;
  qv_RenderViewPort(&gGameViewPort);
  addViewToHudPort();
  qv_Overlay o{};
  qv_GetOverlayInfo(slot, &o);
  o.x = static_cast<float>(px);
  o.y = static_cast<float>(gGameViewPort.y + py);
  o.color[3] = 255;
  o.flags = static_cast<uint8_t>(o.flags | qv_kOverlayVisible);
  qv_SetOverlayInfo(slot, &o);
  drawHudOverlays();
  qv_SetOverlayVisibility(slot, false);
  for (const int32_t i : shown) qv_SetOverlayVisibility(i, true);
  ASSERT_EQ(gErrorCode, 0);
  const std::vector<uint16_t> tagged = viewPixels();
  keepViewPixels(tagged, w, h, world_testing::screenshotFolder() + "/race_software_tag_" + std::to_string(w) + "x" +
                                   std::to_string(h) + ".png");
  int strong = 0, area = 0;
  for (int y = py - 8; y <= py; ++y) {
    for (int x = px - 64; x < px + 64; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      ++area;
      strong += tagged[i] != view[i] && contrast(tagged[i], view[i]) >= 4.5;
    }
  }
  EXPECT_GE(strong, 5 * letters) << "the letters of \"" << name << "\" over snow";
  EXPECT_LT(strong, area / 2) << "the tag of \"" << name << "\" drawn as a solid bar";
}

TEST_F(SoftwareRace, RaceRunsWithItsHudAndInRaceMenu) { raceAt(640, 480); }
TEST_F(SoftwareRace, RaceRunsWithItsHudAt1024x768) { raceAt(1024, 768); }

void SoftwareRace::raceAt(int width, int height) {
  {
    std::ofstream config(root_ + "/config.cfg");
    config << "renderer 1\nhoriz_game_res " << width << "\nvert_game_res " << height << "\ndepth 16\n";
  }
  uint32_t loadPass = 0;
  float startedAt = -1.0f;
  bool prompted = false, menuShown = false, checked = false;
  gScript = [&](uint32_t pass) {
    if (pass > passLimit_ || gErrorCode != 0) gQuitGame = 1;
    // The countdown passes in steps of 0.5 s, the driving in steps of 1/30 s.
    platform::advanceClock(gRace.preStart == 0 && gGameClock < -0.6f ? 0.5 : kPass);
    if (loadPass == 0) {
      ASSERT_EQ(qv_AppPrefs.rendererKind, qv_kRendererSoftware);
      ASSERT_TRUE(startTrainingRace(2, 3));
      loadPass = pass;
      platform::advanceClock(57.0);  // the pre-start phase at clock -9, the start prompt shown
      return;
    }
    if (gRace.preStart != 0) {
      prompted = gGameClock > -61.0f;
      if (pass == loadPass + 3) tap(platform::scan::kSpace, true);  // the countdown begins
      return;
    }
    if (pass == loadPass + 4) tap(platform::scan::kSpace, false);
    if (gGameClock < 0.0f) return;
    if (startedAt < 0.0f) {
      startedAt = gGameClock;
      tap(kAccelerateKey, true);
    }
    const float driven = gGameClock - startedAt;
    if (driven > 1.0f && !checked) {
      checked = true;
      // The frame just presented, kept; then the same view (the camera not moved) drawn without the HUD.
      EXPECT_EQ(gGameViewPort.width, width);
      EXPECT_TRUE(keepPresentedFrame(world_testing::screenshotFolder() + "/race_software_" + std::to_string(width) +
                                     "x" + std::to_string(height) + ".png"));
      const std::vector<uint16_t> withHud = viewPixels();
      qv_RenderViewPort(&gGameViewPort);
      ASSERT_EQ(gErrorCode, 0);
      const std::vector<uint16_t> viewOnly = viewPixels();
      const int w = gGameViewPort.width, h = gGameViewPort.height;
      EXPECT_GT(changedShare(withHud, viewOnly, w, w - 300, h - 136, w - 180, h - 16), 0.5) << "speedometer dial";
      EXPECT_GT(changedShare(withHud, viewOnly, w, w - 265, 0, w, 100), 0.5) << "status panel";
      // The gate posts stand ahead in the upper half of the view, the arrow over the sled in the lower.
      EXPECT_GT(orangePixels(viewOnly, w, 0, h / 2), 20 * h / 480) << "the gate posts' orange";
      EXPECT_GT(orangePixels(viewOnly, w, h / 2, h), 40 * h / 480) << "the direction arrow's orange";
      keepViewPixels(viewOnly, w, h, world_testing::screenshotFolder() + "/race_software_view_" + std::to_string(w) + "x" +
                                      std::to_string(h) + ".png");
      expectOtherRacersTagOverSnow(viewOnly, w, h);
      tap(kAccelerateKey, false);
      tap(platform::scan::kEscape, true);
      return;
    }
    if (checked && !menuShown) {
      tap(platform::scan::kEscape, false);
      menuShown = gMenuActive != 0;
      return;
    }
    if (menuShown) gQuitGame = 1;  // a pass of the race under the in-race menu was drawn
  };
  EXPECT_EQ(runRace(200), 0);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().title << ": " << boxes_.front().text;
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_TRUE(prompted);
  EXPECT_GE(startedAt, 0.0f) << "the race did not start";
  EXPECT_TRUE(checked);
  EXPECT_TRUE(menuShown);
}

}  // namespace
