// The sample rider posed and drawn through the render entry and the OpenGL back end, read back and
// written as a PNG beside the test's scratch files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/quit.h"
#include "engine/scene/anim_instance.h"
#include "engine/scene/lmanim_loader.h"
#include "platform/paths.h"
#include "tests/engine/support/ogl_scene.h"
#include "tests/support/test_paths.h"

namespace ogl_testing {
namespace {

class AnimRenderTest : public OpenGLSceneTest {
 protected:
  void adjustPrefs() override {
    OpenGLSceneTest::adjustPrefs();
    qv_AppPrefs.maxMaterials = 256;
    qv_AppPrefs.maxShapeDots = 30000;  // the game's limits
    qv_AppPrefs.maxShapePrims = 10000;
  }
  void SetUp() override {
    OpenGLSceneTest::SetUp();
    if (HasFatalFailure()) return;
    savedRoot_ = platform::gameRoot();
    platform::setGameRoot(testing_support::sampleRoot());
    world_.ambientPercent = 100;
  }
  void TearDown() override {
    if (rider_.instance.state == kInstanceAttached) qv_DetachInstanceFromWorld(&world_, &rider_.instance);
    anim_ReleaseModelInstance(&rider_);
    anim_DatabaseFree(db_);
    platform::setGameRoot(savedRoot_);
    OpenGLSceneTest::TearDown();
  }

  // The pixels that differ from the background colour, as a mask, and their bounds.
  struct Coverage {
    std::vector<bool> mask;
    int count = 0, left = kWidth, right = -1, top = kHeight, bottom = -1;
  };
  Coverage coverage(const std::vector<uint8_t>& image) {
    Coverage c;
    c.mask.resize(static_cast<size_t>(kWidth) * kHeight);
    const uint8_t* back = image.data();  // the top-left pixel is background
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* p = &image[(static_cast<size_t>(y) * kWidth + x) * 4];
        bool differs = false;
        for (int k = 0; k < 3; ++k) differs = differs || std::abs(p[k] - back[k]) > 8;
        if (!differs) continue;
        c.mask[static_cast<size_t>(y) * kWidth + x] = true;
        ++c.count;
        c.left = std::min(c.left, x);
        c.right = std::max(c.right, x);
        c.top = std::min(c.top, y);
        c.bottom = std::max(c.bottom, y);
      }
    }
    return c;
  }

  anim_Database* db_ = nullptr;
  anim_AnimatedInstance rider_{};
  std::string savedRoot_;
};

TEST_F(AnimRenderTest, APosedSampleRiderIsDrawnWhereItStands) {
  try {
    db_ = MayaParsing("data\\lmanim\\Rider.lmanim");
    ASSERT_NE(db_, nullptr);
    anim_ModelInstance(&rider_, anim_DatabaseGetModel(db_, 0), 1);
  } catch (const QuitProgram& quit) {
    FAIL() << quit.message();
  }
  anim_Model* model = anim_DatabaseGetModel(db_, 0);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_TRUE(anim_ModelBakePoses(model, &rider_));
  // Neutral riding pose (6), 3 m in front of the camera, the seat 0.8 m below the eye, turned to face it.
  // The model's origin lies where the game stands it, at the seat offset from the sled's origin (57
  // forward, 83 down): the sled's origin is put at (0, 300, -80).
  const int16_t neutral[8] = {6, 6, 6, 6, 6, 6, 6, 6};
  anim_BlendPoseVertices(&rider_, neutral, 0.0f, 0.0f, 0.0f);
  rider_.instance.pos.x = 0.0f;
  rider_.instance.pos.y = 300.0f - 57.0f;
  rider_.instance.pos.z = -80.0f - 83.0f;
  rider_.instance.pos.angles[0] = 32768;
  qv_AttachInstanceToWorld(&world_, &rider_.instance);
  ASSERT_EQ(gErrorCode, 0);
  renderFrame();
  ASSERT_EQ(gErrorCode, 0);
  const std::vector<uint8_t> upright = readWindow();
  const std::string folder = testing_support::freshScratchFolder();
  writePng(folder + "/rider_neutral.png", upright, kWidth, kHeight);
  const Coverage a = coverage(upright);
  // The rider (seen from the front, about 0.7 m wide and 1.6 m tall at 3 m) covers a figure around the
  // screen's centre column, from the feet (z -80 + 14) to the helmet (z -80 + 162).
  EXPECT_GT(a.count, 2500);
  EXPECT_LT(a.count, kWidth * kHeight / 3);
  EXPECT_NEAR((a.left + a.right) / 2.0, 320.0, 20.0);
  EXPECT_NEAR(a.top, 240.0 - 82.0 * 320.0 / 300.0, 12.0);
  EXPECT_GT(a.bottom, 240.0 + 40.0 * 320.0 / 300.0);
  // The helmet's top half is red in its texture: the top rows of the figure are red-dominant.
  int red = 0;
  for (int y = a.top; y < a.top + 10; ++y) {
    for (int x = a.left; x <= a.right; ++x) {
      const uint8_t* p = &upright[(static_cast<size_t>(y) * kWidth + x) * 4];
      if (a.mask[static_cast<size_t>(y) * kWidth + x] && p[0] > p[1] + 30 && p[0] > p[2] + 30) ++red;
    }
  }
  EXPECT_GT(red, 20);

  // Leaning hard to one side (grid corner pose 97) moves the figure sideways.
  const int16_t lean[8] = {97, 97, 97, 97, 97, 97, 97, 97};
  anim_BlendPoseVertices(&rider_, lean, 0.0f, 0.0f, 0.0f);
  renderFrame();
  ASSERT_EQ(gErrorCode, 0);
  const std::vector<uint8_t> leaning = readWindow();
  writePng(folder + "/rider_lean.png", leaning, kWidth, kHeight);
  const Coverage b = coverage(leaning);
  EXPECT_GT(b.count, 2500);
  int moved = 0;
  for (size_t i = 0; i < a.mask.size(); ++i) moved += a.mask[i] != b.mask[i];
  EXPECT_GT(moved, 1000);
}

}  // namespace
}  // namespace ogl_testing
