// The sample venue's terrain drawn alone through the render entry and the OpenGL back end (headless on
// Mesa): for several cameras the boundary between sky (the clear colour) and ground in every sampled
// column lies where a ray cast through the height field from the same camera puts it. The frames are
// kept as PNGs under the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/math_tables.h"
#include "engine/base/prefs.h"
#include "engine/scene/instance.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/shape.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"
#include "engine/scene/world.h"
#include "game/world/data_archives.h"
#include "game/shell/engine_setup.h"
#include "game/world/frustum.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/level_load.h"
#include "game/world/terrain.h"
#include "game/world/texture_loader.h"
#include "tests/game/support/render_fixture.h"
#include "tools/samplegen/bear_junction_terrain.h"

namespace {

namespace bj = samplegen::bear_junction;

constexpr int kWidth = world_testing::kRenderWidth;
constexpr int kHeight = world_testing::kRenderHeight;
constexpr uint8_t kSky[3] = {20, 30, 60};

bool isSky(const std::vector<uint8_t>& image, int x, int y) {
  const uint8_t* p = &image[(static_cast<size_t>(y) * kWidth + x) * 4];
  for (int i = 0; i < 3; ++i) {
    if (std::abs(p[i] - kSky[i]) > 6) return false;
  }
  return true;
}

// A camera: position and the engine's three 16-bit angles (heading, pitch, roll).
struct Camera {
  const char* name;
  float x, y, z;
  uint16_t heading, pitch;
};

class TerrainRender : public world_testing::RenderFixture {
 protected:
  // Only the venue's terrain: the common materials, the venue archive, the terrain generator.
  void loadTerrain() {
    mountSampleData();
    loadCommonAssets();
    scanLevelFolder();
    buildLevelTable();
    std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
    gFirstLevelTextureId = 200;  // above the common sprites (ids up to 170)
    gHighestLevelTextureId = 200;
    createGameWorld();
    gGameViewPort.width = kWidth;
    gGameViewPort.height = kHeight;
    gGameViewPort.rowBytes = kWidth * 2;
    gGameViewPort.hither = 10.0f;
    gGameViewPort.yon = 100000.0f;
    for (int i = 0; i < 3; ++i) gGameViewPort.backColor[i] = kSky[i];
    qv_NewViewPort(&gGameViewPort);
    ASSERT_EQ(gErrorCode, 0);
    ASSERT_TRUE(OpenLevelArchive());
    InitTerrainGenerator();
    ASSERT_EQ(gErrorCode, 0);
    gViewFrustum.init(gGameViewPort);
    gVisibleInstances.items = gVisShapesTab;
    gVisibleInstances.capacity = qv_AppPrefs.maxVisShapes;
    qv_ResetCollector(&gVisibleInstances, qv_MaxViewPortOrCollisionShapeOverflow);
  }

  std::vector<uint8_t> render(const Camera& camera) {
    gGameViewPort.camera.x = camera.x;
    gGameViewPort.camera.y = camera.y;
    gGameViewPort.camera.z = camera.z;
    gGameViewPort.camera.angles[0] = camera.heading;
    gGameViewPort.camera.angles[1] = camera.pitch;
    gGameViewPort.camera.angles[2] = 0;
    gViewFrustum.setFromCamera(gGameViewPort);
    qv_RenderViewPort(&gGameViewPort);
    EXPECT_EQ(gErrorCode, 0);
    return world_testing::readWindow();
  }

  // Whether the ray through the centre of pixel (sx, sy) meets the ground: the camera transform of the
  // pipeline undone, then a march along the ray against the height field up to the far clip.
  static bool rayHitsGround(const Camera& camera, int sx, int sy) {
    const qv_Angle half = static_cast<qv_Angle>(gGameViewPort.fieldOfView / 2);
    const double scale = (kWidth / 2) * qv_Cos(half) / qv_Sin(half);
    const double w = (sx + 0.5 - kWidth / 2) / scale, h = (kHeight / 2 - (sy + 0.5)) / scale;
    const double a1 = -camera.heading * 6.283185307179586 / 65536.0;
    const double a2 = -static_cast<int16_t>(camera.pitch) * 6.283185307179586 / 65536.0;
    const double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
    // (W, D, H) = (w, 1, h): S = D c2 + U s2, Z = U c2 - D s2, X = R c1 + S s1, Y = S c1 - R s1.
    const double s = c2 + h * s2, dz = h * c2 - s2;
    const double dx = w * c1 + s * s1, dy = s * c1 - w * s1;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    for (double t = 10.0; t < 100000.0; t += t < 2000.0 ? 4.0 : 16.0) {
      const double x = camera.x + dx / length * t, y = camera.y + dy / length * t, z = camera.z + dz / length * t;
      if (x < 0 || y < 0 || x > 16384 || y > 16384) {
        // Outside the grid there is no ground; a ray leaving it upward never comes back.
        if (dz >= 0) return false;
        continue;
      }
      if (z <= terrainHeightAt(static_cast<float>(x), static_cast<float>(y))) return true;
    }
    return false;
  }

  // The first row from the top that shows ground in column x (kHeight when none).
  static int renderedSplit(const std::vector<uint8_t>& image, int x) {
    for (int y = 0; y < kHeight; ++y) {
      if (!isSky(image, x, y)) return y;
    }
    return kHeight;
  }
  static int expectedSplit(const Camera& camera, int x) {
    int y = 0;
    while (y < kHeight && !rayHitsGround(camera, x, y)) y += 8;
    if (y == 0) return 0;
    int row = std::max(0, y - 8);
    while (row < std::min(y, kHeight) && !rayHitsGround(camera, x, row)) ++row;
    return row;
  }

  // The top of the ground in every column as the frame's own mesh puts it: every front-facing triangle
  // of the generated terrain shape projected with the pipeline's camera transform, and per column the
  // highest point where the column's centre line meets one.
  static std::vector<float> meshSplit(const Camera& camera) {
    std::vector<float> top(kWidth, static_cast<float>(kHeight));
    const qv_Shape* shape = nullptr;
    for (int32_t i = 0; i < gVisibleInstances.count; ++i) {
      const qv_Shape* s = gVisibleInstances.items[i].shape;
      if (s != nullptr && reinterpret_cast<const uint8_t*>(s->dots) == gLevelHeightGen.workBuffer) shape = s;
    }
    EXPECT_NE(shape, nullptr) << "no terrain shape was generated";
    if (shape == nullptr) return top;
    const qv_Angle half = static_cast<qv_Angle>(gGameViewPort.fieldOfView / 2);
    const double scale = (kWidth / 2) * qv_Cos(half) / qv_Sin(half);
    const double a1 = -camera.heading * 6.283185307179586 / 65536.0;
    const double a2 = -static_cast<int16_t>(camera.pitch) * 6.283185307179586 / 65536.0;
    const double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
    struct Screen {
      double x, y, depth;
    };
    auto project = [&](const qv_Dot& d) {
      const double X = d.x - camera.x, Y = d.y - camera.y, Z = d.z - camera.z;
      const double S = Y * c1 + X * s1, R = X * c1 - Y * s1;
      const double U = Z * c2 + S * s2, D = S * c2 - Z * s2;
      return Screen{kWidth / 2 + scale * R / D, kHeight / 2 - scale * U / D, D};
    };
    for (int32_t t = 0; t < shape->primCount; ++t) {
      const qv_Prim* p = shape->prims + t * 16;
      const Screen a = project(shape->dots[p[12]]), b = project(shape->dots[p[13]]), c = project(shape->dots[p[14]]);
      if (a.depth < 10.0 || b.depth < 10.0 || c.depth < 10.0) continue;
      const double area = (c.y - b.y) * (a.x - b.x) - (a.y - b.y) * (c.x - b.x);
      if (!(area > 0.0)) continue;  // culled, or a patch with no area
      const Screen v[3] = {a, b, c};
      const double x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
      for (int col = std::max(0, static_cast<int>(std::ceil(x0 - 0.5))); col < kWidth && col + 0.5 <= x1; ++col) {
        const double x = col + 0.5;
        for (int e = 0; e < 3; ++e) {
          const Screen& p0 = v[e];
          const Screen& p1 = v[(e + 1) % 3];
          if ((p0.x - x) * (p1.x - x) > 0.0 || p0.x == p1.x) continue;
          const double y = p0.y + (p1.y - p0.y) * (x - p0.x) / (p1.x - p0.x);
          top[col] = std::min(top[col], static_cast<float>(std::max(0.0, y)));
        }
      }
    }
    return top;
  }
};

TEST_F(TerrainRender, SkyAndGroundSplitWhereTheCameraSays) {
  loadTerrain();
  if (HasFatalFailure()) return;
  const Camera cameras[] = {
      {"along_the_track", 8192.0f, 1500.0f, 700.0f, 0, 0},
      {"down_the_slope", 1500.0f, 4000.0f, 3200.0f, 49152, 65536 - 1600},  // heading -90 degrees: along +x
      {"over_the_ridge", 15000.0f, 15000.0f, 4500.0f, 24576, 65536 - 2500},
      {"low_at_the_edge", 300.0f, 300.0f, bj::groundHeight(300.0f, 300.0f) + 300.0f, 57344, 0},
  };
  const std::string folder = world_testing::screenshotFolder();
  for (const Camera& camera : cameras) {
    SCOPED_TRACE(camera.name);
    const std::vector<uint8_t> image = render(camera);
    EXPECT_TRUE(world_testing::writePng(folder + "/terrain_" + camera.name + ".png", image));
    const std::vector<float> mesh = meshSplit(camera);
    int columns = 0, onMesh = 0, meshWorst = 0, onGround = 0, groundWorst = 0, sky = 0, ground = 0;
    for (int x = 2; x < kWidth; x += 8) {
      const int got = renderedSplit(image, x);
      // The frame's own triangles: the first pixel row whose centre lies at or below their top.
      const int fromMesh = std::min(kHeight, static_cast<int>(std::ceil(mesh[x] - 0.5f)));
      const int fromField = expectedSplit(camera, x);
      ++columns;
      onMesh += std::abs(fromMesh - got) <= 1 ? 1 : 0;
      meshWorst = std::max(meshWorst, std::abs(fromMesh - got));
      onGround += std::abs(fromField - got) <= 6 ? 1 : 0;
      groundWorst = std::max(groundWorst, std::abs(fromField - got));
      sky += fromField;
      ground += kHeight - fromField;
    }
    RecordProperty(std::string(camera.name) + "_mesh", std::to_string(onMesh) + "/" + std::to_string(columns) +
                                                        " within 1, worst " + std::to_string(meshWorst));
    RecordProperty(std::string(camera.name) + "_field", std::to_string(onGround) + "/" + std::to_string(columns) +
                                                         " within 6, worst " + std::to_string(groundWorst));
    // Where the camera puts the frame's triangles, to a pixel.
    EXPECT_GE(onMesh, columns * 97 / 100) << "worst " << meshWorst;
    EXPECT_LE(meshWorst, 3);
    // Where it puts the ground itself, within what the level of detail leaves out (a few pixels).
    EXPECT_GE(onGround, columns * 9 / 10) << "worst " << groundWorst;
    EXPECT_LE(groundWorst, 12);
    // Every view shows both: the split is not at an edge of the picture everywhere.
    EXPECT_GT(sky, 0);
    EXPECT_GT(ground, 0);
  }
}

}  // namespace
