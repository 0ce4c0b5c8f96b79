// A snow ramp on Bear Junction, for jumps: a wedge well north of the race loop's north-west bend (a
// sled that goes wide there does not reach it), straight ahead of the start grid's pole past the
// second gate (a sled that runs on where the course turns right jumps it, west of the lodge), rising
// 150 units over 600 along +y and falling away vertically at its far end. It is a level
// object of triangles only in the racers' collision layer, so the sleds' springs stand on it and their
// hulls collide with it.
#include <cmath>

#include "tools/samplegen/sample_mesh.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::mesh::Mesh;
using samplegen::mesh::WriterEngine;

constexpr int32_t kSnow = 1;  // the common snow material
constexpr float kLeft = 6600.0f, kRight = 7100.0f;  // centred on the pole's line, x 6850
constexpr float kNear = 8600.0f, kFar = 9200.0f;
constexpr float kRise = 150.0f;

// The valley floor as the venue's terrain describes it.
float groundHeight(float x, float y) {
  return 300.0f + 400.0f * std::sin(x / 3000.0f) * std::cos(y / 2500.0f) + 0.02f * y;
}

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
