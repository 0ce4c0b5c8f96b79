// Software-renderer tests: the engine started with renderer kind 1 and its real back end, a 16-bit
// 5:6:5 colour port, a world and a created view port drawing into a memory image, with helpers that
// build flat materials, polygons placed by their screen positions, sprites, and render frames through
// the render entry. The camera sits at the origin looking along +y with a 90-degree view, so a point
// at distance d seen at screen (sx, sy) lies at x = (sx - w / 2) d / (w / 2), z = (h / 2 - sy) d / (w / 2).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/base/prefs.h"
#include "engine/data/picture_decode.h"
#include "engine/scene/color_port.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"

namespace soft_testing {

struct ScreenPoint {
  float x, y;
};
struct WorldPoint {
  float x, y, z;
};

// A 5:6:5 pixel from 8-bit channels (each cut to its width).
uint16_t pixel565(uint8_t r, uint8_t g, uint8_t b);

// Creates a 16-bit 5:6:5 colour port (with fogSteps fog levels and, when asked, the real-time
// luminance-and-fog cache) and makes it current; false after a failure.
bool newPort565(qv_ColorPort* port, int16_t fogSteps = 0, bool realTimeCache = false);

// The primitive stream of one polygon of material m over dots 0 .. n - 1 (a triangle for 3).
std::vector<qv_Prim> polygonPrims(int32_t m, int32_t n);
// A created shape on copies of the dots (the end marker added) and primitives, with the given flags,
// and a created, displaceable instance of it at pos, attached to the world. Both stay in the deques.
// With `normals` (one a dot, kept alive by the caller) the shape is smooth.
qv_Instance* addShapeInstance(qv_World* world, std::deque<qv_Shape>& shapes, std::deque<qv_Instance>& instances,
                              std::vector<qv_Dot> dots, std::vector<qv_Prim> prims, WorldPoint pos, uint8_t flags,
                              qv_SmoothNormal* normals = nullptr);

class SoftSceneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Size of the view port and its image; preferences before the start.
  virtual int32_t viewWidth() const { return 64; }
  virtual int32_t viewHeight() const { return 48; }
  virtual void adjustPrefs(qv_AppPrefsRecord& prefs) const { (void)prefs; }

  // Material `id` with an emission colour (full light: the software path halves it to 127 = full) and
  // alpha, and optionally a texture.
  void material(int32_t id, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha = 255, int16_t texture = -1);
  // A polygon (triangle or more vertices) of material m whose vertices lie at the given screen
  // positions at distance `depth` (or each at its own depth), as a shape of its own, drawn.
  qv_Instance* polygon(int32_t m, const std::vector<ScreenPoint>& points, float depth);
  qv_Instance* polygon(int32_t m, const std::vector<ScreenPoint>& points, const std::vector<float>& depths);
  // A polygon from world points (camera frame: x right, y forward, z up).
  qv_Instance* polygonAt(int32_t m, const std::vector<WorldPoint>& points);
  // An 8-bit sprite texture from rows of '#' (opaque, palette entry 1) and '.' (the key, entry 0).
  int16_t spriteTexture(const std::vector<const char*>& rows);
  // A one-sprite shape of material m centred on screen (sx, sy) at distance `depth`, of world size w x h.
  qv_Instance* sprite(int32_t m, float sx, float sy, float depth, float w, float h);

  // The world point at screen (sx, sy) and distance d.
  WorldPoint at(float sx, float sy, float d) const;
  // One frame through the render entry.
  void render();
  uint16_t pixel(int32_t x, int32_t y) const { return image_[static_cast<size_t>(y) * stride() + x]; }
  size_t stride() const { return static_cast<size_t>(viewWidth()); }
  void fillImage(uint16_t value) { std::fill(image_.begin(), image_.end(), value); }

  qv_ColorPort colorPort_{};
  qv_World world_{};
  qv_ViewPort viewPort_{};
  std::vector<uint16_t> image_;
  std::deque<qv_Shape> shapes_;
  std::deque<qv_Instance> instances_;
  std::deque<std::vector<uint8_t>> bitmaps_;
  std::deque<std::vector<qvu_PaletteEntry>> palettes_;
};

}  // namespace soft_testing
