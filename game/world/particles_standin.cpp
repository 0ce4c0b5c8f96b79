// TEMPORARY STAND-IN: see particles_standin.h.
#include "game/world/particles_standin.h"

namespace {

ParticleEmitter gEmitterPool[kParticleEmitterPool];
// Both the number of emitters in use and the index of the next free entry: entries 0 to
// gEmittersTaken - 1 are taken.
int32_t gEmittersTaken = 0;

}  // namespace

ParticleEmitter* CreateEmitter(int32_t type) {
  if (gEmittersTaken >= kParticleEmitterPool) return nullptr;
  ParticleEmitter& e = gEmitterPool[gEmittersTaken++];
  // An entry can be taken again after a release, so the old values are wiped before the defaults
  // go in.
  e = ParticleEmitter{};
  e.type = type;
  if (type == 2) {
    e.velocity[2] = 1200.0f;
    e.velocitySpread[0] = 50.0f;
    e.velocitySpread[1] = 50.0f;
    e.velocitySpread[2] = 500.0f;
    e.acceleration[0] = 1.0f;
    e.speedFactor = 0.05f;
    e.speedFactorSpread = 0.02f;
    e.lifetime = 1.5f;
    e.lifetimeSpread = 0.2f;
    e.spriteIndex = 4;
    e.startSize = 200;
    e.endSize = 700;
    e.rate = 60;
    e.rateSpread = 0;
    e.maxLive = 300;
  }
  return &e;
}

void StopEmitter(ParticleEmitter* emitter) {
  if (emitter == nullptr) return;
  // The entry stays taken and still counts towards the pool limit; only releaseParticleEmitters
  // makes entries free again.
  emitter->rate = 0;
  emitter->rateSpread = 0;
}

ParticleEmitter* CreateEmitter(const Vector3& position, int32_t type, qv_Instance* instance) {
  ParticleEmitter* e = CreateEmitter(type);
  if (e == nullptr) return nullptr;
  e->position[0] = position.x;
  e->position[1] = position.y;
  e->position[2] = position.z;
  e->instance = instance;
  return e;
}

// Only the count is reset. Pointers handed out earlier must be dropped, since the next
// CreateEmitter overwrites entry 0.
void releaseParticleEmitters() { gEmittersTaken = 0; }

int32_t particleEmitterCount() { return gEmittersTaken; }

ParticleEmitter* particleEmitter(int32_t index) {
  return index >= 0 && index < gEmittersTaken ? &gEmitterPool[index] : nullptr;
}
