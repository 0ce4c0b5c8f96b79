// The start grid, the start paths and the recorded AI laps of a sample venue's gate loop (see
// course_laps.h).
#include "tools/samplegen/course_laps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "game/race/run_record_codec.h"
#include "tools/samplegen/sample_mesh.h"

namespace samplegen::course {

namespace {

constexpr int kStepsPerLeg = 200;
// The start path that leads each slot onto the grid, in the order the game reads the paths.
constexpr int kSlotOfPath[8] = {6, 4, 2, 0, 1, 3, 5, 7};

float length(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

Point catmullRom(const Point& p0, const Point& p1, const Point& p2, const Point& p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  auto one = [&](float a, float b, float c, float d) {
    return 0.5f * (2.0f * b + (c - a) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t2 + (3.0f * b - a - 3.0f * c + d) * t3);
  };
  return {one(p0.x, p1.x, p2.x, p3.x), one(p0.y, p1.y, p2.y, p3.y)};
}

// Where segment a-b crosses segment c-d: the fraction along a-b, or a negative value when they do not cross.
float crossing(Point a, Point b, Point c, Point d) {
  const float rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const float denominator = rx * sy - ry * sx;
  if (denominator == 0.0f) return -1.0f;
  const float t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / denominator;
  const float u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / denominator;
  return t >= 0.0f && t < 1.0f && u >= 0.0f && u <= 1.0f ? t : -1.0f;
}

// A polyline with the distance of each point from its first.
struct Polyline {
  std::vector<Point> points;
  std::vector<float> distance;

  void add(Point p) {
    distance.push_back(points.empty() ? 0.0f : distance.back() + length(points.back(), p));
    points.push_back(p);
  }
  float total() const { return distance.back(); }
  // The point at distance d (held to the line's ends).
  Point at(float d) const {
    size_t i = 1;
    while (i + 1 < points.size() && distance[i] < d) ++i;
    const float span = distance[i] - distance[i - 1];
    const float u = span > 0.0f ? std::fmin(std::fmax((d - distance[i - 1]) / span, 0.0f), 1.0f) : 0.0f;
    return {points[i - 1].x + (points[i].x - points[i - 1].x) * u, points[i - 1].y + (points[i].y - points[i - 1].y) * u};
  }
};

// The closed centre line through the points, densely; its last point is its first again.
Polyline centreLine(const std::vector<Point>& c) {
  const int n = static_cast<int>(c.size());
  Polyline line;
  for (int leg = 0; leg < n; ++leg) {
    for (int s = 0; s < kStepsPerLeg; ++s) {
      line.add(catmullRom(c[(leg + n - 1) % n], c[leg], c[(leg + 1) % n], c[(leg + 2) % n],
                          static_cast<float>(s) / kStepsPerLeg));
    }
  }
  line.add(c[0]);
  return line;
}

// The distance along the closed centre line where it crosses the gate.
float distanceAtGate(const Polyline& line, const Gate& g) {
  for (size_t i = 1; i < line.points.size(); ++i) {
    const float t = crossing(line.points[i - 1], line.points[i], {g.x1, g.y1}, {g.x2, g.y2});
    if (t >= 0.0f) return line.distance[i - 1] + t * (line.distance[i] - line.distance[i - 1]);
  }
  mesh::fail("the course's centre line misses the start/finish line");
}

// One lap's line: the centre line from `from` once round, shifted `lane` to the right of the way.
Polyline lapLine(const Polyline& centre, float from, float lane) {
  const size_t n = centre.points.size() - 1;  // the last point repeats the first
  size_t first = 0;
  while (first < n && centre.distance[first] < from) ++first;
  Polyline line;
  for (size_t k = 0; k <= n; ++k) {
    const size_t i = (first + k) % n;
    const Point& before = centre.points[(i + n - 1) % n];
    const Point& after = centre.points[(i + 1) % n];
    const float d = length(before, after);
    const float dx = d > 0.0f ? (after.x - before.x) / d : 0.0f, dy = d > 0.0f ? (after.y - before.y) / d : 1.0f;
    line.add({centre.points[i].x + dy * lane, centre.points[i].y - dx * lane});
  }
  return line;
}

RunSample sampleOn(const Polyline& line, float d, float time, GroundHeight ground, float rideHeight) {
  const Point p = line.at(d);
  const Point ahead = line.at(d + 20.0f);
  const float dx = ahead.x - p.x, dy = ahead.y - p.y;
  RunSample s;
  s.time = time;
  s.x = p.x;
  s.y = p.y;
  s.z = ground(p.x, p.y) + rideHeight;
  s.angles[0] = std::atan2(-dx, dy);  // forward is (-sin yaw, cos yaw)
  s.angles[1] = std::atan2(ground(ahead.x, ahead.y) - ground(p.x, p.y), std::hypot(dx, dy));  // nose up on a rise
  s.angles[2] = 0.0f;
  return s;
}

}  // namespace

Point gateCentre(const Gate& g) { return {(g.x1 + g.x2) / 2.0f, (g.y1 + g.y2) / 2.0f}; }

Point gateWay(const Gate& g) {
  const float d = std::hypot(g.x2 - g.x1, g.y2 - g.y1);
  return {-(g.y2 - g.y1) / d, (g.x2 - g.x1) / d};
}

std::vector<Point> gridSlots(const Gate& startLine, const GridSpec& spec) {
  const Point centre = gateCentre(startLine);
  const Point way = gateWay(startLine);
  const Point right{way.y, -way.x};
  std::vector<Point> slots;
  for (int row = 0; slots.size() < static_cast<size_t>(spec.slots); ++row) {
    const int inRow = std::min(spec.perRow, spec.slots - static_cast<int>(slots.size()));
    // The row's places across the way, shifted a quarter step left (even rows) or right (odd rows).
    const float shift = (row % 2 == 0 ? -0.25f : 0.25f) * spec.slotStep;
    std::vector<float> across;
    for (int i = 0; i < inRow; ++i) across.push_back((static_cast<float>(i) - (inRow - 1) / 2.0f) * spec.slotStep + shift);
    // From the centre outwards: the nearest place first, then each time the nearest on the other side
    // of the centre from the place taken last (or on either side when that side has none left).
    std::vector<float> order;
    while (!across.empty()) {
      size_t best = 0;
      for (size_t i = 1; i < across.size(); ++i) {
        const bool iOther = !order.empty() && (across[i] < 0.0f) != (order.back() < 0.0f);
        const bool bestOther = !order.empty() && (across[best] < 0.0f) != (order.back() < 0.0f);
        if ((iOther && !bestOther) || (iOther == bestOther && std::fabs(across[i]) < std::fabs(across[best]))) best = i;
      }
      order.push_back(across[best]);
      across.erase(across.begin() + static_cast<long>(best));
    }
    const float back = spec.back + static_cast<float>(row) * spec.rowGap;
    for (float a : order) slots.push_back({centre.x - way.x * back + right.x * a, centre.y - way.y * back + right.y * a});
  }
  return slots;
}

std::string introPath(const std::vector<FlyOverPoint>& points, GroundHeight ground) {
  std::string text;
  char line[160];
  for (const FlyOverPoint& p : points) {
    std::snprintf(line, sizeof line, "12 0 %.1f %.1f %.1f\r\n", p.x, p.y, ground(p.x, p.y) + p.height);
    text += line;
  }
  return text;
}

std::string startPaths(const std::vector<Point>& slots, const Gate& startLine, GroundHeight ground, float runIn,
                       float rideHeight) {
  const Point way = gateWay(startLine);
  std::string text;
  char line[160];
  for (int path = 0; path < 8; ++path) {
    const size_t slot = static_cast<size_t>(kSlotOfPath[path]);
    if (slot >= slots.size()) continue;
    for (float before : {runIn, runIn * 0.4f, 0.0f}) {
      const float x = slots[slot].x - way.x * before, y = slots[slot].y - way.y * before;
      std::snprintf(line, sizeof line, "1 %d %.1f %.1f %.1f\r\n", path, x, y, ground(x, y) + rideHeight);
      text += line;
    }
  }
  return text;
}

std::vector<LapPlan> spreadLaps(int count, float slowest, float fastest, int lanes, float halfWidth, float firstStart,
                                float startStep) {
  // Lanes in the order laps of rising speed take them: every other lane from the left, interleaved
  // with the lanes of the right half (0, 3, 1, 4, 2, 5 of six), so neighbours are at least two apart.
  std::vector<int> order;
  for (int i = 0; i < lanes; ++i) order.push_back(i % 2 == 0 ? i / 2 : (lanes + 1) / 2 + i / 2);
  std::vector<LapPlan> plans;
  for (int k = 0; k < count; ++k) {
    LapPlan p;
    p.speed = count > 1 ? slowest + (fastest - slowest) * static_cast<float>(k) / static_cast<float>(count - 1) : slowest;
    const int lane = order[static_cast<size_t>(k % lanes)];
    p.lane = lanes > 1 ? -halfWidth + 2.0f * halfWidth * static_cast<float>(lane) / static_cast<float>(lanes - 1) : 0.0f;
    p.startPast = firstStart + startStep * static_cast<float>(k / lanes);
    plans.push_back(p);
  }
  return plans;
}

void addLapFiles(SampleRoot& root, const LapFiles& laps, const std::vector<LapPlan>& plans) {
  if (laps.gates.empty() || laps.through.size() < 3 || laps.ground == nullptr) mesh::fail("a course without gates");
  const Polyline centre = centreLine(laps.through);
  const float finish = distanceAtGate(centre, laps.gates.back());
  std::set<std::string> names;
  for (const LapPlan& plan : plans) {
    float from = std::fmod(finish + plan.startPast, centre.total());
    const Polyline line = lapLine(centre, from, plan.lane);
    const float duration = line.total() / plan.speed;

    std::vector<uint8_t> samples, marks;
    uint8_t record[kRunSampleBytes];
    for (int i = 0;; ++i) {
      const float t = std::fmin(static_cast<float>(i) * laps.sampleStep, duration);
      encodeRunSample(sampleOn(line, t * plan.speed, t, laps.ground, laps.rideHeight), record);
      samples.insert(samples.end(), record, record + kRunSampleBytes);
      if (t >= duration) break;
    }
    // A mark where the line crosses each gate between its posts, in race order.
    size_t gate = 0;
    for (size_t i = 1; i < line.points.size() && gate < laps.gates.size(); ++i) {
      const Gate& g = laps.gates[gate];
      const float t = crossing(line.points[i - 1], line.points[i], {g.x1, g.y1}, {g.x2, g.y2});
      if (t < 0.0f) continue;
      const Point at{line.points[i - 1].x + t * (line.points[i].x - line.points[i - 1].x),
                     line.points[i - 1].y + t * (line.points[i].y - line.points[i - 1].y)};
      if (std::fmin(length(at, {g.x1, g.y1}), length(at, {g.x2, g.y2})) < laps.postClearance) {
        mesh::fail("a recorded lap on lane " + std::to_string(static_cast<int>(plan.lane)) + " passes gate " +
                   std::to_string(gate) + " too near a post");
      }
      uint8_t mark[kRunMarkBytes];
      encodeRunMark((line.distance[i - 1] + t * (line.distance[i] - line.distance[i - 1])) / plan.speed, mark);
      marks.insert(marks.end(), mark, mark + kRunMarkBytes);
      ++gate;
    }
    if (gate != laps.gates.size()) mesh::fail("a recorded lap misses gate " + std::to_string(gate) + " between its posts");

    RunFileHeader header;
    header.time = duration;
    header.startTime = laps.startTime;
    header.samples = static_cast<int32_t>(samples.size() / kRunSampleBytes);
    header.events = 0;
    header.marks = static_cast<int32_t>(laps.gates.size());
    char seconds[48];
    formatRunSeconds(duration, seconds, sizeof seconds);
    const std::string name = std::string("ai_recorded_data(") + seconds + ").dat";
    if (!names.insert(name).second) mesh::fail("two recorded laps named " + name);
    root.archive(laps.archive).addFile("aidata\\Laps", name, composeRunFile(header, false, samples.data(), nullptr, marks.data()));
  }
}

}  // namespace samplegen::course
