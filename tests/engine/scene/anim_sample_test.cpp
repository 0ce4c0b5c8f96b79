// The sample rider of the generated game root loads, instantiates and bakes in every view.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/anim_instance.h"
#include "engine/scene/lmanim_loader.h"
#include "platform/paths.h"
#include "tests/doubles/game_doubles.h"
#include "tests/support/test_paths.h"

namespace {

constexpr int kHeadPointVertex[6] = {244, 241, 181, 82, 80, 48};

class SampleRiderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    // The game's limits (SetupEnginePrefs).
    qv_AppPrefs.maxTextures = 2050;
    qv_AppPrefs.maxMaterials = 60000;
    qv_AppPrefs.maxShapeDots = 30000;
    qv_AppPrefs.maxShapePrims = 10000;
    qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
    qv_UseTestBackEnd(qv_kRendererOpenGL);
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
    savedRoot_ = platform::gameRoot();
    platform::setGameRoot(testing_support::sampleRoot());
  }
  void TearDown() override {
    for (auto& instance : instances_) anim_ReleaseModelInstance(instance.get());
    anim_DatabaseFree(db_);
    qv_ClearError();
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_SetBackEndProcs(qv_kRendererOpenGL, nullptr);
    qv_ResetAppPrefs();
    platform::setGameRoot(savedRoot_);
    game_doubles::resetGameDoubles();
  }

  anim_Database* db_ = nullptr;
  std::vector<std::unique_ptr<anim_AnimatedInstance>> instances_;
  std::string savedRoot_;
};

TEST_F(SampleRiderTest, LoadsSixViewsThatInstantiateAndBake) {
  db_ = MayaParsing("data\\lmanim\\Rider.lmanim");
  ASSERT_NE(db_, nullptr);
  EXPECT_EQ(anim_GetLoaderCounts().illegalTokens, 0);
  ASSERT_EQ(db_->skeletonCount, 1);
  const anim_Skeleton* skeleton = anim_DatabaseGetSkeleton(db_, 0);
  ASSERT_EQ(skeleton->poseCount, 215);  // every pose number the rider's update names
  ASSERT_EQ(db_->modelCount, 6);
  for (int view = 0; view < 6; ++view) {
    SCOPED_TRACE(view);
    anim_Model* model = anim_DatabaseGetModel(db_, view);
    ASSERT_NE(model, nullptr);
    instances_.push_back(std::make_unique<anim_AnimatedInstance>());
    anim_AnimatedInstance* instance = anim_ModelInstance(instances_.back().get(), model, 1);
    ASSERT_EQ(gErrorCode, 0);
    // Every vertex-table entry is its own: the dot map finds each dot's vertex.
    std::set<std::tuple<float, float, float>> entries;
    for (int i = 0; i < model->vertexTable.count; ++i) {
      const float* p = model->vertexTable.positions[i];
      EXPECT_TRUE(entries.insert({p[0], p[1], p[2]}).second) << "entry " << i;
    }
    ASSERT_TRUE(anim_ModelBakePoses(model, instance));
    // The head point's vertex is the top of the rider in the neutral pose (6), seated about 1.6 m above
    // the sled's origin; the model's origin is the seat offset, 83 below the sled's origin.
    constexpr float kSledOriginUp = 83.0f;
    const int32_t count = anim_ModelVertexCount(model);
    ASSERT_GT(count, kHeadPointVertex[view]);
    const float (*neutral)[3] = model->bakedPoses[6];
    float top = -1e9f;
    for (int32_t v = 0; v < count; ++v) top = std::max(top, neutral[v][2]);
    EXPECT_EQ(neutral[kHeadPointVertex[view]][2], top);
    EXPECT_GT(top, 140.0f + kSledOriginUp);
    EXPECT_LT(top, 175.0f + kSledOriginUp);
    // Faces wind so that their plane normal, (c - b) x (a - b), points where their vertex normals do.
    const int32_t* prim = model->primStream;
    int faces = 0;
    while (*prim != -2) {
      const int32_t header = prim[0] & 0xFF;
      const int32_t a = prim[header], b = prim[header + 1], c = prim[header + 2];
      // Positions relative to different bones: use the neutral bake (the rider's own frame).
      const float* A = neutral[a];
      const float* B = neutral[b];
      const float* C = neutral[c];
      const float cb[3] = {C[0] - B[0], C[1] - B[1], C[2] - B[2]};
      const float ab[3] = {A[0] - B[0], A[1] - B[1], A[2] - B[2]};
      const float n[3] = {cb[1] * ab[2] - cb[2] * ab[1], cb[2] * ab[0] - cb[0] * ab[2], cb[0] * ab[1] - cb[1] * ab[0]};
      const float* vn = model->normals[a];
      EXPECT_GT(n[0] * vn[0] + n[1] * vn[1] + n[2] * vn[2], 0.0f) << "face " << faces;
      ++faces;
      prim += header + 4;
    }
    EXPECT_EQ(faces, model->primStreamLength / 13);
  }
}

}  // namespace
