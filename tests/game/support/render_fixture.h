// The world fixture with the real OpenGL back end on a 640 x 480 headless window (Mesa), a colour
// port, and helpers that read the drawn frame back, look at its pixels and keep it as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/color_port.h"
#include "tests/game/support/world_fixture.h"

namespace world_testing {

inline constexpr int kRenderWidth = 640;
inline constexpr int kRenderHeight = 480;

struct Rgb {
  int r, g, b;
};

// The back buffer, top row first, RGBA.
std::vector<uint8_t> readWindow();
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba);
// "screenshots" beside the sample root (made when missing).
std::string screenshotFolder();
Rgb pixelAt(const std::vector<uint8_t>& image, int x, int y);
// Within 8 in each component.
bool sameColour(Rgb a, Rgb b);
// Pixels of the rectangle (inclusive) that differ from the clear colour.
int drawnIn(const std::vector<uint8_t>& image, Rgb clear, int x0, int y0, int x1, int y1);

class RenderFixture : public WorldFixture {
 protected:
  int16_t rendererKind() const override;
  bool realBackEnd() const override { return true; }
  void SetUp() override;
  void TearDown() override;

  qv_ColorPort colorPort_{};
};

}  // namespace world_testing
