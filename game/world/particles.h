// The particle system: snow spray, smoke, sparks and the like as camera-facing sprites.
//
// A fixed pool of 1000 particles (each with its own one-sprite shape and instance, hidden while unused)
// and a pool of 100 emitters. An emitter is made from one of 22 built-in types, optionally placed and
// optionally following an instance at a local offset; each race frame UpdateAllEmitters ages and moves
// the live particles, fades and resizes them and emits new ones at the emitter's rate, and
// PlaceAllParticleInstances moves the particle instances to their particles. Nothing is allocated
// during a race.
//
// The emitter pool lives for the whole program (the level info reader creates the venue's emitters
// while the venue loads, before the race start builds the particles); releaseParticleEmitters empties
// it. InitParticleSystem builds the particles, removeParticleSystem frees them and every emitter.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

struct qv_Instance;
struct qv_Shape;
struct qv_Dot;

inline constexpr int32_t kParticlePool = 1000;
inline constexpr int32_t kParticleEmitterPool = 100;
inline constexpr int32_t kEmitterTypes = 22;

struct Particle {
  Particle* prev;
  Particle* next;
  float position[3];
  float velocity[3];      // world units per thirtieth of a second
  float life;             // remaining, seconds
  qv_Dot* dots;           // the pool's dot buffer of this particle (one dot and the end marker)
  int32_t* prims;         // the pool's primitive buffer of this particle (eight words)
  qv_Instance* instance;  // owns `shape`
  qv_Shape* shape;
  int32_t texture;        // the texture its material was made for (-1: none yet)
};

struct ParticleEmitter {
  int32_t reserved[2];
  ParticleEmitter* prev;
  ParticleEmitter* next;
  float duration;          // seconds; counts down while above 0
  uint8_t continuous;
  int32_t spriteIndex;     // texture = the first common sprite texture + spriteIndex
  int16_t startSize;
  int16_t endSize;
  int16_t shapeValue16;    // copied into each emitted particle's shape
  int32_t shapeValue32;
  qv_Instance* instance;   // the followed instance, or null
  float position[3];
  uint16_t emissionAngles[3];  // turn the particles' offsets and velocities
  float positionSpread[3];
  float velocity[3];
  float velocitySpread[3];
  float acceleration[3];
  int32_t startAlpha;      // 0 transparent .. 65535 opaque
  int32_t endAlpha;
  float speedFactor;
  float speedFactorSpread;
  Particle* particles;     // live list
  int32_t maxLive;
  int32_t liveCount;
  int32_t rate;            // particles per second
  int32_t rateSpread;
  float lifetime;
  float lifetimeSpread;
  float referenceTime;
  uint8_t hideNearCamera;
  float localOffset[3];    // offset from the followed instance along its own axes
  float previousPosition[3];
  uint16_t previousAngles[3];
  float emissionCarry;     // the fraction of a particle left from the last frame
  int32_t type;            // the type it was created from
};

// Seeds the game generator from the clock service and builds the particles with their shapes and
// instances in gGameWorld (hidden). False on an engine error.
bool InitParticleSystem();
// Releases every emitter and frees the particles, each buffer once. False on an engine error while
// freeing; an engine error already pending ends the program ("remove Particles: STRANGE ERROR !!!").
bool removeParticleSystem();
// True between InitParticleSystem and removeParticleSystem.
bool particleSystemBuilt();

// A new emitter of `type` (0 to 21; a larger type keeps the base settings) at `position` (or at the
// type's offset when null), following `instance` when the type takes one. Null when 100 are active.
ParticleEmitter* CreateEmitter(const Vector3* position, int32_t type, qv_Instance* instance);
ParticleEmitter* CreateEmitter(const Vector3& position, int32_t type, qv_Instance* instance);

// The two per-frame passes, in this order (both answer true).
bool UpdateAllEmitters();
bool PlaceAllParticleInstances();
// One emitter's frame; false when it was released or its followed instance is gone (nothing moved).
bool UpdateEmitter(ParticleEmitter* e);
// Ends emission (null ignored); the emitter goes once its last particle has died.
void StopEmitter(ParticleEmitter* e);
// StopEmitter for every active emitter that follows `instance` (the continuous flag is kept).
void stopEmittersFollowing(qv_Instance* instance);
// Answers true; kept for callers of the older interface.
bool particleSystemReady();

// A float in -1 to 1 from the game generator.
float randomSigned();

// Every emitter back to the free pool, its particles hidden (venue load, tests).
void releaseParticleEmitters();
// Active emitters, oldest first (the level info reader's tests).
int32_t particleEmitterCount();
ParticleEmitter* particleEmitter(int32_t index);
// Live particles over all emitters.
int32_t liveParticleCount();
