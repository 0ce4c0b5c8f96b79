// The shape loader of the asset lists, on the sample data and on small archives.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/ext_files.h"
#include "engine/data/material_table.h"
#include "engine/data/asset_lists.h"
#include "engine/scene/asset_lists_shapes.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_ops.h"
#include "tests/engine/support/shape_data_fixture.h"
#include "tests/support/test_paths.h"
#include "tools/mrg/merged_archive_writer.h"

namespace {

using namespace shape_data_testing;

class DefineShapesTest : public ShapeDataTest {
 protected:
  void SetUp() override {
    ShapeDataTest::SetUp();
    ASSERT_TRUE(qvu_InitExtFiles());
  }
  void TearDown() override {
    qvu_ReleaseDefinedShapes();
    qv_ClearError();
    qvu_ExitExtFiles();
    ShapeDataTest::TearDown();
  }
  void addArchive(const tools::MergedArchiveWriter& writer) {
    archives_.emplace_back();
    std::string error;
    ASSERT_TRUE(writer.build(archives_.back(), &error)) << error;
    qvu_AddMergedFile(qvu_kExtStreamMergedMemory, archives_.back().data(), archives_.back().size());
    ASSERT_EQ(gErrorCode, 0);
  }
  std::vector<uint8_t> smallShape() {
    qv_OldShape s{};
    qv_InitOldShape(&s);
    ShapeBuilder().dot(0, 0, 0).dot(1, 0, 0).dot(0, 1, 1).tri(kPaint, 0, 1, 2).into(s);
    std::vector<uint8_t> bytes = write(s, kShapeDataCompressedDots);
    qv_ReleaseOldShape(&s);
    return bytes;
  }
  std::vector<std::vector<uint8_t>> archives_;
};

TEST_F(DefineShapesTest, SampleCommonShapesLoadAfterTheCommonMaterials) {
  // The sample textures use ids up to 462 (the race HUD's), the materials up to 15.
  qv_ExitQARV();
  qv_AppPrefs.maxTextures = 512;
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  const std::string archive = testing_support::sampleRoot() + "/data.mrg";
  qvu_AddMergedFile(qvu_kExtStreamMergedDisk, archive.c_str());
  ASSERT_EQ(gErrorCode, 0);
  // The shapes' polygons name common textures: the textures first, as the game loads them.
  ASSERT_TRUE(qvu_DefineTextures("commontextures")) << gErrorCode;
  ASSERT_TRUE(qvu_DefineMaterialsAndEnvMaps("commonmaterials", 1)) << gErrorCode;
  ASSERT_TRUE(qvu_DefineShapes("commonshapes", 400)) << gErrorCode;
  EXPECT_EQ(gExtShapeCount, 10 + 3 * 77);  // with the effects' shapes 10 to 13 and the sled body model's parts 100 to 376
  EXPECT_EQ(gExtShapeTabSize, 401);
  struct Expected {
    int32_t slot;
    const char* file;
    std::vector<std::string> entries;
  } expected[] = {
      {1, "1.Arrow", {"arrow"}},
      {2, "2.GatePost", {"post", "flag"}},
      {3, "3.Tree", {"<atomic>"}},
      {4, "4.GroundPatch", {"ground"}},
      {5, "5.Sled", {"hull.flat", "hull.smoo", "seat", "windshield", "skiLeft", "skiRight"}},
      {39, "39.RacerSled", {"hull", "seat", "windshield", "skiLeft", "skiRight"}},
  };
  for (const Expected& e : expected) {
    const qvu_ExtShape& slot = gExtShapeTab[e.slot];
    ASSERT_TRUE(slot.inUse) << e.file;
    EXPECT_STREQ(slot.name, e.file);
    ASSERT_EQ(slot.splitCount, static_cast<int32_t>(e.entries.size())) << e.file;
    for (int32_t i = 0; i < slot.splitCount; ++i) {
      EXPECT_EQ(slot.splitShapes[i].name, e.entries[i]) << e.file;
      EXPECT_EQ(slot.splitShapes[i].shape.state, kShapeCreated) << e.file << " " << i;
    }
    EXPECT_EQ(slot.shape.dots, nullptr);  // the loaded shape is released once split
  }
  EXPECT_FALSE(gExtShapeTab[0].inUse);
  // The sled's parts hang on the hull; its smooth hood on the hull's flat part.
  const qv_SplitShape* sled = gExtShapeTab[5].splitShapes;
  EXPECT_EQ(sled[1].parent, 0);
  for (int32_t i = 2; i < 6; ++i) EXPECT_EQ(sled[i].parent, 0);
  EXPECT_TRUE(sled[1].shape.flags & kShapeSmooth);
  EXPECT_EQ(gExtShapeTab[2].splitShapes[1].parent, 0);
  // The tree draws the common texture "Tree" through a composite of the sprite material 13.
  const qv_Shape& tree = gExtShapeTab[3].splitShapes[0].shape;
  EXPECT_EQ(tree.prims[0], qv_Sprite);
  const auto material = materialOf(tree.prims[2] & kPrimMaterialMask);
  EXPECT_EQ(material.first, 13);
  EXPECT_EQ(material.second, qv_GetTextureIDFromName("Tree"));
  EXPECT_GT(tree.radius, 5.0f);
  // Every polygon draws a common texture through a composite material (the renderer refuses colour
  // materials on polygons).
  for (int32_t n = 1; n <= 5; ++n) {
    const qvu_ExtShape& slot = gExtShapeTab[n];
    for (int32_t i = 0; i < slot.splitCount; ++i) {
      qv_Prim* prim = slot.splitShapes[i].shape.prims;
      for (int32_t p = 0; *prim != kPrimStreamEnd; ++p) {
        const qv_Material& material = gMaterialTab[qv_GetPrimMaterial(prim)];
        EXPECT_TRUE(material.textured) << slot.name << " " << slot.splitShapes[i].name << " " << p;
        EXPECT_GE(material.texture, 0) << slot.name << " " << slot.splitShapes[i].name << " " << p;
        qv_NextPrim(&prim);
      }
    }
  }
  // The ground patch is flat, 32 units on a side.
  float box[6];
  qv_Shape& ground = gExtShapeTab[4].splitShapes[0].shape;
  qv_GetShapeBoundingBox(&ground, box);
  EXPECT_EQ(box[kBoxXMin], -16.0f);
  EXPECT_EQ(box[kBoxXMax], 16.0f);
  EXPECT_EQ(box[kBoxZMax], 0.0f);
}

TEST_F(DefineShapesTest, NumberedFilesOnlyAndTheirLimits) {
  tools::MergedArchiveWriter writer;
  writer.addFile("shapes", "3.Small", smallShape());
  writer.addFile("shapes", "Readme", {'h', 'i'});
  writer.addFile("shapes", "7.Small", smallShape());
  addArchive(writer);
  ASSERT_TRUE(qvu_DefineShapes("shapes", 8)) << gErrorCode;
  EXPECT_EQ(gExtShapeCount, 2);
  EXPECT_TRUE(gExtShapeTab[3].inUse);
  EXPECT_TRUE(gExtShapeTab[7].inUse);
  // A second call starts again with a fresh table; a number at the count is refused.
  EXPECT_FALSE(qvu_DefineShapes("shapes", 7));
  EXPECT_EQ(gErrorCode, qvu_MaxExtShapesOverflow);
  EXPECT_EQ(gExtShapeCount, 1);
  qv_ClearError();
  EXPECT_FALSE(qvu_DefineShapes(nullptr, 7));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(DefineShapesTest, SecondFileOfOneNumberAndBadDataAreRefused) {
  tools::MergedArchiveWriter twice;
  twice.addFile("twice", "3.A", smallShape());
  twice.addFile("twice", "3.B", smallShape());
  addArchive(twice);
  EXPECT_FALSE(qvu_DefineShapes("twice", 10));
  EXPECT_EQ(gErrorCode, qvu_ExtShapeAlreadyLoaded);
  qv_ClearError();

  tools::MergedArchiveWriter bad;
  std::vector<uint8_t> cut = smallShape();
  cut.resize(cut.size() - 4);  // no "End "
  bad.addFile("bad", "1.Good", smallShape());
  bad.addFile("bad", "2.Cut", cut);
  addArchive(bad);
  EXPECT_FALSE(qvu_DefineShapes("bad", 10));
  EXPECT_EQ(gErrorCode, qv_ShapeDataChunkSizeMisprediction);
  EXPECT_TRUE(gExtShapeTab[1].inUse);
  EXPECT_FALSE(gExtShapeTab[2].inUse);  // and nothing of it kept
  EXPECT_EQ(gExtShapeTab[2].splitShapes, nullptr);
}

}  // namespace
