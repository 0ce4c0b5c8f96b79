/*
 * Opens a small GL window, clears it to red and reads one pixel back, then swaps, drains the
 * events and closes.
 */
#include "platform/gl_window.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

TEST(GLWindowTest, OpensHeadlessAndDrawsIntoTheBackBuffer) {
  platform::GLWindow window;
  std::string error;
  ASSERT_TRUE(window.open({"test", 64, 48, false, 32, 16}, &error)) << error;
  glViewport(0, 0, 64, 48);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {};
  // Read before the swap, because the back buffer's contents are undefined after it.
  glReadBuffer(GL_BACK);
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 0);
  window.swap();
  bool more = true;
  while (more) window.poll(&more);
  window.close();
  EXPECT_FALSE(window.isOpen());
  platform::shutdownVideo();
}

}  // namespace
