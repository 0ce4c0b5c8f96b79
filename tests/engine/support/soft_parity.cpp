/*
 * Renders a scene description through either renderer and measures how closely two such frames
 * agree. One routine serves both public entry points, starting and stopping an engine within the
 * call, so no engine state is carried from one frame to the next. The compare functions then work
 * on finished frames: a pair of coverage maps decides which pixels belong to the same primitive in
 * both renderers, and the colour frames are judged on those pixels alone. Frames passed together
 * must have the same size, since the dimensions of one drive the loops over the others.
 */
#include "tests/engine/support/soft_parity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <cstring>
#include <filesystem>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/scene/env_map.h"
#include "engine/scene/light.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "engine/soft/soft_color_port.h"
#include "engine/system/engine_start.h"
#include "tests/doubles/game_doubles.h"
#include "tests/engine/support/ogl_fixture.h"

namespace soft_parity {

namespace {

// Levels keep the channel's own width: red and blue run from 0 to 31, green from 0 to 63. A
// tolerance of 1 is thus about half as wide a brightness step in green as in red or blue.
int32_t channel(uint16_t p, int c) { return c == 0 ? p >> 11 : (c == 1 ? (p >> 5) & 63 : p & 31); }

// Once the engine has started there is no early return: a failure skips the remaining building and
// drawing but still passes through the release steps at the end, and the frame stays empty.
Frame draw(const Scene& scene, Colours colours, int16_t kind) {
  Frame frame;
  game_doubles::resetGameDoubles();
  qv_ClearError();
  if (kind == qv_kRendererOpenGL) {
    if (!ogl_testing::ensureVideo()) return frame;
    // The read-back below walks the window's bytes with the scene's pixel count, so the two sizes
    // must match exactly.
    if (scene.width != ogl_testing::kWidth || scene.height != ogl_testing::kHeight) {
      ADD_FAILURE() << "OpenGL frames are " << ogl_testing::kWidth << " x " << ogl_testing::kHeight;
      return frame;
    }
  }
  qv_AppPrefsRecord prefs;
  prefs.rendererKind = kind;
  prefs.mainWorkBufferSize = 2252800;
  prefs.memTagPercentage = 80;
  prefs.procPrimBufferSize = 1024000;
  prefs.maxProjDots = 40000;
  prefs.maxVisShapes = 2000;
  prefs.maxInstances = 2000;
  prefs.maxShapeDots = 1000;
  prefs.maxProjPrims = 15000;
  // Each polygon claims a material of its own, numbered from 1, so the table has to grow with the
  // scene.
  prefs.maxMaterials = static_cast<int32_t>(scene.polygons.size()) + 8;
  prefs.maxTextures = 16;
  prefs.mipMapTextures = 0;
  prefs.collisionBufferSize = 0;
  if (!qv_SetAppPrefs(&prefs)) {
    ADD_FAILURE() << "preferences " << gErrorCode;
    return frame;
  }
  qv_InitQARV();
  qv_ColorPort port{};
  soft_testing::newPort565(&port);
  qv_World world{};
  qv_InitWorld(&world);
  qv_NewWorld(&world);
  world.ambientPercent = 0;
  // Allocated for OpenGL too, where its size gives the number of pixels to convert from the
  // window.
  std::vector<uint16_t> image(static_cast<size_t>(scene.width) * scene.height, 0);
  qv_ViewPort vp{};
  qv_InitViewPort(&vp);
  vp.imageBuffer = image.data();
  vp.width = scene.width;
  vp.height = scene.height;
  vp.rowBytes = scene.width * 2;
  vp.world = &world;
  vp.passMode = kind == qv_kRendererSoftware ? scene.visibilityMode : 0;
  qv_NewViewPort(&vp);

  // Deques, because growing one at the end leaves earlier elements in place: instances point at
  // shapes, and the engine is handed addresses of elements while more are still being added.
  std::deque<qv_Shape> shapes;
  std::deque<qv_Instance> instances;
  std::deque<std::vector<qv_SmoothNormal>> normals;
  std::deque<qv_LightSource> lights;
  if (colours == Colours::AsIs) {
    for (const Light& l : scene.lights) {
      lights.emplace_back();
      qv_LightSource* light = &lights.back();
      qv_InitLightSource(light);
      light->kind = kLightPoint;
      light->pos.x = l.at.x;
      light->pos.y = l.at.y;
      light->pos.z = l.at.z;
      light->diffuse[0] = l.r, light->diffuse[1] = l.g, light->diffuse[2] = l.b;
      qv_NewLightSource(light);
      qv_AttachLightSourceToWorld(&world, light);
    }
  }
  const uint8_t black[4] = {0, 0, 0, 255};
  std::vector<int16_t> textures;
  // The copies live until the function returns, which is after the textures are released and the
  // engine has stopped.
  std::deque<Texture> copies(scene.textures.begin(), scene.textures.end());
  for (Texture& t : copies) {
    const int16_t id = qv_GetNewTexture();
    qv_DefineTexture(id, t.pixels.data(), t.width, t.height, t.width, 8, t.palette.data(), 256, "parity", t.mode);
    // The guard keeps a failed definition from indexing the table with an unusable id.
    if (id >= 0 && gErrorCode == 0) gTextureTab[id].filter = t.filter;
    // Pushed even after a failure, so that positions here stay equal to the indices in
    // Scene::textures that polygons use.
    textures.push_back(id);
  }
  for (size_t i = 0; i < scene.polygons.size() && gErrorCode == 0; ++i) {
    const Polygon& poly = scene.polygons[i];
    uint8_t e[4] = {poly.r, poly.g, poly.b, poly.alpha};
    if (colours == Colours::PerPrimitive) {
      mapColour(static_cast<int32_t>(i), &e[0], &e[1], &e[2]);
      // An opaque map gives each pixel the colour of one primitive; a blend of two would match
      // neither.
      e[3] = 255;
    }
    const int32_t m = static_cast<int32_t>(i) + 1;
    const bool textured = poly.texture >= 0 && colours == Colours::AsIs;
    // Smooth needs exactly three points and three normals; with any other count, and in the
    // coverage map, the polygon is drawn flat in its emission colour.
    const bool smooth = poly.normals.size() == 3 && poly.points.size() == 3 && colours == Colours::AsIs;
    const uint8_t lit[4] = {poly.r, poly.g, poly.b, 255};
    qv_NewMaterial(m);
    // A smooth triangle gets black emission and carries its colour as diffuse, so its brightness
    // comes from the lights alone. A flat polygon does the reverse and needs no light.
    qv_DefineMaterial(m, textured ? textures[static_cast<size_t>(poly.texture)] : -1, smooth ? black : e, black,
                      smooth ? lit : black, black, "parity");
    if (smooth && poly.lightMap >= 0) {
      gMaterialTab[m].envMapMode = kEnvMapIdentity;
      gMaterialTab[m].envMapTexture = textures[static_cast<size_t>(poly.lightMap)];
    }
    std::vector<qv_Dot> dots;
    for (const auto& p : poly.points) dots.push_back(qv_Dot{p.x, p.y, p.z, 0, 0});
    std::vector<qv_Prim> prims = soft_testing::polygonPrims(m, static_cast<int32_t>(poly.points.size()));
    // Words 3 to 5 of the stream hold u and words 6 to 8 hold v, in the triangle and the polygon
    // form alike, so the defaults can be overwritten without asking which form was built.
    for (int k = 0; k < 3; ++k) {
      prims[static_cast<size_t>(3 + k)] = poly.u[k];
      prims[static_cast<size_t>(6 + k)] = poly.v[k];
    }
    qv_SmoothNormal* smoothNormals = nullptr;
    if (smooth) {
      // The shape is given a pointer to these normals, not a copy made here, so they are kept in a
      // deque that outlives it.
      normals.emplace_back();
      for (const auto& n : poly.normals) normals.back().push_back(qv_SmoothNormal{n.x, n.y, n.z});
      normals.back().push_back(qv_SmoothNormal{0, 0, 0});
      smoothNormals = normals.back().data();
    }
    soft_testing::addShapeInstance(&world, shapes, instances, dots, prims, soft_testing::WorldPoint{0, 0, 0}, 0,
                                   smoothNormals);
  }
  if (gErrorCode == 0) {
    qv_WorldDone(&world);
    qv_RenderViewPort(&vp);
  }
  if (gErrorCode != 0) {
    ADD_FAILURE() << "kind " << kind << " frame: error " << gErrorCode;
  } else {
    frame.width = scene.width;
    frame.height = scene.height;
    if (kind == qv_kRendererOpenGL) {
      const std::vector<uint8_t> rgba = ogl_testing::readWindow();
      frame.pixels.resize(image.size());
      for (size_t i = 0; i < image.size(); ++i) {
        const uint8_t* p = &rgba[4 * i];
        // Drops the low bits without rounding, as pixel565 does: 255, 130, 82 becomes 31, 32, 10.
        frame.pixels[i] = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
      }
    } else {
      frame.pixels = image;
    }
  }
  // A failure has been reported by now. The error is cleared before each release step so that one
  // left by an earlier step does not carry into the next.
  qv_ClearError();
  for (qv_Shape& s : shapes) {
    if (s.state == kShapeCreated) qv_ReleaseShape(&s);
  }
  qv_ClearError();
  for (int16_t id : textures) qv_ReleaseTexture(id);
  qv_ClearError();
  if (port.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&port);
  qv_ClearError();
  qv_ExitQARV();
  qv_ClearError();
  qv_ResetAppPrefs();
  game_doubles::resetGameDoubles();
  return frame;
}

// A boundary pixel of a map: one of its 8 neighbours holds another value.
bool boundary(const Frame& map, int32_t x, int32_t y) {
  // Neighbours outside the frame are skipped, so the frame's edge alone does not make a boundary
  // here; interior excludes the edge itself.
  const uint16_t v = map.at(x, y);
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const int32_t nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= map.width || ny >= map.height) continue;
      if (map.at(nx, ny) != v) return true;
    }
  }
  return false;
}

// One primitive over the 3 x 3 neighbourhood in both maps (the edge of the frame counts as a border).
bool interior(const Frame& a, const Frame& b, int32_t x, int32_t y) {
  if (x < 1 || y < 1 || x >= a.width - 1 || y >= a.height - 1) return false;
  // The last test matters where both maps are locally uniform but show different primitives.
  return !boundary(a, x, y) && !boundary(b, x, y) && a.at(x, y) == b.at(x, y);
}

std::vector<uint8_t> rgba(const Frame& f) {
  std::vector<uint8_t> out(f.pixels.size() * 4);
  for (size_t i = 0; i < f.pixels.size(); ++i) {
    const uint16_t p = f.pixels[i];
    // The low bits are filled with zeros, so full white comes out as 248, 252, 248.
    out[4 * i] = static_cast<uint8_t>((p >> 11) << 3);
    out[4 * i + 1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
    out[4 * i + 2] = static_cast<uint8_t>((p & 31) << 3);
    out[4 * i + 3] = 255;
  }
  return out;
}

}  // namespace

void mapColour(int32_t i, uint8_t* r, uint8_t* g, uint8_t* b) {
  // Red takes the low five bits of k and green the next five, so colours are distinct for the
  // first 1024 primitives; blue follows from the low five bits and adds no range. The fixed top
  // bit of green keeps every colour apart from black. For i = 0, k is 1 and the levels are 1, 32,
  // 10, widened below to 8, 130, 82, which cut back to the same levels.
  const int32_t k = i + 1;
  const int32_t r5 = k & 31, g6 = ((k >> 5) & 31) | 32, b5 = (k * 7 + 3) & 31;
  *r = static_cast<uint8_t>((r5 << 3) | (r5 >> 2));
  *g = static_cast<uint8_t>((g6 << 2) | (g6 >> 4));
  *b = static_cast<uint8_t>((b5 << 3) | (b5 >> 2));
}

Frame drawSoftware(const Scene& scene, Colours colours) { return draw(scene, colours, qv_kRendererSoftware); }
Frame drawOpenGL(const Scene& scene, Colours colours) { return draw(scene, colours, qv_kRendererOpenGL); }

Coverage compareCoverage(const Frame& softMap, const Frame& glMap) {
  Coverage c;
  // The -1 counts cannot come from a real comparison, so they mark frames that could not be
  // compared. Two empty frames have equal sizes and give zero counts.
  if (softMap.pixels.size() != glMap.pixels.size()) return Coverage{-1, -1, "sizes differ"};
  for (int32_t y = 0; y < glMap.height; ++y) {
    for (int32_t x = 0; x < glMap.width; ++x) {
      if (softMap.at(x, y) == glMap.at(x, y)) continue;
      ++c.differing;
      if (boundary(glMap, x, y)) continue;
      // The count goes on past eight; only the list of positions stops there.
      if (++c.offBoundary <= 8) c.where += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    }
  }
  return c;
}

Interior compareInterior(const Frame& soft, const Frame& gl, const Frame& softMap, const Frame& glMap,
                         int32_t tolerance) {
  Interior r;
  for (int32_t y = 0; y < gl.height; ++y) {
    for (int32_t x = 0; x < gl.width; ++x) {
      if (!interior(softMap, glMap, x, y)) continue;
      ++r.pixels;
      int32_t worst = 0;
      // A pixel is judged by its worst channel, so a large error in one is not averaged away by
      // the other two.
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(channel(soft.at(x, y), c) - channel(gl.at(x, y), c)));
      r.largest = std::max(r.largest, worst);
      if (worst > tolerance) ++r.beyond;
    }
  }
  return r;
}

Interior compareInteriorBlocks(const Frame& soft, const Frame& gl, const Frame& softMap, const Frame& glMap,
                               int32_t tolerance) {
  Interior r;
  double total = 0.0;
  // Only whole blocks are taken; up to three rows or columns left over at the far edges are
  // ignored.
  for (int32_t by = 0; by + 4 <= gl.height; by += 4) {
    for (int32_t bx = 0; bx + 4 <= gl.width; bx += 4) {
      bool all = true;
      int32_t sum[2][3] = {};
      for (int32_t y = by; y < by + 4 && all; ++y) {
        for (int32_t x = bx; x < bx + 4 && all; ++x) {
          // One pixel that is not interior rejects the whole block and ends both loops; the
          // partial sums are then dropped.
          all = interior(softMap, glMap, x, y);
          for (int c = 0; c < 3; ++c) {
            sum[0][c] += channel(soft.at(x, y), c);
            sum[1][c] += channel(gl.at(x, y), c);
          }
        }
      }
      if (!all) continue;
      // Counts blocks here, not single pixels.
      ++r.pixels;
      int32_t worst = 0;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(sum[0][c] - sum[1][c]));
      total += worst / 16.0;
      // The sums cover 16 pixels, so this rounds the difference of the means to the nearest level:
      // a sum difference of 23 gives 1 and 24 gives 2. The running total above takes the unrounded
      // 24 / 16 = 1.5, so small shifts still show in the mean.
      worst = (worst + 8) / 16;
      r.largest = std::max(r.largest, worst);
      if (worst > tolerance) ++r.beyond;
    }
  }
  r.mean = r.pixels > 0 ? total / static_cast<double>(r.pixels) : 0.0;
  return r;
}

void keep(const std::string& name, const Frame& soft, const Frame& gl) {
  if (soft.pixels.empty() || soft.pixels.size() != gl.pixels.size()) return;
  // The error code overload keeps a failure to create the folder from throwing.
  std::error_code ignored;
  std::filesystem::create_directories("soft_parity", ignored);
  Frame diff = soft;
  for (size_t i = 0; i < diff.pixels.size(); ++i) diff.pixels[i] = soft.pixels[i] == gl.pixels[i] ? 0 : 0xFFFF;
  ogl_testing::writePng("soft_parity/" + name + "_soft.png", rgba(soft), soft.width, soft.height);
  ogl_testing::writePng("soft_parity/" + name + "_gl.png", rgba(gl), gl.width, gl.height);
  ogl_testing::writePng("soft_parity/" + name + "_diff.png", rgba(diff), diff.width, diff.height);
}

}  // namespace soft_parity
