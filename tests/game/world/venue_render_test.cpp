// The sample venue loaded as the race start loads it and drawn through the render entry and the
// OpenGL back end (headless on Mesa): the lodge, the pine and the billboard in front of the backdrop's
// mountains, read back and kept as a PNG under the build folder.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine_start.h"
#include "engine/core/errors.h"
#include "engine/core/prefs.h"
#include "engine/render/gl_state.h"
#include "engine/render/renderer_dispatch.h"
#include "engine/render/resolution.h"
#include "engine/render/video_driver.h"
#include "engine/scene/color_port.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"
#include "engine/scene/world.h"
#include "engine/soft/soft_color_port.h"
#include "game/shell/data_archives.h"
#include "game/shell/engine_setup.h"
#include "game/world/frustum.h"
#include "game/world/level_catalogue.h"
#include "game/world/level_load.h"
#include "game/world/level_objects.h"
#include "game/world/lod.h"
#include "game/world/shape_table.h"
#include "game/world/texture_loader.h"
#include "tests/game/world/world_fixture.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Stops the video at the end of the program.
class VideoEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (gVideoDriver == 4) qvu_ExitVRAM();
  }
};
[[maybe_unused]] ::testing::Environment* const gVideoEnvironment =
    ::testing::AddGlobalTestEnvironment(new VideoEnvironment);

std::vector<uint8_t> readWindow() {
  std::vector<uint8_t> bottomUp(static_cast<size_t>(kWidth) * kHeight * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> rows(bottomUp.size());
  const size_t rowBytes = static_cast<size_t>(kWidth) * 4;
  for (int y = 0; y < kHeight; ++y) {
    std::copy_n(bottomUp.data() + (kHeight - 1 - y) * rowBytes, rowBytes, rows.data() + y * rowBytes);
  }
  return rows;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y) png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * kWidth * 4));
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

struct Rgb {
  int r, g, b;
};
Rgb at(const std::vector<uint8_t>& image, int x, int y) {
  const uint8_t* p = &image[(static_cast<size_t>(y) * kWidth + x) * 4];
  return {p[0], p[1], p[2]};
}
bool same(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }

// Pixels of the rectangle that differ from the clear colour.
int drawnIn(const std::vector<uint8_t>& image, Rgb clear, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += same(at(image, x, y), clear) ? 0 : 1;
  return n;
}

class VenueRender : public world_testing::WorldFixture {
 protected:
  int16_t rendererKind() const override { return qv_kRendererOpenGL; }
  bool realBackEnd() const override { return true; }

  void SetUp() override {
    qv_ResetAppPrefs();
    if (!(gVideoDriver == 4 && gOGL.videoStarted)) {
      qvu_VideoMode mode{};
      qv_OGL_SetResolutionEntry(&mode, 0, kWidth, kHeight, 32);
      mode.exclusive = 0;
      qvu_InitVRAM(&mode);
      ASSERT_EQ(gErrorCode, 0) << "video start";
      ASSERT_EQ(gVideoDriver, 4);
    }
    WorldFixture::SetUp();
    if (HasFatalFailure()) return;
    qv_InitColorPort(&colorPort_);
    ASSERT_TRUE(qv_NewColorPort(&colorPort_));
    qv_SetColorPort(&colorPort_);
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    qv_ClearError();
    gVisibleInstances.items = nullptr;
    gVisibleInstances.capacity = 0;
    if (gGameViewPort.state == kViewPortCreated) qv_ReleaseViewPort(&gGameViewPort);
    qv_ClearError();
    WorldFixture::TearDown();
    qv_DisposeColorPort(&colorPort_);
    qv_ClearError();
  }

  // The race start's venue steps on a 640 x 480 main view port, camera at (x, y, z) looking along +y.
  void loadVenue(float x, float y, float z) {
    mountSampleDataInScratch();
    loadCommonAssets();
    LoadCommonShapes();
    ASSERT_EQ(gErrorCode, 0);
    scanLevelFolder();
    buildLevelTable();
    std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
    gFirstLevelTextureId = 100;
    createGameWorld();
    gGameWorld.ambientPercent = 100;
    gGameWorld.mapType = kWorldMap2D;
    gGameWorld.mapBlockSize = 2048;
    gGameViewPort.width = kWidth;
    gGameViewPort.height = kHeight;
    gGameViewPort.rowBytes = kWidth * 2;
    gGameViewPort.camera.x = x;
    gGameViewPort.camera.y = y;
    gGameViewPort.camera.z = z;
    gGameViewPort.backColor[0] = 20;
    gGameViewPort.backColor[1] = 30;
    gGameViewPort.backColor[2] = 60;
    qv_NewViewPort(&gGameViewPort);
    ASSERT_EQ(gErrorCode, 0);
    loadVenueForRace();
    ASSERT_EQ(gErrorCode, 0);
    // What the renderer set-up reads of the backdrop.
    gGameWorld.backDrop = gBackdrop;
    gGameWorld.backDropOn = gBackdropDrawFlag;
    gVisibleInstances.items = gVisShapesTab;
    gVisibleInstances.capacity = qv_AppPrefs.maxVisShapes;
    qv_ResetCollector(&gVisibleInstances, qv_MaxViewPortOrCollisionShapeOverflow);
  }
  // One race frame's view: the frustum follows the camera, then the render entry.
  std::vector<uint8_t> renderFrame() {
    gViewFrustum.setFromCamera(gGameViewPort);
    qv_RenderViewPort(&gGameViewPort);
    EXPECT_EQ(gErrorCode, 0);
    return readWindow();
  }

  qv_ColorPort colorPort_{};
};

TEST_F(VenueRender, LevelObjectsAndBackdropThroughOpenGL) {
  loadVenue(8192.0f, 4000.0f, 900.0f);
  if (HasFatalFailure()) return;
  const int callsBefore = gVisibleInstanceCalls;
  const std::vector<uint8_t> image = renderFrame();
  const std::string folder = std::filesystem::path(world_testing::sampleRoot()).parent_path().string() + "/screenshots";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(writePng(folder + "/venue_bear_junction.png", image));
  EXPECT_GT(gVisibleInstanceCalls, callsBefore);

  const Rgb clear{20, 30, 60};
  // The top rows hold nothing but the clear colour: the mountains stay below them.
  EXPECT_EQ(drawnIn(image, clear, 0, 0, kWidth - 1, 100), 0);
  // The backdrop's mountains: a band across the whole width just above the horizon (foot at the
  // camera height + 500 at 30000: row 235; peaks 2500 to 4000 higher: rows 150 to 190).
  for (int x : {20, 160, 480, 620}) EXPECT_FALSE(same(at(image, x, 215), clear)) << x;
  // The lodge at (8192, 9500), 5500 ahead: columns 285 to 355, rows 201 to 271.
  EXPECT_GT(drawnIn(image, clear, 300, 235, 340, 260), 900);
  // The pine at (7000, 8200), 4200 ahead: column 320 - 1192 x 320 / 4200 = 229.
  const Rgb pine = at(image, 229, 225);
  EXPECT_GT(pine.g, pine.r) << pine.r << "," << pine.g << "," << pine.b;
  // The billboard at (9400, 8000): column 320 + 1208 x 320 / 4000 = 417, its board rows 209 to 240.
  EXPECT_GT(drawnIn(image, clear, 405, 215, 430, 235), 300);
}

TEST_F(VenueRender, LevelOfDetailSwitchesAsTheCameraMovesAway) {
  loadVenue(8192.0f, 4000.0f, 900.0f);
  if (HasFatalFailure()) return;
  auto drawnLevels = [] {
    std::vector<int> levels;
    for (LevelObject* o = gLevelObjects; o != nullptr; o = o->older) {
      if (o->lodLevel != -1 && (o->instance.flags & kInstanceActive) != 0) levels.push_back(o->lodLevel);
    }
    std::sort(levels.begin(), levels.end());
    return levels;
  };
  EXPECT_EQ(drawnLevels(), (std::vector<int>{0, 1, 2}));  // every variant starts drawn
  renderFrame();
  renderFrame();
  EXPECT_EQ(drawnLevels(), (std::vector<int>{0}));
  // 20000 away from the pine (7000, 8200): level 1; 40000: level 2.
  gGameViewPort.camera.y = 8200.0f - 20000.0f;
  gGameViewPort.camera.x = 7000.0f;
  renderFrame();
  renderFrame();
  EXPECT_EQ(drawnLevels(), (std::vector<int>{1}));
  gGameViewPort.camera.y = 8200.0f - 40000.0f;
  renderFrame();
  renderFrame();
  EXPECT_EQ(drawnLevels(), (std::vector<int>{2}));
  gGameViewPort.camera.y = 4000.0f;
  renderFrame();
  renderFrame();
  EXPECT_EQ(drawnLevels(), (std::vector<int>{0}));
}

}  // namespace
