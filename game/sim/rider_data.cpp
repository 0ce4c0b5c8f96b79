/*
 * Builds a racer's sled and rider and takes them down again. CreatePlayerSled makes the record
 * first and hangs it on the racer, because the emitter step reads it back from there, then makes
 * the models, binds the part slots to them, and adds the body, emitters and effect quads. The part
 * slots and riderAnchor only point into instances that the models hold, so they have to be bound
 * again when a model changes its view or instance. freeRiderData destroys the instances of each
 * model before deleting the model itself.
 */
#include "game/sim/rider_data.h"

#include "engine/base/errors.h"
#include "game/racer/game_object.h"
#include "game/racer/level_object.h"
#include "game/racer/session_player.h"
#include "game/settings/sled_model_number.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_anim.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_setup.h"
#include "game/world/collision_hooks.h"
#include "game/world/particles.h"
#include "game/shell/engine_setup.h"
#include "game/world/effect_quads.h"
#include "game/world/sled_models.h"

int32_t& gSledPartSet = gSledModelNumber;

namespace {

constexpr int32_t kSprayEmitterType = 21;
constexpr int32_t kSprayTexture = 38;
constexpr int32_t kHeadlightTexture = 80;
constexpr int32_t kBrakeLightTexture = 60;

// An unbound part slot gives the origin, so an emitter can still be made without a sled model.
Vector3 instancePosition(const qv_Instance* instance) {
  return instance != nullptr ? Vector3{instance->pos.x, instance->pos.y, instance->pos.z} : Vector3{};
}

}  // namespace

// Outside a network game, or for a slot past the session table, the part set stays as it was.
void setPartSetFromSession(const GameObject* racer) {
  if (gNetworkGame != 0 && racer != nullptr && racer->slot < kSessionSlots) {
    gSledPartSet = gSessionPlayers[racer->slot].sledModel + 1;
  }
}

void bindSledPartInstances(RiderData* rider) {
  if (rider == nullptr) return;
  SledBodyModel* model = rider->sledModel;
  qv_Instance* list = model != nullptr ? model->partList(gSledPartSet) : nullptr;
  for (int32_t slot = 0; slot < kRiderPartSlots; ++slot) {
    // The list holds one run of parts per view. With 11 parts per view, view 1 and slot 2 (part 4)
    // give index 1 * 11 + 4 = 15. Without a list the slot is cleared, so no pointer to an earlier
    // model's part stays behind.
    rider->partSlots[slot] =
        list != nullptr ? &list[model->currentView * model->table->partCount() + kPartOfSlot[slot]] : nullptr;
  }
}

void bindRiderInstance(RiderData* rider) {
  if (rider == nullptr) return;
  anim_AnimatedInstance* animated = rider->riderModel != nullptr ? rider->riderModel->currentInstance() : nullptr;
  // This is the address of the live record, not a copy, so it follows the instance's movement but
  // goes stale once another instance becomes the current one.
  rider->riderAnchor = animated != nullptr ? &animated->instance.pos : nullptr;
}

// Needs the part slots bound first, since the two front emitters start at the positions of slots 9
// and 10. If the first emitter cannot be made, the other three stay null, and placeSprayQuads
// takes a null first emitter as a sled without spray.
void createSledEmitters(GameObject* racer) {
  RiderData* rider = racer->rider;
  rider->sprayEmitters[0] = CreateEmitter(instancePosition(rider->partSlots[9]), kSprayEmitterType, &racer->instance);
  if (rider->sprayEmitters[0] == nullptr) return;
  rider->sprayEmitters[1] = CreateEmitter(instancePosition(rider->partSlots[10]), kSprayEmitterType, &racer->instance);
  // With the default rearScale of 6 both rear emitters sit at z = -37.278685.
  const float z = -31.278685f - rider->rearScale;
  rider->sprayEmitters[2] = CreateEmitter(Vector3{0.0f, -83.0f, z}, kSprayEmitterType, &racer->instance);
  rider->sprayEmitters[3] = CreateEmitter(Vector3{0.0f, -125.031815f, z}, kSprayEmitterType, &racer->instance);
  // Only the rear pair has its emission angles zeroed; the front pair keeps those CreateEmitter
  // gave it.
  for (int32_t i = 2; i < kSprayEmitters; ++i) {
    ParticleEmitter* e = rider->sprayEmitters[i];
    if (e == nullptr) continue;
    e->emissionAngles[0] = e->emissionAngles[1] = e->emissionAngles[2] = 0.0f;
  }
}

void CreatePlayerSled(GameObject* racer, int32_t sledKind, int32_t riderKind, Skins*, qv_World* world) {
  if (racer == nullptr) return;
  if (world == nullptr) world = &gGameWorld;
  RiderData* rider = new RiderData;
  racer->rider = rider;
  rider->stateMachine = new FSMRider;
  rider->stateMachine->owner = racer;
  rider->riderModel = createRiderModel(&gRiderViewTable, gRiderAnimDb, riderKind, world);
  bindRiderInstance(rider);
  // Has to come before bindSledPartInstances, which uses gSledPartSet to choose the part list.
  setPartSetFromSession(racer);
  rider->sledModel = createSledBodyModel(&gSledViewTable, sledKind, world);
  bindSledPartInstances(rider);
  CreateSledBody(racer);
  createSledEmitters(racer);
  // The lights stand in the sled's own world: the display sled's are taken out of the menu scene's world
  // when the sled is made again, whatever became of the race's world meanwhile.
  SledLightQuads* quads = new SledLightQuads;
  racer->lightQuads = quads;
  quads->world = world;
  CreateBeamQuadShape(&quads->sprayQuadA, kSprayTexture, world);
  CreateBeamQuadShape(&quads->sprayQuadB, kSprayTexture, world);
  CreateFacingQuadShape(&quads->headlightLeft, kHeadlightTexture, world);
  CreateFacingQuadShape(&quads->headlightRight, kHeadlightTexture, world);
  CreateFacingQuadShape(&quads->brakeLight, kBrakeLightTexture, world);
}

void destroyRiderModel(RiderModel* model) {
  if (model == nullptr) return;
  model->destroyInstances();
  // Naming the base class makes its own destroyInstances run as well, whichever version the call
  // above reached.
  model->SledBodyModel::destroyInstances();
}

void freeRiderData(GameObject* racer) {
  if (racer == nullptr) return;
  // The physics go first and also when there is no RiderData, while the record and its models
  // still exist.
  DestroyPlayerPhysics(racer);
  RiderData* rider = racer->rider;
  if (rider != nullptr) {
    destroyRiderModel(rider->riderModel);
    delete rider->riderModel;
    rider->riderModel = nullptr;
    if (rider->sledModel != nullptr) rider->sledModel->destroyInstances();
    delete rider->sledModel;
    rider->sledModel = nullptr;
    delete rider->stateMachine;
    rider->stateMachine = nullptr;
  }
  if (racer->lightQuads != nullptr) {
    SledLightQuads* q = racer->lightQuads;
    for (qv_Instance** quad : {&q->sprayQuadA, &q->sprayQuadB, &q->headlightLeft, &q->headlightRight, &q->brakeLight}) {
      // Each quad is released from the world stored beside it, so the caller need not know which
      // world the sled was built in.
      freeEffectInstance(quad, q->world);
    }
    delete q;
    racer->lightQuads = nullptr;
  }
  delete rider;
  racer->rider = nullptr;
}

void TagPlayerPartInstances(GameObject* racer, ObjectRegistryEntry* entry) {
  if (racer == nullptr) return;
  // The entry's address travels as a plain integer; the entry must outlive the tags or be replaced
  // by another call.
  const intptr_t value = reinterpret_cast<intptr_t>(entry);
  // The racer's own (hidden) instance carries the entry too.
  racer->instance.clientRef = value;
  if (racer->rider == nullptr) return;
  if (racer->rider->sledModel != nullptr) racer->rider->sledModel->setOwnerTag(value);
  if (racer->rider->riderModel != nullptr) racer->rider->riderModel->setOwnerTag(value);
}
