// The common assets and the sample venue under the software renderer (kind 1, its real back end):
// every texture, sprite and shape is defined without an error, and a frame of the venue draws its
// textured terrain into a 16-bit memory image, kept as a PNG under the build folder.
#include <gtest/gtest.h>

#include <cstring>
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
#include "tests/game/support/world_fixture.h"
#include "tests/support/gl_frame.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

class VenueSoftRender : public world_testing::WorldFixture {
 protected:
  int16_t rendererKind() const override { return qv_kRendererSoftware; }
  bool realBackEnd() const override { return true; }
  void SetUp() override {
    WorldFixture::SetUp();
    if (HasFatalFailure()) return;
    qv_InitColorPort(&colorPort_);
    colorPort_.depth = 16;
    colorPort_.redMask = 0xF800;
    colorPort_.greenMask = 0x07E0;
    colorPort_.blueMask = 0x001F;
    ASSERT_TRUE(qv_NewColorPort(&colorPort_));
    qv_SetColorPort(&colorPort_);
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
  std::vector<uint16_t> image_ = std::vector<uint16_t>(static_cast<size_t>(kWidth) * kHeight, 0);
};

TEST_F(VenueSoftRender, CommonAssetsAndTheVenueLoadAndDraw) {
  loadSampleVenueForRace();
  if (HasFatalFailure()) return;
  gGameWorld.ambientPercent = 100;
  gGameViewPort.width = kWidth;
  gGameViewPort.height = kHeight;
  gGameViewPort.rowBytes = kWidth * 2;
  gGameViewPort.imageBuffer = image_.data();
  gGameViewPort.camera.x = 8192.0f;
  gGameViewPort.camera.y = 4000.0f;
  gGameViewPort.camera.z = 900.0f;
  gGameViewPort.backColor[0] = 20;
  gGameViewPort.backColor[1] = 30;
  gGameViewPort.backColor[2] = 60;
  qv_NewViewPort(&gGameViewPort);
  ASSERT_EQ(gErrorCode, 0);
  gGameWorld.backDrop = gBackdrop;
  gGameWorld.backDropOn = gBackdropDrawFlag;
  gVisibleInstances.items = gVisShapesTab;
  gVisibleInstances.capacity = qv_AppPrefs.maxVisShapes;
  qv_ResetCollector(&gVisibleInstances, qv_MaxViewPortOrCollisionShapeOverflow);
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
  uint16_t previous = image_[static_cast<size_t>(400) * kWidth];
  for (size_t i = 0; i < image_.size(); ++i) {
    const uint16_t p = image_[i];
    rgba[4 * i] = static_cast<uint8_t>((p >> 11) << 3);
    rgba[4 * i + 1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
    rgba[4 * i + 2] = static_cast<uint8_t>((p & 31) << 3);
    rgba[4 * i + 3] = 255;
    if (i >= static_cast<size_t>(300) * kWidth && p != previous) ++distinct;
    previous = p;
  }
  EXPECT_GT(distinct, 100);
  const std::filesystem::path folder = std::filesystem::path(world_testing::sampleRoot()).parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(test_support::writeRgbaPng((folder / "venue_bear_junction_soft.png").string(), rgba, kWidth, kHeight));
}

// Every sprite of the sample data (the common sprites, the pictures and the venue's) blits under
// kind 1 through the dispatch without an error, as overlays draw them, at scale 1 and turned.
TEST_F(VenueSoftRender, EverySampleSpriteBlitsUnderKindOne) {
  loadSampleVenueForRace();
  if (HasFatalFailure()) return;
  LoadCommonPictures(false);
  ASSERT_EQ(gErrorCode, 0);
  qv_SoftBlitTarget target{image_.data(), kWidth * 2, kWidth, kHeight, {0, 0, kWidth, kHeight}};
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

}  // namespace
