// The dead-reckoning library's predictors: each reads one collector and extrapolates its newest
// package to a requested time (or interpolates back when the time is older). The polynomial
// predictor extrapolates with velocity and acceleration, limited by maximum speeds. A failed check
// ends the program through FatalClientError.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "game/net/dead_reckoning_collector.h"

class drDataPredictor {
 public:
  explicit drDataPredictor(drDataCollector* collector);
  virtual ~drDataPredictor() = default;
  drDataPredictor(const drDataPredictor&) = delete;
  drDataPredictor& operator=(const drDataPredictor&) = delete;

  // Computes the predicted position and orientation for `time`.
  virtual void predict(float time) = 0;
  // Copies the last prediction out.
  void output(float position[3], OrientedObject& orientation) const;
  drDataCollector* collector() const { return collector_; }

 protected:
  drDataCollector* collector_;
  float predictedPosition_[3] = {0.0f, 0.0f, 0.0f};
  OrientedObject predictedOrientation_;  // its cache is stale until a reader rebuilds it
};

class drDataPredictorWithLimiter : public drDataPredictor {
 public:
  explicit drDataPredictorWithLimiter(drDataCollector* collector);

  // Each limit must be above 0, else "drDataPredictorWithLimiter: max_speed must be positive."
  // (max_acc, max_ang_speed, max_ang_acc likewise). The defaults are the largest float.
  void setMaxSpeed(float value);
  void setMaxAcceleration(float value);
  void setMaxAngularSpeed(float value);
  void setMaxAngularAcceleration(float value);

 protected:
  float maxSpeed_;
  float maxAcceleration_;
  float maxAngularSpeed_;
  float maxAngularAcceleration_;
  // The motion used by the last prediction.
  float velocity_[3] = {0.0f, 0.0f, 0.0f};
  float acceleration_[3] = {0.0f, 0.0f, 0.0f};
  OrientedObject angularVelocity_;
  OrientedObject angularAcceleration_;
};

class drPolynomialDataPredictor : public drDataPredictorWithLimiter {
 public:
  explicit drPolynomialDataPredictor(drDataCollector* collector);

  // Before the newest package: the collector's interpolation. After it, by order: 0 holds the newest
  // position and orientation; 1 adds velocity x dt (the given velocity, else the derived one, scaled
  // down to the maximum speed; each angular rate above the maximum angular speed cut to it); 2 adds
  // acceleration x dt^2 / 2 (the newest given, else the previous given, else the change of the two
  // newest velocities over their time difference; limited like the velocity).
  void predict(float time) override;
  // 0..2, else "drPolynomialDataPredictor: Only 0, 1 and 2 derivatives are supported."; below 2 the
  // accelerations are cleared, at 0 also the velocities.
  void setOrder(int32_t order);
  int32_t order() const { return order_; }

 private:
  int32_t order_ = 2;
};
