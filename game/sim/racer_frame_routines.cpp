#include "game/sim/racer_frame_routines.h"

#include <cmath>
#include <cstring>

#include "engine/base/game_clock.h"
#include "engine/base/pos.h"
#include "engine/scene/shape_ops.h"
#include "game/audio/sound_race.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/world/terrain.h"

namespace {

float blockCoordinate(const int32_t block[5], int i) {
  float value;
  std::memcpy(&value, &block[i], sizeof value);
  return value;
}

}  // namespace

void updateObjectSpeed(GameObject* object) {
  if (object == nullptr) return;
  const float f = gFrameFactor / 30.0f;
  if (!(f > 0.0f)) {
    object->speed = 0.0f;
    return;
  }
  const float dx = blockCoordinate(object->positionAfterStep, 0) - blockCoordinate(object->positionBeforeStep, 0);
  const float dy = blockCoordinate(object->positionAfterStep, 1) - blockCoordinate(object->positionBeforeStep, 1);
  const float dz = blockCoordinate(object->positionAfterStep, 2) - blockCoordinate(object->positionBeforeStep, 2);
  object->speed = std::sqrt(dx * dx + dy * dy + dz * dz) / f;
}

void localRacerHalfSecondTick(GameObject* racer) {
  if (racer == nullptr || racer != gLocalPlayer) return;
  if (racer->crashing != 0 || racer->heldAtStart != 0 || simRaceOver() || racer->controls.fire == 0) return;
  const float now = simFrameTime();
  if (now > racer->nextTickTime) racer->nextTickTime = now + 0.5f;
}

void beginRacerDeath(GameObject* racer, float time) {
  if (racer == nullptr) return;
  racer->crashing = 0;
  racer->crashed = 0;
  simStartPlayerDeath(racer, time);
  if (racer == gLocalPlayer && gCameraState != kCameraStateProducer) {
    gCameraState = 0;
    gCameraProc = placeRiderViewCamera;
  }
  racer->deathTimer = 0.0f;
}

void updateStartCountdown() { playStartCountdown(gGameClock); }

namespace {
constexpr float kRiderEyeClearance = 40.0f;  // the least height of the rider's own eye above the ground
}  // namespace

void placeRiderViewCamera() {
  GameObject* racer = gLocalPlayer;
  if (racer == nullptr) return;
  racer->viewFlags = static_cast<uint8_t>(racer->viewFlags & ~1u);
  const RiderData* rider = racer->rider;
  if (rider == nullptr || rider->riderAnchor == nullptr) return;
  // The eye sits at the rider's head (the model's origin is under the seat, below the snow line) moved by the
  // camera offset, both along the rider model's own axes.
  qv_Pos camera = *rider->riderAnchor;
  qv_MovePosRelative(&camera, rider->headPoint.x + rider->cameraOffset.x, rider->headPoint.y + rider->cameraOffset.y,
                     rider->headPoint.z + rider->cameraOffset.z);
  // A crashed rider tumbles, and his head can end up at or under the snow: an eye on the surface sees
  // one magnified texel of snow over the lower half of the view, an eye under it sees only sky (the
  // ground shows no back faces). The eye stays a little above the ground.
  const float floor = terrainHeightUnder(Vector3{camera.x, camera.y, camera.z}) + kRiderEyeClearance;
  if (camera.z < floor) camera.z = floor;
  gGameViewPort.camera = camera;
}
