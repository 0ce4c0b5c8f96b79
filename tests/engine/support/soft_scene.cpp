/*
 * Sets up a small software-rendered world and fills it with shapes that tests place by screen
 * position. The free helpers build a colour port, a primitive stream and an attached instance
 * without needing the fixture. The fixture's polygon and sprite calls turn screen points into
 * world points and pass them to those helpers, and render closes the world and draws into the
 * fixture's image. Materials and textures should be defined before the shapes that name them are
 * rendered. Shapes, instances, bitmaps and palettes stay in the fixture's deques, so their
 * addresses hold until the test is over.
 */
#include "tests/engine/support/soft_scene.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/system/engine_start.h"
#include "engine/soft/soft_color_port.h"
#include "tests/doubles/game_doubles.h"

namespace soft_testing {

// For example 255, 128, 8 is cut to 31, 32, 1 and packs to 0xFC01.
uint16_t pixel565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

bool newPort565(qv_ColorPort* port, int16_t fogSteps, bool realTimeCache) {
  qv_InitColorPort(port);
  port->depth = 16;
  port->redMask = 0xF800;
  port->greenMask = 0x07E0;
  port->blueMask = 0x001F;
  port->fogSteps = fogSteps;
  port->realTimeLumNFog = realTimeCache ? 1 : 0;
  // On failure the port is not made current.
  if (!qv_NewColorPort(port)) return false;
  qv_SetColorPort(port);
  return gErrorCode == 0;
}

std::vector<qv_Prim> polygonPrims(int32_t m, int32_t n) {
  // Both forms start with the opcode, the vertex count, the material, three u and three v. The
  // polygon form adds three references, 0, 1, 2, naming the vertices those coordinates belong to.
  // For n = 4 the vertex list 0, 1, 2, 3 follows, then one marker ending the list and one ending
  // the stream.
  std::vector<qv_Prim> prims = n == 3 ? std::vector<qv_Prim>{qv_TexTri, 3, m, 0, 256, 256, 0, 0, 256}
                                      : std::vector<qv_Prim>{qv_TexPoly, n, m, 0, 256, 256, 0, 0, 256, 0, 1, 2};
  for (int32_t i = 0; i < n; ++i) prims.push_back(i);
  prims.push_back(kPrimListEnd);
  prims.push_back(kPrimStreamEnd);
  return prims;
}

// The checks here do not stop the test, so an instance is returned even after a failure, and the
// caller sees gErrorCode set.
qv_Instance* addShapeInstance(qv_World* world, std::deque<qv_Shape>& shapes, std::deque<qv_Instance>& instances,
                              std::vector<qv_Dot> dots, std::vector<qv_Prim> prims, WorldPoint pos, uint8_t flags,
                              qv_SmoothNormal* normals) {
  // The arrays are taken by value, so adding the marker leaves the caller's dots unchanged.
  dots.push_back(qv_Dot{kDotEndMarkerX, 0, 0, 0, 0});
  shapes.emplace_back();
  qv_Shape* s = &shapes.back();
  std::memset(s, 0, sizeof *s);
  qv_InitShape(s);
  s->dots = dots.data();
  s->prims = prims.data();
  s->flags = flags;
  if (normals != nullptr) {
    s->smoothNormals = normals;
    // Added to the caller's flags, so passing normals is enough to make the shape smooth.
    s->flags |= kShapeSmooth;
  }
  EXPECT_TRUE(qv_NewShapeExt(s)) << gErrorCode;
  instances.emplace_back();
  qv_Instance* i = &instances.back();
  std::memset(i, 0, sizeof *i);
  qv_InitInstance(i);
  i->shape = s;
  i->pos.x = pos.x;
  i->pos.y = pos.y;
  i->pos.z = pos.z;
  i->flags |= kInstanceDisplaceable;
  EXPECT_TRUE(qv_NewInstance(i));
  qv_AttachInstanceToWorld(world, i);
  EXPECT_EQ(gErrorCode, 0);
  return i;
}

void SoftSceneTest::SetUp() {
  game_doubles::resetGameDoubles();
  qv_ClearError();
  qv_AppPrefsRecord prefs;
  prefs.rendererKind = qv_kRendererSoftware;
  prefs.procPrimBufferSize = 409600;
  prefs.maxProjDots = 10000;
  prefs.maxVisShapes = 500;
  prefs.maxInstances = 500;
  prefs.maxShapeDots = 1000;
  prefs.maxProjPrims = 2000;
  prefs.maxMaterials = 64;
  prefs.maxTextures = 16;
  prefs.collisionBufferSize = 0;
  // Runs after the defaults and before they are handed to the engine, so a derived test can
  // override any of them.
  adjustPrefs(prefs);
  ASSERT_TRUE(qv_SetAppPrefs(&prefs));
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  qv_ReleaseAllMaterials();
  qv_ReleaseAllTextures();

  ASSERT_TRUE(newPort565(&colorPort_));

  qv_InitWorld(&world_);
  qv_NewWorld(&world_);
  world_.ambientPercent = 0;

  // The view port keeps a raw pointer to this buffer, so image_ must not be resized after this
  // point. Two bytes a pixel give the row length below.
  image_.assign(static_cast<size_t>(viewWidth()) * viewHeight(), 0);
  qv_InitViewPort(&viewPort_);
  viewPort_.imageBuffer = image_.data();
  viewPort_.width = viewWidth();
  viewPort_.height = viewHeight();
  viewPort_.rowBytes = viewWidth() * 2;
  viewPort_.world = &world_;
  viewPort_.yon = 20000.0f;
  qv_NewViewPort(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);
}

// GoogleTest calls this even when SetUp stopped at a failed assertion, hence the checks on the
// state of each shape, the engine and the port before releasing them.
void SoftSceneTest::TearDown() {
  qv_ClearError();
  for (qv_Shape& s : shapes_) {
    if (s.state == kShapeCreated) qv_ReleaseShape(&s);
  }
  qv_ClearError();
  if (qv_IsInitialized()) {
    qv_ReleaseAllTextures();
    qv_ClearError();
    if (colorPort_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&colorPort_);
    qv_ClearError();
    qv_ExitQARV();
  }
  qv_ClearError();
  qv_ResetAppPrefs();
  game_doubles::resetGameDoubles();
}

void SoftSceneTest::material(int32_t id, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha, int16_t texture) {
  // Only the emission is coloured and the other terms are black, so the result does not depend on
  // lights.
  const uint8_t e[4] = {r, g, b, alpha};
  const uint8_t black[4] = {0, 0, 0, 255};
  ASSERT_TRUE(qv_NewMaterial(id));
  ASSERT_TRUE(qv_DefineMaterial(id, texture, e, black, black, black, "soft scene"));
}

WorldPoint SoftSceneTest::at(float sx, float sy, float d) const {
  // Both axes are scaled by half the width, which keeps pixels square. In the default 64 x 48
  // view, screen (48, 12) at distance 100 gives x = 16 * 100 / 32 = 50 and z = 12 * 100 / 32 =
  // 37.5.
  const float half = static_cast<float>(viewWidth()) / 2.0f;
  const float cy = static_cast<float>(viewHeight() / 2);
  return WorldPoint{(sx - half) * d / half, d, (cy - sy) * d / half};
}

qv_Instance* SoftSceneTest::polygon(int32_t m, const std::vector<ScreenPoint>& points, float depth) {
  return polygon(m, points, std::vector<float>(points.size(), depth));
}

qv_Instance* SoftSceneTest::polygon(int32_t m, const std::vector<ScreenPoint>& points, const std::vector<float>& depths) {
  std::vector<WorldPoint> world;
  // Needs one depth for each point.
  for (size_t i = 0; i < points.size(); ++i) world.push_back(at(points[i].x, points[i].y, depths[i]));
  return polygonAt(m, world);
}

qv_Instance* SoftSceneTest::polygonAt(int32_t m, const std::vector<WorldPoint>& points) {
  std::vector<qv_Dot> dots;
  for (const WorldPoint& p : points) dots.push_back(qv_Dot{p.x, p.y, p.z, 0, 0});
  return addShapeInstance(&world_, shapes_, instances_, dots, polygonPrims(m, static_cast<int32_t>(points.size())),
                          WorldPoint{0, 0, 0}, 0);
}

int16_t SoftSceneTest::spriteTexture(const std::vector<const char*>& rows) {
  const int32_t h = static_cast<int32_t>(rows.size());
  // The first row sets the width, so there must be at least one row and none may be shorter than
  // it.
  const int32_t w = static_cast<int32_t>(std::strlen(rows[0]));
  bitmaps_.emplace_back(static_cast<size_t>(w * h), 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) bitmaps_.back()[static_cast<size_t>(y * w + x)] = rows[y][x] == '#' ? 1 : 0;
  }
  // Every entry is white, so opaque and key texels differ only by their index.
  palettes_.emplace_back(256, qvu_PaletteEntry{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
  // The key is the first transparent texel ('.'); without one the sprite has no key.
  int16_t keyX = qv_kNoSpriteKey, keyY = qv_kNoSpriteKey;
  for (int32_t i = 0; i < w * h && keyX == qv_kNoSpriteKey; ++i) {
    // Turns the running index back into column and row: i = 5 in a sprite 4 wide is (1, 1).
    // Setting keyX also ends the loop.
    if (bitmaps_.back()[static_cast<size_t>(i)] == 0) keyX = static_cast<int16_t>(i % w), keyY = static_cast<int16_t>(i / w);
  }
  const int16_t id = qv_GetNewTexture();
  const uint8_t key[4] = {0, 0, 0, 0};
  EXPECT_TRUE(qv_DefineSpriteTexture(id, bitmaps_.back().data(), w, h, w, 8, palettes_.back().data(), 256, keyX, keyY,
                                     key, "sprite", 0))
      << gErrorCode;
  return id;
}

qv_Instance* SoftSceneTest::sprite(int32_t m, float sx, float sy, float depth, float w, float h) {
  qv_Prim pw, ph;
  // The stream holds integer words, so the sizes go in as the bits of the floats; a plain
  // conversion would cut 1.5 to 1.
  std::memcpy(&pw, &w, sizeof pw);
  std::memcpy(&ph, &h, sizeof ph);
  return addShapeInstance(&world_, shapes_, instances_, {{0, 0, 0, 0, 0}},
                          {qv_Sprite, 1, m, pw, ph, 0, kPrimListEnd, kPrimStreamEnd}, at(sx, sy, depth), kShapeCull);
}

void SoftSceneTest::render() {
  ASSERT_EQ(gErrorCode, 0);
  // The world is closed once, on the first frame; later calls only draw again.
  if (!world_.done) qv_WorldDone(&world_);
  qv_RenderViewPort(&viewPort_);
}

}  // namespace soft_testing
