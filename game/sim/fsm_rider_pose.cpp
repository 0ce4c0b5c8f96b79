// FSMRider: the pose of each state (riding grid, stunt tracks, the thrown rider's fall, getting back
// on, celebrating, stumbling), the own view's field of view, the rider model's placement and the
// thrown rider's flight.
#include <algorithm>
#include <cmath>

#include "engine/base/game_clock.h"
#include "game/audio/sound.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/ground_ray.h"
#include "game/sim/physical_object.h"
#include "game/sim/physics_state.h"
#include "game/sim/rider_anim.h"
#include "game/sim/rider_course.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_pose.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "game/world/sled_models.h"

// In degrees and kept between frames, so the eased value carries over from one call to the next.
float gRiderViewFov = 90.0f;

namespace {

// In world units per second squared; stepFlight() takes it from the thrown rider's z velocity.
constexpr float kGravity = 1964.0f;
constexpr SoundId kBackOnSledSound = 86;

// States in which the rider is fixed to the sled and takes its position and angles from it. States
// 6 to 8 are left out because there the rider moves by his own velocity and spin.
bool ridingPlacement(int16_t state) { return (state >= 0 && state <= 5) || (state >= 9 && state <= 11); }

// Turns a local offset into world axes. The copy lets a const orientation be used and leaves the
// caller's object as it was.
Vector3 rotated(const OrientedObject& o, Vector3 v) {
  OrientedObject copy = o;
  copy.toWorld(v);
  return v;
}

}  // namespace

void FSMRider::updateFieldOfView(GameObject* racer) {
  PhysicalObject* body = racerBody(racer);
  if (simOwnViewShown() && racer == gLocalPlayer && body != nullptr) {
    // Acceleration along the sled widens the view and braking narrows it: 2000 gives a target of
    // 100 degrees, -2000 one of 80.
    const float target = 90.0f + 0.005f * body->localAcceleration.y;
    // Closes a share of the gap that grows with the frame time, 1/15 of it in a frame of 1/30 s.
    gRiderViewFov += (target - gRiderViewFov) * gFrameStep * 2.0f;
    gRiderViewFov = std::clamp(gRiderViewFov, 60.0f, 120.0f);
    // The view port wants 65536 units to a full circle, so 90 degrees becomes 16384, the same
    // value the other branch sets directly.
    gGameViewPort.fieldOfView = static_cast<uint16_t>(static_cast<int32_t>(gRiderViewFov * 65536.0f / 360.0f));
  } else {
    gRiderViewFov = 90.0f;
    gGameViewPort.fieldOfView = 16384;
  }
}

// Handles two groups of states. Attached states copy the sled's placement and then pick a riding,
// stunt or key track pose; thrown states move the rider with stepFlight() and pose him as falling.
// Placement runs for undrawn racers too, because the transitions in stepState() read
// riderPosition.
void FSMRider::poseForState(GameObject* racer, float barAngle, float foreAft, float crouch, const Vector3& sledPosition,
                            const OrientedObject& sledOrientation, const qv_Pos* camera) {
  RiderData* rider = racer->rider;
  if (rider == nullptr) return;
  // Read before placeRiderModel(), which may clear drawnThisFrame. The local player is posed even
  // when that flag is 0.
  const bool drawn = racer->drawnThisFrame != 0 || racer == gLocalPlayer;
  const float dt = gFrameStep;
  const float t = timeInState();
  if (ridingPlacement(state)) {
    poseShown = 1;
    // seatOffset is given in the sled's own axes, so it has to be turned with the sled before it
    // is added.
    riderPosition = Vector3::add(sledPosition, rotated(sledOrientation, rider->seatOffset));
    riderAngles.yaw = sledOrientation.yaw;
    riderAngles.pitch = sledOrientation.pitch;
    riderAngles.roll = sledOrientation.roll;
    riderAngles.dirty = 1;
    placeRiderModel(racer, camera);
    // Leans against the bar and the sled's roll: a bar angle of 0.2 with a roll of 0.1 gives
    // -0.75.
    const float target = -3.0f * barAngle - 1.5f * sledOrientation.roll;
    // The lean stays frozen while the stunt is being readied and during the two seconds of the
    // getting-back-on track, neither of which poses from it.
    const bool holdLean = state == 2 || (state == 9 && t <= 2.0f);
    // A frame's share of the way, at most the whole way: longer frames would swing the lean ever wider.
    if (!holdLean) lean += (target - lean) * std::min(dt * 10.0f, 1.0f);
    // A half-second window instead of one exact moment, so that a frame is likely to fall inside
    // it; the playing test keeps the following frames from starting the sound again.
    if (state == 9 && t >= 1.0f && t <= 1.5f && !isSoundPlaying(kBackOnSledSound) && racer == gViewedRacer) {
      playSound(kBackOnSledSound, false, 0.294f, 0);
    }
    // Leaves only after the lean and the sound are handled, so a racer that comes back into sight
    // has a current lean.
    if (!drawn) return;
    switch (state) {
      case 0:
      case 1:
        playRidingPose(lean, foreAft, 2.0f * crouch, rider);
        break;
      case 2: {
        // Fades the riding pose to neutral in the first 0.1 s: at t = 0.05 the weight is 0.5. It
        // scales the target, since the stored lean is held in this state.
        const float w = std::clamp(1.0f - t / 0.1f, 0.0f, 1.0f);
        playRidingPose(target * w, foreAft * w, 2.0f * crouch * w, rider);
        break;
      }
      case 3:
        playStuntPose(currentStunt, t, rider);
        break;
      case 4:
        // Runs the stunt backwards from its end to its start: with a duration of 0.8 s, 0.3 s into
        // the state shows the pose of 0.5 s.
        playStuntPose(currentStunt, stuntDuration(currentStunt) - t, rider);
        break;
      case 5: {
        // The mirror of state 2: the riding pose comes back from neutral within 0.1 s.
        const float w = std::clamp(t / 0.1f, 0.0f, 1.0f);
        playRidingPose(target * w, foreAft * w, 2.0f * crouch * w, rider);
        break;
      }
      case 9:
        if (t <= 2.0f) {
          const RiderPoseTrack track = backOnSledTrack();
          playPoseTrack(track.keys, track.count, t, -1, rider);
        } else {
          // After the two seconds of the track, the bar and crouch input are blended in over one
          // more second.
          const float u = t - 2.0f;
          if (u < 1.0f) {
            lean *= u;
            playRidingPose(lean, foreAft * u, 2.0f * crouch * u, rider);
          } else {
            playRidingPose(lean, foreAft, 2.0f * crouch, rider);
          }
        }
        break;
      case 10:
        // Keeps the riding pose for a second, then starts the track at its time 0. Place 0 is the
        // winner; later places get the finisher's track.
        if (t < 1.0f) {
          playRidingPose(lean, foreAft, 2.0f * crouch, rider);
        } else if (simStandingsPlace(racer) <= 0) {
          const RiderPoseTrack track = winnerTrack();
          playPoseTrack(track.keys, track.count, t - 1.0f, 4, rider);
        } else {
          const RiderPoseTrack track = finisherTrack();
          playPoseTrack(track.keys, track.count, t - 1.0f, 5, rider);
        }
        break;
      case 11: {
        const RiderPoseTrack track = stumbleTrack(pendingStumbleSide);
        playPoseTrack(track.keys, track.count, t, -1, rider);
        break;
      }
      default:
        break;
    }
    return;
  }
  // The thrown rider slows by 5 % a 1/30-s tick besides (1 - dt) a frame: the same per second at any frame rate.
  const float decay = std::pow(0.95f, gFrameFactor) * (1.0f - dt);
  const float sinceCrash = timeSinceCrash();
  switch (state) {
    case 6:
      // The flight step comes before the placement, so the model is shown where the rider is in
      // this frame.
      stepFlight(racer);
      placeRiderModel(racer, camera);
      if (drawn) {
        // Both products of sines and cosines stay within -1 to 1, so adding 1 and halving gives
        // blend weights between 0 and 1 that drift with the time since the crash.
        playFallPose(0.0f, (std::sin(sinceCrash / 1.4f) * std::cos(sinceCrash) + 1.0f) / 2.0f,
                     (std::sin(sinceCrash) * std::sin(sinceCrash / 2.4f) + 1.0f) / 2.0f, rider);
      }
      break;
    case 7: {
      // Only the spin is damped here; the velocity keeps its full value until state 8.
      riderSpin.yaw *= decay;
      riderSpin.pitch *= decay;
      riderSpin.roll *= decay;
      stepFlight(racer);
      placeRiderModel(racer, camera);
      const float height = riderPosition.z - snowSurfaceHeightAt(riderPosition.x, riderPosition.y);
      // The pose time follows the height instead of the clock: 0 at 1000 units above the snow, 2
      // at 500 and 4 on the snow, where state 8 takes over.
      if (drawn) playFallPose((1000.0f - height) / 250.0f, 0.0f, 0.0f, rider);
      break;
    }
    case 8: {
      riderVelocity = Vector3::scale(riderVelocity, decay);
      riderSpin.yaw *= decay;
      riderSpin.pitch *= decay;
      riderSpin.roll *= decay;
      // Pitch and roll shrink towards 0, so the rider comes to lie level, while his yaw is kept.
      riderAngles.pitch *= decay;
      riderAngles.roll *= decay;
      riderAngles.dirty = 1;
      stepFlight(racer);
      // stepFlight() casts its rays without the terrain, so this clamp is what holds him up on the
      // snow against gravity; he may sink in by one unit.
      const float floor = snowSurfaceHeightAt(riderPosition.x, riderPosition.y) - 1.0f;
      if (riderPosition.z < floor) riderPosition.z = floor;
      placeRiderModel(racer, camera);
      if (drawn) {
        // Starts at 4, where the height-driven pose of state 7 ends on the snow, so the fall goes
        // on without a jump.
        playFallPose(t * 1.7f + 4.0f, (std::cos(3.0f * sinceCrash) + 1.0f) / 2.0f,
                     (std::sin(3.0f * sinceCrash) + 1.0f) / 2.0f, rider);
      }
      break;
    }
    default:
      break;
  }
}

// Shows or hides the rider's model and passes his position and angles on to the animated instance.
// Without a racer, rider data or model it does nothing further.
void FSMRider::placeRiderModel(GameObject* racer, const qv_Pos* camera) {
  if (racer == nullptr || racer->rider == nullptr) return;
  RiderData* rider = racer->rider;
  setPartSetFromSession(racer);
  RiderModel* model = rider->riderModel;
  if (model == nullptr) return;
  // Seen from the seat, the rider's own body would block the view, so the model is hidden and the
  // racer marked as not drawn.
  if (simOwnViewShown() && racer == gLocalPlayer && inSeatViewState()) {
    model->setView(5);
    model->setVisible(false);
    racer->drawnThisFrame = 0;
  } else {
    model->setVisible(poseShown != 0);
    model->update(viewerPoseOf(camera), ModelPose{riderPosition, riderAngles});
    // An invisible model normally marks the racer as not drawn; while isInStates6to9() holds, the
    // flag is left alone.
    if (!isInStates6to9() && !model->isVisible()) racer->drawnThisFrame = 0;
  }
  // Reached by the hidden model as well, so the instance keeps following the rider.
  bindRiderInstance(rider);
  anim_AnimatedInstance* animated = model->currentInstance();
  if (animated != nullptr) {
    setInstancePosition(&animated->instance, riderPosition.x, riderPosition.y, riderPosition.z);
    setInstanceAngles(&animated->instance, riderAngles);
  }
}

// One step of free flight: gravity changes the velocity first and the new velocity then moves the
// rider. The old pose is kept so that a hit can put him back in front of the obstacle.
void FSMRider::stepFlight(GameObject* racer) {
  const float dt = gFrameStep;
  const Vector3 oldPosition = riderPosition;
  const OrientedObject oldAngles = riderAngles;
  riderVelocity.z -= kGravity * dt;
  riderPosition = Vector3::add(riderPosition, Vector3::scale(riderVelocity, dt));
  riderAngles.yaw += riderSpin.yaw * dt;
  riderAngles.pitch += riderSpin.pitch * dt;
  riderAngles.roll += riderSpin.roll * dt;
  riderAngles.dirty = 1;
  // Undoes the step and turns the velocity away from the surface. With a unit normal, taking off
  // 1.3 times the inward speed leaves 30 % of it going outwards: -100 along the normal becomes 30.
  // A velocity already pointing away is not changed.
  auto bounce = [&](const Vector3& normal) {
    riderPosition = oldPosition;
    riderAngles = oldAngles;
    riderAngles.dirty = 1;
    const float into = Vector3::dot(normal, riderVelocity);
    if (into < 0.0f) riderVelocity = Vector3::subtract(riderVelocity, Vector3::scale(normal, 1.3f * into));
  };
  Vector3 normal;
  float fraction = 0.0f;
  // Tests the path of the rider's position first. Returning on a hit keeps the head test from
  // bouncing him a second time in the same step.
  if (CastCollisionRay(racer, oldPosition, riderPosition, &normal, 0, &fraction)) {
    bounce(normal);
    return;
  }
  const Vector3 head = racer != nullptr && racer->rider != nullptr ? racer->rider->headPoint : Vector3{};
  // The head moves with the turn as well as the flight, so its start uses the old angles and its
  // end the new ones.
  const Vector3 oldHead = Vector3::add(oldPosition, rotated(oldAngles, head));
  const Vector3 newHead = Vector3::add(riderPosition, rotated(riderAngles, head));
  if (CastCollisionRay(racer, oldHead, newHead, &normal, 0, &fraction)) bounce(normal);
}
