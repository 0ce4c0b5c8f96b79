/*
 * Checks how whole folders of pictures and material texts from merged archives become entries in
 * the texture and material tables. Each test adds an archive, either the sample one on disk or a
 * small one built in memory, runs a folder loader and then reads the global tables. An installed
 * error procedure lists the reported codes and decides whether recoverable ones may be passed
 * over, so the same loaders can be watched both carrying on and stopping. The engine, the file
 * layer and the preferences are global and are set up and taken down around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/data/material_table.h"
#include "engine/data/materials_text.h"
#include "engine/data/picture_decode.h"
#include "engine/base/prefs.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/data/asset_lists.h"
#include "tests/doubles/game_doubles.h"
#include "tests/support/test_paths.h"
#include "tools/mrg/merged_archive_writer.h"
#include "tools/pictures/picture_writers.h"

namespace {

namespace pictures = tools::pictures;

std::vector<int16_t> gReported;  // every code the error procedure saw
bool gContinue = true;           // the answer to recoverable reports

// Codes are listed in the order they are raised, whether recoverable or not. The answer is set
// only when the record allows it and gContinue is on; otherwise it is left alone, the loader stops
// and the code stays in gErrorCode.
void recordingErrorProc(qv_ErrorRecord* record) {
  gReported.push_back(record->code);
  if (record->mayContinue && gContinue) record->continueAnswer = 1;
}

// Copies the characters without a terminating zero, so the archive entry is exactly as long as the
// text.
std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A small indexed picture of `colours` opaque colours.
std::vector<uint8_t> bmp8(int size, int colours = 4, uint32_t seed = 1) {
  return pictures::writeIndexedBmp(pictures::testIndexedImage(size, size, colours, seed), 8);
}

std::vector<uint8_t> jpeg(int size) { return pictures::writeJpeg(pictures::testImage(size, size), 90); }

// Widens the four components to int, so a colour can be compared with a plain list of numbers.
std::vector<int> rgba(const uint8_t* c) { return {c[0], c[1], c[2], c[3]}; }

class AssetListsTest : public ::testing::Test {
 protected:
  // The table sizes and the renderer are set before qv_InitQARV so that start-up uses them. The
  // limit of 64 textures is what makes number 99 overflow in a later test. The error procedure
  // goes in last, so gReported holds only what the test itself causes.
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    qv_AppPrefs.maxTextures = 64;
    qv_AppPrefs.maxMaterials = 64;
    qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
    qv_UseTestBackEnd(qv_kRendererOpenGL);
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
    ASSERT_TRUE(qvu_InitExtFiles());
    savedDepackPrefs_ = qvu_DepackPrefs;
    gReported.clear();
    gContinue = true;
    gErrorProc = recordingErrorProc;
  }
  // The error procedure is removed first, so codes raised during the clean-up aren't recorded.
  // Many tests end with a code still set, hence the clearing before the file layer and the engine
  // are closed. The archives in memory are members of the fixture and are freed only after this
  // method, so they outlive the file layer's use of them.
  void TearDown() override {
    gErrorProc = nullptr;
    qv_ClearError();
    qvu_ExitExtFiles();
    qv_ClearError();
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_SetBackEndProcs(qv_kRendererOpenGL, nullptr);
    qvu_DepackPrefs = savedDepackPrefs_;
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }

  // Adds an archive held in memory (kept until the test ends).
  void addArchive(const tools::MergedArchiveWriter& writer) {
    // The archive is built straight into its final place because the file layer is given a pointer
    // to its bytes. Adding further archives may move the inner vectors, but moving a vector keeps
    // its buffer, so earlier pointers stay valid.
    archives_.emplace_back();
    std::string error;
    ASSERT_TRUE(writer.build(archives_.back(), &error)) << error;
    qvu_AddMergedFile(qvu_kExtStreamMergedMemory, archives_.back().data(), archives_.back().size());
    ASSERT_EQ(gErrorCode, 0);
  }

  // An unknown name fails the test without stopping it. Slot 0 is then returned, so the caller
  // still gets a valid reference instead of one at index -1.
  const qv_TextureSlot& texture(const char* name) {
    int16_t id = qv_GetTextureIDFromName(name);
    EXPECT_GE(id, 0) << name;
    return gTextureTab[id < 0 ? 0 : id];
  }

  std::vector<std::vector<uint8_t>> archives_;
  qvu_DepackPrefsRecord savedDepackPrefs_;
};

// ---- The game's own data ---------------------------------------------------------------------------

TEST_F(AssetListsTest, SampleCommonMaterialsLoadWithoutAnyCode) {
  const std::string archive = testing_support::sampleRoot() + "/data.mrg";
  // The stream kind decides what follows it: a path for an archive on disk, a pointer and a size
  // for one in memory.
  qvu_AddMergedFile(qvu_kExtStreamMergedDisk, archive.c_str());
  ASSERT_EQ(gErrorCode, 0);
  // The second argument asks for untextured sprites, which is why the sprite materials below have
  // no texture. The test with its own materials passes 0 and gets a textured one.
  ASSERT_TRUE(qvu_DefineMaterialsAndEnvMaps("commonmaterials", 1));
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_TRUE(gReported.empty()) << gReported.front();

  // Textures: numbered files take their number, the others the lowest free slot in file order.
  const struct {
    const char* name;
    int16_t id;
    int16_t mode;
    uint8_t alpha;
  } textures[] = {
      {"Chrome", 40, qv_TexModeNormal, 0},    {"Tree", 0, qv_TexModeSolidAlpha, 1}, {"Glow", 41, qv_TexModeAdd, 1},
      {"Shadow", 1, qv_TexModeDarken, 1},     {"BumpNipple", 2, qv_TexModeScale, 1}, {"Haze", 3, qv_TexModeNormal, 1},
      {"Sparkle", 4, qv_TexModeNormal, 1},    {"Flare", 5, qv_TexModeNormal, 1},   {"Frost", 6, qv_TexModeBump, 0},
      {"FrostDepth", 7, qv_TexModeZMap, 0},   {"Aurora", 8, qv_TexModeNormal, 0},  {"Panel", 42, qv_TexModeNormal, 0},
  };
  // Counting the slots in use catches textures defined beyond the twelve listed, which looking up
  // names alone would miss.
  int used = 0;
  for (int16_t id = 0; id < qv_GetTextureCount(); ++id) used += gTextureTab[id].inUse;
  EXPECT_EQ(used, 12);
  for (const auto& t : textures) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(qv_GetTextureIDFromName(t.name), t.id);
    EXPECT_EQ(gTextureTab[t.id].mode, t.mode);
    EXPECT_EQ(gTextureTab[t.id].alpha, t.alpha);
    EXPECT_EQ(gTextureTab[t.id].depth, 8);  // everything reduced to 8 bits (true colour off)
  }
  EXPECT_EQ(gBumpNippleTexture, 2);
  // The materials text lies in the same folder as the pictures but must not become a texture.
  EXPECT_EQ(qv_GetTextureIDFromName("materials"), -1);

  // Materials: colour materials from "MAT" and sprite blocks, textured ones from the rest.
  const struct {
    // In both texture columns -1 means none. For the environment map, -2 stands for a mode given
    // with an empty texture name, as with "IceMat" in the next test.
    int32_t id;
    const char* name;
    uint8_t textured;
    int16_t texture;
    int16_t envMode;
    int16_t envTexture;
    std::vector<int> emission;
  } materials[] = {
      {1, "Snow", 0, -1, qv_EnvMapNone, -1, {255, 255, 255, 255}},
      {2, "Rock", 0, -1, qv_EnvMapNone, -1, {255, 255, 255, 255}},
      {3, "Ice", 0, -1, qv_EnvMapReflection, 40, {255, 255, 255, 195}},
      {4, "Marker", 0, -1, qv_EnvMapFacing, -2, {255, 255, 255, 255}},
      {10, "SledPaint", 1, -1, qv_EnvMapNone, -1, {115, 20, 20, 255}},
      {11, "Terrain", 0, -1, qv_EnvMapNone, -1, {255, 255, 255, 255}},
      {12, "Spark", 0, -1, qv_EnvMapNone, -1, {255, 255, 255, 255}},
      {13, "TreeSprite", 0, -1, qv_EnvMapNone, -1, {255, 255, 255, 255}},
      {14, "Flag", 1, -1, qv_EnvMapNone, -1, {255, 255, 255, 255}},
      {15, "Sheen", 1, -1, qv_EnvMapReflection, 8, {255, 255, 255, 255}},
      {16, "Glass", 1, -1, qv_EnvMapIdentity, -2, {255, 255, 255, 96}},
  };
  EXPECT_EQ(gHighestMaterialID, 16);
  for (const auto& m : materials) {
    SCOPED_TRACE(m.name);
    const qv_Material& slot = gMaterialTab[m.id];
    ASSERT_EQ(slot.inUse, 1);
    EXPECT_STREQ(slot.name, m.name);
    EXPECT_EQ(slot.textured, m.textured);
    EXPECT_EQ(slot.texture, m.texture);
    EXPECT_EQ(slot.envMapMode, m.envMode);
    EXPECT_EQ(slot.envMapTexture, m.envTexture);
    EXPECT_EQ(rgba(slot.emission), m.emission);
  }
  // Percentages and 16-bit components: 85 % of 16 bits keeps the high byte 217, 50 % of 8 bits is 128.
  EXPECT_EQ(rgba(gMaterialTab[1].diffuse), (std::vector<int>{217, 217, 230, 255}));
  EXPECT_EQ(rgba(gMaterialTab[10].diffuse), (std::vector<int>{204, 25, 25, 255}));
  EXPECT_EQ(rgba(gMaterialTab[16].diffuse), (std::vector<int>{128, 153, 179, 255}));
  // The flag follows the alpha values in the table above: 195 and 96 are below 255 and set it,
  // while the 255 of material 11 leaves it at 0.
  EXPECT_EQ(gMaterialTab[3].alpha, 1);
  EXPECT_EQ(gMaterialTab[16].alpha, 1);
  EXPECT_EQ(gMaterialTab[11].alpha, 0);
}

// ---- A test-only folder with the cases that raise codes -------------------------------------------

TEST_F(AssetListsTest, MaterialsAfterTheirTexturesWithTheCodesTheyRaise) {
  // The files are arranged so that each rule of the loader shows up once: numbered and unnumbered
  // pictures, names resolved from an earlier folder and from the same one, a missing texture in
  // each layer, and a duplicate picture name.
  tools::MergedArchiveWriter writer;
  writer.addFile("testtextures", "Snow.bmp", bmp8(16, 4, 1));
  writer.addFile("testtextures", "5.Ice.bmp", bmp8(16, 4, 2));
  // The text is found although its name is in mixed case. It stands ahead of the pictures in its
  // folder, yet "SnowMat" can use "Sky" from that same folder, because environment maps are
  // resolved after the pictures are defined.
  writer.addFile("testmaterials", "Materials.TXT",
                 bytesOf("Version2.8.1\n"
                         "MAT { \"Plain\", 1, 65535, 32768, 50%, 65535, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0 }\n"
                         "MAT2 { name { \"SnowMat\" } id { 2 } diffuse { 50%, 100%, 0, 255 } texture { 0, \"Snow\" }\n"
                         "       texture { 1, \"Sky\", spherical } }\n"
                         "MAT2 { name { \"IceMat\" } id { 3 } texture { 0, \"ice.png\" } texture { 1, \"\", facing } }\n"
                         "MAT2 { name { \"Lost\" } id { 4 } texture { 0, \"Missing\" } texture { 1, \"Nowhere\", identity } }\n"
                         "MAT2 { name { \"Sprite\" } id { 5 } primtype { sprite } texture { 0, \"Snow\" } }\n"));
  writer.addFile("testmaterials", "Sky.jpg", jpeg(32));
  writer.addFile("testmaterials", "3.Water.bmp", bmp8(32, 8, 3));
  writer.addFile("testmaterials", "Rock.bmp", bmp8(8, 4, 4));
  writer.addFile("testmaterials", "Rock.jpg", jpeg(8));
  addArchive(writer);

  // This folder has to come first. Layer 0 names are looked up before the pictures of the
  // materials folder are defined, as the order of the reported codes shows: missing texture,
  // duplicate picture, missing environment map.
  ASSERT_TRUE(qvu_DefineTextures("testtextures"));
  ASSERT_TRUE(qvu_DefineMaterialsAndEnvMaps("testmaterials", 0));
  // Three codes were reported, but each was answered with "continue", so none is left behind and
  // the loader succeeds.
  EXPECT_EQ(gErrorCode, 0);
  // The missing texture of "Lost" (layer 0), the duplicate Rock, the missing environment map.
  EXPECT_EQ(gReported, (std::vector<int16_t>{qvu_CantFindTextMaterialTexture, qv_DuplicateTextureName,
                                             qvu_CantFindTextMaterialTexture}));

  const int16_t snow = qv_GetTextureIDFromName("Snow");
  EXPECT_EQ(snow, 0);
  EXPECT_EQ(qv_GetTextureIDFromName("Ice"), 5);
  EXPECT_EQ(qv_GetTextureIDFromName("Sky"), 1);  // lowest free after Snow
  EXPECT_EQ(qv_GetTextureIDFromName("Water"), 3);
  const int16_t rock = qv_GetTextureIDFromName("Rock");
  // Snow holds slot 0, Sky 1, and Water its own number 3, so 2 is the lowest slot free for Rock.
  // The second Rock was skipped and took none.
  EXPECT_EQ(rock, 2);
  EXPECT_EQ(gTextureTab[rock].width, 8);

  const qv_Material& plain = gMaterialTab[1];
  EXPECT_EQ(plain.textured, 0);
  // Components above 8 bits keep their high byte: 65535 gives 255 and 32768 gives 128. The 50%
  // also comes out as 128.
  EXPECT_EQ(rgba(plain.emission), (std::vector<int>{255, 128, 128, 255}));
  const qv_Material& snowMat = gMaterialTab[2];
  EXPECT_EQ(snowMat.textured, 1);
  EXPECT_EQ(snowMat.texture, snow);
  // Percentages and plain 8-bit numbers may be mixed in one colour: 50% gives 128, 100% gives 255,
  // and 0 and 255 stay as written.
  EXPECT_EQ(rgba(snowMat.diffuse), (std::vector<int>{128, 255, 0, 255}));
  EXPECT_EQ(snowMat.envMapTexture, 1);
  EXPECT_EQ(snowMat.envMapMode, qv_EnvMapSpherical);
  // The text says "ice.png" while the file is "5.Ice.bmp": number, extension and case play no part
  // in the match.
  EXPECT_EQ(gMaterialTab[3].texture, 5);
  EXPECT_EQ(gMaterialTab[3].envMapTexture, -2);
  EXPECT_EQ(gMaterialTab[3].envMapMode, qv_EnvMapFacing);
  // A material whose textures are missing is still defined. It stays marked as textured with
  // texture -1, and its environment mode falls back to none although the text asked for identity.
  const qv_Material& lost = gMaterialTab[4];
  EXPECT_EQ(lost.textured, 1);
  EXPECT_EQ(lost.texture, -1);
  EXPECT_EQ(lost.envMapTexture, -1);
  EXPECT_EQ(lost.envMapMode, qv_EnvMapNone);
  // Sprites are textured unless the caller asks for untextured sprites.
  EXPECT_EQ(gMaterialTab[5].textured, 1);
  EXPECT_EQ(gMaterialTab[5].texture, snow);
}

TEST_F(AssetListsTest, ARefusedRecoverableCodeStopsTheLoader) {
  tools::MergedArchiveWriter writer;
  writer.addFile("dup", "Rock.bmp", bmp8(8));
  writer.addFile("dup", "Rock.jpg", jpeg(8));
  writer.addFile("dup", "Later.bmp", bmp8(8));
  addArchive(writer);
  // With the answer withheld, the second Rock ends the loading, so "Later", which follows it in
  // the folder, must not appear in the table.
  gContinue = false;
  EXPECT_FALSE(qvu_DefineTextures("dup"));
  EXPECT_EQ(gErrorCode, qv_DuplicateTextureName);
  qv_ClearError();
  EXPECT_EQ(qv_GetTextureIDFromName("Later"), -1);
  EXPECT_EQ(qv_GetTextureIDFromName("Rock"), 0);  // what was defined before stays
}

// The ".s" and ".a" files of one name are merged into a single texture. Slot 1 staying free shows
// that the second half didn't take a slot of its own, and no duplicate name is reported for it.
TEST_F(AssetListsTest, SolidAndAlphaHalvesShareOneSlot) {
  tools::MergedArchiveWriter writer;
  writer.addFile("pair", "Tree.s.bmp", bmp8(16, 4, 1));
  writer.addFile("pair", "Tree.a.bmp", bmp8(16, 2, 2));
  writer.addFile("pair", "7.Fence.a.bmp", bmp8(16, 2, 3));
  addArchive(writer);
  ASSERT_TRUE(qvu_DefineTextures("pair"));
  EXPECT_EQ(qv_GetTextureIDFromName("Tree"), 0);
  EXPECT_EQ(gTextureTab[0].mode, qv_TexModeSolidAlpha);
  EXPECT_EQ(gTextureTab[0].alpha, 1);
  EXPECT_EQ(gTextureTab[1].inUse, 0);
  EXPECT_EQ(gTextureTab[7].mode, qv_TexModeAlphaHalf);  // a half on its own
  EXPECT_TRUE(gReported.empty());
}

// With true colour on, the plain picture keeps 32 bits. The ".d" suffix asks for a darkening
// texture, which is still reduced to 8 bits; the loader switches the preference for that one file,
// so the last check makes sure the caller's setting is back.
TEST_F(AssetListsTest, TrueColourKeepsPlainJpegsAndReducesModedOnes) {
  qvu_DepackPrefs.reduceTo8Bits = 0;
  qvu_DepackPrefs.trueColor = 1;
  tools::MergedArchiveWriter writer;
  writer.addFile("colour", "Plain.jpg", jpeg(16));
  writer.addFile("colour", "Dark.d.jpg", jpeg(16));
  addArchive(writer);
  ASSERT_TRUE(qvu_DefineTextures("colour"));
  EXPECT_EQ(texture("Plain").depth, 32);
  EXPECT_EQ(texture("Dark").depth, 8);
  EXPECT_EQ(texture("Dark").mode, qv_TexModeDarken);
  EXPECT_EQ(qvu_DepackPrefs.reduceTo8Bits, 0);  // put back
}

TEST_F(AssetListsTest, PaletteModesAreSettledBeforeTheDefinition) {
  tools::MergedArchiveWriter writer;
  // The first pixel of this picture becomes transparent.
  pictures::IndexedImage image = pictures::testIndexedImage(8, 8, 4, 5);
  image.indices[0] = 2;
  writer.addFile("modes", "Spot.t.bmp", pictures::writeIndexedBmp(image, 8));
  writer.addFile("modes", "Wide.s32.bmp", bmp8(8));
  addArchive(writer);
  // The error procedure is willing to continue here, so the failure also shows that a refused mode
  // can't be passed over. Spot comes first in the folder and is therefore already defined when the
  // loader stops at Wide.
  EXPECT_FALSE(qvu_DefineTextures("modes"));
  // ".s32" is a mode the table refuses; ".t" became mode 0 with an alpha entry.
  EXPECT_EQ(gErrorCode, qv_illegalTextureMode);
  qv_ClearError();
  EXPECT_EQ(texture("Spot").mode, qv_TexModeNormal);
  EXPECT_EQ(texture("Spot").alpha, 1);
  EXPECT_EQ(qv_GetTextureIDFromName("Wide"), -1);
}

TEST_F(AssetListsTest, FolderAndFileRefusals) {
  tools::MergedArchiveWriter writer;
  writer.addFile("nomaterials", "A.bmp", bmp8(8));
  writer.addFile("badid", "99.Far.bmp", bmp8(8));
  writer.addFile("taken", "4.One.bmp", bmp8(8));
  writer.addFile("taken", "4.Two.bmp", bmp8(8));
  addArchive(writer);
  // From here on even recoverable codes stop the loader and stay in gErrorCode, where each case
  // can read them. Each is cleared before the next case so that it can't be mistaken for the new
  // one.
  gContinue = false;

  EXPECT_FALSE(qvu_DefineMaterialsAndEnvMaps("nomaterials", 1));
  EXPECT_EQ(gErrorCode, qvu_CantFindMaterialsTextFile);
  qv_ClearError();
  EXPECT_FALSE(qvu_DefineTextures("nofolder"));
  EXPECT_EQ(gErrorCode, qvu_ExtFolderNotFound);
  qv_ClearError();
  EXPECT_FALSE(qvu_DefineTextures(nullptr));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  // The leading number is the slot wanted, and 99 is beyond the 64 slots set up by the fixture.
  EXPECT_FALSE(qvu_DefineTextures("badid"));
  EXPECT_EQ(gErrorCode, qv_TextureOverflow);
  qv_ClearError();
  // The two pictures have different names but both ask for slot 4, so the clash is over the slot
  // and has a code of its own, apart from that for duplicate names.
  EXPECT_FALSE(qvu_DefineTextures("taken"));
  EXPECT_EQ(gErrorCode, qv_TextureAlreadyUsed);
}

TEST_F(AssetListsTest, MaterialIdsAreClaimedOnce) {
  tools::MergedArchiveWriter writer;
  // The file name works without an extension too, and the blocks may share one line. The first
  // block claims id 6, and that material remains after the second is refused.
  writer.addFile("twice", "materials", bytesOf("Version2.8.1 MAT2 { id { 6 } } MAT2 { id { 6 } }"));
  writer.addFile("noid", "materials.txt", bytesOf("Version2.8.1 MAT2 { name { \"NoId\" } }"));
  addArchive(writer);
  gContinue = false;
  EXPECT_FALSE(qvu_DefineMaterialsAndEnvMaps("twice", 1));
  EXPECT_EQ(gErrorCode, qv_MaterialAlreadyUsed);
  EXPECT_EQ(gMaterialTab[6].inUse, 1);
  qv_ClearError();
  // A block without an id isn't given a free one; it is refused with the code for an id out of
  // range.
  EXPECT_FALSE(qvu_DefineMaterialsAndEnvMaps("noid", 1));
  EXPECT_EQ(gErrorCode, qv_MaterialOverflow);
}

TEST_F(AssetListsTest, SpriteFolders) {
  tools::MergedArchiveWriter writer;
  pictures::IndexedImage image = pictures::testIndexedImage(16, 16, 4, 9);
  image.indices[0] = 3;
  writer.addFile("sprites", "2.Badge.bmp", pictures::writeIndexedBmp(image, 8));
  writer.addFile("sprites", "Cursor.bmp", bmp8(8));
  // This Badge has the same name as one in the other folder. Names are shared by the whole texture
  // table, so the clash appears only when the second folder is loaded.
  writer.addFile("sprites2", "Badge.bmp", bmp8(8));
  addArchive(writer);
  ASSERT_TRUE(qvu_DefineSpriteTextures("sprites"));
  // The sprite loader follows the same numbering as the texture loader: "2.Badge" takes slot 2 and
  // the unnumbered Cursor the lowest free slot, 0.
  EXPECT_EQ(gTextureTab[2].sprite, 1);
  EXPECT_EQ(gTextureTab[2].transparentIndex, 3);  // the key is the top-left pixel
  EXPECT_EQ(qv_GetTextureIDFromName("Cursor"), 0);
  gContinue = true;
  EXPECT_FALSE(qvu_DefineSpriteTextures("sprites2"));  // not recoverable here
  EXPECT_EQ(gErrorCode, qv_DuplicateTextureName);
}

}  // namespace
