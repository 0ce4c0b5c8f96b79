// TEMPORARY STAND-IN: see race_parts_standin.h.
#include "game/race/race_parts_standin.h"

#include "game/racer/game_object.h"

int32_t (*gStuntScoreStandIn)(const GameObject* racer) = nullptr;

void localRacerHalfSecondTick(GameObject*) {}
void updateObjectSpeed(GameObject*) {}
void TagPlayerPartInstances(GameObject* racer, ObjectRegistryEntry* entry) {
  if (racer != nullptr) racer->instance.clientRef = reinterpret_cast<intptr_t>(entry);
}
int32_t riderStuntScore(const GameObject* racer) {
  return gStuntScoreStandIn != nullptr ? gStuntScoreStandIn(racer) : 0;
}

#include "game/audio/sound_race.h"
#include "game/sim/physical_object.h"
#include "game/world/terrain.h"
#include "engine/base/game_clock.h"

namespace {

constexpr float kSledClearance = 40.0f;

class StandInSledBody : public PhysicalObject {
 public:
  StandInSledBody() : PhysicalObject(250.0f, Vector3{100000.0f, 80000.0f, 120000.0f}, 0, 8) {}
  void spareHook(int32_t) override {}
  void computeForces(float) override { force = Vector3::add(force, Vector3{0.0f, 0.0f, -981.0f * mass}); }
  void preStep() override {}
  void postStep() override {
    const float ground = terrainHeightUnder(position) + kSledClearance;
    if (position.z < ground) {
      position.z = ground;
      if (velocity.z < 0.0f) velocity.z = 0.0f;
      publishPose();
    }
  }
  void collideSubStep(float, bool, bool) override {}
  void setCollisionResponse() override {}
  void handleImpact(PhysicalObject*, int32_t, const Vector3&, float, float, const Vector3&, bool) override {}
};

}  // namespace

void CreatePlayerSled(GameObject* racer) {
  if (racer == nullptr) return;
  auto* body = new StandInSledBody;
  body->setOwner(racer);
  body->setStepLength(0.01f);
  body->setSubStepLength(0.001f);
  body->setMaxSteps(1);
  body->setMaxSubSteps(4);
  body->maxAngularSpeed = 62.831898f;
  racer->body = body;
  racer->sim.collisionsOn = 0;
}

void DestroyPlayerSled(GameObject* racer) {
  if (racer == nullptr) return;
  delete static_cast<PhysicalObject*>(racer->body);
  racer->body = nullptr;
}

void placeSledOnStartLine(GameObject* racer, float x, float y, uint16_t heading, float lift) {
  if (racer == nullptr || racer->body == nullptr) return;
  auto* body = static_cast<PhysicalObject*>(racer->body);
  BodyState state;
  state.position = Vector3{x, y, 0.0f};
  state.position.z = terrainHeightUnder(state.position) + kSledClearance + lift;
  state.orientation.yaw = static_cast<float>(heading) * 6.2831853f / 65536.0f;
  state.orientation.dirty = 1;
  body->clearForces();
  body->setState(state);
  racer->sim.targetPosition = state.position;
}

int32_t gRiderPoseUpdates[8] = {};

void standInCopyHandlingProfile(GameObject*, int32_t) {}
void standInTickRacerFrameCounters() {}
void updateStartCountdown() { playStartCountdown(gGameClock); }
void standInSprayDetail() {}
void updateSledLightSprites(GameObject*) {}
void updateRiderPose(GameObject* racer, float) {
  if (racer != nullptr && racer->slot < 8) ++gRiderPoseUpdates[racer->slot];
}
