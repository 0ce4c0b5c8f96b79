// A sample venue's race course as the start and the computer riders use it: the start grid behind the
// start/finish line with the start paths that bring the racers onto it, and the recorded AI laps, each
// on its own lane of the course, in the game's AI lap format. Every sample venue with a gate loop builds
// its grid and its laps with these (Bear Junction: venue_bear_junction.cpp, ai_laps_bear_junction.cpp).
//
// A gate is its two posts, the left one first seen along the way: the way through it is a quarter turn
// left of the line from its first post to its second (as the game faces a sled put back at a gate). The
// loop's last gate is the start/finish line. The grid stands behind that line, so a racer on the grid
// has the line ahead of it: crossing it at the start counts nothing (the first gate is next), and the
// direction arrow, which shows the start/finish line until the racer has crossed it, points ahead.
//
// A recorded lap starts and ends on its own lane a little past the start/finish line, between it and
// the first gate (a later lap joins on where the one before ended): a computer rider leads in from its
// grid slot to where its lap starts, so laps that start at different places keep the riders apart, and
// laps on different lanes let a faster rider pass a slower one. Each lap's gate marks lie where its line
// crosses the gates, so the riders' gates and laps count as the course's own lines would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/samplegen/sample_root.h"

namespace samplegen::course {

// The recorded laps each sample venue gets.
inline constexpr int kVenueAiLaps = 12;

struct Point {
  float x = 0.0f, y = 0.0f;
};

// A gate's posts, the left one first seen along the way.
struct Gate {
  float x1, y1, x2, y2;
};

// The venue's ground height at (x, y).
using GroundHeight = float (*)(float x, float y);

Point gateCentre(const Gate& gate);
// The unit vector along the way through the gate.
Point gateWay(const Gate& gate);

// ---- The start grid ----

// Staggered rows behind the start/finish line, centred on the line's centre. Each row's slots are
// `slotStep` apart across the way; the rows are shifted a quarter step left and right of the centre
// alternately, so that no slot stands straight behind another (a rider's look-ahead would find the sled
// in front of it) and the whole grid is as wide as one row and a half step.
struct GridSpec {
  int slots = 8;
  int perRow = 4;
  float back = 300.0f;      // from the start/finish line to the front row
  float rowGap = 250.0f;    // from one row to the next
  float slotStep = 200.0f;  // across the way within a row
};

// The slots' places, slot 0 first. Slot 0 (the pole, where a single race's local racer starts) is the
// front row's place nearest the centre; the next slots take the places of the front row from the centre
// outwards, alternately left and right, then those of the next row the same way.
std::vector<Point> gridSlots(const Gate& startLine, const GridSpec& spec);

// The level info's start paths (record 1 lines, "1 <path> x y z"): each leads its slot `runIn` units
// along the way onto its place on the grid, on the ground plus `rideHeight` (where a sled's body rests),
// in three points. Path p leads slot {6, 4, 2, 0, 1, 3, 5, 7}[p], the order in which the game reads them.
std::string startPaths(const std::vector<Point>& slots, const Gate& startLine, GroundHeight ground, float runIn = 200.0f,
                       float rideHeight = 40.0f);

// The level info's intro fly-over (record 12 lines, "12 0 x y z"): each point `height` above the ground.
struct FlyOverPoint {
  float x, y, height;
};
std::string introPath(const std::vector<FlyOverPoint>& points, GroundHeight ground);

// ---- The recorded laps ----

// One lap: its steady speed, its lane (across the way from the course's centre line, to the right when
// positive) and where it starts and ends (this far along the centre line past the start/finish line).
struct LapPlan {
  float speed = 0.0f;
  float lane = 0.0f;
  float startPast = 0.0f;
};

// `count` laps at speeds from `slowest` to `fastest` (evenly, slowest first) over `lanes` lanes spread
// evenly across ±halfWidth. Laps of neighbouring speeds, which riders of one difficulty draw together,
// lie on lanes far apart; two laps that share a lane start `startStep` apart along the course (the faster
// one further on, so that it does not run into the slower one's back), the first `firstStart` past the
// start/finish line.
std::vector<LapPlan> spreadLaps(int count, float slowest, float fastest, int lanes, float halfWidth, float firstStart,
                                float startStep);

struct LapFiles {
  std::string archive;               // the venue archive ("LEVELS\\Bear Junction.mrg")
  std::vector<Gate> gates;           // the loop's gates in race order, the start/finish line last
  std::vector<Point> through;        // the points the centre line passes, in race order (a closed loop)
  GroundHeight ground = nullptr;
  float startTime = 3.5f;            // the race clock at a lap's first sample, as a recording would have it
  float rideHeight = 40.0f;          // the sled body above the ground
  float sampleStep = 0.125f;         // seconds between samples
  // The least distance from where a lap's line crosses a gate to either post: a sled's half width
  // (about 55), a post's (35) and room to steer, so that a rider on its lane rides clear of the posts.
  float postClearance = 120.0f;
};

// Writes one AI lap per plan into the archive's "aidata\Laps" folder, named "ai_recorded_data(<duration>).dat"
// as the game names the laps it records: samples every sampleStep seconds and one at the lap's end, a mark
// where the lap's line crosses each gate (in race order), no rider events. The builder stops when a lap's
// line misses a gate between its posts, crosses one nearer than postClearance to a post, or two laps
// would get the same name.
void addLapFiles(SampleRoot& root, const LapFiles& laps, const std::vector<LapPlan>& plans);

}  // namespace samplegen::course
