// TEMPORARY STAND-IN: see glow_quads_standin.h.
#include "game/world/glow_quads_standin.h"

GlowQuad gGlowQuads[kMaxGlowQuads];
int32_t gGlowQuadCount = 0;

// Old entries stay in the table; addGlowQuad overwrites every field when it reuses one.
void resetGlowQuads() { gGlowQuadCount = 0; }

bool addGlowQuad(int32_t x, int32_t y, int32_t z, int32_t mode, int32_t size, int32_t startMs, int32_t shownMs,
                 int32_t periodMs, int32_t texture) {
  // Tested before the count is raised, so the index stays within the table. A refused quad changes
  // nothing.
  if (gGlowQuadCount >= kMaxGlowQuads) return false;
  GlowQuad& q = gGlowQuads[gGlowQuadCount++];
  q.position[0] = static_cast<float>(x);
  q.position[1] = static_cast<float>(y);
  q.position[2] = static_cast<float>(z);
  q.mode = mode;
  q.size = static_cast<float>(size);
  // Divided as floats, so 1500 ms is kept as 1.5 s.
  q.startTime = static_cast<float>(startMs) / 1000.0f;
  q.shownTime = static_cast<float>(shownMs) / 1000.0f;
  q.period = static_cast<float>(periodMs) / 1000.0f;
  q.texture = texture;
  return true;
}
