/*
 * Computes an object's position and orientation at a requested time from the packages of a
 * collector. The polynomial predictor leaves a time before the newest package to the collector's
 * interpolation and extrapolates a later one from that package, with as many derivatives as its
 * order allows. The motion it extrapolates with is picked from given or derived values, limited,
 * and kept in members. The result stays in the predictor until output copies it, so predict has to
 * run first.
 */
#include "game/net/dead_reckoning_predictor.h"

#include <cfloat>
#include <cmath>

#include "engine/base/game_hooks.h"

namespace {

// Scales the vector down to `limit` when it is longer.
void limitLength(float v[3], float limit) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > limit) {
    // All three components take the same factor, so the direction is kept: a length of 10 with a
    // limit of 5 halves each. The limits are above 0, so a zero vector never gets here and is not
    // divided by.
    const float scale = limit / length;
    for (int i = 0; i < 3; ++i) v[i] *= scale;
  }
}

// Cuts each rate above `limit` to it.
void limitRates(OrientedObject& o, float limit) {
  if (o.yaw > limit) o.yaw = limit;
  if (o.pitch > limit) o.pitch = limit;
  if (o.roll > limit) o.roll = limit;
  // The rates were changed directly, so whatever the object caches from them has to be rebuilt.
  o.dirty = 1;
}

void clear(float v[3]) { v[0] = v[1] = v[2] = 0.0f; }

void clear(OrientedObject& o) { o.reset(); }

// A velocity that came with the package wins over the one derived from it.
const float* velocityOf(const drDataPackage& p) { return p.hasVelocity ? p.velocity : p.derivedVelocity; }

const OrientedObject& angularVelocityOf(const drDataPackage& p) {
  return p.hasAngularVelocity ? p.angularVelocity : p.derivedAngularVelocity;
}

}  // namespace

drDataPredictor::drDataPredictor(drDataCollector* collector) : collector_(collector) {
  // Nothing has been predicted yet, so a reader must not rely on the cache.
  predictedOrientation_.dirty = 1;
}

void drDataPredictor::output(float position[3], OrientedObject& orientation) const {
  for (int i = 0; i < 3; ++i) position[i] = predictedPosition_[i];
  orientation.copy(predictedOrientation_);
}

drDataPredictorWithLimiter::drDataPredictorWithLimiter(drDataCollector* collector)
    : drDataPredictor(collector),
      maxSpeed_(FLT_MAX),
      maxAcceleration_(FLT_MAX),
      maxAngularSpeed_(FLT_MAX),
      maxAngularAcceleration_(FLT_MAX) {}

void drDataPredictorWithLimiter::setMaxSpeed(float value) {
  // Written as a negation so that NaN is refused along with 0 and negative values.
  if (!(value > 0.0f)) FatalClientError("drDataPredictorWithLimiter: max_speed must be positive.");
  maxSpeed_ = value;
}

void drDataPredictorWithLimiter::setMaxAcceleration(float value) {
  if (!(value > 0.0f)) FatalClientError("drDataPredictorWithLimiter: max_acc must be positive.");
  maxAcceleration_ = value;
}

void drDataPredictorWithLimiter::setMaxAngularSpeed(float value) {
  if (!(value > 0.0f)) FatalClientError("drDataPredictorWithLimiter: max_ang_speed must be positive.");
  maxAngularSpeed_ = value;
}

void drDataPredictorWithLimiter::setMaxAngularAcceleration(float value) {
  if (!(value > 0.0f)) FatalClientError("drDataPredictorWithLimiter: max_ang_acc must be positive.");
  maxAngularAcceleration_ = value;
}

drPolynomialDataPredictor::drPolynomialDataPredictor(drDataCollector* collector)
    : drDataPredictorWithLimiter(collector) {}

void drPolynomialDataPredictor::setOrder(int32_t order) {
  if (order < 0 || order > 2) {
    FatalClientError("drPolynomialDataPredictor: Only 0, 1 and 2 derivatives are supported.");
  }
  order_ = order;
  // Lower orders don't write these members in predict, so without the clearing they would keep the
  // motion of an earlier, higher order.
  if (order < 2) {
    clear(acceleration_);
    clear(angularAcceleration_);
  }
  if (order < 1) {
    clear(velocity_);
    clear(angularVelocity_);
  }
}

void drPolynomialDataPredictor::predict(float time) {
  const drDataPackage& newest = collector_->package(0);
  // A caller that predicts with a delay often asks for a time before the newest package. The
  // interpolated result is taken as it is, without limits, and the motion members keep their
  // earlier values.
  if (time < newest.time) {
    drDataPackage back;
    collector_->interpolateBack(back, time);
    for (int i = 0; i < 3; ++i) predictedPosition_[i] = back.position[i];
    predictedOrientation_.copy(back.orientation);
    return;
  }
  if (order_ < 0 || order_ > 2) FatalClientError("drPolynomialDataPredictor: Unavailable polynomial derivative.");

  // Never negative, as older times have returned above.
  const float dt = time - newest.time;
  const OrientedObject& at = newest.orientation;
  if (order_ == 0) {
    for (int i = 0; i < 3; ++i) predictedPosition_[i] = newest.position[i];
    predictedOrientation_.copy(at);
    return;
  }

  const float* v = velocityOf(newest);
  // Copied before limiting, so the package in the collector keeps its full velocity.
  for (int i = 0; i < 3; ++i) velocity_[i] = v[i];
  limitLength(velocity_, maxSpeed_);
  angularVelocity_.copy(angularVelocityOf(newest));
  limitRates(angularVelocity_, maxAngularSpeed_);

  if (order_ == 2) {
    const drDataPackage& previous = collector_->package(1);
    const float span = newest.time - previous.time;
    if (newest.hasAcceleration) {
      for (int i = 0; i < 3; ++i) acceleration_[i] = newest.acceleration[i];
    } else if (previous.hasAcceleration) {
      for (int i = 0; i < 3; ++i) acceleration_[i] = previous.acceleration[i];
    } else {
      // The difference uses the packages' own velocities, not the limited velocity_, so the speed
      // limit does not distort it. A change from 10 to 14 over 0.5 gives 8; two packages with the
      // same time give 0 instead of a division by 0.
      const float* a = velocityOf(newest);
      const float* b = velocityOf(previous);
      for (int i = 0; i < 3; ++i) acceleration_[i] = span > 0.0f ? (a[i] - b[i]) / span : 0.0f;
    }
    limitLength(acceleration_, maxAcceleration_);

    if (newest.hasAngularAcceleration) {
      angularAcceleration_.copy(newest.angularAcceleration);
    } else if (previous.hasAngularAcceleration) {
      angularAcceleration_.copy(previous.angularAcceleration);
    } else {
      const OrientedObject& a = angularVelocityOf(newest);
      const OrientedObject& b = angularVelocityOf(previous);
      // Same rule as for the linear acceleration: without a time difference the angular
      // acceleration is 0.
      const bool known = span > 0.0f;
      angularAcceleration_.yaw = known ? (a.yaw - b.yaw) / span : 0.0f;
      angularAcceleration_.pitch = known ? (a.pitch - b.pitch) / span : 0.0f;
      angularAcceleration_.roll = known ? (a.roll - b.roll) / span : 0.0f;
    }
    limitRates(angularAcceleration_, maxAngularAcceleration_);
  }

  // Position 100, velocity 10, acceleration 8 and dt 0.5 give 100 + 5 + 8 x 0.125 = 106. At order
  // 1 the last term drops out and the result is 105.
  const float half = order_ == 2 ? dt * dt * 0.5f : 0.0f;
  for (int i = 0; i < 3; ++i) {
    predictedPosition_[i] = newest.position[i] + velocity_[i] * dt + (order_ == 2 ? acceleration_[i] * half : 0.0f);
  }
  const OrientedObject& w = angularVelocity_;
  const OrientedObject& wa = angularAcceleration_;
  const bool second = order_ == 2;
  predictedOrientation_.yaw = at.yaw + w.yaw * dt + (second ? wa.yaw * half : 0.0f);
  predictedOrientation_.pitch = at.pitch + w.pitch * dt + (second ? wa.pitch * half : 0.0f);
  predictedOrientation_.roll = at.roll + w.roll * dt + (second ? wa.roll * half : 0.0f);
  // The angles were written field by field, so the cache no longer matches them.
  predictedOrientation_.dirty = 1;
}
