#include "platform/main_window.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display_modes.h"
#include "platform/gl_window.h"

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::closeMainWindow();
    platform::restoreDesktopDisplayMode();
    platform::shutdownVideo();
  }
};

void fillRect(int x, int y, int w, int h, float r, float g, float b) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

TEST_F(MainWindowTest, PresentScalesTheModeToTheDesktopAndKeepsTheFrame) {
  std::string error;
  ASSERT_TRUE(platform::openMainWindow({"test", true, 0, 0}, &error)) << error;
  ASSERT_TRUE(platform::createMainGLContext(32, &error)) << error;
  ASSERT_TRUE(platform::setDisplayMode({640, 480, 16}));
  int w = 0, h = 0;
  platform::mainWindowClientSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  int dw = 0, dh = 0;
  platform::mainWindowDrawableSize(&dw, &dh);
  const platform::DisplayMode desktop = platform::desktopDisplayMode();
  EXPECT_EQ(dw, desktop.width);
  EXPECT_EQ(dh, desktop.height);

  // The game's frame: red, with a green bottom-left quarter (OpenGL rows from the bottom).
  glViewport(0, 0, 640, 480);
  fillRect(0, 0, 640, 480, 1, 0, 0);
  fillRect(0, 0, 320, 240, 0, 1, 0);
  // A state the renderer keeps cached must survive the present.
  glEnable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 7);
  ASSERT_TRUE(platform::presentMainGLFrame());
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 7);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);

  // Offscreen the back buffer stays readable after the swap. The game's next frame starts from it, and
  // a screen that draws over its last frame without clearing (the loading bar) must find that frame
  // at its own size there, not the copy scaled for the window: the scaled copy, presented again, would
  // show every picture a second time, larger and moved.
  if (dw != 640 || dh != 480) {
    ASSERT_GT(dw, 640);
    ASSERT_GT(dh, 480);
    unsigned char pixel[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255) << "the green quarter at its own place";
    glReadPixels(330, 250, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255) << "red beyond the green quarter";
    EXPECT_EQ(pixel[1], 0) << "red beyond the green quarter";
    // Presenting again without drawing shows the same frame.
    ASSERT_TRUE(platform::presentMainGLFrame());
    int again = 0, againHeight = 0;
    std::vector<uint8_t> rows;
    ASSERT_TRUE(platform::readPresentedFrame(&again, &againHeight, &rows));
    ASSERT_EQ(rows.size(), 640u * 3 * 480);
    EXPECT_EQ(rows[(10 * 640 + 10) * 3 + 1], 255);
    EXPECT_EQ(rows[(250 * 640 + 330) * 3 + 2], 255);
    EXPECT_EQ(rows[(250 * 640 + 330) * 3 + 1], 0);
  }

  // Drawing the next frame does not change the kept one.
  fillRect(0, 0, 640, 480, 0, 0, 1);
  int fw = 0, fh = 0;
  std::vector<uint8_t> rows;
  ASSERT_TRUE(platform::readPresentedFrame(&fw, &fh, &rows));
  EXPECT_EQ(fw, 640);
  EXPECT_EQ(fh, 480);
  ASSERT_EQ(rows.size(), 640u * 3 * 480);
  auto pixelAt = [&](int x, int yFromBottom) { return &rows[static_cast<size_t>(yFromBottom) * 640 * 3 + x * 3]; };
  EXPECT_EQ(pixelAt(10, 10)[0], 0);    // blue
  EXPECT_EQ(pixelAt(10, 10)[1], 255);  // green
  EXPECT_EQ(pixelAt(600, 400)[2], 255);  // red
  EXPECT_EQ(pixelAt(600, 400)[1], 0);
}

// A frame of red, green and blue bytes (a video picture) is stretched over the whole drawable and kept
// as it was given.
TEST_F(MainWindowTest, AnRgbFrameCoversTheWindowAndIsKept) {
  std::string error;
  ASSERT_TRUE(platform::openMainWindow({"video", false, 200, 100}, &error)) << error;
  ASSERT_TRUE(platform::prepareMainMemoryFrames(&error)) << error;
  // 2 x 2 pixels, the top row first: red, green / blue, white; rows padded to 8 bytes.
  const uint8_t pixels[16] = {255, 0, 0, 0, 255, 0, 9, 9, 0, 0, 255, 255, 255, 255, 9, 9};
  platform::MemoryFrame frame{pixels, 2, 2, 8, platform::MemoryFrameFormat::Rgb24, nullptr};
  ASSERT_TRUE(platform::presentMainMemoryFrame(frame, &error)) << error;
  unsigned char pixel[4] = {};
  glReadBuffer(GL_BACK);
  glReadPixels(2, 97, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);  // top left
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  glReadPixels(197, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);  // bottom right
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[2], 255);
  int fw = 0, fh = 0;
  std::vector<uint8_t> rows;
  ASSERT_TRUE(platform::readPresentedFrame(&fw, &fh, &rows));
  ASSERT_EQ(fw, 2);
  ASSERT_EQ(fh, 2);
  // Blue, green, red bytes, rows from the bottom padded to 4 bytes.
  const std::vector<uint8_t> expected = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
  EXPECT_EQ(rows, expected);
  platform::releaseMainMemoryFrames();
}

TEST_F(MainWindowTest, AWindowedHostUsesItsOwnSize) {
  std::string error;
  ASSERT_TRUE(platform::openMainWindow({"host", false, 670, 600}, &error)) << error;
  int w = 0, h = 0;
  platform::mainWindowClientSize(&w, &h);
  EXPECT_EQ(w, 670);
  EXPECT_EQ(h, 600);
  EXPECT_FALSE(platform::presentMainGLFrame());  // no context yet
  int fw = 0, fh = 0;
  std::vector<uint8_t> rows;
  EXPECT_FALSE(platform::readPresentedFrame(&fw, &fh, &rows));
}

TEST_F(MainWindowTest, EventsComeOneAtATime) {
  std::string error;
  ASSERT_TRUE(platform::openMainWindow({"events", false, 320, 200}, &error)) << error;
  bool more = true;
  while (more) platform::pollMainWindowEvent(&more);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F5;
  SDL_PushEvent(&key);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(platform::mainWindowHandle()));
  SDL_PushEvent(&close);
  platform::MainWindowEvent event = platform::pollMainWindowEvent(&more);
  EXPECT_EQ(event.kind, platform::MainWindowEventKind::KeyDown);
  EXPECT_EQ(event.virtualKey, 116);
  EXPECT_TRUE(more);
  event = platform::pollMainWindowEvent(&more);
  EXPECT_EQ(event.kind, platform::MainWindowEventKind::Close);
  EXPECT_FALSE(more);
  EXPECT_EQ(platform::pollMainWindowEvent(&more).kind, platform::MainWindowEventKind::None);
}

TEST(VirtualKeyTest, KeysMapToTheirWindowsCodes) {
  struct Case {
    int sdl;
    int vk;
  } cases[] = {{SDLK_a, 'A'}, {SDLK_z, 'Z'}, {SDLK_0, '0'}, {SDLK_F1, 112}, {SDLK_F12, 123},
               {SDLK_RETURN, 13}, {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32}, {SDLK_SCROLLLOCK, 145},
               {SDLK_KP_0, 96}, {SDLK_KP_9, 105}, {SDLK_LEFT, 37}, {SDLK_DOWN, 40}, {SDLK_F13, 0}};
  for (const Case& c : cases) EXPECT_EQ(platform::virtualKeyFromSdl(c.sdl), c.vk) << c.sdl;
}

}  // namespace
