#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/quit.h"
#include "engine/opengl/card_class.h"
#include "engine/opengl/gl_state.h"
#include "engine/opengl/ogl_system.h"
#include "engine/opengl/opengl_setup.h"
#include "engine/system/resolution.h"
#include "engine/system/video_driver.h"
#include "engine/system/video_driver_utils.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "engine/soft/soft_video.h"
#include "platform/main_window.h"
#include "engine/base/vram.h"
#include "platform/message_box.h"
#include "tests/doubles/game_doubles.h"
#include "tests/engine/support/ogl_fixture.h"

namespace {

class VideoDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    if (gVideoDriver != 1) qvu_ExitVRAM();
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    game_doubles::resetGameDoubles();
    if (gVideoDriver != 1) qvu_ExitVRAM();
    game_doubles::resetGameDoubles();
    qvu_ResetVRAMRecord();
  }
  static platform::MainWindowSpec windowed() {
    platform::MainWindowSpec spec;
    spec.fullScreen = false;
    return spec;
  }
  static qvu_VideoMode mode(int16_t driver, int16_t depth = 16, const char* name = "") {
    qvu_VideoMode m{};
    m.width = 640;
    m.height = 480;
    m.depth = depth;
    m.driver = driver;
    std::strcpy(m.driverName, name);
    return m;
  }
};

TEST_F(VideoDriverTest, OpenGLStartsAt640x480AndStops) {
  qvu_VideoMode gl{};
  qv_OGL_SetResolutionEntry(&gl, 0, 640, 480, 32);
  gl.exclusive = 0;
  qvu_InitVRAM(&gl);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gVideoDriver, 4);
  EXPECT_TRUE(gOGL.videoStarted);
  EXPECT_TRUE(qv_OS_OpenGL_HasContext());
  EXPECT_EQ(gOGL.windowWidth, 640);
  EXPECT_EQ(gOGL.windowHeight, 480);
  EXPECT_EQ(gOGL.depthAsked, 32);
  // The mode comes back with the window's size, depth 16, the units and the largest texture.
  EXPECT_EQ(gl.width, 640);
  EXPECT_EQ(gl.height, 480);
  EXPECT_EQ(gl.depth, 16);
  EXPECT_EQ(gl.textureUnits, 2);  // Mesa has GL_ARB_multitexture
  EXPECT_GE(gl.maxTextureWidth, 256);
  // The display record: hardware defaults and the driver's name.
  EXPECT_EQ(qvu_VRAM.valid, 1);
  EXPECT_EQ(qvu_VRAM.width, 640);
  EXPECT_EQ(qvu_VRAM.depth, 16);
  EXPECT_EQ(qvu_VRAM.redMask, 0x7C00);
  EXPECT_STREQ(qvu_VRAM.driverName, "OpenGL");
  // The card: llvmpipe is no class of its own; the long strings are read whole.
  EXPECT_EQ(gOGLCardClass, qv_kCardOther);
  EXPECT_GT(std::strlen(qv_OGL_RendererString()), 0u);
  EXPECT_TRUE(qv_OS_OpenGL_HasExtension("GL_ARB_multitexture"));
  EXPECT_FALSE(qv_OS_OpenGL_HasExtension("GL_EXT_paletted_texture"));
  // Mesa does not list the clip-volume hint: no hint was given, so no OpenGL error is left.
  EXPECT_FALSE(qv_OS_OpenGL_HasExtension("GL_EXT_clip_volume_hint"));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The extension string is longer than any fixed buffer would have been; its last name is found.
  const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  EXPECT_GT(extensions.size(), 4000u);
  const std::string last = extensions.substr(extensions.find_last_not_of(' ') == std::string::npos
                                                 ? 0
                                                 : extensions.rfind(' ', extensions.find_last_not_of(' ')) + 1);
  std::string lastName = last.substr(0, last.find(' '));
  EXPECT_TRUE(qv_OS_OpenGL_HasExtension(lastName.c_str())) << lastName;

  // Started twice: 2100, the driver stays.
  qvu_VideoMode again = gl;
  qvu_InitVRAM(&again);
  EXPECT_EQ(gErrorCode, qv_OGLVRAMAlreadyInitialized);
  EXPECT_EQ(gVideoDriver, 4);
  qv_ClearError();

  qvu_ExitVRAM();
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(gVideoDriver, 1);
  EXPECT_FALSE(gOGL.videoStarted);
  EXPECT_FALSE(qv_OS_OpenGL_HasContext());
  EXPECT_EQ(qvu_VRAM.valid, 0);
  EXPECT_STREQ(qvu_VRAM.driverName, "[not set]");
  EXPECT_EQ(qvu_VRAM.width, 0);
  EXPECT_EQ(qvu_VRAM.depth, 0);
  EXPECT_EQ(qvu_VRAM.redBits, 0);
}

TEST_F(VideoDriverTest, GlideAndDirect3DDoNotStart) {
  qvu_VideoMode glide = mode(2, 16, "3Dfx Glide");
  qvu_InitVRAM(&glide);
  EXPECT_EQ(gErrorCode, qv_3DfxLibOrCardNotPresent);
  EXPECT_EQ(gVideoDriver, 1);  // the old driver stays
  EXPECT_STREQ(qvu_VRAM.driverName, "3Dfx Glide");  // the name is copied first
  qv_ClearError();
  qvu_VideoMode d3d = mode(8);
  qvu_InitVRAM(&d3d);
  EXPECT_EQ(gErrorCode, qv_Direct3DSourceWasntIncluded);
  EXPECT_EQ(d3d.exclusive, 1);
  EXPECT_EQ(gVideoDriver, 1);
  qv_ClearError();
  EXPECT_FALSE(qvu_Has3Dfx());
  EXPECT_FALSE(qvu_HasDirect3D());
  EXPECT_TRUE(qvu_HasOpenGL());
  // The Direct3D entry points that exist say that its code is absent.
  EXPECT_FALSE(qv_D3D_BlitPict(nullptr, nullptr, 0, 0, 0, 0, -1, 0, 0, 2));
  EXPECT_EQ(gErrorCode, qv_Direct3DSourceWasntIncluded);
  qv_ClearError();
  EXPECT_EQ(qv_D3D_MakePictTexture(nullptr, 0), nullptr);
  EXPECT_EQ(gErrorCode, 0);
  qvu_InitVRAM(nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(VideoDriverTest, OtherDriversAndTheStop) {
  // A number that starts nothing still becomes the driver in use.
  qvu_VideoMode odd = mode(16);
  qvu_InitVRAM(&odd);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(gVideoDriver, 16);
  qvu_KillVRAM();
  qvu_RestoreVRAM();
  EXPECT_EQ(gVideoDriver, 16);
  qvu_ExitVRAM();
  EXPECT_EQ(gVideoDriver, 1);
  // The software layer needs the main window to show its surfaces on.
  qvu_VideoMode soft = mode(1, 8, "Software");
  qvu_InitVRAM(&soft);
  EXPECT_EQ(gErrorCode, qvu_DDCreateSurfaceError);
  qv_ClearError();
  qvu_ExitVRAM();
  ASSERT_TRUE(platform::openMainWindow(windowed()));
  qvu_InitVRAM(&soft);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(gVideoDriver, 1);
  EXPECT_EQ(qvu_VRAM.depth, 8);
  EXPECT_STREQ(qvu_VRAM.driverName, "Software");
  // Stopping Direct3D reports 1605 and changes nothing more.
  gVideoDriver = 8;
  qvu_ExitVRAM();
  EXPECT_EQ(gErrorCode, qv_Direct3DSourceWasntIncluded);
  EXPECT_EQ(gVideoDriver, 8);
  EXPECT_STREQ(qvu_VRAM.driverName, "Software");
  qv_ClearError();
  gVideoDriver = 1;
  qvu_ExitVRAM();
  EXPECT_FALSE(qvu_IsSoftwareVRAMActive());
  platform::closeMainWindow();
}

TEST_F(VideoDriverTest, PaletteBrightnessReachesTheDisplayPalette) {
  qv_ResetAppPrefs();
  qv_AppPrefs.rendererKind = 1;
  qv_ColorPort port{};
  qv_ColorPort* null = nullptr;
  qvu_SetPaletteBrightness(&port, 100);
  EXPECT_EQ(gErrorCode, qv_QARVWasntInitialized);
  qv_ClearError();
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_TRUE(platform::openMainWindow(windowed()));
  qvu_VideoMode soft = mode(1, 8);
  qvu_InitVRAM(&soft);
  ASSERT_EQ(gErrorCode, 0);
  // Creation refuses 8-bit ports, so the record is made by hand: only depth and palette are read.
  std::vector<qv_PaletteEntry> colours(256, qv_PaletteEntry{0x8000, 0x4000, 0xFFFF, 0});
  port.state = kColorPortCreated;
  port.depth = 8;
  port.colorPalette = colours.data();
  qvu_SetPaletteBrightness(&port, 50);
  ASSERT_EQ(gErrorCode, 0);
  // The layer keeps each channel as a byte.
  const uint8_t* display = qvu_SoftPaletteEntries();
  EXPECT_EQ(display[7 * 4 + 0], 0x40);
  EXPECT_EQ(display[7 * 4 + 1], 0x20);
  EXPECT_EQ(display[7 * 4 + 2], 0x80);
  qvu_SetBlackPaletteWhiteFirst();
  EXPECT_EQ(display[0], 0xFF);
  EXPECT_EQ(display[7 * 4], 0);
  qvu_SetPaletteBrightness(null, 100);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  // Other depths are left alone.
  port.depth = 16;
  qvu_SetBlackPalette();
  qvu_SetPaletteBrightness(&port, 100);
  EXPECT_EQ(display[7 * 4], 0);
  EXPECT_EQ(gErrorCode, 0);
  qvu_ExitVRAM();
  platform::closeMainWindow();
  qv_ExitQARV();
  qv_ResetAppPrefs();
}

TEST_F(VideoDriverTest, ContextFailureShowsANeutralBoxThenQuits) {
  std::vector<std::string> boxes;
  platform::setMessageBoxRecorder(
      [&](const std::string& title, const std::string& text) { boxes.push_back(title + ": " + text); });
  // A window no driver can make.
  qv_OSOpenGLResult result{};
  bool quit = false;
  try {
    qv_OS_OpenGL_Init(&result, 32, 100000, 100000);
  } catch (const QuitProgram&) {
    quit = true;
  }
  platform::setMessageBoxRecorder(nullptr);
  ASSERT_TRUE(quit);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::string("OpenGL error: ") + qv_kOpenGLFailureText);
  // No maker, product or menu path in the text.
  for (const char* word : {"Start", "Programs", "Software", "Troubleshooter", "->"}) {
    EXPECT_EQ(boxes[0].find(word), std::string::npos) << word;
  }
  EXPECT_EQ(game_doubles::state().showCursorCalls, 1);
  EXPECT_EQ(game_doubles::state().fatalErrors, std::vector<std::string>{""});
  EXPECT_FALSE(qv_OS_OpenGL_HasContext());
}

}  // namespace
