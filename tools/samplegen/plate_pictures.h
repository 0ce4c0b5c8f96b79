// Labelled plates: the sample front end's buttons, titles and captions are colour ramps with a light
// frame and a label in the built-in font.
#pragma once

#include <string>
#include <vector>

#include "engine/draw2d/font8x7.h"
#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/sample_pictures.h"

namespace samplegen {

struct Plate {
  int number;
  int width;
  int height;
  const char* label;
  Rgb colour;
};

// Whether the label's glyph pixel lies under (x, y) for a label centred in a w x h picture, at `scale`.
inline bool labelPixel(const std::string& label, int w, int h, int scale, int x, int y) {
  const int textWidth = static_cast<int>(label.size()) * 8 * scale;
  const int left = (w - textWidth) / 2, top = (h - 7 * scale) / 2;
  if (x < left || y < top || x >= left + textWidth || y >= top + 7 * scale) return false;
  const int cell = (x - left) / (8 * scale);
  const int column = (x - left) % (8 * scale) / scale, row = (y - top) / scale;
  const int32_t character = static_cast<unsigned char>(label[static_cast<size_t>(cell)]);
  if (character < qvu_kFontFirstChar || character > qvu_kFontLastChar || column >= qvu_kFontGlyphWidth) return false;
  return qvu_GetFontGlyph(character)[qvu_FontPixelOffset(column, row)] != 0;
}

// A plate: a colour ramp with a light frame and its label in white (twice the font's size where it
// fits).
inline Image plate(const Plate& p) {
  const std::string label = p.label;
  const int scale = static_cast<int>(label.size()) * 16 + 8 <= p.width && p.height >= 20 ? 2 : 1;
  const Rgb dark = mix(p.colour, rgb(0, 0, 0), 0.6);
  return drawImage(p.width, p.height, [=](int x, int y) {
    if (labelPixel(label, p.width, p.height, scale, x, y)) return rgb(255, 255, 255);
    if (x < 2 || y < 2 || x >= p.width - 2 || y >= p.height - 2) return rgb(220, 230, 250);
    const double t = static_cast<double>(y) / (p.height > 1 ? p.height - 1 : 1);
    return mix(p.colour, dark, t);
  });
}

// The 8-bit BMP form of a picture.
inline std::vector<uint8_t> bmp(const Image& image) { return tools::pictures::writeIndexedBmp(toIndexed(image), 8); }

// The 8-bit form with every black pixel see-through (palette index 0).
inline std::vector<uint8_t> seeThroughBmp(const Image& image) {
  return tools::pictures::writeIndexedBmp(toIndexedSeeThrough(image), 8);
}

// "<number>.<label letters and digits><number>.bmp": a file name of its own for each numbered picture.
inline std::string numberedFileName(int number, const char* label) {
  std::string text = std::to_string(number) + ".";
  for (const char* c = label; *c != '\0'; ++c) {
    if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9')) text += *c;
  }
  // The number again after the label keeps every sprite's name its own.
  return text + std::to_string(number) + ".bmp";
}

}  // namespace samplegen
