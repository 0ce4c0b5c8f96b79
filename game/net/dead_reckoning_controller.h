// The dead-reckoning library's prediction controller: feeds the samples of one remote object to its
// collectors, runs the predictor its user selects, blends over to a newly selected one, and adapts a
// prediction delay to the observed prediction error. The user supplies `selectPredictor` in a
// subclass. A failed check ends the program through FatalClientError.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "game/net/dead_reckoning_collector.h"
#include "game/net/dead_reckoning_predictor.h"
#include "game/net/dead_reckoning_tracker.h"

class drDataPredictionController {
 public:
  static constexpr int32_t kSlots = 32;

  drDataPredictionController();
  virtual ~drDataPredictionController() = default;
  drDataPredictionController(const drDataPredictionController&) = delete;
  drDataPredictionController& operator=(const drDataPredictionController&) = delete;

  // The index of the predictor to use from now on (0..31).
  virtual int32_t selectPredictor() = 0;

  // Registers the predictor, and its collector unless one with the same instance number is
  // registered; returns the predictor's index. At most 32 ("drDataPredictionController: Predictor
  // limit reached.").
  int32_t addPredictor(drDataPredictor* predictor);
  // An index 0..31 with an entry, else "drDataPredictionController: Undefined predictor referenced."
  // ("... Undefined collector referenced.").
  drDataPredictor* predictorAt(int32_t index) const;
  drDataCollector* collectorAt(int32_t index) const;
  int32_t predictorCount() const { return predictorCount_; }
  int32_t collectorCount() const { return collectorCount_; }

  // 0..2, else "drDataPredictionController: Unknown delaying type.".
  void setDelayingType(int32_t type);
  // >= 0, else "drDataPredictionController: Negative delay is not defined.".
  void setMaximumDelay(float seconds);
  // >= 0, else "drDataPredictionController: Negative error is not defined.".
  void setErrorThreshold(float error);
  // Both >= 0 and minimum <= maximum, else "drDataPredictionController: Undefined contact time
  // setting.".
  void setContactTimes(float minimum, float maximum);
  // >= 0, else "drDataPredictionController: Negative transition scaling is not defined.".
  void setTransitionScaling(float scaling);
  void setMinimumInterval(float seconds) { minimumInterval_ = seconds; }

  // Notes the reset time (the first collector's clock), predicts for it minus the delay, and starts a
  // package at `time` in every collector.
  void startPackage(float time);
  // Records the distance of the last output from `position` in the error tracker, then sets the
  // position in every collector.
  void setPosition(const float position[3]);
  void setOrientation(const OrientedObject& orientation);
  void setVelocity(const float velocity[3]);
  void setAngularVelocity(const OrientedObject& angularVelocity);
  void setAcceleration(const float acceleration[3]);
  void setAngularAcceleration(const OrientedObject& angularAcceleration);
  void deriveMotion();

  // Runs the active predictor for `time` (blending with the next one during a transition) into the
  // output.
  void predict(float time);
  // Once per frame: selects the next predictor when none is pending ("drDataPredictionController:
  // Reference to undefined predictor." for an index outside 0..31), predicts for the delayed (or,
  // after a long contact, eased) time, advances a transition, and grows the delay while the error
  // stays above the threshold.
  void update();

  const float* position() const { return outputPosition_; }
  const OrientedObject& orientation() const { return outputOrientation_; }
  float currentDelay() const { return currentDelay_; }
  int32_t activePredictor() const { return activeIndex_; }
  int32_t nextPredictor() const { return nextIndex_; }
  float transitionProgress() const { return transitionProgress_; }
  drDataTracker& errorTracker() { return errorTracker_; }

 private:
  int32_t delayingType_ = 2;
  float maximumDelay_ = 5.0f;
  float minimumInterval_ = 1.0f;
  float currentDelay_ = 0.0f;
  float errorThreshold_ = 100.0f;
  drDataTracker errorTracker_;
  float contactMinimum_ = 2.0f;
  float contactMaximum_ = 4.0f;
  float contactStart_ = -1.0f;
  int32_t activeIndex_ = 0;
  int32_t nextIndex_ = 0;
  float transitionProgress_ = -1.0f;
  float transitionScaling_ = 1.0f;
  drDataPredictor* predictors_[kSlots] = {};
  int32_t predictorCount_ = 0;
  drDataCollector* collectors_[kSlots] = {};
  int32_t collectorCount_ = 0;
  float outputPosition_[3] = {0.0f, 0.0f, 0.0f};
  OrientedObject outputOrientation_;
  float lastUpdateTime_ = 0.0f;
  float lastResetTime_ = 0.0f;
};
