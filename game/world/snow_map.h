// The snow map: an 8-bit picture stretched over the whole height field whose bytes tell how much snow
// lies where and what kind of surface it is.
//
// Pixel column = x W / worldSize and pixel row = H - y W / worldSize (row 0 lies at the grid's largest
// y; both axes are scaled by the width). A byte b means:
//   0 .. 14   snow 0, surface class b
//   15        snow -1000, class 15
//   16 .. 31  snow 70, class 64
//   32        snow 75, class 64
//   33 .. 63  snow 70, class 64
//   64 .. 255 snow ((b - 64) mod 64) x 1.1, class 64
#pragma once

#include <cstdint>

struct SnowMapView {
  const uint8_t* pixels = nullptr;  // width x height bytes, rows top first
  int32_t width = 0;                // at least 2
  int32_t height = 0;               // at least 2
  float scale = 0.0f;               // width / worldSize
};

float snowValueOfByte(uint8_t b);
int32_t surfaceClassOfByte(uint8_t b);

// The bilinear snow value at (x, y) and the surface class of the nearest of the four pixels around it.
// u = x scale and v = H - y scale are split into integer parts (toward zero) and fractions; the integer
// parts are clamped to 0 .. W - 2 and 0 .. H - 2 (the fractions stay); the class is that of the right
// column when the u fraction is above 0.5 and of the lower row when the v fraction is above 0.5.
float snowMapSample(const SnowMapView& map, float x, float y, int32_t* surfaceClass);
