// A snow ramp on Bear Junction, for jumps: a wedge well north of the race loop's north-west bend (a
// sled that goes wide there does not reach it), straight ahead of the start grid's front row past the
// second gate (a sled that runs on where the course turns right jumps it, west of the lodge), 800
// wide, rising 450 units over 600 along +y and falling away vertically at its far end. A sled at full
// throttle from the grid is about 1.6 s in the air: long enough for the longest stunt (0.7 s, and as
// long again for the rider to get back on the seat) to end before the sled is down, with time to spare
// for holding a shorter one. It is a level object of
// triangles only in the racers' collision layer, so the sleds' springs stand on it and their hulls
// collide with it.
#include <cmath>

#include "tools/samplegen/bear_junction_terrain.h"
#include "tools/samplegen/sample_mesh.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::mesh::Mesh;
using samplegen::mesh::WriterEngine;

using samplegen::materials::kSnow;
constexpr samplegen::bear_junction::Box kRamp = samplegen::bear_junction::kSnowRamp;
constexpr float kLeft = kRamp.left, kRight = kRamp.right;
constexpr float kNear = kRamp.near, kFar = kRamp.far;
constexpr float kRise = 450.0f;

using samplegen::bear_junction::groundHeight;

Mesh ramp(WriterEngine& engine) {
  Mesh m;
  m.trianglesOnly(true);
  m.classWord(4);
  const int32_t snow = engine.textured(kSnow, "Snowfield");
  // The near edge sinks 5 units into the ground so that a sled runs onto the slope without a step.
  const int32_t a = m.addDot({kLeft, kNear, groundHeight(kLeft, kNear) - 5.0f});
  const int32_t b = m.addDot({kRight, kNear, groundHeight(kRight, kNear) - 5.0f});
  const int32_t c = m.addDot({kRight, kFar, groundHeight(kRight, kFar) + kRise});
  const int32_t d = m.addDot({kLeft, kFar, groundHeight(kLeft, kFar) + kRise});
  const int32_t e = m.addDot({kLeft, kFar, groundHeight(kLeft, kFar) - 20.0f});
  const int32_t f = m.addDot({kRight, kFar, groundHeight(kRight, kFar) - 20.0f});
  const float midX = (kLeft + kRight) / 2.0f;
  const samplegen::mesh::Vec inside = {midX, kFar - 100.0f, groundHeight(midX, kFar - 100.0f) - 10.0f};
  m.face(snow, {a, b, c, d}, inside);  // the slope
  m.face(snow, {d, c, f, e}, inside);  // the drop at the far end
  m.face(snow, {a, d, e}, inside);     // the two sides
  m.face(snow, {b, f, c}, inside);
  m.subObject("snowRamp");
  return m;
}

}  // namespace

SAMPLE_CONTENT(bearJunctionRamp, 41) {
  WriterEngine engine(root.archive("data.mrg"));
  root.archive("LEVELS\\Bear Junction.mrg")
      .addFile("shapes", "7.SnowRamp.shp", samplegen::mesh::shapeData(ramp(engine), "snow ramp"));
}
