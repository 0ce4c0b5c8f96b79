// The rider's path samples: the ring's push and walk back, and the distance test.
#include "game/sim/rider_track.h"

#include <gtest/gtest.h>

namespace {

// Pushes numbered samples into a ring and walks back through it, checking which sample comes out
// and where count and head end up. The number given to sample() becomes x, so a check on x names
// the push it came from. A last test covers the distance comparison.
Track sample(float x) {
  Track t;
  t.set(x / 10.0f, x, 2.0f * x, 3.0f, 0.1f);
  return t;
}

TEST(TrackMove, PopBackBeyondTheCountGivesTheFallbackAndKeepsTheRing) {
  TrackMove ring;
  ring.fallback.set(1.0f, -5.0f, -6.0f, -7.0f, 2.0f);
  for (int i = 0; i < 29; ++i) ring.push(sample(static_cast<float>(i)));
  Track out;
  // Thirty back with 29 stored is one too many, so out gets the fallback and the ring is not
  // moved.
  ring.popBack(30, &out);
  EXPECT_FLOAT_EQ(out.x, -5.0f);
  EXPECT_FLOAT_EQ(out.heading, 2.0f);
  EXPECT_EQ(ring.count, 29);
  EXPECT_EQ(ring.head, 29);
}

TEST(TrackMove, PopBackTakesTheSampleAndDropsItAndNewerOnes) {
  TrackMove ring;
  for (int i = 1; i <= 3; ++i) ring.push(sample(static_cast<float>(i)));
  Track out;
  ring.popBack(3, &out);
  EXPECT_FLOAT_EQ(out.x, 1.0f);  // the oldest
  EXPECT_EQ(ring.count, 0);
  ring.push(sample(9.0f));  // overwrites the sample taken
  EXPECT_FLOAT_EQ(ring.samples[0].x, 9.0f);

  TrackMove other;
  for (int i = 1; i <= 5; ++i) other.push(sample(static_cast<float>(i)));
  other.popBack(2, &out);
  EXPECT_FLOAT_EQ(out.x, 4.0f);
  EXPECT_EQ(other.count, 3);
  EXPECT_FLOAT_EQ(other.fromNewest(0).x, 3.0f);
  other.popBack(1, nullptr);  // reported; the ring still moves
  EXPECT_EQ(other.count, 2);
}

TEST(TrackMove, FullRingOverwritesTheOldest) {
  TrackMove ring;
  for (int i = 0; i < 101; ++i) EXPECT_EQ(ring.push(sample(static_cast<float>(i))), i < 100 ? i + 1 : 100);
  EXPECT_EQ(ring.count, 100);
  EXPECT_FLOAT_EQ(ring.samples[0].x, 100.0f);
  EXPECT_FLOAT_EQ(ring.fromNewest(99).x, 1.0f);
  // Walking back wraps below index 0.
  Track out;
  // The 101st push went to index 0 and left head at 1; two back is -1, which wraps to 99.
  ring.popBack(2, &out);
  EXPECT_FLOAT_EQ(out.x, 99.0f);
  EXPECT_EQ(ring.head, 99);
}

TEST(TrackMove, DistanceTest) {
  // 60 and 80 make exactly 100, so the 0.1 in z decides: equal is not farther.
  EXPECT_TRUE(isFartherThan(Vector3{0, 0, 0}, Vector3{60, 80, 0.1f}, 100.0f));
  EXPECT_FALSE(isFartherThan(Vector3{0, 0, 0}, Vector3{60, 80, 0}, 100.0f));
}

}  // namespace
