// The racers' multi-view models on the sample's sled parts and rider animation: the parts each list
// takes, the shown views, the frustum's hiding, the owner tag, the sled skins, and the game-object
// instances' release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "game/settings/sled_model_number.h"
#include "game/shell/engine_setup.h"
#include "game/sim/rider_anim.h"
#include "game/world/frustum.h"
#include "game/world/shape_table.h"
#include "game/world/sled_models.h"
#include "tests/game/support/world_fixture.h"
#include "tests/game/support/shape_prims.h"

namespace {

using world_testing::WorldFixture;

using shape_prims::primMaterials;
using shape_prims::primTextures;

bool shown(const qv_Instance* instance) { return (instance->flags & kInstanceActive) != 0; }

class SledModels : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    mountSampleData();
    loadCommonAssets();
    LoadCommonShapes();
    ASSERT_EQ(gErrorCode, 0);
    createGameWorld();
    for (int32_t base = 1; base <= 3; ++base) initSledViewTable(base);
    initRiderModelViewTable();
    gSledModelNumber = 1;
    savedFrustum_ = gViewFrustum;
  }
  void TearDown() override {
    delete sled_;
    delete rider_;
    FreeRiderAnimation();
    gViewFrustum = savedFrustum_;
    gSledModelNumber = 1;
    WorldFixture::TearDown();
  }
  SledBodyModel* sled() {
    if (sled_ == nullptr) sled_ = createSledBodyModel(&gSledViewTable, 0, &gGameWorld);
    return sled_;
  }
  int32_t shownParts(int32_t modelNumber, int32_t view) {
    int32_t n = 0;
    for (int32_t j = 0; j < kSledParts; ++j) n += shown(sled()->partInstance(modelNumber, view, j)) ? 1 : 0;
    return n;
  }
  SledBodyModel* sled_ = nullptr;
  RiderModel* rider_ = nullptr;
  Frustum savedFrustum_;
};

TEST_F(SledModels, EachListTakesItsModelsCommonShapes) {
  ASSERT_NE(sled(), nullptr);
  qv_Shape* shape = sled()->partInstance(1, 6, 10)->shape;
  ASSERT_NE(shape, nullptr);
  float box[6];
  qv_GetShapeBoundingBox(shape, box);
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(box[k], gExtShapeSlots[176].box[k]) << k;
  qv_GetShapeBoundingBox(sled()->partInstance(3, 6, 10)->shape, box);
  EXPECT_FLOAT_EQ(box[1], gExtShapeSlots[376].box[1]);
  EXPECT_NE(gExtShapeSlots[176].box[1], gExtShapeSlots[376].box[1]) << "the models differ in size";
  EXPECT_EQ(sled()->partInstance(1, 0, 0)->state, kInstanceAttached);
  EXPECT_EQ(sled()->partList(0), nullptr);
  EXPECT_EQ(sled()->partList(4), nullptr);
  // Everything starts hidden; a forced view shows its parts of the active list only.
  for (int32_t v = 0; v < kSledViews; ++v) EXPECT_EQ(shownParts(1, v), 0) << v;
  sled()->setView(6);
  EXPECT_EQ(shownParts(1, 6), kSledParts);
  EXPECT_EQ(shownParts(2, 6), 0);
  sled()->setView(2);
  EXPECT_EQ(shownParts(1, 6), 0);
  EXPECT_EQ(shownParts(1, 2), kSledParts);
  sled()->setOwnerTag(1234);
  EXPECT_EQ(sled()->partInstance(3, 5, 7)->clientRef, 1234);
}

TEST_F(SledModels, UpdateChoosesTheViewAndTheFrustumHidesUntilSetVisible) {
  qv_ViewPort camera{};
  camera.fieldOfView = 16384;
  camera.width = 320;
  camera.height = 240;
  camera.hither = 50;
  camera.yon = 100000;
  gViewFrustum.reinit(camera);  // at the origin, looking along y
  gViewFrustum.setFromCamera(camera);
  ModelPose viewer;
  ModelPose model;
  model.position = Vector3{0, 2500, 0};
  sled()->update(viewer, model);
  EXPECT_EQ(sled()->currentView, 2);
  EXPECT_EQ(gLastSelectedView, 2);
  EXPECT_FLOAT_EQ(gLastViewDistanceSq, 2500.0f * 2500.0f);
  EXPECT_EQ(shownParts(1, 2), kSledParts);
  model.position = Vector3{0, -2500, 0};  // behind the camera
  sled()->update(viewer, model);
  EXPECT_FALSE(sled()->isVisible());
  EXPECT_EQ(shownParts(1, 2), 0);
  model.position = Vector3{0, 900, 0};  // back in view: still hidden
  sled()->update(viewer, model);
  EXPECT_EQ(sled()->currentView, 1);
  EXPECT_EQ(shownParts(1, 1), 0);
  sled()->setVisible(true);
  sled()->update(viewer, model);
  EXPECT_EQ(shownParts(1, 1), kSledParts);
}

TEST_F(SledModels, StartingSkinAndSkinChoices) {
  gSledModelNumber = 2;  // starts with choice 3: set 1, the black hull
  qv_Shape* hull = sled()->partInstance(2, 0, 0)->shape;
  const int16_t black = qv_GetTextureIDFromName("HuvSidaBLACK");
  const int16_t plain = qv_GetTextureIDFromName("HuvSida");
  ASSERT_GE(black, 0);
  std::vector<int16_t> textures = primTextures(hull);
  EXPECT_NE(std::find(textures.begin(), textures.end(), black), textures.end());
  EXPECT_EQ(std::find(textures.begin(), textures.end(), plain), textures.end());
  // Choices outside 0 to 7 change nothing.
  const std::vector<int32_t> before = primMaterials(hull);
  EXPECT_EQ(applySledSkin(sled(), 8, 1, 255), 1);
  EXPECT_EQ(applySledSkin(sled(), -1, 1, 255), 1);
  EXPECT_EQ(primMaterials(hull), before);
  // Choice 4 of the 600 is set 3.
  EXPECT_EQ(applySledSkin(sled(), 4, 1, 255), 3);
  textures = primTextures(hull);
  EXPECT_NE(std::find(textures.begin(), textures.end(), qv_GetTextureIDFromName("x06AerNy1HuvSida")), textures.end());
  // A colour below 255 tints every part of the view, part 1 by 40 less.
  applySledSkin(sled(), 4, 3, 200);
  EXPECT_EQ(static_cast<uint32_t>(primMaterials(hull)[0]) >> 24, 200u);
  EXPECT_EQ(static_cast<uint32_t>(primMaterials(sled()->partInstance(2, 0, 1)->shape)[0]) >> 24, 160u);
}

TEST_F(SledModels, SkinSetsByModelNumber) {
  struct Case {
    int32_t model, choice, set;
  } cases[] = {{1, 0, 0}, {1, 1, 4}, {1, 2, 5}, {1, 3, 0}, {2, 4, 3}, {2, 0, 1}, {3, 0, 7},
               {3, 1, 6}, {3, 2, 2}, {3, 5, 6}, {4, 1, 0}};
  for (const Case& c : cases) {
    gSledModelNumber = c.model;
    EXPECT_EQ(selectSkinSet(c.choice), c.set) << c.model << " " << c.choice;
  }
}

TEST_F(SledModels, RiderModelViewsBakeOnceAndCullNearViews) {
  LoadRiderAnimation();
  ASSERT_NE(gRiderAnimDb, nullptr);
  EXPECT_EQ(gRiderPosesBaked, 0);
  rider_ = createRiderModel(&gRiderViewTable, gRiderAnimDb, 0, &gGameWorld);
  EXPECT_EQ(gRiderPosesBaked, 1);
  for (int32_t v = 0; v < kRiderViews; ++v) {
    anim_AnimatedInstance* a = rider_->instanceAt(v, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->model, anim_DatabaseGetModel(gRiderAnimDb, v));
    EXPECT_EQ((a->shape.flags & kShapeCull) != 0, v <= 3) << v;
    EXPECT_FALSE(shown(&a->instance));
  }
  ModelPose viewer;
  ModelPose model;
  model.position = Vector3{700, 0, 0};
  rider_->update(viewer, model);
  EXPECT_EQ(rider_->currentView, 2);
  EXPECT_TRUE(shown(&rider_->currentInstance()->instance));
  rider_->setOwnerTag(99);
  EXPECT_EQ(rider_->instanceAt(4, 0)->instance.clientRef, 99);
  rider_->setVisible(false);
  rider_->setView(5);
  EXPECT_FALSE(shown(&rider_->instanceAt(2, 0)->instance));
  EXPECT_FALSE(shown(&rider_->instanceAt(5, 0)->instance));
}

TEST_F(SledModels, GameObjectInstanceOfAShapeSlot) {
  qv_Instance instance{};
  qv_SplitShape* shapes = nullptr;
  int32_t count = 0;
  CreateGameObjectInstance(&instance, 1, &gGameWorld, &shapes, &count);
  ASSERT_GT(count, 0);
  EXPECT_EQ(instance.shape, &shapes[0].shape);
  EXPECT_EQ(instance.state, kInstanceAttached);
  EXPECT_EQ(instance.flags & 0x07, 0x07);
  deallocateGameObjectInstance(&instance, &gGameWorld, shapes, count);
  EXPECT_NE(instance.state, kInstanceAttached);
  EXPECT_EQ(gErrorCode, 0);
  deallocateGameObjectInstance(nullptr, &gGameWorld, nullptr, 0);
  EXPECT_EQ(fatalMessage([&] { CreateGameObjectInstance(&instance, 999, &gGameWorld, &shapes, &count); }),
            "Could not attach shape in CreateGameObjectInstance to world.");
}

}  // namespace
