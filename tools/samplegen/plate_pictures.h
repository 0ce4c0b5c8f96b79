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
// fits). A tab (84 x 24 or smaller) keeps the font's own size, so a row of tabs reads alike whatever
// the length of each label.
inline Image plate(const Plate& p) {
  const std::string label = p.label;
  const bool tab = p.width <= 84 && p.height <= 24;
  const int scale = !tab && static_cast<int>(label.size()) * 16 + 8 <= p.width && p.height >= 20 ? 2 : 1;
  const Rgb dark = mix(p.colour, rgb(0, 0, 0), 0.6);
  return drawImage(p.width, p.height, [=](int x, int y) {
    if (labelPixel(label, p.width, p.height, scale, x, y)) return rgb(255, 255, 255);
    if (x < 2 || y < 2 || x >= p.width - 2 || y >= p.height - 2) return rgb(220, 230, 250);
    const double t = static_cast<double>(y) / (p.height > 1 ? p.height - 1 : 1);
    return mix(p.colour, dark, t);
  });
}

// A disabled button's plate: the plate dark, its frame and label dim grey.
inline Image disabledPlate(const Plate& p) {
  const Image lit = plate(p);
  const Rgb dark = mix(p.colour, rgb(0, 0, 0), 0.7);
  return drawImage(p.width, p.height, [=](int x, int y) {
    const Rgb c = lit.at(x, y);
    if (c.r == 255 && c.g == 255 && c.b == 255) return rgb(120, 120, 120);  // the label
    if (x < 2 || y < 2 || x >= p.width - 2 || y >= p.height - 2) return rgb(80, 80, 90);
    return dark;
  });
}

// A title or a caption: the label on a band of `band` rows at the top of a w x h picture, a light line
// along the band's edges; the top row and everything below the band are black, the see-through key
// (write it with seeThroughBmp). The game places a page's title plate 17 rows above its tab row and a
// list's caption plate 16 rows above the list, each 32 rows high: the band keeps the tabs' captions
// and the list's first line in sight.
// A band narrower than the picture (`bandWidth` columns) leaves the columns right of it see-through.
inline Image bandPlate(const std::string& label, int w, int h, int band, Rgb colour, int bandWidth = 0) {
  const int bw = bandWidth > 0 && bandWidth < w ? bandWidth : w;
  const int scale = static_cast<int>(label.size()) * 16 + 8 <= bw && band >= 16 ? 2 : 1;
  const Rgb dark = mix(colour, rgb(0, 0, 0), 0.45);
  return drawImage(w, h, [=](int x, int y) {
    if (y == 0 || y > band || x >= bw) return rgb(0, 0, 0);
    if (labelPixel(label, bw, band, scale, x, y - 1)) return rgb(255, 255, 255);
    if (y == 1 || y == band || x == 0 || x == bw - 1) return rgb(220, 230, 250);
    return mix(colour, dark, static_cast<double>(y - 1) / band);
  });
}

// A page's title: a 16-row band at the top of 256 x 32.
inline Image titlePlate(const Plate& p) { return bandPlate(p.label, p.width, p.height, 16, p.colour); }
// A list's caption: a 14-row band at the top of 256 x 32, `bandWidth` columns of it when given.
inline Image captionPlate(const Plate& p, int bandWidth = 0) {
  return bandPlate(p.label, p.width, p.height, 14, p.colour, bandWidth);
}
// The width of the right caption's band over a 441-column list whose left caption (256 columns) starts
// at the list's left edge and the right one 256 columns further: the pair ends with the list.
inline constexpr int kRightCaptionBand = 441 - 256;

// A caption band over a list's columns, drawn as two pictures side by side: the left one at the list's
// left edge and the right one `w` columns further. Each caption word starts at its own column (`x`,
// counted from the list's left edge), so that it stands over the list column it names; the band ends
// with the list (`listWidth` columns), and what lies right of it, the picture's top row and the rows
// below the band are black, the see-through key (write it with seeThroughBmp). The words are in the
// font's own size, as the list's text is.
struct ColumnCaption {
  const char* label;
  int x;
};
inline Image columnCaptionHalf(const std::vector<ColumnCaption>& captions, int listWidth, int w, int h, int band,
                               Rgb colour, bool rightHalf) {
  const Rgb dark = mix(colour, rgb(0, 0, 0), 0.45);
  const int top = (band - 7) / 2;
  return drawImage(w, h, [=](int px, int y) {
    const int x = px + (rightHalf ? w : 0);
    if (y == 0 || y > band || x >= listWidth) return rgb(0, 0, 0);
    for (const ColumnCaption& c : captions) {
      const std::string label = c.label;
      const int width = static_cast<int>(label.size()) * 8;
      if (x >= c.x && x < c.x + width && labelPixel(label, width, 7, 1, x - c.x, y - 1 - top)) return rgb(255, 255, 255);
    }
    if (y == 1 || y == band || x == 0 || x == listWidth - 1) return rgb(220, 230, 250);
    return mix(colour, dark, static_cast<double>(y - 1) / band);
  });
}
// The first pixel column of a caption over list text column `column` (the lists print a character in 8
// pixel columns, from 3 inside their left edge); of a caption that ends with text column `column` (over
// a right-aligned number).
inline int captionColumn(int column) { return 3 + 8 * column; }
inline int captionColumnEndingAt(int column, const char* label) {
  return captionColumn(column + 1 - static_cast<int>(std::string(label).size()));
}
// The race results lists' width (the single race's table and the championship's pages).
inline constexpr int kResultsListWidth = 460;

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
