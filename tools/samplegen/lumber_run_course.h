// The sample venue "Lumber Run": its ground and its course, for the venue's content files (the venue,
// its terrain, its recorded laps and pictures) and for tests that check the loaded venue against them.
//
// A 16384-unit square of forest at night: grid 129 x 129 (cells of 128), tiles of 16 cells. The ground
// rolls in low hills over a basin that rises to wooded ridges at the venue's sides. The course is a
// loop of about 19200 units driven anticlockwise seen from above: a start straight eastward through a
// lumber yard, where it runs between two log stacks in a passage 480 wide, a sweep north, a right-hand
// bend between two left-hand ones through the forest, a run south down the west side over a snow
// kicker (the jump), and a bend left back onto the start straight. The start grid stands on that
// straight behind the start/finish line, the course's last gate.
#pragma once

#include <cmath>
#include <vector>

namespace samplegen::lumber_run {

inline constexpr const char* kArchive = "LEVELS\\Lumber Run.mrg";

inline constexpr int kTerrainGrid = 129;
inline constexpr float kTerrainWorldSize = 16384.0f;
inline constexpr float kTerrainCell = kTerrainWorldSize / (kTerrainGrid - 1);

// The ground height at (x, y): low hills over a basin, steep wooded ridges beyond 6000 units from the
// venue's middle.
inline float groundHeight(float x, float y) {
  const float hills = 420.0f + 220.0f * std::sin(x / 2300.0f + 0.7f) * std::sin(y / 2900.0f) + 0.012f * x - 0.008f * y;
  const float rim = std::fmax(std::fabs(x - 8192.0f), std::fabs(y - 8192.0f)) - 6000.0f;
  if (rim <= 0.0f) return hills;
  const float r = rim / 2192.0f;  // 0 at the rim, 1 at the venue's side
  return hills + 2200.0f * r * r + r * (300.0f * std::sin(x / 610.0f) * std::cos(y / 770.0f) + 90.0f * std::sin(y / 140.0f));
}

struct Point {
  float x, y;
};

// A checkpoint line: its two posts, the left one (seen along the way) first.
struct GateLine {
  float x1, y1, x2, y2;
};

inline constexpr float kGateWidth = 800.0f;
inline constexpr int kGates = 14;

// The start straight: the course runs east along y = kStraightY; the start/finish line crosses it at
// kFinishX, with the start grid behind it (venue_lumber_run.cpp), and every recorded lap starts and ends
// at kLapStartX, past the line and short of the first gate, where the grid's lead-ins end.
inline constexpr float kStraightY = 4180.0f;
inline constexpr float kFinishX = 6600.0f;
inline constexpr float kLapStartX = 6950.0f;

// The narrow passage between the lumber yard's two log stacks: its length along the straight and the
// clear width between the stacks.
inline constexpr float kPassageStartX = 8150.0f, kPassageEndX = 8850.0f;
inline constexpr float kPassageWidth = 480.0f;

// The jump: a snow kicker across the course on the west side's run south, rising kRampRise over
// kRampLength along the way and falling away steeply at its lip.
inline constexpr float kRampLength = 500.0f;
inline constexpr float kRampRise = 120.0f;
inline constexpr float kRampHalfWidth = 450.0f;

// The course's centre line, a closed Catmull-Rom curve through its control points, sampled densely
// from the lap start: points, their distance from the lap start and their direction of travel.
struct CourseLine {
  std::vector<Point> points;
  std::vector<float> distance;
  std::vector<Point> direction;
  std::vector<float> gateAt;  // the distance of each gate's centre, in race order
  float length = 0.0f;
};
const CourseLine& courseLine();

// The point at distance d along the line, `side` units to its right, with the direction of travel.
void alongCourse(float d, float side, Point* at, Point* direction);

// The gates in race order; the last is the start/finish line.
const std::vector<GateLine>& gateLines();

// The kicker: the point where its slope begins on the centre line, the way along it, and the extra
// height it gives at (x, y) (0 off it).
float rampFootDistance();  // along the line from the lap start
Point rampFoot();
Point rampDirection();
float rampHeight(float x, float y);

// The distance from (x, y) to the course: to its centre line or to the straight legs between the
// gates' centres (the way a sled that heads from gate to gate takes), whichever is nearer; large far
// from it.
float distanceToCourse(float x, float y);

// Whether (x, y) lies in the lumber yard, the start grid's surroundings or on a building site: no
// trees there.
bool clearOfForest(float x, float y);

}  // namespace samplegen::lumber_run
