// OpenGL scenes: a world, a 640 x 480 view port at the window's top-left looking along +y from the
// origin, and helpers that build materials, textures, shapes and instances and render frames through
// the pipeline into the OpenGL back end. Screen position (sx, sy) of a point at distance Y lies at
// X = (sx - 320) Y / 320, Z = (240 - sy) Y / 320 (a 90-degree view).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "tests/engine/support/ogl_fixture.h"

namespace ogl_testing {

struct Rgba {
  uint8_t r, g, b, a;
};

class OpenGLSceneTest : public OpenGLTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void adjustPrefs() override;

  // Material `id`: emission colour (alpha included), no other light, with a texture or -1.
  void material(int32_t id, Rgba emission, int16_t texture = -1);
  // A created shape on copies of the arrays (smooth normals make it a smooth shape).
  qv_Shape* shape(const std::vector<qv_Dot>& dots, const std::vector<qv_Prim>& prims, uint8_t flags = 0,
                  const std::vector<qv_SmoothNormal>& normals = {});
  // An instance of the shape at (x, y, z), attached to the world (a displaceable one).
  qv_Instance* instance(qv_Shape* shape, float x, float y, float z);
  // A square of side 2 h facing the camera, in material m, centred on the screen point (sx, sy) at
  // distance y.
  qv_Instance* square(int32_t m, float h, float sx, float sy, float y);
  // A one-sprite shape of world size width x height in material m at screen (sx, sy), distance y.
  qv_Instance* sprite(int32_t m, float width, float height, float sx, float sy, float y);
  // One frame through the render entry (visibility, pipeline, this back end); the pixels stay in the
  // back buffer.
  void renderFrame();

  qv_World world_{};
  qv_ViewPort viewPort_{};
  std::deque<qv_Shape> shapes_;
  std::deque<qv_Instance> instances_;
  std::vector<qv_Instance*> drawn_;
};

// Dots and primitives of a square of side 2 h in the x-z plane (facing -y), two triangles with
// texture coordinates over the whole texture.
std::vector<qv_Dot> squareDots(float h);
std::vector<qv_Prim> squarePrims(int32_t material);
// World X and Z of a screen point at distance y.
float worldX(float sx, float y);
float worldZ(float sy, float y);

}  // namespace ogl_testing
