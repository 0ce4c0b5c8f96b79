// The emitter types' table and its application.
#include "game/world/particle_types.h"

#include "game/world/particles.h"
#include "game/world/texture_loader.h"

namespace {

// The table rows fill these fields by position, so a field moved or inserted here shifts the
// values of every row and of both macros.
struct EmitterType {
  bool followsInstance;
  // In seconds. UpdateEmitter counts down a positive value; 0 means no countdown, so such a type
  // emits just while the continuous flag is set. Type 0 has neither and emits nothing by itself.
  float duration;
  uint8_t continuous;
  // Counted from gHighestCommonTextureId, which styleParticle adds to get the texture number.
  int32_t sprite;
  // When false, the emitter keeps the sizes it already had.
  bool setsSizes;
  int16_t startSize, endSize;
  float position[3];
  float positionSpread[3];
  float velocity[3];
  float velocitySpread[3];
  float acceleration[3];
  // Scales the whole velocity. The result is a distance per 1/30 second: 300 with factor 0.2 moves
  // 60 per tick.
  float speedFactor, speedFactorSpread;
  int32_t maxLive;
  // Particles per second, varied by up to about the spread in either direction at each update.
  int32_t rate, rateSpread;
  float lifetime, lifetimeSpread;
  uint8_t hideNearCamera;
};

// Sprite kDirectTexture76 names texture 76 itself rather than a common sprite.
constexpr int32_t kDirectTexture76 = -1;

// Rows that differ in nothing but the sprite.
#define SMOKE8(sprite) \
  {false, 0.5f, 0, sprite, true, 100, 200, {0, 0, 0}, {50, 50, 50}, {0, 0, 300}, {100, 100, 100}, {0, 0, -4}, 0.2f, 0.05f, 200, 100, 5, 2.0f, 1.0f, 0}
// Here y is the offset from the followed instance, in that instance's own axes.
#define EXHAUST1(sprite, y) \
  {true, 0.0f, 1, sprite, true, 100, 200, {0, y, 0}, {0, 0, 0}, {0, -50, 0}, {0, 50, 0}, {0, 0, 0}, 0.01f, 0.0f, 300, 100, 0, 0.5f, 0.2f, 0}

// The position in this list is the type number that callers pass, so rows must keep their order. A
// row too few would compile and leave a zeroed type at the end.
const EmitterType kTypes[kEmitterTypes] = {
    {true, 0.0f, 0, 1, false, 0, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.05f, 0.01f, 1000, 100, 15, 0.7f, 0.3f, 0},
    EXHAUST1(71, -200),
    {true, 0.0f, 1, 4, true, 200, 700, {0, 0, 0}, {100, 100, 10}, {0, 0, 1200}, {50, 50, 500}, {1, 0, 0}, 0.05f, 0.02f, 300, 60, 0, 1.5f, 0.2f, 0},
    {true, 0.5f, 0, 5, true, 500, 1000, {0, 0, 0}, {10, 10, 10}, {0, 0, 200}, {50, 50, 200}, {0, 0, 0}, 0.0f, 0.0f, 100, 1, 3, 0.75f, 0.2f, 0},
    {true, 0.1f, 0, 1, true, 512, 2048, {0, 0, 0}, {30, 30, 30}, {0, 0, 200}, {30, 30, 30}, {0, 0, 0}, 0.05f, 0.05f, 1, 1, 0, 0.5f, 0.2f, 0},
    {true, 0.1f, 0, 1, true, 512, 2048, {0, 0, 0}, {50, 50, 50}, {0, 0, 0}, {150, 150, 150}, {0, 0, -2}, 0.05f, 0.05f, 40, 30, 0, 1.0f, 0.2f, 0},
    {false, 0.5f, 0, 2, true, 1512, 4048, {0, 0, 0}, {50, 50, 50}, {0, 0, 125}, {50, 50, 50}, {0, 0, -4}, 0.2f, 0.05f, 200, 40, 5, 3.0f, 1.0f, 0},
    {false, 0.5f, 0, 4, true, 25, 25, {0, 0, 0}, {50, 50, 50}, {0, 0, 500}, {200, 200, 200}, {0, 0, -2}, 0.2f, 0.05f, 200, 100, 5, 2.0f, 1.0f, 0},
    SMOKE8(71),
    SMOKE8(68),
    SMOKE8(69),
    SMOKE8(70),
    SMOKE8(72),
    {true, 0.0f, 1, 2, true, 100, 500, {0, -236, 0}, {50, 50, 50}, {0, -1, 0}, {50, 50, 50}, {0, 0, 0}, 0.01f, 0.0f, 300, 1, 0, 0.4f, 0.1f, 0},
    {true, 0.0f, 1, 73, true, 50, 80, {0, -200, 0}, {0, 0, 0}, {0, -50, 0}, {5, 5, 5}, {0, 0, 0}, 0.01f, 0.0f, 300, 300, 0, 0.05f, 0.005f, 0},
    EXHAUST1(69, -200),
    {true, 0.0f, 1, 1, true, 800, 2000, {0, 0, 0}, {100, 100, 10}, {0, 0, 1200}, {50, 50, 500}, {1, 0, 0}, 0.03f, 0.01f, 300, 30, 0, 2.05f, 0.5f, 0},
    EXHAUST1(68, -200),
    EXHAUST1(70, 0),
    EXHAUST1(72, -200),
    {false, 0.5f, 0, 70, true, 200, 400, {0, 0, 0}, {300, 300, 300}, {0, 0, 0}, {100, 100, 100}, {0, 0, -1}, 0.2f, 0.05f, 30, 20, 5, 2.0f, 0.2f, 0},
    {true, 0.0f, 1, kDirectTexture76, true, 10, 100, {0, 0, 0}, {0, 0, 0}, {0, -0.21f, 0.81f}, {0, 0, 0}, {0, 0, -1.5f}, 8.0f, 0.0f, 300, 0, 0, 0.7f, 0.0f, 1},
};

#undef SMOKE8
#undef EXHAUST1

void copy3(float* to, const float* from) {
  for (int i = 0; i < 3; ++i) to[i] = from[i];
}

}  // namespace

bool applyEmitterType(ParticleEmitter* e, int32_t type) {
  if (type < 0 || type >= kEmitterTypes) return false;
  const EmitterType& t = kTypes[type];
  e->duration = t.duration;
  e->continuous = t.continuous;
  // styleParticle adds gHighestCommonTextureId again, so it is subtracted here: with a value of 50
  // the index is 26, and 50 + 26 gives texture 76.
  e->spriteIndex = t.sprite == kDirectTexture76 ? 76 - gHighestCommonTextureId : t.sprite;
  if (t.setsSizes) {
    e->startSize = t.startSize;
    e->endSize = t.endSize;
  }
  copy3(e->position, t.position);
  copy3(e->positionSpread, t.positionSpread);
  copy3(e->velocity, t.velocity);
  copy3(e->velocitySpread, t.velocitySpread);
  copy3(e->acceleration, t.acceleration);
  e->speedFactor = t.speedFactor;
  e->speedFactorSpread = t.speedFactorSpread;
  e->maxLive = t.maxLive;
  e->rate = t.rate;
  e->rateSpread = t.rateSpread;
  e->lifetime = t.lifetime;
  e->lifetimeSpread = t.lifetimeSpread;
  // Marks the time as not set; CreateEmitter replaces -1 with the lifetime.
  e->referenceTime = -1.0f;
  e->hideNearCamera = t.hideNearCamera;
  // Type 3 starts partly transparent: 49152 / 256 is 192, which styleParticle writes as
  // transparency 63. The others start at 65535, written as 0.
  e->startAlpha = type == 3 ? 49152 : 65535;
  e->endAlpha = 0;
  return t.followsInstance;
}
