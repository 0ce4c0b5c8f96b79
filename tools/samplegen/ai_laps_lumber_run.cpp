// Lumber Run's recorded AI laps: twelve laps of its course in "aidata\Laps", in the game's own AI lap
// format, packed with the game's record encoder.
//
// Every lap starts and ends on the start straight at the lap start, past the start/finish line: where
// the computer riders' lead-ins from their grid slots end. Each lap keeps its own lane, from 220
// units left of the centre line to 220 right of it, so the twelve spread over the course's width; the
// lanes draw together to a third of that through the narrow passage between the log stacks. A lap
// rides 40 above the snow, up the kicker and through the air beyond its lip under the sleds' gravity
// until it meets the snow again; a sample every 0.125 s and one at the lap's end, a mark where it
// crosses each gate, no rider events. Steady speeds from 600 to 930 units a second, given to the
// lanes out of order, make the windows of every difficulty; the files are named
// "ai_recorded_data(<duration>).dat" as the game names the laps it records.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/race/run_record_codec.h"
#include "tools/samplegen/course_laps.h"
#include "tools/samplegen/lumber_run_course.h"
#include "tools/samplegen/sample_root.h"

namespace {

namespace lr = samplegen::lumber_run;
using lr::Point;

constexpr float kStartTime = 3.5f;  // the race clock at the first sample, as a recording would have it
constexpr float kRideHeight = 40.0f;
constexpr float kLaneSpread = 220.0f;
constexpr float kGravity = 1962.0f;  // a computer rider's sled
constexpr float kSampleStep = 0.125f;

// The share of a lap's lane kept at distance d: a third in the passage, widening over 500 units
// before and after it.
float laneShare(float d) {
  const float start = lr::kPassageStartX - lr::kLapStartX, end = lr::kPassageEndX - lr::kLapStartX;
  const float outside = std::max(start - d, d - end);
  if (outside <= 0.0f) return 1.0f / 3.0f;
  return 1.0f / 3.0f + (2.0f / 3.0f) * std::min(outside / 500.0f, 1.0f);
}

struct Ride {
  Point at;
  float z;
  float yaw, pitch;
};

// The lap's path at distance d: its lane, the snow or the kicker under it, and the flight beyond the
// lip, where the height falls from the lip's under the sleds' gravity at the lap's speed.
Ride rideAt(float d, float lane, float speed) {
  Point at, dir;
  lr::alongCourse(d, lane * laneShare(d), &at, &dir);
  Ride r;
  r.at = at;
  r.z = lr::groundHeight(at.x, at.y) + lr::rampHeight(at.x, at.y) + kRideHeight;
  const float pastLip = d - lr::rampFootDistance() - lr::kRampLength;
  if (pastLip > 0.0f) {
    const float t = pastLip / speed;
    const float climb = speed * lr::kRampRise / lr::kRampLength;  // the lip sends the sled up at this rate
    Point lip;
    lr::alongCourse(lr::rampFootDistance() + lr::kRampLength, lane * laneShare(d), &lip, nullptr);
    const float flight = lr::groundHeight(lip.x, lip.y) + lr::kRampRise + kRideHeight + climb * t - 0.5f * kGravity * t * t;
    r.z = std::max(r.z, flight);
  }
  r.yaw = std::atan2(-dir.x, dir.y);  // forward is (-sin yaw, cos yaw)
  r.pitch = 0.0f;
  return r;
}

std::vector<uint8_t> lapFile(int k, float* duration) {
  // Lanes in order across the way, speeds given to them out of order.
  const float lane = -kLaneSpread + 2.0f * kLaneSpread * static_cast<float>(k) / (samplegen::course::kVenueAiLaps - 1);
  const float speed = 600.0f + 30.0f * static_cast<float>((k * 5) % samplegen::course::kVenueAiLaps);
  const lr::CourseLine& line = lr::courseLine();
  const float lapTime = line.length / speed;
  std::vector<uint8_t> samples, marks;
  uint8_t record[kRunSampleBytes];
  for (int i = 0;; ++i) {
    const float t = std::fmin(static_cast<float>(i) * kSampleStep, lapTime);
    const float d = t * speed;
    const Ride here = rideAt(d, lane, speed), ahead = rideAt(d + 20.0f, lane, speed);
    RunSample s;
    s.time = t;
    s.x = here.at.x;
    s.y = here.at.y;
    s.z = here.z;
    s.angles[0] = here.yaw;
    s.angles[1] = std::atan2(ahead.z - here.z, std::hypot(ahead.at.x - here.at.x, ahead.at.y - here.at.y));
    s.angles[2] = 0.0f;
    encodeRunSample(s, record);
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
  header.marks = static_cast<int32_t>(line.gateAt.size());
  *duration = lapTime;
  return composeRunFile(header, false, samples.data(), nullptr, marks.data());
}

}  // namespace

SAMPLE_CONTENT(lumberRunAiLaps, 52) {
  for (int k = 0; k < samplegen::course::kVenueAiLaps; ++k) {
    float duration = 0.0f;
    std::vector<uint8_t> bytes = lapFile(k, &duration);
    char seconds[48];
    formatRunSeconds(duration, seconds, sizeof seconds);
    root.archive(lr::kArchive).addFile("aidata\\Laps", std::string("ai_recorded_data(") + seconds + ").dat", std::move(bytes));
  }
}
