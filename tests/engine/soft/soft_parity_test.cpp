// Flat-shaded scenes drawn by the software renderer and by the OpenGL renderer agree: coverage maps
// only along primitive boundaries, interior pixels within one level per channel.
#include <gtest/gtest.h>

#include "tests/engine/support/soft_parity.h"

namespace {

using soft_parity::Colours;
using soft_parity::Scene;
using soft_testing::WorldPoint;

// The camera-frame point seen at screen (sx, sy) of a 640 x 480 view at distance d.
WorldPoint at(float sx, float sy, float d) { return WorldPoint{(sx - 320.0f) * d / 320.0f, d, (240.0f - sy) * d / 320.0f}; }

Scene overlappingScene() {
  Scene s;
  s.polygons.push_back({{at(40, 40, 100), at(300, 40, 100), at(300, 260, 100), at(40, 260, 100)}, 255, 0, 0});
  s.polygons.push_back({{at(200, 150, 200), at(500, 150, 200), at(500, 400, 200), at(200, 400, 200)}, 0, 255, 0});
  s.polygons.push_back({{at(100, 300, 150), at(420, 120, 150), at(350, 460, 150)}, 0, 0, 255});
  // A long thin quad and a small triangle. (Both renderers are right for their own sample points, half
  // a pixel apart, so features thinner than a pixel or vertices where shallow edges meet would put
  // their pixels more than a pixel apart; these are not.)
  s.polygons.push_back({{at(450, 20, 80), at(453, 20, 80), at(458, 470, 80), at(455, 470, 80)}, 255, 0, 255});
  s.polygons.push_back({{at(560, 300, 90), at(590, 310, 90), at(570, 330, 90)}, 255, 255, 255});
  return s;
}

// Two slanted quads that pass through each other, over the overlapping scene. Sorted span lists
// decide between two spans once where they overlap (by their 1/z at the middle of the common
// columns), so only the line 1/z buffer draws the line where they cross.
Scene intersectingScene() {
  Scene s = overlappingScene();
  s.polygons.push_back({{at(330, 20, 120), at(620, 20, 400), at(620, 140, 400), at(330, 140, 120)}, 255, 255, 0});
  s.polygons.push_back({{at(330, 60, 400), at(623, 60, 120), at(623, 110, 120), at(330, 110, 400)}, 0, 255, 255});
  s.visibilityMode = 1;
  return s;
}

Scene clippedScene() {
  Scene s;
  // Past the left, right, top and bottom edges.
  s.polygons.push_back({{at(-100, 100, 300), at(150, 80, 300), at(120, 200, 300)}, 255, 0, 0});
  s.polygons.push_back({{at(500, 150, 300), at(800, 100, 300), at(700, 260, 300)}, 0, 255, 0});
  s.polygons.push_back({{at(250, -80, 300), at(400, -50, 300), at(330, 90, 300)}, 0, 0, 255});
  s.polygons.push_back({{at(200, 400, 300), at(450, 420, 300), at(300, 600, 300)}, 255, 255, 0});
  // Through the near plane (a vertex behind the camera) and through the far one.
  s.polygons.push_back({{WorldPoint{-40, 50, -30}, WorldPoint{40, 50, -30}, WorldPoint{0, -20, -10}}, 255, 0, 255});
  // The OpenGL renderer's far plane lies 5 % behind the yon, the software renderer's on it: the cut is
  // hidden behind a nearer polygon.
  s.polygons.push_back({{at(100, 250, 15000), at(600, 250, 30000), at(350, 450, 15000)}, 0, 255, 255});
  s.polygons.push_back({{at(300, 200, 1000), at(640, 200, 1000), at(640, 360, 1000), at(300, 360, 1000)}, 128, 128, 128});
  return s;
}

void expectParity(const char* name, const Scene& scene) {
  const auto softMap = soft_parity::drawSoftware(scene, Colours::PerPrimitive);
  const auto glMap = soft_parity::drawOpenGL(scene, Colours::PerPrimitive);
  const auto soft = soft_parity::drawSoftware(scene, Colours::AsIs);
  const auto gl = soft_parity::drawOpenGL(scene, Colours::AsIs);
  ASSERT_FALSE(softMap.pixels.empty());
  ASSERT_FALSE(glMap.pixels.empty());
  soft_parity::keep(std::string(name) + "_map", softMap, glMap);
  soft_parity::keep(name, soft, gl);
  const auto coverage = soft_parity::compareCoverage(softMap, glMap);
  EXPECT_EQ(coverage.offBoundary, 0) << coverage.differing << " pixels differ; off the boundary: " << coverage.where;
  const auto interior = soft_parity::compareInterior(soft, gl, softMap, glMap, 1);
  EXPECT_GT(interior.pixels, 100000);
  EXPECT_EQ(interior.beyond, 0) << "largest difference " << interior.largest;
}

TEST(SoftParity, OverlappingPolygonsWithSortedSpanLists) {
  expectParity("overlapping_ssl", overlappingScene());
}

TEST(SoftParity, OverlappingAndIntersectingPolygonsWithTheLineBuffer) {
  Scene s = overlappingScene();
  s.visibilityMode = 1;
  expectParity("overlapping_buffer", s);
  expectParity("intersecting_buffer", intersectingScene());
}

TEST(SoftParity, PolygonsClippedAtAllSixPlanes) {
  Scene s = clippedScene();
  expectParity("clipped_ssl", s);
  s.visibilityMode = 1;
  expectParity("clipped_buffer", s);
}

}  // namespace
