/*
 * Stores incoming motion samples and turns them into derived rates and past states. A sample is
 * entered by startPackage, then the setters, then deriveMotion, and all of them work on the slot
 * at newest_. Reading goes through package(), which counts back from that slot. Since startPackage
 * accepts only rising times, neighbouring packages are in time order, and both the divisions in
 * deriveMotion and the search in interpolateBack rely on that.
 */
#include "game/net/dead_reckoning_collector.h"

#include "engine/base/game_hooks.h"

namespace {

// Counts collectors created, not those alive, so a number is not given out again after a collector
// is destroyed.
int32_t gNextCollectorInstance = 0;

constexpr float kHalfTurn = 3.14159f;
constexpr float kFullTurn = 6.28319f;

void copy3(float* to, const float* from) {
  for (int i = 0; i < 3; ++i) to[i] = from[i];
}

}  // namespace

// A difference of 3.5 becomes -2.78319. The loops repeat, so differences of several turns are
// reduced as well.
float drWrapAngleDifference(float difference) {
  while (difference > kHalfTurn) difference -= kFullTurn;
  while (difference < -kHalfTurn) difference += kFullTurn;
  return difference;
}

// From yaw 3.0 to -3.0 at f = 0.5 the difference -6.0 wraps to 0.28319, giving 3.1416 rather than
// 0. The angles are computed before setAngles writes them, which is what allows `out` to be
// `from`.
void drBlendMotion(const float* fromPosition, const OrientedObject& from, const float* toPosition,
                   const OrientedObject& to, float f, float* outPosition, OrientedObject& out) {
  for (int i = 0; i < 3; ++i) outPosition[i] = fromPosition[i] + (toPosition[i] - fromPosition[i]) * f;
  const float yaw = from.yaw + drWrapAngleDifference(to.yaw - from.yaw) * f;
  const float pitch = from.pitch + drWrapAngleDifference(to.pitch - from.pitch) * f;
  const float roll = from.roll + drWrapAngleDifference(to.roll - from.roll) * f;
  out.setAngles(yaw, pitch, roll);
}

// packages_ is sized from capacity_, which works because capacity_ is declared before it in the
// class; members are initialised in declaration order.
drDataCollector::drDataCollector(int32_t capacity, const float* clock, float defaultInterval)
    : capacity_(capacity < 1 ? 1 : capacity),
      packages_(static_cast<size_t>(capacity_)),
      clock_(clock),
      instanceNumber_(gNextCollectorInstance++) {
  intervalTracker_.init(defaultInterval, 10, drDataTracker::kDefault);
  secondTracker_.init(0.0f, 10, drDataTracker::kMedian);
}

void drDataCollector::startPackage(float time) {
  // An equal time is refused too, as it would give deriveMotion a time step of zero.
  if (count_ > 0 && !(packages_[newest_].time < time)) return;
  const int32_t previous = newest_;
  newest_ = (newest_ + 1) % capacity_;
  drDataPackage& p = packages_[newest_];
  // The slot may hold a sample from an earlier trip round the ring; the reset clears its flags and
  // derived values.
  p = drDataPackage{};
  p.time = time;
  p.localTime = currentTime();
  if (count_ < capacity_) ++count_;
  // Measures the spacing of arrivals by the local clock, not the sender's stamps. With a capacity
  // of 1 the count never reaches 2 and no interval is recorded.
  if (count_ >= 2) intervalTracker_.addSample(p.localTime - packages_[previous].localTime);
}

void drDataCollector::setPosition(const float position[3]) {
  drDataPackage& p = packages_[newest_];
  copy3(p.position, position);
  p.hasPosition = 1;
}

void drDataCollector::setVelocity(const float velocity[3]) {
  drDataPackage& p = packages_[newest_];
  copy3(p.velocity, velocity);
  p.hasVelocity = 1;
}

void drDataCollector::setAcceleration(const float acceleration[3]) {
  drDataPackage& p = packages_[newest_];
  copy3(p.acceleration, acceleration);
  p.hasAcceleration = 1;
}

void drDataCollector::setOrientation(const OrientedObject& orientation) {
  drDataPackage& p = packages_[newest_];
  p.orientation.copy(orientation);
  p.hasOrientation = 1;
}

void drDataCollector::setAngularVelocity(const OrientedObject& angularVelocity) {
  drDataPackage& p = packages_[newest_];
  p.angularVelocity.copy(angularVelocity);
  p.hasAngularVelocity = 1;
}

void drDataCollector::setAngularAcceleration(const OrientedObject& angularAcceleration) {
  drDataPackage& p = packages_[newest_];
  p.angularAcceleration.copy(angularAcceleration);
  p.hasAngularAcceleration = 1;
}

// Call it after the setters, once the newest package is filled.
void drDataCollector::deriveMotion() {
  drDataPackage& newest = package(0);
  if (!newest.hasPosition || !newest.hasOrientation) {
    FatalClientError("drDataCollector: Data package must at least have position and orientation.");
  }
  if (count_ >= 2) {
    const drDataPackage& before = package(1);
    const float dt = newest.time - before.time;
    for (int i = 0; i < 3; ++i) newest.derivedVelocity[i] = (newest.position[i] - before.position[i]) / dt;
    const OrientedObject& a = newest.orientation;
    const OrientedObject& b = before.orientation;
    // Wrapping before dividing keeps a heading that crosses the half turn from looking like a fast
    // spin: 3.0 to -3.0 in 0.1 s gives 2.8319 per second, not -60.
    newest.derivedAngularVelocity.setAngles(drWrapAngleDifference(a.yaw - b.yaw) / dt,
                                            drWrapAngleDifference(a.pitch - b.pitch) / dt,
                                            drWrapAngleDifference(a.roll - b.roll) / dt);
  }
  // Accelerations go to the package before the newest. They are differences of rates, not
  // headings, so they are not wrapped.
  if (count_ >= 3) {
    drDataPackage& previous = package(1);
    const drDataPackage& older = package(2);
    const float dt = previous.time - older.time;
    for (int i = 0; i < 3; ++i) {
      previous.derivedAcceleration[i] = (previous.velocity[i] - older.velocity[i]) / dt;
    }
    const OrientedObject& a = previous.angularVelocity;
    const OrientedObject& b = older.angularVelocity;
    previous.derivedAngularAcceleration.setAngles((a.yaw - b.yaw) / dt, (a.pitch - b.pitch) / dt,
                                                  (a.roll - b.roll) / dt);
  }
}

drDataPackage& drDataCollector::package(int32_t backSteps) {
  if (backSteps < 0) FatalClientError("drDataCollector: Negative backsteps are not defined.");
  const int32_t deepest = count_ > 0 ? count_ - 1 : 0;
  if (backSteps > deepest) backSteps = deepest;
  // Adding the capacity keeps the index from going negative: newest 1, 3 steps back in a ring of 4
  // gives slot 2.
  return packages_[(newest_ - backSteps + capacity_) % capacity_];
}

const drDataPackage& drDataCollector::package(int32_t backSteps) const {
  // Casting const away is allowed here because the other overload changes no member.
  return const_cast<drDataCollector*>(this)->package(backSteps);
}

void drDataCollector::setIntervalTracking(int32_t type, int32_t range) {
  intervalTracker_.setType(type);
  intervalTracker_.setRange(range);
}

void drDataCollector::setSecondTracking(int32_t type, int32_t range) {
  secondTracker_.setType(type);
  secondTracker_.setRange(range);
}

void drDataCollector::interpolateBack(drDataPackage& result, float time) {
  if (time > package(0).time) FatalClientError("drDataCollector: Can only interpolate backwards in time.");
  // Walks from the newest pair to the oldest and stops at the first pair whose older time is not
  // after `time`.
  for (int32_t back = 0; back + 1 < count_; ++back) {
    const drDataPackage& newer = package(back);
    const drDataPackage& older = package(back + 1);
    if (time < older.time) continue;
    // Velocities, flags and derived values stay those of the older package; only position, angles
    // and time are replaced below.
    result = older;
    const float span = newer.time - older.time;
    if (span > 0.000001f) {
      // With packages at 1.0 and 1.2, a time of 1.05 gives f = 0.25.
      const float f = (time - older.time) / span;
      drBlendMotion(older.position, older.orientation, newer.position, newer.orientation, f, result.position,
                    result.orientation);
      result.time = time;
    }
    return;
  }
  // Older than every package (or a single package): the oldest one as it is.
  result = package(count_ > 0 ? count_ - 1 : 0);
}
