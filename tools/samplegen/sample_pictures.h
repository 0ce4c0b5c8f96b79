// Small helpers of the sample pictures: a picture drawn from a colour function, and its 8-bit form
// with a fixed palette of 3-3-2 bits (red, green, blue), which keeps every colour close and is the
// same for every picture.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/pictures/picture_writers.h"

namespace samplegen {

using tools::pictures::Image;
using tools::pictures::IndexedImage;
using tools::pictures::Rgb;

inline uint8_t clampByte(double v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v + 0.5)); }
inline Rgb rgb(double r, double g, double b) { return Rgb{clampByte(r), clampByte(g), clampByte(b)}; }
inline Rgb mix(Rgb a, Rgb b, double t) {
  return rgb(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t);
}

// A picture of width x height whose pixel (x, y) (top row 0) is colour(x, y).
inline Image drawImage(int width, int height, const std::function<Rgb(int x, int y)>& colour) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.at(x, y) = colour(x, y);
  return image;
}

// The 3-3-2 palette: entry i has red (i >> 5), green (i >> 2) & 7, blue i & 3, spread over 0..255.
inline std::vector<Rgb> palette332() {
  std::vector<Rgb> palette;
  for (int i = 0; i < 256; ++i) {
    palette.push_back(rgb(((i >> 5) & 7) * 255.0 / 7, ((i >> 2) & 7) * 255.0 / 7, (i & 3) * 255.0 / 3));
  }
  return palette;
}

// A palette of 256 greys (entry i is grey i), for 8-bit maps whose pixels are values.
inline std::vector<Rgb> greyPalette() {
  std::vector<Rgb> palette;
  for (int i = 0; i < 256; ++i) palette.push_back(Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
  return palette;
}

inline uint8_t index332(const Rgb& c) {
  const int r = (c.r * 7 + 127) / 255, g = (c.g * 7 + 127) / 255, b = (c.b * 3 + 127) / 255;
  return static_cast<uint8_t>((r << 5) | (g << 2) | b);
}

// The 8-bit form with the 3-3-2 palette. The game defines common pictures and sprites with the value
// of their top-left pixel as the transparent key: that pixel gets entry 0 (black), and every other
// pixel that would take entry 0 takes the nearest dark entry 37 (36, 36, 85) instead, so that only
// the corner is see-through.
inline IndexedImage toIndexed(const Image& image) {
  IndexedImage out;
  out.width = image.width;
  out.height = image.height;
  out.palette = palette332();
  out.indices.reserve(image.pixels.size());
  for (const Rgb& c : image.pixels) {
    const uint8_t index = index332(c);
    out.indices.push_back(index == 0 ? 37 : index);
  }
  if (!out.indices.empty()) out.indices[0] = 0;
  return out;
}

// The 8-bit form of a picture whose ground must vanish wherever it shows, not only in the corner: every
// pixel of the colour `ground` takes entry 0 too (a sprite's key; black, which an additive texture
// adds as nothing). The top-left pixel should be ground, as it names a sprite's key.
inline IndexedImage toIndexedSeeThrough(const Image& image, Rgb ground = Rgb{0, 0, 0}) {
  IndexedImage out = toIndexed(image);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    if (image.pixels[i] == ground) out.indices[i] = 0;
  }
  return out;
}

// A cut of a picture: w x h pixels from (x0, y0).
inline Image cropImage(const Image& image, int x0, int y0, int w, int h) {
  return drawImage(w, h, [&](int x, int y) { return image.at(x0 + x, y0 + y); });
}

// Smooth value noise in 0..1 with the given cell size, the same for the same seed.
inline double valueNoise(double x, double y, double cell, uint32_t seed) {
  auto hash = [seed](int32_t i, int32_t j) {
    uint32_t h = static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
  };
  const double fx = x / cell, fy = y / cell;
  const int32_t ix = static_cast<int32_t>(std::floor(fx)), iy = static_cast<int32_t>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = hash(ix, iy), b = hash(ix + 1, iy), c = hash(ix, iy + 1), d = hash(ix + 1, iy + 1);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// A small texture of value noise between two colours.
inline Image noiseTexture(int size, Rgb a, Rgb b, double cell, uint32_t seed) {
  return drawImage(size, size, [=](int x, int y) { return mix(a, b, valueNoise(x, y, cell, seed)); });
}

// Where a point lies on the emblem of a width x height picture: its offset from the centre, its
// distance and the disc's radius.
struct EmblemPoint {
  double dx, dy, r, radius;
};
inline EmblemPoint emblemPoint(int width, int height, int x, int y) {
  const double dx = x - width / 2.0, dy = y - height / 2.0;
  return {dx, dy, std::sqrt(dx * dx + dy * dy), (width < height ? width : height) * 0.42};
}

// The emblem of the logo: a disc with a snowflake cross on a dark ground (kEmblemGround).
inline constexpr Rgb kEmblemGround{12, 16, 30};
inline Image emblem(int width, int height, Rgb disc, uint32_t seed) {
  return drawImage(width, height, [=](int x, int y) {
    const EmblemPoint p = emblemPoint(width, height, x, y);
    if (p.r > p.radius) return kEmblemGround;
    const bool arm = std::fabs(p.dx) < 4 || std::fabs(p.dy) < 4 || std::fabs(p.dx - p.dy) < 5 || std::fabs(p.dx + p.dy) < 5;
    if (arm && p.r < p.radius * 0.8) return rgb(250, 250, 255);
    return mix(disc, rgb(255, 255, 255), 0.25 * valueNoise(x, y, 10, seed));
  });
}

// The menu pictures' common colours: blue buttons, green for going on, the orange of what is chosen,
// the grey of what is not.
inline constexpr Rgb kMenuBlue{40, 80, 170};
inline constexpr Rgb kMenuGreen{30, 130, 70};
inline constexpr Rgb kMenuHighlight{220, 120, 20};
inline constexpr Rgb kMenuGrey{70, 70, 90};

// The usual stored forms of a sample picture: a JPEG of quality 90, an 8-bit BMP with the 3-3-2 palette.
inline std::vector<uint8_t> jpeg(const Image& image) { return tools::pictures::writeJpeg(image, 90); }
inline std::vector<uint8_t> bmp8(const Image& image) { return tools::pictures::writeIndexedBmp(toIndexed(image), 8); }

}  // namespace samplegen
