// The sample venue's recorded AI laps: twelve laps of Bear Junction's gate loop in its "aidata\Laps"
// folder, in the game's own AI lap format (course_laps.h).
//
// The course's centre line is a closed Catmull-Rom loop through the eight gates' centres. The laps lie
// on six lanes 100 apart across it (at most 250 off the centre: some 125 or more from every gate's
// posts, room for a sled's half width and a post's), driven at
// steady speeds from 640 to 970 units a second, 40 above the ground; laps of neighbouring speeds lie at
// least two lanes apart. Each starts and ends on its lane 600 units past the start/finish line, or, for
// the faster lap of the two that share a lane, 1050 past it: between the line and the first gate, 300
// to 1600 units ahead of the grid's slots, so that the computer riders set off from the grid toward
// twelve different places and none runs onto another's lane from behind.
#include "tools/samplegen/bear_junction_terrain.h"
#include "tools/samplegen/course_laps.h"
#include "tools/samplegen/sample_root.h"

namespace {

namespace course = samplegen::course;
using samplegen::bear_junction::kLoopGates;

constexpr int kLanes = 6;
constexpr float kSlowest = 640.0f, kFastest = 970.0f;
constexpr float kLaneReach = 250.0f;
constexpr float kFirstStart = 600.0f, kStartStep = 450.0f;

}  // namespace

SAMPLE_CONTENT(bearJunctionAiLaps, 46) {
  course::LapFiles laps;
  laps.archive = "LEVELS\\Bear Junction.mrg";
  for (const auto& g : kLoopGates) {
    laps.gates.push_back({g.x1, g.y1, g.x2, g.y2});
    laps.through.push_back(course::gateCentre(laps.gates.back()));
  }
  laps.ground = samplegen::bear_junction::groundHeight;
  course::addLapFiles(root, laps, course::spreadLaps(course::kVenueAiLaps, kSlowest, kFastest, kLanes, kLaneReach, kFirstStart, kStartStep));
}
