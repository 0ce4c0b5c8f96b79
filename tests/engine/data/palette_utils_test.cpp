/*
 * Scales a two-entry palette by several percentages, checks the first output entry against worked
 * values, and then checks that a null input is reported.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/data/palette_utils.h"
#include "tests/doubles/game_doubles.h"

namespace {

TEST(PaletteBrightness, ScalesColoursAndLimitsThem) {
  game_doubles::resetGameDoubles();
  const std::vector<qvu_PaletteEntry> in = {{0xFFFF, 0x8000, 100, 7}, {0, 1, 2, 0xFFFF}};
  std::vector<qvu_PaletteEntry> out(2);
  const struct {
    int32_t percent;
    qvu_PaletteEntry first;
  } cases[] = {
      {100, {0xFFFF, 0x8000, 100, 7}},
      {50, {0x7FFF, 0x4000, 50, 7}},      // f = 128
      {33, {0x53FF, 0x2A00, 32, 7}},      // f = 84 (84.48 truncated)
      {200, {0xFFFF, 0xFFFF, 200, 7}},    // limited to 0xFFFF
      {0, {0, 0, 0, 7}},
      {-20, {0, 0, 0, 7}},                // negative counts as 0
  };
  // The factor is f = percent x 256 / 100, truncated, and each colour becomes value x f / 256,
  // truncated again: at 33%, 100 x 84 / 256 = 32.8 gives 32. Alpha stays 7 throughout because only
  // the colours are scaled.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    qvu_ScalePaletteBrightness(in.data(), out.data(), 2, c.percent);
    EXPECT_EQ(out[0].red, c.first.red);
    EXPECT_EQ(out[0].green, c.first.green);
    EXPECT_EQ(out[0].blue, c.first.blue);
    EXPECT_EQ(out[0].alpha, c.first.alpha);
  }
  EXPECT_EQ(gErrorCode, 0);
  qvu_ScalePaletteBrightness(nullptr, out.data(), 2, 100);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  game_doubles::resetGameDoubles();
}

}  // namespace
