// The animation database records, the orientation helpers and the pose text files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/anim_database.h"
#include "engine/scene/anim_log.h"
#include "engine/scene/anim_orient.h"
#include "platform/paths.h"
#include "tests/support/test_paths.h"

namespace {

// Exercises the animation database, its skeletons, models and poses, the orientation maths and the
// pose text format. The skeleton tests build bones through two small helpers and then read the
// records' links directly, so they pin the child and sibling order as well as the return values.
// The orientation tests compare rotation matrices or vector components within a tolerance. The
// pose file test ties these together: it links pose bones to skeleton bones, writes the tree,
// compares the exact text and reads the first bone back.
struct SkeletonDeleter {
  void operator()(anim_Skeleton* s) const { anim_SkeletonFree(s); }
};
using SkeletonPtr = std::unique_ptr<anim_Skeleton, SkeletonDeleter>;

// A failed allocation is reported as a test failure, but the skeleton is still returned and still
// freed by its owner.
SkeletonPtr skeletonOf(int32_t bones) {
  SkeletonPtr skeleton(anim_SkeletonNew());
  EXPECT_TRUE(anim_SkeletonAllocBones(skeleton.get(), bones, true));
  return skeleton;
}

// Returns what anim_SkeletonDefineBone returns: the bone's own index, or -1 when it is refused.
// Every bone gets the name "b" and the same three angles, so tests vary only index, parent and x.
int32_t define(anim_Skeleton* s, int32_t i, int32_t parent, float x = 0.0f) {
  return anim_SkeletonDefineBone(s, i, "b", parent, x, 0.0f, 0.0f, 0.1f, 0.2f, 0.3f, 1.0f, 1.0f, 1.0f, 0.0f);
}

TEST(AnimDatabase, TablesAnswerOnlyIndicesBelowTheirCounts) {
  anim_Database* db = anim_DatabaseNew();
  ASSERT_TRUE(anim_DatabaseAllocSkeletons(db, 2, true));
  EXPECT_FALSE(anim_DatabaseAllocSkeletons(db, 5, true));  // already allocated
  ASSERT_TRUE(anim_DatabaseAllocModels(db, 1, true));
  anim_Skeleton* a = anim_SkeletonNew();
  anim_Skeleton* b = anim_SkeletonNew();
  anim_DatabaseSetSkeleton(db, 0, a);
  anim_DatabaseSetSkeleton(db, 1, b);
  // Index 2 equals the count, the first index past the table. Had it been stored, a would be held
  // twice.
  anim_DatabaseSetSkeleton(db, 2, a);  // ignored
  EXPECT_EQ(anim_DatabaseGetSkeleton(db, 1), b);
  EXPECT_EQ(anim_DatabaseGetSkeleton(db, 2), nullptr);
  EXPECT_EQ(anim_DatabaseGetSkeleton(db, -1), nullptr);
  EXPECT_EQ(anim_DatabaseGetModel(db, 1), nullptr);
  EXPECT_EQ(anim_DatabaseGetModel(nullptr, 0), nullptr);
  anim_Model* model = anim_ModelNew();
  ASSERT_TRUE(anim_ModelInit(model, "Body", 4, 1, nullptr));
  anim_DatabaseSetModel(db, 0, model);
  EXPECT_EQ(anim_DatabaseFindModel(db, "Body"), model);
  EXPECT_EQ(anim_DatabaseFindModel(db, "body"), nullptr);  // exact, case-sensitive
  EXPECT_EQ(anim_DatabaseFindModel(db, nullptr), nullptr);
  // Index 7 lies outside the one-entry table, so the model can only have been found by its name.
  anim_DatabaseDeleteModel(db, 7, "Body");  // by name
  EXPECT_EQ(anim_DatabaseGetModel(db, 0), nullptr);
  anim_DatabaseDeleteSkeleton(db, 1, "none");  // no name matches: index 1
  EXPECT_EQ(anim_DatabaseGetSkeleton(db, 1), nullptr);
  EXPECT_EQ(anim_DatabaseGetSkeleton(db, 0), a);
  // Skeleton b went with the delete at index 1, so only a is still held here; the test must not
  // free either of them itself.
  anim_DatabaseFree(db);  // frees the skeleton left
}

TEST(AnimDatabase, ASkeletonOfNoBonesStillFreesItsArray) {
  // The leak checker of the test run reports the one-entry array if freeing the skeleton keeps it.
  SkeletonPtr s = skeletonOf(0);
  EXPECT_EQ(s->boneCount, 0);
  // A count of zero still gives an array with one entry, initialised like any other bone with word
  // -1.
  ASSERT_NE(s->bones, nullptr);
  EXPECT_EQ(s->bones[0].word, -1);
  s.reset();
}

TEST(AnimDatabase, BonesAreDefinedParentsFirst) {
  SkeletonPtr s = skeletonOf(5);
  EXPECT_FALSE(anim_SkeletonAllocBones(s.get(), 3, true));  // the first array stays
  EXPECT_EQ(s->boneCount, 5);
  EXPECT_EQ(s->bones[4].word, -1);
  EXPECT_EQ(s->bones[4].orientation.dirty, 1);
  EXPECT_EQ(define(s.get(), 0, -1, 1.0f), 0);
  EXPECT_EQ(define(s.get(), 1, 0), 1);
  // Bone 2 is skipped on purpose: it stays undefined, so the refusals that follow can be checked
  // against an untouched record.
  EXPECT_EQ(define(s.get(), 3, 0), 3);
  // Bone 2 with parent 3, bone 4 with itself, bone 4 with -2: refused, nothing changed.
  EXPECT_EQ(define(s.get(), 2, 3, 9.0f), -1);
  // The refused call passed x = 9, so a zero here shows that the parent was checked before
  // anything was stored.
  EXPECT_EQ(s->bones[2].position[0], 0.0f);
  EXPECT_EQ(define(s.get(), 4, 4), -1);
  EXPECT_EQ(define(s.get(), 4, -2), -1);
  // With five bones the last valid index is 4.
  EXPECT_EQ(define(s.get(), 5, 0), -1);
  // Children newest first; the angles and name stored.
  EXPECT_EQ(s->bones[0].firstChild, &s->bones[3]);
  EXPECT_EQ(s->bones[3].nextSibling, &s->bones[1]);
  EXPECT_FLOAT_EQ(s->bones[1].orientation.pitch, 0.2f);
  EXPECT_STREQ(s->bones[1].name, "b");
  // Defined again under another parent, a bone leaves its old parent's list instead of looping.
  EXPECT_EQ(define(s.get(), 3, 1), 3);
  // Bone 0's list was 3, 1. Moving bone 3 under bone 1 leaves only bone 1 there, with no sibling
  // after it.
  EXPECT_EQ(s->bones[0].firstChild, &s->bones[1]);
  EXPECT_EQ(s->bones[1].nextSibling, nullptr);
  EXPECT_EQ(s->bones[1].firstChild, &s->bones[3]);
  EXPECT_EQ(anim_SkeletonGetBone(s.get(), 5), nullptr);
  // Bones 0, 1 and 3 share this name; the search answers with bone 0.
  EXPECT_EQ(anim_SkeletonFindBone(s.get(), "b"), &s->bones[0]);
}

TEST(AnimDatabase, PosesAndModelsKeepTheirTables) {
  SkeletonPtr s = skeletonOf(20);
  ASSERT_TRUE(anim_SkeletonAllocPoses(s.get(), 3, true));
  EXPECT_FALSE(anim_SkeletonAllocPoses(s.get(), 4, true));
  EXPECT_EQ(s->poseCount, 3);
  // The names start out null, so a search by name has to pass over null entries.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s->poseNames[i], nullptr);
  anim_SkeletonSetPose(s.get(), 1, anim_PoseNew(2));
  EXPECT_EQ(anim_SkeletonFindPose(s.get(), "x"), nullptr);  // nothing is named
  EXPECT_EQ(anim_SkeletonGetPose(s.get(), 3), nullptr);
  EXPECT_NE(anim_SkeletonGetPose(s.get(), 1), nullptr);

  anim_Model* model = anim_ModelNew();
  ASSERT_TRUE(anim_ModelInit(model, "m", 100, 10, s.get()));
  // The table holds the model's 100 vertices plus one entry for each of the skeleton's 20 bones,
  // while anim_ModelVertexCount reports the 100 alone.
  EXPECT_EQ(model->vertexTable.count, 120);
  EXPECT_EQ(anim_ModelVertexCount(model), 100);
  EXPECT_EQ(model->vertexTable.bones[119], -1);
  anim_VertexTableSet(&model->vertexTable, 120, 1.0f, 1.0f, 1.0f, 3);  // ignored
  anim_VertexTableSet(&model->vertexTable, 5, 1.0f, 2.0f, 3.0f, 3);
  EXPECT_EQ(model->vertexTable.bones[5], 3);
  anim_Model* tooBig = anim_ModelNew();
  EXPECT_FALSE(anim_ModelInit(tooBig, "too many", 32760, 1, s.get()));  // 32780 entries do not fit
  delete tooBig;
  // anim_ModelDestroy releases what the model holds but not the model object, hence the separate
  // delete.
  anim_ModelDestroy(model);
  delete model;

  anim_VertexTable empty;
  // A negative count is accepted as an empty table, whereas 40000 below is refused.
  ASSERT_TRUE(anim_VertexTableInit(&empty, -1));
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.positions, nullptr);
  EXPECT_FALSE(anim_VertexTableInit(&empty, 40000));
}

TEST(AnimDatabase, PoseTreesCountAndAppend) {
  anim_PoseBone* pose = anim_PoseNew(4);
  anim_PoseBoneAddChild(&pose[0], &pose[1]);
  anim_PoseBoneAddChild(&pose[0], &pose[2]);
  // Adding a child puts it at the front, giving 2, 1; appending a sibling walks to the end of the
  // list, giving 2, 1, 3.
  anim_PoseBoneAppendSibling(&pose[2], &pose[3]);
  EXPECT_EQ(pose[0].firstChild, &pose[2]);
  EXPECT_EQ(pose[2].nextSibling, &pose[1]);
  EXPECT_EQ(pose[1].nextSibling, &pose[3]);
  EXPECT_EQ(anim_PoseBoneCountTree(&pose[0]), 4);
  EXPECT_EQ(anim_PoseBoneCountTree(nullptr), 0);
  anim_PoseFree(pose);
  // A deep chain counts without running out of stack.
  anim_PoseBone* chain = anim_PoseNew(30000);
  // Each bone becomes the only child of the one before it, so the tree is 30000 levels deep.
  for (int i = 1; i < 30000; ++i) anim_PoseBoneAddChild(&chain[i - 1], &chain[i]);
  EXPECT_EQ(anim_PoseBoneCountTree(chain), 30000);
  anim_PoseFree(chain);
}

// Compares the rebuilt matrices, not the angles, because different angle triples can describe the
// same rotation. The middle angle stays inside a quarter turn either way (1.5 against about
// 1.571).
TEST(AnimOrient, MatrixToAnglesInvertsTheOrientationMatrix) {
  for (float a1 : {-2.5f, -0.3f, 0.0f, 1.1f, 3.0f}) {
    for (float a2 : {-1.4f, -0.2f, 0.0f, 0.7f, 1.5f}) {
      for (float a3 : {-3.0f, -0.9f, 0.0f, 0.4f, 2.2f}) {
        OrientedObject source;
        source.setAngles(a1, a2, a3);
        float m[9];
        source.getMatrix(m);
        OrientedObject back;
        anim_MatrixToAngles(m, &back);
        EXPECT_EQ(back.dirty, 1);
        float n[9];
        back.getMatrix(n);
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(n[i], m[i], 2e-5f) << a1 << " " << a2 << " " << a3;
      }
    }
  }
}

TEST(AnimOrient, LookAtPointsTheForwardAxis) {
  OrientedObject o;
  const float forward[3] = {3.0f, -4.0f, 12.0f};
  const float up[3] = {0.0f, 0.0f, 1.0f};
  ASSERT_TRUE(anim_LookAtAngles(forward, up, &o));
  float m[9];
  o.getMatrix(m);
  // The forward axis sits in elements 1, 4 and 7. The vector (3, -4, 12) has length 13, so the
  // axis is that vector divided by 13.
  EXPECT_NEAR(m[1], 3.0f / 13.0f, 1e-5f);
  EXPECT_NEAR(m[4], -4.0f / 13.0f, 1e-5f);
  EXPECT_NEAR(m[7], 12.0f / 13.0f, 1e-5f);
  // A forward vector of no length leaves the orientation as it was.
  o.setAngles(0.5f, 0.5f, 0.5f);
  const float none[3] = {0.0f, 0.0f, 0.0f};
  EXPECT_FALSE(anim_LookAtAngles(none, up, &o));
  EXPECT_EQ(o.yaw, 0.5f);
  // Up along forward, or no up at all: still finite angles.
  const float along[3] = {0.0f, 0.0f, 2.0f};
  ASSERT_TRUE(anim_LookAtAngles(along, up, &o));
  EXPECT_TRUE(std::isfinite(o.yaw) && std::isfinite(o.pitch) && std::isfinite(o.roll));
  ASSERT_TRUE(anim_LookAtAngles(forward, none, &o));
}

TEST(AnimOrient, TwoBoneSolveReachesTheTarget) {
  const float start[3] = {0.0f, 0.0f, 0.0f};
  const float target[3] = {3.0f, 0.0f, 0.0f};
  const float hint[3] = {0.0f, 0.0f, 1.0f};
  float first[3], second[3];
  // The results are the two bones' vectors, not joint positions: each has length 2 and together
  // they span the distance 3. The joint lies 1.5 along x and sqrt(4 - 2.25), about 1.32, towards
  // the hint.
  anim_TwoBoneSolve(start, target, hint, 2.0f, 2.0f, first, second);
  EXPECT_NEAR(std::sqrt(first[0] * first[0] + first[1] * first[1] + first[2] * first[2]), 2.0f, 1e-5f);
  EXPECT_NEAR(std::sqrt(second[0] * second[0] + second[1] * second[1] + second[2] * second[2]), 2.0f, 1e-5f);
  EXPECT_NEAR(first[0] + second[0], 3.0f, 1e-5f);
  EXPECT_GT(first[2], 0.0f);  // bends towards the hint
  const float far[3] = {10.0f, 0.0f, 0.0f};
  // The target is 10 away but the bones reach only 4, so the first bone points straight at it with
  // its full length along x.
  anim_TwoBoneSolve(start, far, hint, 2.0f, 2.0f, first, second);
  EXPECT_FLOAT_EQ(first[0], 2.0f);
  // Start and target coincide, which leaves no direction to normalise; the results must still be
  // finite.
  anim_TwoBoneSolve(start, start, hint, 2.0f, 2.0f, first, second);
  EXPECT_TRUE(std::isfinite(first[0]) && std::isfinite(second[2]));
}

TEST(AnimPoseFile, WritesTheTreeInAddedOrderAndReadsItBack) {
  const std::string folder = testing_support::freshScratchFolder();
  const std::string path = folder + "/pose.txt";
  SkeletonPtr s = skeletonOf(3);
  anim_SkeletonDefineBone(s.get(), 0, "hips", -1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0);
  anim_SkeletonDefineBone(s.get(), 1, "left", 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0);
  anim_SkeletonDefineBone(s.get(), 2, "right", 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0);
  anim_PoseBone* pose = anim_PoseNew(3);
  for (int i = 0; i < 3; ++i) {
    // The written names come from the skeleton's bones through this link, so the skeleton has to
    // outlive the pose's use.
    pose[i].skeletonBone = &s->bones[i];
    pose[i].index = static_cast<int16_t>(i);
  }
  pose[0].position[0] = 10.0f;
  pose[0].orientation.setAngles(-1.0f, 0.0f, 0.0f);
  // Adding children at the front makes the list 2, 1, yet the file must show 1 before 2, the order
  // in which they were added.
  anim_PoseBoneAddChild(&pose[0], &pose[1]);
  anim_PoseBoneAddChild(&pose[0], &pose[2]);
  pose[2].orientation.setAngles(0.0f, 7.0f, 0.0f);  // 401.07 degrees: the remainder of 360
  ASSERT_EQ(anim_PoseWrite(pose, path.c_str(), 4, "wave"), 0);
  std::FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char text[1024] = {};
  const size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  const std::string written(text, length);
  char wrapped[32];
  // Computed with the same float factor instead of typed as a literal, so the digits match the
  // writer's: 401.07 - 360 is about 41.07.
  std::snprintf(wrapped, sizeof wrapped, "%f", std::fmod(7.0f * 57.295826f, 360.0f));
  // Positions are written at a tenth of their value (10 becomes 1.000000) and angles in degrees
  // (-1 becomes -57.295826). The closing bracket has no line break after it.
  EXPECT_EQ(written,
            "\tPOSE 4 NAME \"wave\" NUMBONES 3 (\n"
            "\t\tBONE 0 \"hips\"\n\t\tPOS 1.000000 0.000000 0.000000\n\t\tROT -57.295826 0.000000 0.000000\n"
            "\t\tBONE 1 \"left\"\n\t\tROT 0.000000 0.000000 0.000000\n"
            "\t\tBONE 2 \"right\"\n\t\tROT 0.000000 " + std::string(wrapped) + " 0.000000\n\t)");

  // Reading the bones back gives the index, the position and the angles as they were.
  file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char header[128];
  // The POSE header line must be consumed first, since anim_PoseBoneRead starts at a BONE line.
  ASSERT_NE(std::fgets(header, sizeof header, file), nullptr);
  anim_PoseBone* read = anim_PoseNew(1);
  ASSERT_TRUE(anim_PoseBoneRead(read, file));
  std::fclose(file);
  EXPECT_EQ(read->index, 0);
  // Reading multiplies the position by ten again, undoing the scale of the file.
  EXPECT_NEAR(read->position[0], 10.0f, 1e-4f);
  EXPECT_NEAR(read->orientation.yaw, -1.0f, 1e-5f);
  anim_PoseFree(read);
  // Capturing has to start before the call that prints. The folder "none" does not exist, so
  // opening the file fails and the call returns -1.
  testing::internal::CaptureStdout();
  EXPECT_EQ(anim_PoseWriteAt(pose, (folder + "/none/x.txt").c_str(), 1, "x", 1, 2, 3), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open file!\n");
  anim_PoseFree(pose);
}

}  // namespace
