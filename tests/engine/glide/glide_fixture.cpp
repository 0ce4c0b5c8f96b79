/*
 * Starts and stops the engine around a Glide test and builds the small pictures the tests feed it.
 * Start-up goes from recorder to preferences, video memory, engine and colour port; tear-down runs
 * the other way, so the engine shuts down while the recorder is still bound. Error codes go to one
 * list that outlives the fixture objects, which is why set-up empties it. The picture builders
 * only fill memory; define and redefine pass it to the texture table.
 */
#include "tests/engine/glide/glide_fixture.h"

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/glide/glide.h"
#include "engine/system/video_driver.h"
#include "engine/soft/soft_color_port.h"
#include "tests/doubles/game_doubles.h"

namespace glide_testing {

namespace {

void recordCode(qv_ErrorRecord* record) { codes().push_back(record->code); }

}  // namespace

std::vector<int16_t>& codes() {
  static std::vector<int16_t> seen;
  return seen;
}

void GlideTest::SetUp() {
  game_doubles::resetGameDoubles();
  qv_ResetAppPrefs();
  glide_recorder::reset();
  glide_recorder::bind();
  qv_AppPrefs.rendererKind = 2;
  qv_AppPrefs.maxTextures = 32;
  qv_AppPrefs.maxMaterials = 32;
  qv_AppPrefs.mipMapTextures = 0;
  // The hook runs before the copy below is taken, so a subclass's changes to the preferences reach
  // qv_SetAppPrefs.
  adjust();
  const qv_AppPrefsRecord prefs = qv_AppPrefs;
  ASSERT_TRUE(qv_SetAppPrefs(&prefs));
  qvu_VideoMode mode{};
  mode.width = 640;
  mode.height = 480;
  mode.depth = 16;
  mode.driver = 2;
  qvu_InitVRAM(&mode);
  ASSERT_EQ(gErrorCode, 0);
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  qv_InitColorPort(&colorPort_);
  ASSERT_TRUE(qv_NewColorPort(&colorPort_));
  qv_SetColorPort(&colorPort_);
  ASSERT_EQ(gErrorCode, 0);
  // Start-up calls and codes are dropped and the error procedure is installed last, so neither
  // list holds anything from set-up.
  board().calls.clear();
  codes().clear();
  gErrorProc = recordCode;
}

void GlideTest::TearDown() {
  // GoogleTest runs this even if an assertion ended SetUp early, hence the state checks below. A
  // test may also finish with an error still set, so errors are cleared here and between the
  // steps.
  qv_ClearError();
  // Removed before the releases so that clean-up adds no codes.
  gErrorProc = nullptr;
  if (qv_IsInitialized()) {
    qv_ReleaseAllTextures();
    qv_ClearError();
    if (colorPort_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&colorPort_);
    qv_ClearError();
    qv_ExitQARV();
  }
  qv_ClearError();
  qvu_ExitVRAM();
  qv_ClearError();
  glide_recorder::unbind();
  qv_ResetAppPrefs();
  game_doubles::resetGameDoubles();
}

GlideTest::Picture GlideTest::solid(int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rowBytes = width;
  picture.pixels.assign(static_cast<size_t>(width) * height, 1);
  // Times 257 repeats a byte in both halves of the 16-bit channel: 200 (0xC8) becomes 0xC8C8 and
  // 255 becomes 0xFFFF.
  picture.palette[1] = qvu_PaletteEntry{static_cast<uint16_t>(red * 257), static_cast<uint16_t>(green * 257),
                                        static_cast<uint16_t>(blue * 257), 0xFFFF};
  return picture;
}

GlideTest::Picture GlideTest::solid16(int32_t width, int32_t height, uint16_t pixel) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rowBytes = 2 * width;
  picture.depth = 16;
  picture.pixels.resize(static_cast<size_t>(picture.rowBytes) * height);
  // Stores the low byte first: 0x1234 becomes 34, 12. rowBytes is even, so i + 1 stays inside the
  // vector.
  for (size_t i = 0; i < picture.pixels.size(); i += 2) {
    picture.pixels[i] = static_cast<uint8_t>(pixel);
    picture.pixels[i + 1] = static_cast<uint8_t>(pixel >> 8);
  }
  return picture;
}

int16_t GlideTest::define(Picture& picture, int16_t mode, bool sprite) {
  const int16_t id = qv_GetNewTexture();
  if (id < 0) return -1;
  bool ok;
  if (sprite) {
    const uint8_t noKey[4] = {0, 0, 0, 0};
    ok = qv_DefineSpriteTexture(id, picture.pixels.data(), picture.width, picture.height, picture.rowBytes,
                                picture.depth, picture.palette.data(), 256, qv_kNoSpriteKey, qv_kNoSpriteKey, noKey,
                                "Sprite", mode);
  } else {
    ok = qv_DefineTexture(id, picture.pixels.data(), picture.width, picture.height, picture.rowBytes, picture.depth,
                          picture.palette.data(), 256, "Texture", mode);
  }
  return ok ? id : int16_t{-1};
}

// Claims no new slot, so the id stays the same, and takes the plain texture path even if define
// made a sprite there.
bool GlideTest::redefine(int16_t id, Picture& picture, int16_t mode) {
  return qv_DefineTexture(id, picture.pixels.data(), picture.width, picture.height, picture.rowBytes, picture.depth,
                          picture.palette.data(), 256, "Texture", mode);
}

}  // namespace glide_testing
