// The sled's feedback after each race frame's physics: the snow spray of its two rear emitters, the
// force-feedback rumble of impacts, the ski, track and handlebar poses and the rider's lean that the
// rider model shows, the racer's drawn pose, the sled sounds of the followed sled, and the rider's
// update with all of it.
#include <algorithm>
#include <cmath>

#include "game/racer/game_object.h"
#include "game/settings/physics_tunables.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/dynamic_spring.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_pose.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"
#include "game/sim/spray_detail.h"
#include "game/world/collision_hooks.h"
#include "game/world/particles.h"

// Set at the start of each update, even for a body without an owner; the sum below grows only when
// an update runs to its end.
float gSledFeedbackStartTime = 0.0f;
float gSledFeedbackTimeSum = 0.0f;

namespace {

constexpr int32_t kTrackSprayEmitter = 3;  // the rear emitter at the track's end
constexpr int32_t kSkiSprayEmitter = 2;    // the rear emitter that moves toward the skis in deep snow
constexpr float kQuarterTurn = 0.7854f;

// A spring that could not be allocated reads as uncompressed, so the poses need no null checks of
// their own.
float extensionOf(const PhysicalKVShipObject& sled, int32_t i) {
  return sled.springs[i] != nullptr ? sled.springs[i]->extension : 0.0f;
}

float length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void set3(float out[3], float x, float y, float z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

// The detail scaling every spray emitter gets last.
void scaleSpray(ParticleEmitter* e, int32_t rate, float endSize) {
  e->rate = static_cast<int32_t>(static_cast<float>(rate) * gSprayDetail.rateScale);
  e->lifetime = 0.7f * gSprayDetail.lifetimeScale;
  e->endSize = static_cast<int16_t>(endSize * gSprayDetail.lifetimeScale);
}

}  // namespace

// Chooses between a ground spray and an air spray. When neither case applies, such as an air timer
// from 0 to 0.5, the rate stays 0 and the emitter keeps its last position and spread.
void updateTrackSpray(ParticleEmitter* e, const GameObject* racer, const Vector3& v, float trackSpeed, float b,
                      int32_t surfaceClass, bool ownView) {
  if (e == nullptr) return;
  int32_t rate = 0;
  const float airTimer = racer->sim.airTimer;
  e->startSize = 25;
  if (airTimer < 0.0f && racer->sim.trackContact != 0) {
    // The spray stops only when the sled and its belt are both slow: a belt spinning under a
    // standing sled still throws snow.
    rate = v.y < 22.222222f && trackSpeed < 1.0f ? 0 : 100;
    set3(e->positionSpread, 20.0f, 30.0f, 10.0f);
    e->speedFactor = 1.0f;
    e->speedFactorSpread = 0.2f;
    // Emitter velocities are a thirtieth of the body's speed units, and b arrives already divided,
    // so only v.x is divided here.
    set3(e->velocity, v.x / 30.0f, -0.21f * b, 0.81f * b);
    set3(e->velocitySpread, 0.0f, 0.0f, 0.0f);
    e->position[0] = 0.0f;
    e->position[1] = -125.03181f;
  } else if (airTimer > 0.5f) {
    // The rate starts from zero at 0.5 and grows without a cap: a timer of 0.75 gives 50, and 1.0
    // gives 100.
    rate = static_cast<int32_t>((airTimer - 0.5f) * 200.0f);
    set3(e->positionSpread, 20.0f, 97.0f, 10.0f);
    e->speedFactor = 0.0f;
    e->speedFactorSpread = 0.0f;
    set3(e->velocitySpread, 0.5f, 0.5f, 0.5f);
    e->position[1] = -27.0f;
  }
  // The pictures of the harder surfaces' spray are common sprites 74 and 75: the name tags over the
  // racers take 80 to 87 and are redrawn with the racers' names for each race, so a spray in 81 or 83
  // would throw names over the snow.
  if (surfaceClass == 2 || surfaceClass == 3) {
    e->spriteIndex = 74;
  } else if (surfaceClass == 4 || surfaceClass == 5 || surfaceClass == 11) {
    e->spriteIndex = 75;
  } else {
    e->spriteIndex = 76;
  }
  // Only the rate is cleared, after both cases have set it, so the emitter's other settings stay
  // current while the own view hides the spray.
  if (ownView) rate = 0;
  scaleSpray(e, rate, 75.0f);
}

void updateSkiSpray(ParticleEmitter* e, const GameObject* racer, const Vector3& v, float trackSpeed, float b,
                    float s6, int32_t surfaceClass, float landingImpact, bool ownView) {
  if (e == nullptr) return;
  e->spriteIndex = 72;
  e->startSize = 80;
  e->speedFactor = 1.0f;
  e->speedFactorSpread = 0.2f;
  e->positionSpread[2] = 10.0f;
  if (racer->sim.trackContact == 0) {
    scaleSpray(e, 0, static_cast<float>(e->endSize));
    return;
  }
  // Snow value 30 and above counts as deep. Below it the emitter slides from the track's end (y
  // -125) to y 70 while its spread widens sideways and shortens lengthwise. A value of 15 gives f
  // = 0.5, y about -27.5 and spreads of 40 and 40; at 30 both branches agree.
  const float f = s6 / 30.0f;
  if (f < 1.0f) {
    e->startAlpha = static_cast<int32_t>((0.6f * f + 0.4f) * 65535.0f);
    e->position[1] = 195.03181f * f - 125.03181f;
    e->positionSpread[0] = 40.0f * f + 20.0f;
    e->positionSpread[1] = 80.0f - 60.0f * f;
  } else {
    e->startAlpha = 65535;
    e->position[1] = 70.0f;
    e->positionSpread[0] = 60.0f;
    e->positionSpread[1] = 20.0f;
  }
  // Reads the emitter velocity left by the previous update, so it must come before the assignments
  // below; the factor 30 brings it back to the body's speed units.
  const float q = 30.0f * length(e->velocity);
  const float speed = std::sqrt(Vector3::dot(v, v));
  int32_t rate = 100;
  if (racer->kind == kRacerLocal) {
    if (q < 2222.2222f && trackSpeed < 1.0f) rate = 0;
  } else if (speed < 138.88889f) {
    rate = 0;
  }
  const float m = std::max(q, speed);
  float endSize = m >= 1666.6667f ? 750.0f : std::trunc(m * 650.0f / 1666.6667f + 100.0f);
  // The sideways, backward and basic upward velocities are a fifth of those in the track spray.
  e->velocity[0] = 0.2f * v.x / 30.0f;
  e->velocity[1] = -0.042f * b;
  e->velocitySpread[2] = 0.0f;
  if (landingImpact > 300.0f && s6 > 10.0f) {
    if (landingImpact < 3000.0f) {
      // Blends from the basic spray toward the full landing burst, which the other branch sets
      // outright. With b = 10 and an impact of 1500, r is 0.5: upward velocity 12.96, spread 3.15,
      // acceleration -1.35, and the end size halfway to 750.
      const float r = landingImpact / 3000.0f;
      e->velocity[2] = ((30.0f - 0.2f * b) * r + 0.2f * b) * 0.81f;
      e->velocitySpread[0] = e->velocitySpread[1] = 6.3f * r;
      e->acceleration[2] = -0.2f - 2.3f * r;
      endSize += (750.0f - endSize) * r;
    } else {
      e->velocity[2] = 24.3f;
      e->velocitySpread[0] = e->velocitySpread[1] = 6.3f;
      e->acceleration[2] = -2.5f;
      endSize = 750.0f;
    }
  } else {
    e->velocitySpread[0] = e->velocitySpread[1] = 0.0f;
    e->acceleration[2] = -0.2f;
    e->velocity[2] = 0.162f * b;
  }
  if (ownView || surfaceClass == 2 || surfaceClass == 3 || surfaceClass == 11) rate = 0;
  scaleSpray(e, rate, endSize);
}

// Works in a fixed order: sounds, impact jolt, landing impact, sprays, ski and track poses, drawn
// orientation, lean, and last the rider's update, which takes the results of the earlier steps.
void PhysicalKVShipObject::updateAfterStep(float dt) {
  const float started = elapsedSeconds();
  gSledFeedbackStartTime = started;
  GameObject* racer = getOwner();
  if (racer == nullptr) return;
  // The racer the camera follows: the viewed racer once the cameras name one, else the local racer
  // (the only one the camera follows until then).
  const GameObject* followed = gViewedRacer != nullptr ? gViewedRacer : gLocalPlayer;
  if (racer == followed) playSledSounds(dt);

  const Vector3 v = localVelocity;
  const DynamicSpring* middle = springs[6];
  const float s6 = middle != nullptr ? middle->snowValue : 0.0f;
  const int32_t surfaceClass = middle != nullptr ? middle->surfaceClass : 0;
  // The belt's speed over the ground, in emitter units. A track speed of 10 at a forward speed of
  // 550 gives (1000 - 550) / 30 = 15; the clamp keeps b at 10 even without slip.
  const float e = (track.speed * 100.0f - v.y) / 30.0f;
  const float b = std::clamp(e, 10.0f, 20.0f);

  if (racer == gLocalPlayer) {
    float impact = maxImpactLeft;
    // The index only picks the mount point passed as the jolt's offset: 0 stands for the left ski
    // group, 8 for the right, 4 for the track. On a tie the earlier group stays.
    int32_t spring = 0;
    if (maxImpactRight > impact) {
      impact = maxImpactRight;
      spring = 8;
    }
    if (maxImpactTrack > impact) {
      impact = maxImpactTrack;
      spring = 4;
    }
    // Deep snow softens the jolt down to half, and speeds below 2000 reduce it in proportion: a
    // snow value of 25 at speed 1000 gives 0.75 x 0.5 = 0.375.
    float w = s6 > 50.0f ? 0.5f : 1.0f - 0.5f * s6 / 50.0f;
    if (v.y < 2000.0f) w = w * v.y / 2000.0f;
    const int32_t state = riderState(racer);
    if (racer->sim.trackContact != 0 && state != 0 && state != 9 && state != 10 && v.y > 250.0f &&
        springs[spring] != nullptr) {
      playImpactFeedback(impact, springs[spring]->upperMount, w);
    }
  }

  // Holds the hardest track impact while the landing timer is above 0.5, then clears it. This must
  // precede the ski spray, which sizes its burst from it.
  if (racer->sim.landingTimer > 0.5f) {
    landingImpact = std::max(landingImpact, maxImpactTrack);
  } else {
    landingImpact = 0.0f;
  }

  RiderData* rider = racer->rider;
  const bool ownView = simOwnViewShown() && racer == gLocalPlayer;
  if (rider != nullptr) {
    updateTrackSpray(rider->sprayEmitters[kTrackSprayEmitter], racer, v, track.speed, b, surfaceClass, ownView);
    updateSkiSpray(rider->sprayEmitters[kSkiSprayEmitter], racer, v, track.speed, b, s6, surfaceClass, landingImpact,
                   ownView);
  }

  // The drawn body is tilted by the track's sway further down, so the poses use these slopes times
  // the mount distances (70.24 forward, 51 sideways, 83 back) to allow for that tilt.
  const float tp = std::tan(track.pitchSway);
  const float tr = std::tan(track.rollSway);
  float leftSki = 0.0f, rightSki = 0.0f, trackPose = 0.0f, bar = 0.0f;
  if (rider != nullptr) {
    const float F = rider->springScale;
    const float A = rider->tiltLimit;
    const float R = rider->rearScale;
    // Without sway, extension 0 gives -A, -F gives 0 and -2F, the spring's whole length, gives +A.
    // F must not be zero, nor R below.
    const float leftTarget = (-1.0f - (tp * 70.24f + extensionOf(*this, 0) - tr * 51.0f) / F) * A;
    const float rightTarget = (-1.0f - (tr * 51.0f + tp * 70.24f + extensionOf(*this, 1)) / F) * A;
    const float trackTarget = (-1.0f - (extensionOf(*this, 6) - tp * 83.0f) / R) * R;
    leftSki = rider->tiltB;
    rightSki = rider->tiltA;
    trackPose = rider->rearTravel;
    if (s6 < 10.0f) {
      leftSki = leftTarget;
      rightSki = rightTarget;
      trackPose = trackTarget;
    } else {
      // In deeper snow the pose closes part of the gap each frame, a third for dt = 0.1, starting
      // from the clamped pose stored in the rider last frame.
      const float k = std::min(dt / 0.3f, 1.0f);
      leftSki += (leftTarget - leftSki) * k;
      rightSki += (rightTarget - rightSki) * k;
      trackPose += (trackTarget - trackPose) * k;
    }
    leftSki = std::clamp(leftSki, -0.22f, 0.22f);
    rightSki = std::clamp(rightSki, -0.22f, 0.22f);
    trackPose = std::clamp(trackPose, -40.0f, 70.0f);
    bar = skis.steerOut * kQuarterTurn;
    if (racer->sim.followsTarget == 1) {
      // A sled pulled along its target takes its bar angle from its turning rate instead of the
      // steering: 0.75 gives half of the quarter turn, 1.5 or more all of it.
      bar = std::clamp(angularVelocity.z * kQuarterTurn / 1.5f, -kQuarterTurn, kQuarterTurn);
    }
    rider->tiltB = leftSki;
    rider->tiltA = rightSki;
    rider->rearTravel = trackPose;
    rider->barAngle = bar;
  }

  const float leftTip = (tr * 51.0f + tp * 70.24f + extensionOf(*this, 7)) / max_amp * 0.34f - 5.0f * skis.skiSway;
  const float rightTip = (tp * 70.24f + extensionOf(*this, 8) - tr * 51.0f) / max_amp * 0.34f - 5.0f * skis.skiSway;

  OrientedObject& visual = racer->storedOrientation;
  // The sway goes into a copy, so the physics orientation stays untouched; dirty marks the angles
  // as changed by hand.
  visual.copy(orientation());
  visual.roll += track.rollSway;
  visual.pitch += track.pitchSway;
  visual.dirty = 1;

  // The forward velocity change over the last physics step.
  const float a = localAcceleration.y * gFrameStep;
  // Speeding up lowers the lean target and braking raises it, by at most 0.8: a change of 1000
  // shifts it by 0.4.
  const float leanTarget = std::fabs(a) < 2000.0f ? skis.leanOut - 0.8f * a / 2000.0f
                                                  : skis.leanOut - 0.8f * (a < 0.0f ? -1.0f : 1.0f);
  riderLean += (leanTarget - riderLean) * std::min(dt / 0.2f, 1.0f);
  if (riderLean < -1.0f) riderLean = -1.0f;

  racer->storedPosition = Vector3{position.x, position.y, position.z + 5.0f};
  racer->storedValues[0] = riderLean;
  racer->storedValues[1] = leftTip;
  racer->storedValues[2] = rightTip;

  // Comes last because it takes the position and orientation stored just above. Without rider data
  // the ski, track and bar poses passed are zero.
  updateRiderPose(racer, trackPose, rightSki, leftSki, bar, bar, -riderLean, trackPose, bar, leftTip, rightTip,
                  racer->storedPosition, racer->storedOrientation, &gGameViewPort.camera);
  gSledFeedbackTimeSum += elapsedSeconds() - started;
}
