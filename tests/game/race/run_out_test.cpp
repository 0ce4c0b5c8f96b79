// A finished computer rider's run-out, laid over a straight run northward along x = 8000 at 800 units a
// second with gates 800 wide every 2000 units: where it stops (beside the course, to the side and as
// near as the scenery lets it, past a passage that hugs the way, apart from another rider's stop) and
// how it gets there (on from the end of the laps at the finishing speed, to a stand), and clear of its
// own laps between their samples.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/race/run_out.h"
#include "game/race/run_record_codec.h"
#include "game/race/run_recorder.h"

namespace {

constexpr float kLine = 8000.0f;
constexpr float kSpeed = 800.0f;
constexpr int32_t kLapSamples = 200;  // 25 s of laps: 20000 units
constexpr float kEndY = 4000.0f;      // where the laps end (the run's last lap ends short of the line's end)

struct Box {
  float x0, y0, x1, y1;
  bool holds(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// A stretch of a later lap riding back south along x = kLine + kReturnOff, its samples kReturnGap
// apart (as far apart as a fast rider's samples lie).
constexpr float kReturnOff = 700.0f;
constexpr float kReturnGap = 1000.0f;

// The rider's run: a first lap north along the line from y 0 to 20000 (with `returning`, a stretch of a
// later lap back south beside it), then the end of its last lap at kEndY and the sample half a second
// on; the way ahead is the first lap, which passes there.
void fillRun(RunRecorder& r, bool returning = false) {
  int32_t n = 0;
  auto put = [&](float t, float y, float x = kLine) {
    RunSample s;
    s.time = t;
    s.x = x, s.y = y, s.z = 100.0f;
    encodeRunSample(s, r.samples.base.get() + n++ * kRunSampleBytes);
  };
  for (int32_t i = 0; i < kLapSamples; ++i) put(i * 0.125f, static_cast<float>(i) * kSpeed * 0.125f);
  if (returning) {
    for (int32_t k = 0; k <= 20; ++k) put(kLapSamples * 0.125f + 10.0f + k * 0.125f, 20000.0f - k * kReturnGap, kLine + kReturnOff);
  }
  // The last lap's end, back near the start of the first, and the sample half a second past it.
  const float t = kLapSamples * 0.125f + 100.0f;
  put(t, kEndY - 100.0f);
  put(t + 0.125f, kEndY);
  put(t + 0.625f, kEndY + kSpeed * 0.5f);
  r.samples.count = n;
}

RunOutGround groundWith(std::vector<Box> boxes) {
  RunOutGround g;
  g.height = [](float, float) { return 60.0f; };
  g.blocked = [boxes](const Vector3& a, const Vector3& b) {
    for (int k = 0; k <= 20; ++k) {
      const float u = static_cast<float>(k) / 20.0f;
      for (const Box& box : boxes) {
        if (box.holds(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u)) return true;
      }
    }
    return false;
  };
  for (float y = 0.0f; y <= 20000.0f; y += 2000.0f) g.gates.push_back({kLine, y, 400.0f});
  return g;
}

Vector3 sampleAt(const RunRecorder& r, int32_t i, float* time = nullptr) {
  float t = 0.0f, a[3];
  Vector3 p;
  r.decodeSample(i, &t, &p, a, false);
  if (time != nullptr) *time = t;
  return p;
}

struct Case {
  const char* name;
  std::vector<Box> boxes;
  bool stops;
  float side;     // the side of the line it stops on: 1 east (right, riding north), -1 west
  float beyond;   // it stops past this y
};

TEST(RunOut, AFinishedRiderStopsBesideTheCourseWhereTheScenerySetsItsWayAndStop) {
  const Box eastWall{kLine + 300.0f, 0.0f, kLine + 3000.0f, 20000.0f};
  const Box westWall{kLine - 3000.0f, 0.0f, kLine - 300.0f, 20000.0f};
  // A passage 480 wide from 200 to 1500 past the laps' end: its stacks reach far to either side.
  const Box eastStack{kLine + 240.0f, kEndY + 600.0f, kLine + 3000.0f, kEndY + 1900.0f};
  const Box westStack{kLine - 3000.0f, kEndY + 600.0f, kLine - 240.0f, kEndY + 1900.0f};
  const std::vector<Case> cases = {
      {"open ground", {}, true, 1.0f, kEndY + 400.0f},
      {"a wall east", {eastWall}, true, -1.0f, kEndY + 400.0f},
      {"a passage", {eastStack, westStack}, true, 1.0f, kEndY + 1900.0f},
      {"walls both sides", {eastWall, westWall}, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetRunOutSpots();
    RunRecorder r;
    fillRun(r);
    const int32_t laps = r.sampleCount();
    const int32_t from = appendRunOut(r, groundWith(c.boxes));
    if (!c.stops) {
      EXPECT_EQ(from, -1);
      EXPECT_EQ(r.sampleCount(), laps) << "nothing appended";
      continue;
    }
    ASSERT_EQ(from, laps);
    ASSERT_GT(r.sampleCount(), laps + 2);
    const int32_t last = r.sampleCount() - 1;
    float tEnd = 0.0f, tLast = 0.0f, tStop = 0.0f, tFirst = 0.0f;
    const Vector3 end = sampleAt(r, laps - 1, &tEnd);
    const Vector3 first = sampleAt(r, laps, &tFirst);
    const Vector3 stop = sampleAt(r, last, &tLast), before = sampleAt(r, last - 1, &tStop);
    // On from the end of the laps at the finishing speed, to a stand held half a second.
    EXPECT_NEAR(std::hypot(first.x - end.x, first.y - end.y) / (tFirst - tEnd), kSpeed, 60.0f);
    EXPECT_LT(std::hypot(stop.x - before.x, stop.y - before.y), 1.0f);
    EXPECT_NEAR(tLast - tStop, 0.5f, 0.002f);
    // Beside the course: beyond the gates' half width and a margin, on the open side, past the passage.
    EXPECT_GE(c.side * (stop.x - kLine), 600.0f) << stop.x;
    EXPECT_GT(stop.y, c.beyond);
    EXPECT_LT(stop.y, kEndY + 5000.0f) << "a little past the end of the laps";
    // Every sample of the way clear of the scenery, and always forward.
    for (int32_t i = laps; i <= last; ++i) {
      const Vector3 p = sampleAt(r, i);
      for (const Box& box : c.boxes) EXPECT_FALSE(box.holds(p.x, p.y)) << "sample " << i << " at " << p.x << ", " << p.y;
      EXPECT_GE(p.y, sampleAt(r, i - 1).y - 1.0f) << "sample " << i;
    }
  }
}

// The stop keeps clear of the rider's laps along their whole way, not only at their samples: with a lap
// returning 700 east of the line, samples 1000 apart, a stop 650 east between two of them stood 50 units
// from that lap's line.
TEST(RunOut, TheStopKeepsClearOfTheLapsBetweenFarApartSamples) {
  resetRunOutSpots();
  RunRecorder r;
  fillRun(r, true);
  const int32_t laps = r.sampleCount();
  ASSERT_EQ(appendRunOut(r, groundWith({})), laps);
  const Vector3 stop = sampleAt(r, r.sampleCount() - 1);
  EXPECT_GE(std::fabs(stop.x - (kLine + kReturnOff)), 350.0f) << "stopped at " << stop.x << ", " << stop.y;
  EXPECT_GE(std::fabs(stop.x - kLine), 600.0f) << "beside the course";
  EXPECT_LT(stop.y, kEndY + 5000.0f) << "a little past the end of the laps";
}

TEST(RunOut, TwoRidersOfARaceStopApart) {
  resetRunOutSpots();
  RunRecorder a, b;
  fillRun(a);
  fillRun(b);
  const RunOutGround ground = groundWith({});
  ASSERT_GE(appendRunOut(a, ground), 0);
  ASSERT_GE(appendRunOut(b, ground), 0);
  const Vector3 sa = sampleAt(a, a.sampleCount() - 1), sb = sampleAt(b, b.sampleCount() - 1);
  EXPECT_GE(std::hypot(sa.x - sb.x, sa.y - sb.y), 350.0f);
  // A new race forgets the stops: the first rider's stop is free again.
  resetRunOutSpots();
  RunRecorder c;
  fillRun(c);
  ASSERT_GE(appendRunOut(c, ground), 0);
  const Vector3 sc = sampleAt(c, c.sampleCount() - 1);
  EXPECT_NEAR(sc.x, sa.x, 1.0f);
  EXPECT_NEAR(sc.y, sa.y, 1.0f);
}

}  // namespace
