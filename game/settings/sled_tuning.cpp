/*
 * Turns six sled options into handling factors and scales the global physics constants by them.
 * Each setter stores one option and runs computeFactors, which ends in applyToPhysics. The factors
 * are rebuilt from all six options each time, so the order of setter calls does not affect the
 * outcome.
 */
#include "game/settings/sled_tuning.h"

#include "game/settings/physics_tunables.h"
#include "game/settings/surface_contact.h"

SledTuning gSledTuning;

namespace {

int32_t withinRange(int32_t value, int32_t count) { return value >= 0 && value < count ? value : 0; }

}  // namespace

float SledTuning::getSteeringRating() const { return steering + 0.3f * (1.0f - stability); }

void SledTuning::computeFactors() {
  // The model sets a, t and s, the lug height r and l, the stiffness b; later steps multiply
  // these, so the order of the switches matters. With all options 0: a 0.6, t 0.54, r 0.6, s 0.4,
  // l 0.5, b 1.
  float a = 0.5f, t = 0.5f, r = 0.5f, s = 0.5f, l = 0.5f, b = 1.0f;
  switch (model) {
    case 0: a = 0.6f; t = 0.6f; s = 0.5f; break;
    case 1: a = 0.8f; t = 0.5f; s = 0.55f; break;
    case 2: a = 0.7f; t = 0.7f; s = 0.4f; break;
    default: break;
  }
  switch (lugHeight) {
    case 0: r = 0.5f; l = 0.5f; break;
    case 1: r = 0.55f; l = 0.55f; s *= 0.9f; t *= 0.8f; break;
    // With studs 0 the step below multiplies 0.6 by 1.1, so this lug height ends at 0.66 either
    // way.
    case 2: r = studs != 0 ? 0.66f : 0.6f; l = 0.6f; s *= 0.8f; t *= 0.6f; break;
    default: break;
  }
  if (studs == 0) {
    r *= lugHeight == 0 ? 1.2f : (lugHeight == 1 ? 1.15f : 1.1f);
    s *= 0.8f;
    t *= 0.9f;
  }
  switch (frontCouple) {
    case 1: s *= 0.9f; l *= 1.1f; break;
    case 2: s *= 0.8f; l *= 1.2f; break;
    default: break;
  }
  switch (stabilizerStiffness) {
    case 0: b = 1.0f; break;
    case 1: b = 0.6f; r *= 1.2f; break;
    case 2: b = 0.4f; r *= 1.4f; break;
    default: break;
  }
  switch (clutch) {
    case 1: a *= 0.8f; t *= 1.1f; break;
    case 2: a *= 0.6f; t *= 1.2f; break;
    default: break;
  }
  acceleration = a;
  topSpeed = t;
  traction = r;
  steering = s;
  snowLift = l;
  stability = b;
  applyToPhysics();
}

void SledTuning::applyToPhysics() {
  // Must come first, because the lines below scale the current values in place.
  RestoreBaseConstants();
  gas_acc = gas_acc * (acceleration + 0.5f);
  pow_train_fric = pow_train_fric * (traction + 0.5f);
  acc_steer_red = acc_steer_red * (steering + 0.5f);
  if (acc_steer_red > 1.0f) acc_steer_red = 1.0f;
  tip_fact = tip_fact * (1.0f - stability);
  trans_fact = trans_fact * (1.0f - snowLift);
  top_speed = top_speed * (topSpeed + 0.5f);
  // Stability 1 leaves the friction unchanged; 0.4 raises it by a factor of 1.2.
  ski_fric = ski_fric * (1.3333334f - stability / 3.0f);
  // Uses the already rescaled top_speed and gas_acc. A top_speed of 50 makes the bracket about
  // zero, leaving 13.888889.
  track_speed_limit =
      (top_speed / 3.6f - 13.888889f) * gas_acc / (gas_acc - internal_slow - follow_ground) + 13.888889f;
  PropagateContactConstants();
}

void SledTuning::setModel(int32_t value) {
  model = withinRange(value, kModelCount);
  computeFactors();
}

void SledTuning::setLugHeight(int32_t value) {
  lugHeight = withinRange(value, kLugHeightCount);
  computeFactors();
}

void SledTuning::setStuds(int32_t value) {
  studs = withinRange(value, kStudsCount);
  computeFactors();
}

void SledTuning::setFrontCouple(int32_t value) {
  frontCouple = withinRange(value, kFrontCoupleCount);
  computeFactors();
}

void SledTuning::setStabilizerStiffness(int32_t value) {
  stabilizerStiffness = withinRange(value, kStabilizerStiffnessCount);
  computeFactors();
}

void SledTuning::setClutch(int32_t value) {
  clutch = withinRange(value, kClutchCount);
  computeFactors();
}
