// Scenes drawn by the software renderer and by the OpenGL renderer agree: coverage maps only along
// primitive boundaries; flat interior pixels within one level per channel; textured ones by the means
// of interior blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/soft/soft_texture_plot.h"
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

// A smooth ramp (red along the columns, green along the rows, up and down again so that its repeats
// join smoothly) and coarse blocks of 16 x 16 texels in three near colours.
soft_parity::Texture rampTexture() {
  soft_parity::Texture t{64, 64, std::vector<uint8_t>(64 * 64), std::vector<qvu_PaletteEntry>(256, {0, 0, 0, 0xFFFF})};
  const auto tri = [](int32_t c) { return c < 8 ? c : 15 - c; };
  for (int32_t i = 0; i < 256; ++i) {
    const int32_t column = tri(i & 15), row = tri(i >> 4);
    t.palette[static_cast<size_t>(i)] = qvu_PaletteEntry{static_cast<uint16_t>(0x4000 + column * 0x1000),
                                                         static_cast<uint16_t>(0xC000 - row * 0x0C00), 0x6000, 0xFFFF};
  }
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) t.pixels[static_cast<size_t>(y * 64 + x)] = static_cast<uint8_t>((y / 4) * 16 + x / 4);
  }
  return t;
}
soft_parity::Texture blockTexture() {
  soft_parity::Texture t{64, 64, std::vector<uint8_t>(64 * 64), std::vector<qvu_PaletteEntry>(256, {0, 0, 0, 0xFFFF})};
  t.palette[0] = qvu_PaletteEntry{0xA000, 0x9000, 0x5000, 0xFFFF};
  t.palette[1] = qvu_PaletteEntry{0x8000, 0x9800, 0x7000, 0xFFFF};
  t.palette[2] = qvu_PaletteEntry{0x9000, 0x8000, 0x6000, 0xFFFF};
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) t.pixels[static_cast<size_t>(y * 64 + x)] = static_cast<uint8_t>((x / 16 + y / 16) % 3);
  }
  return t;
}

// A quad (clockwise on the screen) whose first three points get the texture coordinates (0, 0),
// (repeat, 0), (repeat, repeat): the texture `repeat` / 256 times over it.
soft_parity::Polygon texturedQuad(std::vector<WorldPoint> points, uint8_t light, int32_t texture, int32_t repeat) {
  soft_parity::Polygon p{std::move(points), light, light, light};
  p.texture = texture;
  p.u[1] = p.u[2] = repeat;
  p.v[2] = repeat;
  return p;
}

// A terrain patch of 4 x 3 quads on the ground and two boxes on it, lit at four levels.
Scene texturedScene() {
  Scene s;
  s.textures = {rampTexture(), blockTexture()};
  const uint8_t lights[4] = {255, 192, 128, 64};
  const float ground = -60.0f;
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t column = 0; column < 4; ++column) {
      const float x0 = -400.0f + 200.0f * column, x1 = x0 + 200.0f;
      const float y0 = 300.0f + 150.0f * row, y1 = y0 + 150.0f;
      s.polygons.push_back(texturedQuad({{x0, y1, ground}, {x1, y1, ground}, {x1, y0, ground}, {x0, y0, ground}},
                                        lights[(row + column) % 4], 0, 256 * 4));
    }
  }
  // Boxes: front, top and the face towards the camera's side.
  const auto box = [&](float x0, float x1, float y0, float y1, float top, uint8_t light) {
    s.polygons.push_back(texturedQuad({{x0, y0, top}, {x1, y0, top}, {x1, y0, ground}, {x0, y0, ground}}, light, 1, 256 * 2));
    s.polygons.push_back(texturedQuad({{x0, y1, top}, {x1, y1, top}, {x1, y0, top}, {x0, y0, top}}, light, 1, 256 * 2));
    if (x0 > 0.0f) {
      s.polygons.push_back(
          texturedQuad({{x0, y1, top}, {x0, y0, top}, {x0, y0, ground}, {x0, y1, ground}}, light, 0, 256 * 4));
    } else {
      s.polygons.push_back(
          texturedQuad({{x1, y0, top}, {x1, y1, top}, {x1, y1, ground}, {x1, y0, ground}}, light, 0, 256 * 4));
    }
  };
  box(40.0f, 140.0f, 360.0f, 460.0f, -20.0f, 192);
  box(-160.0f, -80.0f, 330.0f, 410.0f, -25.0f, 255);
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

namespace {

// A textured scene by the textured tolerance: coverage maps only along boundaries, the means of 4 x 4
// interior blocks within 2 levels in 95 % of them and 1 level on the whole.
void expectTexturedParity(const std::string& name, const Scene& scene) {
  const auto softMap = soft_parity::drawSoftware(scene, Colours::PerPrimitive);
  const auto glMap = soft_parity::drawOpenGL(scene, Colours::PerPrimitive);
  const auto soft = soft_parity::drawSoftware(scene, Colours::AsIs);
  const auto gl = soft_parity::drawOpenGL(scene, Colours::AsIs);
  ASSERT_FALSE(soft.pixels.empty());
  ASSERT_FALSE(gl.pixels.empty());
  soft_parity::keep(name + "_map", softMap, glMap);
  soft_parity::keep(name, soft, gl);
  const auto coverage = soft_parity::compareCoverage(softMap, glMap);
  EXPECT_EQ(coverage.offBoundary, 0) << coverage.where;
  const auto within = soft_parity::compareInteriorBlocks(soft, gl, softMap, glMap, 2);
  EXPECT_GT(within.pixels, 5000);
  EXPECT_LE(within.beyond * 20, within.pixels) << within.beyond << " of " << within.pixels << " blocks beyond 2 levels";
  EXPECT_LE(within.mean, 1.0) << "mean difference of the blocks";
  ::testing::Test::RecordProperty("blocks", std::to_string(within.pixels));
  ::testing::Test::RecordProperty("blocksBeyond2", std::to_string(within.beyond));
  ::testing::Test::RecordProperty("meanDifference", std::to_string(within.mean));
}

// Textured primitives lit at several levels, minified with mip-mapping off (both renderers take the
// nearest texel).
TEST(SoftParity, TexturedTerrainAndBoxes) { expectTexturedParity("textured", texturedScene()); }

// A glow for additive particles: bright in the middle, black (adding nothing) at the edges.
soft_parity::Texture glowTexture() {
  soft_parity::Texture t{16, 16, std::vector<uint8_t>(16 * 16), std::vector<qvu_PaletteEntry>(256, {0, 0, 0, 0xFFFF})};
  for (int32_t i = 0; i < 8; ++i) {
    const auto c = static_cast<uint16_t>(i * 0x1800);
    t.palette[static_cast<size_t>(i)] = qvu_PaletteEntry{c, static_cast<uint16_t>(c * 3 / 4), static_cast<uint16_t>(c / 2),
                                                         0xFFFF};
  }
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      const int32_t d = std::max(std::abs(2 * x - 15), std::abs(2 * y - 15)) / 2;  // 0 .. 7 from the middle
      t.pixels[static_cast<size_t>(y * 16 + x)] = static_cast<uint8_t>(7 - d);
    }
  }
  t.mode = 6;
  return t;
}

// A coarse 8 x 8 checker of four colours, filtered when magnified.
soft_parity::Texture coarseTexture() {
  soft_parity::Texture t{8, 8, std::vector<uint8_t>(8 * 8), std::vector<qvu_PaletteEntry>(256, {0, 0, 0, 0xFFFF})};
  t.palette[0] = qvu_PaletteEntry{0xE000, 0x3000, 0x2000, 0xFFFF};
  t.palette[1] = qvu_PaletteEntry{0x2000, 0xC000, 0x4000, 0xFFFF};
  t.palette[2] = qvu_PaletteEntry{0x3000, 0x4000, 0xE000, 0xFFFF};
  t.palette[3] = qvu_PaletteEntry{0xF000, 0xF000, 0x8000, 0xFFFF};
  for (int32_t i = 0; i < 64; ++i) t.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>((i % 8 + (i / 8) * 3) % 4);
  t.filter = 1;
  return t;
}

// The textured scene with translucent billboards standing on it, additive particles in front of
// them and a coarse texture magnified about twenty times (filtered) near the camera.
Scene blendedScene() {
  Scene s = texturedScene();
  s.textures.push_back(glowTexture());    // 2
  s.textures.push_back(coarseTexture());  // 3
  const auto upright = [](float x0, float x1, float y, float z0, float z1) {
    return std::vector<WorldPoint>{{x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}};
  };
  for (int32_t k = 0; k < 3; ++k) {
    const float x0 = -300.0f + 200.0f * k;
    soft_parity::Polygon board = texturedQuad(upright(x0, x0 + 120.0f, 520.0f, -60.0f, 40.0f), 255, k % 2, 256 * 2);
    board.alpha = static_cast<uint8_t>(96 + 48 * k);
    s.polygons.push_back(board);
  }
  for (int32_t k = 0; k < 5; ++k) {
    const float x0 = -250.0f + 110.0f * k, z0 = -30.0f + 12.0f * (k % 3);
    s.polygons.push_back(texturedQuad(upright(x0, x0 + 40.0f, 300.0f, z0, z0 + 40.0f), 255, 2, 256));
  }
  s.polygons.push_back(texturedQuad(upright(70.0f, 110.0f, 120.0f, 5.0f, 45.0f), 255, 3, 256));
  return s;
}

// A light map of gentle steps, from half the light (darker) to two thirds more (brighter), so that
// OpenGL's linear magnification and the software renderer's nearest texel stay close.
soft_parity::Texture lightMapTexture() {
  soft_parity::Texture t{16, 16, std::vector<uint8_t>(16 * 16), std::vector<qvu_PaletteEntry>(256, {0, 0, 0, 0xFFFF})};
  for (int32_t i = 0; i < 31; ++i) {
    const auto grey = static_cast<uint16_t>(0x4000 + i * 0x0500);
    t.palette[static_cast<size_t>(i)] = qvu_PaletteEntry{grey, grey, grey, 0xFFFF};
  }
  const auto tri = [](int32_t c) { return c < 8 ? 2 * c : 2 * (15 - c); };  // joins its repeats
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) t.pixels[static_cast<size_t>(y * 16 + x)] = static_cast<uint8_t>((tri(x) + tri(y)) / 2);
  }
  t.mode = 5;
  return t;
}

// The textured scene with a textured half cylinder standing on it, smooth (a normal at each point,
// pointing out of its axis) and lit by a white point light above and to the left of the camera, and a
// light-mapped patch (two smooth triangles facing the camera) in front on the left.
Scene litScene() {
  Scene s = texturedScene();
  s.textures.push_back(lightMapTexture());  // 2
  {
    const float x0 = -200.0f, x1 = -60.0f, y = 250.0f, z0 = -50.0f, z1 = 50.0f;
    const WorldPoint tl{x0, y, z1}, tr{x1, y, z1}, br{x1, y, z0}, bl{x0, y, z0}, towards{0.0f, -1.0f, 0.0f};
    soft_parity::Polygon upper{{tl, tr, br}, 255, 255, 255};
    upper.u[1] = upper.u[2] = 512;
    upper.v[2] = 512;
    soft_parity::Polygon lower{{tl, br, bl}, 255, 255, 255};
    lower.u[1] = 512;
    lower.v[1] = lower.v[2] = 512;
    for (soft_parity::Polygon* p : {&upper, &lower}) {
      p->texture = 1;
      p->lightMap = 2;
      p->normals = {towards, towards, towards};
      s.polygons.push_back(*p);
    }
  }
  s.lights.push_back({{-300.0f, 100.0f, 200.0f}, 255, 255, 255});
  const float cx = 120.0f, cy = 420.0f, r = 60.0f, bottom = -60.0f, top = 30.0f;
  constexpr int kSegments = 8;
  constexpr float kPi = 3.14159265f;
  for (int k = 0; k < kSegments; ++k) {
    const float a = kPi + kPi * static_cast<float>(k) / kSegments, b = kPi + kPi * static_cast<float>(k + 1) / kSegments;
    const WorldPoint na{std::cos(a), std::sin(a), 0.0f}, nb{std::cos(b), std::sin(b), 0.0f};
    const WorldPoint tl{cx + r * na.x, cy + r * na.y, top}, tr{cx + r * nb.x, cy + r * nb.y, top};
    const WorldPoint br{cx + r * nb.x, cy + r * nb.y, bottom}, bl{cx + r * na.x, cy + r * na.y, bottom};
    soft_parity::Polygon upper{{tl, tr, br}, 255, 255, 255};
    upper.texture = 1;
    upper.u[1] = upper.u[2] = 128;
    upper.v[2] = 256;
    upper.normals = {na, nb, nb};
    soft_parity::Polygon lower{{tl, br, bl}, 255, 255, 255};
    lower.texture = 1;
    lower.u[1] = 128;
    lower.v[1] = lower.v[2] = 256;
    lower.normals = {na, nb, na};
    s.polygons.push_back(upper);
    s.polygons.push_back(lower);
  }
  return s;
}

// The span loops the software renderer used, by name.
std::set<std::string>& loopsUsed() {
  static std::set<std::string> names;
  return names;
}
void recordLoop(const char* loop, int32_t) { loopsUsed().insert(loop); }

// Gouraud-lit and light-mapped textured triangles meet the textured tolerance.
TEST(SoftParity, GouraudLitShapeAndLightMappedPatch) {
  loopsUsed().clear();
  gSoftLoopRecorder = recordLoop;
  expectTexturedParity("lit", litScene());
  gSoftLoopRecorder = nullptr;
  EXPECT_EQ(loopsUsed().count("PlotTextureLoop8to16Gouraud"), 1u);
  EXPECT_EQ(loopsUsed().count("PlotTextureLoop8to16LightMap"), 1u);
}

// Translucent and additive primitives and a filtered, magnified texture over the textured scene
// (mip-mapping off) meet the textured tolerance too.
TEST(SoftParity, BlendedAdditiveAndFilteredPrimitives) {
  loopsUsed().clear();
  gSoftLoopRecorder = recordLoop;
  expectTexturedParity("blended", blendedScene());
  gSoftLoopRecorder = nullptr;
  for (const char* loop : {"PlotTextureLoop8to16RealAlpha", "PlotTextureLoop8to16AddColor", "PlotTextureLoop8to16Filtered"}) {
    EXPECT_EQ(loopsUsed().count(loop), 1u) << loop;
  }
}

}  // namespace
