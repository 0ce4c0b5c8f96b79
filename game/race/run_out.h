// A computer rider's run-out: what its run does after its last lap. The run goes on along the course
// past the start/finish line, leaves the racing line to one side and brakes to a stop there, beside the
// course, where the racers still on their laps neither meet it nor ride through it.
//
// The run-out is part of the rider's loaded run: samples appended behind the laps (and the sample half
// a second past them), so the rider follows it as it follows its laps. The way ahead is the rider's own
// run from the place nearest to where its laps end (its first lap, or a later one, continues there
// along the course). Along it the rider rides on at the speed it finished with, moves off the way over
// the last 700 to 1200 units and brakes to a stop over them. The stop is the nearest one ahead that
// lies beside the course (farther from the line between each two gates' centres than the wider gate's
// half width and a margin, and from the rider's own laps), on ground that is not steep, with no scenery
// on the way to it or round it, and away from the places other riders of the race stop at.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/vector3.h"

class RunRecorder;

// The most samples a run-out takes: the loader keeps this many free behind the laps.
inline constexpr int32_t kRunOutMostSamples = 160;
// The ways over which the rider moves off the racing line and brakes, longest first: a shorter one is
// taken where a longer one finds no stop as near.
inline constexpr float kRunOutSwerves[] = {1200.0f, 900.0f, 700.0f};

// What the run-out is laid over: the ground, the scenery and the gates.
struct RunOutGround {
  // The ground height at (x, y); empty: the run's own heights.
  std::function<float(float x, float y)> height;
  // Whether scenery stands between two points; empty: none.
  std::function<bool(const Vector3& a, const Vector3& b)> blocked;
  struct Gate {
    float x, y, halfWidth;
  };
  std::vector<Gate> gates;  // the course's gates in race order (a loop)
};

// The current race's venue: its terrain, its solid objects and scenery, its checkpoint gates.
RunOutGround venueRunOutGround();

// Forgets the places where riders of the race stop (the race start).
void resetRunOutSpots();

// Appends the run-out behind the run's last sample and keeps its stop as taken. The index of its first
// sample; -1 when the run has no way ahead, no stop fits or the buffer has no room (nothing appended).
int32_t appendRunOut(RunRecorder& recorder, const RunOutGround& ground);
