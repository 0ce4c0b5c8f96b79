// A video mode: one entry of a resolution list (ended by an entry of width 0) and the record the
// video driver switch starts a driver with.
#pragma once

#include <cstdint>

constexpr int qvu_kDriverNameSize = 128;

struct qvu_VideoMode {
  int16_t width;   // pixels; 0 ends a list
  int16_t height;
  int16_t depth;   // bits per pixel: 8, 16 or 32
  int16_t driver;  // 1 software, 2 Glide, 4 OpenGL, 8 Direct3D (the renderer kinds)
  char driverName[qvu_kDriverNameSize];
  uint8_t exclusive;  // full screen
  uint8_t offscreen;  // the driver draws into a back buffer
  uint8_t option;     // read by the software layer
  int32_t optionA;
  int32_t optionB;
  int32_t maxTextureWidth;
  int32_t maxTextureHeight;
  int32_t textureUnits;
};
