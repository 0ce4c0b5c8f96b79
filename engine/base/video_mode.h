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

// A list grown for more entries: the entries of `list` before its end entry (at most `count`)
// copied into a new zeroed list with room for `room` more, the old list freed (standard allocator).
// `kept` gets the number copied. Null with 153 when there is no memory; the old list then stays.
qvu_VideoMode* qvu_GrowVideoModeList(qvu_VideoMode* list, int32_t count, int32_t room, int32_t* kept);
