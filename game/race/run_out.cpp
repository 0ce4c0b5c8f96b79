// A computer rider's run-out: the way ahead, the choice of the stop and the samples to it (run_out.h).
#include "game/race/run_out.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/oriented_object.h"
#include "game/race/run_record_codec.h"
#include "game/race/run_recorder.h"
#include "game/world/checkpoints.h"
#include "game/world/collision_queries.h"
#include "game/world/terrain.h"

namespace {

constexpr float kReach = 6000.0f;         // the way ahead looked along
constexpr float kNearestMost = 1000.0f;   // the way ahead passes at most this far from where the laps end
constexpr float kSettle = 400.0f;         // the rider's own lane blends into the way's over this
constexpr float kStopStep = 100.0f;       // the stops tried, this far apart along the way
constexpr float kSideOffsets[] = {650.0f, 800.0f, 950.0f, 1100.0f};  // off the way, to either side
constexpr float kBesideMargin = 200.0f;   // beyond the wider gate's half width of a leg
constexpr float kOwnLapsClear = 350.0f;   // from the rider's own laps (the way between each two samples)
constexpr float kSpotsApart = 350.0f;     // between the stops of two riders
constexpr float kSpotRound = 200.0f;      // no scenery this far round the stop
constexpr float kCheckStep = 100.0f;      // the way to the stop is checked in steps this long
constexpr float kSledHalfWidth = 90.0f;   // ... along its middle and both sides of the sled
constexpr float kCheckHeight = 60.0f;     // ... this far above the ground
constexpr float kSteepest = 0.5f;         // rise per unit along the way to the stop
constexpr float kStopSlope = 0.12f;       // rise per unit across the stop
constexpr float kRideHighest = 80.0f;     // the rider's height above the ground, at most
constexpr float kSlowest = 200.0f;        // the finishing speed the run-out counts with, at least
constexpr float kSampleStep = 0.125f;
constexpr float kHold = 0.5f;             // the stop is held this long before the run ends

std::vector<Vector3> gSpots;

RunSample sampleAt(const RunRecorder& r, int32_t i) { return decodeRunSample(r.sampleRecord(i)); }
Vector3 positionOf(const RunSample& s) { return Vector3{s.x, s.y, s.z}; }
float flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
float smooth(float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  return u * u * (3.0f - 2.0f * u);
}

float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  const float u = l2 > 0.0f ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(px - (ax + dx * u), py - (ay + dy * u));
}

// The way ahead: points of the rider's own run with their distances along it.
struct Way {
  std::vector<Vector3> points;
  std::vector<float> along;
  // The point at distance d (straight on beyond either end) and the unit direction there (x, y).
  void at(float d, Vector3* p, float* dx, float* dy) const {
    size_t i = 0;
    while (i + 2 < points.size() && along[i + 1] < d) ++i;
    const Vector3 &a = points[i], &b = points[i + 1];
    const float len = along[i + 1] - along[i];
    *dx = (b.x - a.x) / len;
    *dy = (b.y - a.y) / len;
    const float u = (d - along[i]) / len;
    *p = Vector3{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u};
  }
};

// One run-out: the way, where it leaves it and where it stops.
struct Plan {
  const Way* way = nullptr;
  const RunOutGround* ground = nullptr;
  float start = 0.0f;   // distance along the way of the end of the laps
  float lane = 0.0f;    // the end's offset from the way (right positive)
  float ride = 40.0f;   // height above the ground
  float stop = 0.0f;    // run-out distance to the stop
  float side = 0.0f;    // the stop's offset from the way (right positive)
  float swerve = 0.0f;  // the way over which it moves off and brakes

  float offset(float u) const {
    return lane * (1.0f - smooth(u / kSettle)) + side * smooth((u - (stop - swerve)) / swerve);
  }
  // The run-out's point u along it, `across` more to the right, and the direction of the way there.
  Vector3 point(float u, float across = 0.0f) const {
    Vector3 c;
    float dx = 0.0f, dy = 1.0f;
    way->at(start + u, &c, &dx, &dy);
    const float o = offset(u) + across;
    Vector3 p{c.x + dy * o, c.y - dx * o, c.z};
    if (ground->height) p.z = ground->height(p.x, p.y) + ride;
    return p;
  }
};

bool besideCourse(const Vector3& s, const RunOutGround& ground) {
  const size_t n = ground.gates.size();
  if (n < 2) return true;
  for (size_t i = 0; i < n; ++i) {
    const RunOutGround::Gate &a = ground.gates[i], &b = ground.gates[(i + 1) % n];
    if (segmentDistance(s.x, s.y, a.x, a.y, b.x, b.y) < std::max(a.halfWidth, b.halfWidth) + kBesideMargin) return false;
  }
  return true;
}

bool groundFits(const Plan& plan) {
  const RunOutGround& g = *plan.ground;
  if (!g.height) return true;
  Vector3 before = plan.point(0.0f);
  for (float u = kCheckStep; u <= plan.stop + 0.5f; u += kCheckStep) {
    const Vector3 p = plan.point(u);
    if (std::fabs(p.z - before.z) > kSteepest * flat(p, before)) return false;
    before = p;
  }
  const Vector3 s = plan.point(plan.stop);
  const float r = kSpotRound;
  return std::fabs(g.height(s.x + r, s.y) - g.height(s.x - r, s.y)) <= kStopSlope * 2.0f * r &&
         std::fabs(g.height(s.x, s.y + r) - g.height(s.x, s.y - r)) <= kStopSlope * 2.0f * r;
}

bool sceneryClear(const Plan& plan) {
  const RunOutGround& g = *plan.ground;
  if (!g.blocked) return true;
  auto lifted = [&](Vector3 p) {
    p.z += kCheckHeight;
    return p;
  };
  const Vector3 s = lifted(plan.point(plan.stop));
  for (const Vector3& d : {Vector3{kSpotRound, 0.0f, 0.0f}, Vector3{0.0f, kSpotRound, 0.0f}}) {
    if (g.blocked(Vector3{s.x - d.x, s.y - d.y, s.z}, Vector3{s.x + d.x, s.y + d.y, s.z})) return false;
  }
  // From the stop back, where the swerve is likeliest to meet something.
  for (float across : {0.0f, -kSledHalfWidth, kSledHalfWidth}) {
    Vector3 after = lifted(plan.point(plan.stop, across));
    for (float u = plan.stop - kCheckStep; u > -kCheckStep; u -= kCheckStep) {
      const Vector3 p = lifted(plan.point(std::max(u, 0.0f), across));
      if (g.blocked(p, after)) return false;
      after = p;
    }
  }
  return true;
}

}  // namespace

RunOutGround venueRunOutGround() {
  RunOutGround ground;
  if (terrainWorldSize() > 0.0f) {
    ground.height = [](float x, float y) {
      const float h = terrainHeightUnder(Vector3{x, y, 0.0f});
      return h < -50000.0f ? terrainHeightAt(x, y) : h;
    };
  }
  ground.blocked = [](const Vector3& a, const Vector3& b) { return SegmentMeetsScenery(a, b); };
  if (gCheckPointList != nullptr) {
    for (int32_t i = 0; i < gCheckPointList->getCount(); ++i) {
      Vector3 c;
      gCheckPointList->getPosition(&c, i);
      ground.gates.push_back({c.x, c.y, gCheckPointList->getWidth(i) / 2.0f});
    }
  }
  return ground;
}

void resetRunOutSpots() { gSpots.clear(); }

int32_t appendRunOut(RunRecorder& r, const RunOutGround& ground) {
  const int32_t n = r.samples.count;
  if (r.samples.base == nullptr || n < 3) return -1;
  const RunSample end = sampleAt(r, n - 1), before = sampleAt(r, n - 2);
  const Vector3 e = positionOf(end);
  if (!(end.time > before.time)) return -1;
  const float speed = std::max(flat(e, positionOf(before)) / (end.time - before.time), kSlowest);

  // The way ahead: the rider's laps (without the sample past them) from their sample nearest the end.
  const int32_t laps = n - 1;
  std::vector<Vector3> lapPoints;
  lapPoints.reserve(static_cast<size_t>(laps));
  for (int32_t i = 0; i < laps; ++i) lapPoints.push_back(positionOf(sampleAt(r, i)));
  std::vector<float> along(static_cast<size_t>(laps), 0.0f);
  for (size_t i = 1; i < lapPoints.size(); ++i) along[i] = along[i - 1] + flat(lapPoints[i], lapPoints[i - 1]);
  int32_t nearest = -1;
  float nearestDistance = kNearestMost;
  for (int32_t i = 0; i < laps && along.back() - along[static_cast<size_t>(i)] >= kReach; ++i) {
    const float d = flat(lapPoints[static_cast<size_t>(i)], e);
    if (d < nearestDistance) nearestDistance = d, nearest = i;
  }
  if (nearest < 0) return -1;
  Way way;
  for (int32_t i = nearest; i < laps; ++i) {
    const Vector3& p = lapPoints[static_cast<size_t>(i)];
    if (!way.points.empty() && flat(p, way.points.back()) < 1.0f) continue;
    way.along.push_back(way.points.empty() ? 0.0f : way.along.back() + flat(p, way.points.back()));
    way.points.push_back(p);
    if (way.along.back() >= kReach) break;
  }
  if (way.points.size() < 2) return -1;

  Plan plan;
  plan.way = &way;
  plan.ground = &ground;
  {
    Vector3 c;
    float dx = 0.0f, dy = 0.0f;
    way.at(0.0f, &c, &dx, &dy);
    plan.start = (e.x - c.x) * dx + (e.y - c.y) * dy;
    way.at(plan.start, &c, &dx, &dy);
    plan.lane = (e.x - c.x) * dy - (e.y - c.y) * dx;
    if (ground.height) plan.ride = std::clamp(e.z - ground.height(e.x, e.y), 0.0f, kRideHighest);
  }
  bool found = false;
  for (float stop = kRunOutSwerves[std::size(kRunOutSwerves) - 1]; !found && plan.start + stop <= way.along.back();
       stop += kStopStep) {
    plan.stop = stop;
    for (float swerve : kRunOutSwerves) {
      if (swerve > stop) continue;
      plan.swerve = swerve;
      for (float side : {1.0f, -1.0f}) {
        for (float off : kSideOffsets) {
          plan.side = side * off;
          const Vector3 s = plan.point(stop);
          if (!besideCourse(s, ground)) continue;
          // Samples lie up to a thousand units apart at racing speed: the stop keeps clear of the way
          // between them.
          bool clear = true;
          for (size_t i = 0; i + 1 < lapPoints.size() && clear; ++i) {
            const Vector3 &a = lapPoints[i], &b = lapPoints[i + 1];
            clear = segmentDistance(s.x, s.y, a.x, a.y, b.x, b.y) >= kOwnLapsClear;
          }
          for (const Vector3& taken : gSpots) clear = clear && flat(taken, s) >= kSpotsApart;
          if (clear && groundFits(plan) && sceneryClear(plan)) found = true;
          if (found) break;
        }
        if (found) break;
      }
      if (found) break;
    }
  }
  if (!found) return -1;

  // On at the finishing speed, then braking evenly over the swerve to a stop.
  const float cruise = plan.stop - plan.swerve;
  const float cruiseTime = cruise / speed, brakeTime = 2.0f * plan.swerve / speed;
  const float braking = speed / brakeTime;
  const float total = cruiseTime + brakeTime;
  const int32_t steps = static_cast<int32_t>(std::ceil(total / kSampleStep));
  if (steps + 1 > kRunOutMostSamples || n + steps + 1 > kRunMaxSamples) return -1;
  Vector3 previous = e;
  RunSample s = end;
  for (int32_t k = 1; k <= steps; ++k) {
    const float t = std::min(static_cast<float>(k) * kSampleStep, total);
    const float b = t - cruiseTime;
    const float u = b <= 0.0f ? speed * t : cruise + speed * b - braking * b * b / 2.0f;
    const Vector3 p = plan.point(u);
    OrientedObject o;
    o.setAngles(s.angles[0], s.angles[1], s.angles[2]);
    if (flat(p, previous) > 0.5f) o.setFromPoints(previous.x, previous.y, previous.z, p.x, p.y, p.z);
    s.time = end.time + t;
    s.x = p.x, s.y = p.y, s.z = p.z;
    s.angles[0] = o.yaw, s.angles[1] = o.pitch, s.angles[2] = o.roll;
    encodeRunSample(s, r.samples.base.get() + (n + k - 1) * kRunSampleBytes);
    previous = p;
  }
  s.time = end.time + total + kHold;
  encodeRunSample(s, r.samples.base.get() + (n + steps) * kRunSampleBytes);
  r.samples.count = n + steps + 1;
  gSpots.push_back(previous);
  return n;
}
