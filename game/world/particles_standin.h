// TEMPORARY STAND-IN for the particle system's emitters as far as the level info reader creates and
// sets them: a pool of 100 emitters, CreateEmitter of type 2 with that type's defaults, and the release
// of every emitter. The particle system replaces this file; until then no particle is ever emitted or
// drawn.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

struct qv_Instance;

inline constexpr int kParticleEmitterPool = 100;

struct ParticleEmitter {
  int32_t type;
  float position[3];
  float positionSpread[3];
  float velocity[3];
  float velocitySpread[3];
  float acceleration[3];
  float speedFactor;
  float speedFactorSpread;
  float lifetime;
  float lifetimeSpread;
  int32_t spriteIndex;
  int16_t startSize;
  int16_t endSize;
  int32_t rate;
  int32_t rateSpread;
  int32_t maxLive;
  qv_Instance* instance;     // the instance the emitter follows (its position is then in its frame)
  float emissionAngles[3];
  int32_t startAlpha;        // 0 to 65535
};

// A new emitter of the type from the pool (type 2 takes its defaults, other types are all zero but
// their type); none when the pool is used up.
ParticleEmitter* CreateEmitter(int32_t type);
// The same at a position, following the instance when one is given (the sled's spray, type 21).
ParticleEmitter* CreateEmitter(const Vector3& position, int32_t type, qv_Instance* instance);
// The emitter stops emitting (its rate becomes 0); null is ignored.
void StopEmitter(ParticleEmitter* emitter);
// Every emitter back to the pool (the race teardown).
void releaseParticleEmitters();
// Emitters taken from the pool, in order of creation.
int32_t particleEmitterCount();
ParticleEmitter* particleEmitter(int32_t index);
