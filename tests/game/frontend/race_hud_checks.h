// Checks of a race HUD's frame as the player sees it (the menu screens' run takes them under both
// renderers and at both display sizes): the status panel's large digits whole on the screen and on the
// foot line of the totals beside them, the venue map's picture without a black band, and the racers'
// colour marks in the standings standing out from what lies behind them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/data/texture_table.h"
#include "engine/draw2d/font8x7.h"
#include "engine/draw2d/overlay_port.h"
#include "game/race/hud/hud_overlays.h"
#include "tests/game/support/menu_harness.h"

namespace race_hud_checks {

using menu_testing::Frame;

// A shown HUD overlay's box on the screen (its pivot the top-left corner) and its picture.
struct ShownPicture {
  int x = 0, y = 0, width = 0, height = 0;
  int16_t texture = -1;
};
inline bool shownPicture(int32_t slot, ShownPicture* out) {
  if (!menu_testing::overlayShown(gHudOverlayPort, slot)) return false;
  const qv_Overlay* o = menu_testing::overlayOf(gHudOverlayPort, slot);
  qv_TextureInfo info;
  qv_InitTextureInfo(&info);
  if (!qv_GetTextureInfo(o->texture, &info)) return false;
  out->x = gHudOverlayPort.portRect[0] + static_cast<int>(std::lround(o->x));
  out->y = gHudOverlayPort.portRect[1] + static_cast<int>(std::lround(o->y));
  out->width = info.width;
  out->height = info.height;
  out->texture = o->texture;
  return true;
}

// The rows of a box (clipped to the screen) that hold ink: the first and the last, -1 when none.
template <typename Ink>
void inkRows(const Frame& frame, const ShownPicture& p, Ink ink, int* first, int* last) {
  *first = *last = -1;
  for (int y = std::max(p.y, 0); y < std::min(p.y + p.height, frame.height); ++y) {
    for (int x = std::max(p.x, 0); x < std::min(p.x + p.width, frame.width); ++x) {
      const auto c = frame.at(x, y);
      if (!ink(c.r, c.g, c.b)) continue;
      if (*first < 0) *first = y;
      *last = y;
      break;
    }
  }
}

// The font rows digit `d`'s glyph uses (the large digits draw them four times as tall).
inline int glyphRows(int d) {
  const uint8_t* glyph = qvu_GetFontGlyph('0' + d);
  int first = -1, last = -1;
  for (int row = 0; row < qvu_kFontGlyphHeight; ++row) {
    for (int column = 0; column < qvu_kFontGlyphWidth; ++column) {
      if (glyph[qvu_FontPixelOffset(column, row)] == 0) continue;
      if (first < 0) first = row;
      last = row;
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

// The lap race's gate, position and lap rows: each large digit's glyph shows whole (as many ink rows as
// its font glyph has, four to a row, none cut by the screen's top) and stands on the foot line of the
// medium total beside it.
inline void expectPanelDigitsWholeAndAligned(const Frame& frame) {
  auto yellow = [](int r, int g, int b) { return r > 180 && g > 150 && b < 140; };
  auto white = [](int r, int g, int b) { return r > 180 && g > 180 && b > 180; };
  const struct {
    int32_t digit, total;
    const char* row;
  } rows[] = {{kHudGateUnits, kHudGateCount, "gate"}, {kHudPosition, kHudRacerCount, "position"},
              {kHudLapNumber, kHudLapCount, "lap"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    ShownPicture digit, total;
    ASSERT_TRUE(shownPicture(r.digit, &digit));
    ASSERT_TRUE(shownPicture(r.total, &total));
    int shownDigit = -1;
    for (int d = 0; d <= 9; ++d) {
      if (hudLargeDigit(static_cast<char>('0' + d)) == digit.texture) shownDigit = d;
    }
    ASSERT_GE(shownDigit, 0) << "a large digit's picture";
    int top = 0, foot = 0, totalTop = 0, totalFoot = 0;
    inkRows(frame, digit, yellow, &top, &foot);
    inkRows(frame, total, white, &totalTop, &totalFoot);
    ASSERT_GE(top, 0) << "the large digit's ink";
    ASSERT_GE(totalTop, 0) << "the total's ink";
    EXPECT_GT(top, 0) << "the large digit's glyph against the screen's top";
    EXPECT_EQ(foot - top + 1, 4 * glyphRows(shownDigit)) << "the large digit " << shownDigit << " whole, from row " << top;
    EXPECT_NEAR(foot, totalFoot, 1) << "the large digit's foot and its total's";
  }
}

// The venue map's picture, as far as it lies on the screen, has no black band: almost none of its
// pixels is near black.
inline void expectMapWithoutBlackBand(const Frame& frame) {
  ShownPicture map;
  ASSERT_TRUE(shownPicture(kHudMap, &map));
  int black = 0, total = 0;
  for (int y = std::max(map.y, 0); y < std::min(map.y + map.height, frame.height); ++y) {
    for (int x = std::max(map.x, 0); x < std::min(map.x + map.width, frame.width); ++x) {
      const auto c = frame.at(x, y);
      ++total;
      black += c.r + c.g + c.b < 24;
    }
  }
  ASSERT_GT(total, 200 * 200);
  EXPECT_LT(black, total / 50) << "near-black pixels of the map's " << total;
}

// The colour mark at the front of standings row `row` (the row's name tag at x 31, y 14 + 16 row; the
// mark in its first glyph cell, 10 x 12 pixels from its second row) stands out over anything: it holds
// both light pixels and dark ones, each a good share of the mark's ring.
inline void expectStandingsColourMark(const Frame& frame, int row) {
  auto linear = [](int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  int light = 0, dark = 0;
  for (int y = 15 + 16 * row; y < 27 + 16 * row; ++y) {
    for (int x = 31; x < 41; ++x) {
      const auto c = frame.at(x, y);
      const double l = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
      light += l >= 0.6;
      dark += l <= 0.04;
    }
  }
  EXPECT_GE(light, 20) << "light pixels of row " << row << "'s colour mark";
  EXPECT_GE(dark, 20) << "dark pixels of row " << row << "'s colour mark";
}

}  // namespace race_hud_checks
