// Glide back-end tests: the recording board bound, video started with driver 2 at 640 x 480, the
// engine started with renderer kind 2 and a created colour port, the board's record cleared.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/picture_decode.h"
#include "engine/scene/color_port.h"
#include "tests/engine/support/glide_recorder.h"

namespace glide_testing {

// Codes the error procedure saw, in order (recorded while a GlideTest runs).
std::vector<int16_t>& codes();

class GlideTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The board and the preferences before the start (the fixture sets one texture unit, kind 2 and
  // small tables first).
  virtual void adjust() {}

  glide_recorder::Board& board() { return glide_recorder::board(); }

  // An 8-bit picture in one palette colour (entry 1).
  struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    int16_t depth = 8;
    std::vector<uint8_t> pixels;
    std::vector<qvu_PaletteEntry> palette = std::vector<qvu_PaletteEntry>(256, qvu_PaletteEntry{0, 0, 0, 0xFFFF});
  };
  static Picture solid(int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue);
  // A 16-bit picture of one pixel value.
  static Picture solid16(int32_t width, int32_t height, uint16_t pixel);
  // Claims a slot and defines the picture in it; -1 after a failure.
  int16_t define(Picture& picture, int16_t mode = 0, bool sprite = false);
  // Defines again into a slot in use.
  bool redefine(int16_t id, Picture& picture, int16_t mode);

  qv_ColorPort colorPort_{};
};

}  // namespace glide_testing
