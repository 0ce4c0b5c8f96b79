/*
 * Brings up video once and a new engine for each test, then reads back what was drawn.
 * ensureVideo() keeps the driver running between tests, and a global test environment stops it at
 * the end. OpenGLTest::SetUp starts the engine and its colour port on top of that video, and
 * TearDown undoes these in reverse while leaving video on. Pixel helpers read the back buffer, so
 * they must run before a swap.
 */
#include "tests/engine/support/ogl_fixture.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/base/prefs.h"
#include "engine/data/sprite_texture.h"
#include "engine/opengl/gl_state.h"
#include "engine/system/resolution.h"
#include "engine/system/video_driver.h"
#include "engine/soft/soft_color_port.h"
#include "engine/base/vram.h"
#include "tests/doubles/game_doubles.h"
#include "tests/support/gl_frame.h"

namespace ogl_testing {

namespace {

// Stops the video at the end of the program.
class VideoEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (gVideoDriver == 4) qvu_ExitVRAM();
  }
};
// The initializer registers the environment before main runs the tests. GoogleTest owns and
// deletes the object, so nothing here may free it.
[[maybe_unused]] ::testing::Environment* const gVideoEnvironment =
    ::testing::AddGlobalTestEnvironment(new VideoEnvironment);

}  // namespace

bool ensureVideo(int16_t depth) {
  if (gVideoDriver == 4 && gOGL.videoStarted) return true;
  qvu_VideoMode mode{};
  qv_OGL_SetResolutionEntry(&mode, 0, kWidth, kHeight, depth);
  mode.exclusive = 0;
  qvu_InitVRAM(&mode);
  EXPECT_EQ(gErrorCode, 0) << "video start";
  EXPECT_EQ(gVideoDriver, 4);
  return gErrorCode == 0 && gVideoDriver == 4;
}

std::array<uint8_t, 4> pixel(int x, int y) {
  std::array<uint8_t, 4> colour{};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // OpenGL counts rows from the bottom, so y is flipped: y = 0 reads row 479 and y = 479 reads row
  // 0.
  glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
  return colour;
}

std::vector<uint8_t> readWindow() { return test_support::readBackBuffer(kWidth, kHeight); }

bool near(const std::array<uint8_t, 4>& a, const std::array<uint8_t, 4>& b, int tolerance) {
  for (int i = 0; i < 4; ++i) {
    // The bytes promote to int before subtracting, so 10 - 12 gives -2 and not a wrapped 254.
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  }
  return true;
}

std::string describe(const std::array<uint8_t, 4>& colour) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", colour[0], colour[1], colour[2], colour[3]);
  return text;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  return test_support::writeRgbaPng(path, rgba, width, height);
}

// Preferences must be complete before qv_InitQARV, so adjustPrefs() runs after the defaults and
// can override them. An ASSERT here returns from this function only; a derived SetUp has to check
// HasFatalFailure() before going on.
void OpenGLTest::SetUp() {
  game_doubles::resetGameDoubles();
  qv_ResetAppPrefs();
  ASSERT_TRUE(ensureVideo());
  qv_AppPrefs.rendererKind = 4;
  qv_AppPrefs.maxTextures = 16;
  qv_AppPrefs.maxMaterials = 32;
  qv_AppPrefs.mipMapTextures = 0;
  adjustPrefs();
  const qv_AppPrefsRecord prefs = qv_AppPrefs;
  ASSERT_TRUE(qv_SetAppPrefs(&prefs));  // derives the non-flat primitive count
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  qv_InitColorPort(&colorPort_);
  ASSERT_TRUE(qv_NewColorPort(&colorPort_));
  qv_SetColorPort(&colorPort_);
  ASSERT_EQ(gErrorCode, 0);
}

// GoogleTest calls this even after a failed SetUp, hence the checks on the engine and the port
// state. Errors are cleared between steps so that one left by the test or by a release is not
// carried into the next. Textures and port go before the engine exits.
void OpenGLTest::TearDown() {
  qv_ClearError();
  gErrorProc = nullptr;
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

OpenGLTest::Picture OpenGLTest::solid(int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue,
                                      uint8_t alpha) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(width) * height, 1);
  // Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535 and 128
  // becomes 32896. Every pixel holds index 1, so only this entry shows.
  picture.palette[1] = qvu_PaletteEntry{static_cast<uint16_t>(red * 257), static_cast<uint16_t>(green * 257),
                                        static_cast<uint16_t>(blue * 257), static_cast<uint16_t>(alpha * 257)};
  return picture;
}

// Both branches pass the width again as the row length, because the pixels are packed without
// padding. The sprite branch turns colour keying off through qv_kNoSpriteKey.
int16_t OpenGLTest::defineTexture(Picture& picture, const char* name, int16_t mode, bool sprite) {
  const int16_t id = qv_GetNewTexture();
  if (id < 0) return -1;
  bool ok;
  if (sprite) {
    const uint8_t noKey[4] = {0, 0, 0, 0};
    ok = qv_DefineSpriteTexture(id, picture.pixels.data(), picture.width, picture.height, picture.width, 8,
                                picture.palette.data(), 256, qv_kNoSpriteKey, qv_kNoSpriteKey, noKey, name, mode);
  } else {
    ok = qv_DefineTexture(id, picture.pixels.data(), picture.width, picture.height, picture.width, 8,
                          picture.palette.data(), 256, name, mode);
  }
  return ok ? id : int16_t{-1};
}

}  // namespace ogl_testing
