/*
 * Checks the prediction of remote motion from its smallest part upward. Packages of position,
 * orientation and optional rates enter a collector, which keeps the newest ones in a ring and
 * derives velocities and accelerations from neighbouring packages. Predictors read a collector to
 * work out a position for a given time, and a controller chooses among predictors, blends from one
 * to the next and adapts a delay. The collectors hold a pointer to the test's clock variable, so
 * assigning to it moves local time. Failed checks end in a QuitProgram exception, which the last
 * test catches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/quit.h"
#include "game/app/fatal_exit.h"
#include "game/net/dead_reckoning_collector.h"
#include "game/net/dead_reckoning_controller.h"
#include "game/net/dead_reckoning_predictor.h"
#include "game/net/dead_reckoning_tracker.h"
#include "platform/random.h"

namespace {

OrientedObject angles(float yaw, float pitch, float roll) {
  OrientedObject o;
  o.setAngles(yaw, pitch, roll);
  return o;
}

// Starts a package at `time` with a position (x, 0, 0), a yaw and optionally a velocity along x.
void addPackage(drDataCollector& c, float time, float x, float yaw = 0.0f, const float* velocity = nullptr) {
  // The setters take no time of their own: they fill the package that startPackage has just
  // opened, so it has to come first.
  c.startPackage(time);
  const float p[3] = {x, 0.0f, 0.0f};
  c.setPosition(p);
  c.setOrientation(angles(yaw, 0.0f, 0.0f));
  if (velocity != nullptr) c.setVelocity(velocity);
}

TEST(DeadReckoningTracker, ResultsByTypeOverTheRing) {
  struct Case {
    int32_t type;
    int32_t range;
    float weight;
    std::vector<float> samples;
    float expected;
  };
  // kWeighted takes the samples in order of value, and with weight 2 the second counts half as
  // much as the first: {1, 2} and {2, 1} both give (1 + 1) / 1.5 = 1.333. kDefault ignores its
  // samples and returns the 7 given to init. A range of 3 keeps only 2, 3 and 10 of the four
  // samples, with mean 5.
  const Case cases[] = {
      {drDataTracker::kMedian, 10, 2.0f, {5, 1, 3}, 3.0f},
      {drDataTracker::kWeighted, 10, 2.0f, {1, 2}, (1.0f + 2.0f / 2.0f) / 1.5f},
      {drDataTracker::kWeighted, 10, 2.0f, {2, 1}, (1.0f + 2.0f / 2.0f) / 1.5f},  // value order, not arrival
      {drDataTracker::kWeighted, 10, 0.0f, {4, 9, 1}, 9.0f},
      {drDataTracker::kDefault, 10, 2.0f, {1, 2}, 7.0f},
      {drDataTracker::kNewest, 10, 2.0f, {4, 9, 1}, 1.0f},
      {drDataTracker::kMean, 10, 2.0f, {1, 2, 6}, 3.0f},
      // The oldest sample leaves a full ring: 1 and 9 are gone.
      {drDataTracker::kMean, 3, 2.0f, {1, 2, 3, 10}, 5.0f},
      {drDataTracker::kMedian, 3, 2.0f, {9, 1, 5, 2}, 2.0f},
  };
  for (const Case& c : cases) {
    drDataTracker t;
    t.init(7.0f, c.range, c.type);
    t.setWeight(c.weight);
    for (float s : c.samples) t.addSample(s);
    EXPECT_NEAR(t.value(), c.expected, 1e-5f) << "type " << c.type << " range " << c.range;
  }
}

TEST(DeadReckoningTracker, MedianFollowsTheLastSamplesAndLimitsDropValues) {
  drDataTracker t;
  t.init(0.0f, 5, drDataTracker::kMedian);
  platform::GameRandom random(77);
  std::vector<float> all;
  for (int i = 0; i < 300; ++i) {
    // Whole numbers from 0 to 49 make equal samples within a window likely and allow an exact
    // comparison.
    const float v = static_cast<float>(random.next() % 50);
    all.push_back(v);
    t.addSample(v);
    // The expected value is worked out afresh from the last five samples, or fewer at the start.
    // With an even count the upper of the two middle values is the median: after two samples, the
    // larger one.
    std::vector<float> window(all.end() - std::min<size_t>(all.size(), 5), all.end());
    std::sort(window.begin(), window.end());
    ASSERT_EQ(t.value(), window[window.size() / 2]) << "after sample " << i;
  }

  drDataTracker limited;
  limited.init(0.0f, 4, drDataTracker::kNewest);
  limited.setUpperLimit(5.0f);
  limited.setLowerLimit(-1.0f);
  // Values outside the limits are dropped, not clamped: 6 and -2 leave no trace, so 3 is still the
  // newest sample and the count stays 1.
  limited.addSample(3.0f);
  limited.addSample(6.0f);
  limited.addSample(-2.0f);
  EXPECT_EQ(limited.value(), 3.0f);
  EXPECT_EQ(limited.count, 1);

  // A range of 0 leaves no room for samples, so the value stays at the default given to init.
  drDataTracker empty;
  empty.init(4.0f, 0, drDataTracker::kMean);
  empty.addSample(1.0f);
  EXPECT_EQ(empty.value(), 4.0f);
}

TEST(DeadReckoningCollector, KeepsOnlyLaterPackagesAndDerivesMotion) {
  float clock = 10.0f;
  drDataCollector c(4, &clock, 0.5f);
  // With kNewest the tracker returns the last interval unchanged, which allows exact comparisons
  // below.
  c.setIntervalTracking(drDataTracker::kNewest, 10);
  addPackage(c, 1.0f, 0.0f, 3.0f);
  clock = 10.25f;
  c.startPackage(1.0f);  // not after the newest: ignored
  c.startPackage(0.5f);
  EXPECT_EQ(c.packageCount(), 1);
  EXPECT_EQ(c.intervalTracker().value(), 0.5f);  // still the default

  const float v1[3] = {2.0f, 0.0f, 0.0f};
  addPackage(c, 1.5f, 1.0f, -3.0f, v1);
  c.deriveMotion();
  EXPECT_EQ(c.packageCount(), 2);
  EXPECT_EQ(c.intervalTracker().value(), 0.25f);  // local clock between the two starts
  EXPECT_EQ(c.package(0).localTime, 10.25f);
  // Velocity follows from the packages' own times, not from the local clock: (1 - 0) / (1.5 - 1.0)
  // = 2, although the two packages arrived only 0.25 s apart.
  EXPECT_FLOAT_EQ(c.package(0).derivedVelocity[0], 2.0f);
  // From 3.0 to -3.0 is 0.28319 forward the short way, over 0.5 s.
  EXPECT_NEAR(c.package(0).derivedAngularVelocity.yaw, 0.28319f * 2.0f, 1e-4f);

  const float v2[3] = {6.0f, 0.0f, 0.0f};
  addPackage(c, 2.5f, 5.0f, -3.0f, v2);
  c.setAngularVelocity(angles(0.5f, 0.0f, 0.0f));
  // package(n) counts back from the newest. The rates are written straight into the older packages
  // before deriveMotion reads them.
  c.package(1).angularVelocity = angles(1.5f, 0.0f, 0.0f);
  c.package(2).angularVelocity = angles(0.5f, 0.0f, 0.0f);
  c.deriveMotion();
  // The previous package's acceleration: given velocities 2 and 0 of the two before the newest, 0.5 s apart.
  EXPECT_FLOAT_EQ(c.package(1).derivedAcceleration[0], 4.0f);
  // (1.5 - 0.5) / 0.5 s = 2, from the rates set by hand in packages 1 and 2.
  EXPECT_FLOAT_EQ(c.package(1).derivedAngularAcceleration.yaw, 2.0f);
  // The derived velocity has a field of its own and is worked out even though a velocity of 6 was
  // given: (5 - 1) / 1 s = 4.
  EXPECT_FLOAT_EQ(c.package(0).derivedVelocity[0], 4.0f);

  // Back steps stop at the oldest package; the ring keeps the newest four.
  EXPECT_EQ(c.package(9).time, 1.0f);
  addPackage(c, 3.0f, 6.0f);
  addPackage(c, 4.0f, 7.0f);
  // Five packages have been accepted and the ring holds four, so the one from 1.0 is gone and 1.5
  // is now the oldest.
  EXPECT_EQ(c.packageCount(), 4);
  EXPECT_EQ(c.package(9).time, 1.5f);
}

TEST(DeadReckoningCollector, InterpolatesBackTheShortWay) {
  float clock = 0.0f;
  drDataCollector c(8, &clock, 1.0f);
  addPackage(c, 1.0f, 0.0f, 0.0f);
  addPackage(c, 2.0f, 10.0f, 6.0f);

  // 6 rad is more than half a turn, so the difference becomes 6 - 6.28319 = -0.28319.
  EXPECT_NEAR(drWrapAngleDifference(6.0f), -0.28319f, 1e-5f);
  struct Case {
    float time;
    float x;
    float yaw;
  };
  // Halfway between the packages x is 5 and yaw is half of -0.28319. At 2.0 the result is -0.28319
  // and not the stored 6: the same direction, a full turn apart, so yaw values must not be
  // compared as plain numbers.
  const Case cases[] = {
      {2.0f, 10.0f, -0.28319f},  // the whole 6.0 rad step taken the short way
      {1.5f, 5.0f, -0.141595f},
      {1.0f, 0.0f, 0.0f},
      {0.25f, 0.0f, 0.0f},  // before the oldest package: the oldest one
  };
  for (const Case& k : cases) {
    drDataPackage r;
    c.interpolateBack(r, k.time);
    EXPECT_NEAR(r.position[0], k.x, 1e-4f) << k.time;
    EXPECT_NEAR(r.orientation.yaw, k.yaw, 1e-4f) << k.time;
  }
}

TEST(DeadReckoningPredictor, PolynomialOrdersWithLimits) {
  float clock = 0.0f;
  drDataCollector c(8, &clock, 1.0f);
  const float v0[3] = {2.0f, 0.0f, 0.0f};
  const float v1[3] = {10.0f, 0.0f, 0.0f};
  addPackage(c, 0.0f, 0.0f, 0.0f, v0);
  addPackage(c, 1.0f, 10.0f, 0.0f, v1);
  // Only the newest package gets turning rates; the one before it counts as having none.
  c.setAngularVelocity(angles(3.0f, -4.0f, 0.5f));

  struct Case {
    int32_t order;
    float maxSpeed;
    float maxAcceleration;
    float maxAngularSpeed;
    float time;
    float x;
    float yaw;
    float pitch;
  };
  const float big = 1e30f;
  // With t counted from the newest package at 1 s, x is 10 + v t + a t² / 2, cut off after the
  // predictor's order. In the second row the speed of 10 is limited to 5, so 2 s add 10. In the
  // fourth, 1 s adds 10 for the speed and 4 for the acceleration of 8, while yaw is 3 + 3 / 2 =
  // 4.5.
  const Case cases[] = {
      {0, big, big, big, 3.0f, 10.0f, 0.0f, 0.0f},
      {1, 5.0f, big, big, 3.0f, 20.0f, 6.0f, -8.0f},  // 5 units a second
      {1, big, big, 1.0f, 2.0f, 20.0f, 1.0f, -4.0f},  // rates above the limit are cut, not below
      // Acceleration from the velocities 2 and 10 one second apart: 8, then limited to 2.
      // The angular acceleration likewise: the previous package has no rates, so (3, -4) per second.
      {2, big, big, big, 2.0f, 10.0f + 10.0f + 4.0f, 4.5f, -6.0f},
      {2, big, 2.0f, big, 2.0f, 10.0f + 10.0f + 1.0f, 4.5f, -6.0f},
      {2, big, big, big, 0.5f, 5.0f, 0.0f, 0.0f},  // before the newest package: interpolated
  };
  for (const Case& k : cases) {
    // A new predictor for each row keeps the limits of one row out of the next.
    drPolynomialDataPredictor p(&c);
    p.setOrder(k.order);
    p.setMaxSpeed(k.maxSpeed);
    p.setMaxAcceleration(k.maxAcceleration);
    p.setMaxAngularSpeed(k.maxAngularSpeed);
    // predict() does the work and output() only hands over its result, so the order of the two
    // calls matters.
    p.predict(k.time);
    float pos[3];
    OrientedObject o;
    p.output(pos, o);
    EXPECT_FLOAT_EQ(pos[0], k.x) << "order " << k.order << " at " << k.time;
    EXPECT_FLOAT_EQ(o.yaw, k.yaw) << "order " << k.order << " at " << k.time;
    EXPECT_FLOAT_EQ(o.pitch, k.pitch) << "order " << k.order << " at " << k.time;
  }

  // A given acceleration wins over the derived one.
  const float a[3] = {-2.0f, 0.0f, 0.0f};
  c.setAcceleration(a);
  // No order is set here; the acceleration term in the expected value shows that a new predictor
  // starts with order 2. Over 2 s the given -2 adds -2 x 4 / 2 = -4.
  drPolynomialDataPredictor p(&c);
  p.predict(3.0f);
  float pos[3];
  OrientedObject o;
  p.output(pos, o);
  EXPECT_FLOAT_EQ(pos[0], 10.0f + 20.0f - 4.0f);
}

// Uses the predictor its `choice` names.
class ChoosingController : public drDataPredictionController {
 public:
  int32_t choice = 0;
  // update() asks for this index; an answer other than the active predictor starts a transition.
  int32_t selectPredictor() override { return choice; }
};

TEST(DeadReckoningController, BlendsThroughATransitionAndGrowsItsDelay) {
  float clock = 0.0f;
  drDataCollector c(8, &clock, 1.0f);
  drPolynomialDataPredictor holding(&c);
  holding.setOrder(0);
  drPolynomialDataPredictor moving(&c);
  moving.setOrder(1);
  ChoosingController ctl;
  ctl.setContactTimes(100.0f, 200.0f);  // keep the contact easing out of the way
  // addPredictor returns the predictor's index, the number that selectPredictor has to use. The
  // controller gets pointers, so the predictors must outlive it, as the order of declaration here
  // ensures.
  EXPECT_EQ(ctl.addPredictor(&holding), 0);
  EXPECT_EQ(ctl.addPredictor(&moving), 1);
  EXPECT_EQ(ctl.collectorCount(), 1);  // both read the same collector

  const float v[3] = {10.0f, 0.0f, 0.0f};
  const float start[3] = {0.0f, 0.0f, 0.0f};
  // Packages given to the controller reach the collector its predictors read, so nothing is put
  // into c directly.
  ctl.startPackage(0.0f);
  ctl.setPosition(start);
  ctl.setOrientation(angles(0.0f, 0.0f, 0.0f));
  ctl.setVelocity(v);
  ctl.deriveMotion();

  clock = 1.0f;
  ctl.update();
  EXPECT_FLOAT_EQ(ctl.position()[0], 0.0f);  // the holding predictor at 1 s
  EXPECT_EQ(ctl.activePredictor(), 0);

  ctl.choice = 1;
  clock = 1.25f;
  ctl.update();
  // Transition: progress 1 - 0.25 after this update; the prediction of this update was made at
  // progress 1 (the holding predictor).
  EXPECT_EQ(ctl.nextPredictor(), 1);
  EXPECT_FLOAT_EQ(ctl.transitionProgress(), 0.75f);
  ctl.predict(2.0f);
  // next + (active - next) x 0.75 = 20 + (0 - 20) x 0.75
  EXPECT_FLOAT_EQ(ctl.position()[0], 5.0f);
  // Another 1.25 s takes the progress from 0.75 to -0.5. Once it is below 0, the next predictor
  // becomes the active one and its position counts in full.
  clock = 2.5f;
  ctl.update();
  EXPECT_EQ(ctl.activePredictor(), 1);
  EXPECT_LT(ctl.transitionProgress(), 0.0f);
  ctl.predict(2.0f);
  EXPECT_FLOAT_EQ(ctl.position()[0], 20.0f);

  // Errors above the threshold grow the delay toward the second tracker's target, up to the maximum.
  // Error samples 0 and |30 - 1000|: mean 485; growth (485 - 400) x (0.5 - delay) / 400 per interval.
  ctl.setErrorThreshold(400.0f);
  // With kNewest the single sample added below becomes the exact target of the delay, 0.5.
  c.secondTracker().setType(drDataTracker::kNewest);
  c.secondTracker().addSample(0.5f);
  const float far[3] = {1000.0f, 0.0f, 0.0f};
  clock = 3.0f;
  ctl.startPackage(3.0f);
  ctl.setPosition(far);
  ctl.setOrientation(angles(0.0f, 0.0f, 0.0f));
  ctl.update();
  // The last factor is the 0.5 s since the previous update, which ran at 2.5. The result is
  // 0.053125.
  const float first = 85.0f * 0.5f / 400.0f * 0.5f;
  EXPECT_NEAR(ctl.currentDelay(), first, 1e-6f);
  clock = 3.5f;
  ctl.update();
  EXPECT_NEAR(ctl.currentDelay(), first + 85.0f * (0.5f - first) / 400.0f * 0.5f, 1e-6f);
  // The delay stands at about 0.1006 by now, so the next update has to bring a delay that is
  // already too long down to the maximum.
  ctl.setMaximumDelay(0.06f);
  clock = 4.0f;
  ctl.update();
  EXPECT_EQ(ctl.currentDelay(), 0.06f);
}

TEST(DeadReckoningChecks, EveryCheckEndsTheProgramWithItsMessage) {
  float clock = 0.0f;
  drDataCollector c(4, &clock, 1.0f);
  drPolynomialDataPredictor p(&c);
  ChoosingController ctl;
  drDataTracker t;
  t.init(0.0f, 3, 0);
  struct Case {
    std::function<void()> body;
    const char* message;
  };
  // The cases share their objects and must run in this order. update() finds no collector only
  // while the controller has no predictors, interpolateBack needs the package started one case
  // earlier, and choice 32 in the last case lies just past the 32 predictors added before it.
  const std::vector<Case> cases = {
      {[&] { t.setType(5); }, "drDataTracker: Unknown tracking type."},
      {[&] { t.setType(-1); }, "drDataTracker: Unknown tracking type."},
      {[&] { t.setRange(-1); }, "drDataTracker: Negative tracking range."},
      {[&] { t.setWeight(-0.5f); }, "drDataTracker: Negative weight."},
      {[&] { c.package(-1); }, "drDataCollector: Negative backsteps are not defined."},
      {[&] {
         c.startPackage(1.0f);
         const float pos[3] = {};
         c.setPosition(pos);
         c.deriveMotion();
       },
       "drDataCollector: Data package must at least have position and orientation."},
      {[&] {
         drDataPackage r;
         c.interpolateBack(r, 1.5f);
       },
       "drDataCollector: Can only interpolate backwards in time."},
      {[&] { p.setMaxSpeed(0.0f); }, "drDataPredictorWithLimiter: max_speed must be positive."},
      {[&] { p.setMaxAcceleration(-1.0f); }, "drDataPredictorWithLimiter: max_acc must be positive."},
      {[&] { p.setMaxAngularSpeed(0.0f); }, "drDataPredictorWithLimiter: max_ang_speed must be positive."},
      {[&] { p.setMaxAngularAcceleration(0.0f); }, "drDataPredictorWithLimiter: max_ang_acc must be positive."},
      {[&] { p.setOrder(3); }, "drPolynomialDataPredictor: Only 0, 1 and 2 derivatives are supported."},
      {[&] { ctl.predictorAt(0); }, "drDataPredictionController: Undefined predictor referenced."},
      {[&] { ctl.collectorAt(32); }, "drDataPredictionController: Undefined collector referenced."},
      {[&] { ctl.update(); }, "drDataPredictionController: Undefined collector referenced."},
      {[&] { ctl.setDelayingType(3); }, "drDataPredictionController: Unknown delaying type."},
      {[&] { ctl.setMaximumDelay(-1.0f); }, "drDataPredictionController: Negative delay is not defined."},
      {[&] { ctl.setErrorThreshold(-1.0f); }, "drDataPredictionController: Negative error is not defined."},
      {[&] { ctl.setContactTimes(3.0f, 2.0f); }, "drDataPredictionController: Undefined contact time setting."},
      {[&] { ctl.setContactTimes(-1.0f, 2.0f); }, "drDataPredictionController: Undefined contact time setting."},
      {[&] { ctl.setTransitionScaling(-1.0f); },
       "drDataPredictionController: Negative transition scaling is not defined."},
      {[&] {
         for (int i = 0; i < 33; ++i) ctl.addPredictor(&p);
       },
       "drDataPredictionController: Predictor limit reached."},
      {[&] {
         ctl.choice = 32;
         ctl.update();
       },
       "drDataPredictionController: Reference to undefined predictor."},
  };
  for (const Case& k : cases) {
    // If a check lets the call return, this text stays and shows up in the failed comparison.
    std::string message = "(returned)";
    try {
      k.body();
    } catch (const QuitProgram& quit) {
      message = quit.message();
      EXPECT_EQ(quit.exitCode(), 1);
    }
    // The state of the fatal exit outlasts the exception, so it is reset before the next case
    // raises its own.
    resetFatalExitState();
    EXPECT_EQ(message, k.message);
  }
}

}  // namespace
