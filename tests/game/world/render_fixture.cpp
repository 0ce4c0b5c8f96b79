/*
 * Gives rendering tests a live OpenGL video mode, a world and a current colour port, plus helpers
 * that judge what was drawn. The video starts in the first SetUp that finds it not running and is
 * kept for later tests, while the colour port is made and disposed of around each test. readWindow
 * supplies the image that the pixel helpers and writePng take: tightly packed RGBA, top row first,
 * kRenderWidth by kRenderHeight. The vectors carry no dimensions, so another size would be
 * misread.
 */
#include "tests/game/world/render_fixture.h"

#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/engine_start.h"
#include "engine/core/errors.h"
#include "engine/core/prefs.h"
#include "engine/render/gl_state.h"
#include "engine/render/renderer_dispatch.h"
#include "engine/render/resolution.h"
#include "engine/render/video_driver.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"
#include "engine/soft/soft_color_port.h"
#include "game/shell/engine_setup.h"

namespace world_testing {

namespace {

// Stops the video at the end of the program (the tests start it once and share it).
class VideoEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (gVideoDriver == 4) qvu_ExitVRAM();
  }
};
// GoogleTest owns and deletes the registered environment.
[[maybe_unused]] ::testing::Environment* const gVideoEnvironment =
    ::testing::AddGlobalTestEnvironment(new VideoEnvironment);

}  // namespace

std::vector<uint8_t> readWindow() {
  std::vector<uint8_t> bottomUp(static_cast<size_t>(kRenderWidth) * kRenderHeight * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kRenderWidth, kRenderHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> rows(bottomUp.size());
  const size_t rowBytes = static_cast<size_t>(kRenderWidth) * 4;
  for (int y = 0; y < kRenderHeight; ++y) {
    // OpenGL returns the bottom row first, so output row 0 comes from source row kRenderHeight -
    // 1.
    std::copy_n(bottomUp.data() + (kRenderHeight - 1 - y) * rowBytes, rowBytes, rows.data() + y * rowBytes);
  }
  return rows;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports errors by jumping back here with a nonzero value, which skips to the cleanup.
  // ok changes only after the last libpng write, so it is still false after such a jump.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kRenderWidth, kRenderHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kRenderHeight; ++y) {
      png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * kRenderWidth * 4));
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

std::string screenshotFolder() {
  const std::string folder = std::filesystem::path(sampleRoot()).parent_path().string() + "/screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

Rgb pixelAt(const std::vector<uint8_t>& image, int x, int y) {
  // The point must lie inside the image. With a width of 640, x = 2 and y = 1 give byte (640 + 2)
  // * 4 = 2568.
  const uint8_t* p = &image[(static_cast<size_t>(y) * kRenderWidth + x) * 4];
  return {p[0], p[1], p[2]};
}

bool sameColour(Rgb a, Rgb b) {
  // Each channel is compared on its own: 100 and 108 match, 100 and 109 don't.
  return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

// Both corners are included: x from 10 to 12 on a single row checks three pixels.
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
  // A fatal assertion in the base SetUp returns only from that function, so the failure has to be
  // checked here.
  if (HasFatalFailure()) return;
  qv_InitColorPort(&colorPort_);
  ASSERT_TRUE(qv_NewColorPort(&colorPort_));
  qv_SetColorPort(&colorPort_);
  ASSERT_EQ(gErrorCode, 0);
}

// GoogleTest also calls this after a fatal failure in SetUp, so the viewport may not have been
// created.
void RenderFixture::TearDown() {
  qv_ClearError();
  gVisibleInstances.items = nullptr;
  gVisibleInstances.capacity = 0;
  if (gGameViewPort.state == kViewPortCreated) qv_ReleaseViewPort(&gGameViewPort);
  qv_ClearError();
  WorldFixture::TearDown();
  qv_DisposeColorPort(&colorPort_);
  qv_ClearError();
}

}  // namespace world_testing
