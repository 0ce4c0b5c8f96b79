/*
 * Starts an engine for each scene test and builds worlds, shapes and instances in deques, so the
 * pointers handed out stay valid as more are added. Errors raised after SetUp go to
 * recordingErrorProc, which writes to one shared log that SetUp empties. TearDown disposes of
 * world maps and then shapes while the engine is still running, and only then exits it.
 */
#include "tests/engine/support/scene_fixture.h"

#include <cstring>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/world_map.h"
#include "tests/doubles/game_doubles.h"
#include "tests/engine/support/shape_fixture.h"

namespace scene_test {

namespace {
constexpr int32_t kMaterial = 1;
}  // namespace

ErrorLog& errorLog() {
  static ErrorLog log;
  return log;
}

void recordingErrorProc(qv_ErrorRecord* record) {
  errorLog().codes.push_back(record->code);
  errorLog().values.push_back(record->intParam);
  // The answer is left untouched for reports that cannot continue, or when a test has switched
  // continueRecoverable off.
  if (record->mayContinue != 0 && errorLog().continueRecoverable) record->continueAnswer = 1;
}

void SceneTest::SetUp() {
  game_doubles::resetGameDoubles();
  errorLog() = ErrorLog{};
  qv_AppPrefsRecord prefs;
  prefs.rendererKind = 4;
  prefs.maxVisShapes = 10000;
  prefs.maxInstances = 2000;
  prefs.collisionBufferSize = 0;
  ASSERT_TRUE(qv_SetAppPrefs(&prefs));
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  qv_ReleaseAllMaterials();
  qv_ReleaseAllTextures();
  shape_test::defineMaterial(kMaterial, -1);
  ASSERT_EQ(gErrorCode, 0);
  // Installed last, so start-up errors are caught by the assertions above and not logged.
  gErrorProc = recordingErrorProc;
}

void SceneTest::TearDown() {
  qv_ClearError();
  for (qv_World& w : worlds_) {
    if (w.worldMap != nullptr) qv_Dispose2DWorldMap(&w);
  }
  for (qv_Shape& s : shapes_) {
    if (s.state == kShapeCreated) qv_ReleaseShape(&s);
  }
  qv_ClearError();
  if (qv_IsInitialized()) qv_ExitQARV();
  qv_ResetAppPrefs();
  game_doubles::resetGameDoubles();
}

qv_Shape* SceneTest::boxShape(float x0, float x1, float y0, float y1, float z0, float z1) {
  // Four dots form one sloping rectangle that touches all six limits, enough to give the extents
  // of the whole box. The arrays are kept in the fixture because the shape is given pointers to
  // them.
  dots_.push_back(shape_test::makeDots({{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z1}, {x0, y1, z1}}));
  prims_.push_back(shape_test::StreamBuilder().texTri(kMaterial, {0, 1, 2}).texTri(kMaterial, {0, 2, 3}).build());
  shapes_.emplace_back();
  qv_Shape* shape = &shapes_.back();
  EXPECT_TRUE(shape_test::createShape(shape, dots_.back(), prims_.back()));
  return shape;
}

qv_Instance* SceneTest::instance(qv_Shape* shape, float x, float y, float z, uint8_t flags, uint8_t clear) {
  instances_.emplace_back();
  qv_Instance* i = &instances_.back();
  std::memset(i, 0, sizeof *i);
  qv_InitInstance(i);
  i->shape = shape;
  i->pos.x = x;
  i->pos.y = y;
  i->pos.z = z;
  // `clear` wins over `flags`: defaults 0x01 with flags 0x06 and clear 0x02 give 0x05.
  i->flags = static_cast<uint8_t>((i->flags | flags) & ~clear);
  EXPECT_TRUE(qv_NewInstance(i));
  return i;
}

qv_World* SceneTest::world() {
  worlds_.emplace_back();
  qv_World* w = &worlds_.back();
  std::memset(w, 0, sizeof *w);
  qv_InitWorld(w);
  qv_NewWorld(w);
  EXPECT_EQ(gErrorCode, 0);
  return w;
}

}  // namespace scene_test
