// The frame around a sample venue's HUD map (see venue_map_frame.h).
#include "tools/samplegen/venue_map_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/draw2d/font8x7.h"

namespace samplegen {

namespace {

bool letterPixel(const std::string& text, int left, int top, int x, int y) {
  if (x < left || y < top) return false;
  const int column = x - left, row = y - top;
  const size_t index = static_cast<size_t>(column / 8);
  if (index >= text.size() || row >= qvu_kFontGlyphHeight) return false;
  const uint8_t* glyph = qvu_GetFontGlyph(static_cast<uint8_t>(text[index]));
  return glyph != nullptr && glyph[qvu_FontPixelOffset(column % 8, row)] != 0;
}

// The key's marks, 8 pixels across, drawn as the HUD's mark pictures draw them.
Rgb keyMark(int kind, int x, int y, Rgb ground, bool* drawn) {
  const double d = std::hypot(x - 3.5, y - 3.5) / 4.0;
  *drawn = true;
  switch (kind) {
    case 0:  // a gate
      if (d <= 1.0) return mix(rgb(255, 240, 80), rgb(200, 120, 20), d);
      break;
    case 1:  // the finish
      if (d <= 1.0) return mix(rgb(255, 255, 255), rgb(40, 200, 60), d);
      break;
    case 2:  // the next gate's ring
      if (d <= 1.0 && d >= 0.6) return mix(rgb(255, 60, 40), rgb(255, 140, 60), d);
      break;
    default: {  // the racer's arrow, pointing up
      const double half = y * 0.5;
      if (y <= 7 && std::fabs(x - 3.5) <= half) return rgb(255, 255, 255);
      break;
    }
  }
  *drawn = false;
  return ground;
}

}  // namespace

Image framedVenueMap(const std::string& venueName, const std::function<Rgb(int x, int y)>& map) {
  const int side = kVenueMapSide;
  return drawImage(256, 256, [=](int x, int y) {
    if (x < side && y < side) return map(x, y);
    const Rgb ground = mix(rgb(16, 32, 70), rgb(40, 70, 130), static_cast<double>(std::min(x, 255)) / 255.0 * 0.6 +
                                                             static_cast<double>(y) / 255.0 * 0.4);
    // The light edge along the map's right and bottom sides.
    if ((x == side && y <= side) || (y == side && x <= side)) return rgb(200, 210, 230);
    const Rgb ink = rgb(255, 230, 120);
    if (y > side) {
      // The venue's name, centred below the map.
      const int left = (side - static_cast<int>(venueName.size()) * 8) / 2;
      return letterPixel(venueName, left, side + 5, x, y) ? ink : ground;
    }
    // The right strip: "N" over an arrow pointing north, then the key.
    const int cx = side + 28;
    if (letterPixel("N", cx - 4, 6, x, y)) return ink;
    if (y >= 16 && y <= 34) {
      const double half = (y - 16) * 0.4;
      if (y <= 26 && std::fabs(x - cx + 0.5) <= half) return rgb(230, 235, 245);
      if (y > 26 && std::abs(x - cx) <= 1) return rgb(230, 235, 245);
    }
    static const char* const kKey[4] = {"GATE", "GOAL", "NEXT", "YOU"};
    for (int k = 0; k < 4; ++k) {
      const int top = 52 + 22 * k;
      if (y >= top && y < top + 8 && x >= side + 4 && x < side + 12) {
        bool drawn = false;
        const Rgb c = keyMark(k, x - side - 4, y - top, ground, &drawn);
        if (drawn) return c;
      }
      if (letterPixel(kKey[k], side + 16, top, x, y)) return rgb(230, 235, 245);
    }
    return ground;
  });
}

}  // namespace samplegen
