// The common assets and the sample venue under the software renderer (kind 1, its real back end):
// every texture, sprite and shape is defined without an error, and a frame of the venue draws its
// textured terrain into a 16-bit memory image, kept as a PNG under the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <filesystem>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"
#include "engine/scene/world.h"
#include "engine/system/engine_start.h"
#include "game/world/data_archives.h"
#include "game/world/level_objects.h"
#include "engine/soft/soft_color_port.h"
#include "game/shell/engine_setup.h"
#include "game/world/frustum.h"
#include "game/world/level_catalogue.h"
#include "game/world/level_load.h"
#include "game/world/picture_loader.h"
#include "engine/soft/soft_blit.h"
#include "engine/data/texture_dispatch.h"
#include "game/world/shape_table.h"
#include "game/world/texture_loader.h"
#include "tests/game/support/render_fixture.h"
#include "tests/game/support/world_fixture.h"
#include "engine/data/material_table.h"
#include "engine/scene/pipeline.h"
#include "tests/support/gl_frame.h"

namespace {

constexpr int kSoftWidth = 640, kSoftHeight = 480;

// The main view port over the loaded venue, 640 x 480 from the course's start looking along it, drawing
// into `image` (null: the OpenGL window), with the backdrop and the visible-instance collector.
void setUpMainView(uint16_t* image) {
  gGameWorld.ambientPercent = 100;
  if (gGameViewPort.state == kViewPortCreated) qv_ReleaseViewPort(&gGameViewPort);
  gGameViewPort.width = kSoftWidth;
  gGameViewPort.height = kSoftHeight;
  gGameViewPort.rowBytes = kSoftWidth * 2;
  gGameViewPort.imageBuffer = image;
  gGameViewPort.camera.x = 8192.0f;
  gGameViewPort.camera.y = 4000.0f;
  gGameViewPort.camera.z = 900.0f;
  gGameViewPort.backColor[0] = 20;
  gGameViewPort.backColor[1] = 30;
  gGameViewPort.backColor[2] = 60;
  qv_NewViewPort(&gGameViewPort);
  gGameWorld.backDrop = gBackdrop;
  gGameWorld.backDropOn = gBackdropDrawFlag;
  gVisibleInstances.items = gVisShapesTab;
  gVisibleInstances.capacity = qv_AppPrefs.maxVisShapes;
  qv_ResetCollector(&gVisibleInstances, qv_MaxViewPortOrCollisionShapeOverflow);
}

// A created, current 16-bit 5:6:5 colour port.
bool newPort565(qv_ColorPort* port) {
  qv_InitColorPort(port);
  port->depth = 16;
  port->redMask = 0xF800;
  port->greenMask = 0x07E0;
  port->blueMask = 0x001F;
  if (!qv_NewColorPort(port)) return false;
  qv_SetColorPort(port);
  return true;
}

class VenueSoftRender : public world_testing::WorldFixture {
 protected:
  int16_t rendererKind() const override { return qv_kRendererSoftware; }
  bool realBackEnd() const override { return true; }
  void SetUp() override {
    WorldFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(newPort565(&colorPort_));
  }
  void TearDown() override {
    qv_ClearError();
    gVisibleInstances.items = nullptr;
    gVisibleInstances.capacity = 0;
    if (gGameViewPort.state == kViewPortCreated) qv_ReleaseViewPort(&gGameViewPort);
    qv_ClearError();
    if (colorPort_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&colorPort_);
    qv_ClearError();
    WorldFixture::TearDown();
  }
  qv_ColorPort colorPort_{};
  std::vector<uint16_t> image_ = std::vector<uint16_t>(static_cast<size_t>(kSoftWidth) * kSoftHeight, 0);
};

TEST_F(VenueSoftRender, CommonAssetsAndTheVenueLoadAndDraw) {
  loadSampleVenueForRace();
  if (HasFatalFailure()) return;
  setUpMainView(image_.data());
  ASSERT_EQ(gErrorCode, 0);
  int32_t textures = 0;
  for (int32_t id = 0; id < qv_GetTextureCount(); ++id) {
    if (gTextureTab[id].inUse == 0) continue;
    ++textures;
    EXPECT_NE(gTextureTab[id].bitmap[gTextureTab[id].sizeClass], nullptr) << id;
  }
  EXPECT_GT(textures, 10);
  gViewFrustum.setFromCamera(gGameViewPort);
  qv_RenderViewPort(&gGameViewPort);
  ASSERT_EQ(gErrorCode, 0);
  // The lower half (the snow in front of the camera) is drawn and not one flat colour.
  std::vector<uint8_t> rgba(image_.size() * 4);
  int32_t distinct = 0;
  uint16_t previous = image_[static_cast<size_t>(400) * kSoftWidth];
  for (size_t i = 0; i < image_.size(); ++i) {
    const uint16_t p = image_[i];
    rgba[4 * i] = static_cast<uint8_t>((p >> 11) << 3);
    rgba[4 * i + 1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
    rgba[4 * i + 2] = static_cast<uint8_t>((p & 31) << 3);
    rgba[4 * i + 3] = 255;
    if (i >= static_cast<size_t>(300) * kSoftWidth && p != previous) ++distinct;
    previous = p;
  }
  EXPECT_GT(distinct, 100);
  const std::filesystem::path folder = std::filesystem::path(world_testing::sampleRoot()).parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(test_support::writeRgbaPng((folder / "venue_bear_junction_soft.png").string(), rgba, kSoftWidth, kSoftHeight));
}

// Every sprite of the sample data (the common sprites, the pictures and the venue's) blits under
// kind 1 through the dispatch without an error, as overlays draw them, at scale 1 and turned.
TEST_F(VenueSoftRender, EverySampleSpriteBlitsUnderKindOne) {
  loadSampleVenueForRace();
  if (HasFatalFailure()) return;
  LoadCommonPictures(false);
  ASSERT_EQ(gErrorCode, 0);
  qv_SoftBlitTarget target{image_.data(), kSoftWidth * 2, kSoftWidth, kSoftHeight, {0, 0, kSoftWidth, kSoftHeight}};
  int32_t sprites = 0;
  for (int32_t id = 0; id < qv_GetTextureCount(); ++id) {
    const qv_TextureSlot& slot = gTextureTab[id];
    if (slot.inUse == 0 || slot.sprite == 0) continue;
    ++sprites;
    const float w = slot.width, h = slot.height;
    const float straight[8] = {10, 10, 10 + w, 10, 10, 10 + h, 10 + w, 10 + h};
    const float turned[8] = {300, 20, 300 + 0.8f * w, 20 + 0.6f * w, 300 - 0.6f * h, 20 + 0.8f * h, 0, 0};
    for (const float* corners : {straight, turned}) {
      EXPECT_TRUE(qv_BlitSpriteTexture(static_cast<int16_t>(id), &target, 1.0f, 0, static_cast<int32_t>(0xC0808080u),
                                       corners))
          << slot.name << " (" << id << "): error " << gErrorCode << ", depth " << int{slot.depth} << ", mode "
          << slot.mode;
      qv_ClearError();
    }
  }
  EXPECT_GT(sprites, 20);
  UnloadCommonPictures();
}

// The venue's frame under both renderers, mip-mapping off in both: OpenGL on its headless window,
// then the software renderer with a fresh engine. Each draws the frame as is and as a coverage map
// (every material a flat colour of its own, unlit; sprites keep their textures).
class VenueParity : public world_testing::RenderFixture {
 protected:
  int16_t rendererKind() const override { return kind_; }
  void SetUp() override {
    if (kind_ == qv_kRendererOpenGL) {
      RenderFixture::SetUp();
      return;
    }
    WorldFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(newPort565(&colorPort_));
  }
  void TearDown() override {
    gVisibleInstances.items = nullptr;
    gVisibleInstances.capacity = 0;
    RenderFixture::TearDown();
  }

  struct Frame {
    std::vector<uint16_t> pixels;  // 5:6:5
    uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kSoftWidth + x]; }
  };

  // The frame as is and the coverage map, under the fixture's current kind.
  void draw(Frame* asIs, Frame* map) {
    loadSampleVenueForRace();
    if (HasFatalFailure()) return;
    setUpMainView(kind_ == qv_kRendererSoftware ? image_.data() : nullptr);
    ASSERT_EQ(gErrorCode, 0);
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        const uint8_t black[4] = {0, 0, 0, 255};
        for (int32_t m = 0; m <= gHighestMaterialID; ++m) {
          if (gMaterialTab[m].inUse == 0) continue;
          const int16_t t = gMaterialTab[m].texture;
          const bool sprite = t >= 0 && gTextureTab[t].inUse != 0 && gTextureTab[t].sprite != 0;
          uint8_t e[4] = {0, 0, 0, 255};
          const int32_t k = m + 1;
          const int32_t r5 = k & 31, g6 = ((k >> 5) & 31) | 32, b5 = (k * 7 + 3) & 31;
          e[0] = static_cast<uint8_t>((r5 << 3) | (r5 >> 2));
          e[1] = static_cast<uint8_t>((g6 << 2) | (g6 >> 4));
          e[2] = static_cast<uint8_t>((b5 << 3) | (b5 >> 2));
          qv_DefineMaterial(m, sprite ? t : static_cast<int16_t>(-1), e, black, black, black, "map");
        }
        ASSERT_EQ(gErrorCode, 0);
      }
      qv_ResetCollector(&gVisibleInstances, qv_MaxViewPortOrCollisionShapeOverflow);
      gViewFrustum.setFromCamera(gGameViewPort);
      qv_RenderViewPort(&gGameViewPort);
      ASSERT_EQ(gErrorCode, 0);
      Frame& f = pass == 0 ? *asIs : *map;
      if (kind_ == qv_kRendererSoftware) {
        f.pixels = image_;
      } else {
        const std::vector<uint8_t> rgba = world_testing::readWindow();
        f.pixels.resize(static_cast<size_t>(kSoftWidth) * kSoftHeight);
        for (size_t i = 0; i < f.pixels.size(); ++i) {
          const uint8_t* p = &rgba[4 * i];
          f.pixels[i] = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
        }
      }
    }
  }

  std::pair<int64_t, int64_t> compareWithOpenGL();

  int16_t kind_ = qv_kRendererOpenGL;
  std::vector<uint16_t> image_ = std::vector<uint16_t>(static_cast<size_t>(kSoftWidth) * kSoftHeight, 0);
};

void keepFrame(const std::string& name, const std::vector<uint16_t>& pixels) {
  std::vector<uint8_t> rgba(pixels.size() * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint16_t p = pixels[i];
    rgba[4 * i] = static_cast<uint8_t>((p >> 11) << 3);
    rgba[4 * i + 1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
    rgba[4 * i + 2] = static_cast<uint8_t>((p & 31) << 3);
    rgba[4 * i + 3] = 255;
  }
  const std::filesystem::path folder = std::filesystem::path(world_testing::sampleRoot()).parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  test_support::writeRgbaPng((folder / name).string(), rgba, kSoftWidth, kSoftHeight);
}

// Both frames and maps, kept as screenshots/venue_parity_*.png; the coverage maps differ only in the
// band along material boundaries, two pixels wide (of either map: slivers thinner than a pixel show
// in one only, and where a wall stands in the ground the sorted span lists decide once per overlap
// where the line buffer of the depth test decides per pixel). The interior blocks' agreement is
// returned as (blocks, within 2 levels).
std::pair<int64_t, int64_t> VenueParity::compareWithOpenGL() {
  Frame gl, glMap;
  draw(&gl, &glMap);
  if (HasFatalFailure()) return {0, 0};
  TearDown();
  kind_ = qv_kRendererSoftware;
  SetUp();
  if (HasFatalFailure()) return {0, 0};
  Frame soft, softMap;
  draw(&soft, &softMap);
  if (HasFatalFailure()) return {0, 0};
  keepFrame("venue_parity_gl.png", gl.pixels);
  keepFrame("venue_parity_soft.png", soft.pixels);
  keepFrame("venue_parity_map_gl.png", glMap.pixels);
  keepFrame("venue_parity_map_soft.png", softMap.pixels);

  // A pixel within `reach` of a boundary of a map: a neighbour that near holds another value.
  const auto near = [](const Frame& m, int x, int y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy) {
      for (int dx = -reach; dx <= reach; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < kSoftWidth && ny < kSoftHeight && m.at(nx, ny) != m.at(x, y)) return true;
      }
    }
    return false;
  };
  const auto boundary = [&near](const Frame& m, int x, int y) { return near(m, x, y, 1); };
  int64_t differing = 0, offBoundary = 0;
  std::string where;
  for (int y = 0; y < kSoftHeight; ++y) {
    for (int x = 0; x < kSoftWidth; ++x) {
      if (softMap.at(x, y) == glMap.at(x, y)) continue;
      ++differing;
      if (near(glMap, x, y, 2) || near(softMap, x, y, 2)) continue;
      if (++offBoundary <= 8) where += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    }
  }
  EXPECT_EQ(offBoundary, 0) << differing << " differ; off the boundary band: " << where;
  // Interior 4 x 4 blocks (one material over every pixel's 3 x 3 neighbourhood in both maps): the
  // means of each channel within 2 levels in at least 90 % of them.
  const auto channel = [](uint16_t p, int c) { return c == 0 ? p >> 11 : (c == 1 ? (p >> 5) & 63 : p & 31); };
  int64_t blocks = 0, within = 0;
  for (int by = 1; by + 4 < kSoftHeight; by += 4) {
    for (int bx = 1; bx + 4 < kSoftWidth; bx += 4) {
      bool interior = true;
      int sum[2][3] = {};
      for (int y = by; y < by + 4 && interior; ++y) {
        for (int x = bx; x < bx + 4 && interior; ++x) {
          interior = !boundary(softMap, x, y) && !boundary(glMap, x, y) && softMap.at(x, y) == glMap.at(x, y);
          for (int c = 0; c < 3; ++c) {
            sum[0][c] += channel(soft.at(x, y), c);
            sum[1][c] += channel(gl.at(x, y), c);
          }
        }
      }
      if (!interior) continue;
      ++blocks;
      int worst = 0;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(sum[0][c] - sum[1][c]));
      if ((worst + 8) / 16 <= 2) ++within;
    }
  }
  RecordProperty("blocks", std::to_string(blocks));
  RecordProperty("blocksWithin2", std::to_string(within));
  return {blocks, within};
}

TEST_F(VenueParity, CoverageMapsAgreeWithOpenGL) { compareWithOpenGL(); }

// Inside the material areas the two frames agree too: the terrain's texture coordinates reach the
// software renderer through the primitive words as OpenGL's reach it through the dots.
TEST_F(VenueParity, InteriorBlocksAgreeWithOpenGL) {
  const auto [blocks, within] = compareWithOpenGL();
  EXPECT_GT(blocks, 2000);
  EXPECT_GE(within * 10, blocks * 9) << within << " of " << blocks << " interior blocks within 2 levels";
}

}  // namespace
