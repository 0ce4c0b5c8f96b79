// Timed curves: the pool, the build's sub-step fitting and lengths, the speed profile and the
// evaluation along the polyline.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/race/curve_pool.h"

namespace {

// Checks curve handling in two halves. The pool test uses the global free list, so it resets that
// state first and frees it at the end. The other tests build curves from small key and time
// arrays, mostly on heap records made here, so they need no pool. There a build turns keys into a
// polyline plus lengths and speeds per key segment, and the evaluation turns a time into a
// distance and then into a point on that polyline.
std::unique_ptr<TimedCurve> newCurve() { return std::make_unique<TimedCurve>(); }

TEST(CurvePool, HandsOutTwentyAndReusesTheLastReleased) {
  resetCurvePool();
  EXPECT_EQ(allocCurve(), nullptr);  // no pool yet
  ASSERT_TRUE(createCurvePool());
  EXPECT_FALSE(createCurvePool());
  std::vector<TimedCurve*> taken;
  for (int i = 0; i < kCurvePoolSize; ++i) {
    TimedCurve* c = allocCurve();
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(c->next, nullptr);
    taken.push_back(c);
  }
  EXPECT_EQ(allocCurve(), nullptr);
  releaseCurve(taken[7]);
  // The pool was exhausted, so the record just released is the only one that can come back.
  EXPECT_EQ(allocCurve(), taken[7]);
  // A pool record that cannot be built goes back to the pool.
  const float positions[3] = {0, 0, 0};
  const float times[1] = {0};
  // One key spans no segment, so the build refuses it. The record is free again afterwards, and
  // the caller must not keep using it or release it a second time.
  EXPECT_EQ(buildCurve(1, positions, taken[3], times, 4), nullptr);
  EXPECT_EQ(allocCurve(), taken[3]);
  freeCurvePool();
  EXPECT_EQ(gCurvePool, nullptr);
  EXPECT_EQ(gFreeCurves, nullptr);
}

TEST(TimedCurve, SubStepsFitInto150Points) {
  struct Case {
    int keys;
    int asked;
    int built;
  };
  // The expected counts all fit (keys - 1) * (built + 1) + 1 <= 150. For 31 keys, 4 sub-steps
  // would give 151, so 3 are built (121); for 2 keys, 148 gives exactly 150.
  for (const Case& c : {Case{30, 4, 4}, Case{31, 4, 3}, Case{40, 4, 2}, Case{41, 4, 2}, Case{2, 200, 148}}) {
    std::vector<float> positions, times;
    for (int k = 0; k < c.keys; ++k) {
      positions.insert(positions.end(), {100.0f * k, 50.0f * (k % 2), 0.0f});
      times.push_back(static_cast<float>(k));
    }
    auto curve = newCurve();
    ASSERT_EQ(buildCurve(c.keys, positions.data(), curve.get(), times.data(), c.asked), curve.get()) << c.keys;
    EXPECT_EQ(curve->subSteps, c.built) << c.keys;
    EXPECT_EQ(curve->segmentCount, c.built * (c.keys - 1)) << c.keys;
    // The polyline passes through every key.
    for (int k = 0; k < c.keys; ++k) {
      EXPECT_FLOAT_EQ(curve->points[c.built * k].x, 100.0f * k);
      EXPECT_FLOAT_EQ(curve->points[c.built * k].y, 50.0f * (k % 2));
    }
  }
  auto curve = newCurve();
  std::vector<float> many(3 * 42, 0.0f), times(42, 0.0f);
  // 42 keys at one sub-step would need few points, so this refusal is a limit on keys, not on
  // points; 41 keys still build above.
  EXPECT_EQ(buildCurve(42, many.data(), curve.get(), times.data(), 1), nullptr);
  EXPECT_EQ(buildCurve(1, many.data(), curve.get(), times.data(), 1), nullptr);
  // No sub-step asked: none fits.
  EXPECT_EQ(buildCurve(2, many.data(), curve.get(), times.data(), 0), nullptr);
}

TEST(TimedCurve, StraightTwoKeyCurveRunsAtItsAverageSpeed) {
  const float positions[6] = {0, 0, 0, 100, 0, 0};
  const float times[2] = {0, 2};
  auto curve = newCurve();
  ASSERT_NE(buildCurve(2, positions, curve.get(), times, 4), nullptr);
  EXPECT_FLOAT_EQ(curve->keyLengths[0], 100.0f);  // four samples 25 apart
  // 100 units in 2 s. With all three speeds equal, distance grows linearly with time, as the cases
  // below expect.
  EXPECT_FLOAT_EQ(curve->startSpeeds[0], 50.0f);
  EXPECT_FLOAT_EQ(curve->midSpeeds[0], 50.0f);
  EXPECT_FLOAT_EQ(curve->endSpeeds[0], 50.0f);
  struct Case {
    float time;
    float x;
  };
  for (const Case& c : {Case{0.0f, 0.0f}, Case{0.5f, 25.0f}, Case{1.0f, 50.0f}, Case{1.9f, 95.0f}, Case{2.0f, 100.0f}}) {
    float out[3] = {-1, -1, -1};
    ASSERT_TRUE(evaluateCurveAt(c.time, out, curve.get()));
    EXPECT_FLOAT_EQ(out[0], c.x) << c.time;
    EXPECT_FLOAT_EQ(out[1], 0.0f);
  }
  // Before the first key: unchanged; after the last: the first point.
  float out[3] = {7, 8, 9};
  // The result is true although nothing is written, so a caller cannot take true to mean that the
  // output holds a point.
  EXPECT_TRUE(evaluateCurveAt(-1.0f, out, curve.get()));
  EXPECT_EQ(out[0], 7.0f);
  EXPECT_TRUE(evaluateCurveAt(3.0f, out, curve.get()));
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
}

TEST(TimedCurve, SpeedProfileIsContinuousAndReachesEachKeyOnTime) {
  // Straight keys 0, 10, 70 at times 0, 1, 3, one polyline segment per key segment: averages 10 and
  // 30. (More sub-steps truncate each sampled segment's differences and shorten the lengths.)
  const float positions[9] = {0, 0, 0, 10, 0, 0, 70, 0, 0};
  const float times[3] = {0, 1, 3};
  auto curve = newCurve();
  ASSERT_NE(buildCurve(3, positions, curve.get(), times, 1), nullptr);
  EXPECT_FLOAT_EQ(curve->startSpeeds[0], 10.0f);
  // The speed at an inner key is the mean of its neighbours' averages, (10 + 30) / 2; the outer
  // ends take their own segment's average.
  EXPECT_FLOAT_EQ(curve->startSpeeds[1], 20.0f);
  EXPECT_FLOAT_EQ(curve->endSpeeds[0], 20.0f);
  EXPECT_FLOAT_EQ(curve->endSpeeds[1], 30.0f);
  // Chosen so that the segment still covers its length in time: (start + end) / 8 + 3/4 * mid
  // equals the average, here 30 / 8 + 6.25 = 10, and for the next segment 50 / 8 + 23.75 = 30.
  EXPECT_NEAR(curve->midSpeeds[0], 100.0f / 12.0f, 1e-4);
  EXPECT_NEAR(curve->midSpeeds[1], 380.0f / 12.0f, 1e-4);
  EXPECT_NEAR(curveSpeedAt(curve.get(), 0.9999f), curveSpeedAt(curve.get(), 1.0f), 1e-2);
  EXPECT_NEAR(curveDistanceAt(curve.get(), 0.99999f), 10.0f, 1e-3);
  // The distance counts from the start of the key segment, not of the curve: 60 from key 1, not
  // 70.
  EXPECT_NEAR(curveDistanceAt(curve.get(), 3.0f), 60.0f, 1e-3);
  EXPECT_EQ(keySegmentAt(curve.get(), 0.5f), 0);
  // A time exactly on an inner key belongs to the segment that starts there, while the last key's
  // time stays in the last segment.
  EXPECT_EQ(keySegmentAt(curve.get(), 1.0f), 1);
  EXPECT_EQ(keySegmentAt(curve.get(), 3.0f), 1);
  float out[3];
  ASSERT_TRUE(evaluateCurveAt(1.0f, out, curve.get()));
  EXPECT_EQ(out[0], 10.0f);
  ASSERT_TRUE(evaluateCurveAt(3.0f, out, curve.get()));
  EXPECT_EQ(out[0], 70.0f);
  // Coordinates are truncated toward zero.
  const float negative[6] = {0, 0, 0, -10, 0, 0};
  const float unit[2] = {0, 1};
  ASSERT_NE(buildCurve(2, negative, curve.get(), unit, 4), nullptr);
  // A negative coordinate tells truncation from rounding down, which would turn a point between -2
  // and -3 into -3.
  ASSERT_TRUE(evaluateCurveAt(0.27f, out, curve.get()));
  EXPECT_EQ(out[0], -2.0f);
}

TEST(TimedCurve, SplineBendsThroughItsKeysAndZeroDurationFails) {
  const float positions[9] = {0, 0, 0, 100, 100, 0, 200, 0, 0};
  const float times[3] = {0, 1, 1};
  auto curve = newCurve();
  // With 4 sub-steps, point 2 is halfway between keys 0 and 1, where the chord has y = 50.
  ASSERT_NE(buildCurve(3, positions, curve.get(), times, 4), nullptr);
  // The natural spline rises above the straight chord between keys 0 and 1.
  EXPECT_GT(curve->points[2].y, 50.0f);
  EXPECT_NEAR(curve->points[2].x, 50.0f, 10.0f);
  float out[3] = {5, 5, 5};
  // Time 1 falls on the shared key and so selects segment 1. The build accepts equal key times;
  // the failure appears only here, with the output left alone.
  EXPECT_FALSE(evaluateCurveAt(1.0f, out, curve.get()));  // key segment 1 has no duration
  EXPECT_EQ(out[0], 5.0f);
  // Lengths of long segments sum their squares without overflow.
  const float far[6] = {0, 0, 0, 60000, 0, 0};
  const float two[2] = {0, 1};
  ASSERT_NE(buildCurve(2, far, curve.get(), two, 1), nullptr);
  EXPECT_FLOAT_EQ(curve->keyLengths[0], 60000.0f);
}

TEST(TimedCurve, SplineSamplingCountsAndMissingRoom) {
  const float positions[12] = {0, 0, 0, 10, 0, 0, 20, 5, 0, 30, 0, 0};
  int32_t count = -1;
  CurvePoint* start = nullptr;
  subdivideSpline(4, positions, 11, &count, nullptr, &start);
  // 3 spans of 11 steps plus the closing point, so index 33 is the last key.
  EXPECT_EQ(count, 34);
  ASSERT_NE(start, nullptr);
  EXPECT_FLOAT_EQ(start[33].x, 30.0f);
  std::vector<float> many(3 * 41, 1.0f);
  testing::internal::CaptureStdout();
  // 40 * 4 + 1 = 161 points exceed the 150. Count and start still hold the first call's results,
  // so the checks below show that a failure clears both.
  subdivideSpline(41, many.data(), 4, &count, nullptr, &start);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot allocate spline memory\n");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(start, nullptr);
}

}  // namespace
