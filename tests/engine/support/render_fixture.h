// A started engine with a 16-bit colour port, a world and a created 640 x 480 view port looking along
// +y from the origin, the test back end in place of the renderer, and helpers to build materials,
// shapes and instances, fill the visible-instance list and walk the processed-primitive buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

#include "engine/base/prefs.h"
#include "engine/scene/color_port.h"
#include "engine/scene/instance.h"
#include "engine/scene/light.h"
#include "engine/scene/proc_prim.h"
#include "engine/scene/shape.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"

namespace render_test {

struct Rgba {
  uint8_t r, g, b, a;
};

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The renderer kind and preferences the engine starts with.
  virtual int16_t rendererKind() const { return qv_kRendererOpenGL; }
  virtual void adjustPrefs(qv_AppPrefsRecord& prefs) const { (void)prefs; }

  // Material `id` with the given texture (-1 none; a texture is claimed when needed) and colours.
  void material(int32_t id, int16_t texture = -1, Rgba emission = {0, 0, 0, 255}, Rgba ambient = {0, 0, 0, 255},
                Rgba diffuse = {0, 0, 0, 255}, Rgba specular = {0, 0, 0, 255});
  // A created shape on copies of the arrays; flags replace the default ones (cull set).
  qv_Shape* shape(const std::vector<qv_Dot>& dots, const std::vector<qv_Prim>& prims, uint8_t flags = kShapeCull,
                  const std::vector<qv_SmoothNormal>& normals = {});
  // A created, active instance of the shape at (x, y, z) (not attached).
  qv_Instance* instance(qv_Shape* shape, float x, float y, float z, uint8_t extraFlags = 0);
  // A created light attached to the world.
  qv_LightSource* light(int16_t kind, float x, float y, float z, Rgba diffuse, Rgba ambient = {0, 0, 0, 0});

  // The visible-instance list holds copies of these, in this order.
  void setVisible(std::initializer_list<qv_Instance*> instances);
  void setVisible(const std::vector<qv_Instance*>& instances);
  // qv_GenerateProjectedPrimitives of the view port.
  qv_ProcNode* generate();

  qv_ColorPort colorPort_{};
  qv_World world_{};
  qv_ViewPort viewPort_{};
  std::vector<uint8_t> image_;
  std::deque<qv_Shape> shapes_;
  std::deque<qv_Instance> instances_;
  std::deque<qv_LightSource> lights_;
};

// The nodes of a list from its first node to its end node (included).
std::vector<qv_ProcNode*> walk(qv_ProcNode* list);
// The tags of those nodes as text ("SHIN MDIF UPRI ... END ").
std::string tags(qv_ProcNode* list);
// The 'UPRI' nodes of a list.
std::vector<qv_ProcUniPrim*> prims(qv_ProcNode* list);
// A flat polygon's colour.
Rgba colorOf(qv_ProcUniPrim* prim);
Rgba vertexColorOf(qv_ProcUniPrim* prim, int vertex);

// A square of side 2 h facing -y (toward a camera on the -y side), centred on (0, 0, 0), as two
// counter-clockwise triangles of `material` (when seen from -y).
std::vector<qv_Dot> squareDots(float h);
std::vector<qv_Prim> squarePrims(int32_t material);

}  // namespace render_test
