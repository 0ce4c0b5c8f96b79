// Parity of the software renderer (kind 1) with the OpenGL renderer (kind 4, on llvmpipe): a scene is
// described once and drawn by each renderer with a fresh engine, twice: as is, and with every
// primitive in its own flat colour (no light, no fog) — a coverage map. The OpenGL frame is read back
// and cut to the software port's 5:6:5.
//
// The renderers sample half a pixel apart, so their coverage maps agree everywhere but in a band one
// pixel wide along primitive boundaries: every pixel where they differ must touch, among its 8
// neighbours, a boundary of the OpenGL map. Interior pixels (one primitive over the 3 x 3
// neighbourhood in both maps) of flat scenes agree within a tolerance per channel; textured scenes
// compare the means of 4 x 4 blocks of interior pixels. Frames and their difference are kept as PNGs
// in "soft_parity/" under the test's working folder (the build folder).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/support/soft_scene.h"

namespace soft_parity {

struct Polygon {
  std::vector<soft_testing::WorldPoint> points;  // camera frame: x right, y forward, z up
  uint8_t r, g, b;         // the colour, or a textured polygon's light
  int32_t texture = -1;    // an index of Scene::textures
  int32_t u[3] = {0, 0, 0};  // texture coordinates of the first three points, 256 a texture's side
  int32_t v[3] = {0, 0, 0};
  uint8_t alpha = 255;       // the material's alpha: below 255 translucent (the coverage map ignores it)
  // A smooth triangle's light map: an index of Scene::textures (mode 5) laid on as its texture lies
  // (environment mode 104); -1 none.
  int32_t lightMap = -1;
  // A triangle with a normal at each point is smooth: r, g, b are then its diffuse colour, lit by the
  // scene's lights and interpolated across it (Gouraud); the coverage map draws it flat.
  std::vector<soft_testing::WorldPoint> normals = {};
};

// A point light (camera frame) of a diffuse colour.
struct Light {
  soft_testing::WorldPoint at;
  uint8_t r, g, b;
};

// An 8-bit texture (power-of-two sides, 256 palette colours), drawn repeated; in a texture mode (5 a
// light map, 6 adds), and bilinearly filtered by the software renderer when asked (OpenGL always
// magnifies so).
struct Texture {
  int32_t width, height;
  std::vector<uint8_t> pixels;
  std::vector<qvu_PaletteEntry> palette;
  int16_t mode = 0;
  uint8_t filter = 0;
};

struct Scene {
  int32_t width = 640;
  int32_t height = 480;
  int16_t visibilityMode = 0;  // the software renderer's (passMode 0 or 1)
  std::vector<Polygon> polygons;
  std::vector<Texture> textures;
  std::vector<Light> lights;  // on in the frame as is, off in the coverage map
};

struct Frame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;  // 5:6:5, rows from the top
  uint16_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

enum class Colours { AsIs, PerPrimitive };

// The colour of primitive i (from 0) in the coverage map: distinct, exact in 5:6:5 for both renderers.
void mapColour(int32_t i, uint8_t* r, uint8_t* g, uint8_t* b);

// The scene drawn by renderer kind 1 into a memory image, and by kind 4 into the window (read back).
// An empty frame after a failure (reported as a test failure).
Frame drawSoftware(const Scene& scene, Colours colours);
Frame drawOpenGL(const Scene& scene, Colours colours);

struct Coverage {
  int64_t differing = 0;     // pixels where the two maps differ
  int64_t offBoundary = 0;   // of those, pixels touching no boundary of the OpenGL map
  std::string where;         // the first few of those, as "(x, y)"
};
Coverage compareCoverage(const Frame& softMap, const Frame& glMap);

struct Interior {
  int64_t pixels = 0;        // interior pixels compared
  int64_t beyond = 0;        // of those, pixels differing by more than the tolerance in a channel
  int32_t largest = 0;       // the largest channel difference seen
  double mean = 0.0;         // blocks: the mean of each block's largest channel difference, in levels
};
// Flat scenes: interior pixels pixel by pixel.
Interior compareInterior(const Frame& soft, const Frame& gl, const Frame& softMap, const Frame& glMap, int32_t tolerance);
// Textured scenes: the means of 4 x 4 blocks whose pixels are all interior.
Interior compareInteriorBlocks(const Frame& soft, const Frame& gl, const Frame& softMap, const Frame& glMap,
                               int32_t tolerance);

// Writes <name>_soft.png, <name>_gl.png and <name>_diff.png (differing pixels white) into "soft_parity/".
void keep(const std::string& name, const Frame& soft, const Frame& gl);

}  // namespace soft_parity
