// The sled's suspension step, the heart of its contact with the ground: the nine springs stepped and
// turned into forces, the impacts of spring ends on firm ground, the lift of the skis on deep snow,
// the track and the skis, the rider's weight, the levelling in the air and the contact timers; and the
// once-a-frame reading of the racer's controls and the suspension's reset.
#include <algorithm>
#include <cmath>

#include "game/input/force_feedback.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/physics_tunables.h"
#include "game/settings/surface_contact.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"
#include "game/world/collision_hooks.h"
#include "platform/random.h"

namespace {

// Force per unit of spring extension: an extension of -10 gives -2000 along the spring's axis.
constexpr float kSpringUnitForce = 200.0f;
// Equals 30 km/h, by the same conversion (times 3.6 / 100) that the deep-snow shake uses.
constexpr float kSnowLiftFullSpeed = 833.3333f;
constexpr float kRiderWeight = 98100.0f;
constexpr float kRiderReach = 100.0f;
constexpr int32_t kLeftSki = 0;
constexpr int32_t kRightSki = 1;
constexpr int32_t kLeftTip = 7;
constexpr int32_t kRightTip = 8;

// The remaining springs, 2 to 6, carry the track. The split decides which springs get front_susp.
bool isSkiSpring(int32_t i) { return i == kLeftSki || i == kRightSki || i == kLeftTip || i == kRightTip; }

// s / k below k, else 1.
float ramp(float s, float k) { return s < k ? s / k : 1.0f; }

// Dead zone d: |a| below d becomes 0, the rest is stretched back to -1..1.
float deadZone(float a, float d) {
  // With d 0.2, an input of 0.6 gives 0.4 / 0.8 = 0.5 and 1 stays 1. The divisor requires d to be
  // below 1.
  if (a > 0.0f) return a < d ? 0.0f : (a - d) / (1.0f - d);
  if (a < 0.0f) return a > -d ? 0.0f : (a + d) / (1.0f - d);
  return a;
}

// The deep-snow grip factor of a snow value above 10.
float snowGrip(float s6) { return s6 < 30.0f ? (snow_grip_fact - 1.0f) * s6 / 30.0f + 1.0f : snow_grip_fact; }

// True for states 6 to 8. Torque shaping, take-off damping and air levelling are skipped in these
// states.
bool riderDownNotThrown(const GameObject* racer) { return riderInStates6to9(racer) && !riderInState9(racer); }

void recordFlag(const GameObject* racer, int32_t kind) { simRecordReplayFlagEvent(racer->slot, kind); }

// The suspension's force-feedback stiffness at touch-down (scale 10000) and take-off (1000).
void contactFeedback(const GameObject* racer, float scale) {
  if (racer != gLocalPlayer || gReplayPlaying != 0 || gGameSettings.force_feedback == 0) return;
  // Strength 0 still gives half the scale: touch-down ranges from 5000 to 10000.
  setEffectMagnitude(kEffectSpring,
                     static_cast<int32_t>((gGameSettings.force_feedback_strength * 0.5f + 0.5f) * scale));
}

}  // namespace

// Deep snow takes precedence over the surface class, and without a snow map or middle spring the
// default contact applies. The clamp keeps an unexpected class inside the table.
const SurfaceFriction& PhysicalKVShipObject::trackSurface() const {
  const DynamicSpring* middle = springs[kMiddleTrackSpring];
  if (snow_map == 0 || middle == nullptr) return gDefaultContact;
  if (middle->snowValue > 10.0f) return gDeepSnowContact;
  return gSurfaceContact[std::clamp(middle->surfaceClass, 0, kSurfaceClassCount - 1)];
}

// Rider states override the raw input here, before the suspension reads it. The order matters: the
// throttle a computer racer gets first can still be taken away by the state tests below.
void PhysicalKVShipObject::readControls() {
  GameObject* racer = owner;
  if (racer == nullptr) return;
  RacerControls& c = racer->controls;
  const RacerSimBlock& sim = racer->sim;
  // A computer racer drives its own track only while stunned; otherwise its throttle is zero.
  if (racer->kind == kRacerComputer) c.throttle = sim.impactLevel > 0.0f ? 1.0f : 0.0f;
  bool neutral = false;
  if (riderInStates6to9(racer)) {
    c.throttle = 0.0f;
    c.brake = 0;
    neutral = true;
  }
  // Outside states 1, 10 and 11 steering and lean are centred, while throttle and brake keep their
  // values unless another test clears them.
  if (!riderInState1or10or11(racer)) neutral = true;
  if (riderInState10(racer) || riderInState0(racer)) {
    c.throttle = 0.0f;
    c.brake = 0;
  }
  // Starts a new collection of peaks. The suspension steps raise them with std::max, and -1 lies
  // below every threshold of the sled sounds.
  maxImpactLeft = -1.0f;
  maxImpactRight = -1.0f;
  maxImpactTrack = -1.0f;
  const float d = gGameSettings.joystick_dead_zone;
  const int32_t steer = neutral ? 127 : c.steer;
  const int32_t pitch = neutral ? 127 : c.pitch;
  // 127 is the centre and maps to exactly 0; an input of 0 maps to -1.
  steerAxis = deadZone(static_cast<float>(steer - 127) / 127.0f, d);
  leanAxis = deadZone(static_cast<float>(pitch - 127) / 127.0f, d);
  if (racer->kind == kRacerComputer) {
    steerAxis = 0.0f;
    leanAxis = 0.0f;
  }
  // Only changes are recorded: events 0 and 1 for brake off and on, 2 and 3 for throttle off and
  // on. A throttle of exactly 0.5 changes nothing.
  if (gReplayRecording != 0) {
    if (c.brake == 0 && brakeRecorded != 0) {
      recordFlag(racer, 0);
      brakeRecorded = 0;
    } else if (c.brake != 0 && brakeRecorded == 0) {
      recordFlag(racer, 1);
      brakeRecorded = 1;
    }
    if (throttleRecorded != 0 && c.throttle < 0.5f) {
      recordFlag(racer, 2);
      throttleRecorded = 0;
    } else if (throttleRecorded == 0 && c.throttle > 0.5f) {
      recordFlag(racer, 3);
      throttleRecorded = 1;
    }
  }
}

void PhysicalKVShipObject::resetSuspension() {
  for (DynamicSpring* spring : springs) {
    if (spring != nullptr) spring->setExtension(0.0f, 0.0f);
  }
  track.reset();
  skis.reset();
  // Both off events are written even if nothing was held, so the recording and the two flags agree
  // after a reset.
  if (gReplayRecording != 0 && owner != nullptr) {
    brakeRecorded = 0;
    recordFlag(owner, 0);
    throttleRecorded = 0;
    recordFlag(owner, 2);
  }
}

// Adds its forces and torques to localForce and torque, in the sled's own axes, without clearing
// them first. During the step sim.trackContact still holds the contact of the previous step;
// comparing it with the new contact is how touch-down and take-off are found.
void PhysicalKVShipObject::stepSuspension(float dt) {
  GameObject* racer = owner;
  if (racer == nullptr) return;
  RacerSimBlock& sim = racer->sim;
  OrientedObject& o = orientation();

  // 1. Springs.
  for (DynamicSpring* spring : springs) {
    // Must run first, since all later parts read the contact, extension and sink values of this
    // step.
    if (spring != nullptr) spring->step(dt);
  }

  // 2. Ground contact and timers.
  bool anyFirm = false;
  for (const DynamicSpring* spring : springs) anyFirm = anyFirm || (spring != nullptr && spring->onFirmGround != 0);
  if (anyFirm) {
    if (sim.trackContact == 0) {
      contactFeedback(racer, 10000.0f);
      // Counts down from touch-down while contact lasts; step 11 uses it to bring the torques back
      // gradually.
      sim.landingTimer = contact_scale_time;
    } else if (sim.landingTimer > 0.0f) {
      sim.landingTimer -= dt;
    }
    sim.airTimer = -1.0f;
  } else {
    if (sim.trackContact != 0) {
      contactFeedback(racer, 1000.0f);
      // Starts at 1 on take-off and runs down in seconds, so 0.7 means 0.3 s in the air. On the
      // ground it is -1.
      sim.airTimer = 1.0f;
    } else if (sim.airTimer > 0.0f) {
      sim.airTimer -= dt;
    }
    sim.landingTimer = -1.0f;
  }

  // 3. Spring forces at their mounts.
  for (int32_t i = 0; i < kSledSpringCount; ++i) {
    const DynamicSpring* spring = springs[i];
    // Springs only push: one that is extended or out of contact adds nothing.
    if (spring == nullptr || spring->inContact == 0 || spring->extension > 0.0f) continue;
    Vector3 f = Vector3::scale(spring->axis, spring->extension * kSpringUnitForce);
    if (suspension != 0) f = Vector3::scale(f, isSkiSpring(i) ? gener_susp * front_susp : gener_susp);
    localForce = Vector3::add(localForce, f);
    torque = Vector3::add(torque, Vector3::cross(spring->upperMount, f));
  }

  // 4. Impacts of spring ends on firm ground.
  float pitchImpact = 0.0f, rollImpact = 0.0f;
  for (int32_t i = 0; i < kSledSpringCount; ++i) {
    DynamicSpring* spring = springs[i];
    if (spring == nullptr || spring->onFirmGround == 0 || !(spring->groundExtension < 0.0f)) continue;
    const float factor = springImpactScale(spring);
    if (damping == 0) continue;
    float s = 0.0f;
    if (!applyContactImpulse(spring->lowerEnd, spring->groundNormal, factor, &s, 0)) continue;
    if (i == kLeftSki || i == kLeftTip) {
      // Ski hits raise the pitch sum, track hits lower it, and left and right cancel in roll. A
      // hit of 500 on the left ski adds 0.139 pitch and 0.5 roll; an equal one on the right brings
      // roll back to 0.
      pitchImpact += ramp(s, 3600.0f);
      rollImpact += ramp(s, 1000.0f);
      maxImpactLeft = std::max(maxImpactLeft, s);
    } else if (i == kRightSki || i == kRightTip) {
      pitchImpact += ramp(s, 3600.0f);
      rollImpact -= ramp(s, 1000.0f);
      maxImpactRight = std::max(maxImpactRight, s);
    } else {
      pitchImpact -= ramp(s, 1000.0f);
      maxImpactTrack = std::max(maxImpactTrack, s);
    }
  }

  // 5. Snow lift of the front skis.
  const float forward = localVelocity.y;
  for (int32_t i : {kLeftSki, kRightSki}) {
    const DynamicSpring* spring = springs[i];
    if (spring == nullptr || !(spring->sinkDepth > 10.0f) || !(forward > 0.0f)) continue;
    // Lift grows with speed and sink depth: at half of full speed and depth 15 it is 0.5 * 0.75 =
    // 0.375 of snow_lift.
    float lift = forward < kSnowLiftFullSpeed ? snow_lift * forward / kSnowLiftFullSpeed : snow_lift;
    if (spring->sinkDepth < 20.0f) lift = lift * spring->sinkDepth / 20.0f;
    const Vector3 f{0.0f, 0.0f, lift};
    localForce = Vector3::add(localForce, f);
    torque = Vector3::add(torque, Vector3::cross(spring->upperMount, f));
  }

  const DynamicSpring* middle = springs[kMiddleTrackSpring];
  const float s6 = middle != nullptr ? middle->snowValue : 0.0f;

  // 6. A racer pulled along its target, not stunned and riding normally drives neither track nor skis.
  const bool drives = sim.impactLevel > 0.0f || sim.followsTarget == 0 || riderInStates6to9(racer) ||
                      racer == gLocalPlayer;
  if (drives) {
    // 7. Contact factor.
    float depth = 0.0f;
    for (const DynamicSpring* spring : springs) {
      if (spring == nullptr) continue;
      if (spring->onFirmGround != 0 && spring->groundExtension < 0.0f) depth += -spring->groundExtension;
      // A sunk spring counts as contact even without firm ground. Only whether the sum is above
      // zero matters, not its size.
      if (spring->sinkDepth > 5.0f) depth += 0.1f;
    }
    float c = depth > 0.0f ? 1.0f : 0.0f;
    if (c > 0.0f) {
      if (leanAxis < 0.0f) c *= 1.0f - lean_contact_gain * leanAxis;
      if (s6 > 10.0f) c *= snowGrip(s6);
    }

    // 8. Track drive.
    Vector3 f, t;
    const uint8_t deep = middle != nullptr && middle->sinkDepth > 10.0f ? 1 : 0;
    // Runs before the skis, so skis.steerOut is still the value of the previous step.
    track.step(racer->controls.throttle, racer->controls.brake, c, pitchImpact, rollImpact, dt, *this, f, t,
               skis.steerOut, deep, trackSurface());

    // 9. Steering grip.
    float k = 0.0f;
    if (c > 0.0f) {
      const float ref = pow_train_fric * loose_grip_front * 62.0f;
      const float tx = t.x;
      if (tx < 0.0f) {
        // Braking torque raises steering grip and driving torque lowers it. At half of ref,
        // deacc_steer_inc 1.4 gives 1.2, and acc_steer_red 0.6 gives 0.8.
        k = tx >= -ref ? 1.0f - (tx / ref) * (deacc_steer_inc - 1.0f) : deacc_steer_inc;
      } else {
        k = tx <= ref ? 1.0f + (tx / ref) * (acc_steer_red - 1.0f) : acc_steer_red;
      }
      if (leanAxis > 0.0f) k *= 1.0f + lean_grip_gain * leanAxis;
      const DynamicSpring* left = springs[kLeftSki];
      const DynamicSpring* right = springs[kRightSki];
      if ((left != nullptr && left->sinkDepth > 10.0f) || (right != nullptr && right->sinkDepth > 10.0f)) {
        k *= snowGrip(s6);
        const DynamicSpring* side = skis.steerOut > 0.0f ? left : right;
        // In deep snow the grip depends on how far the ski on the steered side has sunk; without
        // that spring it is zero.
        k *= side != nullptr ? side->sinkFraction : 0.0f;
      }
    }

    // 10. Skis.
    const SurfaceFriction* skiSurface = &gDefaultContact;
    uint8_t hard = 0;
    if (snow_map != 0) {
      if (middle != nullptr) skiSurface = &gSurfaceContact[std::clamp(middle->surfaceClass, 0, kSurfaceClassCount - 1)];
      hard = springs[kLeftSki] != nullptr && springs[kLeftSki]->surfaceClass == 3 ? 1 : 0;
    }
    // Needs the track's results of this step: its sliding state, and the grip k derived from its
    // torque.
    skis.step(steerAxis, leanAxis, k, *this, dt, f, t, track.sliding, *skiSurface, hard);

    // 11. Shaping of the sums.
    if (s6 >= 74.0f) {
      f = Vector3::scale(f, 0.3f);
      t = Vector3::scale(t, 0.3f);
    }
    if (!riderDownNotThrown(racer)) {
      const float nz = middle != nullptr ? middle->groundNormal.z : 1.0f;
      // Flat ground applies lift_fact in full and steep ground less: with lift_fact 0.6 and nz
      // 0.25 the factor is 0.8.
      t.x *= nz < 0.5f ? (lift_fact - 1.0f) * nz / 0.5f + 1.0f : lift_fact;
      // Pitch torque returns over the first 0.3 s in the air: none at take-off, half when the
      // timer is at 0.85.
      if (!anyFirm && sim.airTimer > 0.7f) t.x *= (1.0f - sim.airTimer) / 0.3f;
      const float tip = forward < 800.0f && tip_fact < 0.2f ? 0.2f : tip_fact;
      if (s6 > 10.0f && !riderInStates6to9(racer)) {
        t.y = nz < 0.5f ? t.y * (1.0f - nz / 0.5f) : 0.0f;
      } else {
        t.y *= nz < 0.5f ? (tip - 1.0f) * nz / 0.5f + 1.0f : tip_fact;
      }
      if (sim.landingTimer > 0.0f && forward > 1000.0f) {
        // Grows from 0 at touch-down to 1 when the landing time is over, so a fast landing does
        // not get the full torque at once.
        const float share = (contact_scale_time - sim.landingTimer) / contact_scale_time;
        t.x *= share;
        t.y *= share;
      }
    }
    // For a racer following its target the track and skis have still been stepped, but their sums
    // are dropped so that they do not act against the pull.
    if (sim.followsTarget == 0 || riderInStates6to9(racer) || sim.onScriptedPath != 0) {
      localForce = Vector3::add(localForce, f);
      torque = Vector3::add(torque, t);
    }

    // 12. Take-off damping.
    if (forward > 1100.0f && !anyFirm && sim.trackContact != 0 && !riderDownNotThrown(racer)) {
      skis.kick();
      angularVelocity.x *= 0.5f;
      angularVelocity.y *= lost_cont_rot_reduce;
      angularVelocity.z *= 0.7f;
    }
  }

  // 13. Deep-snow shake.
  if (s6 > 30.0f && forward * 3.6f / 100.0f > 30.0f) {
    const float r = static_cast<float>(platform::gameRandom()) / 32767.0f;
    if (gFrameStep * 0.5f > r) skis.kick();
  }

  // 14.
  sim.trackContact = anyFirm ? 1 : 0;

  // 15. Rider weight.
  float m = 1.0f;
  // The rider's leverage is zero at take-off and returns over lost_cont_scale_time: with 0.5, a
  // timer of 0.75 gives half. A setting of 0 never divides, as the timer does not exceed 1.
  if (sim.airTimer > 1.0f - lost_cont_scale_time) m = (1.0f - sim.airTimer) / lost_cont_scale_time;
  if (!anyFirm) m *= air_movability;
  Vector3 weight{0.0f, 0.0f, -kRiderWeight};
  // Gravity points down in the world, while localForce is kept in the sled's axes.
  o.toLocal(weight);
  localForce = Vector3::add(localForce, weight);
  // The rider's shift moves the point where the weight acts, up to 100 units per full steer or
  // lean, and this turns the sled.
  const Vector3 p{-kRiderReach * m * skis.steerOut, kRiderReach * m * skis.leanOut, 0.0f};
  torque = Vector3::add(torque, Vector3::cross(p, weight));

  // 16. Air levelling.
  if (forward > 800.0f && !anyFirm && !riderDownNotThrown(racer) && sim.impactLevel < 0.0f &&
      std::fabs(o.roll) < 1.4f) {
    if (sim.airTimer > 0.0f) {
      // Pitch levels at a rate of 1 per second just after take-off, rising to 2 as the timer runs
      // out. The lower bound of 0 keeps a long step from tipping the sled the other way.
      o.pitch *= std::max(0.0f, 1.0f - (2.0f - sim.airTimer) * dt);
    } else {
      o.pitch *= std::max(0.0f, 1.0f - 2.0f * dt);
    }
    o.roll *= std::max(0.0f, 1.0f - 2.0f * dt);
    // The angles were written directly, so the orientation has to be marked as changed.
    o.dirty = 1;
  }

  // 17. A finished computer racer levels out.
  if (riderInState10(racer) && racer->kind == kRacerComputer) {
    o.pitch *= std::max(0.0f, 1.0f - 0.5f * dt);
    o.roll *= std::max(0.0f, 1.0f - 0.5f * dt);
    o.dirty = 1;
  }
}
