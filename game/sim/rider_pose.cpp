/*
 * Places a racer's sled parts, rider and effect quads in the world from one sled position and
 * orientation. updateRiderPose limits the suspension inputs, steps the rider's state machine, lets
 * the sled model choose its view and then builds outwards: sled, side parts, front parts, spray.
 * updateRiderPoseWithoutStep feeds the same routine stored or zero inputs. updateSledLightSprites
 * works separately, from the racer's stored pose, controls and the camera. Offsets are given in
 * the frame of the part they hang on, with +y forward, and turned makes them world offsets.
 */
#include "game/sim/rider_pose.h"

#include <algorithm>
#include <cmath>

#include "engine/base/clamped_ratio.h"
#include "engine/scene/instance.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/shell/engine_setup.h"
#include "game/sim/angles.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/physical_object.h"
#include "game/sim/physics_state.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/world/effect_quads.h"
#include "game/world/sled_models.h"
#include "game/world/track_marks.h"
#include "platform/random.h"

namespace {

// Works on a copy of the orientation because the one passed in is const; v comes by value and is
// turned in place.
Vector3 turned(const OrientedObject& o, Vector3 v) {
  OrientedObject copy = o;
  copy.toWorld(v);
  return v;
}

void place(qv_Instance* instance, const Vector3& position, const OrientedObject& angles) {
  // Part slots are null when the sled model has no part list, so a missing part is passed over
  // here.
  if (instance == nullptr) return;
  setInstancePosition(instance, position.x, position.y, position.z);
  setInstanceAngles(instance, angles);
}

// Faces along `forward` (world) with the given roll, the angles wrapped.
OrientedObject facing(const Vector3& forward, float roll) {
  OrientedObject o;
  o.setFromPoints(0.0f, 0.0f, 0.0f, forward.x, forward.y, forward.z);
  // Two points fix only a direction, so the roll has to be put in separately.
  o.roll = roll;
  o.dirty = 1;
  o.wrap();
  return o;
}

// The sled's forward axis pitched by `tilt`, with the sled's roll.
OrientedObject tiltedPart(const OrientedObject& sled, float tilt) {
  // Tilt 0 gives the sled's own forward axis, and a positive tilt lifts the front of the part.
  return facing(turned(sled, Vector3{0.0f, std::cos(tilt), std::sin(tilt)}), sled.roll);
}

// The forward axis turned by (front yaw, front pitch, 0) and then by the side part's orientation.
OrientedObject frontPart(const OrientedObject& side, float frontYaw, float frontPitch) {
  OrientedObject steer;
  steer.setAngles(frontYaw, frontPitch, 0.0f);
  // The order matters: steering is applied within the side part's frame, so a tilted side part
  // carries the steered front part with it.
  return facing(turned(side, turned(steer, Vector3{0.0f, 1.0f, 0.0f})), side.roll);
}

// The spray's width at its base (it widens with the camera's distance).
constexpr float kSprayBaseWidth = 20.0f;

qv_Pos posOf(const Vector3& v) {
  qv_Pos p{};
  p.x = v.x;
  p.y = v.y;
  p.z = v.z;
  return p;
}

bool ownViewFor(const GameObject* racer) { return simOwnViewShown() && racer == gLocalPlayer; }

void placeSprayQuads(GameObject* racer, const Vector3& fl, const Vector3& fr, const OrientedObject& left,
                     const OrientedObject& right) {
  RiderData* rider = racer->rider;
  SledLightQuads* quads = racer->lightQuads;
  if (rider->sprayEmitters[0] == nullptr || quads == nullptr) return;
  auto hide = [&] {
    hideEffectQuad(quads->sprayQuadA);
    hideEffectQuad(quads->sprayQuadB);
  };
  const PhysicalObject* body = racerBody(racer);
  // The quads keep their last placement until told otherwise, so each reason not to draw spray has
  // to hide them.
  if (body == nullptr || racer->sim.trackContact == 0 || ownViewFor(racer) || racer->drawnThisFrame == 0 ||
      racer->sprayOff != 0) {
    hide();
    return;
  }
  // The rise grows with forward speed: 800 gives 5, and from 4000 on it stays at 25.
  const float s = std::min(25.0f, 0.00625f * body->localVelocity.y);
  const Vector3 baseL = Vector3::add(fl, turned(left, Vector3{0.0f, -28.0f, -5.0f}));
  const Vector3 baseR = Vector3::add(fr, turned(right, Vector3{0.0f, -28.0f, -5.0f}));
  // The trail runs against the velocity: at a forward speed of 1000 the top lies 40 units behind
  // the base. Both quads use the right part's orientation here, which keeps their trails parallel.
  const Vector3 d = turned(right, Vector3{-0.01f * body->localVelocity.x, -0.04f * body->localVelocity.y, 0.0f});
  const Vector3 lift{0.0f, 0.0f, s};
  const Vector3 topL = Vector3::add(Vector3::add(baseL, d), lift);
  const Vector3 topR = Vector3::add(Vector3::add(baseR, d), lift);
  // Below a speed of 640 the rise is under 4, and the alpha input is held at 4.
  const float alphaInput = std::clamp(s, 4.0f, 25.0f);
  PlaceRacerBeamQuad(quads->sprayQuadA, posOf(baseL), posOf(topL), 0, 0, 0, alphaInput, kSprayBaseWidth);
  PlaceRacerBeamQuad(quads->sprayQuadB, posOf(baseR), posOf(topR), 0, 0, 0, alphaInput, kSprayBaseWidth);
}

}  // namespace

uint16_t engineAngle(float radians) { return static_cast<uint16_t>(radiansToAngle16(radians)); }

void setInstancePosition(qv_Instance* instance, float x, float y, float z) { qv_SetInstancePos(instance, x, y, z); }

void setInstanceAngles(qv_Instance* instance, const OrientedObject& angles) {
  qv_SetInstanceRot(instance, engineAngle(angles.yaw), engineAngle(angles.pitch), engineAngle(angles.roll));
}

void updateRiderPose(GameObject* racer, float rearTravel, float tiltA, float tiltB, float, float riderBarAngle,
                     float foreAft, float crouchSource, float frontYaw, float leftFrontPitch, float rightFrontPitch,
                     const Vector3& sledPosition, const OrientedObject& sledOrientation, const qv_Pos* camera) {
  if (racer == nullptr || racer->rider == nullptr) return;
  RiderData* rider = racer->rider;
  // gSledPartSet is one variable shared by all racers, so in a network game it must be set to this
  // racer's sled before the slots are bound again further down.
  setPartSetFromSession(racer);
  rider->rearTravel = std::clamp(rearTravel, -40.0f, 70.0f);
  rider->tiltA = std::clamp(tiltA, -0.22f, 0.22f);
  rider->tiltB = std::clamp(tiltB, -0.22f, 0.22f);
  // With the default trackOffset.z of -11.2124, a crouchSource of 0 aims at about 0.21 and one of
  // 10.2124 at exactly 1.
  const float crouchTarget = (crouchSource + rider->trackOffset.z + 14.0f) / 13.0f;
  const float k = 0.1f;
  // Moves towards the target by a share that depends on the frame time, so crouch carries over
  // from frame to frame and does not simply follow the input.
  rider->crouch += (crouchTarget - rider->crouch) * ClampedRatio(&k, gFrameStep);

  FSMRider* machine = rider->stateMachine;
  if (machine != nullptr) {
    // Runs before the sled is shown or hidden, because inSeatViewState and poseShown are read
    // below and should reflect this frame.
    machine->update(racer, riderBarAngle, foreAft, rider->crouch, sledPosition, sledOrientation, camera);
  }

  SledBodyModel* sled = rider->sledModel;
  // Without a sled model the rider has still been stepped and posed; only the parts and the spray
  // are left out.
  if (sled == nullptr) return;
  sled->setViewer(1.0f, 0.0f);
  if (ownViewFor(racer) && machine != nullptr && machine->inSeatViewState()) {
    sled->setVisible(true);
    // In the local player's seat view the view is fixed at 6 instead of being chosen from the
    // camera.
    sled->setView(6);
  } else {
    sled->setVisible(machine == nullptr || machine->poseShown != 0);
    sled->update(viewerPoseOf(camera), ModelPose{sledPosition, sledOrientation});
  }

  // The view may just have changed, and the slot pointers depend on it; without binding again, the
  // parts of the former view would be moved.
  bindSledPartInstances(rider);
  qv_Instance** slots = rider->partSlots;
  const OrientedObject& sledAngles = sledOrientation;
  place(slots[7], Vector3::add(sledPosition, turned(sledAngles, Vector3{0.0f, -136.89f, 15.28f})), sledAngles);
  place(slots[0], sledPosition, sledAngles);
  place(slots[1], sledPosition, sledAngles);
  // A copy, so that the travel is added afresh each frame and does not pile up in trackOffset. A
  // travel of 70 puts the belt at z = 58.7876.
  Vector3 belt = rider->trackOffset;
  belt.z += rider->rearTravel;
  place(slots[8], Vector3::add(sledPosition, turned(sledAngles, belt)), sledAngles);
  animateTrackBelt(racer);

  const Vector3 leftSide = Vector3::add(sledPosition, turned(sledAngles, rider->sidePointLeft));
  const Vector3 rightSide = Vector3::add(sledPosition, turned(sledAngles, rider->sidePointRight));
  const OrientedObject a = tiltedPart(sledAngles, rider->tiltA);
  const OrientedObject b = tiltedPart(sledAngles, rider->tiltB);
  place(slots[4], leftSide, a);
  place(slots[5], rightSide, b);
  place(slots[6], Vector3::add(sledPosition, turned(sledAngles, rider->barPoint)), tiltedPart(sledAngles, 0.0f));

  // The front points are offsets from the side parts and turn with their tilt: on a level sled, a
  // tilt of 0.22 lifts the 88.89 units of forward reach by about 19.4.
  const Vector3 fl = Vector3::add(leftSide, turned(a, rider->frontPointLeftA));
  const Vector3 fr = Vector3::add(rightSide, turned(b, rider->frontPointRightA));
  const OrientedObject left = frontPart(a, frontYaw, leftFrontPitch);
  const OrientedObject right = frontPart(b, frontYaw, rightFrontPitch);
  place(slots[9], fl, left);
  place(slots[2], fl, left);
  place(slots[10], fr, right);
  place(slots[3], fr, right);

  placeSprayQuads(racer, fl, fr, left, right);

  // Repeated on every call, since slot 8 may now point at another view's instance with a child of
  // its own.
  qv_Instance* sub = slots[8] != nullptr ? slots[8]->firstChild : nullptr;
  if (sub != nullptr) {
    sub->flags = static_cast<uint8_t>(sub->flags & ~0x02);
    sub->frame = 300.0f;
  }
}

ModelPose viewerPoseOf(const qv_Pos* camera) {
  ModelPose viewer;
  // Without a camera the viewer is a default ModelPose.
  if (camera == nullptr) return viewer;
  viewer.position = Vector3{camera->x, camera->y, camera->z};
  viewer.orientation.setAngles(angle16ToRadians(camera->angles[0]), angle16ToRadians(camera->angles[1]),
                               angle16ToRadians(camera->angles[2]));
  return viewer;
}

void updateRiderPoseWithoutStep(GameObject* racer, bool paused) {
  if (racer == nullptr || racer->rider == nullptr) return;
  const qv_Pos* camera = &gGameViewPort.camera;
  // updateRiderPose reads the frame time from the global gFrameStep, so it is set to 0 for this
  // one call and must be put back afterwards, or whatever else reads it would stand still too.
  if (paused) {
    const float step = gFrameStep;
    gFrameStep = 0.0f;
    const float* v = racer->storedValues;
    // The three stored values go in as foreAft, left front pitch and right front pitch; the other
    // inputs are zero.
    updateRiderPose(racer, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, v[0], 0.0f, 0.0f, v[1], v[2], racer->storedPosition,
                    racer->storedOrientation, camera);
    gFrameStep = step;
    return;
  }
  // Here the frame time is left alone, so the crouch and the rider's state machine go on running
  // before the start.
  PhysicalObject* body = racerBody(racer);
  if (body == nullptr) return;
  updateRiderPose(racer, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, body->position, body->orientation(),
                  camera);
}

void updateSledLightSprites(GameObject* racer, const qv_Pos* camera) {
  if (racer == nullptr || racer->lightQuads == nullptr) return;
  // Returns without hiding anything, so the quads stay as they last were.
  if ((gReplayPlaying != 0 && racer->inReplay == 0) || gRacePreStart != 0) return;
  SledLightQuads* quads = racer->lightQuads;
  OrientedObject o = racer->storedOrientation;
  const Vector3& p = racer->storedPosition;
  if (racer->controls.brake != 0) {
    // A random value from 0 to 32767 gives 0.8 to 1.0, so the light's width varies between 14.4
    // and 18.
    const float flicker = 0.8f + 0.2f * static_cast<float>(platform::gameRandom()) / 32767.0f;
    PlaceRacerGlowQuad(quads->brakeLight, posOf(Vector3::add(p, turned(o, Vector3{0.0f, -142.0f, 10.0f}))), 0, 0, 0,
                       1.0f, 0, 18.0f * flicker, 15.0f * flicker);
  } else {
    hideEffectQuad(quads->brakeLight);
  }
  // Comes after the brake light, which is therefore still updated in the own view; only the
  // headlights are hidden.
  if (ownViewFor(racer)) {
    hideEffectQuad(quads->headlightLeft);
    hideEffectQuad(quads->headlightRight);
    return;
  }
  float strength = 1.0f;
  if (camera != nullptr) {
    // The point midway between the two lamps, so one angle and one strength serve both.
    const Vector3 lamp = Vector3::add(p, turned(o, Vector3{0.0f, 40.0f, 48.0f}));
    Vector3 toCamera{camera->x - lamp.x, camera->y - lamp.y, camera->z - lamp.z};
    o.toLocal(toCamera);
    // The camera's angle off the sled's forward axis, 0 when it is straight ahead; fabs makes left
    // and right alike.
    const float alpha = std::fabs(std::atan2(-toCamera.x, toCamera.y));
    if (alpha > 2.35619f) {
      strength = 0.0f;
    } else if (alpha >= 0.7854f) {
      // Full strength up to 45 degrees, none beyond 135, and a smooth fall between: at 90 degrees
      // f is 0.5 and the strength 0.75. Without a camera it stays 1.
      const float f = (alpha - 0.7854f) / 1.5708f;
      strength = 1.0f - f * f;
    }
  }
  PlaceRacerGlowQuad(quads->headlightLeft, posOf(Vector3::add(p, turned(o, Vector3{-8.0f, 40.0f, 48.0f}))), 0, 0, 0,
                     strength, 0, 30.0f * strength, 15.0f);
  PlaceRacerGlowQuad(quads->headlightRight, posOf(Vector3::add(p, turned(o, Vector3{8.0f, 40.0f, 48.0f}))), 0, 0, 0,
                     strength, 0, 30.0f * strength, 15.0f);
}
