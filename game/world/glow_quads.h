// The venue's own glow quads: up to 100 camera-facing light spots that the level info places (its
// record 11), each flickering (mode 0) or pulsing on a period (mode 1) every race frame, freed at the
// race teardown.
#pragma once

#include <cstdint>

#include "engine/base/pos.h"

struct qv_Instance;

inline constexpr int kMaxGlowQuads = 100;

struct GlowQuad {
  qv_Instance* instance = nullptr;  // null while the game world is not live (the quad is kept, never drawn)
  qv_Pos pos{};
  int32_t mode = 0;      // 0 flicker, 1 pulse
  float size = 0.0f;
  float time = 0.0f;     // mode 1: seconds into the period, starting at the phase
  float period = 0.0f;   // seconds
  float onTime = 0.0f;   // seconds
  int32_t texture = 0;
};

extern GlowQuad gGlowQuads[kMaxGlowQuads];
extern int16_t gGlowQuadCount;

// Frees what is left, then count 0 and no instances.
void resetGlowQuads();
// A quad at (x, y, z); times in milliseconds. Ignored when 100 exist.
void addGlowQuad(int32_t x, int32_t y, int32_t z, int32_t mode, int32_t size, int32_t phaseMs, int32_t onTimeMs,
                 int32_t periodMs, int32_t texture);
// One race frame of every quad (two draws of the game generator).
void UpdateGlowQuads();
// Frees every counted quad's instance and shape.
void FreeGlowQuads();
// The brightness of a mode-1 quad `t` seconds into its period (0 when hidden); the first tenth of the
// on-time fades in, the rest fades out.
float glowPulse(float t, float onTime);
