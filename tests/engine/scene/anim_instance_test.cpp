// Animated model instances: building, baking, the eight-pose blend, pose tracks and the dot map.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/system/engine_start.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/base/quit.h"
#include "engine/scene/anim_instance.h"
#include "engine/scene/lmanim_loader.h"
#include "engine/scene/world.h"
#include "tests/doubles/game_doubles.h"
#include "tests/engine/support/anim_fixture.h"

namespace anim_test {
namespace {

using Vertices = std::vector<std::array<float, 3>>;

class AnimInstanceTest : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    db_ = load(smallFile());
    ASSERT_NE(db_, nullptr) << lastError_;
    model_ = anim_DatabaseGetModel(db_, 0);
  }
  void TearDown() override {
    for (auto& instance : instances_) anim_ReleaseModelInstance(instance.get());
    instances_.clear();
    AnimTest::TearDown();
  }

  anim_AnimatedInstance* build(anim_Model* model) {
    instances_.push_back(std::make_unique<anim_AnimatedInstance>());
    return anim_ModelInstance(instances_.back().get(), model, 1);
  }
  anim_AnimatedInstance* baked() {
    anim_AnimatedInstance* instance = build(model_);
    EXPECT_TRUE(anim_ModelBakePoses(model_, instance));
    return instance;
  }
  static Vertices verticesOf(const anim_AnimatedInstance* instance) {
    Vertices out;
    for (int32_t v = 0; v < anim_ModelVertexCount(instance->model); ++v) {
      out.push_back({instance->vertices[v].x, instance->vertices[v].y, instance->vertices[v].z});
    }
    return out;
  }
  static Vertices bakeOf(const anim_Model* model, int pose) {
    Vertices out;
    for (int32_t v = 0; v < anim_ModelVertexCount(model); ++v) {
      out.push_back({model->bakedPoses[pose][v][0], model->bakedPoses[pose][v][1], model->bakedPoses[pose][v][2]});
    }
    return out;
  }
  static void expectNear(const Vertices& a, const Vertices& b, float tolerance) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t v = 0; v < a.size(); ++v) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[v][c], b[v][c], tolerance) << v << "," << c;
    }
  }
  static Vertices mix(const Vertices& a, float wa, const Vertices& b, float wb) {
    Vertices out = a;
    for (size_t v = 0; v < a.size(); ++v) {
      for (int c = 0; c < 3; ++c) out[v][c] = wa * a[v][c] + wb * b[v][c];
    }
    return out;
  }

  anim_Database* db_ = nullptr;
  anim_Model* model_ = nullptr;
  std::vector<std::unique_ptr<anim_AnimatedInstance>> instances_;
};

TEST_F(AnimInstanceTest, BuildsBoneInstancesShapeAndEngineInstance) {
  anim_AnimatedInstance* instance = build(model_);
  ASSERT_EQ(instance->boneCount, 3);
  const anim_BoneInstance* bones = instance->bones;
  EXPECT_EQ(bones[0].parent, nullptr);
  EXPECT_EQ(bones[0].firstChild, &bones[1]);
  EXPECT_EQ(bones[2].parent, &bones[1]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bones[i].dot, 20 + i);
    EXPECT_EQ(bones[i].word, -1);
    EXPECT_EQ(bones[i].lock, 0);
  }
  // Bone entries of the vertex table: the root at its position, children at their offsets.
  const anim_VertexTable& table = model_->vertexTable;
  EXPECT_EQ(table.bones[20], -1);
  EXPECT_FLOAT_EQ(table.positions[20][2], 1.0f);
  EXPECT_EQ(table.bones[21], 0);
  EXPECT_FLOAT_EQ(table.positions[21][0], 1.0f);
  EXPECT_FLOAT_EQ(table.positions[21][2], 1.0f);
  EXPECT_EQ(table.bones[22], 1);
  EXPECT_FLOAT_EQ(table.positions[22][0], -1.0f);
  EXPECT_FLOAT_EQ(table.positions[22][2], -2.0f);
  EXPECT_FLOAT_EQ(bones[2].offset[2], -2.0f);
  // Each bone moves its own vertices and its children's joints.
  EXPECT_EQ(bones[0].attachedCount, 9);
  EXPECT_EQ(bones[1].attachedCount, 9);
  EXPECT_EQ(bones[2].attachedCount, 4);
  EXPECT_FLOAT_EQ(bones[1].pose.yaw, anim_DatabaseGetSkeleton(db_, 0)->bones[1].orientation.yaw);

  EXPECT_EQ(instance->vertices[23].x, kDotEndMarkerX);
  EXPECT_EQ(instance->shape.state, kShapeCreated);
  EXPECT_NE(instance->shape.flags & kShapeSmooth, 0);
  EXPECT_EQ(instance->instance.state, kInstanceCreated);
  EXPECT_EQ(instance->instance.shape, &instance->shape);
  // The back end gives each dot one texture position (splitting shared dots, dropping the bone dots
  // no primitive uses): every shape dot shows the vertex at its place, with that vertex's normal.
  ASSERT_GE(instance->shape.dotCount, 20);
  for (int32_t i = 0; i < instance->shape.dotCount; ++i) {
    const int16_t v = instance->dotMap[i];
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 20);
    EXPECT_EQ(instance->shape.dots[i].x, instance->vertices[v].x);
    EXPECT_EQ(instance->shape.dots[i].z, instance->vertices[v].z);
    EXPECT_FLOAT_EQ(instance->shape.smoothNormals[i].x, static_cast<float>(v)) << i;
  }
}

TEST_F(AnimInstanceTest, UnderTheSoftwareKindEveryDotHasANormalAndTheBoneDotsAZeroOne) {
  // The software kind keeps every dot, the bone dots included: each takes one normal from the array
  // the instance hands over.
  qv_ExitQARV();
  qv_AppPrefs.rendererKind = qv_kRendererSoftware;
  qv_UseTestBackEnd(qv_kRendererSoftware);
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  anim_Database* db = load(smallFile());
  ASSERT_NE(db, nullptr) << lastError_;
  anim_AnimatedInstance* instance = build(anim_DatabaseGetModel(db, 0));
  ASSERT_EQ(instance->shape.dotCount, 23);
  for (int i = 0; i < 23; ++i) EXPECT_EQ(instance->dotMap[i], i);
  for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(instance->shape.smoothNormals[i].x, static_cast<float>(i));
  for (int i = 20; i < 23; ++i) {
    EXPECT_EQ(instance->shape.smoothNormals[i].x, 0.0f);
    EXPECT_EQ(instance->shape.smoothNormals[i].y, 0.0f);
    EXPECT_EQ(instance->shape.smoothNormals[i].z, 0.0f);
  }
  anim_ReleaseModelInstance(instance);
  qv_SetBackEndProcs(qv_kRendererSoftware, nullptr);
}

TEST_F(AnimInstanceTest, BakedRestPoseRebuildsTheModelAndPosesFollowTheBones) {
  anim_AnimatedInstance* instance = baked();
  ASSERT_EQ(model_->bakedPoseCount, 3);
  // Pose 0 repeats the skeleton's angles: every vertex is back at its file position times the scale.
  const auto& specs = smallVertices();
  const Vertices rest = bakeOf(model_, 0);
  for (int v = 0; v < 20; ++v) {
    EXPECT_NEAR(rest[v][0], specs[v].x * 0.5f, 1e-5f) << v;
    EXPECT_NEAR(rest[v][1], specs[v].y * 0.5f, 1e-5f) << v;
    EXPECT_NEAR(rest[v][2], specs[v].z * 0.5f, 1e-5f) << v;
  }
  // Pose 1: the root turned by its roll and moved by (1, 0, 0); the spine turned by the root and its
  // own yaw; a spine vertex checked against the same chain computed here.
  const anim_Skeleton* skeleton = anim_DatabaseGetSkeleton(db_, 0);
  const anim_PoseBone* turn = skeleton->poses[1];
  OrientedObject root, spine;
  root.setAngles(turn[0].orientation.yaw, turn[0].orientation.pitch, turn[0].orientation.roll);
  spine.setAngles(turn[1].orientation.yaw, turn[1].orientation.pitch, turn[1].orientation.roll);
  float rRoot[9], rSpine[9], rBoth[9];
  root.getMatrix(rRoot);
  spine.getMatrix(rSpine);
  matrixProduct3(rRoot, rSpine, rBoth);
  float joint[3];
  matrix3TimesVector(rRoot, 1.0f, 0.0f, 1.0f, &joint[0], &joint[1], &joint[2]);
  for (int c = 0; c < 3; ++c) joint[c] += kBonePositions[0][c] + (c == 0 ? 1.0f : 0.0f);
  const float* rel = model_->vertexTable.positions[9];
  float expected[3];
  matrix3TimesVector(rBoth, rel[0], rel[1], rel[2], &expected[0], &expected[1], &expected[2]);
  const Vertices posed = bakeOf(model_, 1);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(posed[9][c], expected[c] + joint[c], 1e-5f) << c;
  // The instance was left in the last pose baked, and its shape shows it.
  expectNear(verticesOf(instance), bakeOf(model_, 2), 0.0f);
  EXPECT_EQ(instance->shape.dots[5].z, instance->vertices[5].z);
}

TEST_F(AnimInstanceTest, BlendCornersGiveTheirPosesExactly) {
  anim_AnimatedInstance* instance = baked();
  const int16_t poses[8] = {0, 1, 2, 1, 0, 2, 1, 2};
  struct Corner {
    float e, f, g;
    int pose;
  };
  for (const Corner& c : {Corner{0, 0, 0, 0}, Corner{1, 1, 1, 2}, Corner{1, 0, 0, 1}, Corner{0, 1, 0, 2},
                          Corner{0, 0, 1, 0}}) {
    anim_BlendPoseVertices(instance, poses, c.e, c.f, c.g);
    EXPECT_EQ(verticesOf(instance), bakeOf(model_, c.pose)) << c.e << c.f << c.g;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(instance->shape.dots[i].x, instance->vertices[i].x);
  }
  float w[8];
  anim_CornerWeights(0.25f, 0.5f, 0.75f, w);
  float sum = 0.0f;
  for (float x : w) sum += x;
  EXPECT_FLOAT_EQ(sum, 1.0f);
  EXPECT_FLOAT_EQ(w[5], 0.25f * 0.5f * 0.75f);
  anim_BlendPoseVertices(instance, poses, 0.5f, 0.0f, 0.0f);
  expectNear(verticesOf(instance), mix(bakeOf(model_, 0), 0.5f, bakeOf(model_, 1), 0.5f), 1e-5f);
  // A pose without a bake changes nothing.
  const Vertices before = verticesOf(instance);
  const int16_t missing[8] = {0, 1, 2, 3, 0, 0, 0, 0};
  anim_BlendPoseVertices(instance, missing, 0.5f, 0.5f, 0.5f);
  EXPECT_EQ(verticesOf(instance), before);
}

TEST_F(AnimInstanceTest, PoseTracksLoopHoldAndWeighTheirKeys) {
  anim_AnimatedInstance* instance = baked();
  const Vertices p0 = bakeOf(model_, 0), p1 = bakeOf(model_, 1), p2 = bakeOf(model_, 2);
  const anim_PoseKey keys[3] = {{0.0f, 1, 0}, {1.0f, 1, 1}, {2.0f, 1, 2}};
  auto at = [&](float t, int32_t loop) {
    const int32_t ended = anim_PlayPoseTrack(instance, keys, 3, t, loop);
    return std::make_pair(ended, verticesOf(instance));
  };
  // Loop start 1: 2.5 s plays as 1.5 and 3.25 as 1.25; loop start 0: 5.0 s as 1.0.
  EXPECT_EQ(at(2.5f, 1).second, at(1.5f, 1).second);
  EXPECT_EQ(at(3.25f, 1).second, at(1.25f, 1).second);
  expectNear(at(1.5f, 1).second, mix(p1, 0.5f, p2, 0.5f), 1e-5f);
  auto looped = at(5.0f, 0);
  EXPECT_EQ(looped.first, 0);
  EXPECT_EQ(looped.second, p1);
  // Without a loop the track holds its last key and reports its end; before the first key, the first.
  auto ended = at(9.0f, -1);
  EXPECT_EQ(ended.first, 1);
  EXPECT_EQ(ended.second, p2);
  auto early = at(-1.0f, -1);
  EXPECT_EQ(early.first, 0);
  EXPECT_EQ(early.second, p0);
  // A loop start past the last key is the last key; its period is 0, so there is no wrap to take.
  auto still = at(7.0f, 9);
  EXPECT_EQ(still.first, 0);
  EXPECT_EQ(still.second, p2);

  // Cosine halfway weighs about 0.7071 and 0.2929; step keeps the key's pose; an unknown kind 1 and f.
  const anim_PoseKey cosine[2] = {{0.0f, 2, 0}, {1.0f, 2, 1}};
  anim_PlayPoseTrack(instance, cosine, 2, 0.5f, -1);
  const float c = std::cos(0.5f * 1.570795f);
  expectNear(verticesOf(instance), mix(p0, c, p1, 1.0f - c), 1e-5f);
  EXPECT_NEAR(c, 0.7071f, 1e-4f);
  const anim_PoseKey step[2] = {{0.0f, 0, 2}, {1.0f, 0, 1}};
  anim_PlayPoseTrack(instance, step, 2, 0.9f, -1);
  EXPECT_EQ(verticesOf(instance), p2);
  const anim_PoseKey odd[2] = {{0.0f, 7, 0}, {1.0f, 7, 1}};
  anim_PlayPoseTrack(instance, odd, 2, 0.25f, -1);
  expectNear(verticesOf(instance), mix(p0, 1.0f, p1, 0.25f), 1e-5f);
  // A key without a bake, or no keys: 0 and nothing changes.
  const Vertices before = verticesOf(instance);
  const anim_PoseKey missing[2] = {{0.0f, 1, 0}, {1.0f, 1, 40}};
  EXPECT_EQ(anim_PlayPoseTrack(instance, missing, 2, 0.5f, -1), 0);
  EXPECT_EQ(anim_PlayPoseTrack(instance, keys, 0, 0.5f, -1), 0);
  EXPECT_EQ(verticesOf(instance), before);
  // Two keys at the same time never divide by zero.
  const anim_PoseKey same[2] = {{1.0f, 1, 0}, {1.0f, 1, 1}};
  anim_PlayPoseTrack(instance, same, 2, 0.0f, -1);
  EXPECT_TRUE(std::isfinite(instance->vertices[0].x));
}

TEST_F(AnimInstanceTest, RotationModesAndTheLockFlag) {
  anim_AnimatedInstance* instance = baked();
  const int16_t turn[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  anim_BoneInstance* head = &instance->bones[2];
  anim_BoneInstance* spine = &instance->bones[1];
  // Mode 2: the head ignores the spine's rotation; its vertices keep their offsets turned by its own angles.
  head->rotationMode = anim_kRotateAbsolute;
  head->pose.setAngles(0.0f, 0.0f, 0.0f);
  anim_ModelInstanceBlendPoses(instance, 0, turn, 0, 0, 0);
  EXPECT_EQ(head->pose.pitch, 0.0f);  // not blended
  anim_ModelInstanceApplySkeleton(instance);
  const float* rel = model_->vertexTable.positions[16];
  const qv_Dot& joint = instance->vertices[22];
  EXPECT_NEAR(instance->vertices[16].x, joint.x + rel[0], 1e-5f);
  EXPECT_NEAR(instance->vertices[16].z, joint.z + rel[2], 1e-5f);
  // Mode 1: minus half of the parent's angles.
  head->rotationMode = anim_kRotateHalfParent;
  anim_ModelInstanceApplySkeleton(instance);
  EXPECT_FLOAT_EQ(head->pose.yaw, -0.5f * spine->pose.yaw);
  // An unknown mode turns with the parent like mode 0 and is not blended.
  head->rotationMode = 7;
  head->pose.setAngles(0.1f, 0.2f, 0.3f);
  anim_ModelInstanceBlendPoses(instance, 0, turn, 0, 0, 0);
  anim_ModelInstanceApplySkeleton(instance);
  EXPECT_FLOAT_EQ(head->pose.roll, 0.3f);
  EXPECT_TRUE(std::isfinite(instance->vertices[18].x));
  // A locked spine stops the blend there: neither it nor the head below it change; stop changes nothing.
  head->rotationMode = anim_kRotateRelative;
  spine->lock = 1;
  spine->pose.setAngles(0.5f, 0.5f, 0.5f);
  const int16_t rest[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  anim_ModelInstanceBlendPoses(instance, 0, rest, 0, 0, 0);
  EXPECT_EQ(spine->pose.yaw, 0.5f);
  EXPECT_EQ(head->pose.roll, 0.3f);
  spine->lock = 0;
  instance->bones[0].offset[0] = 42.0f;
  anim_ModelInstanceBlendPoses(instance, 1, rest, 0, 0, 0);
  EXPECT_EQ(instance->bones[0].offset[0], 42.0f);
  anim_ModelInstanceLerpPoses(instance, 0, 0, 1, 1.0f);
  EXPECT_FLOAT_EQ(head->pose.pitch, anim_DatabaseGetSkeleton(db_, 0)->poses[1][2].orientation.pitch);
  EXPECT_FLOAT_EQ(instance->bones[0].offset[0], 1.0f);
}

// A one-bone model built through the database operations: four vertices, two at the same place.
struct TinyModel {
  anim_Skeleton* skeleton = nullptr;
  anim_Model* model = nullptr;
  ~TinyModel() {
    if (model != nullptr) {
      anim_ModelDestroy(model);
      delete model;
    }
    anim_SkeletonFree(skeleton);
  }
};

void makeTiny(TinyModel& tiny, int32_t material) {
  tiny.skeleton = anim_SkeletonNew();
  ASSERT_TRUE(anim_SkeletonAllocBones(tiny.skeleton, 1, true));
  anim_SkeletonDefineBone(tiny.skeleton, 0, "only", -1, 0.0f, 0.0f, 5.0f, 0, 0, 0, 1, 1, 1, 0);
  ASSERT_TRUE(anim_SkeletonAllocPoses(tiny.skeleton, 2, true));
  for (int p = 0; p < 2; ++p) {
    anim_PoseBone* pose = anim_PoseNew(1);
    pose[0].skeletonBone = &tiny.skeleton->bones[0];
    pose[0].position[0] = static_cast<float>(p) * 3.0f;
    anim_SkeletonSetPose(tiny.skeleton, p, pose);
  }
  tiny.model = anim_ModelNew();
  ASSERT_TRUE(anim_ModelInit(tiny.model, "tiny", 4, 1, tiny.skeleton));
  anim_VertexTableSet(&tiny.model->vertexTable, 0, 0.0f, 0.0f, 0.0f, 0);
  anim_VertexTableSet(&tiny.model->vertexTable, 1, 1.0f, 0.0f, 0.0f, 0);
  anim_VertexTableSet(&tiny.model->vertexTable, 2, 0.0f, 1.0f, 0.0f, 0);
  anim_VertexTableSet(&tiny.model->vertexTable, 3, 1.0f, 0.0f, 0.0f, -1);  // same place as vertex 1
  const int32_t stream[] = {qv_TexTri, 3, material, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, -2};
  tiny.model->primStream = new int32_t[14];
  std::memcpy(tiny.model->primStream, stream, sizeof stream);
  tiny.model->primStreamLength = 14;
}

TEST_F(AnimInstanceTest, OneRootBoneMovesItsVerticesAndTheDotMapTakesTheLaterTwin) {
  TinyModel tiny;
  makeTiny(tiny, anim_DatabaseGetModel(db_, 0)->primStream[2]);
  anim_AnimatedInstance* instance = build(tiny.model);
  ASSERT_EQ(instance->boneCount, 1);
  EXPECT_EQ(tiny.model->vertexTable.bones[4], -1);
  EXPECT_FLOAT_EQ(tiny.model->vertexTable.positions[4][2], 5.0f);
  // Vertices 1 and 3 coincide: the shape dot at that place shows vertex 3, the later one.
  ASSERT_EQ(instance->shape.dotCount, 3);  // vertex 3 is in no primitive
  EXPECT_EQ(instance->dotMap[0], 0);
  EXPECT_EQ(instance->dotMap[1], 3);
  ASSERT_TRUE(anim_ModelBakePoses(tiny.model, instance));
  // Pose 1 moves the root by (3, 0, 0): every attached vertex follows; vertex 3 has no bone.
  EXPECT_FLOAT_EQ(tiny.model->bakedPoses[1][2][0], 3.0f);
  EXPECT_FLOAT_EQ(tiny.model->bakedPoses[1][2][2], 5.0f);
  EXPECT_FLOAT_EQ(tiny.model->bakedPoses[1][3][0], 1.0f);
  // A dot that matches no vertex takes the nearest one instead of an invalid entry.
  instance->shape.dots[2].x = 0.1f;
  instance->shape.dots[2].y = 7.0f;
  ASSERT_TRUE(CalculateDotIndexes(instance));
  EXPECT_EQ(instance->dotMap[2], 2);
  // Texture coordinates of the triangle go to its dots.
  anim_ShapeCopyPrimUVs(&instance->shape);
}

TEST_F(AnimInstanceTest, FailuresReleaseWhatWasBuiltAndLeaveThroughTheFatalPath) {
  auto fatalOf = [&](anim_Model* model) -> std::string {
    anim_AnimatedInstance instance;
    try {
      anim_ModelInstance(&instance, model, 1);
    } catch (const QuitProgram& quit) {
      EXPECT_EQ(instance.vertices, nullptr);
      EXPECT_EQ(instance.bones, nullptr);
      EXPECT_NE(instance.shape.state, kShapeCreated);
      return quit.message();
    }
    anim_ReleaseModelInstance(&instance);
    return "";
  };
  EXPECT_EQ(fatalOf(nullptr), "anim_ModelInstance error, No model.");
  TinyModel tiny;
  makeTiny(tiny, anim_DatabaseGetModel(db_, 0)->primStream[2]);
  // A stream with no primitive cannot make a shape.
  tiny.model->primStream[0] = -2;
  EXPECT_EQ(fatalOf(tiny.model), "anim_ModelInstance error, qv_NewShape");
  qv_ClearError();
  // A root with a parent that is not among the bones before it.
  anim_Skeleton* skeleton = anim_DatabaseGetSkeleton(db_, 0);
  skeleton->bones[0].parent = &skeleton->bones[2];
  EXPECT_EQ(fatalOf(model_), "anim_ModelInstance error, Could not find bone parent.");
  skeleton->bones[0].parent = nullptr;
  EXPECT_EQ(game_doubles::state().fatalErrors.size(), 3u);
}

TEST_F(AnimInstanceTest, LongListsAndADeepBoneChainNeedNoDeepStack) {
  // 20,000 bones, each the child of the one before, posed and baked: every list is read in full and
  // every tree walk runs without recursion.
  constexpr int kBones = 20000;
  std::string text = smallFile();
  text = text.substr(0, text.find("SKELETONS 1"));
  text += "SKELETONS 1 SKELETON 0 \"chain\" NUMBONES " + std::to_string(kBones) + "\n";
  for (int b = 0; b < kBones; ++b) {
    text += "BONE " + std::to_string(b) + " NAME \"b\" PARENT " + std::to_string(b - 1) + " \"p\" POS 0.0 0.0 " +
            std::to_string(b) + ".0 ROT 0.0 0.0 0.0 SCALE 1.0 1.0 1.0\n";
  }
  text += "MODELS 1 MODEL 0 NAME \"tip\" SKELETON 0 \"chain\" NUMVERTICES 3 NUMPRIMITIVES 1\n";
  text += "VERTICES 3 1.0 0.0 39998.0 19999 \"b\" 0.0 1.0 39998.0 19999 \"b\" 0.0 0.0 39999.0 19999 \"b\"\n";
  text += "UVCOORDS 1 0.0 0.0 NORMALS 3 0.0 0.0 1.0 0.0 0.0 1.0 0.0 0.0 1.0\n";
  text += "PRIMITIVES 1 DEFAULT MATERIAL 0 \"m\" TEXTURE 0 \"t\" V 0 1 2 N 0 1 2 T 0 0 0\n";
  text += "POSES 1 SKELETON 0 \"chain\" POSE 0 NAME \"bend\" NUMBONES " + std::to_string(kBones) + "\n";
  for (int b = 0; b < kBones; ++b) {
    text += "BONE " + std::to_string(b) + " \"b\" ROT " + (b == 1 ? "0.0 90.0 0.0" : "0.0 0.0 0.0") + "\n";
  }
  anim_Database* db = load(text);
  ASSERT_NE(db, nullptr) << lastError_;
  const anim_Skeleton* chain = anim_DatabaseGetSkeleton(db, 0);
  ASSERT_EQ(chain->boneCount, kBones);
  EXPECT_EQ(chain->bones[kBones - 1].parent, &chain->bones[kBones - 2]);
  EXPECT_EQ(anim_PoseBoneCountTree(chain->poses[0]), kBones);
  anim_Model* tip = anim_DatabaseGetModel(db, 0);
  anim_AnimatedInstance* instance = build(tip);
  ASSERT_TRUE(anim_ModelBakePoses(tip, instance));
  // Bone 1 (at z 0.5 with the file's scale) turns the rest of the chain a quarter turn about x: the
  // tip, 19999.5 up at rest, now lies 19999 along -y.
  EXPECT_NEAR(tip->bakedPoses[0][2][1], -19999.0f, 0.05f);
  EXPECT_NEAR(tip->bakedPoses[0][2][2], 0.5f, 0.05f);
}

TEST_F(AnimInstanceTest, ReleaseWaitsUntilTheInstanceLeavesItsWorld) {
  anim_AnimatedInstance* instance = build(model_);
  qv_World world;
  std::memset(&world, 0, sizeof world);
  qv_InitWorld(&world);
  qv_NewWorld(&world);
  ASSERT_EQ(gErrorCode, 0);
  qv_AttachInstanceToWorld(&world, &instance->instance);
  ASSERT_EQ(instance->instance.state, kInstanceAttached);
  anim_ReleaseModelInstance(instance);
  EXPECT_EQ(gErrorCode, qv_InstanceStillAttached);
  EXPECT_NE(instance->vertices, nullptr);  // nothing freed under the world
  qv_ClearError();
  qv_DetachInstanceFromWorld(&world, &instance->instance);
  anim_ReleaseModelInstance(instance);
  EXPECT_EQ(instance->vertices, nullptr);
  EXPECT_EQ(instance->shape.state, kShapeReleased);
  EXPECT_EQ(instance->instance.state, kInstanceReleased);
  qv_ReleaseWorld(&world);
}

}  // namespace
}  // namespace anim_test
