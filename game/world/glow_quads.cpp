// The venue's glow quads.
#include "game/world/glow_quads.h"

#include <cmath>

#include "engine/scene/instance.h"
#include "engine/scene/world.h"
#include "game/input/input_hooks.h"
#include "game/shell/engine_setup.h"
#include "game/world/effect_quads.h"
#include "platform/random.h"

GlowQuad gGlowQuads[kMaxGlowQuads];
int16_t gGlowQuadCount = 0;

void resetGlowQuads() {
  // What a venue read before left without a teardown goes now rather than leaking.
  FreeGlowQuads();
  // Zeroed only after the free above, which walks the entries below this count.
  gGlowQuadCount = 0;
  for (GlowQuad& q : gGlowQuads) q.instance = nullptr;
}

void addGlowQuad(int32_t x, int32_t y, int32_t z, int32_t mode, int32_t size, int32_t phaseMs, int32_t onTimeMs,
                 int32_t periodMs, int32_t texture) {
  if (gGlowQuadCount >= kMaxGlowQuads) return;
  GlowQuad& q = gGlowQuads[gGlowQuadCount];
  q = GlowQuad{};
  // In any other state the quad is still counted and its data kept, but its instance stays null
  // and UpdateGlowQuads passes over it.
  if (gGameWorld.state == 34) {
    CreateFacingQuadShape(&q.instance, texture);
    qv_SetInstancePos(q.instance, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    q.pos = q.instance->pos;
  } else {
    q.pos = qv_Pos{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), {0, 0, 0}};
  }
  q.mode = mode;
  q.size = static_cast<float>(size);
  q.time = static_cast<float>(phaseMs) / 1000.0f;
  q.onTime = static_cast<float>(onTimeMs) / 1000.0f;
  q.period = static_cast<float>(periodMs) / 1000.0f;
  q.texture = texture;
  ++gGlowQuadCount;
}

float glowPulse(float t, float onTime) {
  if (!(onTime > 0.0f) || t >= onTime) return 0.0f;
  const float h = t / onTime;
  // With an on-time of 2 s, t = 0.1 gives h = 0.05 and brightness 0.5, t = 0.2 the peak of 1, and
  // t = 1.1 is back at 0.5.
  return h >= 0.1f ? (1.0f - h) / 0.9f : h / 0.1f;
}

void UpdateGlowQuads() {
  // Both draws are made before the loop, whatever the number of quads, so the generator advances
  // equally each frame and all quads share one flicker. Draws of 0 to 32767 give factors from 0.8
  // to 1.
  const float a = static_cast<float>(platform::gameRandom());
  const float b = static_cast<float>(platform::gameRandom());
  const float flicker = b / 32767.0f * 0.2f + 0.8f;
  const float delta = inputRaceFrameDelta();
  for (int32_t i = 0; i < gGlowQuadCount; ++i) {
    GlowQuad& q = gGlowQuads[i];
    if (q.instance == nullptr) continue;
    if (q.mode != 1) {
      placeGlowQuad(q.instance, q.pos, flicker, q.size, 0.0f);
      continue;
    }
    // A pulse without a period or an on-time never lights.
    if (!(q.period > 0.0f) || !(q.onTime > 0.0f)) {
      hideEffectQuad(q.instance);
      continue;
    }
    q.time += delta;
    // The remainder is kept so the rhythm does not drift: 3.2 s in a 3 s period goes on at 0.2.
    if (q.time > q.period) q.time = std::fmod(q.time, q.period);
    const float h = glowPulse(q.time, q.onTime);
    if (q.time >= q.onTime) {
      hideEffectQuad(q.instance);
      continue;
    }
    // The pulse scales size as well as intensity, each with its own random factor.
    placeGlowQuad(q.instance, q.pos, flicker * h, (a / 32767.0f * 0.2f + 0.8f) * q.size * h, 0.0f);
  }
}

// The count stays as it is; the entries are left with null instances, which the update skips.
void FreeGlowQuads() {
  for (int32_t i = 0; i < gGlowQuadCount; ++i) freeEffectInstance(&gGlowQuads[i].instance);
}
