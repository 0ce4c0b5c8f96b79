/*
 * Produces a position and orientation for a chosen time from the samples of one object. A package
 * begins with startPackage, which predicts for the current clock before new data arrives, so that
 * setPosition can measure how far that prediction was off; the setters pass each sample on to the
 * registered collectors. update runs the prediction, moves a change of predictor forward and
 * adapts the delay to the measured error. At least one predictor has to be added first, because
 * startPackage, predict and update end the program when they meet an empty slot.
 */
#include "game/net/dead_reckoning_controller.h"

#include <cmath>

#include "engine/base/game_hooks.h"

// The error value is the mean of the last 10 position errors, and 0 until the first one is
// measured.
drDataPredictionController::drDataPredictionController() { errorTracker_.init(0.0f, 10, drDataTracker::kMean); }

int32_t drDataPredictionController::addPredictor(drDataPredictor* predictor) {
  if (predictorCount_ >= kSlots) FatalClientError("drDataPredictionController: Predictor limit reached.");
  const int32_t index = predictorCount_++;
  predictors_[index] = predictor;
  drDataCollector* collector = predictor->collector();
  // Predictors may share a collector. It is entered once, as a second entry would hand it each
  // sample twice; collectors with equal instance numbers count as one, and the first stays.
  bool known = false;
  for (int32_t i = 0; i < collectorCount_; ++i) {
    if (collectors_[i]->instanceNumber() == collector->instanceNumber()) known = true;
  }
  if (!known && collectorCount_ < kSlots) collectors_[collectorCount_++] = collector;
  return index;
}

drDataPredictor* drDataPredictionController::predictorAt(int32_t index) const {
  // An index below kSlots can still name a slot that was not filled, hence the null test.
  if (index < 0 || index >= kSlots || predictors_[index] == nullptr) {
    FatalClientError("drDataPredictionController: Undefined predictor referenced.");
  }
  return predictors_[index];
}

drDataCollector* drDataPredictionController::collectorAt(int32_t index) const {
  if (index < 0 || index >= kSlots || collectors_[index] == nullptr) {
    FatalClientError("drDataPredictionController: Undefined collector referenced.");
  }
  return collectors_[index];
}

void drDataPredictionController::setDelayingType(int32_t type) {
  if (type < 0 || type > 2) FatalClientError("drDataPredictionController: Unknown delaying type.");
  delayingType_ = type;
}

void drDataPredictionController::setMaximumDelay(float seconds) {
  if (seconds < 0.0f) FatalClientError("drDataPredictionController: Negative delay is not defined.");
  maximumDelay_ = seconds;
}

void drDataPredictionController::setErrorThreshold(float error) {
  if (error < 0.0f) FatalClientError("drDataPredictionController: Negative error is not defined.");
  errorThreshold_ = error;
}

void drDataPredictionController::setContactTimes(float minimum, float maximum) {
  if (minimum < 0.0f || maximum < 0.0f || minimum > maximum) {
    FatalClientError("drDataPredictionController: Undefined contact time setting.");
  }
  contactMinimum_ = minimum;
  contactMaximum_ = maximum;
}

void drDataPredictionController::setTransitionScaling(float scaling) {
  if (scaling < 0.0f) FatalClientError("drDataPredictionController: Negative transition scaling is not defined.");
  transitionScaling_ = scaling;
}

void drDataPredictionController::startPackage(float time) {
  // The prediction has to run before the collectors start the package: it leaves in
  // outputPosition_ what the old samples predict for this moment, which setPosition then compares
  // with the new position.
  lastResetTime_ = collectorAt(0)->currentTime();
  predict(lastResetTime_ - currentDelay_);
  for (int32_t i = 0; i < collectorCount_; ++i) collectors_[i]->startPackage(time);
}

void drDataPredictionController::setPosition(const float position[3]) {
  // The error is the straight-line distance: an output of (3, 4, 0) against a sample at the origin
  // counts as 5.
  float squares = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = outputPosition_[i] - position[i];
    squares += d * d;
  }
  errorTracker_.addSample(std::sqrt(squares));
  for (int32_t i = 0; i < collectorCount_; ++i) collectors_[i]->setPosition(position);
}

// Goes to the collectors only: the error that drives the delay comes from positions alone.
void drDataPredictionController::setOrientation(const OrientedObject& orientation) {
  for (int32_t i = 0; i < collectorCount_; ++i) collectors_[i]->setOrientation(orientation);
}

void drDataPredictionController::setVelocity(const float velocity[3]) {
  for (int32_t i = 0; i < collectorCount_; ++i) collectors_[i]->setVelocity(velocity);
}

void drDataPredictionController::setAngularVelocity(const OrientedObject& angularVelocity) {
  for (int32_t i = 0; i < collectorCount_; ++i) collectors_[i]->setAngularVelocity(angularVelocity);
}

void drDataPredictionController::setAcceleration(const float acceleration[3]) {
  for (int32_t i = 0; i < collectorCount_; ++i) collectors_[i]->setAcceleration(acceleration);
}

void drDataPredictionController::setAngularAcceleration(const OrientedObject& angularAcceleration) {
  for (int32_t i = 0; i < collectorCount_; ++i) collectors_[i]->setAngularAcceleration(angularAcceleration);
}

void drDataPredictionController::deriveMotion() {
  for (int32_t i = 0; i < collectorCount_; ++i) collectors_[i]->deriveMotion();
}

void drDataPredictionController::predict(float time) {
  drDataPredictor* active = predictorAt(activeIndex_);
  active->predict(time);
  active->output(outputPosition_, outputOrientation_);
  if (nextIndex_ == activeIndex_) return;

  // Both predictors write into the same output members, so the active one's result is set aside
  // before the next one overwrites it.
  float activePosition[3];
  OrientedObject activeOrientation;
  activeOrientation.copy(outputOrientation_);
  for (int i = 0; i < 3; ++i) activePosition[i] = outputPosition_[i];
  drDataPredictor* next = predictorAt(nextIndex_);
  next->predict(time);
  next->output(outputPosition_, outputOrientation_);
  drBlendMotion(outputPosition_, outputOrientation_, activePosition, activeOrientation, transitionProgress_,
                outputPosition_, outputOrientation_);
}

void drDataPredictionController::update() {
  drDataCollector* first = collectorAt(0);
  const float now = first->currentTime();

  // A running transition is finished before selectPredictor is asked again, so a new choice can't
  // cut a blend short.
  if (nextIndex_ == activeIndex_) {
    const int32_t selected = selectPredictor();
    // This tests the range alone; an empty slot within it is caught by predictorAt during the
    // prediction below.
    if (selected < 0 || selected >= kSlots) {
      FatalClientError("drDataPredictionController: Reference to undefined predictor.");
    }
    nextIndex_ = selected;
    if (nextIndex_ != activeIndex_) transitionProgress_ = 1.0f;
  }

  const float sinceReset = now - lastResetTime_;
  float predictionTime;
  if (sinceReset > contactMinimum_) {
    // Holds the clock time at which the gap since the last package was first seen above the
    // minimum; -1 means that no such gap is open.
    if (contactStart_ < 0.0f) contactStart_ = now;
    const float e = contactMaximum_ - contactMinimum_;
    if (sinceReset > contactMaximum_) {
      predictionTime = contactStart_ - currentDelay_ + e;
    } else {
      // e can't be 0 here: this branch needs a gap above the minimum but not above the maximum, so
      // the two differ.
      const float g = (now - currentDelay_ - contactStart_) / e;
      predictionTime = contactStart_ + e * (g - g * g);
    }
  } else {
    contactStart_ = -1.0f;
    predictionTime = now - currentDelay_;
  }
  predict(predictionTime);

  const float elapsed = now - lastUpdateTime_;
  if (nextIndex_ != activeIndex_) {
    // A scaling of 0 ends the transition at once.
    transitionProgress_ = transitionScaling_ > 0.0f ? transitionProgress_ - elapsed / transitionScaling_ : 0.0f;
    // Progress starts at 1 and falls by elapsed / scaling: with a scaling of 2 and frames of 0.5
    // it goes 0.75, 0.5, 0.25, 0, so the fourth update makes the next predictor the active one.
    // The value -1 marks that no transition runs.
    if (transitionProgress_ <= 0.0f) {
      transitionProgress_ = -1.0f;
      activeIndex_ = nextIndex_;
    }
  }

  const float error = errorTracker_.value();
  if (error > errorThreshold_ || currentDelay_ > 0.0f) {
    float h = minimumInterval_ > first->intervalTracker().value() ? minimumInterval_ : first->intervalTracker().value();
    // h is at least the elapsed time, so elapsed / h is at most 1 and one update adds no more than
    // the full growth.
    if (elapsed > h) h = elapsed;
    const float growth = (error - errorThreshold_) * (first->secondTracker().value() - currentDelay_) / errorThreshold_;
    // With a threshold of 100, an error of 150, a second tracker at 0.4 and no delay yet, growth
    // is 50 x 0.4 / 100 = 0.2; a frame of 0.05 with h = 1 then adds 0.01.
    if (growth > 0.0f) currentDelay_ += growth * elapsed / (h > 0.0000001f ? h : 0.0000001f);
  }

  if (currentDelay_ > maximumDelay_) currentDelay_ = maximumDelay_;
  // The negated test also holds for NaN, which an infinite growth times an elapsed time of 0
  // gives, so the delay returns to 0 instead of staying NaN.
  if (!(currentDelay_ >= 0.0f)) currentDelay_ = 0.0f;
  lastUpdateTime_ = now;
}
