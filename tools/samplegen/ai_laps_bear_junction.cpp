// The sample venue's recorded AI laps: twelve laps of Bear Junction's gate loop in its "aidata\Laps"
// folder, in the game's own AI lap format, packed with the game's record encoder.
//
// Each lap is a closed racing line through the eight gates' centres (a Catmull-Rom loop through them
// and a point ahead of the start grid's pole, short of the first gate, where every lap starts and ends:
// the computer riders set off from their slots to there, in front of the sleds on the grid), shifted
// to the left by its own amount (50 to 150 off the centre line: inside the gates, and west of the pole,
// where the local racer starts, when it comes round again), driven at its own steady speed 40 above
// the ground: a sample every 0.125 s and one at the lap's end, a mark where it passes each gate, no
// rider events. Speeds from 640 to 970 units a second give twelve different durations; the files are
// named "ai_recorded_data(<duration>).dat" as the game names the laps it records.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/race/run_record_codec.h"
#include "tools/samplegen/bear_junction_terrain.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::bear_junction::groundHeight;
using samplegen::bear_junction::kLoopGates;

constexpr int kLaps = 12;
constexpr int kGates = 8;
constexpr float kLapStartX = 7050.0f, kLapStartY = 5750.0f;  // ahead of the start grid's pole (7050, 5450)
constexpr float kStartTime = 3.5f;  // the race clock at the first sample, as a recording would have it
constexpr float kRideHeight = 40.0f;
constexpr int kStepsPerLeg = 200;

struct Point {
  float x, y;
};

// The loop's control points: the lap start, then the gates' centres in race order.
std::vector<Point> controlPoints() {
  std::vector<Point> p{{kLapStartX, kLapStartY}};
  for (const auto& g : kLoopGates) p.push_back({(g.x1 + g.x2) / 2.0f, (g.y1 + g.y2) / 2.0f});
  return p;
}

Point catmullRom(const Point& p0, const Point& p1, const Point& p2, const Point& p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  auto one = [&](float a, float b, float c, float d) {
    return 0.5f * (2.0f * b + (c - a) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t2 + (3.0f * b - a - 3.0f * c + d) * t3);
  };
  return {one(p0.x, p1.x, p2.x, p3.x), one(p0.y, p1.y, p2.y, p3.y)};
}

// The centre line, densely: points with their distance from the lap start; gateAt[k] is the distance
// where the line passes gate k's centre. The last point is the lap start again.
struct Line {
  std::vector<Point> points;
  std::vector<float> distance;
  float gateAt[kGates] = {};
};

Line centreLine() {
  const std::vector<Point> c = controlPoints();
  const int n = static_cast<int>(c.size());
  Line line;
  float run = 0.0f;
  for (int leg = 0; leg < n; ++leg) {
    if (leg > 0) line.gateAt[leg - 1] = run;
    for (int s = 0; s < kStepsPerLeg; ++s) {
      const Point q = catmullRom(c[(leg + n - 1) % n], c[leg], c[(leg + 1) % n], c[(leg + 2) % n],
                                 static_cast<float>(s) / kStepsPerLeg);
      if (!line.points.empty()) run += std::hypot(q.x - line.points.back().x, q.y - line.points.back().y);
      line.points.push_back(q);
      line.distance.push_back(run);
    }
  }
  run += std::hypot(c[0].x - line.points.back().x, c[0].y - line.points.back().y);
  line.points.push_back(c[0]);
  line.distance.push_back(run);
  return line;
}

// The point at distance d along the line, shifted sideways by `side` (to the right when positive),
// with the direction of travel.
void along(const Line& line, float d, float side, float* x, float* y, float* dx, float* dy) {
  size_t i = 1;
  while (i + 1 < line.points.size() && line.distance[i] < d) ++i;
  const Point& a = line.points[i - 1];
  const Point& b = line.points[i];
  const float span = line.distance[i] - line.distance[i - 1];
  const float u = span > 0.0f ? std::fmin(std::fmax((d - line.distance[i - 1]) / span, 0.0f), 1.0f) : 0.0f;
  const float ex = b.x - a.x, ey = b.y - a.y;
  const float len = std::hypot(ex, ey);
  *dx = len > 0.0f ? ex / len : 0.0f;
  *dy = len > 0.0f ? ey / len : 1.0f;
  *x = a.x + ex * u + *dy * side;
  *y = a.y + ey * u - *dx * side;
}

RunSample sampleAt(const Line& line, float d, float side, float time) {
  float x, y, dx, dy;
  along(line, d, side, &x, &y, &dx, &dy);
  float xa, ya, dxa, dya;
  along(line, d + 20.0f, side, &xa, &ya, &dxa, &dya);
  RunSample s;
  s.time = time;
  s.x = x;
  s.y = y;
  s.z = groundHeight(x, y) + kRideHeight;
  const float rise = groundHeight(xa, ya) - groundHeight(x, y);
  s.angles[0] = std::atan2(-dx, dy);                                      // forward is (-sin yaw, cos yaw)
  s.angles[1] = std::atan2(rise, std::hypot(xa - x, ya - y));  // nose up on a rise
  s.angles[2] = 0.0f;
  return s;
}

// Lap `k`: its speed and its side shift.
std::vector<uint8_t> lapFile(const Line& line, int k, float* duration) {
  const float speed = 640.0f + 30.0f * static_cast<float>(k);
  const float side = -100.0f - 50.0f * std::sin(static_cast<float>(k) * 1.7f);
  const float length = line.distance.back();
  const float lapTime = length / speed;
  std::vector<uint8_t> samples, marks;
  uint8_t record[kRunSampleBytes];
  for (int i = 0;; ++i) {
    const float t = std::fmin(static_cast<float>(i) * 0.125f, lapTime);
    encodeRunSample(sampleAt(line, t * speed, side, t), record);
    samples.insert(samples.end(), record, record + kRunSampleBytes);
    if (t >= lapTime) break;
  }
  for (float gate : line.gateAt) {
    uint8_t mark[kRunMarkBytes];
    encodeRunMark(gate / speed, mark);
    marks.insert(marks.end(), mark, mark + kRunMarkBytes);
  }
  RunFileHeader header;
  header.time = lapTime;
  header.startTime = kStartTime;
  header.samples = static_cast<int32_t>(samples.size() / kRunSampleBytes);
  header.events = 0;
  header.marks = kGates;
  *duration = lapTime;
  return composeRunFile(header, false, samples.data(), nullptr, marks.data());
}

}  // namespace

SAMPLE_CONTENT(bearJunctionAiLaps, 46) {
  const Line line = centreLine();
  for (int k = 0; k < kLaps; ++k) {
    float duration = 0.0f;
    std::vector<uint8_t> bytes = lapFile(line, k, &duration);
    char seconds[48];
    formatRunSeconds(duration, seconds, sizeof seconds);
    root.archive("LEVELS\\Bear Junction.mrg")
        .addFile("aidata\\Laps", std::string("ai_recorded_data(") + seconds + ").dat", std::move(bytes));
  }
}
