// The animation text loader: what the small file builds, the language's edges, and where every
// malformed variant ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/scene/anim_log.h"
#include "engine/scene/lmanim_loader.h"
#include "engine/scene/lmanim_scanner.h"
#include "engine/scene/shape.h"
#include "platform/paths.h"
#include "tests/doubles/game_doubles.h"
#include "tests/engine/support/anim_fixture.h"

namespace anim_test {
namespace {

// Pi over 180 as a float: the file text gives angles in degrees and the loaded orientations are
// compared in radians.
constexpr float kDeg = 0.01745328f;

class LmanimLoaderTest : public AnimTest {};

// One load is checked in layers: bones first, then the model that hangs on them, then the poses.
// ASSERT guards each pointer and count before it is followed, so a failed load ends the test
// instead of crashing it.
TEST_F(LmanimLoaderTest, SmallFileBuildsBonesTreeVerticesNormalsAndPoses) {
  anim_Database* db = load(smallFile());
  ASSERT_NE(db, nullptr) << lastError_;
  ASSERT_EQ(db->skeletonCount, 1);
  ASSERT_EQ(db->modelCount, 1);
  anim_Skeleton* skeleton = anim_DatabaseGetSkeleton(db, 0);
  ASSERT_NE(skeleton, nullptr);
  ASSERT_EQ(skeleton->boneCount, 3);
  EXPECT_EQ(skeleton->name, nullptr);
  const anim_SkeletonBone* bones = skeleton->bones;
  const char* names[3] = {"root", "spine", "head"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(bones[i].name, names[i]);
    EXPECT_EQ(bones[i].index, i);
    EXPECT_EQ(bones[i].word, -1);
    // kBonePositions holds the positions after scaling, so the same table serves below for the
    // vertex offsets.
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(bones[i].position[c], kBonePositions[i][c]) << i;
  }
  // Tree: root -> spine -> head; the INTERPOLATE form sets the flag.
  EXPECT_EQ(bones[0].parent, nullptr);
  // Links are compared by address: parents and children must point into this same bone array, not
  // at copies.
  EXPECT_EQ(bones[0].firstChild, &bones[1]);
  EXPECT_EQ(bones[1].parent, &bones[0]);
  EXPECT_EQ(bones[1].firstChild, &bones[2]);
  EXPECT_EQ(bones[2].parent, &bones[1]);
  EXPECT_EQ(bones[2].firstChild, nullptr);
  EXPECT_EQ(bones[0].interpolate, 0);
  EXPECT_EQ(bones[2].interpolate, 1);
  // The first of the three ROT angles is the yaw; the file's 10.0 degrees arrives as about 0.1745.
  EXPECT_FLOAT_EQ(bones[1].orientation.yaw, 10.0f * kDeg);
  EXPECT_EQ(bones[1].orientation.dirty, 1);

  anim_Model* model = anim_DatabaseGetModel(db, 0);
  ASSERT_NE(model, nullptr);
  EXPECT_STREQ(model->name, "Body");
  EXPECT_EQ(model->skeleton, skeleton);
  // The table counts 23 entries but only 20 are vertices of the model; the difference of 3 equals
  // the bone count. Loops over vertices take their bound from anim_ModelVertexCount, as the
  // table's count would run past them.
  EXPECT_EQ(model->vertexTable.count, 23);
  ASSERT_EQ(anim_ModelVertexCount(model), 20);
  const auto& specs = smallVertices();
  for (int i = 0; i < 20; ++i) {
    const VertexSpec& v = specs[i];
    const float file[3] = {v.x, v.y, v.z};
    for (int c = 0; c < 3; ++c) {
      // The expected value is the scaled file coordinate minus the bone's scaled position, with no
      // rotation undone. The spine has a yaw of 10 degrees, yet its vertices are still offset by
      // plain subtraction.
      EXPECT_FLOAT_EQ(model->vertexTable.positions[i][c], file[c] * 0.5f - kBonePositions[v.bone][c]) << i;
    }
    EXPECT_EQ(model->vertexTable.bones[i], v.bone) << i;
  }
  // With SCALE 0.5 the spine at POS 2.0 0.0 4.0 sits at (1, 0, 2); its vertex given at 4.0 0.0 4.0 is (1, 0, 0).
  EXPECT_FLOAT_EQ(model->vertexTable.positions[8][0], 1.0f);
  EXPECT_FLOAT_EQ(model->vertexTable.positions[8][2], 0.0f);
  // Normal i is the one the triangles gave vertex i: (i, 1, 0).
  ASSERT_EQ(model->normalCount, 20);
  // The lengths are far from 1 for large i, for example (19, 1, 0), so this also shows that the
  // loader keeps normals as written and doesn't normalise them.
  for (int i = 0; i < 20; ++i) {
    EXPECT_FLOAT_EQ(model->normals[i][0], static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(model->normals[i][1], 1.0f);
  }

  // Poses: angles relative to the skeleton's, 370 degrees as 10, -370 as -10; root positions scaled.
  ASSERT_EQ(skeleton->poseCount, 3);
  for (int p = 0; p < 3; ++p) {
    // An ASSERT, because the poses are indexed through these pointers below.
    ASSERT_NE(skeleton->poses[p], nullptr);
    EXPECT_EQ(skeleton->poseNames[p], nullptr);
  }
  const anim_PoseBone* rest = skeleton->poses[0];
  // The rest pose gives the spine ROT 10.0, the same as the skeleton does, so the relative yaw is
  // 10 - 10 = 0.
  EXPECT_FLOAT_EQ(rest[1].orientation.yaw, 0.0f);
  // Each pose has a tree of its own inside its own array; skeletonBone is the link back to the
  // bone it poses.
  EXPECT_EQ(rest[0].firstChild, &rest[1]);
  EXPECT_EQ(rest[1].firstChild, &rest[2]);
  EXPECT_EQ(rest[2].parent, &rest[1]);
  EXPECT_EQ(rest[2].skeletonBone, &bones[2]);
  EXPECT_EQ(rest[2].index, 2);
  const anim_PoseBone* turn = skeleton->poses[1];
  EXPECT_FLOAT_EQ(turn[0].position[0], 1.0f);
  // The bound is absolute because bringing 370 degrees back to 10 loses low bits that the tight
  // relative check of EXPECT_FLOAT_EQ might not forgive.
  EXPECT_NEAR(turn[0].orientation.roll, 10.0f * kDeg, 2e-6f);
  // The wrap comes before the difference: -370 becomes -10, and taking off the skeleton's own 10
  // degrees leaves -20.
  EXPECT_NEAR(turn[1].orientation.yaw, -10.0f * kDeg - 10.0f * kDeg, 2e-6f);
  EXPECT_FLOAT_EQ(turn[2].orientation.pitch, 90.0f * kDeg);
  EXPECT_EQ(turn[1].position[0], 0.0f);  // only roots keep a position
  const anim_PoseBone* crouch = skeleton->poses[2];
  // The forms with TRAN and SCALE define nothing: the root is the line after the ignored one.
  EXPECT_FLOAT_EQ(crouch[0].position[2], -0.5f);
  // The third ROT angle is the roll, so a value here rather than in yaw or pitch fixes the order
  // of the three.
  EXPECT_FLOAT_EQ(crouch[2].orientation.roll, -30.0f * kDeg);
  // Counting from the root reaches all three bones only if the child links of this pose are
  // complete.
  EXPECT_EQ(anim_PoseBoneCountTree(crouch), 3);
}

TEST_F(LmanimLoaderTest, SmallFileDefinesTexturesMaterialsAndThePrimitiveStream) {
  anim_Database* db = load(smallFile());
  ASSERT_NE(db, nullptr) << lastError_;
  // Two textures from the pictures (the second named in another case) and two materials.
  int16_t skin = -1, suit = -1;
  // The ids are looked up by name, so the test doesn't depend on the numbers the text uses for its
  // textures being the ids in the engine's table.
  for (int16_t id = 0; id < qv_GetTextureCount(); ++id) {
    if (!gTextureTab[id].inUse) continue;
    if (std::string(gTextureTab[id].name) == "SkinTex") skin = id;
    if (std::string(gTextureTab[id].name) == "SuitTex") suit = id;
  }
  ASSERT_GE(skin, 0);
  ASSERT_GE(suit, 0);
  EXPECT_EQ(gTextureTab[suit].width, 32);
  EXPECT_EQ(gTextureTab[suit].height, 16);
  int32_t skinMaterial = -1, suitMaterial = -1;
  for (int32_t id = 0; id <= gHighestMaterialID; ++id) {
    // Entries based on another material are passed over. The loop keeps the last match, so a
    // derived entry with the same texture would otherwise take the place of the base material.
    if (!gMaterialTab[id].inUse || gMaterialTab[id].baseMaterial != id) continue;
    if (gMaterialTab[id].texture == skin) skinMaterial = id;
    if (gMaterialTab[id].texture == suit) suitMaterial = id;
  }
  ASSERT_GE(skinMaterial, 0);
  ASSERT_GE(suitMaterial, 0);
  const qv_Material& m = gMaterialTab[skinMaterial];
  // Colours are scaled by 255 and cut, not rounded: 0.2 gives 51, while 0.5 would give 127.5 and
  // ends as 127. The fourth component stays 0 here.
  EXPECT_EQ(std::vector<int>(m.ambient, m.ambient + 4), (std::vector<int>{51, 102, 153, 0}));
  EXPECT_EQ(std::vector<int>(m.diffuse, m.diffuse + 4), (std::vector<int>{255, 127, 0, 0}));
  // The transparency value lands in the fourth emission component, scaled like the colours, so 1.0
  // becomes 255.
  EXPECT_EQ(m.emission[3], 255);  // TRANSPARENCY 1.0

  const anim_Model* model = anim_DatabaseGetModel(db, 0);
  // Seven V/N/T triangles (13 words), one V/T and one TEXTRIANGLE polygon (16 words), -2; the float
  // form of TEXTRIANGLE and FLATTRIANGLE leave nothing.
  ASSERT_EQ(model->primStreamLength, 7 * 13 + 2 * 16 + 1);
  // The offsets below follow from the lengths: the polygons start at 7 * 13 = 91 and 91 + 16 =
  // 107, and the end mark sits at 107 + 16 = 123.
  const int32_t* s = model->primStream;
  const std::vector<int32_t> first(s, s + 13);
  // The 13 words are type, corner count, material, six texture words, three vertices and the list
  // end -1. The material word holds the engine's id, not the file's number.
  EXPECT_EQ(first, (std::vector<int32_t>{qv_TexTri, 3, skinMaterial, 0, 256, 256, 256, 256, 0, 0, 1, 2, -1}));
  const std::vector<int32_t> poly(s + 91, s + 107);
  // A textured polygon names three vertices ahead of its vertex list, which is why 0 2 4 appears
  // twice and the record has 16 words for 3 corners.
  EXPECT_EQ(poly, (std::vector<int32_t>{qv_TexPoly, 3, skinMaterial, 0, 256, 0, 256, 0, 0, 0, 2, 4, 0, 2, 4, -1}));
  const std::vector<int32_t> suitPoly(s + 107, s + 123);
  EXPECT_EQ(suitPoly, (std::vector<int32_t>{qv_TexPoly, 3, suitMaterial, 0, 256, 256, 0, 0, 256, 1, 3, 5, 1, 3, 5, -1}));
  EXPECT_EQ(s[123], -2);
}

TEST_F(LmanimLoaderTest, ScaleAndVersionMustBeWrittenAsFloats) {
  // An integer where the grammar wants a float is a syntax error: the load gives null and no
  // message, which is how it differs from a value that parses but is refused.
  EXPECT_EQ(load(replaced(smallFile(), "SCALE 0.5", "SCALE 1")), nullptr);
  EXPECT_EQ(lastError_, "");
  EXPECT_EQ(anim_GetLoaderCounts().syntaxErrors, 1);
  EXPECT_EQ(load(replaced(smallFile(), "VERSION 1.0", "VERSION 1")), nullptr);
  EXPECT_EQ(lastError_, "");
  anim_Database* db = load(replaced(smallFile(), "SCALE 0.5", "SCALE 1.0"));
  ASSERT_NE(db, nullptr) << lastError_;
  // The spine's file position of 2.0 stays 2.0 at scale 1.0, where the unchanged file gives 1.0.
  EXPECT_FLOAT_EQ(anim_DatabaseGetSkeleton(db, 0)->bones[1].position[0], 2.0f);
  // The failed loads above must not have reached the rider's error exit, which only errors with a
  // message do.
  EXPECT_TRUE(game_doubles::state().riderAnimErrors.empty());
}

TEST_F(LmanimLoaderTest, KeywordsInAnyCaseAndCrLfLinesParse) {
  // The first flag of smallFile asks for CR LF line ends, the second for lower-case keywords.
  anim_Database* lower = load(smallFile(false, true));
  ASSERT_NE(lower, nullptr) << lastError_;
  EXPECT_STREQ(anim_DatabaseGetModel(lower, 0)->name, "Body");  // strings keep their case
  EXPECT_EQ(anim_GetLoaderCounts().illegalTokens, 0);
  const std::string crlf = smallFile(true, false);
  anim_Database* windows = load(crlf);
  ASSERT_NE(windows, nullptr) << lastError_;
  // Each carriage return is an illegal token, counted and skipped (but the one a comment takes with it).
  int32_t returns = 0;
  // The returns are counted in the text itself, so the small file may gain lines without breaking
  // the check. A further comment line would change the one that is subtracted.
  for (char c : crlf) returns += c == '\r';
  EXPECT_EQ(anim_GetLoaderCounts().illegalTokens, returns - 1);
  // Equal stream lengths show that the skipped characters dropped no primitive.
  EXPECT_EQ(anim_DatabaseGetModel(windows, 0)->primStreamLength, anim_DatabaseGetModel(lower, 0)->primStreamLength);
}

TEST_F(LmanimLoaderTest, EmptyListsParseAndPosesStillNeedTheirSkeleton) {
  // Everything before the skeletons is kept, so the texture and material blocks are still valid
  // and only the later lists vary.
  const std::string head = smallFile().substr(0, smallFile().find("SKELETONS 1"));
  // The pose error is the proof that the empty lists parsed, since the loader has to get past them
  // to raise it. It comes even for zero poses, because skeleton 0 doesn't exist.
  EXPECT_EQ(errorOf(head + "SKELETONS 0 MODELS 0 POSES 0 SKELETON 0 \"x\""),
            "anim_SkeletonPoses error, Trying to define a pose on a nonexisting skeleton.");
  EXPECT_EQ(errorOf(head + "SKELETONS 0 ( ) MODELS 0 ( ) POSES 0 SKELETON 0 \"x\" ( )"),
            "anim_SkeletonPoses error, Trying to define a pose on a nonexisting skeleton.");
  // Without the pose block the file is incomplete: a syntax error.
  EXPECT_EQ(load(head + "SKELETONS 0 MODELS 0"), nullptr);
  EXPECT_EQ(lastError_, "");
}

TEST_F(LmanimLoaderTest, FloatTexCoordTrianglesLeaveOnlyTheEndMark) {
  std::string text = smallFile();
  // The whole primitive list is cut out and replaced by one triangle. The search strings include
  // indentation and line ends, so a change to the layout of the small file must be carried over
  // here, or the substr at npos throws.
  const size_t from = text.find("    DEFAULT MATERIAL 0");
  const size_t to = text.find("  )\n)\nPOSES");
  text = text.substr(0, from) +
         "    TEXTRIANGLE MATERIAL 1 \"m\" TEXTURE 1 \"t\" VERTICES 1 3 5 UV 0.0 0.0 1.0 0.0 1.0 1.0\n" +
         text.substr(to);
  anim_Database* db = load(text);
  ASSERT_NE(db, nullptr) << lastError_;
  const anim_Model* model = anim_DatabaseGetModel(db, 0);
  ASSERT_EQ(model->primStreamLength, 1);
  EXPECT_EQ(model->primStream[0], -2);
  // No triangle named a normal: every vertex keeps the first one.
  EXPECT_FLOAT_EQ(model->normals[7][0], 19.0f);
}

TEST_F(LmanimLoaderTest, ABoneCannotBeItsOwnParentAndLongNamesAreCut) {
  const std::string longName(120, 'n');
  // The spine names itself as parent. Unlike a parent number out of range, this doesn't end the
  // load.
  std::string text = replaced(smallFile(), "PARENT 0 \"root\"", "PARENT 1 \"spine\"");
  text = replaced(text, "BONE 0 NAME \"root\"", "BONE 0 NAME \"" + longName + "\"");
  anim_Database* db = load(text);
  ASSERT_NE(db, nullptr) << lastError_;
  const anim_Skeleton* skeleton = anim_DatabaseGetSkeleton(db, 0);
  // The spine was not defined: no parent, not linked under the root, still at the origin.
  EXPECT_EQ(skeleton->bones[1].parent, nullptr);
  // The head still names the spine as its parent, but without the spine's own link nothing hangs
  // under the root.
  EXPECT_EQ(skeleton->bones[0].firstChild, nullptr);
  EXPECT_EQ(skeleton->bones[1].position[0], 0.0f);
  // A name of 120 characters is kept up to anim_kBoneNameMax and the load goes on.
  EXPECT_EQ(std::string(skeleton->bones[0].name), longName.substr(0, anim_kBoneNameMax));
}

// One edit to the small file and the outcome it must have: the first three fields are the label
// for the trace, the text to find and its replacement.
struct Malformed {
  const char* what;
  const char* from;
  const char* to;
  const char* message;  // "" for a syntax error (null database, nothing reported)
};

// Each row breaks one thing in an otherwise good file, so the message belongs to that edit alone.
// Many rows sit just past a limit: with 3 bones, BONE 3 is refused, and with 4 texture
// coordinates, index 4 is. The search strings carry enough context to hit the right block, as
// SKELETON 0 "rider" followed by NUMBONES is the skeleton and by NUMVERTICES the model. A new row
// needs a search string that really occurs in the small file.
const Malformed kMalformed[] = {
    {"texture number", "TEXTURE 1 NAME", "TEXTURE 100 NAME", "anim_LoadTexture error, Texture number out of range"},
    {"absolute texture path", "\"pics\\skin.bmp\"", "\"/etc/hostname\"",
     "anim_LoadTexture error, Texture file outside the game folder"},
    {"texture path leaving the root", "\"pics\\skin.bmp\"", "\"pics\\..\\..\\skin.bmp\"",
     "anim_LoadTexture error, Texture file outside the game folder"},
    {"drive letter", "\"pics\\skin.bmp\"", "\"C:\\skin.bmp\"",
     "anim_LoadTexture error, Texture file outside the game folder"},
    {"missing texture file", "\"pics\\skin.bmp\"", "\"pics\\none.bmp\"",
     "anim_LoadTexture error, qvu_LoadFileData Error"},
    {"texture file not a picture", "\"pics\\skin.bmp\"", "\"notes.txt\"", "DepackPict Error"},
    {"texture name too long", "\"SkinTex\"", "\"ASkinTextureNameOfFortyCharactersInAll...\"", "qv_DefineTexture Error"},
    {"material number", "MATERIAL 1 NAME", "MATERIAL -1 NAME", "anim_LoadMaterial error, Material number out of range"},
    {"material texture", "TEXTURE 1 TRANSPARENCY", "TEXTURE 100 TRANSPARENCY",
     "anim_LoadMaterial error, Texture number out of range"},
    {"skeleton table", "SKELETONS 1", "SKELETONS 99999",
     "anim_DatabaseAllocSkeletons error, Couldn't allocate skeletons."},
    {"skeleton number", "SKELETON 0 \"rider\" NUMBONES", "SKELETON 1 \"rider\" NUMBONES",
     "anim_SkeletonCreate error, Skeleton number out of range."},
    {"bone count", "NUMBONES 3 (\n    BONE", "NUMBONES 70000 (\n    BONE", "anim_SkeletonCreate error, Couldn't allocate bones."},
    {"bone number", "BONE 2 NAME", "BONE 3 NAME", "anim_SkeletonBone error, Skeleton doesn't contain that bone."},
    {"negative parent", "PARENT 1 \"spine\"", "PARENT -2 \"spine\"",
     "anim_SkeletonBone error, Bone refers to a nonexisting parent."},
    {"parent past the bones", "PARENT 1 \"spine\"", "PARENT 3 \"spine\"",
     "anim_SkeletonBone error, Bone refers to a nonexisting parent."},
    {"model table", "MODELS 1", "MODELS -3", "anim_DatabaseAllocModels error, Couldn't allocate models."},
    {"model number", "MODEL 0 NAME", "MODEL 1 NAME", "anim_ModelCreate error, Model number out of range."},
    {"model skeleton", "SKELETON 0 \"rider\" NUMVERTICES", "SKELETON 4 \"rider\" NUMVERTICES",
     "anim_ModelCreate error, Trying to define a model on a nonexisting skeleton."},
    {"vertex count", "NUMVERTICES 20", "NUMVERTICES -1", "anim_ModelCreate error, Bad number of vertices."},
    {"huge vertex count", "NUMVERTICES 20", "NUMVERTICES 40000", "anim_ModelCreate error, Bad number of vertices."},
    {"too many vertices", "NUMVERTICES 20", "NUMVERTICES 19", "anim_LoadShapeVertice error, Too many Vertices"},
    {"vertex bone", "4.0 0.0 4.0 1 \"spine\"", "4.0 0.0 4.0 7 \"spine\"",
     "anim_LoadShapeVertice error, Vertice refers to a nonexisting bone"},
    {"default bone", "DEFAULT BONE 2", "DEFAULT BONE 3",
     "anim_LoadShapeVertice error, Vertice refers to a nonexisting bone"},
    {"too many texture coordinates", "UVCOORDS 4", "UVCOORDS 3", "anim_ModelVec error, Too many items"},
    {"negative texture coordinates", "UVCOORDS 4", "UVCOORDS -1", "anim_ModelArrayMax error, Bad number of items"},
    {"too many normals", "NORMALS 20", "NORMALS 19", "anim_ModelVec error, Too many items"},
    {"texture coordinate index", "T 0 1 2\n", "T 0 1 4\n", "anim_LoadGetU error, UVCoord out of range"},
    {"negative texture coordinate", "T 0 1 2\n", "T -1 1 2\n", "anim_LoadGetU error, UVCoord out of range"},
    {"polygon vertex", "V 0 2 4 T", "V 0 2 40 T", "anim_LoadTexTriPrim error, Vertex out of range"},
    {"textriangle vertex", "VERTICES 1 3 5 UV 3", "VERTICES 1 3 -5 UV 3",
     "anim_LoadTexTriPrim error, Vertex out of range"},
    {"triangle vertex", "V 0 1 2 N", "V 0 1 25 N", "anim_LoadTexTriNormPrim error, Vertex out of range"},
    {"normal number", "N 19 18 17", "N 19 18 20", "anim_LoadTexTriNormPrim error, Normal out of range"},
    {"primitive area", "PRIMITIVES 12 (", "PRIMITIVES 1 (", "anim_LoadTexTriPrim error, Primitive buffer out"},
    {"primitive count", "PRIMITIVES 12 (", "PRIMITIVES 40000 (", "anim_LoadAllocPrims error, Bad number of primitives"},
    {"default material number", "DEFAULT MATERIAL 0", "DEFAULT MATERIAL 100",
     "anim_LoadDefaultMaterial error, Material number out of range"},
    {"undefined default material", "DEFAULT MATERIAL 0", "DEFAULT MATERIAL 5",
     "anim_LoadTexTriNormPrim error, qv_InsertCompositeMaterial Error"},
    {"undefined triangle material", "TEXTRIANGLE MATERIAL 1 \"SuitMat\" TEXTURE 1 \"SuitTex\" VERTICES 1 3 5 UV 3",
     "TEXTRIANGLE MATERIAL 7 \"SuitMat\" TEXTURE 1 \"SuitTex\" VERTICES 1 3 5 UV 3",
     "anim_LoadTexTriPrim error, qv_InsertCompositeMaterial Error"},
    {"pose skeleton", "POSES 3 SKELETON 0", "POSES 3 SKELETON 1",
     "anim_SkeletonPoses error, Trying to define a pose on a nonexisting skeleton."},
    {"pose table", "POSES 3", "POSES -1", "anim_SkeletonPoses error, Couldn't allocate poses."},
    {"pose number", "POSE 2 NAME", "POSE 3 NAME", "anim_SkeletonPoseInit error, Pose number out of range."},
    {"pose bone count", "NAME \"rest\" NUMBONES 3", "NAME \"rest\" NUMBONES 4",
     "anim_SkeletonPoseInit error, Pose contains more bones than skeleton."},
    {"negative pose bone count", "NAME \"rest\" NUMBONES 3", "NAME \"rest\" NUMBONES -1",
     "anim_SkeletonPoseInit error, Pose contains a negative number of bones."},
    {"too many pose bones", "NAME \"rest\" NUMBONES 3", "NAME \"rest\" NUMBONES 2",
     "anim_SkeletonPoseBone error, Pose contains too many bones."},
    {"pose bone number", "BONE 1 \"spine\" ROT 10.0", "BONE 5 \"spine\" ROT 10.0",
     "anim_SkeletonPoseBone error, Skeleton doesn't contain that bone."},
    {"pose bone before its parent",
     "    BONE 0 \"root\" POS 0.0 0.0 0.0 ROT 0.0 0.0 0.0\n    BONE 1 \"spine\" ROT 10.0 0.0 0.0\n",
     "    BONE 1 \"spine\" ROT 10.0 0.0 0.0\n    BONE 0 \"root\" POS 0.0 0.0 0.0 ROT 0.0 0.0 0.0\n",
     "anim_SkeletonPoseBone error, PoseBone refers to not defined parent."},
    {"integer for a float", "AMBIENT 0.2", "AMBIENT 1", ""},
    {"unknown word", "MATERIALS 2", "MATERIALS 2 SHININESS", ""},
    {"unclosed list", "  )\n)\nMODELS", "  )\nMODELS", ""},
    {"trailing token", "ROT 0.0 0.0 -30.0\n  )\n)\n", "ROT 0.0 0.0 -30.0\n  )\n)\n;", ""},
    {"unclosed string", "NAME \"Body\"", "NAME \"Body", ""},
};

TEST_F(LmanimLoaderTest, EveryMalformedVariantEndsInTheParseErrorExitOrANullDatabase) {
  // This file has to exist for the row with a texture that is no picture; otherwise that row would
  // end in the error for a missing file. 13 is the length of the text.
  ASSERT_TRUE(platform::writeWholeFile("notes.txt", "not a picture", 13));
  for (const Malformed& m : kMalformed) {
    SCOPED_TRACE(m.what);
    // The recorded errors, the material and texture tables and the error code outlive a load, so
    // each row starts by clearing them. Otherwise a row could fail on what an earlier one left
    // behind.
    game_doubles::resetGameDoubles();
    qv_ReleaseAllMaterials();
    qv_ReleaseAllTextures();
    qv_ClearError();
    anim_Database* db = load(replaced(smallFile(), m.from, m.to));
    EXPECT_EQ(db, nullptr);
    // EXPECT rather than ASSERT, so one wrong row doesn't hide the results of those after it.
    EXPECT_EQ(lastError_, m.message);
    if (*m.message != 0) {
      // Comparing the whole list demands exactly one report: a second message raised while the
      // load unwinds would fail here.
      EXPECT_EQ(game_doubles::state().riderAnimErrors, std::vector<std::string>{m.message});
    } else {
      EXPECT_TRUE(game_doubles::state().riderAnimErrors.empty());
    }
  }
}

TEST_F(LmanimLoaderTest, TruncatedFilesAndOverlongTokens) {
  const std::string text = smallFile();
  // The cuts cover an empty file, a single character, two places in the middle and a file that
  // lacks only the end of its last block. All of them are syntax errors.
  for (size_t cut : {size_t{0}, size_t{1}, text.size() / 3, text.size() / 2, text.size() - 5}) {
    EXPECT_EQ(load(text.substr(0, cut)), nullptr) << cut;
    EXPECT_EQ(lastError_, "") << cut;
  }
  // A string of more than 8191 characters ends the load; one of 300 is cut and counted.
  EXPECT_EQ(errorOf(replaced(text, "\"Body\"", "\"" + std::string(9000, 'b') + "\"")), "token too large, exceeds YYLMAX");
  // The middle case: too long to keep whole but well below the scanner's limit, so the load
  // succeeds with a shortened name.
  anim_Database* db = load(replaced(text, "\"Body\"", "\"" + std::string(300, 'b') + "\""));
  ASSERT_NE(db, nullptr) << lastError_;
  EXPECT_EQ(std::string(anim_DatabaseGetModel(db, 0)->name), std::string(lmanim::kKeptStringLength, 'b'));
  EXPECT_EQ(anim_GetLoaderCounts().illegalTokens, 1);
  // An integer beyond 32 bits is counted and held at the limit (here a bone count that is then too big).
  EXPECT_EQ(errorOf(replaced(text, "NUMBONES 3 (\n    BONE", "NUMBONES 99999999999 (\n    BONE")),
            "anim_SkeletonCreate error, Couldn't allocate bones.");
}

TEST_F(LmanimLoaderTest, MayaParsingReadsTheGamePathAndReportsAMissingFile) {
  ASSERT_TRUE(platform::createFolder("data\\lmanim"));
  const std::string text = smallFile();
  // The file is written as rider.lmanim and opened as Rider.lmanim, so the lookup has to ignore
  // case.
  ASSERT_TRUE(platform::writeWholeFile("data\\lmanim\\rider.lmanim", text.data(), text.size()));
  anim_Database* db = MayaParsing("data\\lmanim\\Rider.lmanim");
  ASSERT_NE(db, nullptr);
  databases_.push_back(db);
  EXPECT_EQ(anim_DatabaseGetModel(db, 0)->vertexTable.count, 23);
  // MayaParsing returns its database and leaves no current one set, which the -2 case below relies
  // on.
  EXPECT_EQ(anim_GetCurrentDatabase(), nullptr);
  // The messages go to standard output. Only one capture can be active at a time, so each is read
  // back before the next begins.
  testing::internal::CaptureStdout();
  EXPECT_EQ(MayaParsing("data\\lmanim\\Missing.lmanim"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open file!\n");

  // The second entry parses into the current database and creates none.
  testing::internal::CaptureStdout();
  // With no current database the parse has nowhere to put its result and returns -2. The calls
  // below give 0 for success and -1 for a file that can't be opened.
  EXPECT_EQ(anim_ParseFile("data\\lmanim\\Rider.lmanim"), -2);
  anim_Database* target = anim_DatabaseNew();
  anim_SetCurrentDatabase(target);
  EXPECT_EQ(anim_ParseFile("data\\lmanim\\Rider.lmanim"), 0);
  EXPECT_EQ(anim_ParseFile("data\\lmanim\\Missing.lmanim"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Parser failed!\nParser succeded!\nFailed to open file!\n");
  // The current database is cleared before the target is freed, so the global never points at
  // released memory.
  anim_SetCurrentDatabase(nullptr);
  EXPECT_EQ(target->skeletonCount, 1);
  anim_DatabaseFree(target);
}

TEST_F(LmanimLoaderTest, TheDebugLogTracesTheLoadAndDumpsTheBoneTree) {
  const std::string path = root() + "/anim.log";
  ASSERT_TRUE(anim_LogOpen(path.c_str()));
  ASSERT_NE(load(smallFile()), nullptr);
  // The log is closed before it is read back, so that everything written has reached the file.
  anim_LogClose();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::readWholeFile("anim.log", bytes));
  const std::string log(bytes.begin(), bytes.end());
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(log.rfind("Debug started\n", 0), 0u);
  // Each line is searched for on its own; their order in the log isn't checked.
  for (const char* line : {"Skeletons #1\n", "Bone definition #2\n", "SkeletonBone 0, skeletonBoneName: \"root\"\n",
                           "SkeletonBone 0, traversing child:\n", "SkeletonBone 2, has no child:\n",
                           "SkeletonBone 0, has no sibbling:\n", "Model #0\n", "After anim_ModelCreate #0\n",
                           "Primitives done\n", "PoseInit: 2\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

TEST(LmanimScanner, TokensFollowTheLongestMatchAndTheNumberRules) {
  // The text packs the edge cases together: keywords with no space between them, signs, a point
  // with no digits after it, a string across a line end and a comment. Every call to next consumes
  // a token, so the checks below must stay in this order.
  lmanim::Scanner scanner("SkeletonsPOSEx -.5 --5 +7 12. \"a\nb\" // note\n[ NORMALS");
  auto next = [&] { return scanner.next(); };
  lmanim::Token t = next();
  // SKELETON is a keyword too, but the longer SKELETONS wins, and POSE starts right behind it
  // without a separator.
  EXPECT_EQ(t.keyword, lmanim::Keyword::SKELETONS);
  EXPECT_EQ(next().keyword, lmanim::Keyword::POSE);  // then the x is illegal
  t = next();
  EXPECT_EQ(t.kind, lmanim::TokenKind::Float);
  // A float needs no digit before its point.
  EXPECT_FLOAT_EQ(t.floatValue, -0.5f);
  t = next();
  EXPECT_EQ(t.kind, lmanim::TokenKind::Int);
  EXPECT_EQ(t.intValue, 0);  // two signs read as 0
  EXPECT_EQ(next().intValue, 7);
  t = next();
  EXPECT_EQ(t.kind, lmanim::TokenKind::Int);  // "12." is the integer 12 and a point
  EXPECT_EQ(t.intValue, 12);
  EXPECT_EQ(next().punct, '.');
  t = next();
  EXPECT_EQ(t.kind, lmanim::TokenKind::String);
  // A string runs on over the line end and keeps it in its text.
  EXPECT_EQ(t.text, "a\nb");
  // The comment gives no token: scanning resumes on the line after it.
  EXPECT_EQ(next().punct, '[');
  EXPECT_EQ(next().keyword, lmanim::Keyword::NORMALS);
  EXPECT_EQ(next().kind, lmanim::TokenKind::End);
  // Only the x counts as illegal; the point and the bracket came out as punctuation.
  EXPECT_EQ(scanner.illegalCount(), 1);
  // The value is beyond 32 bits and comes back whole, so holding integers at the limit is not done
  // in numberValue.
  EXPECT_EQ(lmanim::numberValue("3000000000"), 3e9);
  // Two signs give 0 for a float as well, not just for an integer.
  EXPECT_EQ(lmanim::numberValue("+-1.5"), 0.0);
}

}  // namespace
}  // namespace anim_test
