/*
 * Looks after a racer's ball fields and rolls a ball. initBallObject must run before
 * updateNearbyObjectsOld can do anything, since it allocates the list that the update fills and
 * destroyBallObject frees. The load and speed factors are worked out afresh from the carried
 * chain, so after a change to the chain they are stale until their update is called again. The
 * roll works on a ball state alone and takes its time step from gFrameStep.
 */
#include "game/sim/ball_objects.h"

#include <algorithm>
#include <new>

#include "engine/base/game_hooks.h"
#include "engine/base/oriented_object.h"
#include "game/racer/bit_stream.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/sim/angles.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_geometry.h"
#include "game/world/collision_hooks.h"
#include "game/world/collision_mesh.h"
#include "game/world/terrain.h"
#include "game/world/world_hooks.h"

namespace {

// The box reaches 400 units each way but is rebuilt after 320, so unless the list is full, a
// standing object within 80 units of the racer is still listed just before a rebuild.
constexpr float kRebuildDistance = 320.0f;
constexpr float kAreaHalf = 400.0f;
constexpr uint32_t kSkipFlag = 8;

void postRacerEvent(GameObject* racer, uint8_t payload) {
  if (racer == nullptr) return;
  if (gNetworkGame != 0 && racer != gLocalPlayer) return;
  GameEvent* event = worldAllocGameEvent();
  if (event == nullptr) return;  // the pool is exhausted: the event is dropped
  initGameEvent(event);
  event->kind = 0;
  event->source = gLocalPlayer != nullptr ? gLocalPlayer->slot : kNoEventSource;
  event->target = racer->slot;
  event->extra = payload;
  // The clock goes out in tenths with the rest cut off: a sum of 12.34 is sent as 123.
  if (payload == 2) event->value1 = static_cast<int32_t>((gHostClockOffset + simFrameTime()) * 10.0f);
  worldPostGameEvent(event);
}

void addNearby(RacerArmsBlock& arms, CollisionObject* object, GameObject* other) {
  if (arms.nearbyObjectCount >= kNearbyObjectCapacity) return;
  arms.nearbyObjects[arms.nearbyObjectCount++] = NearbyObject{object, other};
}

}  // namespace

void initBallObject(GameObject* racer) {
  if (racer == nullptr) return;
  RacerArmsBlock& arms = racer->arms;
  arms.ballCounter = -1;
  arms.loadFactor = 1.0f;
  arms.ballHeld = 0;
  arms.ballThrown = 0;
  // Frees the list of an earlier call, so on entry the pointer must be null or own such a list.
  delete[] arms.nearbyObjects;
  arms.nearbyObjects = new (std::nothrow) NearbyObject[kNearbyObjectCapacity];
  arms.nearbyObjectCount = 0;
  // Makes the first update build the list however little the racer has moved from nearbyBuiltAt,
  // which is not set here.
  arms.nearbyRebuild = 1;
  if (arms.nearbyObjects == nullptr) FatalClientError("Ball uncreate!");
}

void destroyBallObject(GameObject* racer) {
  if (racer == nullptr) return;
  delete[] racer->arms.nearbyObjects;
  racer->arms.nearbyObjects = nullptr;
  racer->arms.nearbyObjectCount = 0;
  if (gErrorCode != 0) FatalClientError("Ball uncreate!");
}

void postRacerEventKind1(GameObject* racer) { postRacerEvent(racer, 1); }
void postRacerEventKind2(GameObject* racer) { postRacerEvent(racer, 2); }

void updateBallLoad(GameObject* racer) {
  if (racer == nullptr) return;
  RacerArmsBlock& arms = racer->arms;
  float load = 1.0f;
  for (const CarriedBall* ball = arms.carried; ball != nullptr; ball = ball->next) {
    // Weights 0.6 and 2.0 add 0.1 and 8.0, for a load of 9.1 without carrying flags.
    load += ball->weight > 1.1f ? 4.0f * ball->weight : ball->weight / 6.0f;
  }
  for (uint8_t flag : arms.carrying) load += flag != 0 ? 15.0f : 0.0f;
  arms.loadFactor = arms.dropAll != 0 ? 1.0f : load;
}

void updateBallSpeedFactor(GameObject* racer) {
  if (racer == nullptr) return;
  float heavy = 0.0f;
  for (const CarriedBall* ball = racer->arms.carried; ball != nullptr; ball = ball->next) {
    // The limit is 1.2 here but 1.1 for the load, so a ball of 1.15 adds 4.6 to the load and
    // leaves the speed factor alone.
    if (ball->weight > 1.2f) heavy += ball->weight;
  }
  racer->arms.speedFactor = std::max(0.0f, 1.0f - 0.1f * heavy);
}

void updateNearbyObjectsOld(GameObject* racer) {
  if (racer == nullptr || racer->arms.nearbyObjects == nullptr) return;
  RacerArmsBlock& arms = racer->arms;
  const Vector3 at = racer->sim.bodyPosition;
  const Vector3 moved = Vector3::subtract(at, arms.nearbyBuiltAt);
  if (arms.nearbyRebuild == 0 && moved.length() <= kRebuildDistance) return;
  arms.nearbyRebuild = 0;
  arms.nearbyBuiltAt = at;
  arms.nearbyObjectCount = 0;
  const float area[6] = {at.x + kAreaHalf, at.x - kAreaHalf, at.y + kAreaHalf,
                         at.y - kAreaHalf, at.z + kAreaHalf, at.z - kAreaHalf};
  for (CollisionObject* object = gCollisionObjects; object != nullptr; object = object->next) {
    if (object->owner != nullptr || (object->classFlags & kSkipFlag) != 0) continue;
    if (coBoxesOverlap(object->nodeBounds, area)) addNearby(arms, object, nullptr);
  }
  // Racers are added last, so they are the ones left out when collision objects have filled the
  // list.
  for (GameObject* other = gPlayerList; other != nullptr; other = other->next) {
    if (other != racer && coBoxesOverlap(other->hullBox, area)) addNearby(arms, nullptr, other);
  }
}

uint32_t readThreeBits(BitStream* stream) {
  uint32_t value = 0;
  BitStreamRead(3, &value, stream);
  return value;
}

void rollBall(BallState* ball, bool inContact, const Vector3& contactForce, const Vector3& /*contactOffset*/) {
  if (ball == nullptr) return;
  const float dt = gFrameStep;
  if (!inContact) {
    // At a step of 0.1 the spin keeps 0.92 of itself; from 1.25 up it stops, and the max keeps it
    // from reversing.
    ball->spin = Vector3::scale(ball->spin, std::max(0.0f, 1.0f - 0.8f * dt));
  } else {
    // Contact replaces the old spin outright. With radius 1, a force of 0.2 along one of the
    // ball's axes gives -10.4, which the clamp below cuts to -6.28319.
    Vector3 spin = Vector3::scale(contactForce, ball->radius * -52.0f);
    OrientedObject frame;
    frame.setAngles(ball->angles.x, ball->angles.y, ball->angles.z);
    frame.toLocal(spin);
    ball->spin = spin;
  }
  ball->spin.x = std::clamp(ball->spin.x, -kBallSpinLimit, kBallSpinLimit);
  ball->spin.y = std::clamp(ball->spin.y, -kBallSpinLimit, kBallSpinLimit);
  ball->spin.z = std::clamp(ball->spin.z, -kBallSpinLimit, kBallSpinLimit);
  ball->angles.x = wrapHalfTurnRadians(ball->angles.x + ball->spin.x * dt);
  ball->angles.y = wrapHalfTurnRadians(ball->angles.y + ball->spin.y * dt);
  ball->angles.z = wrapHalfTurnRadians(ball->angles.z + ball->spin.z * dt);
}

void ballNoop1(GameObject*) {}
void ballNoop2(GameObject*) {}
void ballNoop3(GameObject*) {}
void ballNoop4(GameObject*) {}
int32_t ballIdentity(int32_t value) { return value; }
bool ballTerrainTriangle(const Vector3& point, Vector3 corners[3]) { return terrainTriangleUnder(point, corners); }
