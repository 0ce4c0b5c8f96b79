// Lumber Run's course: the centre line through its control points, the gates set across it, the
// kicker on it and the distance field the terrain and the scenery keep the forest away with.
#include "tools/samplegen/lumber_run_course.h"

#include <algorithm>
#include <cmath>

namespace samplegen::lumber_run {

namespace {

// The control points in race order from the lap start; `gate` marks a gate's centre.
struct Control {
  float x, y;
  bool gate;
};
constexpr Control kControls[] = {
    {kLapStartX, kStraightY, false},  // the lap start, past the start/finish line
    {7500.0f, kStraightY, true},      // gate 0, at the lumber yard's gate
    {8500.0f, kStraightY, false},     // the passage between the log stacks
    {9520.0f, kStraightY, true},      // gate 1, out of the yard
    {10560.0f, 4740.0f, true},        // the sweep north (left)
    {10960.0f, 5940.0f, true},
    {10560.0f, 7140.0f, true},        // left, to the north-west
    {9600.0f, 7780.0f, true},         // left, heading west
    {8400.0f, 7700.0f, true},
    {7360.0f, 8420.0f, true},         // the right-hand bend in the forest
    {6240.0f, 9220.0f, true},
    {5120.0f, 8740.0f, true},         // left, down the west side
    {4720.0f, 7540.0f, true},         // the run south over the kicker
    {4700.0f, 5600.0f, true},
    {5100.0f, 4250.0f, true},         // the bend onto the start straight
    {kFinishX, kStraightY, true},     // the start/finish line
};
constexpr int kControlCount = sizeof kControls / sizeof kControls[0];
constexpr int kStepsPerLeg = 120;
// The kicker's foot: the point of the line nearest to this one, on the run south.
constexpr Point kRampNear{4715.0f, 6950.0f};

Point catmullRom(const Control& p0, const Control& p1, const Control& p2, const Control& p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  auto one = [&](float a, float b, float c, float d) {
    return 0.5f * (2.0f * b + (c - a) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t2 + (3.0f * b - a - 3.0f * c + d) * t3);
  };
  return {one(p0.x, p1.x, p2.x, p3.x), one(p0.y, p1.y, p2.y, p3.y)};
}

CourseLine makeLine() {
  CourseLine line;
  float run = 0.0f;
  const int n = kControlCount;
  for (int leg = 0; leg < n; ++leg) {
    if (kControls[leg].gate) line.gateAt.push_back(run);
    for (int s = 0; s < kStepsPerLeg; ++s) {
      const Point q = catmullRom(kControls[(leg + n - 1) % n], kControls[leg], kControls[(leg + 1) % n],
                                 kControls[(leg + 2) % n], static_cast<float>(s) / kStepsPerLeg);
      if (!line.points.empty()) run += std::hypot(q.x - line.points.back().x, q.y - line.points.back().y);
      line.points.push_back(q);
      line.distance.push_back(run);
    }
  }
  run += std::hypot(kControls[0].x - line.points.back().x, kControls[0].y - line.points.back().y);
  line.points.push_back({kControls[0].x, kControls[0].y});
  line.distance.push_back(run);
  line.length = run;
  const size_t count = line.points.size();
  for (size_t i = 0; i < count; ++i) {
    const Point a = line.points[i == 0 ? count - 2 : i - 1];
    const Point b = line.points[i + 1 < count ? i + 1 : 1];
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    line.direction.push_back(len > 0.0f ? Point{(b.x - a.x) / len, (b.y - a.y) / len} : Point{1.0f, 0.0f});
  }
  return line;
}

// Distances to the course on a grid of 64-unit cells, stamped around the line's points and legs.
class DistanceField {
 public:
  static constexpr int kSize = 256;
  static constexpr float kCell = kTerrainWorldSize / kSize;
  static constexpr float kReach = 1600.0f;

  DistanceField() : cells_(static_cast<size_t>(kSize) * kSize, kReach) {
    const CourseLine& line = courseLine();
    for (size_t i = 0; i < line.points.size(); i += 2) stamp(line.points[i]);
    const std::vector<Point> centres = gateCentres();
    for (size_t g = 0; g < centres.size(); ++g) {
      const Point a = centres[g], b = centres[(g + 1) % centres.size()];
      const float len = std::hypot(b.x - a.x, b.y - a.y);
      const int steps = std::max(1, static_cast<int>(len / 24.0f));
      for (int s = 0; s <= steps; ++s) {
        const float t = static_cast<float>(s) / steps;
        stamp({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
      }
    }
  }
  float at(float x, float y) const {
    const int c = std::clamp(static_cast<int>(x / kCell), 0, kSize - 1);
    const int r = std::clamp(static_cast<int>(y / kCell), 0, kSize - 1);
    return cells_[static_cast<size_t>(r) * kSize + c];
  }

 private:
  static std::vector<Point> gateCentres() {
    std::vector<Point> centres;
    for (const GateLine& g : gateLines()) centres.push_back({(g.x1 + g.x2) / 2.0f, (g.y1 + g.y2) / 2.0f});
    return centres;
  }
  void stamp(Point p) {
    const int reach = static_cast<int>(kReach / kCell) + 1;
    const int pc = static_cast<int>(p.x / kCell), pr = static_cast<int>(p.y / kCell);
    for (int r = std::max(0, pr - reach); r <= std::min(kSize - 1, pr + reach); ++r) {
      for (int c = std::max(0, pc - reach); c <= std::min(kSize - 1, pc + reach); ++c) {
        const float d = std::hypot((c + 0.5f) * kCell - p.x, (r + 0.5f) * kCell - p.y);
        float& cell = cells_[static_cast<size_t>(r) * kSize + c];
        cell = std::min(cell, d);
      }
    }
  }
  std::vector<float> cells_;
};

}  // namespace

const CourseLine& courseLine() {
  static const CourseLine line = makeLine();
  return line;
}

void alongCourse(float d, float side, Point* at, Point* direction) {
  const CourseLine& line = courseLine();
  d = std::fmod(d, line.length);
  if (d < 0.0f) d += line.length;
  const size_t i = std::clamp<size_t>(
      static_cast<size_t>(std::upper_bound(line.distance.begin(), line.distance.end(), d) - line.distance.begin()), 1,
      line.points.size() - 1);
  const Point a = line.points[i - 1], b = line.points[i];
  const float span = line.distance[i] - line.distance[i - 1];
  const float u = span > 0.0f ? std::clamp((d - line.distance[i - 1]) / span, 0.0f, 1.0f) : 0.0f;
  const Point da = line.direction[i - 1], db = line.direction[i];
  Point dir{da.x + (db.x - da.x) * u, da.y + (db.y - da.y) * u};
  const float len = std::hypot(dir.x, dir.y);
  dir = len > 0.0f ? Point{dir.x / len, dir.y / len} : Point{1.0f, 0.0f};
  // Right of the way (dx, dy) is (dy, -dx).
  *at = Point{a.x + (b.x - a.x) * u + dir.y * side, a.y + (b.y - a.y) * u - dir.x * side};
  if (direction != nullptr) *direction = dir;
}

const std::vector<GateLine>& gateLines() {
  static const std::vector<GateLine> gates = [] {
    std::vector<GateLine> out;
    const CourseLine& line = courseLine();
    for (float d : line.gateAt) {
      Point c, dir;
      alongCourse(d, 0.0f, &c, &dir);
      const float h = kGateWidth / 2.0f;
      // The left post first: left of the way (dx, dy) is (-dy, dx).
      out.push_back({std::round(c.x - dir.y * h), std::round(c.y + dir.x * h), std::round(c.x + dir.y * h),
                     std::round(c.y - dir.x * h)});
    }
    // The lap starts past the start/finish line: the line's first gate centre is gate 0, its last
    // the start/finish line.
    return out;
  }();
  return gates;
}

float rampFootDistance() {
  static const float d = [] {
    const CourseLine& line = courseLine();
    size_t best = 0;
    for (size_t i = 1; i < line.points.size(); ++i) {
      if (std::hypot(line.points[i].x - kRampNear.x, line.points[i].y - kRampNear.y) <
          std::hypot(line.points[best].x - kRampNear.x, line.points[best].y - kRampNear.y)) {
        best = i;
      }
    }
    return line.distance[best];
  }();
  return d;
}

Point rampFoot() {
  Point at;
  alongCourse(rampFootDistance(), 0.0f, &at, nullptr);
  return at;
}

Point rampDirection() {
  Point at, dir;
  alongCourse(rampFootDistance(), 0.0f, &at, &dir);
  return dir;
}

float rampHeight(float x, float y) {
  const Point foot = rampFoot(), dir = rampDirection();
  const float along = (x - foot.x) * dir.x + (y - foot.y) * dir.y;
  const float across = (x - foot.x) * dir.y - (y - foot.y) * dir.x;
  if (along < 0.0f || along > kRampLength || std::fabs(across) > kRampHalfWidth) return 0.0f;
  return kRampRise * along / kRampLength;
}

float distanceToCourse(float x, float y) {
  static const DistanceField field;
  return field.at(x, y);
}

bool clearOfForest(float x, float y) {
  if (x > 7000.0f && x < 10200.0f && y > 2600.0f && y < 5200.0f) return true;  // the lumber yard
  if (x > 5000.0f && x < 6900.0f && std::fabs(y - kStraightY) < 900.0f) return true;  // the grid
  return false;
}

}  // namespace samplegen::lumber_run
