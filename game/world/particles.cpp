// The particle system's pools, emitters and per-frame passes.
#include "game/world/particles.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/base/driver_procs.h"
#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/mesh_records.h"
#include "engine/base/prefs.h"
#include "engine/data/material_table.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "game/input/input_hooks.h"
#include "game/shell/engine_setup.h"
#include "game/world/particle_types.h"
#include "game/world/texture_loader.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {

// The layout is set by buildParticleShape: primitive type, a word that styleParticle sets to 1,
// material with transparency, two sizes, a zero and the two end markers.
constexpr int32_t kPrimWords = 8;
constexpr int32_t kParticleMaterial = 14;

// Emitters: a fixed pool for the whole program.
ParticleEmitter gEmitters[kParticleEmitterPool];
// An emitter record is in either the free or the active list, both linked in two directions
// through the same next and prev fields.
ParticleEmitter* gFreeEmitters = nullptr;
ParticleEmitter* gActiveEmitters = nullptr;
int32_t gActiveEmitterCount = 0;
bool gEmitterPoolLinked = false;

// Particles: built by InitParticleSystem.
Particle* gParticles = nullptr;
qv_Dot* gParticleDots = nullptr;
int32_t* gParticlePrims = nullptr;
qv_Shape* gParticleShapes = nullptr;
qv_Instance* gParticleInstances = nullptr;
// Particles not in use. A live particle hangs in its emitter's own list instead.
Particle* gFreeParticles = nullptr;
int32_t gLiveParticles = 0;

// Runs once and is called by each entry point that may come first, so emitters can be created or
// released before InitParticleSystem. Linking from the last record down makes record 0 the first
// one handed out.
void linkEmitterPool() {
  if (gEmitterPoolLinked) return;
  gFreeEmitters = nullptr;
  for (int32_t i = kParticleEmitterPool - 1; i >= 0; --i) {
    gEmitters[i] = ParticleEmitter{};
    gEmitters[i].next = gFreeEmitters;
    if (gFreeEmitters != nullptr) gFreeEmitters->prev = &gEmitters[i];
    gFreeEmitters = &gEmitters[i];
  }
  gActiveEmitters = nullptr;
  gActiveEmitterCount = 0;
  gEmitterPoolLinked = true;
}

void showInstance(qv_Instance* instance, bool shown) {
  instance->flags = static_cast<uint8_t>(shown ? (instance->flags | kInstanceActive) : (instance->flags & ~kInstanceActive));
}

// The engine's random range for a spread: -(n - 1) .. n - 1 for n = s truncated; 0 for n = 0.
float spread(float s) {
  const int32_t n = static_cast<int32_t>(s);
  return n == 0 ? 0.0f : static_cast<float>(qv_CallRandomProc(n));
}

// Whether a sprite's texture is loaded (a missing picture must not raise an engine error mid-race).
bool spriteTextureReady(int32_t texture) {
  // The range is checked first, so the number is valid by the time it is narrowed to 16 bits and
  // looked up.
  return texture >= 0 && texture < qv_GetTextureCount() && qv_IsTextureActive(static_cast<int16_t>(texture));
}

// The growth and fade step of a particle with `life` left: follows the emitter's lifetime, not the
// particle's own. A lifetime of 0 or less counts as fully grown.
float growth(const ParticleEmitter* e, float life) {
  if (!(e->lifetime > 0.0f)) return 1.0f;
  // A particle may live longer than the emitter's lifetime, and then k starts below 0: lifetime 2
  // with life 3 gives -0.5, so sizes 100 to 200 start at 50.
  const float k = (e->lifetime - life) / e->lifetime;
  return k > 1.0f ? 1.0f : k;
}

// Material, transparency and size of the particle's sprite for growth step k.
void styleParticle(Particle* p, const ParticleEmitter* e, float k) {
  float alpha = static_cast<float>(e->startAlpha) + static_cast<float>(e->endAlpha - e->startAlpha) * k;
  // A negative growth step can push alpha above 65535, so it is limited before the conversion.
  int32_t a = alpha >= 65535.0f ? 65535 : static_cast<int32_t>(alpha);
  if (a < 0) a = 0;
  int32_t* w = p->shape->prims;
  const int32_t texture = gHighestCommonTextureId + e->spriteIndex;
  // The material is looked up just when the texture changes. The number is recorded even for a
  // missing picture, so the lookup is not repeated at each update.
  if (texture != p->texture) {
    // A picture that is missing keeps the material the particle had.
    if (spriteTextureReady(texture)) {
      // The software renderer draws a sprite from a sprite texture only; a particle picture given by
      // its texture number (the snow spray's) is an ordinary texture: it becomes a sprite without key.
      if (qv_AppPrefs.rendererKind == qv_kRendererSoftware && gTextureTab[texture].sprite == 0) {
        qv_MakeSpriteTexture(static_cast<int16_t>(texture));
      }
      const int32_t material = qv_InsertCompositeMaterial(w[2] & kPrimMaterialMask, static_cast<int16_t>(texture));
      if (material >= 0) w[2] = material & kPrimMaterialMask;
    }
    p->texture = texture;
  }
  // The top byte holds transparency, the reverse of alpha: 65535 gives 0 and 0 gives 255. The
  // shift is done unsigned because values of 128 and more reach the sign bit.
  w[2] = (w[2] & kPrimMaterialMask) | static_cast<int32_t>(static_cast<uint32_t>(255 - a / 256) << 24);
  w[1] = 1;
  const float size = static_cast<float>(e->startSize) + static_cast<float>(e->endSize - e->startSize) * k;
  // The size words hold floats in an integer array, so they are written through a float pointer.
  float* sizes = reinterpret_cast<float*>(&w[3]);
  sizes[0] = size;
  sizes[1] = size;
}

// Moves a particle from its emitter's list to the head of the free list. The emitter passed must
// be the one that owns it, since its list head and live count are changed.
void freeParticle(Particle* p, ParticleEmitter* e) {
  if (p->prev != nullptr) p->prev->next = p->next;
  else e->particles = p->next;
  if (p->next != nullptr) p->next->prev = p->prev;
  p->prev = nullptr;
  p->next = gFreeParticles;
  if (gFreeParticles != nullptr) gFreeParticles->prev = p;
  gFreeParticles = p;
  showInstance(p->instance, false);
  --e->liveCount;
  --gLiveParticles;
}

// Takes a particle from the free list and starts it at the emitter's position; age is how long ago
// within this frame it was born. With the pool empty or the emitter at its limit, the particle is
// dropped silently.
void emitParticle(ParticleEmitter* e, float age) {
  if (gFreeParticles == nullptr || e->liveCount >= e->maxLive) return;
  Particle* p = gFreeParticles;
  gFreeParticles = p->next;
  if (gFreeParticles != nullptr) gFreeParticles->prev = nullptr;
  p->prev = nullptr;
  p->next = e->particles;
  if (e->particles != nullptr) e->particles->prev = p;
  e->particles = p;

  // The offset is turned by the emission angles, so the box in which particles start turns with
  // the followed instance.
  float offset[3] = {spread(e->positionSpread[0]), spread(e->positionSpread[1]), spread(e->positionSpread[2])};
  qv_RotateVectorByAngles(e->emissionAngles[0], e->emissionAngles[1], e->emissionAngles[2], offset);
  for (int i = 0; i < 3; ++i) p->position[i] = e->position[i] + offset[i];
  // One factor serves all three axes, so it changes the speed but not the direction. For 0.2 with
  // spread 0.05 it lies between about 0.15 and 0.25.
  const float w = randomSigned() * e->speedFactorSpread + e->speedFactor;
  for (int i = 0; i < 3; ++i) p->velocity[i] = (spread(e->velocitySpread[i]) + e->velocity[i]) * w;
  qv_RotateVectorByAngles(e->emissionAngles[0], e->emissionAngles[1], e->emissionAngles[2], p->velocity);
  p->life = randomSigned() * e->lifetimeSpread + e->lifetime - age;
  // Keeps the life above zero, so even a particle older than its lifetime is shown until the next
  // update removes it.
  if (p->life < 0.0001f) p->life = 0.0001f;
  styleParticle(p, e, growth(e, p->life));
  // Raises the particle by half its start size.
  if (e->hideNearCamera) p->position[2] += static_cast<float>(e->startSize) / 2.0f;
  p->shape->depthMode = e->shapeValue16;
  p->shape->depthValue = e->shapeValue32;
  showInstance(p->instance, true);
  ++e->liveCount;
  ++gLiveParticles;
}

void updateParticle(Particle* p, ParticleEmitter* e, float delta, float ticks) {
  // The life is reduced first, so an expired particle goes back to the pool without being moved or
  // styled again.
  p->life -= delta;
  if (!(p->life > 0.0f)) {
    freeParticle(p, e);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    // The position uses the velocity from before this step's acceleration: at 60 with acceleration
    // -4, one tick moves 60 and leaves 56. Acceleration is not turned by the emission angles, so
    // it acts along world axes.
    p->position[i] += p->velocity[i] * ticks;
    p->velocity[i] += e->acceleration[i] * ticks;
  }
  const float k = growth(e, p->life);
  styleParticle(p, e, k);
  // Must follow styleParticle, which writes the size read here: a particle of size 100 is hidden
  // while it is nearer than 150 to the camera.
  if (e->hideNearCamera) {
    const qv_Pos& eye = gGameViewPort.camera;
    const float dx = p->position[0] - eye.x, dy = p->position[1] - eye.y, dz = p->position[2] - eye.z;
    const float size = reinterpret_cast<const float*>(&p->shape->prims[3])[0];
    showInstance(p->instance, std::sqrt(dx * dx + dy * dy + dz * dz) >= 1.5f * size);
  }
}

// Returns the emitter's particles to their pool before the record itself is recycled, so the live
// count stays right and no particle is left without an owner.
void releaseEmitter(ParticleEmitter* e) {
  while (e->particles != nullptr) freeParticle(e->particles, e);
  if (e->prev != nullptr) e->prev->next = e->next;
  else gActiveEmitters = e->next;
  if (e->next != nullptr) e->next->prev = e->prev;
  e->prev = nullptr;
  e->next = gFreeEmitters;
  if (gFreeEmitters != nullptr) gFreeEmitters->prev = e;
  gFreeEmitters = e;
  --gActiveEmitterCount;
}

// Type 0's settings and an empty emitter (the sizes of the record's last use are kept).
void resetEmitter(ParticleEmitter* e) {
  // Clears what applyEmitterType does not set, then uses type 0 as the base, so a later type
  // number out of range leaves a valid, silent emitter.
  e->reserved[0] = e->reserved[1] = 0;
  e->shapeValue16 = 0;
  e->shapeValue32 = 0;
  for (uint16_t& a : e->emissionAngles) a = 0;
  applyEmitterType(e, 0);
  e->instance = nullptr;
  e->particles = nullptr;
  e->liveCount = 0;
  // A starting carry above 1 lets low rates emit at once: with rate 1 and a step of 0.033 s the
  // first sum is 1.043, which gives one particle and leaves 0.043.
  e->emissionCarry = 1.01f;
  e->type = 0;
}

bool freeParticlePools();

// Builds the particle's sprite in the order the engine needs: shape set up and created, then the
// instance that points to it, then the attachment to the world. After a failure the caller undoes
// the whole pool.
bool buildParticleShape(Particle* p) {
  qv_Instance* instance = p->instance;
  qv_Shape* shape = p->shape;
  qv_InitShape(shape);
  if (gErrorCode != 0) {
    qv_ClientCodeError("Could not init sprite shape.");
    return false;
  }
  p->dots[0] = qv_Dot{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  p->dots[1] = qv_Dot{kDotEndMarkerX, 0.0f, 0.0f, 0.0f, 0.0f};
  int32_t* w = p->prims;
  w[0] = qv_Sprite;
  w[1] = 0;
  const int32_t texture = gHighestCommonTextureId + 1;
  const int32_t material =
      spriteTextureReady(texture) ? qv_InsertCompositeMaterial(kParticleMaterial, static_cast<int16_t>(texture)) : -1;
  // Without a loaded picture the plain base material stands in until styleParticle finds a
  // texture.
  w[2] = material >= 0 ? material : kParticleMaterial;
  // A starting value; styleParticle sets the real size when the particle is emitted.
  const float size = 512.0f;
  static_assert(sizeof(float) == sizeof(int32_t));
  reinterpret_cast<float*>(&w[3])[0] = size;
  reinterpret_cast<float*>(&w[4])[0] = size;
  w[5] = 0;
  w[6] = kPrimListEnd;
  w[7] = kPrimStreamEnd;
  shape->dots = p->dots;
  shape->prims = p->prims;
  shape->flags = static_cast<uint8_t>((shape->flags | kShapeCull) & ~(kShapeSmooth | kShapeExplodable));
  qv_InitInstance(instance);
  // Instances stay attached for as long as the pool exists but start inactive, so emitting and
  // freeing a particle just switches a flag.
  instance->flags = static_cast<uint8_t>((instance->flags | kInstanceDisplaceable | kInstanceRotatable) & ~kInstanceActive);
  if (!qv_NewShapeExt(shape)) {
    qv_ClientCodeError("Could not new particle sprite shape.");
    return false;
  }
  instance->shape = shape;
  qv_NewInstance(instance);
  qv_AttachInstanceToWorld(&gGameWorld, instance);
  if (gErrorCode != 0) {
    qv_ClientCodeError("Could not attach particle sprite shape to world.");
    return false;
  }
  // Matches no real texture number, so the first styleParticle call looks up the material.
  p->texture = -1;
  return true;
}

}  // namespace

// A draw of 0 gives -1, 16383 gives 0 and 32767 gives just over 1.
float randomSigned() { return static_cast<float>(platform::gameRandom() - 16383) / 16383.0f; }

bool particleSystemBuilt() { return gParticles != nullptr; }

bool particleSystemReady() { return true; }

bool InitParticleSystem() {
  // Seeds again at each call, even when the pools already exist and the function returns early
  // below.
  platform::gameSeedRandom(platform::clockTicks());
  linkEmitterPool();
  if (gParticles != nullptr) return true;
  gParticles = new (std::nothrow) Particle[kParticlePool]();
  gParticleDots = static_cast<qv_Dot*>(std::calloc(2 * kParticlePool, sizeof(qv_Dot)));
  gParticlePrims = static_cast<int32_t*>(std::calloc(kPrimWords * kParticlePool, sizeof(int32_t)));
  gParticleShapes = new (std::nothrow) qv_Shape[kParticlePool]();
  gParticleInstances = new (std::nothrow) qv_Instance[kParticlePool]();
  // The allocations are checked together; freeParticlePools accepts any mix of null and valid
  // pointers.
  if (gParticles == nullptr || gParticleDots == nullptr || gParticlePrims == nullptr || gParticleShapes == nullptr ||
      gParticleInstances == nullptr) {
    qv_ClientCodeError("AddParticleSpriteShape: Out of Memory at new sprite shape");
  }
  // The test is on the global error code, so an error still pending from before the call also ends
  // the set-up here.
  if (gErrorCode != 0) {
    freeParticlePools();
    return false;
  }
  gFreeParticles = nullptr;
  gLiveParticles = 0;
  for (int32_t i = kParticlePool - 1; i >= 0; --i) {
    Particle* p = &gParticles[i];
    // Particle i owns dots 2i and 2i + 1 and words 8i to 8i + 7; particle 3, for instance, has
    // words 24 to 31.
    p->dots = &gParticleDots[2 * i];
    p->prims = &gParticlePrims[kPrimWords * i];
    p->shape = &gParticleShapes[i];
    p->instance = &gParticleInstances[i];
    p->next = gFreeParticles;
    if (gFreeParticles != nullptr) gFreeParticles->prev = p;
    gFreeParticles = p;
  }
  for (int32_t i = 0; i < kParticlePool; ++i) {
    if (buildParticleShape(&gParticles[i])) continue;
    // Undo what was built, keeping the error for the caller.
    const int16_t code = gErrorCode;
    // freeParticlePools checks the error code after each detach, so an error left standing would
    // be reported as a failed detach.
    qv_ClearError();
    freeParticlePools();
    gErrorCode = code;
    return false;
  }
  return true;
}

bool removeParticleSystem() {
  if (gErrorCode != 0 && gParticles != nullptr) FatalClientError("remove Particles: STRANGE ERROR !!!");
  // Must come before the pools are freed, because releasing an emitter hides the instances of its
  // particles and relinks them.
  releaseParticleEmitters();
  return freeParticlePools();
}

namespace {

// Also works on a half-built pool, since the state of each instance and shape shows how far it
// got. Emitter lists are not touched, so no emitter may still hold particles when this runs.
bool freeParticlePools() {
  bool ok = true;
  if (gParticles != nullptr && gParticleShapes != nullptr && gParticleInstances != nullptr) {
    for (int32_t i = 0; i < kParticlePool; ++i) {
      qv_Instance* instance = &gParticleInstances[i];
      qv_Shape* shape = &gParticleShapes[i];
      if (instance->state == kInstanceAttached) {
        qv_DetachInstanceFromWorld(&gGameWorld, instance);
        if (gErrorCode != 0) {
          qv_ClientCodeError("qv_DetachShapeFromWorld err for particle sprite");
          ok = false;
        }
      }
      // The state is read again here because the detach above may have changed it. The instance is
      // released before the shape it points to.
      if (instance->state == kInstanceCreated) qv_ReleaseInstance(instance);
      if (shape->state == kShapeCreated) {
        // The engine made its own copies of the dots and primitives; the release frees those, the
        // pool's buffers go below, once.
        if (!qv_ReleaseShape(shape)) {
          qv_ClientCodeError("qv_ReleaseShape err for particle sprite");
          ok = false;
        }
      }
    }
  }
  std::free(gParticleDots);
  std::free(gParticlePrims);
  delete[] gParticleShapes;
  delete[] gParticleInstances;
  delete[] gParticles;
  gParticleDots = nullptr;
  gParticlePrims = nullptr;
  gParticleShapes = nullptr;
  gParticleInstances = nullptr;
  gParticles = nullptr;
  gFreeParticles = nullptr;
  gLiveParticles = 0;
  return ok;
}

}  // namespace

// Takes a record from the free list and puts it at the head of the active one. With all emitters
// in use it returns null and no running emitter is replaced, so callers must expect null.
ParticleEmitter* CreateEmitter(const Vector3* position, int32_t type, qv_Instance* instance) {
  linkEmitterPool();
  if (gFreeEmitters == nullptr || gActiveEmitterCount >= kParticleEmitterPool) return nullptr;
  ParticleEmitter* e = gFreeEmitters;
  gFreeEmitters = e->next;
  if (gFreeEmitters != nullptr) gFreeEmitters->prev = nullptr;
  e->prev = nullptr;
  e->next = gActiveEmitters;
  if (gActiveEmitters != nullptr) gActiveEmitters->prev = e;
  gActiveEmitters = e;
  resetEmitter(e);
  // The instance is kept just for types that follow one; for the others the argument is ignored.
  if (applyEmitterType(e, type)) e->instance = instance;
  e->type = type;
  if (e->referenceTime == -1.0f) e->referenceTime = e->lifetime;
  // At this point the position still holds the type's offset, such as (0, -200, 0). It must be
  // saved before the world position overwrites it, because UpdateEmitter applies it to the
  // followed instance.
  for (int i = 0; i < 3; ++i) e->localOffset[i] = e->position[i];
  if (position != nullptr) {
    e->position[0] = position->x;
    e->position[1] = position->y;
    e->position[2] = position->z;
  }
  for (int i = 0; i < 3; ++i) {
    e->emissionAngles[i] = 0;
    // Equal old and new positions keep a reused record from drawing a trail from where it was last
    // used.
    e->previousPosition[i] = e->position[i];
    e->previousAngles[i] = 0;
  }
  ++gActiveEmitterCount;
  return e;
}

ParticleEmitter* CreateEmitter(const Vector3& position, int32_t type, qv_Instance* instance) {
  return CreateEmitter(&position, type, instance);
}

// Advances one emitter: countdown, following, old particles, then new ones, so a new particle is
// not moved in the step that creates it. Returns false when the emitter was released or its
// instance is no longer usable.
bool UpdateEmitter(ParticleEmitter* e) {
  const float delta = inputRaceFrameDelta();
  // Velocities and accelerations are given per 1/30 second, while lives and durations are in
  // seconds.
  const float ticks = delta * 30.0f;
  if (e->duration > 0.0f) e->duration -= delta;
  // An expired emitter stays until its last particle has died.
  if (e->duration < 0.0f && e->liveCount == 0) {
    releaseEmitter(e);
    return false;
  }
  if (e->instance != nullptr) {
    const qv_Instance* followed = e->instance;
    // With the instance gone, the step ends before particles are aged or moved.
    if (followed->state != kInstanceAttached && followed->state != kInstanceCreated) return false;
    // The old position is kept as the start of the path along which this step's particles are
    // spread.
    for (int i = 0; i < 3; ++i) {
      e->previousPosition[i] = e->position[i];
      e->previousAngles[i] = e->emissionAngles[i];
    }
    qv_Pos pos = followed->pos;
    // Works on a copy, so the followed instance itself does not move.
    qv_MovePosRelative(&pos, e->localOffset[0], e->localOffset[1], e->localOffset[2]);
    e->position[0] = pos.x;
    e->position[1] = pos.y;
    e->position[2] = pos.z;
    for (int i = 0; i < 3; ++i) e->emissionAngles[i] = pos.angles[i];
  }
  for (Particle* p = e->particles; p != nullptr;) {
    // Read before the update, which may free the particle and link it into the free list.
    Particle* next = p->next;
    updateParticle(p, e, delta, ticks);
    p = next;
  }
  if (e->duration > 0.0f || e->continuous) {
    // The fraction is carried over so that the average rate does not depend on the frame rate:
    // rate 100 for 0.033 s plus a carry of 0.5 is 3.8, which gives 3 particles and leaves 0.8.
    const float f = (randomSigned() * static_cast<float>(e->rateSpread) + static_cast<float>(e->rate)) * delta + e->emissionCarry;
    const int32_t n = static_cast<int32_t>(f);
    e->emissionCarry = f - static_cast<float>(n);
    if (n > 0) {
      if (e->instance == nullptr) {
        for (int32_t k = 0; k < n; ++k) emitParticle(e, 0.0f);
      } else {
        float now[3] = {e->position[0], e->position[1], e->position[2]};
        // Spreads the births over the path since the last step, so a fast instance leaves no gaps.
        // With n = 4 the particles start at 1/4, 1/2, 3/4 and the whole of the way, with ages from
        // delta down to delta / 4.
        for (int32_t k = 1; k <= n; ++k) {
          const float t = static_cast<float>(k) / static_cast<float>(n);
          for (int i = 0; i < 3; ++i) e->position[i] = e->previousPosition[i] + (now[i] - e->previousPosition[i]) * t;
          emitParticle(e, static_cast<float>(n - k + 1) * delta / static_cast<float>(n));
        }
        // emitParticle reads the emitter's position, so the loop changed it; the true one is put
        // back here.
        for (int i = 0; i < 3; ++i) e->position[i] = now[i];
      }
    }
  }
  return true;
}

bool UpdateAllEmitters() {
  for (ParticleEmitter* e = gActiveEmitters; e != nullptr;) {
    // Read first, because an emitter released in the update moves to the free list.
    ParticleEmitter* next = e->next;
    UpdateEmitter(e);
    e = next;
  }
  return true;
}

// Updates change just the particles' own positions; this pass hands them to the engine's
// instances, so it has to run after UpdateAllEmitters for a frame to show them.
bool PlaceAllParticleInstances() {
  for (ParticleEmitter* e = gActiveEmitters; e != nullptr; e = e->next) {
    for (Particle* p = e->particles; p != nullptr; p = p->next) {
      qv_SetInstancePos(p->instance, p->position[0], p->position[1], p->position[2]);
    }
  }
  return true;
}

// Frees nothing itself: the negative duration lets UpdateEmitter release the record once its
// particles have died. The pointer must not be used after that.
void StopEmitter(ParticleEmitter* e) {
  if (e == nullptr) return;
  e->instance = nullptr;
  e->continuous = 0;
  e->duration = -1.0f;
}

// Has to run before the instance's memory goes away, because UpdateEmitter reads the state and
// position of the instance it follows.
void stopEmittersFollowing(qv_Instance* instance) {
  for (ParticleEmitter* e = gActiveEmitters; e != nullptr; e = e->next) {
    if (e->instance != instance) continue;
    e->instance = nullptr;
    e->duration = -1.0f;
  }
}

void releaseParticleEmitters() {
  // Lets the function be called before any emitter was ever made; the loop then finds an empty
  // list.
  linkEmitterPool();
  while (gActiveEmitters != nullptr) releaseEmitter(gActiveEmitters);
}

int32_t particleEmitterCount() { return gActiveEmitterCount; }

ParticleEmitter* particleEmitter(int32_t index) {
  if (index < 0 || index >= gActiveEmitterCount) return nullptr;
  // The list is newest first but index 0 means the oldest: with 5 active, index 0 is 4 steps from
  // the head. Indexes shift when an older emitter is released.
  int32_t fromNewest = gActiveEmitterCount - 1 - index;
  ParticleEmitter* e = gActiveEmitters;
  while (e != nullptr && fromNewest-- > 0) e = e->next;
  return e;
}

int32_t liveParticleCount() { return gLiveParticles; }
