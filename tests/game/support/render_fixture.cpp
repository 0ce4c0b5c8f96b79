/*
 * Draws through the real OpenGL back end and lets tests look at the result. The video driver is
 * started by the first test that needs it and kept for later ones, while the engine, world state
 * and colour port are built and freed around each test. SetUp starts the video before the base
 * fixture starts the engine, and TearDown frees the drawing objects before the base fixture stops
 * it.
 */
#include "tests/game/support/render_fixture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/opengl/gl_state.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/system/resolution.h"
#include "engine/system/video_driver.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"
#include "engine/soft/soft_color_port.h"
#include "game/shell/engine_setup.h"
#include "tests/support/gl_frame.h"

namespace world_testing {

namespace {

// Stops the video at the end of the program (the tests start it once and share it).
class VideoEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (gVideoDriver == 4) qvu_ExitVRAM();
  }
};
// Registered during static initialisation, before the tests run; googletest takes ownership of the
// object and deletes it.
[[maybe_unused]] ::testing::Environment* const gVideoEnvironment =
    ::testing::AddGlobalTestEnvironment(new VideoEnvironment);

}  // namespace

std::vector<uint8_t> readWindow() { return test_support::readBackBuffer(kRenderWidth, kRenderHeight); }

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba) {
  return test_support::writeRgbaPng(path, rgba, kRenderWidth, kRenderHeight);
}

std::string screenshotFolder() {
  const std::string folder = std::filesystem::path(sampleRoot()).parent_path().string() + "/screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

Rgb pixelAt(const std::vector<uint8_t>& image, int x, int y) {
  // Rows are packed without padding: x = 10, y = 2 gives (2 * 640 + 10) * 4 = byte 5160.
  // Coordinates are not checked, so they must lie inside the image.
  const uint8_t* p = &image[(static_cast<size_t>(y) * kRenderWidth + x) * 4];
  return {p[0], p[1], p[2]};
}

bool sameColour(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

// Both corners count, so 0, 0 to 9, 9 looks at 100 pixels. Something drawn within 8 of the clear
// colour in each component is not counted.
int drawnIn(const std::vector<uint8_t>& image, Rgb clear, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) n += sameColour(pixelAt(image, x, y), clear) ? 0 : 1;
  }
  return n;
}

int16_t RenderFixture::rendererKind() const { return qv_kRendererOpenGL; }

void RenderFixture::SetUp() {
  qv_ResetAppPrefs();
  if (!(gVideoDriver == 4 && gOGL.videoStarted)) {
    qvu_VideoMode mode{};
    qv_OGL_SetResolutionEntry(&mode, 0, kRenderWidth, kRenderHeight, 32);
    mode.exclusive = 0;
    qvu_InitVRAM(&mode);
    ASSERT_EQ(gErrorCode, 0) << "video start";
    ASSERT_EQ(gVideoDriver, 4);
  }
  WorldFixture::SetUp();
  // A failed ASSERT in the base SetUp only returns from that function, so it has to be looked for
  // here.
  if (HasFatalFailure()) return;
  qv_InitColorPort(&colorPort_);
  ASSERT_TRUE(qv_NewColorPort(&colorPort_));
  qv_SetColorPort(&colorPort_);
  ASSERT_EQ(gErrorCode, 0);
}

void RenderFixture::TearDown() {
  qv_ClearError();
  gVisibleInstances.items = nullptr;
  gVisibleInstances.capacity = 0;
  if (gGameViewPort.state == kViewPortCreated) qv_ReleaseViewPort(&gGameViewPort);
  qv_ClearError();
  if (colorPort_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&colorPort_);
  qv_ClearError();
  WorldFixture::TearDown();
  qv_ClearError();
}

}  // namespace world_testing
