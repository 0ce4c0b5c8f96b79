// The sample venues loaded as the race start loads them and drawn through the render entry and the
// OpenGL back end (headless on Mesa): the lodge, the pine and the billboard in front of the backdrop's
// mountains, and Lumber Run's starry sky, read back and kept as PNGs under the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"
#include "engine/scene/world.h"
#include "game/world/checkpoints.h"
#include "game/world/collision_grid.h"
#include "game/world/data_archives.h"
#include "game/shell/engine_setup.h"
#include "game/world/frustum.h"
#include "game/world/level_catalogue.h"
#include "game/world/level_load.h"
#include "game/world/level_objects.h"
#include "game/world/level_resources.h"
#include "game/world/lod.h"
#include "game/world/scenery.h"
#include "game/world/shape_table.h"
#include "game/world/terrain.h"
#include "game/world/texture_loader.h"
#include "tests/game/support/render_fixture.h"

namespace {

using world_testing::drawnIn;
using world_testing::Rgb;

constexpr int kVenueWidth = world_testing::kRenderWidth;
constexpr int kVenueHeight = world_testing::kRenderHeight;

Rgb at(const std::vector<uint8_t>& image, int x, int y) { return world_testing::pixelAt(image, x, y); }
bool same(Rgb a, Rgb b) { return world_testing::sameColour(a, b); }

class VenueRender : public world_testing::RenderFixture {
 protected:
  // The race start's venue steps on a 640 x 480 main view port, camera at (x, y, z) looking along +y.
  void loadVenue(float x, float y, float z, const char* venue = "Bear Junction") {
    mountSampleDataInScratch();
    loadCommonAssets();
    LoadCommonShapes();
    ASSERT_EQ(gErrorCode, 0);
    scanLevelFolder();
    buildLevelTable();
    std::snprintf(gLevelFolderPath, sizeof gLevelFolderPath, "LEVELS\\%s", venue);
    gFirstLevelTextureId = 100;
    createGameWorld();
    gGameWorld.ambientPercent = 100;
    gGameWorld.mapType = kWorldMap2D;
    gGameWorld.mapBlockSize = 2048;
    gGameViewPort.width = kVenueWidth;
    gGameViewPort.height = kVenueHeight;
    gGameViewPort.rowBytes = kVenueWidth * 2;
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
    return world_testing::readWindow();
  }
};

TEST_F(VenueRender, LevelObjectsAndBackdropThroughOpenGL) {
  loadVenue(8192.0f, 4000.0f, 900.0f);
  if (HasFatalFailure()) return;
  const int callsBefore = gVisibleInstanceCalls;
  const std::vector<uint8_t> image = renderFrame();
  EXPECT_TRUE(world_testing::writePng(world_testing::screenshotFolder() + "/venue_bear_junction.png", image));
  EXPECT_GT(gVisibleInstanceCalls, callsBefore);

  // The venue's level info sets the clear colour.
  const Rgb clear{120, 150, 200};
  // The top rows hold nothing but the clear colour: the mountains stay below them.
  EXPECT_EQ(drawnIn(image, clear, 0, 0, kVenueWidth - 1, 100), 0);
  // The backdrop's mountains: a band across the whole width just above the horizon (foot at the
  // camera height + 500 at 30000: row 235; peaks 2500 to 4000 higher: rows 150 to 190).
  for (int x : {20, 160, 480, 620}) EXPECT_FALSE(same(at(image, x, 215), clear)) << x;
  // The lodge at (8192, 9500), 5500 ahead: columns 285 to 355, rows 201 to 271.
  EXPECT_GT(drawnIn(image, clear, 300, 235, 340, 260), 900);
  // The pine at (6150, 8300), 4300 ahead: column 320 - 2042 x 320 / 4300 = 168.
  const Rgb pine = at(image, 168, 225);
  EXPECT_GT(pine.g, pine.r) << pine.r << "," << pine.g << "," << pine.b;
  // The billboard at (9400, 8000): column 320 + 1208 x 320 / 4000 = 417, its board rows 209 to 240.
  EXPECT_GT(drawnIn(image, clear, 405, 215, 430, 235), 300);
}

// Lumber Run's night sky: behind its ridges the backdrop shows the venue's sky pictures, stars on a
// dark blue, all the way round.
TEST_F(VenueRender, LumberRunsSkyShowsStarsAllRound) {
  loadVenue(8192.0f, 8192.0f, 900.0f, "Lumber Run");
  if (HasFatalFailure()) return;
  for (const uint16_t heading : {0, 16384, 32768, 49152}) {
    SCOPED_TRACE(heading);
    gGameViewPort.camera.angles[0] = heading;
    const std::vector<uint8_t> image = renderFrame();
    if (heading == 0) {
      EXPECT_TRUE(world_testing::writePng(world_testing::screenshotFolder() + "/venue_lumber_run_sky.png", image));
    }
    // Above the ridges (rows 0 to 150): a night blue, and stars (near-white pixels) spread over it.
    int stars = 0, dark = 0;
    for (int y = 0; y < 150; ++y) {
      for (int x = 0; x < kVenueWidth; ++x) {
        const Rgb p = at(image, x, y);
        if (p.r > 150 && p.g > 150 && p.b > 150) ++stars;
        if (p.r < 60 && p.g < 60 && p.b < 100 && p.b > p.r) ++dark;
      }
    }
    EXPECT_GT(stars, 40) << "star pixels";
    EXPECT_GT(dark, 150 * kVenueWidth * 9 / 10) << "night-blue pixels";
  }
}

TEST_F(VenueRender, LevelOfDetailSwitchesAsTheCameraMovesAway) {
  loadVenue(8192.0f, 4000.0f, 900.0f);
  if (HasFatalFailure()) return;
  auto drawnLevels = [] {
    std::vector<int> levels;
    for (LevelObject* o = gLevelObjects; o != nullptr; o = o->next) {
      if (o->lodLevel != -1 && (o->instance.flags & kInstanceActive) != 0) levels.push_back(o->lodLevel);
    }
    std::sort(levels.begin(), levels.end());
    return levels;
  };
  EXPECT_EQ(drawnLevels(), (std::vector<int>{0, 1, 2}));  // every variant starts drawn
  renderFrame();
  renderFrame();
  EXPECT_EQ(drawnLevels(), (std::vector<int>{0}));
  // 20000 away from the pine (6150, 8300): level 1; 40000: level 2.
  gGameViewPort.camera.y = 8300.0f - 20000.0f;
  gGameViewPort.camera.x = 6150.0f;
  renderFrame();
  renderFrame();
  EXPECT_EQ(drawnLevels(), (std::vector<int>{1}));
  gGameViewPort.camera.y = 8300.0f - 40000.0f;
  renderFrame();
  renderFrame();
  EXPECT_EQ(drawnLevels(), (std::vector<int>{2}));
  gGameViewPort.camera.y = 4000.0f;
  renderFrame();
  renderFrame();
  EXPECT_EQ(drawnLevels(), (std::vector<int>{0}));
}

// The race start's content steps after the venue: level resources, scenery, checkpoint gates; then
// a frame of the course from south of the first gate. The firs west of the course and the first gate's
// posts are drawn where there was only snow and sky before.
TEST_F(VenueRender, GatesAndSceneryThroughOpenGL) {
  const float ground = terrainHeightAt(8192.0f, 3000.0f);
  loadVenue(8192.0f, 3000.0f, ground + 250.0f);
  if (HasFatalFailure()) return;
  const std::vector<uint8_t> before = renderFrame();
  ASSERT_TRUE(setUpLevelResources());
  gSceneryObjects->load("");
  gSceneryObjects->loadGPS("GPS");
  auto* gates = new CheckPointList(40);
  ASSERT_TRUE(gates->loadFile());
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gates->getCount(), 8);
  EXPECT_EQ(gSceneryObjects->objectCount(), 30);
  gViewFrustum.setFromCamera(gGameViewPort);
  updateSceneryObjects();
  updateSceneryObjects();
  const std::vector<uint8_t> image = renderFrame();
  EXPECT_TRUE(world_testing::writePng(world_testing::screenshotFolder() + "/venue_gates_scenery.png", image));
  auto changed = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) n += !same(at(before, x, y), at(image, x, y));
    }
    return n;
  };
  // The first gate's west post at (6550, 5800), 2800 ahead: column 320 - 1642 x 320 / 2800 = 132,
  // standing up from below the horizon (its foot 470 below the camera: row 294).
  EXPECT_GT(changed(126, 200, 138, 300), 20);
  // The firs west of the course (x 6000 to 6150, up to y 5950): columns 20 to 120.
  EXPECT_GT(changed(0, 100, 200, 300), 500);
  delete gates;
  releaseLevelResources();
}

}  // namespace

