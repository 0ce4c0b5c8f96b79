// OpenGL tests: video started through the driver switch at 640 x 480 (headless on Mesa through the
// platform layer), the engine started with renderer kind 4 and a created colour port, and pixel
// reads of the back buffer (before any swap).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"

namespace ogl_testing {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Starts video with the OpenGL driver at 640 x 480 x `depth` unless it runs; stays on until the
// program ends (or a test stops it). False with a test failure when it cannot start.
bool ensureVideo(int16_t depth = 32);

// One RGBA pixel read from the back buffer at window coordinates from the top-left corner.
std::array<uint8_t, 4> pixel(int x, int y);
// The whole window, rows from the top, RGBA.
std::vector<uint8_t> readWindow();
// True when every channel of a and b differs by at most `tolerance`.
bool near(const std::array<uint8_t, 4>& a, const std::array<uint8_t, 4>& b, int tolerance);
std::string describe(const std::array<uint8_t, 4>& colour);

// Writes RGBA rows (top first) as a PNG file. False when it cannot.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

class OpenGLTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Preferences before the engine starts (the fixture sets kind 4 and small tables first).
  virtual void adjustPrefs() {}

  // An 8-bit picture in one palette colour (entry 1), or a picture with the given pixels.
  struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    std::vector<qvu_PaletteEntry> palette = std::vector<qvu_PaletteEntry>(256, qvu_PaletteEntry{0, 0, 0, 0xFFFF});
  };
  static Picture solid(int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255);
  // Claims a slot and defines the picture in it (mode, sprite); -1 after a failure.
  int16_t defineTexture(Picture& picture, const char* name, int16_t mode = 0, bool sprite = false);

  qv_ColorPort colorPort_{};
};

}  // namespace ogl_testing
