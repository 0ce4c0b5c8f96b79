// TEMPORARY STAND-IN for the level's glow quads as far as the level info reader fills them: the table
// of at most 100 quads, its reset and addGlowQuad. The effect quads replace this file; until then the
// quads are kept and never drawn.
#pragma once

#include <cstdint>

inline constexpr int kMaxGlowQuads = 100;

struct GlowQuad {
  float position[3];
  int32_t mode;        // 0 flicker, 1 periodic
  float size;
  float startTime;     // seconds
  float shownTime;     // seconds
  float period;        // seconds
  int32_t texture;
};

extern GlowQuad gGlowQuads[kMaxGlowQuads];
extern int32_t gGlowQuadCount;

void resetGlowQuads();
// Appends a quad (times in milliseconds, kept in seconds); false when 100 are there.
bool addGlowQuad(int32_t x, int32_t y, int32_t z, int32_t mode, int32_t size, int32_t startMs, int32_t shownMs,
                 int32_t periodMs, int32_t texture);
