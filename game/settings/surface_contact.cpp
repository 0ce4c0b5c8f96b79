/*
 * Keeps a backup of eight physics tunables and builds the friction records from their current
 * values. The sled tuning restores the backup, rescales the tunables and then calls
 * PropagateContactConstants, so the records follow the tuned values.
 */
#include "game/settings/surface_contact.h"

#include "game/settings/physics_tunables.h"

SurfaceFriction gSurfaceContact[kSurfaceClassCount];
SurfaceFriction gDeepSnowContact;
SurfaceFriction gDefaultContact;
// Until the first save the backup holds the tunables' start values, so that a tuning change made
// before the vehicle physics starts restores those rather than zeros.
BaseConstants gBaseConstants = {pow_train_fric, ski_fric, gas_acc, acc_steer_red, tip_fact, trans_fact, side_factor,
                                top_speed};

// Call this only while the tunables are unscaled; otherwise tuned values become the new base and
// the next tuning multiplies them again.
void SaveBaseConstants() {
  gBaseConstants.powTrainFric = pow_train_fric;
  gBaseConstants.skiFric = ski_fric;
  gBaseConstants.gasAcc = gas_acc;
  gBaseConstants.accSteerRed = acc_steer_red;
  gBaseConstants.tipFact = tip_fact;
  gBaseConstants.transFact = trans_fact;
  gBaseConstants.sideFactor = side_factor;
  gBaseConstants.topSpeed = top_speed;
}

void RestoreBaseConstants() {
  pow_train_fric = gBaseConstants.powTrainFric;
  ski_fric = gBaseConstants.skiFric;
  gas_acc = gBaseConstants.gasAcc;
  acc_steer_red = gBaseConstants.accSteerRed;
  tip_fact = gBaseConstants.tipFact;
  trans_fact = gBaseConstants.transFact;
  side_factor = gBaseConstants.sideFactor;
  top_speed = gBaseConstants.topSpeed;
}

namespace {

// Track friction is a parameter because the deep-snow record passes the saved value; the other
// fields come from the current tunables.
SurfaceFriction fromTunables(float trackFriction) {
  return SurfaceFriction{ski_fric, trackFriction, loose_grip_side, loose_grip_front, loose_grip_ski, side_factor};
}

}  // namespace

void PropagateContactConstants() {
  const float F = ski_fric;
  const float P = pow_train_fric;
  // Fills every class first, so a class without an override below keeps the plain tunables and no
  // value from an earlier call remains.
  for (SurfaceFriction& record : gSurfaceContact) record = fromTunables(P);

  SurfaceFriction& hard = gSurfaceContact[1];
  // Fixed numbers, so sled tuning does not change this class's ski and track friction.
  hard.skiFriction = 283000.0f;
  hard.trackFriction = 157800.0f;
  hard.looseGripFront = 0.8f;
  hard.sideFactor = 0.8f;
  gSurfaceContact[2].skiFriction = F * 1.2f;
  gSurfaceContact[2].trackFriction = P * 1.2f;
  gSurfaceContact[3].trackFriction = P * 1.2f;
  gSurfaceContact[3].looseGripFront = 0.8f;
  gSurfaceContact[3].sideFactor = 0.8f;
  gSurfaceContact[4].trackFriction = P * 0.94f;
  gSurfaceContact[4].sideFactor = 0.4f;
  // With F and P both 1000, this class gets 730 and 760.
  gSurfaceContact[5].skiFriction = F * 0.73f;
  gSurfaceContact[5].trackFriction = P * 0.76f;
  gSurfaceContact[5].sideFactor = 0.35f;
  gSurfaceContact[11].trackFriction = P * 0.88f;
  gSurfaceContact[11].sideFactor = 0.36f;

  gDeepSnowContact = fromTunables(gBaseConstants.powTrainFric);
  gDefaultContact = fromTunables(P);
}
