// The sample intro video's pictures and sound (".\intro\intro.mpg"): two seconds of the logo's emblem
// moving over a gradient whose colours drift, with the picture's number in the top-left corner, and a
// soft two-note tone. The sample data builder encodes them; tests compare what the game shows with them.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/samplegen/sample_pictures.h"

namespace samplegen {

constexpr int kIntroWidth = 320;
constexpr int kIntroHeight = 240;
constexpr int kIntroFrameRate = 25;
constexpr int kIntroPictures = 50;
constexpr int kIntroSampleRate = 44100;
constexpr int kIntroEmblemSide = 96;

// Whether segment s (0 top, 1 top right, 2 bottom right, 3 bottom, 4 bottom left, 5 top left,
// 6 middle) of a seven-segment digit is lit.
inline bool introDigitSegment(int digit, int s) {
  static const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  return (kSegments[digit % 10] >> s & 1) != 0;
}

// True when (x, y) of a 12 x 20 digit cell is on a lit segment (segments 3 pixels thick).
inline bool introDigitPixel(int digit, int x, int y) {
  const bool left = x < 3, right = x >= 9, top = y < 3, middle = y >= 9 && y < 12, bottom = y >= 17;
  const bool upper = y < 11, lower = y >= 10;
  return (top && introDigitSegment(digit, 0)) || (right && upper && introDigitSegment(digit, 1)) ||
         (right && lower && introDigitSegment(digit, 2)) || (bottom && introDigitSegment(digit, 3)) ||
         (left && lower && introDigitSegment(digit, 4)) || (left && upper && introDigitSegment(digit, 5)) ||
         (middle && introDigitSegment(digit, 6));
}

// Picture `index` (0 first) of the intro.
inline Image introPicture(int index) {
  static const Image logo = emblem(kIntroEmblemSide, kIntroEmblemSide, rgb(200, 40, 40), 11);
  const double t = static_cast<double>(index) / kIntroFrameRate;
  const int logoX = 16 + static_cast<int>(std::lround(index * 3.8));
  const int logoY = 72 + static_cast<int>(std::lround(24 * std::sin(t * 3.0)));
  const Rgb top = rgb(20 + 40 * t, 30, 90 + 30 * t);
  const Rgb low = rgb(150, 200 - 30 * t, 235);
  return drawImage(kIntroWidth, kIntroHeight, [&](int x, int y) {
    // The number: three digits of 12 x 20 with a gap of 4, from (8, 8).
    if (y >= 8 && y < 28 && x >= 8 && x < 8 + 3 * 16) {
      const int cell = (x - 8) / 16, cx = (x - 8) % 16;
      const int digit = cell == 0 ? index / 100 : (cell == 1 ? index / 10 : index);
      if (cx < 12 && introDigitPixel(digit % 10, cx, y - 8)) return rgb(255, 255, 255);
    }
    const int ex = x - logoX, ey = y - logoY;
    if (ex >= 0 && ey >= 0 && ex < kIntroEmblemSide && ey < kIntroEmblemSide) {
      const EmblemPoint p = emblemPoint(kIntroEmblemSide, kIntroEmblemSide, ex, ey);
      if (p.r <= p.radius) return logo.at(ex, ey);
    }
    return mix(top, low, static_cast<double>(y) / (kIntroHeight - 1) * 0.8 + 0.2 * x / (kIntroWidth - 1));
  });
}

// The intro's sound: mono, as long as its pictures; a tone of 392 Hz, then 523 Hz, faded in and out.
inline std::vector<int16_t> introSound() {
  const int frames = kIntroSampleRate * kIntroPictures / kIntroFrameRate;
  std::vector<int16_t> samples(static_cast<size_t>(frames));
  double phase = 0;
  for (int i = 0; i < frames; ++i) {
    const double hz = i < frames / 2 ? 392.0 : 523.25;
    phase += 2 * 3.14159265358979323846 * hz / kIntroSampleRate;
    const double edge = std::fmin(1.0, std::fmin(i, frames - i) / (0.05 * kIntroSampleRate));
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(7000 * std::sin(phase) * edge));
  }
  return samples;
}

}  // namespace samplegen
