// The dead-reckoning library's data collector: a ring of the last motion samples (data packages) of
// one remote object, stamped with the sender's time and the local clock, with the motion derived from
// consecutive packages and interpolation back in time. A failed check ends the program through
// FatalClientError.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/oriented_object.h"
#include "game/net/dead_reckoning_tracker.h"

// An angle difference brought into -3.14159..3.14159 by adding or subtracting 6.28319, so that an
// interpolation between two headings goes the short way.
float drWrapAngleDifference(float difference);

// A position and an orientation the fraction `f` of the way from one motion to another, each angle
// the short way: out = from + (to - from) f, the orientation marked dirty. `out` may be `from`.
void drBlendMotion(const float* fromPosition, const OrientedObject& from, const float* toPosition,
                   const OrientedObject& to, float f, float* outPosition, OrientedObject& out);

// One motion sample. The flags tell which of the six given values the sender filled in.
struct drDataPackage {
  float position[3] = {0.0f, 0.0f, 0.0f};
  float velocity[3] = {0.0f, 0.0f, 0.0f};
  float acceleration[3] = {0.0f, 0.0f, 0.0f};
  OrientedObject orientation;
  OrientedObject angularVelocity;  // the angles hold rates in radians per second
  OrientedObject angularAcceleration;
  uint8_t hasPosition = 0;
  uint8_t hasVelocity = 0;
  uint8_t hasAcceleration = 0;
  uint8_t hasOrientation = 0;
  uint8_t hasAngularVelocity = 0;
  uint8_t hasAngularAcceleration = 0;
  float time = 0.0f;       // the sender's time of the sample
  float localTime = 0.0f;  // the local clock when the package was started
  float derivedVelocity[3] = {0.0f, 0.0f, 0.0f};
  float derivedAcceleration[3] = {0.0f, 0.0f, 0.0f};
  OrientedObject derivedAngularVelocity;
  OrientedObject derivedAngularAcceleration;
};

class drDataCollector {
 public:
  // A ring of `capacity` packages (at least one), read against the float clock `clock` (null reads
  // as 0). The interval tracker starts at `defaultInterval` (range 10, type 0); the second tracker,
  // which the library's user feeds (the controller grows its delay toward its result), at 0 (range
  // 10, type 3). Each collector takes the next instance number, counting from 0.
  drDataCollector(int32_t capacity, const float* clock, float defaultInterval);
  virtual ~drDataCollector() = default;
  drDataCollector(const drDataCollector&) = delete;
  drDataCollector& operator=(const drDataCollector&) = delete;

  // Starts a fresh package at the sender's time `time`; ignored unless it is after the newest one.
  // From the second package on the interval tracker receives the local time between the two newest.
  void startPackage(float time);
  // Fill the newest package and set its flag.
  void setPosition(const float position[3]);
  void setVelocity(const float velocity[3]);
  void setAcceleration(const float acceleration[3]);
  void setOrientation(const OrientedObject& orientation);
  void setAngularVelocity(const OrientedObject& angularVelocity);
  void setAngularAcceleration(const OrientedObject& angularAcceleration);
  // The newest package needs a position and an orientation ("drDataCollector: Data package must at
  // least have position and orientation."). From two packages on: the newest one's derived velocity
  // and angular velocity from the two newest positions and orientations. From three on: the previous
  // package's derived acceleration and angular acceleration from the given velocities and angular
  // velocities of the previous two.
  void deriveMotion();
  // The package `backSteps` before the newest (at most count - 1 back); negative steps end with
  // "drDataCollector: Negative backsteps are not defined.".
  drDataPackage& package(int32_t backSteps);
  const drDataPackage& package(int32_t backSteps) const;
  int32_t packageCount() const { return count_; }
  int32_t capacity() const { return capacity_; }
  float currentTime() const { return clock_ != nullptr ? *clock_ : 0.0f; }
  int32_t instanceNumber() const { return instanceNumber_; }
  void setIntervalTracking(int32_t type, int32_t range);
  void setSecondTracking(int32_t type, int32_t range);
  drDataTracker& intervalTracker() { return intervalTracker_; }
  drDataTracker& secondTracker() { return secondTracker_; }
  // The state at `time`, which must not be after the newest package ("drDataCollector: Can only
  // interpolate backwards in time."): a copy of the older of the two packages around it, with the
  // position and the angles (the short way) interpolated when their times differ by more than
  // 0.000001 s. Before the oldest package it is a copy of the oldest.
  virtual void interpolateBack(drDataPackage& result, float time);

 private:
  int32_t capacity_;
  int32_t newest_ = 0;
  int32_t count_ = 0;
  std::vector<drDataPackage> packages_;
  const float* clock_;
  drDataTracker intervalTracker_;
  drDataTracker secondTracker_;
  int32_t instanceNumber_;
};
