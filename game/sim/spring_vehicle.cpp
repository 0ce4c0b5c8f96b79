/*
 * Steps the springs hung on a sled body and turns their contacts into body-frame forces, torques
 * and contact impulses. Springs are added first, since the setters reach an entry only by the
 * index addSpring returned. Each step runs in a fixed order: the springs give the contact state,
 * the contacts give support and ground response, the drivetrain and the input filter give the
 * drive and the weight shift, and levelling or damping comes last. The contact flag of the
 * previous step is kept to tell landings and take-offs from steady states.
 */
#include "game/sim/spring_vehicle.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "game/input/force_feedback.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/physics_tunables.h"
#include "game/sim/dynamic_spring.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"

SpringVehicleTables gSpringVehicleTables = {};

namespace {

constexpr float kGravity = 981.0f;
constexpr float kLevelRollLimit = 1.4f;     // radians of roll within which the air levelling acts
constexpr float kComputerDownRate = 0.5f;   // a fallen computer rider's sled levels at this rate
constexpr float kOutOfRange = 3.0f;
constexpr float kHalfPi = 1.5707964f;

bool entryInContact(const SpringVehicleEntry& e) { return e.spring != nullptr && e.spring->inContact != 0; }

// Moves `from` toward `to` by at most `step`.
float approach(float from, float to, float step) {
  // The limit at `to` lets a large step land on it without overshooting; equal values take the
  // second return and stay.
  if (from < to) return std::min(from + step, to);
  return std::max(from - step, to);
}

}  // namespace

// Strength 0 still leaves half of the scale: a landing gives 5000 at 0 and 10000 at 1. The cast
// drops the fraction.
int32_t springVehicleFeedback(float strength, float scale) {
  return static_cast<int32_t>((strength * 0.5f + 0.5f) * scale);
}

void SpringVehicleDrivetrain::step(float dt, float wanted) {
  // The target closes a share of its gap to `wanted`: with a response time of 0.25, a dt of 0.05
  // covers a fifth. The cap at 1 keeps a long step from overshooting.
  target += (wanted - target) * std::min(dt / responseTime, 1.0f);
  // The belt gains gasAcc toward a higher target, loses internalSlow on its own and brake toward a
  // lower one, and is pulled by followGround toward the target it would settle at.
  float rate = internalSlow + followGround;
  // Below the target gasAcc replaces the whole rate. Above it the belt coasts down on internalSlow
  // + followGround, and brake joins in only when the excess is more than 3.
  if (speed < target) rate = gasAcc;
  if (speed > target + kOutOfRange) rate += brake;
  speed = approach(speed, target, rate * dt);
  // With a target above 0.01 the belt may not run backward, so a negative speed jumps to 0 at
  // once; otherwise it may fall to `lowest`.
  const float floor = target > 0.01f ? 0.0f : lowest;
  speed = std::max(speed, floor);
  // A limit of 0 or below means no cap.
  if (speedLimit > 0.0f) speed = std::min(speed, speedLimit);
  outOfRange = std::fabs(speed - target) > kOutOfRange ? 1 : 0;
  // A divisor of 0 or below keeps the previous maxSpeed. With gasAcc 10, internalSlow 2 and
  // followGround 3, a wanted speed of 4 gives 8.
  const float divisor = gasAcc - internalSlow - followGround;
  if (divisor > 0.0f) maxSpeed = wanted * gasAcc / divisor;
}

// Reads raw, which the caller fills beforehand, and carries accumulated over from step to step.
void SpringVehicleInput::step(float dt) {
  for (int32_t i = 0; i < 2; ++i) {
    switch (gGameSettings.steering_control_type) {
      case 1: {  // mouse: the input accumulates, the stabilization pulls it back
        accumulated[i] += raw[i] * gGameSettings.mouse_speed * dt;
        // The share is capped at 1, so a long step brings the value to 0 at most and cannot flip
        // its sign.
        accumulated[i] -= accumulated[i] * std::min(gGameSettings.mouse_stabilization * dt, 1.0f);
        // Limiting the stored value too keeps a long push from building up an excess that would
        // have to be undone before the input turns.
        accumulated[i] = std::clamp(accumulated[i], -1.0f, 1.0f);
        filtered[i] = accumulated[i] * gGameSettings.mouse_sensitivity;
        break;
      }
      case 2: {  // joystick: the linearity bends the axis, the dead zone cuts its middle
        const float a = std::fabs(raw[i]);
        const float cut = a <= gGameSettings.joystick_dead_zone ? 0.0f : a;
        // Linearity 1 keeps the axis straight and 0 squares it; at 0.5 a deflection of 0.5 becomes
        // 0.375. The work is done on the magnitude, and copysign restores the direction.
        const float bent = cut * (gGameSettings.joystick_linearity + (1.0f - gGameSettings.joystick_linearity) * cut);
        filtered[i] = std::copysign(bent * gGameSettings.joystick_sensitivity, raw[i]);
        accumulated[i] = filtered[i];
        break;
      }
      default: {  // keyboard: the value moves toward the key's at the keyboard's rate
        // A released key (raw 0) returns at the stabilization rate, a held one moves at the
        // sensitivity rate. The max below stops a negative setting from driving the value away
        // from the key's.
        const float rate = raw[i] == 0.0f ? gGameSettings.keyboard_stabilization : gGameSettings.keyboard_sensitivity;
        accumulated[i] = approach(accumulated[i], raw[i], std::max(rate, 0.0f) * dt);
        filtered[i] = accumulated[i];
        break;
      }
    }
    // The sensitivities can push the value past 1; the weight shift relies on -1 to 1.
    filtered[i] = std::clamp(filtered[i], -1.0f, 1.0f);
  }
}

SpringVehicle::SpringVehicle(PhysicalKVShipObject* vehicleBody) : body(vehicleBody) {
  // A null body leaves the racer null as well; addSpring and step then return without doing
  // anything.
  racer = body != nullptr ? body->getOwner() : nullptr;
  drivetrain.speedLimit = track_speed_limit;
  drivetrain.gasAcc = gas_acc;
  drivetrain.internalSlow = internal_slow;
  drivetrain.brake = brake;
  drivetrain.followGround = follow_ground;
}

SpringVehicle::~SpringVehicle() {
  for (SpringVehicleEntry& e : entries) {
    delete e.spring;
    e.spring = nullptr;
  }
}

// The springs, their settings, the drivetrain and the filter's state stay. With wasInContact
// cleared, touching ground in the next step counts as a landing.
void SpringVehicle::reset() {
  for (SpringVehicleEntry& e : entries) e.timer = 0.0f;
  inContact = 0;
  wasInContact = 0;
  driverInputs[0] = driverInputs[1] = 0.0f;
}

int32_t SpringVehicle::addSpring(const Vector3& upper, const Vector3& lower, float stiffness, float springDamping,
                                 float value) {
  if (entryCount >= kSpringVehicleEntryCount || body == nullptr) return -1;
  auto* spring = new (std::nothrow) DynamicSpring(stiffness, upper, lower, body, springDamping, 0);
  if (spring == nullptr) return -1;
  SpringVehicleEntry& e = entries[entryCount];
  // The entry starts from the defaults, and the count grows only once it is filled, so a failed
  // allocation uses up no entry.
  e = SpringVehicleEntry{};
  e.spring = spring;
  e.value = value;
  return entryCount++;
}

// The rows are not range-checked here; the drive loop skips an entry whose chosen row is outside 0
// to 127.
void SpringVehicle::setTableRows(int32_t i, int32_t forwardRow, int32_t backwardRow) {
  if (i < 0 || i >= entryCount) return;
  entries[i].tableRows[0] = forwardRow;
  entries[i].tableRows[1] = backwardRow;
}

void SpringVehicle::setResponse(int32_t i, float top, float bottom, float driveFactor, float slopeFactor) {
  if (i < 0 || i >= entryCount) return;
  SpringVehicleEntry& e = entries[i];
  e.responseTop = top;
  e.responseBottom = bottom;
  e.driveFactor = driveFactor;
  e.slopeFactor = slopeFactor;
}

// Both ends belong to the window. A minimum above the maximum matches no depth and so turns off
// the entry's ground response.
void SpringVehicle::setDepthWindow(int32_t i, float minimum, float maximum) {
  if (i < 0 || i >= entryCount) return;
  entries[i].depthMin = minimum;
  entries[i].depthMax = maximum;
}

void SpringVehicle::setActive(int32_t i, uint8_t active) {
  if (i < 0) {
    for (int32_t k = 0; k < entryCount; ++k) entries[k].active = active;
  } else if (i < entryCount) {
    entries[i].active = active;
  }
}

void SpringVehicle::setScales(float force, float drive) {
  forceScale = force;
  driveScale = drive;
}

void SpringVehicle::setWeight(float newWeight, float newShiftX, float newShiftY, const Vector3& newCentre) {
  weight = newWeight;
  shiftX = newShiftX;
  shiftY = newShiftY;
  centre = newCentre;
}

void SpringVehicle::setAngularFactors(const Vector3& factors, const Vector3& newThresholds) {
  angularFactors = factors;
  thresholds = newThresholds;
}

void SpringVehicle::setAirLevelling(float override, float rate, float rampTime, float startRate) {
  airOverride = override;
  airRate = rate;
  airRampTime = rampTime;
  airStartRate = startRate;
}

void SpringVehicle::step(float dt, float value, float val) {
  if (body == nullptr) return;
  OrientedObject& o = body->orientation();

  // 1. The driver's inputs and the springs.
  driverInputs[0] = value;
  driverInputs[1] = val;
  for (int32_t i = 0; i < entryCount; ++i) {
    if (entries[i].spring != nullptr) entries[i].spring->step(dt);
  }

  // 2. Contact bookkeeping with the landing and take-off feedback.
  inContact = 0;
  for (int32_t i = 0; i < entryCount; ++i) {
    // One touching spring is enough to count the whole sled as in contact.
    if (entryInContact(entries[i])) inContact = 1;
  }
  for (int32_t i = 0; i < entryCount; ++i) {
    SpringVehicleEntry& e = entries[i];
    // The timer runs while the contact state matches what the entry times and drops to 0 as soon
    // as it does not.
    const bool counting = entryInContact(e) == (e.timesContact != 0);
    e.timer = counting ? e.timer + dt : 0.0f;
  }
  if (inContact != wasInContact) {
    if (racer != nullptr && racer == gLocalPlayer && gReplayPlaying == 0 && gGameSettings.force_feedback != 0) {
      const float scale = inContact != 0 ? 10000.0f : 1000.0f;
      setEffectMagnitude(kEffectSpring, springVehicleFeedback(gGameSettings.force_feedback_strength, scale));
    }
    // Restarting the clock here makes the air levelling ramp begin at take-off.
    contactChangeTime = 0.0f;
  } else {
    contactChangeTime += dt;
  }

  // 3. Spring forces at their mounts.
  for (int32_t i = 0; i < entryCount; ++i) {
    const SpringVehicleEntry& e = entries[i];
    // An extension above 0 means the spring is stretched and carries nothing. The active flag is
    // not asked, so an inactive entry still supports the sled.
    if (!entryInContact(e) || e.spring->extension > 0.0f) continue;
    const Vector3 f = Vector3::scale(e.spring->axis, -e.spring->force * gener_susp * e.forceScale * forceScale);
    body->localForce = Vector3::add(body->localForce, f);
    body->torque = Vector3::add(body->torque, Vector3::cross(e.spring->upperMount, f));
  }

  // 4. Ground response inside each spring's depth window.
  for (int32_t i = 0; i < entryCount; ++i) {
    const SpringVehicleEntry& e = entries[i];
    if (e.active == 0 || !entryInContact(e)) continue;
    const float depth = -e.spring->extension;
    if (depth < e.depthMin || depth > e.depthMax) continue;
    const float span = e.depthMax - e.depthMin;
    // t runs from 0 at the window's minimum to 1 at its maximum: with the default window and
    // responses, a depth of 500 gives 0.3 + 0.7 x 0.5 = 0.65. A window of zero width takes the
    // bottom response and avoids dividing by 0.
    const float t = span > 0.0f ? (depth - e.depthMin) / span : 1.0f;
    float speed = 0.0f;
    body->applyContactImpulse(e.spring->lowerEnd, e.spring->groundNormal,
                              e.responseTop + (e.responseBottom - e.responseTop) * t, &speed, 0);
  }

  // 5. Drivetrain, input filter and drive forces.
  if (racer != nullptr) {
    const RacerSimBlock& sim = racer->sim;
    const bool downed = riderInStates6to9(racer);
    // The local player's sled passes whatever its state; another racer's needs one of the other
    // conditions. When none holds, the belt speed and the filtered inputs keep their last values,
    // and the weight shift below still uses them.
    if (sim.impactLevel > 0.0f || sim.handlingMode == 0 || downed || racer == gLocalPlayer) {
      const float wanted = racer->controls.brake != 0 ? drivetrain.lowest
                                                      : racer->controls.throttle * drivetrain.speedLimit;
      drivetrain.step(dt, wanted);
      input.raw[0] = driverInputs[0];
      input.raw[1] = driverInputs[1];
      input.step(dt);
      if (inContact != 0) {
        // A downed rider gives no drive force, though the belt and the filter keep stepping.
        const float riderShare = downed ? 0.0f : 1.0f;
        const float slope = std::min(std::fabs(o.pitch) / kHalfPi, 1.0f);
        for (int32_t i = 0; i < entryCount; ++i) {
          const SpringVehicleEntry& e = entries[i];
          if (e.active == 0 || !entryInContact(e)) continue;
          // A standing belt counts as forward; the default row of -1 gives the entry no drive.
          const int32_t row = e.tableRows[drivetrain.speed >= 0.0f ? 0 : 1];
          if (row < 0 || row >= 128) continue;
          const int32_t column = std::clamp(e.spring->surfaceClass, 0, 63);
          const float table = static_cast<float>(gSpringVehicleTables.drive[row][column]) *
                                  (1.0f + static_cast<float>(gSpringVehicleTables.groundScale[column])) +
                              static_cast<float>(gSpringVehicleTables.groundOffset[column]);
          // With slopeFactor 1, a pitch of 45 degrees up or down halves the drive; with 2 it is
          // gone there, and the max keeps it from reversing on steeper slopes.
          const float reduction = riderShare * std::max(0.0f, 1.0f - e.slopeFactor * slope);
          // The force acts along the body's y axis and grows with the signed belt speed, so a
          // standing belt pushes nothing.
          const Vector3 f{0.0f, table * e.driveFactor * driveScale * reduction * drivetrain.speed, 0.0f};
          body->localForce = Vector3::add(body->localForce, f);
          body->torque = Vector3::add(body->torque, Vector3::cross(*e.spring->getLowerEnd(), f));
        }
      }
    }
  }

  // 6. Gravity with the rider's weight shift.
  Vector3 g{0.0f, 0.0f, -kGravity * weight};
  // The body's sums are in its own frame, so the world's downward pull is turned into it before it
  // is added.
  o.toLocal(g);
  body->localForce = Vector3::add(body->localForce, g);
  // Leaning moves the point where gravity acts: a first input of 0.5 with shiftX 100 moves it by
  // -50 along x, while the second input adds along y.
  const Vector3 arm{centre.x - input.filtered[0] * shiftX, centre.y + input.filtered[1] * shiftY, centre.z};
  body->torque = Vector3::add(body->torque, Vector3::cross(arm, g));

  // 7. Air levelling; in contact, the turn rates damped above the second threshold.
  const bool allowed = racer == nullptr || !riderInStates6to9(racer);
  // Without a racer the level counts as -1, which passes the test for a negative impact level
  // below.
  const float impact = racer != nullptr ? racer->sim.impactLevel : -1.0f;
  if (inContact == 0) {
    if (body->localVelocity.y > thresholds.x && allowed && impact < 0.0f &&
        (std::fabs(o.roll) < kLevelRollLimit || airOverride != 0.0f)) {
      float rate = airRate;
      if (contactChangeTime < airRampTime && airRampTime > 0.0f) {
        // The rate rises linearly from the start rate: with the defaults it is 0.25 a quarter
        // second after take-off.
        rate = airStartRate + (airRate - airStartRate) * contactChangeTime / airRampTime;
      }
      // Pitch and roll shrink by the same share: rate 1 and dt 0.02 keep 0.98 of them. The floor
      // at 0 stops a long step from tipping the sled to the other side.
      const float keep = std::max(0.0f, 1.0f - dt * rate);
      o.pitch *= keep;
      o.roll *= keep;
      o.dirty = 1;
    }
  } else if (wasInContact != 0 && body->localVelocity.y > thresholds.y) {
    body->angularVelocity = Vector3{body->angularVelocity.x * angularFactors.x, body->angularVelocity.y * angularFactors.y,
                                    body->angularVelocity.z * angularFactors.z};
  }

  // 8. A fallen computer rider's sled comes level.
  if (racer != nullptr && racer->kind == kRacerComputer && riderInState10(racer)) {
    const float keep = std::max(0.0f, 1.0f - dt * kComputerDownRate);
    o.pitch *= keep;
    o.roll *= keep;
    o.dirty = 1;
  }

  // 9.
  wasInContact = inContact;
}
